// The designer window's commands on a real report: clipboard across pages,
// Cut and two Undos, order and Undo, keyboard moves and sizes (Alt included),
// and the save commands with their outcome in LastSaveSucceeded.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerCommands.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerFormat.h"

#include "DesignPagesSupport.h"
#include "DialogAnswersSupport.h"
#include "FullDisk.h"
#include "LargePictureSupport.h"
#include "platform/vcl/VclInputSupport.h"
#include "report/designer/frDesignerPage.h"
#include "report/designer/frTemplForm.h"
#include "report/engine/frBandView.h"
#include "report/engine/frComboBox.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frVariables.h"
#include "report/engine/frView.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
class DesignerWindowCommands : public DesignPages {
protected:
    void SetUp() override {
        DesignPages::SetUp();
        Form = std::make_unique<TfrDesignerForm>(true);
        Form->SetCurrentPage(0);
        Dir = std::filesystem::temp_directory_path() / ("keldro-designer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override {
        SetDialogResponder(nullptr);
        Form.reset();
        frClearObjectClipboard();
        std::filesystem::remove_all(Dir);
        DesignPages::TearDown();
    }
    void Choose(const char* Names) {
        Select(Form->GetCurrentPage(), Names);
        SelectedCount = 0;
        for (TfrView* V : Form->GetCurrentPage()->Objects)
            SelectedCount += V->Selected ? 1 : 0;
    }
    void Key(Word K, TShiftState Shift = {}) { Form->CommandKeyDown(K, Shift); }
    // The save dialog answers with this file and type.
    void SaveDialogAnswers(const std::string& File, Integer Type) {
        SetDialogResponder([File, Type](const TDialogRequest& Request, TDialogAnswer& Answer) {
            if (Request.Kind != dkSaveFile) return false;
            Answer = TDialogAnswer(IDOK, File.c_str(), Type);
            return true;
        });
    }
    std::string Path(const char* Name) const { return (Dir / Name).string(); }
    static std::string Head(const std::string& File, size_t N) {
        std::ifstream In(File, std::ios::binary);
        std::string S(N, '\0');
        In.read(S.data(), std::streamsize(N));
        S.resize(size_t(In.gcount()));
        return S;
    }

    // A key typed into a tool box, with Ctrl held down or not.
    struct BoxStep {
        Word Key;
        bool Ctrl;
    };
    struct BoxCase {
        const char* What;
        TCustomComboBox* Box;
        const char* Start; // the box's text before the keys
        std::vector<BoxStep> Keys;
        const char* Text; // and after them
    };
    // Objects A and B, A selected, one undo step, an empty object clipboard;
    // each case clicks into its box (ClickX from the box's left, its middle
    // when not given) and types its keys there. The box ends with the case's
    // text and the objects, their selection, the object clipboard, the undo
    // steps stay as they were, no format applied.
    void TypeInBoxes(const std::vector<BoxCase>& Cases, std::optional<Integer> ClickX = std::nullopt) {
        Add(Page(0), "A", 10);
        Add(Page(0), "B", 60);
        Form->Show();
        Application->ProcessMessages();
        Form->SetCurrentPage(0);
        Choose("A");
        Form->SelectionFollows();
        Form->AddUndoAction(frUndo::acEdit);
        frClearObjectClipboard();
        std::vector<Integer> Applied;
        frDesignerEntries.FormatCommand = [&](TfrDesignerForm*, Integer Tag) { Applied.push_back(Tag); };
        ScopeGuard Entries([] { frDesignerEntries = {}; });
        for (const BoxCase& C : Cases) {
            SCOPED_TRACE(C.What);
            ASSERT_TRUE(C.Box->GetEnabled());
            C.Box->SetComboText(C.Start);
            // A click into the box's text, as the user works there.
            const TPoint At =
                C.Box->ClientToScreen(TPoint{ClickX.value_or(C.Box->GetWidth() / 2), C.Box->GetHeight() / 2});
            TestClick(At.X, At.Y);
            Application->ProcessMessages();
            for (const BoxStep& K : C.Keys) {
                if (K.Ctrl) TestKey(VK_CONTROL, true);
                TestKeyPress(K.Key);
                if (K.Ctrl) TestKey(VK_CONTROL, false);
                Application->ProcessMessages();
            }
            EXPECT_EQ(C.Box->GetComboText(), C.Text);
            ASSERT_EQ(Names(Page(0)), "AB");
            EXPECT_TRUE(Page(0)->FindObject("A")->Selected);
            EXPECT_FALSE(Page(0)->FindObject("B")->Selected);
            EXPECT_EQ(SelectedCount, 1);
            EXPECT_TRUE(frObjectClipboard().empty());
            EXPECT_EQ(Form->History.Length(ubUndo), 1);
            EXPECT_TRUE(Applied.empty());
        }
    }

    std::unique_ptr<TfrDesignerForm> Form;
    std::filesystem::path Dir;
};
} // namespace

TEST_F(DesignerWindowCommands, CutThenTwoUndosRestoresTheObjectsThenThePreviousChange) {
    TfrPage* P = Page(0);
    Add(P, "A", 5);
    Add(P, "B", 40);
    Add(P, "C", 80);
    const std::vector<Integer> Before = IDs(P);
    Choose("A");
    Form->FitToGridCommand(); // A: 5 -> 4
    ASSERT_EQ(P->Objects[0]->Left, 4);
    Choose("B");
    Form->CutCommand();
    EXPECT_EQ(Names(P), "AC");
    EXPECT_EQ(frObjectClipboard().size(), 1u);
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(Names(P), "ABC");
    EXPECT_EQ(IDs(P), Before);
    EXPECT_EQ(P->Objects[0]->Left, 4);
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(Names(P), "ABC"); // not the cut again
    EXPECT_EQ(P->Objects[0]->Left, 5);
    EXPECT_EQ(Form->History.UndoLength, 0);
    EXPECT_EQ(Form->History.RedoLength, 2);
    EXPECT_TRUE(Form->GetModified());
}

TEST_F(DesignerWindowCommands, PasteOnAnotherPageIsOneStepToUndo) {
    Form->SetCurrentPage(1);
    Add(Page(1), "A", 100, 200);
    Add(Page(1), "B", 140, 260);
    Choose("AB");
    Form->CopyCommand();
    Form->SetCurrentPage(0);
    Add(Page(0), "X", 0, 0);
    Choose("X");
    Form->PasteCommand();
    ASSERT_EQ(Page(0)->Objects.size(), 3u);
    EXPECT_EQ(SelectedCount, 2);
    EXPECT_FALSE(Page(0)->Objects[0]->Selected); // X left the selection
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(Names(Page(0)), "X");
}

// Every band leaves the selection too, the target and any band after it:
// a band still selected would be taken for pasted, and undoing the paste
// would delete it.
TEST_F(DesignerWindowCommands, PasteOntoBandsThenUndoKeepsEveryBand) {
    Add(Page(1), "A", 100, 200);
    Add(Page(1), "B", 140, 230);
    Form->SetCurrentPage(1);
    Choose("AB");
    Form->CopyCommand();
    Form->SetCurrentPage(0);
    AddBand(Page(0), "H", 4 /* master header */, 40);
    AddBand(Page(0), "M", 5 /* master data */, 120);
    Choose("HM");
    Form->PasteCommand();
    ASSERT_EQ(Page(0)->Objects.size(), 4u);
    EXPECT_EQ(Names(Page(0)).substr(0, 2), "HM");
    EXPECT_FALSE(Page(0)->Objects[0]->Selected);
    EXPECT_FALSE(Page(0)->Objects[1]->Selected) << "a second selected band is no paste";
    EXPECT_EQ(SelectedCount, 2);
    EXPECT_EQ(Page(0)->Objects[2]->Top, 40) << "the first selected band is the target";
    EXPECT_EQ(Page(0)->Objects[3]->Top, 40);
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(Names(Page(0)), "HM");
    Form->PerformUndo(ubRedo);
    EXPECT_EQ(Page(0)->Objects.size(), 4u);
}

// Pasted bands join the bands ahead of the page's other objects, whatever
// their place among the copied ones.
TEST_F(DesignerWindowCommands, PastedBandsGoAheadOfTheObjects) {
    Add(Page(1), "A", 100);
    AddBand(Page(1), "D", 5 /* master data */, 140);
    Form->SetCurrentPage(1);
    Page(1)->Objects = {Page(1)->FindObject("A"), Page(1)->FindObject("D")};
    Choose("AD");
    Form->CopyCommand();
    Form->SetCurrentPage(0);
    Add(Page(0), "X", 10);
    Choose("");
    Form->PstB->Click();
    ASSERT_EQ(Page(0)->Objects.size(), 3u);
    EXPECT_EQ(Page(0)->Objects[0]->Kind, gtBand);
    EXPECT_EQ(Page(0)->Objects[1]->Name, "X");
    EXPECT_EQ(Page(0)->Objects[2]->Kind, gtMemo);
}

TEST_F(DesignerWindowCommands, EscUnselectsOnlyWithNoButtonDownOnTheSurface) {
    ASSERT_NE(Form->Surface, nullptr);
    Add(Page(0), "A", 20, 20);
    Choose("A");
    Form->Surface->ButtonDown = true;
    Key(VK_ESCAPE);
    EXPECT_TRUE(Page(0)->Objects[0]->Selected) << "a drag in progress keeps its object";
    EXPECT_EQ(SelectedCount, 1);
    Form->Surface->ButtonDown = false;
    Key(VK_ESCAPE);
    EXPECT_FALSE(Page(0)->Objects[0]->Selected);
    EXPECT_EQ(SelectedCount, 0);
    EXPECT_TRUE(Form->OB1->GetDown());
}

