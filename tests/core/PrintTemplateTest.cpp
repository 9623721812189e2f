// The print form's template: the resource is what its generator writes and
// survives a load and a save unchanged; prepared against the main window's
// backups from a form laid out as the print form, it gives one card for each
// backup marked for printing, with the record's values, the overview's texts
// and the SmartFind pattern's picture.
//
// KELDRO_PRINT_PNG names a folder for looking at the cards: the first
// prepared page is drawn there as "print-cards.png".
#include "core/PrintTemplate.h"

#include "CoreTestSupport.h"
#include "MainWindowTestSupport.h"
#include "controls/JvImageButton.h"
#include "core/LiveValues.h"
#include "core/MainForm.h"
#include "core/PatternGrid.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "print-template/PrintTemplateAuthor.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxLabel.h"
#include "ui/grid/cxGridDBTableView.h"

#include "platform/db/BlobField.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"
#include "platform/win/Backend.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<Byte> ResourceBytes() {
    TResourceStream Stream(HInstance, "PRINTTEMPLATE", RT_RCDATA);
    const auto* Bytes = static_cast<const Byte*>(Stream.GetMemory());
    return std::vector<Byte>(Bytes, Bytes + Stream.GetSize());
}

std::vector<Byte> FormData(TfrReport* Report) {
    TMemoryStream Stream;
    Report->WriteBinaryData(&Stream);
    const auto* Bytes = static_cast<const Byte*>(Stream.GetMemory());
    return std::vector<Byte>(Bytes, Bytes + Stream.GetSize());
}

// One printed object of a prepared page.
struct TCardObject {
    Integer Page;
    AnsiString Text; // its lines joined by "|"
    std::unique_ptr<TBitmap> Picture;
    Integer Top;
    AnsiString Graphic; // a picture's graphic: class, width x height ("" for none)
};

class PrintTemplateTest : public TMainWindowTest {
protected:
    void SetUp() override {
        TMainWindowTest::SetUp();
        Globals = std::make_unique<TfrGlobals>();
        Scope = std::make_unique<TProgramDirectoryScope>(Dir.Path());
    }
    void TearDown() override {
        delete Tisk;
        if (Main) Main->Free();
        Scope.reset();
        Globals.reset();
        TMainWindowTest::TearDown();
    }
    TkbmMemTable* Bm() { return Main->GetTables()->tbBm; }

    // The main window with Count backups, each a distinct SmartFind pattern.
    void StartWithBackups(Integer Count) {
        Main = Start();
        for (Integer I = 0; I < Count; ++I)
            Main->btnBSaveAsNew->Click();
        Bm()->First();
        for (Integer I = 0; I < Count; ++I, Bm()->Next())
            EditAndPost(Bm(), [&] {
                Bm()->FieldByName("PATTERNSF")->SetAsString(PatternToText(StripedPattern(40 + I)));
            });
    }
    // Edits backup Index (0-based) with Change.
    void EditBackup(Integer Index, const std::function<void()>& Change) {
        Bm()->First();
        Bm()->MoveBy(Index);
        EditAndPost(Bm(), Change);
    }
    void Set(const char* Field, const Variant& Value) { Bm()->FieldByName(Field)->SetAsVariant(Value); }

