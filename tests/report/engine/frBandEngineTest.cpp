// The band engine: bands built from a design page, the data loop with its
// headers, footers and groups, page and column breaks, two passes, and the
// build's counters.
#include "report/engine/frBandEngine.h"

#include "ReportBuildSupport.h"
#include "report-demo/ReportDemo.h"
#include "report/engine/frControl.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frParser.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frProgress.h"
#include "report/engine/frVariables.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// A report data set of Rows() records, asked again at every First.
class TSubset : public TfrDataset {
public:
    using TfrDataset::TfrDataset;
    std::function<Integer()> Rows;
    Integer Inits = 0, Exits = 0;
    void Init() override {
        ++Inits;
        TfrDataset::Init();
    }
    void Exit() override {
        ++Exits;
        TfrDataset::Exit();
    }
    void First() override {
        RangeEnd = reCount;
        RangeEndCount = Rows ? Rows() : 0;
        TfrDataset::First();
    }
};

std::vector<AnsiString> Strings(std::initializer_list<const char*> L) {
    std::vector<AnsiString> R;
    for (const char* S : L)
        R.push_back(S);
    return R;
}

class BandEngine : public ReportBuild {
protected:
    // A sub-report object on the first page showing the page at Index.
    void AddSubReport(const AnsiString& Name, Integer X, Integer Y, Integer W, Integer H, Integer Index) {
        auto* Sub = new TfrSubReportView;
        Sub->Name = Name;
        Sub->SetBounds(X, Y, W, H);
        Sub->SubReportPageIndex = Index;
        Sub->ObjectPage = Page;
        Page->Objects.push_back(Sub);
    }
    // A table "Table1" (fields G, N) with a report data set "Data1" over it.
    TfrDBDataSet* AddTable(const std::vector<std::pair<Integer, Integer>>& Rows,
                           const AnsiString& Name = "1") {
        auto* T = new TArrayDataSet(Owner.get());
        T->SetName("Table" + Name);
        T->GetFieldDefs()->Add("G", ftInteger);
        T->GetFieldDefs()->Add("N", ftInteger);
        for (auto [G, N] : Rows)
            T->AddRow({G, N});
        auto* S = new TDataSource(Owner.get());
        S->SetDataSet(T);
        auto* D = new TfrDBDataSet(Owner.get());
        D->SetName("Data" + Name);
        D->SetDataSource(S);
        return D;
    }
    TSubset* AddSubset(const AnsiString& Name, std::function<Integer()> Rows) {
        auto* D = new TSubset(Owner.get());
        D->SetName(Name);
        D->Rows = std::move(Rows);
        return D;
    }
    // The names of the memos printed, in print order.
    std::vector<AnsiString> Order() {
        std::vector<AnsiString> Names;
        for (const TPrinted& R : Printed())
            Names.push_back(R.Text);
        return Names;
    }
    // Preparing loads the template back: objects are found again by name.
    TfrBandView* BandNamed(const AnsiString& Name) {
        return dynamic_cast<TfrBandView*>(Page->FindObject(Name));
    }
    Integer Room() const { return Page->BottomMargin() - Page->TopMargin(); }
};

} // namespace

TEST_F(BandEngine, ACountedDataSourceOutputsTheBandThatManyTimes) {
    AddBand(btMasterData, 100, 20, "Master", "5");
    AddMemo("Line", 10, 100, 100, 18, "[LINE#]");
    Prepare();
    EXPECT_EQ(PageCount(), 1);
    EXPECT_EQ(TextsOf("Line"), (std::vector<AnsiString>{"1", "2", "3", "4", "5"}));
    std::vector<TPrinted> Rows = Named("Line");
    ASSERT_EQ(Rows.size(), 5u);
    for (size_t I = 1; I < Rows.size(); ++I)
        EXPECT_EQ(Rows[I].Top - Rows[I - 1].Top, 20) << I;
}

TEST_F(BandEngine, AnEmptyMasterPrintsNothingUnlessPrintIfEmpty) {
    AddTable({});
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("T", 0, 0, 100, 18, "title");
    AddBand(btMasterHeader, 40, 20, "Head");
    AddMemo("H", 0, 40, 100, 18, "head");
    AddBand(btMasterData, 80, 20, "Master", "Data1");
    AddMemo("M", 0, 80, 100, 18, "row");
    AddBand(btReportSummary, 120, 20, "Summary");
    AddMemo("S", 0, 120, 100, 18, "sum");
    AddBand(btPageHeader, 160, 20, "PageHead")->Flags |= flBandOnFirstPage;
    AddMemo("P", 0, 160, 100, 18, "page");
    AddBand(btColumnHeader, 200, 20, "ColumnHead");
    AddMemo("C", 0, 200, 100, 18, "columns");
    Report->PrintIfEmpty = false;
    Prepare();
    EXPECT_EQ(PageCount(), 0);
    Report->PrintIfEmpty = true;
    Prepare();
    EXPECT_EQ(PageCount(), 1);
    // The master's header belongs to its records: with none it stays away.
    EXPECT_EQ(Order(), Strings({"title", "page", "columns", "sum"}));
}

TEST_F(BandEngine, AMasterWithoutDetailRowsIsLeftOutUnlessPrintIfSubsetEmpty) {
    TSubset* Master = AddSubset("Outer", [] { return 4; });
    AddSubset("Inner", [Master] { return Master->RecNo % 2; });
    AddBand(btMasterData, 40, 20, "Master", "Outer");
    AddMemo("M", 0, 40, 100, 18, "M[LINE#]");
    AddBand(btDetailData, 80, 20, "Detail", "Inner");
    AddMemo("D", 0, 80, 100, 18, "D");
    for (bool Keep : {false, true}) {
        SCOPED_TRACE(Keep);
        BandNamed("Master")->Flags = Keep ? flBandPrintIfSubsetEmpty : 0;
        Prepare();
        EXPECT_EQ(Order(),
                  Keep ? Strings({"M1", "M2", "D", "M3", "M4", "D"}) : Strings({"M1", "D", "M2", "D"}));
    }
}

TEST_F(BandEngine, NestedGroupsPairFootersInnermostFirstAndShowTheGroupsLastRecord) {
    AddTable({{1, 1}, {1, 2}, {2, 3}});
    AddBand(btGroupHeader, 20, 20, "H1", "[Table1.G]");
    AddMemo("h1", 0, 20, 100, 18, "H1");
    AddBand(btGroupHeader, 60, 20, "H2", "[Table1.G]");
    AddMemo("h2", 0, 60, 100, 18, "H2");
    AddBand(btGroupHeader, 100, 20, "H3", "[Table1.N]");
    AddMemo("h3", 0, 100, 100, 18, "H3");
    AddBand(btMasterData, 140, 20, "Master", "Data1");
    AddMemo("d", 0, 140, 100, 18, "D[Table1.N]");
    AddBand(btGroupFooter, 180, 20, "F1");
    AddMemo("f1", 0, 180, 100, 18, "F1:[Table1.N]");
    AddBand(btGroupFooter, 220, 20, "F2");
    AddMemo("f2", 0, 220, 100, 18, "F2");
    AddBand(btGroupFooter, 260, 20, "F3");
    AddMemo("f3", 0, 260, 100, 18, "F3:[Table1.N]");
    Prepare();
    EXPECT_EQ(Order(), Strings({"H1", "H2", "H3", "D1", "F1:1", "H3", "D2", "F1:2", "F2", "F3:2", "H1", "H2",
                                "H3", "D3", "F1:3", "F2", "F3:3"}));
}

TEST_F(BandEngine, GroupFootersSumTheirGroupAndAnEmptyBandNameNeedsAFooter) {
    AddTable({{1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}});
    AddBand(btPageHeader, 0, 20, "PH")->Flags |= flBandOnFirstPage;
    AddMemo("ph", 0, 0, 100, 18, "P[SUM([Table1.N])]");
    AddBand(btGroupHeader, 40, 20, "G", "[Table1.G]");
    AddBand(btMasterData, 80, 20, "Master", "Data1");
    AddBand(btGroupFooter, 120, 20, "GF");
    AddMemo("gf", 0, 120, 100, 18, "[SUM([Table1.N])] [COUNT()] [AVG([Table1.N])]");
    Prepare();
    EXPECT_EQ(TextsOf("gf"), Strings({"3 2 1.5", "12 3 4"}));
    // A page header shows no data band's values: its call registers nothing.
    EXPECT_EQ(TextsOf("ph"), Strings({"P0"}));
}

TEST_F(BandEngine, EveryRecordOfAMultipleReportBuildsThePagesAgain) {
    Report->Dataset = AddSubset("Each", [] { return 3; });
    Report->ReportType = rtMultiple;
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("T", 0, 0, 100, 18, "T");
    Prepare();
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(TextsOf("T").size(), 3u);
}

TEST_F(BandEngine, TwoPassesShowTheFinalPageCountAndPrintOnlyInTheFinalPass) {
    AddBand(btMasterData, 40, 400, "Master", "5");
    AddMemo("M", 0, 40, 100, 18, "[LINE#]");
    TfrBandView* F = AddBand(btPageFooter, 700, 20, "Footer");
    F->Flags |= flBandOnFirstPage | flBandOnLastPage;
    AddMemo("F", 0, 700, 100, 18, "[PAGE#]/[TOTALPAGES]");
    struct TCounter {
        Integer Printed = 0;
        void BeforePrint(TStringList*, TfrView*) { ++Printed; }
    } Counter;
    Report->OnBeforePrint = TEnterRectEvent(&Counter, &TCounter::BeforePrint);
    Prepare();
    const Integer Pages = PageCount();
    ASSERT_GE(Pages, 2);
    const Integer SinglePrinted = Counter.Printed;
    std::vector<AnsiString> Single;
    for (Integer I = 1; I <= Pages; ++I)
        Single.push_back(IntToStr(I) + "/0");
    EXPECT_EQ(TextsOf("F"), Single);

    Report->TwoPass = 1;
    Counter.Printed = 0;
    Prepare();
    EXPECT_EQ(PageCount(), Pages);
    std::vector<AnsiString> Final;
    for (Integer I = 1; I <= Pages; ++I)
        Final.push_back(IntToStr(I) + "/" + IntToStr(Pages));
    EXPECT_EQ(TextsOf("F"), Final);
    EXPECT_EQ(Counter.Printed, SinglePrinted);
}

TEST_F(BandEngine, ASecondPagePrintedToThePreviousContinuesBelowItsLastBand) {
    AddBand(btMasterData, 40, 20, "Master", "3");
    AddMemo("A", 0, 40, 100, 18, "A");
    TfrPage* Second = AddPage();
    Second->PrintToPrevPage = 1;
    AddBand(btMasterData, 40, 20, "Master2", "2", Second);
    AddMemo("B", 0, 40, 100, 18, "B", Second);
    Prepare();
    EXPECT_EQ(PageCount(), 1);
    std::vector<TPrinted> Rows = Printed();
    ASSERT_EQ(Rows.size(), 5u);
    for (size_t I = 1; I < Rows.size(); ++I)
        EXPECT_EQ(Rows[I].Top - Rows[I - 1].Top, 20) << I;
    EXPECT_EQ(Rows[3].Text, "B");
}