TEST_F(DesignerWindowCommands, SelectionKindDecidesWhichCommandsAreAvailable) {
    TfrPage* P = Page(0);
    AddBand(P, "B", 4, 200);
    Add(P, "M", 20, 20);
    TfrView* L = CreateReportObject(gtLine, "");
    L->Name = "L";
    L->SetBounds(20, 60, 80, 0);
    P->Objects.push_back(L);
    struct Case {
        const char* Selected;
        bool Clipboard;
        Integer Kind;
        bool Cut, Paste, Edit, Text, Frame;
    };
    const Case Cases[] = {
        {"", false, 0, false, false, false, false, false},
        {"B", false, 1, true, false, true, false, false},
        {"M", false, 2, true, false, true, true, true},
        {"L", false, 4, true, false, true, false, true},
        {"ML", false, 8, true, false, false, true, true},
        {"", true, 16, false, true, false, false, false},
        {"B", true, 17, true, true, true, false, false},
    };
    for (const Case& C : Cases) {
        frClearObjectClipboard();
        if (C.Clipboard) frObjectClipboard().push_back(std::make_unique<TMemoryStream>());
        Choose(C.Selected);
        Form->CommandStatesUpdate();
        const std::string Where = std::string("\"") + C.Selected + "\" clipboard " + (C.Clipboard ? "1" : "0");
        EXPECT_EQ(Form->SelectionKind(), C.Kind) << Where;
        EXPECT_EQ(Form->N11->GetEnabled(), C.Cut) << Where;
        EXPECT_EQ(Form->N27->GetEnabled(), C.Cut) << Where;
        EXPECT_EQ(Form->N13->GetEnabled(), C.Paste) << Where;
        EXPECT_EQ(Form->N6->GetEnabled(), C.Edit) << Where;
        EXPECT_EQ(Form->FnB1->GetEnabled(), C.Text) << Where;
        EXPECT_EQ(Form->FrB1->GetEnabled(), C.Frame) << Where;
    }
    frClearObjectClipboard();
}

TEST_F(DesignerWindowCommands, NewOpenAndTheDictionaryRefreshTheFieldsWindow) {
    Integer Refreshes = 0;
    bool DictionaryOk = false;
    frDesignerEntries.RefreshFieldsWindow = [&](TfrDesignerForm*) { ++Refreshes; };
    frDesignerEntries.DataDictionary = [&](TfrDesignerForm*) { return DictionaryOk; };
    Form->SetModified(false);
    Form->N42->Click();
    EXPECT_EQ(Refreshes, 0) << "a cancelled dictionary";
    EXPECT_FALSE(Form->GetModified()) << "a cancelled dictionary";
    DictionaryOk = true;
    Form->N42->Click();
    EXPECT_EQ(Refreshes, 1);
    EXPECT_TRUE(Form->GetModified()) << "the dictionary's OK is a change to be saved";
    Form->SetModified(false);
    Form->NewCommand();
    EXPECT_EQ(Refreshes, 2);
    // The new report's one page has a name of its own.
    ASSERT_EQ(Pages->GetCount(), 1);
    EXPECT_EQ(Page(0)->Name, "Page1");
    TfrDesigner Component(nullptr);
    bool Opens = false;
    Component.OnLoadReport = [&](TfrReport*, AnsiString& Name, bool& Opened) {
        Name = "kept.frf";
        Opened = Opens;
    };
    Form->OpenCommand();
    EXPECT_EQ(Refreshes, 2) << "nothing opened";
    Opens = true;
    Form->OpenCommand();
    EXPECT_EQ(Refreshes, 3);
    frDesignerEntries = {};
}

TEST_F(DesignerWindowCommands, BringToFrontThenUndoRestoresTheWholeOrder) {
    TfrPage* P = Page(0);
    for (const char* N : {"A", "B", "C", "D"})
        Add(P, N, 0);
    Choose("AC");
    Form->OrderCommand(true);
    EXPECT_EQ(Names(P), "BDAC");
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(Names(P), "ABCD");
    Form->PerformUndo(ubRedo);
    EXPECT_EQ(Names(P), "BDAC");
}

TEST_F(DesignerWindowCommands, ArrowKeysMoveSizeAndJump) {
    TfrPage* P = Page(0);
    TfrView* S = Add(P, "S", 100, 100, 40, 20);
    TfrView* R = Add(P, "R", 200, 100, 30, 20);
    Choose("S");
    Key(VK_RIGHT, TShiftState{ssCtrl});
    EXPECT_EQ(S->Left, 101);
    Key(VK_RIGHT, TShiftState{ssShift});
    EXPECT_EQ(S->Width, 41);
    EXPECT_EQ(Form->History.UndoLength, 2);

    Form->SetModified(false);
    Key(VK_RIGHT, TShiftState{ssAlt}); // against R, as a change of its own
    EXPECT_EQ(S->Left, 200 - 41);
    EXPECT_EQ(Form->History.UndoLength, 3);
    EXPECT_TRUE(Form->GetModified());
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(S->Left, 101);

    Choose("S");
    Key(VK_RIGHT);
    EXPECT_FALSE(S->Selected);
    EXPECT_TRUE(R->Selected);
    EXPECT_EQ(SelectedCount, 1);
}

TEST_F(DesignerWindowCommands, SaveAsTypesAndTheirOutcome) {
    Form->SetDocumentName("Untitled");
    struct Case {
        Integer Type;
        const char* Chosen;
        const char* Written;
        bool Succeeds;
        bool NameChanges;
    };
    const Case Cases[] = {
        {1, "a.txt", "a.frf", true, true},
        {2, "b", "b.fr3", false, false},
        {4, "d.frf", "d.frd", false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Type);
        const AnsiString NameBefore = Form->DocumentName;
        Form->SetModified(true);
        SaveDialogAnswers(Path(C.Chosen), C.Type);
        Form->SaveAsCommand();
        EXPECT_TRUE(std::filesystem::exists(Path(C.Written)));
        EXPECT_EQ(LastSaveSucceeded, C.Succeeds);
        EXPECT_EQ(Form->GetModified(), !C.Succeeds);
        EXPECT_EQ(Form->DocumentName, C.NameChanges ? AnsiString(Path(C.Written).c_str()) : NameBefore);
    }
    // The XML file was an export: the document is still the report file,
    // and Save writes the report stream into it, not XML.
    EXPECT_EQ(Form->DocumentName, AnsiString(Path("a.frf").c_str()));
    const std::string ReportHead = Head(Path("a.frf"), 4);
    ASSERT_EQ(ReportHead.size(), 4u);
    std::filesystem::remove(Path("a.frf"));
    std::filesystem::remove(Path("b.fr3"));
    Form->SetModified(true);
    Form->CommandSave();
    EXPECT_TRUE(LastSaveSucceeded);
    EXPECT_FALSE(Form->GetModified());
    EXPECT_FALSE(std::filesystem::exists(Path("b.fr3")));
    ASSERT_TRUE(std::filesystem::exists(Path("a.frf")));
    EXPECT_EQ(Head(Path("a.frf"), 4), ReportHead) << "the report stream, which the designer opens";
}