    // A form laid out as the print form: its report over its report data set
    // on the main window's backups, the template loaded.
    void MakePrintForm() {
        Tisk = new TForm(nullptr);
        Tisk->SetName("frmTisk");
        auto* Data = new TfrDBDataSet(Tisk);
        Data->SetName("frDBDataSet");
        Data->SetDataSource(Main->GetTables()->dsB);
        Report = new TfrReport(Tisk);
        Report->SetName("frReport");
        Report->Dataset = Data;
        LoadPrintTemplate(Report);
    }
    void Prepare() {
        ASSERT_TRUE(Report->PrepareReportPages() || Report->EMFPages->GetCount() == 0) << Report->ErrorText;
        ASSERT_TRUE(Report->ErrorText.empty()) << Report->ErrorText;
        Printed.clear();
        TfrEMFPages* E = Report->EMFPages;
        for (Integer P = 0; P < E->GetCount(); ++P) {
            E->UnpackPage(P);
            for (TfrView* V : E->GetPageInfo(P).Page->Objects) {
                TCardObject O{P, AnsiString(), nullptr, V->Top, AnsiString()};
                for (Integer L = 0; L < V->Memo->GetCount(); ++L)
                    O.Text += (L ? "|" : "") + V->Memo->Get(L);
                if (auto* Pic = dynamic_cast<TfrPictureView*>(V); Pic && Pic->Picture->GetGraphic())
                    O.Graphic = Pic->Picture->GetGraphic()->ClassName() + " " + IntToStr(Pic->Picture->GetWidth()) +
                                " x " + IntToStr(Pic->Picture->GetHeight());
                if (auto* Pic = dynamic_cast<TfrPictureView*>(V))
                    if (auto* B = dynamic_cast<TBitmap*>(Pic->Picture->GetGraphic())) {
                        O.Picture = std::make_unique<TBitmap>();
                        O.Picture->Assign(B);
                    }
                Printed[V->Name].push_back(std::move(O));
            }
        }
        CurPage = nullptr;
        LookAtFirstPage();
    }
    // The texts an object printed with, card by card.
    std::vector<AnsiString> Texts(const AnsiString& Name) {
        std::vector<AnsiString> T;
        for (const TCardObject& O : Printed[Name])
            T.push_back(O.Text);
        return T;
    }
    void LookAtFirstPage() {
        const char* Folder = std::getenv("KELDRO_PRINT_PNG");
        if (!Folder || Report->EMFPages->GetCount() == 0) return;
        TfrPageInfo& Info = Report->EMFPages->GetPageInfo(0);
        Info.Visible = true;
        const Integer W = Info.PrnInfo.PageWidth * 2, H = Info.PrnInfo.PageHeight * 2;
        TBitmap Page(W, H);
        Report->EMFPages->Draw(0, Page.GetCanvas(), TRect{0, 0, W, H});
        std::vector<std::uint32_t> Pixels(size_t(W) * size_t(H));
        for (Integer Y = 0; Y < H; ++Y) {
            const auto* Row = static_cast<const std::uint32_t*>(Page.GetScanLine(Y));
            std::copy(Row, Row + W, Pixels.begin() + std::ptrdiff_t(Y) * W);
        }
        EXPECT_TRUE(SavePixelsPng(Pixels, W, H, (std::string(Folder) + "/print-cards.png").c_str()));
    }

    TCoreTempDir Dir;
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TProgramDirectoryScope> Scope;
    TfrmMain* Main = nullptr;
    TForm* Tisk = nullptr;
    TfrReport* Report = nullptr; // owned by Tisk
    std::map<AnsiString, std::vector<TCardObject>> Printed;
};

TEST_F(PrintTemplateTest, TheResourceIsWhatTheGeneratorWrites) {
    const std::vector<Byte> Resource = ResourceBytes();
    ASSERT_GT(Resource.size(), 8u);
    EXPECT_EQ(PrintTemplateFormData(), Resource)
        << "resources/RCDATA/PRINTTEMPLATE.bin is out of date: run `make print-template`";
}

TEST_F(PrintTemplateTest, TheTemplateLoadsAndSavesToTheSameBytes) {
    StartWithBackups(0);
    MakePrintForm();
    // The form data: 25, then the size of the report stream that follows.
    const std::vector<Byte> Resource = ResourceBytes();
    TMemoryStream Head;
    Head.WriteBuffer(Resource.data(), 8);
    Head.SetPosition(0);
    EXPECT_EQ(25, ReadStreamInteger(&Head));
    EXPECT_EQ(Integer(Resource.size()) - 8, ReadStreamInteger(&Head));

    auto* Pages = static_cast<TfrPages*>(Report->GetPages());
    ASSERT_EQ(1, Pages->GetCount());
    TfrView* Band = Report->FindObject("data");
    ASSERT_NE(nullptr, dynamic_cast<TfrBandView*>(Band));
    EXPECT_EQ(btMasterData, static_cast<TfrBandView*>(Band)->GetBandType());
    EXPECT_EQ("frDBDataSet", Band->DisplayFormatText);
    TStringList Script;
    Script.SetText(PrintTemplateScript());
    EXPECT_EQ(Script.GetText(), Band->Script->GetText());
    // Half a page: two cards fill the printable height, a third does not fit.
    TfrPage* Page = Pages->GetPage(0);
    const Integer Printable = Page->BottomMargin() - Page->TopMargin();
    EXPECT_LE(2 * Band->Height, Printable);
    EXPECT_GT(3 * Band->Height, Printable);
    EXPECT_EQ("Backup cards", Report->InfoName);
    EXPECT_EQ(1, Report->UseDefaultPrinter) << "printed on the user's printer";

    // Saved as the generator saves: on the virtual printer, dated as stored.
    const TDateTime Stored = Report->InfoChanged;
    SetNowHook([Stored] { return Stored; });
    ScopeGuard Clock([] { SetNowHook(nullptr); });
    ReportPrinter->SetPrinterIndex(ReportPrinter->VirtualPrinterIndex());
    EXPECT_EQ(Resource, FormData(Report));
}