TEST_F(BandEngine, ThePrintFormsTemplateFillsTwoPageColumnsThenANewPage) {
    Page->Columns = 2;
    Page->ColumnGap = 0;
    const Integer H = Room() / 3;
    TfrBandView* Data = AddBand(btMasterData, 40, H, "data", "7");
    Data->Flags = 0x31;
    AddMemo("M", 10, 40, 100, 18, "[LINE#]");
    Report->TwoPass = 1;
    Prepare();
    std::vector<TPrinted> Rows = Named("M");
    ASSERT_EQ(Rows.size(), 7u);
    const Integer Left = 10,
                  Column = (Page->RightMargin() - Page->LeftMargin() - Page->ColumnGap) / 2 + Page->ColumnGap;
    struct TWhere {
        Integer Page, Left, Row;
    };
    const TWhere Expected[] = {{0, Left, 0},          {0, Left, 1},          {0, Left, 2},
                               {0, Left + Column, 0}, {0, Left + Column, 1}, {0, Left + Column, 2},
                               {1, Left, 0}};
    for (size_t I = 0; I < 7; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Rows[I].Page, Expected[I].Page);
        EXPECT_EQ(Rows[I].Left, Expected[I].Left);
        EXPECT_EQ(Rows[I].Top, Page->TopMargin() + Expected[I].Row * H);
    }
}

// Page columns as the page dialog may store them: a count and a gap whose
// product leaves the page's integers are built without overflow.
TEST_F(BandEngine, HugeColumnCountsAndGapsAreBuilt) {
    const struct { Integer Columns, Gap; } Cases[] = {{100000, 100000}, {2147483647, 36}, {3, -2000000000}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Columns) + " x " + std::to_string(C.Gap));
        Page->Columns = C.Columns;
        Page->ColumnGap = C.Gap;
        if (Page->Objects.empty()) {
            AddBand(btMasterData, 40, 20, "data", "3");
            AddMemo("M", 10, 40, 100, 18, "[LINE#]");
        }
        Prepare();
        EXPECT_GE(PageCount(), 1);
        EXPECT_EQ(Named("M").size(), 3u);
    }
}

TEST_F(BandEngine, ALoopOfChildBandsShowsEachBandOnce) {
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("T", 0, 0, 100, 18, "T");
    AddBand(btChild, 40, 20, "Child");
    AddMemo("C", 0, 40, 100, 18, "C");
    for (const char* Next : {"Child", "Title"}) {
        SCOPED_TRACE(Next);
        BandNamed("Title")->ChildBand = "Child";
        BandNamed("Child")->ChildBand = Next;
        Prepare();
        EXPECT_EQ(Order(), Strings({"T", "C"}));
    }
}

TEST_F(BandEngine, PreparingTwiceGivesTheSamePages) {
    TfrBandView* M = AddBand(btMasterData, 40, 20, "Master", "3");
    M->Script->SetText("Line.Left := Line.Left + 10");
    AddMemo("Line", 10, 40, 100, 18, "[LINE#]");
    Prepare();
    std::vector<TPrinted> First = Printed();
    Prepare();
    std::vector<TPrinted> Second = Printed();
    ASSERT_EQ(First.size(), Second.size());
    for (size_t I = 0; I < First.size(); ++I) {
        EXPECT_EQ(First[I].Left, Second[I].Left) << I;
        EXPECT_EQ(First[I].Text, Second[I].Text) << I;
    }
    EXPECT_EQ(First[0].Left, 20);
}

TEST_F(BandEngine, DateAndTimeAreThoseOfTheBuildOnEveryPage) {
    TDateTime Clock = 45000.25;
    SetNowHook([&] { return Clock += 1.0 / 24; });
    AddBand(btMasterData, 40, 400, "Master", "5");
    TfrBandView* F = AddBand(btPageFooter, 700, 20, "Footer");
    F->Flags |= flBandOnFirstPage | flBandOnLastPage;
    AddMemo("F", 0, 700, 300, 18, "[DATE] [TIME] [PAGE#]");
    Prepare();
    SetNowHook(nullptr);
    std::vector<AnsiString> Texts = TextsOf("F");
    ASSERT_GE(Texts.size(), 2u);
    for (size_t I = 1; I < Texts.size(); ++I)
        EXPECT_EQ(Texts[I].substr(0, Texts[I].rfind(' ')), Texts[0].substr(0, Texts[0].rfind(' ')));
    EXPECT_EQ(Texts[2].substr(Texts[2].rfind(' ') + 1), "3");
}

TEST(DemoReport, GroupsSumsPicturesAndPageNumbersOfTheFinalPass) {
    InitApplication();
    auto Globals = std::make_unique<TfrGlobals>();
    {
        TReportDemo Demo(25);
        ASSERT_TRUE(Demo.Report->PrepareReportPages()) << Demo.Report->ErrorText;
        TfrEMFPages* E = Demo.Report->EMFPages;
        std::vector<AnsiString> Sums, PagesText;
        Integer Pictures = 0, Rows = 0;
        for (Integer I = 0; I < E->GetCount(); ++I) {
            E->UnpackPage(I);
            for (TfrView* V : E->GetPageInfo(I).Page->Objects) {
                if (V->Name == "GroupSum") Sums.push_back(V->Memo->Get(0));
                if (V->Name == "PageText") PagesText.push_back(V->Memo->Get(0));
                if (V->Name == "IdText") ++Rows;
                if (auto* P = dynamic_cast<TfrPictureView*>(V); P && P->Picture->GetGraphic()) ++Pictures;
            }
        }
        CurPage = nullptr;
        EXPECT_EQ(Rows, 25);
        EXPECT_EQ(Pictures, 25);
        EXPECT_EQ(Sums, Strings({"Sum 82.5", "Sum 232.5", "Sum 172.5"}));
        ASSERT_EQ(Integer(PagesText.size()), E->GetCount());
        EXPECT_EQ(PagesText.back(), "Page " + IntToStr(E->GetCount()) + "/" + IntToStr(E->GetCount()));
    }
    CurReport = MasterReport = nullptr;
    Globals.reset();
    DoneApplication();
}

TEST_F(BandEngine, AStoppedBuildKeepsASinglePassesPagesAndNothingOfAFirstPass) {
    AddBand(btMasterData, 40, 400, "Master", "Outer");
    AddMemo("M", 0, 40, 100, 18, "[LINE#]");
    Integer Opened = 0;
    TSubset* Rows = AddSubset("Outer", [] { return 6; });
    Rows->OnFirst = [&](TObject*) { ++Opened; };
    BandNamed("Master")->Script->SetText("if [LINE#] = 4 then StopReport(0)");
    for (bool TwoPass : {false, true}) {
        SCOPED_TRACE(TwoPass);
        Report->TwoPass = TwoPass;
        Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        if (TwoPass)
            EXPECT_EQ(PageCount(), 0);
        else
            EXPECT_GE(PageCount(), 1);
        // The bands were released: every data set they opened was let go.
        EXPECT_GT(Rows->Inits, 0);
        EXPECT_EQ(Rows->Exits, Rows->Inits);
    }
    EXPECT_GE(Opened, 2);
}

// Cancel pressed with the mouse in the progress window while the build runs
// in its loop: the build stops at its next step; a single pass keeps the
// pages it built, a first pass leaves none.
TEST_F(BandEngine, CancelPressedInTheProgressWindowStopsTheBuild) {
    AddBand(btMasterData, 40, 400, "Master", "Outer");
    AddMemo("M", 0, 40, 100, 18, "[LINE#]");
    TSubset* Rows = AddSubset("Outer", [] { return 40; });
    for (bool TwoPass : {false, true}) {
        SCOPED_TRACE(TwoPass);
        Report->TwoPass = TwoPass;
        Report->ShowProgress = true;
        Integer Outputs = 0;
        bool WindowShown = false;
        Report->OnBeginBand = [&](TObject* Band) {
            auto* B = static_cast<TfrBand*>(Band);
            if (B->Typ != btMasterData || ++Outputs != 4) return;
            TfrProgressForm* Form = frProgressForm();
            WindowShown = Form->GetVisible();
            const TPoint P = Form->Button1->ClientToScreen({37, 12});
            InjectMouseMove(P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
        };
        EXPECT_FALSE(Report->PrepareReportPages());
        Page = Pages->GetPage(0);
        EXPECT_TRUE(WindowShown) << "the build runs inside the shown window";
        EXPECT_TRUE(Report->StopRequested);
        EXPECT_LT(Outputs, 40) << "the build stopped";
        if (TwoPass)
            EXPECT_EQ(PageCount(), 0);
        else
            EXPECT_GE(PageCount(), 3);
        EXPECT_EQ(Rows->Exits, Rows->Inits);
        Report->OnBeginBand = nullptr;
    }
}

// A script's PROGRESS writes the progress window's second line and lets
// the window act: a Cancel pressed before it stops the build there.
TEST_F(BandEngine, ScriptProgressWritesTheSecondLineAndLetsCancelAct) {
    for (bool Press : {false, true}) {
        SCOPED_TRACE(Press);
        Page->Clear();
        TfrBandView* Master = AddBand(btMasterData, 40, 20, "Master", "3");
        Master->Script->SetText("Progress := [LINE#] * 10");
        AddMemo("M", 0, 40, 100, 18, "[LINE#]");
        Report->ShowProgress = true;
        Integer Outputs = 0;
        Report->OnBeginBand = [&](TObject* Band) {
            if (static_cast<TfrBand*>(Band)->Typ != btMasterData || ++Outputs != 2 || !Press) return;
            const TPoint P = frProgressForm()->Button1->ClientToScreen({37, 12});
            InjectMouseMove(P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
        };
        Report->PrepareReportPages();
        Report->OnBeginBand = nullptr;
        Page = Pages->GetPage(0);
        EXPECT_EQ(frProgressForm()->Label2->GetCaption(), Press ? "20" : "30");
        EXPECT_EQ(Outputs, Press ? 2 : 3);
        EXPECT_EQ(Report->StopRequested, Press);
    }
}

// A button standing on a dialog page; it ends the dialog with OK.
class TTestDialogButton : public TfrControl {
    K_CLASS(TTestDialogButton, TfrControl)
public:
    TTestDialogButton() {
        auto* B = new TButton(nullptr);
        B->SetCaption("Go");
        B->SetModalResult(mrOk);
        Control = B;
    }
    ~TTestDialogButton() override { Control->Free(); }
};

class DialogPages : public BandEngine {
protected:
    void SetUp() override {
        BandEngine::SetUp();
        RegisterReportObject(TTestDialogButton::ClassRef(), nullptr, "");
        AddBand(btReportTitle, 0, 20, "Title");
        AddMemo("T", 0, 0, 100, 18, "T");
        Dialog = AddPage();
        Dialog->PageType = ptDialog;
        Dialog->Caption = "Choose";
        Dialog->Position = 0;
        Dialog->Color = 0x00336699;
        Dialog->Left = 30, Dialog->Top = 40, Dialog->Width = 250, Dialog->Height = 150;
        Button = new TTestDialogButton;
        Button->Name = "Go";
        Button->SetBounds(20, 30, 90, 25);
        Button->ObjectPage = Dialog;
        Dialog->Objects.push_back(Button);
        // The dialog page comes first.
        Pages->Move(1, 0);
    }
    void TearDown() override {
        SetDialogResponder(Previous);
        BandEngine::TearDown();
        UnregisterReportObject(TTestDialogButton::ClassRef());
    }
    TfrPage* Dialog = nullptr;
    TTestDialogButton* Button = nullptr;
    TDialogResponder Previous;
};

// The form shows the page's caption, bounds and position with its controls
// while the progress window gives way; its modal result ends or continues
// the build, and a script that sets one ends it unseen.
TEST_F(DialogPages, TheFormIsShownModallyAndItsResultDecidesTheBuild) {
    struct TCase {
        const char* Name;
        Integer Answer;
        const char* Script;
        bool PageVisible;
        bool Asked;
        bool Built;
    } Cases[] = {{"OK", mrOk, "", true, true, true},
                 {"Cancel", mrCancel, "", true, true, false},
                 {"the script ends it with OK", mrCancel, "ModalResult := mrOk", true, false, true},
                 {"the script cancels it", mrOk, "ModalResult := mrCancel", true, false, false},
                 {"an invisible page runs its script only", mrCancel, "", false, false, true}};
    for (bool TwoPass : {false, true})
        for (const TCase& C : Cases) {
            SCOPED_TRACE(C.Name);
            SCOPED_TRACE(TwoPass);
            Report->TwoPass = TwoPass;
            // The progress window is back once the dialog is done.
            bool ProgressBack = false;
            Report->OnBeginBand = [&](TObject*) { ProgressBack = frProgressForm()->GetVisible(); };
            Dialog = Pages->GetPage(0);
            Dialog->Visible = C.PageVisible;
            Dialog->Script->SetText(C.Script);
            struct {
                Integer Count = 0;
                AnsiString Caption;
                std::array<Integer, 4> Bounds{};
                TPosition Position = poDefault;
                TBorderStyle Border = bsNone;
                TColor Color = clBlack;
                bool ButtonOnForm = false, ButtonVisible = false, ProgressHidden = false;
            } Seen;
            Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
                if (R.Kind != dkForm) return false;
                auto* F = static_cast<TForm*>(R.Form);
                ++Seen.Count;
                Seen.Caption = R.Title;
                Seen.Bounds = {F->GetLeft(), F->GetTop(), F->GetWidth(), F->GetHeight()};
                Seen.Position = F->GetPosition();
                Seen.Border = F->GetBorderStyle();
                Seen.Color = F->GetColor();
                TComponent* B = nullptr;
                for (TfrView* V : Pages->GetPage(0)->Objects)
                    if (auto* Ctl = dynamic_cast<TfrControl*>(V)) B = Ctl->Control;
                auto* Btn = dynamic_cast<TControl*>(B);
                Seen.ButtonOnForm =
                    Btn && Btn->GetParent() == F && Btn->GetLeft() == 20 && Btn->GetTop() == 30;
                Seen.ButtonVisible = Btn && Btn->GetVisible();
                Seen.ProgressHidden = !frProgressForm()->GetVisible();
                A = TDialogAnswer(C.Answer);
                return true;
            });
            const bool Ok = Report->PrepareReportPages();
            SetDialogResponder(Previous);
            EXPECT_EQ(Seen.Count, C.Asked ? 1 : 0);
            if (C.Asked) {
                EXPECT_EQ(Seen.Caption, "Choose");
                EXPECT_EQ(Seen.Bounds, (std::array<Integer, 4>{30, 40, 250, 150}));
                EXPECT_EQ(Seen.Position, poDesigned);
                EXPECT_EQ(Seen.Border, bsDialog);
                EXPECT_EQ(Seen.Color, TColor(0x00336699));
                EXPECT_TRUE(Seen.ButtonOnForm);
                EXPECT_TRUE(Seen.ButtonVisible);
                EXPECT_TRUE(Seen.ProgressHidden);
            }
            EXPECT_EQ(Ok, C.Built);
            EXPECT_EQ(PageCount(), C.Built ? 1 : 0);
            EXPECT_EQ(Report->DialogCancelled, !C.Built);
            EXPECT_EQ(ProgressBack, C.Built);
            Report->OnBeginBand = nullptr;
        }
}