// A report the designer holds saves as XML with its data bands as they are:
// one without a data set, and one naming a set this report (no form holds
// it) cannot look up, are written without a DataSetName.
TEST_F(DesignerWindowCommands, SaveAsXmlWritesDataBandsWithoutADataSet) {
    AddBand(Page(0), "M", btMasterData, 20);
    TfrBandView* D = AddBand(Page(0), "D", btDetailData, 80);
    D->DisplayFormatText = "frDBDataSet1";
    Add(Page(0), "A", 10, 30);
    const std::string File = Path("cards.fr3");
    SaveDialogAnswers(Path("cards.frf"), 2);
    EXPECT_NO_THROW(Form->SaveAsCommand());
    ASSERT_TRUE(std::filesystem::exists(File));
    std::ifstream In(File, std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    for (const char* Band : {"<TfrxMasterData Name=\"M\"", "<TfrxDetailData Name=\"D\""}) {
        SCOPED_TRACE(Band);
        const size_t At = Text.find(Band);
        ASSERT_NE(At, std::string::npos) << Text;
        const std::string Line = Text.substr(At, Text.find('\n', At) - At);
        EXPECT_EQ(Line.find("DataSetName"), std::string::npos) << Line;
    }
    EXPECT_NE(Text.find("</TfrxReport>"), std::string::npos) << "written to its end";
}

TEST_F(DesignerWindowCommands, SaveSucceedsOnlyWhenTheHandlerSaved) {
    TfrDesigner Designer;
    bool Answer = false;
    Integer Calls = 0;
    Designer.OnSaveReport = [&](TfrReport*, AnsiString& Name, bool SaveAs, bool& Saved) {
        ++Calls;
        if (SaveAs) Name = "chosen.frf";
        Saved = Answer;
    };
    Form->SetDocumentName("kept.frf");
    for (bool Saved : {false, true}) {
        Answer = Saved;
        Form->SetModified(true);
        Form->CommandSave();
        EXPECT_EQ(LastSaveSucceeded, Saved);
        EXPECT_EQ(Form->GetModified(), !Saved);
    }
    Answer = true;
    Form->SaveAsCommand();
    EXPECT_TRUE(LastSaveSucceeded);
    EXPECT_EQ(Form->DocumentName, "chosen.frf");
    EXPECT_EQ(Calls, 3);
}

TEST_F(DesignerWindowCommands, ALoadHandlerThatReplacesThePagesButOpensNothingLeavesNoFreedPage) {
    Add(Page(1), "A", 10);
    Form->SetCurrentPage(1);
    Choose("A");
    AnchorObject = Page(1)->Objects.front();
    TfrDesigner Component(nullptr);
    Component.OnLoadReport = [&](TfrReport* R, AnsiString&, bool& Opened) {
        auto* P = static_cast<TfrPages*>(R->GetPages());
        P->Clear();
        P->Add();
        P->Add();
        Add(P->GetPage(1), "Z", 30);
        Opened = false;
    };
    Form->SetModified(false);
    Form->OpenCommand();
    ASSERT_EQ(Form->GetCurrentPage(), Page(1));
    EXPECT_EQ(Names(Form->GetCurrentPage()), "Z");
    EXPECT_EQ(SelectedCount, 0);
    EXPECT_EQ(AnchorObject, nullptr);
    // The window works on the new page.
    Form->SelectAllCommand();
    EXPECT_EQ(SelectedCount, 1);
    Form->RedrawPage();
}

namespace {
// Undo and Redo are offered exactly while their buffers hold entries.
void ExpectOffered(TfrDesignerForm* F, bool Undo, bool Redo) {
    EXPECT_EQ(F->N46->GetEnabled(), Undo);
    EXPECT_EQ(F->UndoB->GetEnabled() && F->UndoB->GetVisible(), Undo);
    EXPECT_EQ(F->N48->GetEnabled(), Redo);
    EXPECT_EQ(F->RedoB->GetEnabled() && F->RedoB->GetVisible(), Redo);
}
} // namespace

TEST_F(DesignerWindowCommands, AStepWithoutObjectsOnlyMarksTheReportModified) {
    Add(Page(0), "A", 10);
    Form->SetCurrentPage(0);
    Choose("");
    Form->SetModified(false);
    Form->AddUndoAction(frUndo::acEdit);
    EXPECT_TRUE(Form->GetModified());
    EXPECT_EQ(Form->History.Length(ubUndo), 0);
    ExpectOffered(Form.get(), false, false);
}

TEST_F(DesignerWindowCommands, UndoAndRedoAreOfferedWhileTheirBuffersHoldEntries) {
    Add(Page(0), "A", 10);
    Add(Page(0), "B", 60);
    Form->SetCurrentPage(0);
    struct Step {
        const char* What;
        std::function<void()> Do;
        bool Undo, Redo;
    };
    const Step Steps[] = {
        {"cleared, as on showing", [&] { Form->HistoryClear(); }, false, false},
        {"an edit step", [&] {
             Choose("A");
             Form->AddUndoAction(frUndo::acEdit);
         }, true, false},
        {"undone", [&] { Form->PerformUndo(ubUndo); }, false, true},
        {"redone", [&] { Form->PerformUndo(ubRedo); }, true, false},
        {"undone again", [&] { Form->PerformUndo(ubUndo); }, false, true},
        {"a new step drops the redo", [&] {
             Choose("B");
             Form->AddUndoAction(frUndo::acEdit);
         }, true, false},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        S.Do();
        ExpectOffered(Form.get(), S.Undo, S.Redo);
    }
}

TEST_F(DesignerWindowCommands, AnUndoLeavesNothingSelected) {
    Add(Page(0), "A", 10);
    Add(Page(0), "B", 60);
    Form->SetCurrentPage(0);
    Choose("AB");
    Form->AddUndoAction(frUndo::acEdit);
    Page(0)->Objects[0]->Left = 200;
    Choose("AB");
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(SelectedCount, 0);
    for (TfrView* V : Page(0)->Objects)
        EXPECT_EQ(V->Selected, 0) << V->Name;
    EXPECT_EQ(Page(0)->Objects[0]->Left, 10);
}

// A template whose picture cannot be read stops New from template with the
// error, and the designer stays on a page of the report it can work on.
TEST_F(DesignerWindowCommands, ATemplateThatCannotBeReadLeavesTheDesignerOnAPage) {
    const std::string File = (Dir / "broken.frt").string();
    {
        // The fuzzer's input: its first byte chose the template road.
        std::ifstream In(std::string(KELDRO_SOURCE_DIR) +
                             "/tests/fixtures/seeds/report_designer_open_fuzz/fuzz-template-picture-refused.bin",
                         std::ios::binary);
        ASSERT_TRUE(In);
        std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        std::ofstream(File, std::ios::binary) << Bytes.substr(1);
    }
    frDesignerEntries.NewFromTemplate = [File](TfrDesignerForm*, AnsiString& Name) {
        Name = File.c_str();
        return true;
    };
    Add(Page(1), "A", 10);
    Form->SetCurrentPage(1);
    Form->SetDocumentName("Kept.frf");
    EXPECT_ANY_THROW(Form->NewFromTemplateCommand());
    frDesignerEntries = {};
    // The template was tried apart: the window stays on the page it was
    // on, with its objects.
    ASSERT_GE(Pages->GetCount(), 2);
    ASSERT_EQ(Form->GetCurrentPage(), Page(1));
    EXPECT_EQ(Names(Page(1)), "A");
    EXPECT_EQ(Form->DocumentName, "Kept.frf");
    // The window works on it.
    Add(Page(1), "B", 10);
    Form->SelectAllCommand();
    EXPECT_EQ(SelectedCount, 2);
    Form->RedrawPage();
}

TEST_F(DesignerWindowCommands, NewOpenPageRemovalAndTabDragsEmptyBothBuffers) {
    TfrDesigner Component(nullptr);
    Component.OnLoadReport = [](TfrReport*, AnsiString& Name, bool& Opened) {
        Name = "other.frf";
        Opened = true;
    };
    frDesignerEntries.NewFromTemplate = [](TfrDesignerForm*, AnsiString& Name) {
        Name.clear();
        return true;
    };
    struct Case {
        const char* What;
        std::function<void()> Do;
    };
    const Case Cases[] = {
        {"New", [&] { Form->NewCommand(); }},
        {"New from template", [&] { Form->NewFromTemplateCommand(); }},
        {"Open", [&] { Form->OpenCommand(); }},
        {"a page removed", [&] { Form->RemovePage(1); }},
        {"a tab dragged", [&] { Form->MovePage(0, 1); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        while (Pages->GetCount() < 2)
            Pages->Add();
        Form->SetCurrentPage(0);
        Add(Page(0), "A", 10);
        Add(Page(0), "B", 60);
        Choose("A");
        Form->AddUndoAction(frUndo::acEdit);
        Form->PerformUndo(ubUndo); // one redo entry
        Choose("B");
        Form->AddUndoAction(frUndo::acEdit); // one undo entry, the redo dropped
        Choose("A");
        Form->AddUndoAction(frUndo::acEdit);
        Form->PerformUndo(ubUndo);
        ASSERT_EQ(Form->History.Length(ubUndo), 1);
        ASSERT_EQ(Form->History.Length(ubRedo), 1);
        Form->SetModified(false);
        C.Do();
        EXPECT_EQ(Form->History.Length(ubUndo), 0);
        EXPECT_EQ(Form->History.Length(ubRedo), 0);
        ExpectOffered(Form.get(), false, false);
    }
    frDesignerEntries = {};
}

// A report without pages, from a file or a load handler, is opened on one
// empty page that the window works on.
TEST_F(DesignerWindowCommands, AReportWithoutPagesIsOpenedOnAnEmptyPage) {
    const std::string File = Path("empty.frf");
    {
        TfrReport Empty;
        Empty.SaveToFile(File.c_str());
    }
    Report->Activate();
    for (const bool Handler : {false, true}) {
        SCOPED_TRACE(Handler ? "load handler" : "file");
        TfrDesigner Component(nullptr);
        if (Handler)
            Component.OnLoadReport = [](TfrReport* R, AnsiString& Name, bool& Opened) {
                static_cast<TfrPages*>(R->GetPages())->Clear();
                Name = "empty";
                Opened = true;
            };
        SetDialogResponder([File](const TDialogRequest& Request, TDialogAnswer& Answer) {
            if (Request.Kind != dkOpenFile) return false;
            Answer = TDialogAnswer(IDOK, File.c_str(), 1);
            return true;
        });
        Form->SetModified(false);
        Form->OpenCommand();
        ASSERT_EQ(Pages->GetCount(), 1);
        ASSERT_EQ(Form->GetCurrentPage(), Page(0));
        EXPECT_TRUE(Page(0)->Objects.empty());
        EXPECT_FALSE(Form->GetModified());
        // The window works on it.
        Add(Page(0), "A", 10);
        Form->SelectAllCommand();
        EXPECT_EQ(SelectedCount, 1);
        Form->RedrawPage();
        Form->UnselectAll();
    }
}

// A file the reader reads in part is not what the designer then holds: the
// document keeps no name, so a plain Save asks where to write instead of
// replacing the damaged original with what is left. A file it refuses (its
// password not given), or of a version the reader does not know, leaves
// the report, and its name, as they were.
TEST_F(DesignerWindowCommands, AFileTheReaderRefusesIsNeverTheTargetOfAPlainSave) {
    // A report of two memos, as written.
    std::string Good;
    {
        TfrReport Source;
        auto* P = static_cast<TfrPages*>(Source.GetPages());
        P->Add();
        Add(P->GetPage(0), "A", 10);
        Add(P->GetPage(0), "B", 60);
        TMemoryStream S;
        Source.SaveToStream(&S);
        Good.assign(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    }
    auto Patched = [&](const std::string& What, const std::string& With) {
        std::string B = Good;
        const size_t At = B.find(What);
        EXPECT_NE(At, std::string::npos);
        B.replace(At, What.size(), With);
        return B;
    };
    std::string Protected;
    {
        TfrReport Source;
        static_cast<TfrPages*>(Source.GetPages())->Add();
        Source.InfoProtected = 1;
        Source.InfoPassword = "abc";
        TMemoryStream S;
        Source.SaveToStream(&S);
        Protected.assign(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    }
    Report->Activate();
    const struct {
        const char* Name;
        std::string Bytes;
        bool Named; // the document takes the file's name
        const char* Objects; // the first page's afterwards
    } Cases[] = {
        {"read whole", Good, true, "AB"},
        {"an object left out", Patched(std::string("\x01\x00" "A\x00", 4), std::string("\xFF\xFF" "A\x00", 4)),
         false, "B"},
        {"refused", std::string("\x19\x00\x00\x00\x00\x01\x00\x01\x00\x4D", 10), false, "P"},
        {"a password not given", Protected, false, "P"},
        {"a version above 25", std::string(Good).replace(0, 1, "\x1A"), false, "P"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The document open before: one object P, named after its file.
        const std::string Before = Path("before.frf"), File = Path("opened.frf"), Elsewhere = Path("else.frf");
        std::filesystem::remove(Elsewhere);
        Pages->Clear();
        Pages->Add();
        Add(Page(0), "P", 10);
        Form->SetCurrentPage(0);
        Form->SetDocumentName(Before.c_str());
        Form->SetModified(false);
        {
            std::ofstream Out(File, std::ios::binary | std::ios::trunc);
            Out << C.Bytes;
        }
        Integer SaveAsked = 0;
        SetDialogResponder([&](const TDialogRequest& Request, TDialogAnswer& Answer) {
            switch (Request.Kind) {
            case dkOpenFile:
                Answer = TDialogAnswer(IDOK, File.c_str(), 1);
                return true;
            case dkSaveFile:
                ++SaveAsked;
                Answer = TDialogAnswer(IDOK, Elsewhere.c_str(), 1);
                return true;
            case dkForm:
                Answer = TDialogAnswer(mrCancel); // the password asked for
                return true;
            default:
                Answer = TDialogAnswer(IDOK);
                return true;
            }
        });
        Form->OpenCommand();
        EXPECT_EQ(Names(Page(0)), C.Objects);
        const bool Unchanged = C.Objects == std::string("P");
        EXPECT_EQ(Form->DocumentName,
                  AnsiString((C.Named ? File : Unchanged ? Before : std::string("Untitled")).c_str()));
        // A plain Save: the opened file stays as it was unless it was read whole.
        Form->SetModified(true);
        Form->CommandSave();
        EXPECT_TRUE(LastSaveSucceeded);
        EXPECT_EQ(SaveAsked, C.Named || Unchanged ? 0 : 1);
        if (!C.Named) {
            EXPECT_EQ(Head(File, C.Bytes.size() + 1), C.Bytes) << "the opened file is not written";
        }
        if (!C.Named && !Unchanged) {
            EXPECT_TRUE(std::filesystem::exists(Elsewhere));
        }
        SetDialogResponder(nullptr);
    }
    std::filesystem::remove(Path("before.frf"));
}

TEST_F(DesignerWindowCommands, ALoadThatFailsHalfWayLeavesTheWindowOnAPage) {
    // Both throw out of Open: a load handler, and an unreadable file whose
    // message box raises; the file's reading leaves the report as it was.
    struct Case {
        const char* What;
        bool Handler;
        Integer Pages; // the report's pages afterwards
        Integer Shown; // the page the window is on
    };
    const Case Cases[] = {{"load handler", true, 2, 1}, {"unreadable file", false, 2, 1}};
    Add(Page(1), "A", 10);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        ASSERT_EQ(Pages->GetCount(), 2);
        Form->SetCurrentPage(1);
        Choose("A");
        TfrDesigner Component(nullptr);
        if (C.Handler)
            Component.OnLoadReport = [](TfrReport*, AnsiString&, bool&) { throw Exception("unreadable"); };
        const std::string File = (Dir / "broken.frf").string();
        {
            std::ofstream Out(File, std::ios::binary);
            Out << std::string("\x19\x00\x01", 3) << "not a report";
        }
        SetDialogResponder([File](const TDialogRequest& Request, TDialogAnswer& Answer) {
            if (Request.Kind != dkOpenFile) return false;
            Answer = TDialogAnswer(IDOK, File.c_str(), 1);
            return true;
        });
        Form->SetModified(false);
        EXPECT_ANY_THROW(Form->OpenCommand());
        ASSERT_EQ(Pages->GetCount(), C.Pages);
        ASSERT_EQ(Form->GetCurrentPage(), Page(C.Shown));
        EXPECT_EQ(SelectedCount, 0);
        // The window works on it.
        Form->SelectAllCommand();
        EXPECT_EQ(SelectedCount, Integer(Page(C.Shown)->Objects.size()));
        Form->RedrawPage();
    }
}

// A file Open cannot read whole (a dictionary or a report: damaged, cut
// short, empty) leaves the open report as it was: its pages and objects,
// its dictionary, its name, its modified mark and its undo history; the
// user is told which file and why. A plain Save then writes the report with
// its variables.
TEST_F(DesignerWindowCommands, AFileOpenCannotReadWholeLeavesTheOpenReportAsItWas) {
    auto BytesOf = [](const std::string& File) {
        std::ifstream In(File, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    };
    std::string Dictionary;
    {
        TfrDataDictionary D;
        D.Variables->SetVariable(" Other", Variant(AnsiString()));
        D.Variables->SetVariable("Count", Variant(AnsiString("1+1")));
        D.SaveToFile(Path("good.frd").c_str());
        Dictionary = BytesOf(Path("good.frd"));
    }
    std::string Form3;
    {
        TfrReport Source;
        auto* P = static_cast<TfrPages*>(Source.GetPages());
        P->Add();
        Add(P->GetPage(0), "A", 10);
        Add(P->GetPage(0), "B", 60);
        TMemoryStream S;
        Source.SaveToStream(&S);
        Form3.assign(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    }
    // The variables' count, after the file's first byte and the marker.
    std::string Overcounted = Dictionary;
    Overcounted.replace(3, 4, std::string("\xE8\x03\x00\x00", 4));
    Report->Activate();
    const std::string File = Path("opened.file"), Before = Path("before.frf");
    const std::string Shown = "\"" + std::string(PathToOS(File.c_str())) + "\"";
    const struct {
        const char* Name;
        std::string Bytes;
        Integer Type; // 1 a report, 2 a dictionary
        std::string Said;
    } Cases[] = {
        {"a dictionary cut short", Dictionary.substr(0, Dictionary.size() - 3), 2,
         "Stream read error in " + Shown + ": the file ends early."},
        {"a dictionary counting more than it holds", Overcounted, 2,
         "Stream read error in " + Shown + ": the file ends early."},
        {"an empty dictionary file", "", 2, "Stream read error in " + Shown + ": the file is empty."},
        {"a dictionary with more behind it", Dictionary + "junk", 2,
         "Stream read error in " + Shown + ": 4 more bytes follow the dictionary's end at byte " +
             std::to_string(Dictionary.size()) + ": the file is not a dictionary file."},
        {"a report cut short", Form3.substr(0, Form3.size() / 2), 1,
         "Unsupported FRF format:\r" + Shown + " ends after " + std::to_string(Form3.size() / 2) +
             " bytes, before the report does: the file is cut short."},
        {"an empty report file", "", 1, "Unsupported FRF format:\r" + Shown + " is empty: it holds no report."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The report open before: one object P, a variable, one undo step,
        // changed since it was saved.
        Pages->Clear();
        Pages->Add();
        Add(Page(0), "P", 10);
        TfrPage* PageBefore = Page(0);
        TfrView* ObjectBefore = Page(0)->Objects[0];
        Report->Dictionary->Clear();
        Report->Dictionary->Variables->SetVariable(" Sums", Variant(AnsiString()));
        Report->Dictionary->Variables->SetVariable("Total", Variant(AnsiString("2+3")));
        Form->SetCurrentPage(0);
        Form->HistoryClear();
        Choose("P");
        Form->AddUndoAction(frUndo::acEdit);
        Form->SetDocumentName(Before.c_str());
        Form->SetModified(true);
        {
            std::ofstream Out(File, std::ios::binary | std::ios::trunc);
            Out << C.Bytes;
        }
        std::vector<std::string> Said;
        SetDialogResponder([&](const TDialogRequest& Request, TDialogAnswer& Answer) {
            switch (Request.Kind) {
            case dkOpenFile:
                Answer = TDialogAnswer(IDOK, File.c_str(), C.Type);
                return true;
            case dkMessageBox:
                // Not saved first; the rest is what the user is told.
                if (Request.Title == "Confirm") {
                    Answer = TDialogAnswer(IDNO);
                    return true;
                }
                Said.push_back(Request.Text);
                Answer = TDialogAnswer(IDOK);
                return true;
            default:
                return false;
            }
        });
        try {
            Form->OpenCommand();
        } catch (const Exception& E) {
            Said.push_back(E.GetMessage());
        }
        EXPECT_EQ(Said, std::vector<std::string>{C.Said});
        ASSERT_EQ(Pages->GetCount(), 1);
        EXPECT_EQ(Page(0), PageBefore);
        ASSERT_EQ(Names(Page(0)), "P");
        EXPECT_EQ(Page(0)->Objects[0], ObjectBefore);
        EXPECT_EQ(Form->GetCurrentPage(), PageBefore);
        EXPECT_EQ(Report->Dictionary->Variables->GetCount(), 2);
        EXPECT_EQ(VarToStr(Report->Dictionary->Variables->GetVariable("Total")), "2+3");
        EXPECT_EQ(Form->DocumentName, AnsiString(Before.c_str()));
        EXPECT_TRUE(Form->GetModified());
        EXPECT_EQ(Form->History.Length(ubUndo), 1);
        // A plain Save writes the report as it is, its variables with it.
        SetDialogResponder(nullptr);
        Form->CommandSave();
        EXPECT_TRUE(LastSaveSucceeded);
        TfrReport Back;
        ASSERT_TRUE(Back.LoadFromFile(Before.c_str()));
        EXPECT_EQ(Back.LastLoad, TfrReport::lrWhole);
        EXPECT_EQ(Names(static_cast<TfrPages*>(Back.GetPages())->GetPage(0)), "P");
        EXPECT_EQ(VarToStr(Back.Dictionary->Variables->GetVariable("Total")), "2+3");
        Report->Activate();
    }
}

// A dictionary file read whole replaces the report's dictionary and marks
// the report changed: it now differs from its file.
TEST_F(DesignerWindowCommands, ADictionaryReadWholeMarksTheReportChanged) {
    {
        TfrDataDictionary D;
        D.Variables->SetVariable(" Names", Variant(AnsiString()));
        D.Variables->SetVariable("Opened", Variant(AnsiString("[Sum]")));
        D.SaveToFile(Path("names.frd").c_str());
    }
    Report->Dictionary->Variables->SetVariable("Before", Variant(AnsiString("1")));
    Form->SetModified(false);
    const std::string File = Path("names.frd");
    SetDialogResponder([File](const TDialogRequest& Request, TDialogAnswer& Answer) {
        if (Request.Kind != dkOpenFile) return false;
        Answer = TDialogAnswer(IDOK, File.c_str(), 2);
        return true;
    });
    Form->OpenCommand();
    EXPECT_EQ(Report->Dictionary->Variables->IndexOf("Before"), -1);
    EXPECT_EQ(VarToStr(Report->Dictionary->Variables->GetVariable("Opened")), "[Sum]");
    EXPECT_TRUE(Form->GetModified());
}

// The Open and Save As dialogs name each type of file they offer.
TEST_F(DesignerWindowCommands, TheFileDialogsNameTheTypesTheyOffer) {
    std::vector<AnsiString> Filters;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkOpenFile && R.Kind != dkSaveFile) return false;
        Filters.push_back(R.Filter);
        A = TDialogAnswer(IDCANCEL);
        return true;
    });
    Form->OpenCommand();
    Form->SaveAsCommand();
    EXPECT_EQ(Filters, (std::vector<AnsiString>{
                           "RariDudore form (*.frf)|*.frf|RariDudore dictionary (*.frd)|*.frd",
                           "RariDudore form (*.frf)|*.frf|RariDudore3 form (*.fr3)|*.fr3|"
                           "RariDudore template (*.frt)|*.frt|RariDudore dictionary (*.frd)|*.frd",
                       }));
}

// A preview builds the report and reads its template back: the objects are
// new ones, yet the undo steps taken before it still find them.
TEST_F(DesignerWindowCommands, UndoAfterAPreviewStillFindsTheObjects) {
    Add(Page(0), "A", 5);
    Add(Page(0), "B", 40);
    Choose("A");
    Form->FitToGridCommand(); // A: 5 -> 4
    Choose("B");
    Form->OrderCommand(false); // B first
    ASSERT_EQ(Names(Page(0)), "BA");
    PlayInDialog<TfrPreviewForm>(Form.get(), [](TfrPreviewForm*) {});
    Form->PreviewCommand();
    ASSERT_EQ(Names(Page(0)), "BA");
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(Names(Page(0)), "AB");
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(Page(0)->Objects[0]->Left, 5);
    EXPECT_EQ(Form->History.UndoLength, 0);
}

// A report changed and not saved, previewed, one of its pages opened with
// the preview's Edit and closed unchanged: the report is still to be saved,
// so closing the designer asks first (the page's own designer once cleared
// the report's mark on its way, and the close then dropped the work).
TEST_F(DesignerWindowCommands, EditingAPreviewedPageKeepsTheReportToBeSaved) {
    Add(Page(0), "A", 10);
    Choose("A");
    Form->SetDocumentName("kept.frf");
    Form->AddUndoAction(frUndo::acEdit);
    ASSERT_TRUE(Form->GetModified());
    const TfrReportDesignerClass Saved = frDesignerClass;
    frDesignerClass = &TfrDesignerForm::CreateDesigner;
    ScopeGuard Restore([Saved] { frDesignerClass = Saved; });
    bool PreviewShown = false, PageEditorShown = false;
    PlayInDialog<TfrPreviewForm>(Form.get(), [&](TfrPreviewForm* P) {
        PreviewShown = true;
        auto* Inner = new TTimer(Form.get());
        Inner->SetInterval(10);
        Inner->SetOnTimer([&, Inner](TObject*) {
            auto* D = dynamic_cast<TfrDesignerForm*>(Screen->GetActiveForm());
            if (!D || D == Form.get()) return;
            Inner->SetEnabled(false);
            PageEditorShown = !D->FirstInstance;
            D->SetModalResult(mrCancel);
        });
        Inner->SetEnabled(true);
        P->EditBtnClick();
        Inner->SetEnabled(false);
    });
    Form->PreviewCommand();
    ASSERT_TRUE(PreviewShown);
    ASSERT_TRUE(PageEditorShown);
    EXPECT_TRUE(Form->GetModified());
    EXPECT_TRUE(Form->FileBtn3->GetEnabled()) << "Save is still offered";
    std::vector<AnsiString> Asked;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        Asked.push_back(R.Text);
        A.Result = IDCANCEL;
        return true;
    });
    EXPECT_FALSE(Form->CloseQuery()) << "Cancel keeps the window and the work";
    EXPECT_EQ(Asked, std::vector<AnsiString>{"Save changes to kept.frf?"});
    EXPECT_EQ(Names(Page(0)), "A");
}

// The report's name, author, comment, version and password, set in Report
// options, stay the report's when its preview opens a prepared report: the
// load once cleared them, and the next save wrote the report without them.
TEST_F(DesignerWindowCommands, OpeningAPreparedReportInThePreviewKeepsTheReportsOptions) {
    AddBand(Page(0), "Title", btReportTitle, 10);
    const std::string Prepared = Path("other.frp");
    ASSERT_TRUE(Report->PrepareReport());
    const Integer Count = Report->EMFPages->GetCount();
    ASSERT_GE(Count, 1);
    Report->SavePreparedReport(Prepared.c_str());
    Report->EMFPages->Clear();
    Report->InfoName = "Orders";
    Report->InfoAuthor = "Keldro";
    Report->InfoComment = "Weekly";
    Report->InfoVersionMajor = "2";
    Report->InfoPassword = "secret";
    Form->SetModified(true);
    bool Loaded = false;
    PlayInDialog<TfrPreviewForm>(Form.get(), [&](TfrPreviewForm* P) {
        P->LoadPreparedFile(Prepared.c_str());
        Loaded = P->EMFPages && P->EMFPages->GetCount() == Count;
    });
    Form->PreviewCommand();
    ASSERT_TRUE(Loaded);
    EXPECT_EQ(Report->InfoName, "Orders");
    EXPECT_EQ(Report->InfoAuthor, "Keldro");
    EXPECT_EQ(Report->InfoComment, "Weekly");
    EXPECT_EQ(Report->InfoVersionMajor, "2");
    EXPECT_EQ(Report->InfoPassword, "secret");
    EXPECT_TRUE(Form->GetModified());
}

// A picture of 10,000 x 10,000 pixels goes through the designer's commands
// whole: Copy, Paste and Undo, a preview and a save read back keep it at
// its size, and nothing else of the page goes.
TEST_F(DesignerWindowCommands, APictureTenThousandPixelsSquareGoesThroughTheCommandsWhole) {
    const std::unique_ptr<TJPEGImage> Huge = NewJpegClaiming(10000, 10000);
    AddBand(Page(0), "Title", btReportTitle, 10, 200);
    TfrView* V = CreateReportObject(gtPicture, "");
    V->Name = "Scan";
    V->SetBounds(10, 20, 100, 100);
    dynamic_cast<TfrPictureView*>(V)->Picture->SetGraphic(Huge.get());
    Page(0)->Objects.push_back(V);
    auto Sizes = [this] {
        std::vector<Integer> Widths;
        for (TfrView* O : Page(0)->Objects)
            if (auto* P = dynamic_cast<TfrPictureView*>(O))
                Widths.push_back(P->Picture->GetGraphic() ? P->Picture->GetGraphic()->GetWidth() : 0);
        return Widths;
    };
    std::vector<AnsiString> Said;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        Said.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    Choose("Scan");
    Form->CopyCommand();
    Form->PasteCommand();
    EXPECT_EQ(Sizes(), (std::vector<Integer>{10000, 10000}));
    Form->PerformUndo(ubUndo);
    EXPECT_EQ(Sizes(), std::vector<Integer>{10000});
    PlayInDialog<TfrPreviewForm>(Form.get(), [](TfrPreviewForm*) {});
    Form->PreviewCommand();
    EXPECT_EQ(Names(Page(0)), "TitleScan");
    EXPECT_EQ(Sizes(), std::vector<Integer>{10000});
    const std::string File = Path("scan.frf");
    Form->SetDocumentName(File.c_str());
    Form->CommandSave();
    EXPECT_FALSE(Form->GetModified());
    TfrReport Back(nullptr);
    ASSERT_TRUE(Back.LoadFromFile(File.c_str()));
    auto* BackPages = dynamic_cast<TfrPages*>(Back.GetPages());
    ASSERT_NE(BackPages, nullptr);
    ASSERT_GE(BackPages->GetCount(), 1);
    const TfrView* Read = nullptr;
    for (TfrView* O : BackPages->GetPage(0)->Objects)
        if (O->Name == "Scan") Read = O;
    ASSERT_NE(Read, nullptr);
    const TGraphic* G = dynamic_cast<const TfrPictureView*>(Read)->Picture->GetGraphic();
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->GetWidth(), 10000);
    EXPECT_EQ(G->GetHeight(), 10000);
    Report->Activate();
}

namespace {
std::string Whole(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}
std::vector<std::string> FilesIn(const std::filesystem::path& Dir) {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}
} // namespace

// Ctrl+S in the designer window while the disk is full: the window's
// exception box names the file and says the disk is full, the report file
// keeps every byte, and the save counts as failed (the report stays
// modified, so closing still asks).
TEST_F(DesignerWindowCommands, CtrlSOnAFullDiskKeepsTheFileAndSaysWhy) {
    Add(Page(0), "A", 10);
    const std::string File = Path("kept.frf");
    Report->SaveToFile(File.c_str());
    const std::string Before = Whole(File);
    ASSERT_FALSE(Before.empty());
    Add(Page(0), "B", 60);
    Form->Show();
    Application->ProcessMessages();
    Form->SetDocumentName(File.c_str());
    Form->SetModified(true);
    const std::string Said = RunOnAFullDisk(TFullDiskStep::Writes, [&] {
        std::vector<AnsiString> Boxes;
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkMessageBox) return false;
            Boxes.push_back(R.Text);
            A.Result = IDOK;
            return true;
        });
        Form->SetFocus();
        TestKey(VK_CONTROL, true);
        TestKeyPress('S');
        TestKey(VK_CONTROL, false);
        // The application's loop, which offers keys to the form's shortcuts.
        Application->ProcessMessages();
        std::string Shown;
        for (const AnsiString& Box : Boxes)
            Shown += std::string(Box) + "|";
        return Shown + (LastSaveSucceeded ? "saved" : "not saved") +
               (Form->GetModified() ? ", modified" : "");
    });
    EXPECT_EQ("Cannot save \"" + File +
                  "\": the disk is full. The file keeps its previous content.|not saved, modified",
              Said);
    EXPECT_EQ(Before, Whole(File));
    EXPECT_EQ(FilesIn(Dir), std::vector<std::string>{"kept.frf"});
}