// Every text the card shows for a switch, for both values, and every auto
// level; each is also what the backup overview shows for that record. A
// level out of range prints nothing (the overview keeps its last text; a
// card showing the card before's level would be wrong).
TEST_F(PrintTemplateTest, EachMarkedBackupsCardShowsTheOverviewsTexts) {
    const Integer Count = 8;
    StartWithBackups(Count);
    for (Integer I = 0; I < Count; ++I)
        EditBackup(I, [&] {
            Set("PRINT", true);
            for (const TCardSwitch& S : CardSwitches)
                Set(S.Field, I % 2 == 0);
            Set("SAUTOLVL", I - 3);
        });
    MakePrintForm();
    Prepare();
    ASSERT_EQ(size_t(Count), Texts("BackupName").size());
    EXPECT_EQ(4, Report->EMFPages->GetCount()) << "two cards a page";

    struct TExpected {
        const char* Memo;
        const char* Even; // records 0, 2, 4, 6
        const char* Odd;
    };
    const TExpected Switches[] = {
        {"lblQsens", "Manual", "Auto"},
        {"lblQsounds", "Conduct", "Ferrous"},
        {"lblQRecoveryDeep", "ON", "OFF"},
        {"lblQRecoveryFast", "ON", "OFF"},
        {"lblQTrashDensity", "Low", "High"},
        {"lblQGround", "Neutral", "Difficult"},
        {"lblQPinpointMode", "Sizing", "Normal"},
        {"lblQShowSensitivity", "ON", "OFF"},
        {"lblQShowModeInfo", "ON", "OFF"},
        {"lblQDisplayTimeout", "ON", "OFF"},
    };
    const char* const AutoLevels[Count] = {"-3", "-2", "-1", "A", "+1", "+2", "+3", ""};
    for (Integer I = 0; I < Count; ++I) {
        SCOPED_TRACE(I);
        // The overview of the same record, as the backup page shows it.
        Main->viewBackup->GetDataController()->ChangeFocusedRowIndex(I);
        for (const TExpected& E : Switches) {
            ASSERT_EQ(size_t(Count), Texts(E.Memo).size()) << E.Memo;
            EXPECT_EQ(AnsiString(I % 2 == 0 ? E.Even : E.Odd), Texts(E.Memo)[size_t(I)]) << E.Memo;
            auto* Label = dynamic_cast<TcxLabel*>(Main->FindComponent(E.Memo));
            ASSERT_NE(nullptr, Label) << E.Memo;
            EXPECT_EQ(Label->GetText(), Texts(E.Memo)[size_t(I)]) << E.Memo;
        }
        EXPECT_EQ(AnsiString(AutoLevels[I]), Texts("lblQsensalvl")[size_t(I)]);
        if (I < 7) {
            EXPECT_EQ(Main->lblQsensalvl->GetText(), Texts("lblQsensalvl")[size_t(I)]);
        }
    }
}