// A control takes its object's visibility; a hidden one still makes the
// form worth showing.
TEST_F(DialogPages, AHiddenControlStaysHiddenOnTheShownForm) {
    Button->Visible = 0;
    Integer Asked = 0;
    bool ButtonVisible = true;
    Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkForm) return false;
        ++Asked;
        for (TfrView* V : Pages->GetPage(0)->Objects)
            if (auto* C = dynamic_cast<TfrControl*>(V))
                ButtonVisible = static_cast<TControl*>(C->Control)->GetVisible();
        A = TDialogAnswer(mrOk);
        return true;
    });
    EXPECT_TRUE(Report->PrepareReportPages());
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(ButtonVisible);
}

// Dialog pages come one after another in page order; a cancelled one ends
// the row, and no later dialog is shown.
TEST_F(DialogPages, ACancelledDialogShowsNoFurtherOne) {
    TfrPage* Second = AddPage();
    Second->PageType = ptDialog;
    Second->Caption = "Then";
    auto* B = new TTestDialogButton;
    B->Name = "Go2";
    B->SetBounds(10, 10, 90, 25);
    B->ObjectPage = Second;
    Second->Objects.push_back(B);
    Pages->Move(Pages->GetCount() - 1, 1);
    for (Integer First : {mrOk, mrCancel}) {
        SCOPED_TRACE(First);
        std::vector<AnsiString> Asked;
        Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkForm) return false;
            Asked.push_back(R.Title);
            A = TDialogAnswer(Asked.size() == 1 ? First : mrOk);
            return true;
        });
        EXPECT_EQ(Report->PrepareReportPages(), First == mrOk);
        SetDialogResponder(Previous);
        EXPECT_EQ(Asked, First == mrOk ? (std::vector<AnsiString>{"Choose", "Then"})
                                       : (std::vector<AnsiString>{"Choose"}));
    }
}

// A dialog page without controls is not shown: only its script runs.
TEST_F(DialogPages, APageWithoutControlsOnlyRunsItsScript) {
    Dialog = Pages->GetPage(0);
    Dialog->Objects.clear();
    delete Button;
    Integer Asked = 0;
    Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer&) {
        Asked += R.Kind == dkForm;
        return false;
    });
    Dialog->Script->SetText("ModalResult := mrCancel");
    EXPECT_TRUE(Report->PrepareReportPages());
    EXPECT_EQ(Asked, 0);
    EXPECT_FALSE(Report->DialogCancelled) << "no form, no modal result";
    EXPECT_EQ(PageCount(), 1);
    // The script does run: its error stops the build.
    Pages->GetPage(0)->Script->SetText("A := [NOSUCHNAME]");
    EXPECT_FALSE(Report->PrepareReportPages());
    EXPECT_NE(Report->ErrorText.find("NOSUCHNAME"), AnsiString::npos) << Report->ErrorText;
    EXPECT_EQ(PageCount(), 0);
}

// Nobody answers for the dialog: it runs its own loop and the button
// pressed with the mouse ends it with OK.
TEST_F(DialogPages, AButtonPressedOnTheShownFormEndsTheDialog) {
    bool Pressed = false;
    Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer&) {
        if (R.Kind != dkForm) return false;
        auto* F = static_cast<TForm*>(R.Form);
        F->OnActivate = [&, F](TObject*) {
            if (Pressed) return;
            Pressed = true;
            TControl* B = nullptr;
            for (Integer I = 0; I < F->GetControlCount(); ++I)
                B = F->GetControl(I);
            ASSERT_NE(B, nullptr);
            const TPoint P = B->ClientToScreen({10, 10});
            InjectMouseMove(P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
        };
        return false;
    });
    EXPECT_TRUE(Report->PrepareReportPages());
    EXPECT_TRUE(Pressed);
    EXPECT_EQ(PageCount(), 1);
    EXPECT_FALSE(Report->DialogCancelled);
}

TEST_F(BandEngine, ABuildErrorFreesThePagesAndKeepsTheFramedMessage) {
    AddBand(btMasterData, 40, 20, "Master", "3");
    AddMemo("Broken", 0, 40, 100, 18, "[NOSUCHNAME]");
    EXPECT_FALSE(Report->PrepareReportPages());
    Page = Pages->GetPage(0);
    EXPECT_EQ(PageCount(), 0);
    EXPECT_NE(Report->ErrorText.find("Undefined symbol"), AnsiString::npos) << Report->ErrorText;
    EXPECT_NE(Report->ErrorText.find("Report1"), AnsiString::npos) << Report->ErrorText;
    EXPECT_NE(Report->ErrorText.find("Broken"), AnsiString::npos) << Report->ErrorText;
    // The template is whole again for the next build.
    EXPECT_NE(Page->FindObject("Broken"), nullptr);
    EXPECT_EQ(Page->FindObject("Broken")->Top, 40);
}

TEST_F(BandEngine, TheCrossTabHookAddsBandsOncePerBuildAndTheTemplateForgetsThem) {
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("M", 0, 40, 100, 18, "M[LINE#]");
    Integer Calls = 0;
    Report->CrossTabBuildHook = [&] {
        ++Calls;
        AddBand(btReportSummary, 100, 20, "Added");
        AddMemo("A", 0, 100, 100, 18, "added");
    };
    for (bool TwoPass : {false, true}) {
        SCOPED_TRACE(TwoPass);
        Calls = 0;
        Report->TwoPass = TwoPass;
        Prepare();
        EXPECT_EQ(Calls, 1);
        EXPECT_EQ(Order(), Strings({"M1", "M2", "added"}));
        EXPECT_EQ(Page->FindObject("Added"), nullptr);
    }
}

TEST_F(BandEngine, PrepareReportShowsTheBuildErrorInABoxCaptionedError) {
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("Broken", 0, 40, 100, 18, "[NOSUCHNAME]");
    std::vector<TDialogRequest> Shown;
    TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Shown.push_back(R);
        A.Result = IDOK;
        return true;
    });
    const bool Result = Report->PrepareReport();
    Page = Pages->GetPage(0);
    SetDialogResponder(Previous);
    EXPECT_FALSE(Result);
    EXPECT_EQ(PageCount(), 0);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Kind, dkMessageBox);
    EXPECT_EQ(Shown[0].Title, "Error");
    EXPECT_EQ(Shown[0].Flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_NE(Shown[0].Text.find("Undefined symbol"), AnsiString::npos) << Shown[0].Text;

    // A build without error asks nothing.
    Shown.clear();
    Page->FindObject("Broken")->Memo->SetText("fine");
    Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer&) {
        Shown.push_back(R);
        return false;
    });
    EXPECT_TRUE(Report->PrepareReport());
    SetDialogResponder(Previous);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(PageCount(), 1);
}

TEST_F(BandEngine, BandsOfOneTypeShowInTheOrderOfTheirTops) {
    AddBand(btMasterData, 200, 20, "Second", "1");
    AddMemo("S", 0, 200, 100, 18, "second");
    AddBand(btMasterData, 150, 20, "First", "1");
    AddMemo("F", 0, 150, 100, 18, "first");
    Prepare();
    EXPECT_EQ(Order(), Strings({"first", "second"}));
}

// Of two cross band objects of one type the later one makes the band: its
// extent takes the cells, its data source gives the columns; the earlier
// one's extent holds plain objects.
TEST_F(BandEngine, TheLaterOfTwoCrossBandObjectsOfOneTypeIsTheBand) {
    AddBand(btCrossData, 0, 0, "Early", "2")->SetBounds(300, 0, 60, 300);
    AddBand(btCrossData, 0, 0, "Late", "3")->SetBounds(420, 0, 60, 300);
    AddBand(btMasterData, 40, 20, "Master", "1");
    AddMemo("Cell", 430, 40, 40, 18, "C[COLUMN#]");
    AddMemo("Plain", 310, 40, 40, 18, "P");
    Prepare();
    EXPECT_EQ(TextsOf("Cell"), Strings({"C1", "C2", "C3"}));
    std::vector<TPrinted> Cells = Named("Cell");
    ASSERT_EQ(Cells.size(), 3u);
    for (size_t I = 0; I < Cells.size(); ++I)
        EXPECT_EQ(Cells[I].Left, 430 + 60 * Integer(I)) << I;
    std::vector<TPrinted> Plain = Named("Plain");
    ASSERT_EQ(Plain.size(), 1u);
    EXPECT_EQ(Plain[0].Left, 310);
}

