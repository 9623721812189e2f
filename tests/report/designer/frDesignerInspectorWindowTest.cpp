// The inspector inside the designer window: it floats above the window, a
// change typed into it reaches the objects and then every tool window that
// shows them, and a print preview leaves its rows suppressed meanwhile.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frInspector.h"

#include "DesignPagesSupport.h"
#include "DialogAnswersSupport.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frPreview.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
class DesignerInspectorWindow : public DesignPages {
protected:
    void SetUp() override {
        DesignPages::SetUp();
        SavedEntries = frDesignerEntries;
        frDesignerEntries.RefreshFieldsWindow = [this](TfrDesignerForm*) { ++FieldsRefreshed; };
        frDesignerEntries.SelectionChanged = [this](TfrDesignerForm*) { ++ToolBarsFollowed; };
        Form = std::make_unique<TfrDesignerForm>(true);
        Form->Show(); // the inspector is made when the window is shown
    }
    void TearDown() override {
        Form.reset();
        frDesignerEntries = SavedEntries;
        DesignPages::TearDown();
    }
    // Types Text into the row Name of the inspector and commits it.
    void Enter(const AnsiString& Name, const AnsiString& Text) {
        TfrInspForm* I = Form->Inspector;
        const Integer Row = I->IndexOfRow(Name);
        ASSERT_GE(Row, 0) << Name;
        I->SetItemIndex(Row);
        I->Edit1->SetText(Text);
        I->Edit1->SetModified(true);
        I->CommitEdit();
    }
    std::unique_ptr<TfrDesignerForm> Form;
    TfrDesignerEntries SavedEntries;
    int FieldsRefreshed = 0, ToolBarsFollowed = 0;
};
} // namespace

TEST_F(DesignerInspectorWindow, TheInspectorIsOwnedByTheDesignerWindow) {
    ASSERT_NE(Form->Inspector, nullptr);
    EXPECT_EQ(GetWindow(Form->Inspector->GetHandle(), GW_OWNER), Form->GetHandle());
}

TEST_F(DesignerInspectorWindow, AChangeReachesTheObjectAndTheToolWindows) {
    TfrView* M = Add(Page(0), "Memo1", 10);
    Form->SetCurrentPage(0);
    M->Selected = 1;
    SelectedCount = 1;
    Form->InspectorRefresh();
    FieldsRefreshed = ToolBarsFollowed = 0;
    Enter("Left", "50");
    EXPECT_EQ(M->Left, 50);
    EXPECT_EQ(FieldsRefreshed, 1) << "the insert-fields window reads its lists again";
    EXPECT_EQ(ToolBarsFollowed, 1);
    EXPECT_EQ(Form->Inspector->RowName(Form->Inspector->GetItemIndex()), "Left");
}

TEST_F(DesignerInspectorWindow, APrintPreviewSuppressesTheRowsUntilItCloses) {
    struct Stop {};
    bool Suppressed = false, EditShown = true;
    Integer ComboItem = 0;
    // The report is being prepared for the preview: look, then stop there.
    Report->OnBeginDoc = [&] {
        Suppressed = Form->Inspector->RowsSuppressed;
        EditShown = Form->Inspector->Edit1->GetVisible();
        ComboItem = Form->Inspector->CB1->GetItemIndex();
        throw Stop();
    };
    EXPECT_THROW(Form->PreviewCommand(), Stop);
    DocMode = 0;
    EXPECT_TRUE(Suppressed);
    EXPECT_FALSE(EditShown);
    EXPECT_EQ(ComboItem, -1);
    EXPECT_FALSE(Form->Inspector->RowsSuppressed) << "enabled again afterwards, also after an error";
    EXPECT_TRUE(Form->Inspector->Edit1->GetVisible());
    EXPECT_EQ(Form->Inspector->ObjectCaption, "Page1");
}

// ---- Roads that free the pages the inspector shows
//
// New, Open (of a whole file and of a cut one), a new report from a
// template, a preview (whose build reads the report back afterwards) and a
// removed page each free the page or object the inspector showed. A box the
// user meets on the way or after it repaints the windows behind it, the
// inspector's object box among them, and the close query asks "Save
// changes?": the inspector shows the page now current, never the one that
// went (the sanitizers stop the test at once on a read of freed memory).