// Two of five backups marked: two cards, each with its own record's values
// and SmartFind pattern; the unmarked ones print nothing.
TEST_F(PrintTemplateTest, TwoOfFiveBackupsMarkedGiveTwoCardsOfTheirRecords) {
    StartWithBackups(5);
    struct TRecord {
        Integer Index;
        const char* User;
        Integer Manual, Contrast;
        const char* Response;
    };
    const TRecord Marked[] = {{1, "Ada", 7, 12, "Long"}, {3, "Brin", 23, 4, "Pitch Hold"}};
    // Ada has an avatar, as the overview's image stores one; Brin none.
    TBitmap Face(60, 80);
    Face.GetCanvas()->GetBrush()->SetColor(TColor(0x9AB4D8));
    Face.GetCanvas()->FillRect(TRect{0, 0, 60, 80});
    Face.GetCanvas()->GetBrush()->SetColor(TColor(0x3A4A2E));
    Face.GetCanvas()->Ellipse(15, 10, 45, 40);
    Face.GetCanvas()->Ellipse(5, 45, 55, 95);
    TJPEGImage Jpeg;
    Jpeg.Assign(&Face);
    TMemoryStream JpegBytes;
    Jpeg.SaveToStream(&JpegBytes);
    EditBackup(1, [&] {
        Set("USERAVATAR", AnsiString(static_cast<const char*>(JpegBytes.GetMemory()), size_t(JpegBytes.GetSize())));
    });
    for (const TRecord& R : Marked)
        EditBackup(R.Index, [&] {
            Set("PRINT", true);
            Set("USERNAME", AnsiString(R.User));
            Set("USERNICK", AnsiString(R.User) + "'s nick");
            Set("USERCNTRY", "Moravia");
            Set("SMANLVL", R.Manual);
            Set("AUDIOTRLVL", R.Manual + 1);
            Set("AUDIOVOLIM", R.Manual + 2);
            Set("AVOLGAIN", R.Manual + 3);
            Set("ARESPONSE", AnsiString(R.Response));
            Set("AUDIOTRPIT", R.Manual + 4);
            Set("ANOOFTONE", "Multi");
            Set("ATONEIDVA", R.Manual + 5);
            Set("ATONEIDLI", R.Manual + 6);
            Set("NCANCEL", R.Manual % 11 + 1);
            Set("CONTRAST", R.Contrast);
        });
    MakePrintForm();
    Prepare();
    ASSERT_EQ((std::vector<AnsiString>{"My Backup #002", "My Backup #004"}), Texts("BackupName"));
    EXPECT_EQ(1, Report->EMFPages->GetCount());
    for (size_t C = 0; C < 2; ++C) {
        const TRecord& R = Marked[C];
        SCOPED_TRACE(R.User);
        const std::pair<const char*, AnsiString> Values[] = {
            {"ValueSMANLVL", IntToStr(R.Manual)},
            {"ValueAUDIOTRLVL", IntToStr(R.Manual + 1)},
            {"ValueAUDIOVOLIM", IntToStr(R.Manual + 2)},
            {"ValueAVOLGAIN", IntToStr(R.Manual + 3)},
            {"ValueARESPONSE", R.Response},
            {"ValueAUDIOTRPIT", IntToStr(R.Manual + 4)},
            {"ValueANOOFTONE", "Multi"},
            {"ValueATONEIDVA", IntToStr(R.Manual + 5)},
            {"ValueATONEIDLI", IntToStr(R.Manual + 6)},
            {"ValueNCANCEL", IntToStr(R.Manual % 11 + 1)},
            {"ValueCONTRAST", IntToStr(R.Contrast)},
            {"ValueUSERNAME", R.User},
            {"ValueUSERNICK", AnsiString(R.User) + "'s nick"},
            {"ValueUSERCNTRY", "Moravia"},
        };
        for (const auto& [Memo, Text] : Values) {
            ASSERT_EQ(2u, Texts(Memo).size()) << Memo;
            EXPECT_EQ(Text, Texts(Memo)[C]) << Memo;
        }
        // The pattern's picture is the record's bitmap: one pixel a cell.
        ASSERT_EQ(2u, Printed["PATTERN"].size());
        TBitmap* Picture = Printed["PATTERN"][C].Picture.get();
        ASSERT_NE(nullptr, Picture);
        ASSERT_EQ(50, Picture->GetWidth());
        ASSERT_EQ(35, Picture->GetHeight());
        const TPatternGrid Pattern = StripedPattern(40 + R.Index);
        Integer Wrong = 0;
        for (int Col = 1; Col <= PatternColumns; ++Col)
            for (int Row = 1; Row <= PatternRows; ++Row)
                Wrong += Picture->PixelAt(Col - 1, Row - 1) !=
                         COLORREF(Pattern.Get(Col, Row) ? PatternRejectColor : PatternAcceptColor);
        EXPECT_EQ(0, Wrong);
    }
    // Each card its own avatar: none does not show the card before's.
    ASSERT_EQ(2u, Printed["USERAVATAR"].size());
    EXPECT_EQ("TJPEGImage 60 x 80", Printed["USERAVATAR"][0].Graphic);
    EXPECT_EQ("", Printed["USERAVATAR"][1].Graphic);
    // The second card below the first, on the same page.
    EXPECT_GT(Printed["BackupName"][1].Top, Printed["BackupName"][0].Top);
}