// A band takes its objects in three sweeps: plain objects, then those of a
// cross band, then sub-reports, whatever their order on the page.
TEST_F(BandEngine, ABandTakesPlainThenCrossThenSubReportObjects) {
    AddBand(btCrossData, 0, 0, "Columns", "1")->SetBounds(400, 0, 100, 300);
    AddBand(btMasterData, 40, 20, "Master", "1");
    AddSubReport("S", 200, 40, 100, 20, 1);
    AddMemo("C", 410, 40, 80, 18, "c");
    AddMemo("N", 0, 40, 80, 18, "n");
    AddMemo("N2", 100, 40, 80, 18, "n2");
    TfrPage* Second = AddPage();
    AddBand(btMasterData, 40, 20, "Inner", "1", Second);
    AddMemo("I", 10, 40, 80, 18, "i", Second);
    std::vector<AnsiString> Taken;
    Report->OnBeginBand = [&](TObject* Band) {
        auto* B = static_cast<TfrBand*>(Band);
        if (B->Typ != btMasterData || B->Name != "Master" || !Taken.empty()) return;
        for (TfrView* V : B->Objects)
            Taken.push_back(V->Name);
    };
    Prepare();
    Report->OnBeginBand = nullptr;
    EXPECT_EQ(Taken, Strings({"N", "N2", "C", "S"}));
    EXPECT_EQ(TextsOf("I"), Strings({"i"}));
}

// A cross band's object that lies on no horizontal band is the page's own:
// printed once, where it stands on the page.
TEST_F(BandEngine, ACrossBandsObjectOnNoBandPrintsOnceAtItsPagePlace) {
    AddBand(btCrossData, 0, 0, "Columns", "3")->SetBounds(400, 0, 100, 400);
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("Cell", 410, 40, 80, 18, "C");
    AddMemo("Loose", 410, 300, 60, 18, "L");
    Prepare();
    EXPECT_EQ(TextsOf("Cell").size(), 6u);
    std::vector<TPrinted> Loose = Named("Loose");
    ASSERT_EQ(Loose.size(), 1u);
    EXPECT_EQ(Loose[0].Left, 410);
    EXPECT_EQ(Loose[0].Top, 300);
}

// A sub-report within a cross band's extent belongs to the cross band and
// to its horizontal band, behind the plain objects: the band then shows its
// cross columns, and the sub-report's page plays once a row at the object's
// place on the design page, the object itself printing in no column.
TEST_F(BandEngine, ASubReportInACrossBandsExtentBelongsToBothBands) {
    AddBand(btCrossData, 0, 0, "Columns", "3")->SetBounds(400, 0, 100, 300);
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddSubReport("Outside", 200, 40, 100, 20, 2);
    AddSubReport("S", 410, 40, 80, 20, 1);
    AddMemo("N", 0, 40, 80, 18, "n");
    TfrPage* Second = AddPage();
    AddBand(btMasterData, 40, 20, "Inner", "1", Second);
    AddMemo("I", 10, 40, 60, 18, "i", Second);
    TfrPage* Third = AddPage();
    AddBand(btMasterData, 40, 20, "Other", "1", Third);
    AddMemo("O", 10, 40, 60, 18, "o", Third);
    std::vector<AnsiString> Taken, InCross;
    Integer Columns = 0;
    Report->OnBeginBand = [&](TObject* Band) {
        auto* B = static_cast<TfrBand*>(Band);
        if (B->Typ != btMasterData || B->Name != "Master" || !Taken.empty()) return;
        for (TfrView* V : B->Objects)
            Taken.push_back(V->Name);
        for (TfrView* V : B->OwnerPage->Band(btCrossData)->Objects)
            InCross.push_back(V->Name);
    };
    Report->OnBeginColumn = [&](TfrBand* B) {
        if (B->Name == "Master") ++Columns;
    };
    Prepare();
    Report->OnBeginBand = nullptr;
    Report->OnBeginColumn = nullptr;
    EXPECT_EQ(Taken, Strings({"N", "S", "Outside"}));
    EXPECT_EQ(InCross, Strings({"S"}));
    EXPECT_EQ(Columns, 2);
    std::vector<TPrinted> Inner = Named("I");
    ASSERT_EQ(Inner.size(), 2u);
    for (const TPrinted& R : Inner)
        EXPECT_EQ(R.Left, 420);
    std::vector<TPrinted> Other = Named("O");
    ASSERT_EQ(Other.size(), 2u);
    EXPECT_EQ(Other[0].Left, 210);
    EXPECT_TRUE(Named("S").empty());
    EXPECT_EQ(TextsOf("N").size(), 2u);
}

TEST_F(BandEngine, AGroupHeaderNamingNoBandNeverBreaks) {
    AddTable({{1, 1}, {2, 2}, {3, 3}});
    AddBand(btGroupHeader, 20, 20, "G", "[Table1.G]")->Master = "NoSuchBand";
    AddMemo("g", 0, 20, 100, 18, "G");
    AddBand(btMasterData, 60, 20, "Master", "Data1");
    AddMemo("d", 0, 60, 100, 18, "D[Table1.N]");
    AddBand(btGroupFooter, 100, 20, "GF");
    AddMemo("gf", 0, 100, 100, 18, "GF");
    Prepare();
    EXPECT_EQ(Order(), Strings({"D1", "D2", "D3"}));
}

namespace {

// The value a script left in the library value list (Null when none).
Variant ScriptValue(const char* Name) {
    return frLibraryValues()->GetVariable(Name);
}

void PressProgressCancel() {
    const TPoint P = frProgressForm()->Button1->ClientToScreen({37, 12});
    InjectMouseMove(P.X, P.Y);
    InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
    InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
}

} // namespace

// A page's script is compiled before it runs, as objects' and bands' are:
// an assignment works, and an invisible page's script can make it visible.
TEST_F(BandEngine, PageScriptsAreCompiledBeforeTheyRun) {
    frLibraryValues()->Clear();
    Page->Script->SetText("A := 5");
    AddBand(btMasterData, 40, 20, "Master", "1");
    AddMemo("M", 0, 40, 100, 18, "A=[A]");
    TfrPage* Second = AddPage();
    Second->Visible = false;
    Second->Script->SetText("begin\r\n  Page2.Visible := True\r\nend");
    AddBand(btMasterData, 40, 20, "Master2", "1", Second);
    AddMemo("M2", 0, 40, 100, 18, "second", Second);
    Prepare();
    EXPECT_EQ(Order(), Strings({"A=5", "second"}));
    EXPECT_EQ(PageCount(), 2);
}

// A page's script runs from a compiled copy and keeps its source: a page
// built three times (once per record of a multiple report) counts 1, 2, 3,
// a two-pass build counts 2 in its final pass, and while the pages are
// built the page's script is still the text it was given.
TEST_F(BandEngine, APageScriptCountsEveryBuildOfItsPageAndKeepsItsSource) {
    const AnsiString Source = "begin\r\n  Builds := Builds + 1\r\nend";
    struct TCase {
        const char* Name;
        bool Multiple, TwoPass;
        std::vector<AnsiString> Shown;
    } Cases[] = {
        {"three pages", true, false, Strings({"1", "2", "3"})},
        {"two passes", false, true, Strings({"2"})},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        frLibraryValues()->Clear();
        frLibraryValues()->SetVariable("Builds", 0);
        Report->Dataset = C.Multiple ? AddSubset("Each", [] { return 3; }) : nullptr;
        Report->ReportType = C.Multiple ? rtMultiple : rtSimple;
        Report->TwoPass = C.TwoPass;
        Page->Clear();
        Page->Script->SetText(Source);
        AddBand(btReportTitle, 0, 20, "Title");
        AddMemo("Count", 0, 0, 100, 18, "[Builds]");
        struct TWatch {
            std::vector<AnsiString> Scripts;
            void BeforePrint(TStringList*, TfrView* V) {
                if (auto* P = dynamic_cast<TfrPage*>(V->ObjectPage)) Scripts.push_back(P->Script->GetText());
            }
        } Watch;
        Report->OnBeforePrint = TEnterRectEvent(&Watch, &TWatch::BeforePrint);
        Prepare();
        Report->OnBeforePrint = TEnterRectEvent();
        EXPECT_EQ(TextsOf("Count"), C.Shown);
        ASSERT_FALSE(Watch.Scripts.empty());
        for (const AnsiString& S : Watch.Scripts)
            EXPECT_EQ(S, Source + "\r\n") << "the page's script during the build";
        EXPECT_EQ(Page->Script->GetText(), Source + "\r\n");
    }
}