namespace {
class DesignerInspectorRoads;

struct TRoad {
    const char* Name;
    Integer StartPage; // the page whose memo is inspected before the road
    void (*Go)(DesignerInspectorRoads& T);
    Integer Columns; // the current page's value afterwards
    std::vector<AnsiString> Listed;
};

class DesignerInspectorRoads : public DesignerInspectorWindow, public ::testing::WithParamInterface<TRoad> {
public:
    using DesignerInspectorWindow::Form;
    using DesignPages::Pages;
    void SetUp() override {
        DesignerInspectorWindow::SetUp();
        const std::string Base =
            (std::filesystem::temp_directory_path() / ("keldro-roads-" + std::to_string(::getpid())))
                .string();
        File = Base + ".frf";
        CutFile = Base + "-cut.frf";
        // A report on disk to open: its first page holds "Opened", two columns.
        TfrView* M = Add(Page(0), "Opened", 10);
        Page(0)->Columns = 2;
        Report->SaveToFile(File);
        // The same cut inside its first page's object.
        std::filesystem::copy_file(File, CutFile, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(CutFile, std::filesystem::file_size(File) / 2);
        // The report in the window: "Memo1" on the first page, three
        // columns; "Note" on the second.
        M->Name = "Memo1";
        Page(0)->Columns = 3;
        Add(Page(1), "Note", 10);
        frDesignerEntries.NewFromTemplate = [](TfrDesignerForm*, AnsiString& Name) {
            Name.clear(); // the blank template
            return true;
        };
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == dkOpenFile) {
                A = TDialogAnswer(IDOK, OpenAnswer.c_str(), 1);
                return true;
            }
            if (R.Kind != dkMessageBox) return false;
            Boxes.push_back(R.Text);
            // While a box shows, its modal loop repaints what lies behind it.
            if (TfrInspForm* I = Form->Inspector) {
                I->CB1->Repaint();
                I->PaintBox1->Repaint();
            }
            Application->ProcessMessages();
            // "Save changes?": no; "Remove this page?": yes.
            A = TDialogAnswer(R.Text.rfind("Save changes", 0) == 0 ? IDNO : IDYES);
            return true;
        });
    }
    void TearDown() override {
        SetDialogResponder(Previous);
        std::filesystem::remove(File);
        std::filesystem::remove(CutFile);
        DesignerInspectorWindow::TearDown();
    }
    std::vector<AnsiString> Listed() {
        std::vector<AnsiString> Names;
        TStrings* Items = Form->Inspector->CB1->GetItems();
        for (Integer I = 0; I < Items->GetCount(); ++I)
            Names.push_back(Items->Get(I));
        return Names;
    }

    std::string File, CutFile, OpenAnswer;
    std::vector<AnsiString> Boxes;
    bool PreviewShown = false, EditShown = false;
    TDialogResponder Previous;
};