// The card's groups as the template lays them out: each titled frame holds
// its captions top to bottom, each caption beside the value it names (a memo
// the script fills, or the record's field printed directly); nothing of a
// group overlaps another of its objects or leaves its frame, and every text
// is lettered in Arial.
TEST_F(PrintTemplateTest, EachGroupsFrameHoldsItsCaptionsBesideTheirValues) {
    StartWithBackups(0);
    MakePrintForm();
    TfrPage* Page = static_cast<TfrPages*>(Report->GetPages())->GetPage(0);
    TfrView* Band = Report->FindObject("data");
    ASSERT_NE(nullptr, Band);
    struct TBox {
        Integer L, T, R, B;
    };
    auto Box = [](const TfrView* V) { return TBox{V->Left, V->Top, V->Left + V->Width, V->Top + V->Height}; };
    auto Inside = [](const TBox& In, const TBox& Out) {
        return In.L >= Out.L && In.T >= Out.T && In.R <= Out.R && In.B <= Out.B;
    };
    auto Overlap = [](const TBox& A, const TBox& B) { return A.L < B.R && B.L < A.R && A.T < B.B && B.T < A.B; };
    auto Text = [](const TfrView* V) {
        AnsiString T;
        for (Integer L = 0; L < V->Memo->GetCount(); ++L)
            T += (L ? "|" : "") + V->Memo->Get(L);
        return T;
    };
    std::vector<TfrView*> Views;
    for (TfrView* V : Page->Objects)
        if (V != Band) Views.push_back(V);
    for (TfrView* V : Views) {
        SCOPED_TRACE(V->Name);
        EXPECT_TRUE(Inside(Box(V), Box(Band))) << "inside the band";
        if (auto* M = dynamic_cast<TfrMemoView*>(V)) {
            EXPECT_EQ("Arial", M->GetFont()->GetName());
        }
    }

    struct TRow {
        const char* Caption;
        const char* Value; // a memo the script fills ("lbl...") or a field
    };
    struct TGroup {
        const char* Title;
        std::vector<TRow> Rows;
    };
    const TGroup Groups[] = {
        {"Sensitivity", {{"Sensitivity", "lblQsens"}, {"Manual Level", "SMANLVL"}, {"Auto Level", "lblQsensalvl"}}},
        {"Audio",
         {{"Treshold Level", "AUDIOTRLVL"},
          {"Volume Limit", "AUDIOVOLIM"},
          {"Volume Gain", "AVOLGAIN"},
          {"Response", "ARESPONSE"},
          {"Treshold Pitch", "AUDIOTRPIT"}}},
        {"Tone ID",
         {{"No. of Tones", "ANOOFTONE"}, {"Sounds", "lblQsounds"}, {"Variability", "ATONEIDVA"}, {"Limits", "ATONEIDLI"}}},
        {"Expert",
         {{"Recovery Deep", "lblQRecoveryDeep"},
          {"Recovery Fast", "lblQRecoveryFast"},
          {"Trash Density", "lblQTrashDensity"},
          {"Ground", "lblQGround"},
          {"Noise Cancel", "NCANCEL"}}},
        {"Preferences",
         {{"Contrast", "CONTRAST"},
          {"Pinpoint Mode", "lblQPinpointMode"},
          {"Show Sensitivity", "lblQShowSensitivity"},
          {"Show Mode Info", "lblQShowModeInfo"},
          {"Display Timeout", "lblQDisplayTimeout"}}},
        // The user's values stand beside their own captions; the avatar is
        // the picture of the group.
        {"User", {{nullptr, "USERNAME"}, {nullptr, "USERNICK"}, {nullptr, "USERCNTRY"}}},
    };
    std::vector<TBox> Frames;
    for (const TGroup& G : Groups) {
        SCOPED_TRACE(G.Title);
        // The title: a framed bar; the group's frame: the box beneath it of
        // the same left, top and width.
        TfrView *Title = nullptr, *Frame = nullptr;
        for (TfrView* V : Views)
            if (dynamic_cast<TfrMemoView*>(V) && V->FrameTyp != 0 && Text(V) == G.Title) Title = V;
        ASSERT_NE(nullptr, Title);
        for (TfrView* V : Views)
            if (V != Title && dynamic_cast<TfrMemoView*>(V) && V->FrameTyp != 0 && Text(V).empty() &&
                V->Left == Title->Left && V->Top == Title->Top && V->Width == Title->Width && V->Height > Title->Height)
                Frame = V;
        ASSERT_NE(nullptr, Frame);
        const TBox In = Box(Frame);
        for (const TBox& Other : Frames)
            EXPECT_FALSE(Overlap(In, Other)) << "groups side by side";
        Frames.push_back(In);
        // What stands in the frame below its title, top to bottom, left to
        // right.
        std::vector<TfrView*> Content;
        for (TfrView* V : Views)
            if (V != Frame && V != Title && Inside(Box(V), In)) Content.push_back(V);
        std::sort(Content.begin(), Content.end(), [](TfrView* A, TfrView* B) {
            return A->Top != B->Top ? A->Top < B->Top : A->Left < B->Left;
        });
        for (size_t I = 0; I < Content.size(); ++I) {
            EXPECT_GE(Content[I]->Top, Title->Top + Title->Height) << Content[I]->Name;
            for (size_t J = I + 1; J < Content.size(); ++J)
                EXPECT_FALSE(Overlap(Box(Content[I]), Box(Content[J])))
                    << Content[I]->Name << " and " << Content[J]->Name;
        }
        std::vector<AnsiString> Captions, Values;
        for (TfrView* V : Content) {
            if (!dynamic_cast<TfrMemoView*>(V)) continue;
            const AnsiString T = Text(V);
            if (T.empty())
                Values.push_back(V->Name); // filled by the script
            else if (T[0] == '[')
                Values.push_back(T);
            else
                Captions.push_back(T);
        }
        std::vector<AnsiString> ExpectedCaptions, ExpectedValues;
        for (const TRow& R : G.Rows) {
            if (R.Caption) ExpectedCaptions.push_back(R.Caption);
            ExpectedValues.push_back(AnsiString(R.Value).rfind("lbl", 0) == 0
                                         ? AnsiString(R.Value)
                                         : AnsiString("[frmMain.tbBm.\"") + R.Value + "\"]");
        }
        EXPECT_EQ(ExpectedValues, Values);
        if (G.Rows[0].Caption) {
            EXPECT_EQ(ExpectedCaptions, Captions);
            // Each caption on the line of its value, the value to its right.
            for (size_t I = 0, C = 0; I < Content.size(); ++I) {
                if (!dynamic_cast<TfrMemoView*>(Content[I]) || Text(Content[I]).empty() ||
                    Text(Content[I])[0] == '[')
                    continue;
                ASSERT_LT(I + 1, Content.size());
                TfrView* Value = Content[I + 1];
                EXPECT_EQ(Content[I]->Top, Value->Top) << G.Rows[C].Caption;
                EXPECT_GE(Value->Left, Content[I]->Left + Content[I]->Width) << G.Rows[C].Caption;
                ++C;
            }
        } else {
            EXPECT_EQ(ExpectedValues.size(), Captions.size()) << "each value its caption";
            TfrView* Avatar = nullptr;
            for (TfrView* V : Content)
                if (dynamic_cast<TfrPictureView*>(V)) Avatar = V;
            ASSERT_NE(nullptr, Avatar);
            EXPECT_EQ("[frmMain.tbBm.\"USERAVATAR\"]", Text(Avatar));
        }
    }
    // The SmartFind pattern and the decorative pictures stand in frames of
    // their own, apart from the groups.
    TfrView* Pattern = Report->FindObject("PATTERN");
    ASSERT_NE(nullptr, dynamic_cast<TfrPictureView*>(Pattern));
    EXPECT_EQ("[frmMain.tbBm.\"PATTERN\"]", Text(Pattern));
    for (const TBox& F : Frames)
        EXPECT_FALSE(Overlap(Box(Pattern), F));
}