// A script that does not compile is no build error: the p-code compiled
// before the error runs, a block closed by "end." runs whole, and a script
// nested too deeply keeps what came before the depth ran out.
TEST_F(BandEngine, AScriptThatDoesNotCompileRunsWhatCompiledAndTheBuildGoesOn) {
    AnsiString Deep = "begin\r\n  x := 7;\r\n";
    for (int I = 0; I < 300; ++I)
        Deep += "begin ";
    struct TCase {
        const char* Name;
        AnsiString Script;
        const char* Shown;
    } Cases[] = {
        {"an error on line 3", "begin\r\n  x := 1;\r\n  y 2;\r\n  x := 3\r\nend", "x=1"},
        {"end. after a semicolon", "begin\r\n  x := 4;\r\n  x := x + 1;\r\nend.", "x=5"},
        {"end. without a semicolon", "begin\r\n  x := 6\r\nend.", "x=6"},
        {"nested too deeply", Deep, "x=7"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Page->Clear();
        frLibraryValues()->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1")->Script->SetText(C.Script);
        AddMemo("M", 0, 40, 100, 18, "x=[x]");
        Prepare();
        EXPECT_EQ(Order(), Strings({C.Shown}));
    }
}

// A script that would run for ever ends when the user stops the report:
// Cancel in the progress window, or the script's own STOPREPORT, which
// ends it at once.
TEST_F(BandEngine, CancelAndStopReportEndARunningScript) {
    for (bool ByCancel : {true, false}) {
        SCOPED_TRACE(ByCancel ? "Cancel" : "StopReport");
        Page->Clear();
        frLibraryValues()->Clear();
        AddBand(btMasterData, 40, 20, "Master", "3")
            ->Script->SetText(AnsiString("begin\r\n  a := 0;\r\n") + (ByCancel ? "" : "  StopReport;\r\n") +
                              "  while a < 100000 do a := a + 1\r\nend");
        AddMemo("M", 0, 40, 100, 18, "[LINE#]");
        Report->ShowProgress = ByCancel;
        Integer Outputs = 0;
        Report->OnBeginBand = [&](TObject* Band) {
            if (static_cast<TfrBand*>(Band)->Typ != btMasterData || ++Outputs != 1 || !ByCancel) return;
            // Waits in the queue until the script looks.
            PressProgressCancel();
        };
        EXPECT_FALSE(Report->PrepareReportPages() && ByCancel);
        Report->OnBeginBand = nullptr;
        Page = Pages->GetPage(0);
        EXPECT_TRUE(Report->StopRequested);
        EXPECT_EQ(Outputs, 1) << "the build ended with the script";
        const Integer A = ScriptValue("a").AsInteger();
        if (ByCancel)
            EXPECT_LT(A, 100000);
        else
            EXPECT_EQ(A, 0);
        EXPECT_TRUE(Report->ErrorText.empty()) << Report->ErrorText;
    }
}

// A text doubled step after step meets the evaluator's bound: the build
// ends with a script error that says so, long before memory runs out.
TEST_F(BandEngine, ATextThatKeepsDoublingEndsTheBuildWithAScriptError) {
    frLibraryValues()->Clear();
    AddBand(btMasterData, 40, 20, "Master", "1")
        ->Script->SetText("begin\r\n  s := 'x';\r\n  i := 0;\r\n  while i < 23 do\r\n  begin\r\n"
                          "    s := s + s;\r\n    i := i + 1\r\n  end\r\nend");
    AddMemo("M", 0, 40, 100, 18, "[i]");
    EXPECT_FALSE(Report->PrepareReportPages());
    Page = Pages->GetPage(0);
    EXPECT_NE(Report->ErrorText.find("Text too long"), AnsiString::npos) << Report->ErrorText;
    EXPECT_EQ(ScriptValue("i").AsInteger(), 22);
}

namespace {

constexpr UINT PostedBeforeTheBuild = WM_USER + 55;

class TPostTarget : public TForm {
public:
    TPostTarget() : TForm(nullptr) {}
    void WndProc(TMessage& Message) override {
        if (Message.Msg == PostedBeforeTheBuild) {
            Handled = true;
            return;
        }
        TForm::WndProc(Message);
    }
    bool Handled = false;
};

} // namespace

// What was posted before the report was asked for is handled before the
// build starts, with or without the progress window.
TEST_F(BandEngine, PendingMessagesAreHandledBeforeTheBuild) {
    AddBand(btMasterData, 40, 20, "Master", "1");
    AddMemo("M", 0, 40, 100, 18, "row");
    enum { Window, Hook, Quiet };
    for (int Way : {Window, Hook, Quiet}) {
        SCOPED_TRACE(Way);
        TPostTarget Target;
        Report->ShowProgress = Way != Quiet;
        if (Way == Hook)
            Report->OnProgress = [](Integer) {};
        else
            Report->OnProgress = nullptr;
        bool HandledAtFirstPage = false;
        Report->OnBeginPage = [&](Integer) { HandledAtFirstPage = Target.Handled; };
        PostMessageA(Target.GetHandle(), PostedBeforeTheBuild, 0, 0);
        Prepare();
        Report->OnBeginPage = nullptr;
        Report->OnProgress = nullptr;
        EXPECT_TRUE(HandledAtFirstPage);
    }
}

// A picture bound to its field through a dictionary variable or an alias
// loads the field as one named directly does.
TEST(DemoReport, PicturesNamedThroughTheDictionaryLoadTheirField) {
    InitApplication();
    auto Globals = std::make_unique<TfrGlobals>();
    struct TCase {
        const char* Name;
        const char* Reference;
    } Cases[] = {
        {"directly", "[DemoTable.\"PIC\"]"}, {"a variable", "[Photo]"}, {"an alias", "[Finds.Image]"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TReportDemo Demo(3, false);
        TfrDataDictionary* D = Demo.Report->Dictionary;
        D->Variables->SetVariable(" Pictures", "");
        D->Variables->SetVariable("Photo", "DemoTable.\"PIC\"");
        D->FieldAliases->SetVariable("DemoTable", "Finds");
        D->FieldAliases->SetVariable("DemoTable.PIC", "Image");
        Demo.Report->FindObject("Pic")->Memo->SetText(C.Reference);
        ASSERT_TRUE(Demo.Report->PrepareReportPages()) << Demo.Report->ErrorText;
        TfrEMFPages* E = Demo.Report->EMFPages;
        Integer Pictures = 0;
        for (Integer I = 0; I < E->GetCount(); ++I) {
            E->UnpackPage(I);
            for (TfrView* V : E->GetPageInfo(I).Page->Objects)
                if (auto* P = dynamic_cast<TfrPictureView*>(V); P && P->Picture->GetGraphic()) ++Pictures;
        }
        CurPage = nullptr;
        EXPECT_EQ(Pictures, 3);
    }
    CurReport = MasterReport = nullptr;
    Globals.reset();
    DoneApplication();
}

// Paths the build takes that no other test walks: each guarded here.

// A header marked to repeat shows again on every page its data goes on to;
// unmarked it shows once.
TEST_F(BandEngine, AHeaderMarkedToRepeatShowsOnEveryPageOfItsRows) {
    for (bool Repeat : {true, false}) {
        SCOPED_TRACE(Repeat);
        Page->Clear();
        TfrBandView* Head = AddBand(btMasterHeader, 20, 20, "Head");
        if (Repeat) Head->Flags |= flBandRepeatHeader;
        AddMemo("H", 0, 20, 100, 18, "head");
        AddBand(btMasterData, 60, 100, "Master", "30");
        AddMemo("M", 0, 60, 100, 18, "row");
        Prepare();
        ASSERT_GE(PageCount(), 3);
        std::vector<TPrinted> Heads = Named("H");
        ASSERT_EQ(Integer(Heads.size()), Repeat ? PageCount() : 1);
        for (size_t I = 0; I < Heads.size(); ++I)
            EXPECT_EQ(Heads[I].Page, Integer(I));
    }
}

// A master band or a group header that starts a new page after itself:
// each record, or each group, on a page of its own.
TEST_F(BandEngine, ANewPageAfterARecordOrAGroup) {
    AddTable({{1, 1}, {1, 2}, {2, 3}, {3, 4}});
    AddBand(btGroupHeader, 20, 20, "G", "[Table1.G]");
    AddMemo("g", 0, 20, 100, 18, "G[Table1.G]");
    AddBand(btMasterData, 60, 20, "Master", "Data1");
    AddMemo("d", 0, 60, 100, 18, "D[Table1.N]");
    Prepare();
    EXPECT_EQ(PageCount(), 1);
    BandNamed("G")->Flags |= flBandNewPageAfter;
    Prepare();
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(Named("g")[2].Page, 2);
    EXPECT_EQ(Named("d")[1].Page, 0) << "the first group's two records share its page";
    BandNamed("G")->Flags &= Word(~flBandNewPageAfter);
    BandNamed("Master")->Flags |= flBandNewPageAfter;
    Prepare();
    EXPECT_EQ(PageCount(), 4);
    std::vector<TPrinted> Rows = Named("d");
    ASSERT_EQ(Rows.size(), 4u);
    for (size_t I = 0; I < Rows.size(); ++I)
        EXPECT_EQ(Rows[I].Page, Integer(I));
}

// SHOWBAND shows the band of that name where the script runs.
TEST_F(BandEngine, ShowBandShowsTheNamedBand) {
    AddBand(btMasterData, 40, 20, "Master", "3")->Script->SetText("ShowBand(Extra)");
    AddMemo("M", 0, 40, 100, 18, "M[LINE#]");
    AddBand(btChild, 100, 20, "Extra");
    AddMemo("E", 0, 100, 100, 18, "extra");
    Prepare();
    EXPECT_EQ(TextsOf("E").size(), 3u);
    EXPECT_EQ(TextsOf("M"), Strings({"M1", "M2", "M3"}));
}

// OnManualBuild replaces the title and the band loop of a page.
TEST_F(BandEngine, OnManualBuildReplacesTheBandLoop) {
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("T", 0, 0, 100, 18, "title");
    AddBand(btMasterData, 40, 20, "Master", "5");
    AddMemo("M", 0, 40, 100, 18, "row");
    AddBand(btChild, 100, 20, "Extra");
    AddMemo("E", 0, 100, 100, 18, "extra");
    Integer Calls = 0;
    Report->OnManualBuild = [&](TfrPage* P) {
        ++Calls;
        P->ShowBandNamed("Extra");
        P->ShowBandNamed("Extra");
    };
    Prepare();
    Report->OnManualBuild = nullptr;
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Order(), Strings({"extra", "extra"}));
}

// Under a manual build a sub-report's page records no data loop of its own:
// the handler shows what it wants.
TEST_F(BandEngine, ASubReportsPageRecordsNothingUnderAManualBuild) {
    AddBand(btMasterData, 40, 20, "Master", "1");
    AddSubReport("S", 200, 40, 100, 20, 1);
    AddMemo("N", 0, 40, 80, 18, "n");
    TfrPage* Second = AddPage();
    AddBand(btMasterData, 40, 20, "Inner", "2", Second);
    AddMemo("I", 10, 40, 80, 18, "i", Second);
    Report->OnManualBuild = [](TfrPage* P) { P->ShowBandNamed("Master"); };
    Prepare();
    Report->OnManualBuild = nullptr;
    EXPECT_EQ(TextsOf("N"), Strings({"n"}));
    EXPECT_TRUE(TextsOf("I").empty());
}

// An overlay band shows on every page at its own place.
TEST_F(BandEngine, AnOverlayShowsOnEveryPageAtItsPlace) {
    AddBand(btOverlay, 500, 20, "Over");
    AddMemo("O", 30, 500, 100, 18, "overlay");
    AddBand(btMasterData, 40, 100, "Master", "30");
    AddMemo("M", 0, 40, 100, 18, "row");
    Prepare();
    ASSERT_GE(PageCount(), 3);
    std::vector<TPrinted> Overlays = Named("O");
    ASSERT_EQ(Integer(Overlays.size()), PageCount());
    for (size_t I = 0; I < Overlays.size(); ++I) {
        EXPECT_EQ(Overlays[I].Page, Integer(I));
        EXPECT_EQ(Overlays[I].Top, 500);
    }
}

// A master's header shows before its first record, a detail's before the
// details of every master record that has any.
TEST_F(BandEngine, MasterAndDetailHeadersShowWithTheirRecords) {
    AddBand(btMasterHeader, 20, 20, "MH");
    AddMemo("mh", 0, 20, 100, 18, "MH");
    AddBand(btMasterData, 60, 20, "Master", "2");
    AddMemo("m", 0, 60, 100, 18, "M[LINE#]");
    AddBand(btDetailHeader, 100, 20, "DH");
    AddMemo("dh", 0, 100, 100, 18, "DH");
    AddBand(btDetailData, 140, 20, "Detail", "Inner");
    AddMemo("d", 0, 140, 100, 18, "D[LINE#]");
    AddSubset("Inner", [] { return 2; });
    Prepare();
    EXPECT_EQ(Order(), Strings({"MH", "M1", "DH", "D1", "D2", "M2", "DH", "D1", "D2"}));
}

// A master band naming no data set takes the report's own.
// The progress window names each pass and starts counting at 1; the final
// pass also tells the page count the first one found.
TEST_F(BandEngine, TheProgressWindowNamesThePassItRuns) {
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("M", 0, 40, 100, 18, "[LINE#]");
    Report->TwoPass = true;
    Report->ShowProgress = true;
    Report->Title = "Cards";
    std::vector<AnsiString> Seen;
    Report->OnBeginBand = [&](TObject*) {
        TfrProgressForm* Form = frProgressForm();
        const AnsiString Line = Form->GetCaption() + "|" + Form->Label1->GetCaption();
        if (Seen.empty() || Seen.back() != Line) Seen.push_back(Line);
    };
    EXPECT_TRUE(Report->PrepareReportPages());
    Report->OnBeginBand = nullptr;
    Page = Pages->GetPage(0);
    EXPECT_EQ(Seen, Strings({"Preparing report - Cards|Performing 1st pass: 1",
                             "Preparing report - Cards|Processing page: 1 from 1"}));
}

// A group going on to a new page shows its header again there without
// starting its sums over: the footer counts the whole group.
TEST_F(BandEngine, AGroupHeaderRepeatedOnANewPageKeepsTheGroupsSums) {
    TfrBandView* G = AddBand(btGroupHeader, 20, 20, "G", "1");
    G->Flags |= flBandRepeatHeader;
    AddMemo("g", 0, 20, 100, 18, "G");
    AddBand(btMasterData, 60, 20, "Master", "80");
    AddMemo("d", 0, 60, 100, 18, "[LINE#]");
    AddBand(btGroupFooter, 100, 20, "F");
    AddMemo("f", 0, 100, 100, 18, "[SUM(1)] [COUNT()]");
    ASSERT_LT(Room(), 80 * 20);
    ASSERT_GT(Room(), 40 * 20);
    Prepare();
    EXPECT_EQ(PageCount(), 2);
    std::vector<TPrinted> Heads = Named("g");
    ASSERT_EQ(Heads.size(), 2u);
    EXPECT_EQ(Heads[0].Page, 0);
    EXPECT_EQ(Heads[1].Page, 1);
    EXPECT_EQ(TextsOf("d").size(), 80u);
    EXPECT_EQ(TextsOf("f"), Strings({"80 80"}));
}

// A data set that cannot step back: the group's footer then shows on the
// first record of the next group, and the build goes on.
TEST_F(BandEngine, AGroupFooterShowsTheNextRecordWhenTheDataSetCannotStepBack) {
    class TForwardOnly : public TfrDBDataSet {
    public:
        using TfrDBDataSet::TfrDBDataSet;
        void Prior() override { throw Exception("forward only"); }
    };
    TfrDBDataSet* Data = AddTable({{1, 1}, {1, 2}, {2, 3}, {2, 4}});
    auto* Forward = new TForwardOnly(Owner.get());
    Forward->SetName("Forward");
    Forward->SetDataSource(Data->GetDataSource());
    AddBand(btGroupHeader, 20, 20, "G", "[Table1.G]");
    AddMemo("g", 0, 20, 100, 18, "G[Table1.G]");
    AddBand(btMasterData, 60, 20, "Master", "Forward");
    AddMemo("d", 0, 60, 100, 18, "D[Table1.N]");
    AddBand(btGroupFooter, 100, 20, "F");
    AddMemo("f", 0, 100, 100, 18, "F[Table1.N]");
    Prepare();
    EXPECT_EQ(Order(), Strings({"G1", "D1", "D2", "F3", "G2", "D3", "D4", "F4"}));
}

// A child band name that names no band: the band is built without a child
// and the build reports nothing.
TEST_F(BandEngine, AStaleChildBandNameBuildsWithoutAChild) {
    AddBand(btMasterData, 40, 20, "Master", "2")->ChildBand = "Gone";
    AddMemo("M", 0, 40, 100, 18, "M[LINE#]");
    AddBand(btChild, 100, 20, "Other");
    AddMemo("O", 0, 100, 100, 18, "other");
    Prepare();
    EXPECT_EQ(Order(), Strings({"M1", "M2"}));
}

TEST_F(BandEngine, AMasterWithoutADataSetTakesTheReportsOwn) {
    TfrDBDataSet* Data = AddTable({{1, 10}, {1, 20}, {2, 30}});
    AddBand(btMasterData, 40, 20, "Master");
    AddMemo("M", 0, 40, 100, 18, "N[Table1.N]");
    Prepare();
    EXPECT_TRUE(Order().empty());
    Report->Dataset = Data;
    Prepare();
    EXPECT_EQ(Order(), Strings({"N10", "N20", "N30"}));
    Report->Dataset = nullptr;
}

// A memo's highlight condition is converted once, when its page is made
// ready for the build, and evaluated from that form for every row.
TEST_F(BandEngine, AHighlightConditionIsConvertedOnceForTheBuild) {
    AddBand(btMasterData, 40, 20, "Master", "3");
    TfrMemoView* M = AddMemo("M", 0, 40, 100, 18, "[LINE#]");
    M->HighlightCondition = "[LINE#] > 1";
    M->HighlightFontColor = 0x0000FF;
    std::vector<AnsiString> Seen;
    Report->OnBeginBand = [&](TObject* Band) {
        if (static_cast<TfrBand*>(Band)->Typ != btMasterData) return;
        auto* Built = dynamic_cast<TfrMemoView*>(Pages->GetPage(0)->FindObject("M"));
        Seen.push_back(Built ? Built->HighlightPostfix : AnsiString("none"));
    };
    Prepare();
    Report->OnBeginBand = nullptr;
    const AnsiString Postfix = frParser()->ConvertToPostfix("[LINE#] > 1");
    EXPECT_EQ(Seen, std::vector<AnsiString>(3, Postfix));
    std::vector<Integer> Colors;
    for (Integer I = 0; I < 3; ++I) {
        Report->EMFPages->UnpackPage(0);
        auto* Row = dynamic_cast<TfrMemoView*>(Report->EMFPages->GetPageInfo(0).Page->Objects[size_t(I)]);
        ASSERT_NE(Row, nullptr);
        Colors.push_back(Integer(Row->GetFont()->GetColor()));
    }
    CurPage = nullptr;
    EXPECT_NE(Colors[0], 0x0000FF);
    EXPECT_EQ(Colors[1], 0x0000FF);
    EXPECT_EQ(Colors[2], 0x0000FF);
}

// Each new page column is framed: the column footer closes a column, the
// next column opens with the column header at the columns' top, one column
// width and gap to the right; the last column's footer comes before the
// new page, whose first column opens with the header again.
TEST_F(BandEngine, ColumnHeadersAndFootersFrameEveryPageColumn) {
    Page->Columns = 2;
    Page->ColumnGap = 20;
    const Integer H = (Room() - 40) / 3;
    AddBand(btColumnHeader, 10, 20, "CH");
    AddMemo("ch", 5, 10, 60, 18, "CH");
    AddBand(btMasterData, 40, H, "Master", "7");
    AddMemo("m", 5, 40, 60, 18, "M[LINE#]");
    AddBand(btColumnFooter, 50 + H, 20, "CF");
    AddMemo("cf", 5, 50 + H, 60, 18, "CF");
    Prepare();
    EXPECT_EQ(Order(),
              Strings({"CH", "M1", "M2", "M3", "CF", "CH", "M4", "M5", "M6", "CF", "CH", "M7", "CF"}));
    const Integer Y = Page->TopMargin(),
                  Column = (Page->RightMargin() - Page->LeftMargin() - Page->ColumnGap) / 2 + Page->ColumnGap;
    struct TWhere {
        Integer Page, Left, Top;
    };
    const TWhere Expected[] = {{0, 5, Y},
                               {0, 5, Y + 20},
                               {0, 5, Y + 20 + H},
                               {0, 5, Y + 20 + 2 * H},
                               {0, 5, Y + 20 + 3 * H},
                               {0, 5 + Column, Y},
                               {0, 5 + Column, Y + 20},
                               {0, 5 + Column, Y + 20 + H},
                               {0, 5 + Column, Y + 20 + 2 * H},
                               {0, 5 + Column, Y + 20 + 3 * H},
                               {1, 5, Y},
                               {1, 5, Y + 20},
                               {1, 5, Y + 20 + H}};
    std::vector<TPrinted> Rows = Printed();
    ASSERT_EQ(Rows.size(), std::size(Expected));
    for (size_t I = 0; I < Rows.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Rows[I].Page, Expected[I].Page);
        EXPECT_EQ(Rows[I].Left, Expected[I].Left);
        EXPECT_EQ(Rows[I].Top, Expected[I].Top);
    }
}