// Save as over existing files on a full disk: the report, its XML form and
// its dictionary each keep the file they would replace.
TEST_F(DesignerWindowCommands, SaveAsOnAFullDiskKeepsEveryFileItWouldReplace) {
    Form->SetDocumentName("Untitled");
    struct Case {
        Integer Type;
        const char* File;
    };
    const Case Cases[] = {{1, "a.frf"}, {2, "b.fr3"}, {4, "d.frd"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Type);
        const std::string File = Path(C.File);
        {
            std::ofstream Out(File, std::ios::binary);
            Out << "the previous " << C.File << std::string(5000, '-');
        }
        const std::string Before = Whole(File);
        const std::string Said = RunOnAFullDisk(TFullDiskStep::Writes, [&] {
            SaveDialogAnswers(File, C.Type);
            try {
                Form->SaveAsCommand();
            } catch (const Exception& E) {
                return std::string(E.GetMessage()) + (LastSaveSucceeded ? "|saved" : "|not saved");
            }
            return std::string("nothing raised");
        });
        EXPECT_EQ("Cannot save \"" + File +
                      "\": the disk is full. The file keeps its previous content.|not saved",
                  Said);
        EXPECT_EQ(Before, Whole(File));
    }
    EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"a.frf", "b.fr3", "d.frd"}));
}