// The longest text each value can print fits the memo it is printed in:
// nothing of a card is cut off.
TEST_F(PrintTemplateTest, TheWidestValuesFitTheirPlaces) {
    StartWithBackups(1);
    EditBackup(0, [&] {
        Set("PRINT", true);
        for (const TCardSwitch& S : CardSwitches)
            Set(S.Field, false); // "Difficult", "Ferrous", "OFF", "High", "Normal"
        Set("SAUTOLVL", -3);
        for (const char* Field : {"SMANLVL", "AUDIOTRLVL", "AUDIOVOLIM", "AVOLGAIN", "AUDIOTRPIT", "ATONEIDVA",
                                  "ATONEIDLI", "CONTRAST"})
            Set(Field, 30);
        Set("NCANCEL", 11);
        Set("ARESPONSE", "Pitch Hold");
        Set("ANOOFTONE", "Multi");
    });
    MakePrintForm();
    Prepare();
    TfrEMFPages* E = Report->EMFPages;
    ASSERT_EQ(1, E->GetCount());
    E->UnpackPage(0);
    TBitmap Measure(8, 8);
    Integer Checked = 0;
    for (TfrView* V : E->GetPageInfo(0).Page->Objects) {
        auto* M = dynamic_cast<TfrMemoView*>(V);
        if (!M || M->Memo->GetCount() != 1 || V->Name == "Banner") continue;
        SCOPED_TRACE(V->Name + ": " + M->Memo->Get(0));
        Measure.GetCanvas()->GetFont()->Assign(M->GetFont());
        EXPECT_LE(Measure.GetCanvas()->TextWidth(M->Memo->Get(0)) + 2 * M->GapX, M->Width);
        EXPECT_LE(Measure.GetCanvas()->TextHeight(M->Memo->Get(0)), M->Height);
        ++Checked;
    }
    EXPECT_GE(Checked, 40);
}