// The objects on no band belong to the page: every new page shows them at
// their design place, after the overlay and before the page header.
TEST_F(BandEngine, EveryNewPageShowsTheOverlayThenTheLooseObjectsThenTheHeader) {
    AddBand(btOverlay, 500, 20, "Over");
    AddMemo("o", 30, 500, 60, 18, "O");
    AddMemo("loose", 40, 600, 60, 18, "L[PAGE#]");
    AddBand(btPageHeader, 10, 20, "PH");
    AddMemo("ph", 30, 10, 60, 18, "PH");
    AddBand(btMasterData, 40, 100, "Master", "30");
    AddMemo("m", 0, 40, 60, 18, "M");
    Prepare();
    ASSERT_GE(PageCount(), 3);
    std::vector<TPrinted> Rows = Printed();
    for (Integer P = 0; P < PageCount(); ++P) {
        SCOPED_TRACE(P);
        std::vector<TPrinted> OnPage;
        for (const TPrinted& R : Rows)
            if (R.Page == P) OnPage.push_back(R);
        ASSERT_GE(OnPage.size(), 3u);
        EXPECT_EQ(OnPage[0].Text, "O");
        EXPECT_EQ(OnPage[1].Text, "L" + IntToStr(P + 1));
        EXPECT_EQ(OnPage[1].Left, 40);
        EXPECT_EQ(OnPage[1].Top, 600);
        EXPECT_EQ(OnPage[2].Text, "PH");
    }
    EXPECT_EQ(Integer(Named("loose").size()), PageCount());
}

namespace {

// A memo that wants to be told of every printed object.
class THookMemo : public TfrMemoView {
public:
    std::vector<AnsiString>* Seen = nullptr;
    void OnHook(TfrView* View) override {
        if (Seen) Seen->push_back(View->Name);
    }
};

} // namespace

// Hook objects of a page are told of every memo the build prints, once and
// in print order; each build gathers them anew (the previous build's are
// gone), and a first pass prints nothing to tell of.
TEST_F(BandEngine, HookObjectsAreToldOfEveryPrintedMemoOnce) {
    AddBand(btMasterData, 40, 20, "Master", "3");
    AddMemo("a", 0, 40, 60, 18, "A[LINE#]");
    AddMemo("loose", 0, 600, 60, 18, "L");
    std::vector<AnsiString> Seen;
    for (bool TwoPass : {false, false, true}) {
        SCOPED_TRACE(TwoPass);
        // Preparing loads the template back: the hook is put in again.
        auto& Objects = Page->Objects;
        for (size_t I = 0; I < Objects.size(); ++I)
            if (Objects[I]->Name == "hook") {
                delete Objects[I];
                Objects.erase(Objects.begin() + Integer(I));
                break;
            }
        auto* Hook = new THookMemo;
        Hook->Name = "hook";
        Hook->SetBounds(100, 40, 60, 18);
        Hook->Memo->SetText("H");
        Hook->Flags = flWantHook;
        Hook->Seen = &Seen;
        Hook->ObjectPage = Page;
        Objects.push_back(Hook);
        Seen.clear();
        Report->TwoPass = TwoPass;
        Prepare();
        std::vector<AnsiString> Names;
        for (const TPrinted& R : Printed())
            Names.push_back(R.Name);
        EXPECT_EQ(Names.size(), 7u);
        EXPECT_EQ(Seen, Names);
    }
}

// A page shown only through a sub-report cannot break: its bands' new page
// and split flags are dropped, and all it shows plays on the one page.
TEST_F(BandEngine, APageShownOnlyAsASubReportKeepsNoBreaks) {
    AddBand(btMasterData, 40, 20, "Master", "1");
    AddSubReport("S", 200, 40, 100, 20, 1);
    TfrPage* Second = AddPage();
    AddBand(btMasterHeader, 20, 20, "IH", "", Second)->Flags |= flBandNewPageAfter | flBandBreaked;
    AddMemo("ih", 10, 20, 60, 18, "IH", Second);
    AddBand(btMasterData, 60, 20, "Inner", "3", Second)->Flags |= flBandNewPageAfter | flBandBreaked;
    AddMemo("i", 10, 60, 60, 18, "I[LINE#]", Second);
    AddBand(btMasterFooter, 100, 20, "IF", "", Second)->Flags |= flBandNewPageAfter | flBandBreaked;
    AddMemo("if", 10, 100, 60, 18, "IF", Second);
    Prepare();
    EXPECT_EQ(PageCount(), 1);
    EXPECT_EQ(Order(), Strings({"IH", "I1", "I2", "I3", "IF"}));
    std::vector<TPrinted> Rows = Printed();
    for (size_t I = 0; I < Rows.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Rows[I].Page, 0);
        EXPECT_EQ(Rows[I].Top, Page->TopMargin() + 20 * Integer(I));
    }
}