// Keys typed into the font-size and frame-width boxes are the boxes' own:
// Enter applies the typed value and Del edits the size's text; neither
// opens the object's editor or deletes the selection, whatever the menus
// show beside those commands.
TEST_F(DesignerWindowCommands, EnterAndDelTypedInAToolBoxStayWithTheBox) {
    Add(Page(0), "A", 10);
    Form->Show();
    Application->ProcessMessages();
    Form->SetCurrentPage(0);
    Choose("A");
    Form->SelectionFollows();
    std::vector<Integer> Applied;
    Integer Editors = 0;
    frDesignerEntries.FormatCommand = [&](TfrDesignerForm*, Integer Tag) { Applied.push_back(Tag); };
    frDesignerEntries.EditText = [&](TfrDesignerForm*, TfrView*) {
        ++Editors;
        return false;
    };
    ScopeGuard Entries([] { frDesignerEntries = {}; });
    struct Case {
        TfrComboBox* Box;
        std::vector<Word> Keys;
    };
    const Case Cases[] = {{Form->C3, {VK_DELETE, VK_RETURN}}, {Form->C4, {VK_RETURN}}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Box->GetName());
        Applied.clear();
        ASSERT_TRUE(C.Box->GetEnabled());
        C.Box->SetFocus();
        Application->ProcessMessages();
        for (Word K : C.Keys) {
            TestKeyPress(K);
            Application->ProcessMessages();
        }
        EXPECT_EQ(Names(Page(0)), "A");
        EXPECT_EQ(Editors, 0);
        EXPECT_EQ(Applied, std::vector<Integer>{C.Box->GetTag()});
    }
}