const TRoad Roads[] = {
    {"New", 0, [](DesignerInspectorRoads& T) { T.Form->FileBtn1->Click(); }, 0, {"Page1"}},
    {"Open",
     0,
     [](DesignerInspectorRoads& T) {
         T.OpenAnswer = T.File;
         T.Form->FileBtn2->Click();
     },
     2,
     {"Opened", "Page1", "Page2"}},
    // The read stops inside the first page: what was read of it stays, and a
    // box says so while the report's own pages are already gone.
    {"OpenCutFile",
     0,
     [](DesignerInspectorRoads& T) {
         T.OpenAnswer = T.CutFile;
         T.Form->FileBtn2->Click();
     },
     -1,
     {}},
    {"NewFromTemplate", 0, [](DesignerInspectorRoads& T) { T.Form->N23->Click(); }, 0, {"Page1"}},
    {"PreviewClosed",
     0,
     [](DesignerInspectorRoads& T) {
         // Any box the preview shows (a search without a hit, the print
         // dialog's refusal) repaints the designer behind it too.
         PlayInDialog<TfrPreviewForm>(T.Form.get(), [&T](TfrPreviewForm*) {
             T.PreviewShown = true;
             MessageBoxText("Nothing found", "Find", MB_OK);
         });
         T.Form->FileBtn4->Click();
         EXPECT_TRUE(T.PreviewShown);
     },
     3,
     {"Memo1", "Page1", "Page2"}},
    // The preview's Edit opens a second designer on the page shown: the
    // report's pages go while it is open and come back when it closes.
    {"PreviewEditClosed",
     0,
     [](DesignerInspectorRoads& T) {
         PlayInDialog<TfrPreviewForm>(T.Form.get(), [&T](TfrPreviewForm* P) {
             T.PreviewShown = true;
             auto* Inner = new TTimer(T.Form.get());
             Inner->SetInterval(10);
             Inner->SetOnTimer([&T, Inner](TObject*) {
                 auto* D = dynamic_cast<TfrDesignerForm*>(Screen->GetActiveForm());
                 if (!D || D == T.Form.get()) return;
                 Inner->SetEnabled(false);
                 T.EditShown = !D->FirstInstance;
                 MessageBoxText("A box in the page's designer", "Keldro", MB_OK);
                 D->SetModalResult(mrCancel);
             });
             Inner->SetEnabled(true);
             P->EditBtnClick();
             Inner->SetEnabled(false);
         });
         const TfrReportDesignerClass Saved = frDesignerClass;
         frDesignerClass = &TfrDesignerForm::CreateDesigner;
         ScopeGuard Restore([Saved] { frDesignerClass = Saved; });
         T.Form->FileBtn4->Click();
         EXPECT_TRUE(T.PreviewShown);
         EXPECT_TRUE(T.EditShown);
     },
     3,
     {"Memo1", "Page1", "Page2"}},
    {"RemovePage", 1, [](DesignerInspectorRoads& T) { T.Form->PgB2->Click(); }, 3, {"Memo1", "Page1"}},
    // The command keeps the only page; removing it empties it instead.
    {"RemoveTheOnlyPage",
     1,
     [](DesignerInspectorRoads& T) {
         T.Pages->Delete(0);
         T.Form->SetCurrentPage(0);
         T.Form->SelectObject("Note");
         T.Form->RemovePage(0);
     },
     0,
     {"Page1"}},
};
} // namespace

TEST_P(DesignerInspectorRoads, AfterTheRoadTheInspectorShowsThePageNowCurrent) {
    const TRoad& Road = GetParam();
    Form->SetCurrentPage(Road.StartPage);
    Form->SelectObject(Road.StartPage == 0 ? "Memo1" : "Note");
    Form->SetModified(true);
    ASSERT_NE(Form->Inspector->InspectedObject, nullptr);

    Road.Go(*this);
    TfrPage* Now = Form->GetCurrentPage();
    ASSERT_NE(Now, nullptr);
    // A box, then the close query.
    MessageBoxText("A box", "Keldro", MB_OK);
    Form->SetModified(true);
    EXPECT_TRUE(Form->CloseQuery());
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Boxes.back().rfind("Save changes", 0), 0u) << Boxes.back();

    TfrInspForm* I = Form->Inspector;
    EXPECT_EQ(I->InspectedObject, Now);
    EXPECT_EQ(I->ObjectCaption, "Page1");
    std::vector<AnsiString> Expected = Road.Listed;
    if (Expected.empty()) { // whatever the cut file left: its objects, then its pages
        for (TfrView* V : Now->Objects)
            Expected.push_back(V->Name);
        for (Integer P = 1; P <= Pages->GetCount(); ++P)
            Expected.push_back("Page" + IntToStr(P));
        std::sort(Expected.begin(), Expected.end());
    }
    EXPECT_EQ(Listed(), Expected);
    const Integer Row = I->IndexOfRow("Columns");
    ASSERT_GE(Row, 0);
    if (Road.Columns >= 0) {
        EXPECT_EQ(Now->Columns, Road.Columns);
    }
    EXPECT_EQ(I->Row(Row).ValueText, VarToStr(Now->GetPropValue("Columns")));
}

INSTANTIATE_TEST_SUITE_P(Roads, DesignerInspectorRoads, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<TRoad>& Info) {
                             return std::string(Info.param.Name);
                         });