// A second design page printed to the previous one starts a prepared page
// of its own when the previous page was full, whether its one column was
// filled or a later page column was open; then its loose objects show.
TEST_F(BandEngine, AppendingOntoAFullPreviousPageStartsANewPage) {
    const struct {
        const char* Name;
        Integer Columns, Height, Rows;
        bool NewPage;
    } Cases[] = {{"room left", 1, 40, 2, false},
                 {"filled to its bottom", 1, 0, 1, true},
                 {"a later column open", 2, 40, 0, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TearDown();
        SetUp();
        Page->Columns = C.Columns;
        const Integer Height = C.Height ? C.Height : Room();
        const Integer Rows = C.Rows ? C.Rows : Room() / Height + 1;
        AddBand(btMasterData, 40, Height, "Master", IntToStr(Rows));
        AddMemo("A", 0, 40, 100, 18, "A");
        TfrPage* Second = AddPage();
        Second->PrintToPrevPage = 1;
        AddBand(btMasterData, 40, 20, "Master2", "1", Second);
        AddMemo("B", 0, 40, 100, 18, "B", Second);
        AddMemo("Z", 0, 600, 100, 18, "Z", Second);
        Prepare();
        EXPECT_EQ(Integer(TextsOf("A").size()), Rows);
        std::vector<TPrinted> B = Named("B");
        ASSERT_EQ(B.size(), 1u);
        if (C.NewPage) {
            EXPECT_EQ(PageCount(), 2);
            EXPECT_EQ(B[0].Page, 1);
            EXPECT_EQ(B[0].Top, Page->TopMargin());
            std::vector<TPrinted> Z = Named("Z");
            ASSERT_EQ(Z.size(), 1u);
            EXPECT_EQ(Z[0].Page, 1);
        } else {
            EXPECT_EQ(PageCount(), 1);
            EXPECT_EQ(B[0].Page, 0);
            EXPECT_EQ(B[0].Top, Page->TopMargin() + Rows * Height);
        }
    }
}

// Every prepared page is ended once, in page order, with its own index:
// with a page footer on every page, only on the last, none at all, in two
// passes, and when a second design page continues the first's last page.
TEST_F(BandEngine, EveryPreparedPageIsEndedOnceInPageOrder) {
    const struct {
        const char* Name;
        Word FooterFlags; // 0: no page footer
        bool TwoPass, Appended;
    } Cases[] = {{"no footer", 0, false, false},
                 {"footer on every page", flBandOnFirstPage | flBandOnLastPage, false, false},
                 {"footer not on the first", flBandOnLastPage, false, false},
                 {"two passes", flBandOnFirstPage | flBandOnLastPage, true, false},
                 {"appended, no footer", 0, false, true},
                 {"appended, footer", flBandOnFirstPage | flBandOnLastPage, false, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TearDown();
        SetUp();
        AddBand(btMasterData, 40, 100, "Master", "25");
        AddMemo("m", 0, 40, 60, 18, "M");
        if (C.FooterFlags) {
            AddBand(btPageFooter, 700, 20, "PF")->Flags = C.FooterFlags;
            AddMemo("pf", 0, 700, 60, 18, "F");
        }
        if (C.Appended) {
            TfrPage* Second = AddPage();
            Second->PrintToPrevPage = 1;
            AddBand(btMasterData, 40, 100, "Master2", "25", Second);
            AddMemo("n", 0, 40, 60, 18, "N", Second);
        }
        Report->TwoPass = C.TwoPass;
        std::vector<Integer> Ended;
        Report->OnEndPage = [&](Integer PageNo) { Ended.push_back(PageNo); };
        Prepare();
        Report->OnEndPage = nullptr;
        ASSERT_GE(PageCount(), 3);
        std::vector<Integer> Expected;
        // A first pass ends its pages too.
        if (C.TwoPass)
            for (Integer I = 0; I < PageCount(); ++I)
                Expected.push_back(I);
        for (Integer I = 0; I < PageCount(); ++I)
            Expected.push_back(I);
        EXPECT_EQ(Ended, Expected);
    }
}

// A band data source that names nothing gives the band no data set: the
// band is passed over, or a master band of a simple report takes the
// report's own data set; a source naming a component that is no report
// data set fails the build.
TEST_F(BandEngine, ABandSourceNamingNothingGivesTheBandNoDataSet) {
    const struct {
        const char* Source;
        bool ReportDataSet;
        TfrReportType Type;
        Integer Rows; // -1: the build fails
    } Cases[] = {{"NoSuchData", false, rtSimple, 0},
                 {"NoSuchData", true, rtSimple, 2},
                 {"Form.NoSuchData", true, rtSimple, 2},
                 {"Source1", false, rtSimple, -1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Source + AnsiString(C.ReportDataSet ? " with the report's" : ""));
        TearDown();
        SetUp();
        AddTable({{1, 1}});
        (new TDataSource(Owner.get()))->SetName("Source1");
        if (C.ReportDataSet) Report->Dataset = AddSubset("Rows", [] { return 2; });
        Report->ReportType = C.Type;
        AddBand(btReportTitle, 0, 20, "Title");
        AddMemo("t", 0, 0, 60, 18, "T");
        AddBand(btMasterData, 40, 20, "Master", C.Source);
        AddMemo("m", 0, 40, 60, 18, "M");
        if (C.Rows < 0) {
            EXPECT_FALSE(Report->PrepareReportPages());
            EXPECT_FALSE(Report->ErrorText.empty());
            EXPECT_EQ(PageCount(), 0);
            continue;
        }
        Prepare();
        EXPECT_EQ(TextsOf("t"), Strings({"T"}));
        EXPECT_EQ(Integer(TextsOf("m").size()), C.Rows);
    }
}

// The aggregate calls of the bands that show a data band's values are
// collected before anything is built: a call that cannot be read there
// stops the build with its error, before any band is shown.
TEST_F(BandEngine, AnAggregateThatCannotBeCollectedStopsTheBuild) {
    const struct {
        const char* Text;
        const char* Printed; // null: the build fails
    } Cases[] = {{"[SUM(1)]", "3"}, {"[SUM(1]", nullptr}, {"[COUNT(Master)] [SUM((1)]", nullptr}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        TearDown();
        SetUp();
        AddBand(btMasterData, 40, 20, "Master", "3");
        AddMemo("m", 0, 40, 60, 18, "M");
        AddBand(btMasterFooter, 80, 20, "Footer");
        AddMemo("f", 0, 80, 100, 18, C.Text);
        Integer Shown = 0;
        Report->OnBeginBand = [&](TObject*) { ++Shown; };
        const bool Ok = Report->PrepareReportPages();
        Report->OnBeginBand = nullptr;
        if (C.Printed) {
            EXPECT_TRUE(Ok) << Report->ErrorText;
            EXPECT_EQ(TextsOf("f"), Strings({C.Printed}));
            continue;
        }
        EXPECT_FALSE(Ok);
        EXPECT_FALSE(Report->ErrorText.empty());
        EXPECT_EQ(Shown, 0);
        EXPECT_EQ(PageCount(), 0);
    }
}

// A stop asked before the pages are built (here by a dialog page's script)
// builds no page: a page begun after it would be a blank sheet, as every
// band sees the stop and prints nothing.
TEST_F(DialogPages, AStopAskedBeforeThePagesBuildsNone) {
    Dialog = Pages->GetPage(0);
    Dialog->Objects.clear();
    delete Button;
    TfrPage* Second = AddPage();
    AddBand(btReportTitle, 0, 20, "Title2", "", Second);
    AddMemo("T2", 0, 0, 100, 18, "T2", Second);
    Report->ShowProgress = false;
    for (const char* Script : {"", "begin StopReport end"}) {
        SCOPED_TRACE(Script);
        Pages->GetPage(0)->Script->SetText(Script);
        EXPECT_TRUE(Report->PrepareReportPages()) << Report->ErrorText;
        EXPECT_EQ(TextsOf("T"), *Script ? Strings({}) : Strings({"T"}));
        EXPECT_EQ(TextsOf("T2"), *Script ? Strings({}) : Strings({"T2"}));
        EXPECT_EQ(PageCount(), *Script ? 0 : 2);
    }
}

// Two cross bands whose extents overlap: an object inside both goes with
// the first (the cross header), its x made relative to that band alone, so
// it prints once a row at its own place; the cross data's columns start
// right after the header.
TEST_F(BandEngine, AnObjectInTwoCrossBandsPrintsOnceWithTheFirst) {
    AddBand(btCrossHeader, 0, 0, "Head")->SetBounds(20, 0, 200, 300);
    AddBand(btCrossData, 0, 0, "Columns", "2")->SetBounds(20, 0, 260, 300);
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("Both", 100, 40, 20, 18, "B");
    AddMemo("Cell", 230, 40, 20, 18, "C[COLUMN#]");
    AddMemo("N", 0, 40, 10, 18, "n");
    Prepare();
    std::vector<TPrinted> Both = Named("Both");
    ASSERT_EQ(Both.size(), 2u);
    for (const TPrinted& R : Both)
        EXPECT_EQ(R.Left, 100);
    EXPECT_EQ(Both[1].Top - Both[0].Top, 20);
    EXPECT_EQ(TextsOf("Cell"), Strings({"C1", "C2", "C1", "C2"}));
    std::vector<TPrinted> Cells = Named("Cell");
    ASSERT_EQ(Cells.size(), 4u);
    for (size_t I = 0; I < Cells.size(); ++I)
        EXPECT_EQ(Cells[I].Left, 220 + 210 + 260 * Integer(I % 2)) << I;
    EXPECT_EQ(TextsOf("N").size(), 2u);
}

// The page header shows on the first page only when it is marked for it;
// on every later page always.
TEST_F(BandEngine, ThePageHeaderShowsOnTheFirstPageOnlyWhenMarked) {
    AddBand(btPageHeader, 0, 20, "PH");
    AddMemo("ph", 0, 0, 100, 18, "P[PAGE#]");
    AddBand(btMasterData, 40, 20, "Master", "80");
    AddMemo("M", 0, 40, 100, 18, "M");
    for (bool First : {false, true}) {
        SCOPED_TRACE(First);
        BandNamed("PH")->Flags = First ? flBandOnFirstPage : 0;
        Prepare();
        ASSERT_EQ(PageCount(), 2);
        EXPECT_EQ(TextsOf("ph"), First ? Strings({"P1", "P2"}) : Strings({"P2"}));
        for (const TPrinted& R : Named("ph"))
            EXPECT_EQ(R.Top, Page->TopMargin()) << R.Page;
    }
}

// The third level of the data loop: the subdetail's header, rows and footer
// for every detail row, each footer summing its own rows, and the detail
// footer counting the detail rows of its master row.
TEST_F(BandEngine, TheSubdetailLevelShowsItsHeaderRowsAndFooterForEveryDetailRow) {
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("m", 0, 40, 100, 18, "M[LINE#]");
    AddBand(btDetailHeader, 80, 20, "DH");
    AddMemo("dh", 0, 80, 100, 18, "dh");
    AddBand(btDetailData, 120, 20, "Detail", "2");
    AddMemo("d", 0, 120, 100, 18, "D[LINE#]");
    AddBand(btSubDetailHeader, 160, 20, "SH");
    AddMemo("sh", 0, 160, 100, 18, "sh");
    AddBand(btSubDetailData, 200, 20, "Sub", "3");
    AddMemo("s", 0, 200, 100, 18, "S[LINE#]");
    AddBand(btSubDetailFooter, 240, 20, "SF");
    AddMemo("sf", 0, 240, 100, 18, "sf[SUM([LINE#])]");
    AddBand(btDetailFooter, 280, 20, "DF");
    AddMemo("df", 0, 280, 100, 18, "df[COUNT(Detail)]");
    Prepare();
    const std::vector<AnsiString> Detail = Strings({"sh", "S1", "S2", "S3", "sf6"});
    std::vector<AnsiString> Expected;
    for (const char* M : {"M1", "M2"}) {
        Expected.push_back(M);
        Expected.push_back("dh");
        for (const char* D : {"D1", "D2"}) {
            Expected.push_back(D);
            Expected.insert(Expected.end(), Detail.begin(), Detail.end());
        }
        Expected.push_back("df2");
    }
    EXPECT_EQ(Order(), Expected);
}

// The build starts afresh: the report can be built again, the dictionary's
// cached field lookups are forgotten, and a page kept out of the last build
// (shown only as a sub-report) is built on its own unless a sub-report
// shows it this time.
TEST_F(BandEngine, TheBuildStartsRebuildableWithAnEmptyCacheAndEveryPageItsOwn) {
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("T", 0, 0, 100, 18, "T");
    Report->Rebuildable = false;
    Report->Dictionary->AddCacheItem("Stale", nullptr, "X");
    Page->SkipPage = true;
    bool StaleSeen = true, RebuildableSeen = false;
    Report->OnBeginBand = [&](TObject*) {
        Integer Index;
        StaleSeen = Report->Dictionary->Cache->Find("Stale", Index);
        RebuildableSeen = Report->Rebuildable;
    };
    Prepare();
    Report->OnBeginBand = nullptr;
    EXPECT_FALSE(StaleSeen);
    EXPECT_TRUE(RebuildableSeen);
    EXPECT_TRUE(Report->Rebuildable);
    EXPECT_EQ(TextsOf("T"), Strings({"T"}));
}

// Progress is told the page being filled at the start of every round and
// the page count after every design page, and once more after the round.
TEST_F(BandEngine, ProgressIsToldEveryPageOfTheRound) {
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("T", 0, 0, 100, 18, "T");
    for (Integer I = 0; I < 2; ++I) {
        TfrPage* P = AddPage();
        AddBand(btReportTitle, 0, 20, "Title" + IntToStr(I), "", P);
        AddMemo("T" + IntToStr(I), 0, 0, 100, 18, "T", P);
    }
    std::vector<Integer> Told;
    Report->OnProgress = [&](Integer N) { Told.push_back(N); };
    Prepare();
    Report->OnProgress = nullptr;
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(Told, (std::vector<Integer>{1, 1, 2, 3, 3}));
}

// A field named through an alias the dictionary cannot resolve by itself
// binds to the band's data set only when the report asks for the default
// data set's name.
TEST_F(BandEngine, AnAliasedFieldBindsToTheBandsDataSetOnlyWhenAsked) {
    TfrDBDataSet* Data = AddTable({{1, 10}});
    AddBand(btMasterData, 40, 20, "Master", "Data1");
    AddMemo("M", 0, 40, 100, 18, "[Amount]");
    for (bool Use : {false, true}) {
        SCOPED_TRACE(Use);
        Report->Dictionary->FieldAliases->SetVariable("N", "Amount");
        Report->UseDefaultDataSetName = Use;
        TDataSet* Bound = reinterpret_cast<TDataSet*>(1);
        AnsiString Field = "?";
        // Looked at when the page starts: the fields are bound, no band shown.
        Report->OnBeginPage = [&](Integer) {
            TfrView* V = Pages->GetPage(0)->FindObject("M");
            Bound = V->BlobDataSet;
            Field = V->BlobFieldName;
        };
        Report->PrepareReportPages();
        Report->OnBeginPage = nullptr;
        EXPECT_EQ(Bound, Use ? Data->GetDataSet() : nullptr);
        EXPECT_EQ(Field, Use ? "N" : "");
    }
    Report->UseDefaultDataSetName = false;
}

// LINE# counts the rows of the group, LINETHROUGH# and CURRENT# those of
// the data band across groups.
TEST_F(BandEngine, LineNumbersAcrossAGroupBreak) {
    AddTable({{1, 1}, {1, 2}, {2, 3}});
    AddBand(btGroupHeader, 20, 20, "G", "[Table1.G]");
    AddBand(btMasterData, 60, 20, "Master", "Data1");
    AddMemo("d", 0, 60, 200, 18, "[LINE#]/[LINETHROUGH#]/[CURRENT#]");
    AddBand(btGroupFooter, 100, 20, "GF");
    Prepare();
    EXPECT_EQ(TextsOf("d"), Strings({"1/1/1", "2/2/2", "1/3/3"}));
}

// CURRENT# counts the rows shown at every level of the data loop, from 1
// in the pass that prints, whether or not a first pass counted them before.
TEST_F(BandEngine, CurrentCountsTheRowsOfEveryLevel) {
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("m", 0, 40, 100, 18, "M[CURRENT#]");
    AddBand(btDetailData, 80, 20, "Detail", "2");
    AddMemo("d", 0, 80, 100, 18, "D[CURRENT#]");
    for (bool TwoPass : {false, true}) {
        SCOPED_TRACE(TwoPass);
        Report->TwoPass = TwoPass;
        Prepare();
        EXPECT_EQ(Order(), Strings({"M1", "D1", "D2", "M4", "D4", "D5"}));
    }
}

// Only a dialog page's form takes a modal result: assigned on a report
// page it does nothing, and no value of that name is made.
TEST_F(BandEngine, AModalResultOnAReportPageDoesNothing) {
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("T", 0, 0, 100, 18, "T");
    Page->Script->SetText("begin ModalResult := 2 end");
    Prepare();
    EXPECT_EQ(TextsOf("T"), Strings({"T"}));
    EXPECT_EQ(frLibraryValues()->IndexOf("ModalResult"), -1);
    EXPECT_EQ(frLibraryValues()->IndexOf("MODALRESULT"), -1);
    EXPECT_FALSE(Report->DialogCancelled);
}

// The empty check of a page: a data set failing there counts as empty, and
// the page prints nothing.
TEST_F(BandEngine, AMasterThatFailsTheEmptyCheckLeavesThePageEmpty) {
    class TFailing : public TSubset {
    public:
        using TSubset::TSubset;
        bool Fail = false;
        void First() override {
            if (Fail) throw Exception("no records");
            TSubset::First();
        }
    };
    auto* D = new TFailing(Owner.get());
    D->SetName("Failing");
    D->Rows = [] { return 2; };
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("T", 0, 0, 100, 18, "T");
    AddBand(btMasterData, 40, 20, "Master", "Failing");
    AddMemo("M", 0, 40, 100, 18, "M");
    Report->PrintIfEmpty = false;
    for (bool Fail : {false, true}) {
        SCOPED_TRACE(Fail);
        D->Fail = Fail;
        EXPECT_TRUE(Report->PrepareReportPages()) << Report->ErrorText;
        EXPECT_EQ(PageCount(), Fail ? 0 : 1);
        EXPECT_EQ(TextsOf("M").size(), Fail ? 0u : 2u);
    }
    Report->PrintIfEmpty = true;
}

// An empty page printed to the previous one still takes its place in the
// row of pages: a third page printed to the previous continues the first.
TEST_F(BandEngine, AnEmptyPageBetweenTwoAppendedOnesKeepsThePlace) {
    AddSubset("Empty", [] { return 0; });
    AddBand(btReportTitle, 0, 20, "Title");
    AddMemo("A", 0, 0, 100, 18, "A");
    TfrPage* Second = AddPage();
    Second->PrintToPrevPage = 1;
    AddBand(btMasterData, 40, 20, "Master2", "Empty", Second);
    AddMemo("B", 0, 40, 100, 18, "B", Second);
    TfrPage* Third = AddPage();
    Third->PrintToPrevPage = 1;
    AddBand(btReportTitle, 0, 20, "Title3", "", Third);
    AddMemo("C", 0, 0, 100, 18, "C[PAGE#]", Third);
    Report->PrintIfEmpty = false;
    Prepare();
    Report->PrintIfEmpty = true;
    EXPECT_EQ(PageCount(), 1);
    EXPECT_TRUE(TextsOf("B").empty());
    EXPECT_EQ(TextsOf("C"), Strings({"C1"}));
    std::vector<TPrinted> A = Named("A"), C = Named("C");
    ASSERT_EQ(A.size(), 1u);
    ASSERT_EQ(C.size(), 1u);
    EXPECT_EQ(C[0].Page, A[0].Page);
    EXPECT_EQ(C[0].Top, A[0].Top + 20);
}

// A page printed to the previous one after that page showed its footer
// continues that page below its last band and keeps above the footer; its
// rows go on on a new page.
TEST_F(BandEngine, APageAppendedAfterAFooterStopsAboveIt) {
    AddBand(btMasterData, 40, 20, "Master", "1");
    AddMemo("A", 0, 40, 100, 18, "A");
    AddBand(btPageFooter, 200, 100, "PF")->Flags = flBandOnFirstPage | flBandOnLastPage;
    AddMemo("pf", 0, 200, 100, 18, "F");
    TfrPage* Second = AddPage();
    Second->PrintToPrevPage = 1;
    AddBand(btMasterData, 40, 20, "Master2", "80", Second);
    AddMemo("r", 0, 40, 100, 18, "r", Second);
    Prepare();
    std::vector<TPrinted> Footer = Named("pf");
    ASSERT_FALSE(Footer.empty());
    EXPECT_EQ(Footer[0].Top, Page->BottomMargin() - 100);
    std::vector<TPrinted> A = Named("A"), Rows = Named("r");
    ASSERT_EQ(A.size(), 1u);
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows[0].Page, A[0].Page);
    EXPECT_EQ(Rows[0].Top, A[0].Top + 20);
    Integer OnFirst = 0;
    for (const TPrinted& R : Rows)
        if (R.Page == Footer[0].Page) {
            ++OnFirst;
            EXPECT_LE(R.Top + 20, Footer[0].Top);
        }
    EXPECT_GT(OnFirst, 0);
    EXPECT_GT(PageCount(), 1);
}

// Every report page binds its fields and collects its aggregates, even
// after a call on an earlier page failed (no page is built then).
TEST_F(BandEngine, EveryPageBindsItsFieldsEvenAfterAFailureOnAnEarlierOne) {
    AddTable({{1, 10}});
    AddBand(btMasterData, 40, 20, "Master", "3");
    AddBand(btMasterFooter, 80, 20, "Footer");
    AddMemo("First", 0, 80, 100, 18, "[SUM(1]");
    TfrPage* Second = AddPage();
    AddBand(btMasterData, 40, 20, "Master2", "Data1", Second);
    AddMemo("Later", 0, 40, 100, 18, "[Table1.N]", Second);
    Integer Shown = 0;
    bool Bound = false;
    Report->OnBeginBand = [&](TObject*) { ++Shown; };
    // The dictionary keeps the fields it bound until the next build.
    Report->OnEndDoc = [&] {
        Integer Index;
        Bound = Report->Dictionary->Cache->Find("Table1.N", Index);
    };
    EXPECT_FALSE(Report->PrepareReportPages());
    Report->OnBeginBand = nullptr;
    Report->OnEndDoc = nullptr;
    EXPECT_FALSE(Report->ErrorText.empty());
    EXPECT_TRUE(Bound);
    EXPECT_EQ(Shown, 0);
    EXPECT_EQ(PageCount(), 0);
}

// A sub-report's rows count as the main page's do: LINE# starts again with
// every showing, LINETHROUGH# and CURRENT# go on across them.
TEST_F(BandEngine, ASubReportsRowsCountLinesAcrossItsShowings) {
    AddBand(btMasterData, 40, 40, "Master", "2");
    AddSubReport("S", 200, 40, 200, 40, 1);
    TfrPage* Second = AddPage();
    AddBand(btMasterData, 40, 20, "Inner", "2", Second);
    AddMemo("I", 10, 40, 150, 18, "[LINE#]/[LINETHROUGH#]/[CURRENT#]", Second);
    Prepare();
    EXPECT_EQ(TextsOf("I"), Strings({"1/1/1", "2/2/2", "1/3/3", "2/4/4"}));
}