// Ins shows the fields window on a report page, also when it is already
// shown; on a dialog page it does nothing.
TEST_F(DesignerWindowCommands, InsShowsTheFieldsWindowOnAReportPage) {
    Form->Show();
    Application->ProcessMessages();
    Integer Made = 0;
    frDesignerEntries.CreateFieldsWindow = [&](TfrDesignerForm* D) -> TForm* {
        ++Made;
        return new TForm(D);
    };
    ScopeGuard Entries([] { frDesignerEntries = {}; });
    auto PressIns = [&] {
        Form->SetFocus();
        Application->ProcessMessages();
        TestKeyPress(VK_INSERT);
        Application->ProcessMessages();
    };
    PressIns();
    ASSERT_NE(Form->FieldsWindow, nullptr);
    EXPECT_TRUE(Form->FieldsWindow->GetVisible());
    PressIns();
    ASSERT_NE(Form->FieldsWindow, nullptr) << "a second Ins keeps it shown";
    EXPECT_TRUE(Form->FieldsWindow->GetVisible());
    EXPECT_EQ(Made, 1);
    Form->ShowFieldsWindow(false);
    Page(1)->PageType = ptDialog;
    Form->SetCurrentPage(1);
    PressIns();
    EXPECT_EQ(Form->FieldsWindow, nullptr) << "no fields on a dialog page";
    Form->SetCurrentPage(0);
}

// After a preview the designer window is the active one again and holds
// the keyboard focus, so its keys work at once.
TEST_F(DesignerWindowCommands, APreviewGivesTheFocusBackToTheWindow) {
    Add(Page(0), "A", 10);
    Form->Show();
    Application->ProcessMessages();
    Form->SetFocus();
    Application->ProcessMessages();
    PlayInDialog<TfrPreviewForm>(Form.get(), [](TfrPreviewForm*) {});
    Form->PreviewCommand();
    Application->ProcessMessages();
    EXPECT_EQ(Screen->GetActiveForm(), Form.get());
    const HWND Focus = GetFocus();
    EXPECT_TRUE(Focus == Form->GetHandle() || IsChild(Form->GetHandle(), Focus));
}

// A dictionary opened from the Open dialog joins the report's dictionary;
// the document keeps its name and the undo history stays, and the report is
// marked changed.
TEST_F(DesignerWindowCommands, OpeningADictionaryKeepsTheNameAndTheHistory) {
    Report->Dictionary->Variables->SetVariable("Opened", Variant(AnsiString("[Sum]")));
    const std::string File = Path("names.frd");
    Report->Dictionary->SaveToFile(File.c_str());
    Report->Dictionary->Clear();
    Form->SetDocumentName("kept.frf");
    Add(Page(0), "A", 10);
    Choose("A");
    Form->AddUndoAction(frUndo::acEdit);
    Form->SetModified(false);
    SetDialogResponder([File](const TDialogRequest& Request, TDialogAnswer& Answer) {
        if (Request.Kind != dkOpenFile) return false;
        Answer = TDialogAnswer(IDOK, File.c_str(), 2);
        return true;
    });
    Form->OpenCommand();
    EXPECT_EQ(Report->Dictionary->Variables->GetCount(), 1);
    EXPECT_EQ(Form->DocumentName, "kept.frf");
    EXPECT_EQ(Form->History.Length(ubUndo), 1);
    EXPECT_EQ(Form->GetCurrentPage(), Page(0));
    // The report now holds the opened names: it is to be saved, and a close
    // asks first instead of dropping them.
    EXPECT_TRUE(Form->GetModified());
    EXPECT_TRUE(Form->FileBtn3->GetEnabled());
}

// Save as a template: the chosen file takes the template extension and,
// with a designer component naming a template folder, goes into that
// folder; the template is written, but it is no save of the report: the
// document keeps its name and stays to be saved.
TEST_F(DesignerWindowCommands, SaveAsATemplateGoesToTheTemplateFolder) {
    std::vector<AnsiString> Written;
    bool Confirmed = true;
    frDesignerEntries.SaveAsTemplate = [&](TfrDesignerForm* D) {
        Written.push_back(D->TemplateFileName);
        return Confirmed;
    };
    ScopeGuard Entries([] { frDesignerEntries = {}; });
    Form->SetDocumentName("kept.frf");
    SaveDialogAnswers(Path("t.txt"), 3);
    Form->SetModified(true);
    Form->SaveAsCommand();
    // The report's own file was not written: it is still to be saved.
    EXPECT_FALSE(LastSaveSucceeded);
    EXPECT_TRUE(Form->GetModified());
    EXPECT_EQ(Form->DocumentName, "kept.frf");
    {
        TfrDesigner Component(nullptr);
        Component.SetTemplateDir("lib");
        Form->SetModified(true);
        Form->SaveAsCommand();
        EXPECT_FALSE(LastSaveSucceeded);
        EXPECT_TRUE(Form->GetModified());
        Confirmed = false;
        Form->SetModified(true);
        Form->SaveAsCommand();
        EXPECT_FALSE(LastSaveSucceeded);
        EXPECT_TRUE(Form->GetModified());
    }
    EXPECT_EQ(Written, (std::vector<AnsiString>{Path("t.frt").c_str(), "lib\\t.frt", "lib\\t.frt"}));
    EXPECT_EQ(Form->DocumentName, "kept.frf");
}