// An avatar whose bytes are no picture (a damaged table, a cut-off JPEG)
// fails the preparation with an error that names the avatar, which the
// report shows in its message box; nothing is read past the bytes there are.
TEST_F(PrintTemplateTest, AnAvatarThatIsNoPictureIsReportedAsTheFailure) {
    TBitmap Face(40, 40);
    Face.GetCanvas()->GetBrush()->SetColor(TColor(0x9AB4D8));
    Face.GetCanvas()->FillRect(TRect{0, 0, 40, 40});
    TJPEGImage Jpeg;
    Jpeg.Assign(&Face);
    TMemoryStream Bytes;
    Jpeg.SaveToStream(&Bytes);
    const AnsiString Whole(static_cast<const char*>(Bytes.GetMemory()), size_t(Bytes.GetSize()));
    const AnsiString Cases[] = {"not a picture", Whole.substr(0, Whole.size() / 2), Whole.substr(0, 4),
                                AnsiString(1, '\xFF')};
    StartWithBackups(1);
    MakePrintForm();
    for (const AnsiString& Avatar : Cases) {
        SCOPED_TRACE(Avatar.size());
        EditBackup(0, [&] {
            Set("PRINT", true);
            Set("USERAVATAR", Avatar);
        });
        EXPECT_FALSE(Report->PrepareReportPages());
        EXPECT_NE(AnsiString::npos, Report->ErrorText.find("USERAVATAR")) << Report->ErrorText;
    }
    // The whole picture prints again.
    EditBackup(0, [&] { Set("USERAVATAR", Whole); });
    Prepare();
    ASSERT_EQ(1u, Printed["USERAVATAR"].size());
    EXPECT_EQ("TJPEGImage 40 x 40", Printed["USERAVATAR"][0].Graphic);
}

TEST_F(PrintTemplateTest, NoBackupMarkedPrintsNoCard) {
    StartWithBackups(5);
    MakePrintForm();
    Prepare();
    EXPECT_TRUE(Texts("BackupName").empty());
    EXPECT_TRUE(Printed["PATTERN"].empty());
    EXPECT_LE(Report->EMFPages->GetCount(), 1);
}

} // namespace