// New and Open on a modified report ask whether to save it first: Cancel
// stops, Yes saves and goes on only when the save succeeded, No goes on.
TEST_F(DesignerWindowCommands, NewAndOpenAskToSaveFirst) {
    TfrDesigner Component(nullptr);
    bool SaveWorks = true;
    Integer Saves = 0, Loads = 0;
    Component.OnSaveReport = [&](TfrReport*, AnsiString&, bool, bool& Saved) {
        ++Saves;
        Saved = SaveWorks;
    };
    Component.OnLoadReport = [&](TfrReport*, AnsiString& Name, bool& Opened) {
        ++Loads;
        Name = "other.frf";
        Opened = true;
    };
    struct Case {
        const char* What;
        int Answer;
        bool SaveWorks;
        Integer Saves;
        bool GoesOn;
    };
    const Case Cases[] = {{"Cancel", IDCANCEL, true, 0, false},
                          {"Yes, the save fails", IDYES, false, 1, false},
                          {"Yes, saved", IDYES, true, 1, true},
                          {"No", IDNO, true, 0, true}};
    for (bool New : {true, false})
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(New ? "New, " : "Open, ") + C.What);
            Form->SetDocumentName("kept.frf");
            Add(Page(0), "A", 10);
            Form->SetModified(true);
            std::vector<AnsiString> Asked;
            SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
                if (R.Kind != dkMessageBox) return false;
                Asked.push_back(R.Title + "|" + R.Text);
                A.Result = C.Answer;
                return true;
            });
            SaveWorks = C.SaveWorks;
            Saves = Loads = 0;
            if (New)
                Form->NewCommand();
            else
                Form->OpenCommand();
            EXPECT_EQ(Asked, std::vector<AnsiString>{"Confirm|Save changes to kept.frf?"});
            EXPECT_EQ(Saves, C.Saves);
            if (New)
                EXPECT_EQ(Names(Page(0)).empty(), C.GoesOn);
            else
                EXPECT_EQ(Loads, C.GoesOn ? 1 : 0);
            EXPECT_EQ(Form->DocumentName, !C.GoesOn ? "kept.frf" : New ? "Untitled" : "other.frf");
            Page(0)->Clear();
        }
}

// The file dialogs start in the folders the designer component names, and
// Save as offers the document's name.
TEST_F(DesignerWindowCommands, TheFileDialogsStartInTheComponentsFolders) {
    std::vector<AnsiString> Seen;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkOpenFile && R.Kind != dkSaveFile) return false;
        Seen.push_back(R.InitialDir + "|" + R.Value);
        A = TDialogAnswer(IDCANCEL);
        return true;
    });
    Form->SetDocumentName("kept.frf");
    {
        TfrDesigner Component(nullptr);
        Component.SetOpenDir("opened here");
        Component.SetSaveDir("saved here");
        Form->OpenCommand();
        Form->SaveAsCommand();
    }
    EXPECT_EQ(Seen, (std::vector<AnsiString>{"opened here|", "saved here|kept.frf"}));
}

namespace {
// The objects of the first page of a report file, read back by a report of
// its own.
std::string FirstPageOfFile(const std::string& File,
                            const std::function<std::string(const TfrPage*)>& Names) {
    std::string Found = "(not read)";
    {
        TfrReport Read;
        if (Read.LoadFromFile(File.c_str()) && static_cast<TfrPages*>(Read.GetPages())->GetCount() > 0)
            Found = Names(static_cast<TfrPages*>(Read.GetPages())->GetPage(0));
    }
    return Found;
}
} // namespace

// Ctrl+N (a new report from a template) on a modified report first asks
// whether to save it, as New and Open do. Cancel keeps the report and its
// undo step and lists no templates; No takes the template; Yes writes the
// report's own file first and goes on only when it was written (a report
// without a file whose Save as is cancelled stays as it was).
TEST_F(DesignerWindowCommands, CtrlNOnAModifiedReportAsksToSaveItFirst) {
    frRegisterTemplateDialogs();
    ScopeGuard Entries([] { frDesignerEntries = {}; });
    Add(Page(0), "T", 10);
    Report->SaveTemplate(Path("Plain.frt").c_str(), nullptr, nullptr);
    Form->TemplateDir = Dir.string().c_str();
    Form->Show();
    Application->ProcessMessages();
    const std::string File = Path("kept.frf");
    struct Case {
        const char* What;
        int Answer;
        bool HasFile;
        std::vector<AnsiString> Shown;
        bool GoesOn, Written;
    };
    const AnsiString Asked = "Confirm|Save changes to kept.frf?";
    const Case Cases[] = {
        {"Cancel", IDCANCEL, true, {Asked}, false, false},
        {"No", IDNO, true, {Asked, "New report"}, true, false},
        {"Yes", IDYES, true, {Asked, "New report"}, true, true},
        {"Yes, Save as cancelled",
         IDYES,
         false,
         {"Confirm|Save changes to Untitled?", "save as"},
         false,
         false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Pages->Clear();
        Pages->Add();
        Form->SetCurrentPage(0);
        Add(Page(0), "A", 10);
        Report->SaveToFile(File.c_str());
        const std::string Before = Whole(File);
        Add(Page(0), "B", 60);
        Choose("B");
        Form->AddUndoAction(frUndo::acEdit);
        Form->SetDocumentName(C.HasFile ? File.c_str() : "Untitled");
        Form->SetModified(true);
        std::vector<AnsiString> Shown;
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            switch (R.Kind) {
            case dkMessageBox:
                Shown.push_back(R.Title + "|" + R.Text);
                A.Result = C.Answer;
                return true;
            case dkSaveFile:
                Shown.push_back("save as");
                A = TDialogAnswer(IDCANCEL);
                return true;
            case dkForm: {
                Shown.push_back(R.Title);
                auto* Templates = dynamic_cast<TfrTemplForm*>(R.Form);
                if (!Templates || Templates->LV1->GetCount() != 1) return false;
                Templates->LV1->SetItemIndex(0);
                A.Result = mrOk;
                return true;
            }
            default:
                return false;
            }
        });
        Form->SetFocus();
        TestKey(VK_CONTROL, true);
        TestKeyPress('N');
        TestKey(VK_CONTROL, false);
        Application->ProcessMessages();
        SetDialogResponder(nullptr);
        EXPECT_EQ(Shown, C.Shown);
        EXPECT_EQ(Names(Form->GetCurrentPage()), C.GoesOn ? "T" : "AB");
        EXPECT_EQ(Form->History.Length(ubUndo), C.GoesOn ? 0 : 1);
        // The template leaves the mark as the answer left it: saved by Yes,
        // still to be saved after No (the template holds no file of its own).
        EXPECT_EQ(Form->GetModified(), !C.Written);
        if (C.Written)
            EXPECT_EQ(FirstPageOfFile(File, &Names), "AB");
        else
            EXPECT_EQ(Whole(File), Before);
        Report->Activate();
    }
}

// Save as a template through the window's dialogs writes the template but
// not the report's own file: the report stays modified, so closing the
// window still asks, and Yes then writes the report's file.
TEST_F(DesignerWindowCommands, ATemplateSavedLeavesTheReportToBeSaved) {
    frRegisterTemplateDialogs();
    ScopeGuard Entries([] { frDesignerEntries = {}; });
    Add(Page(0), "A", 10);
    const std::string File = Path("kept.frf"), Template = Path("copy.frt");
    Report->SaveToFile(File.c_str());
    const std::string Before = Whole(File);
    Add(Page(0), "B", 60);
    Form->Show();
    Application->ProcessMessages();
    Form->SetDocumentName(File.c_str());
    Form->SetModified(true);
    std::vector<AnsiString> Shown;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        switch (R.Kind) {
        case dkSaveFile:
            Shown.push_back("save as");
            A = TDialogAnswer(IDOK, Template.c_str(), 3);
            return true;
        case dkForm:
            Shown.push_back(R.Title);
            if (!dynamic_cast<TfrTemplNewForm*>(R.Form)) return false;
            A.Result = mrOk;
            return true;
        case dkMessageBox:
            Shown.push_back(R.Title + "|" + R.Text);
            A.Result = IDYES;
            return true;
        default:
            return false;
        }
    });
    Form->N17->Click();
    EXPECT_EQ(Shown, (std::vector<AnsiString>{"save as", "New report template"}));
    EXPECT_TRUE(std::filesystem::exists(Template));
    EXPECT_EQ(Whole(File), Before) << "the report's file is not written";
    EXPECT_TRUE(Form->GetModified());
    EXPECT_EQ(Form->DocumentName, AnsiString(File.c_str()));
    Shown.clear();
    Form->Close();
    SetDialogResponder(nullptr);
    EXPECT_EQ(Shown, std::vector<AnsiString>{"Confirm|Save changes to kept.frf?"});
    EXPECT_FALSE(Form->GetVisible());
    EXPECT_EQ(FirstPageOfFile(File, &Names), "AB");
    Report->Activate();
}

// The font-size box keeps its own editing keys while it has the focus:
// Ctrl+A selects its text (not every object), Del and Backspace delete
// in it, Home and End move in it, Ctrl+C, V, X and Z copy, paste, cut and
// undo its text. The objects, their selection, the object clipboard and
// the undo steps stay as they were.
TEST_F(DesignerWindowCommands, TheFontSizeBoxKeepsItsEditingKeys) {
    TfrComboBox* const Box = Form->C3;
    const std::vector<BoxCase> Cases = {
        {"Ctrl+A then Del", Box, "", {{'1', false}, {'4', false}, {'A', true}, {VK_DELETE, false}}, ""},
        {"Ctrl+A then a digit", Box, "", {{'1', false}, {'4', false}, {'A', true}, {'9', false}}, "9"},
        {"Home then Del", Box, "", {{'1', false}, {'4', false}, {VK_HOME, false}, {VK_DELETE, false}}, "4"},
        {"Home, End then Backspace",
         Box,
         "",
         {{'1', false}, {'4', false}, {VK_HOME, false}, {VK_END, false}, {VK_BACK, false}},
         "1"},
        {"Ctrl+A, Ctrl+C, End, Ctrl+V",
         Box,
         "",
         {{'1', false}, {'2', false}, {'A', true}, {'C', true}, {VK_END, false}, {'V', true}},
         "1212"},
        {"Ctrl+A, Ctrl+X", Box, "", {{'1', false}, {'2', false}, {'A', true}, {'X', true}}, ""},
        {"Ctrl+Z", Box, "", {{'1', false}, {'2', false}, {'A', true}, {'X', true}, {'Z', true}}, "12"},
    };
    // The click lands near the box's left edge, in its text.
    TypeInBoxes(Cases, 8);
    if (HasFatalFailure()) return;
    // Away from the box the same keys are the window's again.
    Form->ScrollBox1->SetFocus();
    Application->ProcessMessages();
    TestKey(VK_CONTROL, true);
    TestKeyPress('A');
    TestKey(VK_CONTROL, false);
    Application->ProcessMessages();
    EXPECT_EQ(SelectedCount, 2);
}

// The road from the designer: a stretched, word-wrapped memo of 60 letters
// is given 800 points in the font-size box (Enter there), then Preview. The build
// makes a page a line, not thousands, and the box after it names the memo
// and its line once. The build is stopped after a bound of pages, so that a
// split which makes empty pages without end fails at once.
TEST_F(DesignerWindowCommands, AFontSizeTallerThanAPageTypedThenPreviewMakesAPageALineAndSaysSo) {
    TfrBandView* Band = AddBand(Page(0), "B", btMasterData, 40, 20);
    Band->DisplayFormatText = "1";
    Band->Flags |= flStretched;
    // The fixture's second page holds nothing: it would add a blank sheet.
    Page(1)->Visible = false;
    auto* M = static_cast<TfrMemoView*>(Add(Page(0), "A", 0, 40, 300, 20));
    M->Memo->SetText(AnsiString(60, 'x'));
    M->Flags |= flStretched | flWordWrap;
    std::vector<AnsiString> Boxes;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        Boxes.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    frDesignerEntries.FormatCommand = &frRunFormatTool;
    ScopeGuard Entries([] { frDesignerEntries = {}; });
    Form->Show();
    Application->ProcessMessages();
    Choose("A");
    Form->SelectionFollows();
    // The size as the box holds it once typed, then Enter in the box.
    Form->C3->SetFocus();
    Application->ProcessMessages();
    Form->C3->SetComboText("800");
    TestKeyPress(VK_RETURN);
    Application->ProcessMessages();
    ASSERT_EQ(M->GetFont()->GetSize(), 800);
    ASSERT_TRUE(Boxes.empty());
    Integer Begun = 0;
    Report->OnBeginPage = [&](Integer) {
        if (++Begun > 110) Report->StopRequested = true;
    };
    // What the preview shows: the pages the build made.
    Integer Shown = -1;
    PlayInDialog<TfrPreviewForm>(Form.get(), [&](TfrPreviewForm* F) { Shown = F->GetPageCount(); });
    Form->PreviewCommand();
    EXPECT_GE(Shown, 1);
    EXPECT_LE(Shown, 60) << "pages without end";
    EXPECT_EQ(Boxes, std::vector<AnsiString>{"Object: A\rLine too tall: a line taller than an empty page is printed "
                                             "clipped on a page of its own (memo line 1)"});
}

// The font-name and frame-width boxes keep their editing keys as the
// font-size box does: Ctrl+A, Del, Ctrl+C, Ctrl+X, End and Ctrl+V work on
// their text (the font-name box's text cannot be typed over: it keeps its
// font), and the objects, their selection, the object clipboard and the
// undo steps stay as they were.
TEST_F(DesignerWindowCommands, TheFontNameAndFrameWidthBoxesKeepTheirEditingKeys) {
    const std::vector<BoxStep> SelectAndDelete = {{'A', true}, {VK_DELETE, false}};
    const std::vector<BoxStep> CutAndPaste = {{VK_HOME, false}, {'A', true},     {'C', true},
                                              {'X', true},      {VK_END, false}, {'V', true}};
    // The click lands in the middle of the box, right of the font box's
    // picture.
    TypeInBoxes({
        {"font name, Ctrl+A then Del", Form->C2, "Courier", SelectAndDelete, "Courier"},
        {"font name, Ctrl+C, Ctrl+X, Ctrl+V", Form->C2, "Courier", CutAndPaste, "Courier"},
        {"frame width, Ctrl+A then Del", Form->C4, "12", SelectAndDelete, ""},
        {"frame width, Ctrl+C, Ctrl+X, Ctrl+V", Form->C4, "12", CutAndPaste, "12"},
    });
}

// Preview from the window: the prepared report is shown modally in the
// report's own preview window (a preview component the program gave the
// report is let go), and afterwards the report's own modal-preview
// setting is back, the program hears of the window's show again and the
// page it was on is current.
TEST_F(DesignerWindowCommands, APreviewRunsModallyAndGivesTheSettingsBack) {
    Add(Page(0), "A", 10);
    TfrDesigner Component(nullptr);
    std::vector<TObject*> Shown;
    Component.OnShow = [&](TObject* Sender) { Shown.push_back(Sender); };
    Form->Show();
    Application->ProcessMessages();
    Form->SetCurrentPage(1);
    Shown.clear();
    TfrPreview Embedded(nullptr);
    Report->SetPreview(&Embedded);
    for (bool Modal : {false, true}) {
        SCOPED_TRACE(Modal ? "modal preview set" : "modal preview not set");
        Report->ModalPreview = Modal;
        bool Ran = false, RanModal = false, WasModal = false;
        PlayInDialog<TfrPreviewForm>(Form.get(), [&](TfrPreviewForm* P) {
            Ran = true;
            RanModal = P->GetFormState().Contains(fsModal);
            WasModal = Report->ModalPreview;
        });
        Form->FileBtn4->Click();
        Application->ProcessMessages();
        EXPECT_TRUE(Ran);
        EXPECT_TRUE(RanModal);
        EXPECT_TRUE(WasModal);
        EXPECT_EQ(Report->ModalPreview, Modal);
        EXPECT_EQ(Report->GetPreview(), nullptr);
        EXPECT_EQ(Shown, std::vector<TObject*>{Form.get()});
        EXPECT_EQ(Form->GetCurrentPage(), Page(1));
        Shown.clear();
    }
}

// A template whose pages cannot be read whole (the file cut short) is
// refused by name and takes nothing: the report keeps its objects, its
// name and its undo step, and the window stays on its page. The same
// template whole is taken.
TEST_F(DesignerWindowCommands, ATemplateCutShortLeavesTheReportAsItWas) {
    const std::string WholeFile = Path("whole.frt"), CutFile = Path("cut.frt");
    {
        TfrReport Source;
        auto* SourcePages = static_cast<TfrPages*>(Source.GetPages());
        SourcePages->Add();
        Add(SourcePages->GetPage(0), "T", 10);
        Add(SourcePages->GetPage(0), "U", 60);
        Source.SaveTemplate(WholeFile.c_str(), nullptr, nullptr);
        Report->Activate();
    }
    const std::string Bytes = Whole(WholeFile);
    ASSERT_GT(Bytes.size(), 40u);
    std::ofstream(CutFile, std::ios::binary) << Bytes.substr(0, Bytes.size() - 30);
    AnsiString Chosen;
    frDesignerEntries.NewFromTemplate = [&](TfrDesignerForm*, AnsiString& Name) {
        Name = Chosen;
        return true;
    };
    ScopeGuard Entries([] { frDesignerEntries = {}; });
    Form->Show();
    Application->ProcessMessages();
    Add(Page(1), "A", 10);
    Add(Page(1), "B", 60);
    Form->SetCurrentPage(1);
    Choose("B");
    Form->AddUndoAction(frUndo::acEdit);
    Form->SetDocumentName(Path("kept.frf").c_str());
    Form->SetModified(false);
    std::vector<AnsiString> Shown;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        Shown.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    Chosen = CutFile.c_str();
    Form->N23->Click();
    Application->ProcessMessages();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_NE(Shown[0].find("cut.frt"), std::string::npos) << Shown[0];
    ASSERT_EQ(Pages->GetCount(), 2);
    EXPECT_EQ(Names(Page(1)), "AB");
    EXPECT_EQ(Form->GetCurrentPage(), Page(1));
    EXPECT_EQ(Form->DocumentName, AnsiString(Path("kept.frf").c_str()));
    EXPECT_EQ(Form->History.Length(ubUndo), 1);
    // The same template whole is taken, in the report's place.
    Shown.clear();
    Chosen = WholeFile.c_str();
    Form->N23->Click();
    Application->ProcessMessages();
    SetDialogResponder(nullptr);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Pages->GetCount(), 1);
    EXPECT_EQ(Names(Form->GetCurrentPage()), "TU");
    EXPECT_EQ(Form->DocumentName, "Untitled");
    EXPECT_EQ(Form->History.Length(ubUndo), 0);
}
