// Showing one band: stretching, moving whole or splitting over pages, band
// columns, aggregates, and the breaks a band script asks for.
#include "report/engine/frBandEngine.h"

#include "ReportBuildSupport.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

class BandOutput : public ReportBuild {
protected:
    void AddTable(const std::vector<Integer>& Values) {
        auto* T = new TArrayDataSet(Owner.get());
        T->SetName("Table1");
        T->GetFieldDefs()->Add("N", ftInteger);
        for (Integer V : Values)
            T->AddRow({V});
        auto* S = new TDataSource(Owner.get());
        S->SetDataSet(T);
        auto* D = new TfrDBDataSet(Owner.get());
        D->SetName("Data1");
        D->SetDataSource(S);
    }
    static AnsiString Lines(Integer Count) {
        AnsiString Text;
        for (Integer I = 0; I < Count; ++I)
            Text += (I ? "\r\n" : "") + AnsiString("a");
        return Text;
    }
    static Integer CountA(const std::vector<TPrinted>& Rows) {
        Integer N = 0;
        for (const TPrinted& R : Rows)
            N += Integer(std::count(R.Text.begin(), R.Text.end(), 'a'));
        return N;
    }
    // A title that leaves Left pixels of the first page.
    void LeaveRoom(Integer Left) {
        const Integer Room = Page->BottomMargin() - Page->TopMargin();
        AddBand(btReportTitle, 0, Room - Left, "Title");
    }
};

} // namespace

TEST_F(BandOutput, AStretchedBandMovesWholeOrSplitsWhenBreaked) {
    for (bool Breaked : {false, true}) {
        SCOPED_TRACE(Breaked);
        Page->Clear();
        LeaveRoom(200);
        TfrBandView* B = AddBand(btMasterData, 900, 20, "Master", "1");
        B->Flags = flStretched | (Breaked ? flBandBreaked : 0);
        TfrMemoView* M = AddMemo("Text", 0, 900, 200, 20, Lines(25));
        M->Flags = flStretched;
        Prepare();
        std::vector<TPrinted> Rows = Named("Text");
        EXPECT_EQ(CountA(Rows), 25);
        ASSERT_FALSE(Rows.empty());
        if (!Breaked) {
            ASSERT_EQ(Rows.size(), 1u);
            EXPECT_EQ(Rows[0].Page, 1);
            EXPECT_EQ(Rows[0].Top, Page->TopMargin());
            EXPECT_GT(Rows[0].Height, 200);
        } else {
            ASSERT_EQ(Rows.size(), 2u);
            EXPECT_EQ(Rows[0].Page, 0);
            EXPECT_EQ(Rows[1].Page, 1);
            EXPECT_EQ(Rows[1].Top, Page->TopMargin());
            EXPECT_LE(Rows[0].Top + Rows[0].Height, Page->BottomMargin());
        }
    }
}

TEST_F(BandOutput, ABandTallerThanAPageSplitsWithoutBreaked) {
    TfrBandView* B = AddBand(btMasterData, 40, 20, "Master", "1");
    B->Flags = flStretched;
    TfrMemoView* M = AddMemo("Text", 0, 40, 200, 20, Lines(150));
    M->Flags = flStretched;
    Prepare();
    std::vector<TPrinted> Rows = Named("Text");
    EXPECT_GE(PageCount(), 2);
    EXPECT_GE(Rows.size(), 2u);
    EXPECT_EQ(CountA(Rows), 150);
}

TEST_F(BandOutput, AnObjectThatCannotStretchAndIsTallerThanAPageIsPrintedOnceClipped) {
    // The band as tall as its picture: taller than a page, so it is split.
    AddBand(btMasterData, 40, 3000, "Master", "1");
    auto* Picture = new TfrPictureView;
    Picture->Name = "Tall";
    Picture->SetBounds(10, 40, 50, 3000);
    Picture->ObjectPage = Page;
    Page->Objects.push_back(Picture);
    AddMemo("After", 100, 40, 100, 18, "x");
    Prepare();
    EXPECT_LE(PageCount(), 4);
    EXPECT_EQ(Named("Tall").size(), 1u);
    EXPECT_EQ(Named("After").size(), 1u);
}

TEST_F(BandOutput, BandColumnsStandSideBySideAndTheFourthRecordBelow) {
    TfrBandView* B = AddBand(btMasterData, 40, 20, "Master", "4");
    B->Columns = 3;
    B->ColumnWidth = 100;
    B->ColumnGap = 10;
    B->NewColumnAfter = 1;
    AddMemo("M", 5, 40, 90, 18, "[LINE#]");
    AddBand(btMasterFooter, 80, 20, "Foot");
    AddMemo("F", 0, 80, 90, 18, "end");
    Prepare();
    std::vector<TPrinted> Rows = Named("M");
    ASSERT_EQ(Rows.size(), 4u);
    const Integer Y = Page->TopMargin();
    const std::pair<Integer, Integer> Expected[] = {{5, Y}, {115, Y}, {225, Y}, {5, Y + 20}};
    for (size_t I = 0; I < 4; ++I) {
        EXPECT_EQ(Rows[I].Left, Expected[I].first) << I;
        EXPECT_EQ(Rows[I].Top, Expected[I].second) << I;
    }
    // The row of columns is closed before the next band.
    std::vector<TPrinted> Foot = Named("F");
    ASSERT_EQ(Foot.size(), 1u);
    EXPECT_EQ(Foot[0].Top, Y + 40);
}

TEST_F(BandOutput, AggregatesOfTheMasterFooterAndTheSummary) {
    struct TCase {
        std::vector<Integer> Values;
        const char* Expected; // SUM MIN MAX AVG COUNT
    };
    const TCase Cases[] = {
        {{-5, -3, -7}, "-15 -7 -3 -5 3"},
        {{4, 2}, "6 2 4 3 2"},
        {{}, "0 0 0 0 0"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Expected);
        TearDown();
        SetUp();
        AddTable(C.Values);
        AddBand(btMasterData, 40, 20, "Master", "Data1");
        AddBand(btReportSummary, 80, 20, "Summary");
        AddMemo("S", 0, 80, 300, 18,
                "[SUM([Table1.N])] [MIN([Table1.N])] [MAX([Table1.N])] [AVG([Table1.N])] [COUNT()]");
        Prepare();
        EXPECT_EQ(TextsOf("S"), std::vector<AnsiString>{C.Expected});
    }
}

TEST_F(BandOutput, CountTakesInvisibleRowsOnlyWithTheAllRowsFlag) {
    TfrBandView* B = AddBand(btMasterData, 40, 20, "Master", "4");
    B->Script->SetText("Master.Visible := [LINE#] <> 2");
    AddMemo("M", 0, 40, 100, 18, "[LINE#]");
    AddBand(btMasterFooter, 80, 20, "Foot");
    AddMemo("F", 0, 80, 300, 18, "[COUNT(Master)] [COUNT(Master,1)] [SUM([LINE#],Master,1)]");
    Prepare();
    EXPECT_EQ(TextsOf("M"), (std::vector<AnsiString>{"1", "3", "4"}));
    EXPECT_EQ(TextsOf("F"), (std::vector<AnsiString>{"3 4 10"}));
}

TEST_F(BandOutput, APageFooterShownAsItsPageEndsSumsThatPagesRows) {
    AddBand(btMasterData, 40, 300, "Master", "5");
    TfrBandView* F = AddBand(btPageFooter, 700, 20, "Footer");
    F->Flags |= flBandOnFirstPage | flBandOnLastPage;
    AddMemo("F", 0, 700, 100, 18, "[SUM([LINE#])]");
    Prepare();
    const Integer PerPage = (Page->BottomMargin() - 20 - Page->TopMargin()) / 300;
    ASSERT_GE(PerPage, 1);
    ASSERT_LT(PerPage, 5);
    std::vector<AnsiString> Texts = TextsOf("F");
    ASSERT_EQ(Integer(Texts.size()), PageCount());
    EXPECT_EQ(Texts.front(), IntToStr(PerPage * (PerPage + 1) / 2));
    // Each footer is shown while its page is the last one, and resets.
    EXPECT_EQ(Texts.back(), IntToStr(15 - PerPage * (PerPage + 1) / 2));
}

TEST_F(BandOutput, AScriptThatSetsCurYAndAsksForANewPagePlacesTheBandThere) {
    TfrBandView* B = AddBand(btMasterData, 40, 20, "Master", "3");
    B->Script->SetText("if [LINE#] = 2 then begin NewPage(0); CurY := 300 end");
    AddMemo("M", 0, 40, 100, 18, "[LINE#]");
    Prepare();
    std::vector<TPrinted> Rows = Named("M");
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[0].Page, 0);
    EXPECT_EQ(Rows[1].Page, 1);
    EXPECT_EQ(Rows[1].Top, 300);
    EXPECT_EQ(Rows[2].Top, 320);
}

// A position a script sets is held to the bounds of a template's geometry:
// one beyond them ends the build with an error that says so, never a band
// placed where its height no longer adds up.
TEST_F(BandOutput, ACurYBeyondThePageBoundsIsRefused) {
    const struct {
        const char* Assignment;
        bool Refused;
    } Cases[] = {
        {"CurY := 2147483647", true},
        {"CurY := -2147483648", true},
        {"cury := 16384", true},
        {"CurY := 1000000 * 1000000", true},
        {"if [LINE#] = 2 then begin NewPage(0); CurY := 16384 end", true},
        {"CurY := 16383", false},
        {"if [LINE#] = 2 then CurY := 300", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Assignment);
        Page->Clear();
        AddBand(btMasterData, 40, 20, "Master", "3")->Script->SetText(C.Assignment);
        AddMemo("M", 0, 40, 100, 18, "[LINE#]");
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        EXPECT_EQ(Built, !C.Refused) << Report->ErrorText.substr(0, 300);
        EXPECT_EQ(Report->ErrorText.find("CurY") != AnsiString::npos &&
                      Report->ErrorText.find("is out of range: positions and sizes lie between -16383 and "
                                             "16383") != AnsiString::npos,
                  C.Refused)
            << Report->ErrorText.substr(0, 300);
        if (!C.Refused) {
            EXPECT_EQ(Named("M").size(), 3u);
        }
    }
}

// A script may set a position up to the bounds, and the band adds its own
// place to it: the object's place on the page is held to the bounds the
// page reader holds, so every page a build writes reads back, and a place
// beyond them ends the build with an error that names it.
TEST_F(BandOutput, APlaceBeyondWhatThePageReaderHoldsIsRefusedEveryPageWrittenReadsBack) {
    // The band stands at the top margin; its objects' places are relative to it.
    const Integer Band = Page->TopMargin();
    ASSERT_GT(Band, 0);
    const struct {
        AnsiString Assignment;
        Integer Refused; // the place named in the refusal; 0: built
    } Cases[] = {
        {"M.Top := 16383", Band + 16383},
        {"M.Top := " + IntToStr(16384 - Band), 16384},
        {"M.Top := " + IntToStr(16383 - Band), 0},
        {"M.Top := -16383", 0},
        {"M.Left := 16383", 0},
        {"Master.Height := 16383; M.BandAlign := 5; M.Height := 5", 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Assignment);
        Page->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1")->Script->SetText("begin " + C.Assignment + " end");
        AddMemo("M", 0, 40, 100, 18, "text");
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        EXPECT_EQ(Built, C.Refused == 0) << Report->ErrorText.substr(0, 300);
        if (C.Refused) {
            EXPECT_NE(
                Report->ErrorText.find("Top " + IntToStr(C.Refused) +
                                       " (as placed on the page) is out of range: positions and sizes lie "
                                       "between -16383 and 16383"),
                AnsiString::npos)
                << Report->ErrorText.substr(0, 300);
            EXPECT_NE(Report->ErrorText.find("Object: M\r"), AnsiString::npos) << Report->ErrorText;
            continue;
        }
        std::vector<TPrinted> Rows;
        EXPECT_NO_THROW(Rows = Named("M"));
        EXPECT_EQ(Rows.size(), 1u);
    }
}

// What the program's own before-print handler sets directly is held to the
// same bounds as what a script sets: a frame width or a memo's spacing no
// page reader would take back ends the build with an error that names the
// object, and nothing is written; within the bounds, every page written
// reads back. A line and a picture (the base object's writing) as a memo.
TEST_F(BandOutput, AFrameWidthOrSpacingAPageCannotHoldIsRefusedWhenThePageIsWritten) {
    const struct {
        const char* Name;
        const char* Object;
        std::function<void(TfrView*)> Set;
        bool Refused;
    } Cases[] = {
        {"a memo's frame 20,000 wide", "M", [](TfrView* V) { V->FrameWidth = 20000; }, true},
        {"a memo's frame -16,384 wide", "M", [](TfrView* V) { V->FrameWidth = -16384; }, true},
        {"a memo's frame of no width", "M", [](TfrView* V) { V->FrameWidth = std::nanf(""); }, true},
        {"a memo's line spacing of 2^20", "M",
         [](TfrView* V) { static_cast<TfrMemoView*>(V)->LineSpacing = 1 << 20; }, true},
        {"a line's frame 100,000 wide", "L", [](TfrView* V) { V->FrameWidth = 100000; }, true},
        {"a memo's frame 16,383 wide", "M", [](TfrView* V) { V->FrameWidth = 16383; }, false},
        {"a line's frame 2.5 wide", "L", [](TfrView* V) { V->FrameWidth = 2.5f; }, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Page->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1");
        AddMemo("M", 0, 40, 100, 18, "text");
        auto* Line = new TfrLineView;
        Line->Name = "L";
        Line->SetBounds(120, 40, 100, 0);
        Line->ObjectPage = Page;
        Page->Objects.push_back(Line);
        const AnsiString Object = C.Object;
        const auto Set = C.Set;
        Report->OnBeforePrint = [Object, Set](TStringList*, TfrView* View) {
            if (View->Name == Object) Set(View);
        };
        const bool Built = Report->PrepareReportPages();
        Report->OnBeforePrint = TEnterRectEvent();
        Page = Pages->GetPage(0);
        const AnsiString& E = Report->ErrorText;
        EXPECT_EQ(Built, !C.Refused) << E.substr(0, 300);
        if (C.Refused) {
            EXPECT_NE(E.find("The frame width or spacing of " + Object +
                             " is out of range: positions and sizes lie between -16383 and 16383"),
                      AnsiString::npos)
                << E.substr(0, 300);
            continue;
        }
        // Every page written reads back, the object with it.
        std::vector<TPrinted> Rows;
        EXPECT_NO_THROW(Rows = Named(Object));
        EXPECT_EQ(Rows.size(), 1u);
    }
}

TEST_F(BandOutput, TheSummaryMayUseTheColumnFootersRoom) {
    const Integer Room = Page->BottomMargin() - Page->TopMargin();
    AddBand(btReportTitle, 0, Room - 55, "Title");
    AddBand(btColumnFooter, 800, 30, "ColFoot");
    AddMemo("CF", 0, 800, 100, 18, "cf");
    AddBand(btReportSummary, 900, 25, "Summary");
    AddMemo("S", 0, 900, 100, 18, "sum");
    Prepare();
    // 25 left after the column footer: the summary fits only in its room.
    EXPECT_EQ(PageCount(), 1);
    EXPECT_EQ(TextsOf("S").size(), 1u);
}

TEST_F(BandOutput, HeadersTallerTogetherThanAPageDoNotAskForPageAfterPage) {
    const Integer Room = Page->BottomMargin() - Page->TopMargin();
    AddBand(btPageHeader, 0, Room - 10, "Head");
    AddMemo("H", 0, 0, 100, 18, "head");
    AddBand(btColumnHeader, Room, 30, "Columns");
    AddMemo("C", 0, Room, 100, 18, "columns");
    AddBand(btMasterData, Room + 100, 200, "Master", "3");
    AddMemo("M", 0, Room + 100, 100, 18, "[LINE#]");
    Prepare();
    EXPECT_EQ(TextsOf("M"), (std::vector<AnsiString>{"1", "2", "3"}));
    // At most a page per record after the first page the headers fill.
    EXPECT_LE(PageCount(), 5);
}

TEST_F(BandOutput, CrossColumnsThatDoNotFitContinueOnTheNextPageAtTheSameHeight) {
    TfrBandView* PH = AddBand(btPageHeader, 0, 20, "PH");
    PH->Flags |= flBandOnFirstPage;
    AddMemo("Head", 0, 0, 60, 18, "head");
    TfrBandView* Cross = AddBand(btCrossData, 0, 0, "Columns", "5");
    Cross->SetBounds(100, 0, 150, 300);
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("Cell", 110, 40, 100, 18, "[COLUMN#]:[LINE#]");
    Prepare();
    // Columns at 100, 250, 400, 550 fit the page; the fifth goes on.
    const Integer PerPage = (Page->RightMargin() - 100) / 150;
    ASSERT_EQ(PerPage, 4);
    EXPECT_EQ(PageCount(), 2);
    std::vector<TPrinted> Cells = Named("Cell");
    ASSERT_EQ(Cells.size(), 10u);
    const Integer Y = Page->TopMargin() + 20;
    size_t At = 0;
    for (Integer Row = 0; Row < 2; ++Row)
        for (Integer Col = 0; Col < 5; ++Col) {
            // Printed in page order: the fifth columns follow on the second page.
            const size_t Index = Col < 4 ? size_t(Row * 4 + Col) : size_t(8 + Row);
            const TPrinted& C = Cells[Index];
            SCOPED_TRACE(++At);
            EXPECT_EQ(C.Text, IntToStr(Col + 1) + ":" + IntToStr(Row + 1));
            EXPECT_EQ(C.Page, Col < 4 ? 0 : 1);
            EXPECT_EQ(C.Left, Col < 4 ? 110 + 150 * Col : Page->LeftMargin() + 10);
            EXPECT_EQ(C.Top, Y + 20 * Row);
        }
    // The page the columns went on to has its header.
    EXPECT_EQ(Named("Head").size(), 2u);
}

// The cross data band's "band=data set;" list gives each named band of
// types 4 to 21 (any case) the columns of its own data set; a band it does
// not name has none, nor has a summary.
TEST_F(BandOutput, CrossDataSourceListsGiveBandsTheirOwnColumns) {
    struct TCase {
        const char* Source;
        std::vector<AnsiString> Cells, Totals;
    } Cases[] = {
        {"Master=3;Foot=2;", {"1:1", "2:1", "3:1", "1:2", "2:2", "3:2"}, {"S1", "S2"}},
        {"master=1;", {"1:1", "1:2"}, {}},
        {"Nobody=4;FOOT=1;Master=2;Summary=2;", {"1:1", "2:1", "1:2", "2:2"}, {"S1"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Source);
        TearDown();
        SetUp();
        TfrBandView* Cross = AddBand(btCrossData, 0, 0, "Columns", C.Source);
        Cross->SetBounds(300, 0, 100, 300);
        AddBand(btMasterData, 40, 20, "Master", "2");
        AddMemo("Cell", 310, 40, 80, 18, "[COLUMN#]:[LINE#]");
        AddBand(btMasterFooter, 80, 20, "Foot");
        AddMemo("Total", 310, 80, 80, 18, "S[COLUMN#]");
        AddBand(btReportSummary, 120, 20, "Summary");
        AddMemo("Never", 310, 120, 80, 18, "N");
        Prepare();
        EXPECT_EQ(TextsOf("Cell"), C.Cells);
        EXPECT_EQ(TextsOf("Total"), C.Totals);
        EXPECT_TRUE(TextsOf("Never").empty());
        std::vector<TPrinted> Cells = Named("Cell");
        for (size_t I = 0; I < Cells.size(); ++I)
            EXPECT_EQ(Cells[I].Left, 310 + 100 * Integer(I % (C.Cells.size() / 2)));
    }
}

// Each cross column sums into its own copy of the footer's aggregates.
TEST_F(BandOutput, CrossColumnsAggregateInCopiesOfTheirOwn) {
    TfrBandView* Cross = AddBand(btCrossData, 0, 0, "Columns", "Master=3;Foot=3;");
    Cross->SetBounds(300, 0, 100, 300);
    AddBand(btMasterData, 40, 20, "Master", "4");
    AddMemo("Cell", 310, 40, 80, 18, "[COLUMN# * LINE#]");
    AddBand(btMasterFooter, 80, 20, "Foot");
    AddMemo("Sum", 310, 80, 80, 18, "[SUM(COLUMN# * LINE#)]/[COUNT()]/[MAX(COLUMN# * LINE#)]");
    Prepare();
    EXPECT_EQ(TextsOf("Cell").size(), 12u);
    EXPECT_EQ(TextsOf("Sum"), (std::vector<AnsiString>{"10/4/4", "20/4/8", "30/4/12"}));
}

// A column sums only the rows that reached it, and its average is over
// the rows; the footer's objects outside the columns sum once per row.
TEST_F(BandOutput, CrossColumnAggregatesCountRowsOnceAndLeaveColumnsNoRowReached) {
    TfrBandView* Cross = AddBand(btCrossData, 0, 0, "Columns", "Master=2;Foot=3;");
    Cross->SetBounds(300, 0, 100, 300);
    AddBand(btMasterData, 40, 20, "Master", "4");
    AddMemo("Cell", 310, 40, 80, 18, "[COLUMN# * LINE#]");
    AddBand(btMasterFooter, 80, 20, "Foot");
    AddMemo("Sum", 310, 80, 80, 18, "[SUM(COLUMN# * LINE#)]/[COUNT()]/[AVG(COLUMN# * LINE#)]");
    AddMemo("Total", 0, 80, 80, 18, "[SUM(LINE#)]/[COUNT()]/[AVG(LINE#)]/[MAX(LINE#)]");
    Prepare();
    EXPECT_EQ(TextsOf("Cell").size(), 8u);
    EXPECT_EQ(TextsOf("Sum"), (std::vector<AnsiString>{"10/4/2.5", "20/4/5", "0/0/0"}));
    EXPECT_EQ(TextsOf("Total"), (std::vector<AnsiString>{"10/4/2.5/4"}));
}

// A footer's column copies start again after it is shown: each master
// record's detail footer sums only that record's details.
TEST_F(BandOutput, AFootersColumnSumsStartAgainAfterItIsShown) {
    TfrBandView* Cross = AddBand(btCrossData, 0, 0, "Columns", "Detail=2;Foot=2;");
    Cross->SetBounds(300, 0, 100, 300);
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("M", 0, 40, 80, 18, "M[LINE#]");
    AddBand(btDetailData, 80, 20, "Detail", "3");
    AddMemo("Cell", 310, 80, 80, 18, "[COLUMN# * LINE#]");
    AddBand(btDetailFooter, 120, 20, "Foot");
    AddMemo("Sum", 310, 120, 80, 18, "[SUM(COLUMN# * LINE#)]/[COUNT()]");
    Prepare();
    EXPECT_EQ(TextsOf("Cell").size(), 12u);
    EXPECT_EQ(TextsOf("Sum"), (std::vector<AnsiString>{"6/3", "12/3", "6/3", "12/3"}));
}

// The cross footer's column sums the cells of its row, and starts again
// on the next row.
TEST_F(BandOutput, ACrossFooterSumsTheColumnsOfItsRow) {
    TfrBandView* Cross = AddBand(btCrossData, 0, 0, "Columns", "Master=3;");
    Cross->SetBounds(300, 0, 100, 300);
    TfrBandView* Right = AddBand(btCrossFooter, 0, 0, "Right");
    Right->SetBounds(400, 0, 100, 300);
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("Cell", 310, 40, 80, 18, "[COLUMN# * LINE#]");
    AddMemo("RowSum", 410, 40, 80, 18, "[SUM(COLUMN# * LINE#)]/[COUNT()]");
    Prepare();
    EXPECT_EQ(TextsOf("Cell"), (std::vector<AnsiString>{"1", "2", "3", "2", "4", "6"}));
    EXPECT_EQ(TextsOf("RowSum"), (std::vector<AnsiString>{"6/3", "12/3"}));
}

// The report hears of every band's cross columns: once as they are
// measured (width 0), once as they are shown, where it may set the width.
TEST_F(BandOutput, BeginColumnAndPrintColumnAroundMeasuringAndShowing) {
    TfrBandView* Cross = AddBand(btCrossData, 0, 0, "Columns", "Master=2;");
    Cross->SetBounds(300, 0, 100, 300);
    TfrBandView* Master = AddBand(btMasterData, 40, 20, "Master", "1");
    Master->Flags |= flStretched;
    AddMemo("Cell", 310, 40, 80, 18, "[COLUMN#]");
    std::vector<AnsiString> Heard;
    Report->OnBeginColumn = [&](TfrBand* B) { Heard.push_back("begin " + B->Name); };
    Report->OnPrintColumn = [&](Integer Col, Integer& Width) {
        Heard.push_back(IntToStr(Col) + " " + IntToStr(Width));
        if (Width) Width = Col == 1 ? 150 : 100;
    };
    Prepare();
    EXPECT_EQ(Heard, (std::vector<AnsiString>{"begin Master", "1 0", "2 0", "begin Master", "1 100", "2 150"}));
    std::vector<TPrinted> Cells = Named("Cell");
    ASSERT_EQ(Cells.size(), 2u);
    EXPECT_EQ(Cells[0].Left, 310);
    EXPECT_EQ(Cells[1].Left, 460);
}

TEST_F(BandOutput, ASubReportPlaysItsPageIntoItsSpaceOnceForEveryRow) {
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("M", 0, 40, 100, 18, "M[LINE#]");
    auto* Sub = new TfrSubReportView;
    Sub->Name = "Sub";
    Sub->SetBounds(300, 40, 200, 20);
    Sub->SubReportPageIndex = 1;
    Sub->ObjectPage = Page;
    Page->Objects.push_back(Sub);
    TfrPage* Second = AddPage();
    AddBand(btMasterData, 40, 20, "Inner", "3", Second);
    AddMemo("S", 10, 40, 100, 18, "S[LINE#]", Second);
    Prepare();
    EXPECT_EQ(PageCount(), 1);
    std::vector<AnsiString> Order;
    for (const TPrinted& R : Printed())
        Order.push_back(R.Text);
    EXPECT_EQ(Order, (std::vector<AnsiString>{"M1", "S1", "S2", "S3", "M2", "S1", "S2", "S3"}));
    std::vector<TPrinted> Rows = Named("S");
    ASSERT_EQ(Rows.size(), 6u);
    const Integer Y = Page->TopMargin();
    EXPECT_EQ(Rows[0].Left, 310);
    EXPECT_EQ(Rows[0].Top, Y);
    EXPECT_EQ(Rows[2].Top, Y + 40);
    // The master's next row stands below the sub-report's rows.
    EXPECT_EQ(Named("M")[1].Top, Y + 60);
    EXPECT_EQ(Rows[3].Top, Y + 60);
}

TEST_F(BandOutput, ASubReportLongerThanThePageContinuesOnTheNext) {
    AddBand(btMasterData, 40, 20, "Master", "1");
    auto* Sub = new TfrSubReportView;
    Sub->Name = "Sub";
    Sub->SetBounds(300, 40, 200, 20);
    Sub->SubReportPageIndex = 1;
    Sub->ObjectPage = Page;
    Page->Objects.push_back(Sub);
    TfrPage* Second = AddPage();
    AddBand(btMasterData, 40, 300, "Inner", "6", Second);
    AddMemo("S", 10, 40, 100, 18, "S[LINE#]", Second);
    Prepare();
    std::vector<TPrinted> Rows = Named("S");
    ASSERT_EQ(Rows.size(), 6u);
    EXPECT_GE(PageCount(), 2);
    EXPECT_EQ(Rows.back().Text, "S6");
    EXPECT_EQ(Rows.back().Page, PageCount() - 1);
}

// A sub-report inside a sub-report that does not fit passes its rest on:
// the outer one starts the next page and the inner one goes on there.
TEST_F(BandOutput, ASubReportInsideASubReportContinuesOnTheNextPage) {
    auto AddSub = [&](const char* Name, TfrPage* On, Integer Shows, Integer Top) {
        auto* Sub = new TfrSubReportView;
        Sub->Name = Name;
        Sub->SetBounds(300, Top, 200, 20);
        Sub->SubReportPageIndex = Shows;
        Sub->ObjectPage = On;
        On->Objects.push_back(Sub);
    };
    AddBand(btMasterData, 40, 20, "Master", "2");
    AddMemo("M", 0, 40, 100, 18, "M[LINE#]");
    AddSub("Outer", Page, 1, 40);
    TfrPage* Middle = AddPage();
    AddBand(btMasterData, 40, 20, "Mid", "1", Middle);
    AddMemo("D", 10, 40, 100, 18, "D[LINE#]", Middle);
    AddSub("Inner", Middle, 2, 40);
    TfrPage* Inner = AddPage();
    AddBand(btMasterData, 40, 300, "Rows", "5", Inner);
    AddMemo("S", 10, 40, 100, 18, "S[LINE#]", Inner);
    Prepare();
    std::vector<AnsiString> Order;
    std::vector<Integer> On;
    for (const TPrinted& R : Printed()) {
        Order.push_back(R.Text);
        On.push_back(R.Page);
    }
    EXPECT_EQ(Order, (std::vector<AnsiString>{"M1", "D1", "S1", "S2", "S3", "S4", "S5", "M2", "D1", "S1", "S2",
                                              "S3", "S4", "S5"}));
    // Each row of 300 pixels: three to a page at most, in page order.
    EXPECT_TRUE(std::is_sorted(On.begin(), On.end()));
    EXPECT_GE(PageCount(), 4);
    std::vector<TPrinted> Rows = Named("S");
    ASSERT_EQ(Rows.size(), 10u);
    for (size_t I = 1; I < Rows.size(); ++I)
        if (Rows[I].Page != Rows[I - 1].Page) {
            EXPECT_LT(Rows[I].Top, Rows[I - 1].Top) << I;
        }
}

// A header or footer shown by a break that itself asks for a break would
// start one page after another without end.
TEST_F(BandOutput, ABreakAskedForByABandThatABreakShowsIsIgnored) {
    struct TCase {
        const char* Name;
        Byte Type;
        Word Flags;
        const char* Script;
    };
    const TCase Cases[] = {
        {"page header asking for a new page", btPageHeader, flBandOnFirstPage, "NewPage(0)"},
        {"page header flagged to start a new page", btPageHeader, flBandOnFirstPage | flBandNewPageAfter, ""},
        {"page footer asking for a new page", btPageFooter, flBandOnFirstPage | flBandOnLastPage, "NewPage(0)"},
        {"column footer asking for a new column", btColumnFooter, 0, "NewColumn(0)"},
        {"column header asking for a new column", btColumnHeader, 0, "NewColumn(0)"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TearDown();
        SetUp();
        Page->Columns = 2;
        TfrBandView* B = AddBand(C.Type, 600, 20, "Asking");
        B->Flags |= C.Flags;
        B->Script->SetText(C.Script);
        AddMemo("A", 0, 600, 100, 18, "asking");
        TfrBandView* M = AddBand(btMasterData, 40, 20, "Master", "3");
        M->Script->SetText("if [LINE#] = 2 then NewPage(0)");
        AddMemo("M", 0, 40, 100, 18, "M[LINE#]");
        Prepare();
        EXPECT_EQ(TextsOf("M"), (std::vector<AnsiString>{"M1", "M2", "M3"}));
        EXPECT_LE(PageCount(), 3);
    }
}

// Sub-reports that show one another in a loop: a page already being played
// further out is not started again, so the build ends and shows what it
// shows without the loop.
TEST_F(BandOutput, SubReportsShowingEachOtherInALoopEnd) {
    auto AddSub = [&](const char* Name, TfrPage* On, Integer Shows) {
        auto* Sub = new TfrSubReportView;
        Sub->Name = Name;
        Sub->SetBounds(300, 40, 200, 20);
        Sub->SubReportPageIndex = Shows;
        Sub->ObjectPage = On;
        On->Objects.push_back(Sub);
    };
    std::vector<AnsiString> Without;
    for (bool Loop : {false, true}) {
        SCOPED_TRACE(Loop);
        TearDown();
        SetUp();
        AddBand(btMasterData, 40, 20, "Master", "2");
        AddMemo("M", 0, 40, 100, 18, "M[LINE#]");
        AddSub("Outer", Page, 1);
        TfrPage* Middle = AddPage();
        AddBand(btMasterData, 40, 20, "Mid", "2", Middle);
        AddMemo("D", 10, 40, 100, 18, "D[LINE#]", Middle);
        AddSub("Inner", Middle, 2);
        TfrPage* Last = AddPage();
        AddBand(btMasterData, 40, 300, "Rows", "3", Last);
        AddMemo("S", 10, 40, 100, 18, "S[LINE#]", Last);
        if (Loop) AddSub("Back", Last, 1);
        Prepare();
        std::vector<AnsiString> Order;
        for (const TPrinted& R : Printed())
            Order.push_back(R.Text + "@" + IntToStr(R.Page));
        if (!Loop) {
            Without = Order;
            EXPECT_EQ(Order.size(), 18u);
        } else {
            EXPECT_EQ(Order, Without);
        }
    }
}

// A sub-report lying on no band goes with the page (the band of the
// objects on no band): it plays its page at its own place, and on over the
// pages it needs.
TEST_F(BandOutput, ASubReportOnNoBandPlaysWithThePage) {
    auto* Sub = new TfrSubReportView;
    Sub->Name = "Sub";
    Sub->SetBounds(300, 200, 200, 20);
    Sub->SubReportPageIndex = 1;
    Sub->ObjectPage = Page;
    Page->Objects.push_back(Sub);
    TfrPage* Second = AddPage();
    AddBand(btMasterData, 40, 300, "Inner", "6", Second);
    AddMemo("S", 10, 40, 100, 18, "S[LINE#]", Second);
    Prepare();
    std::vector<TPrinted> Rows = Named("S");
    ASSERT_EQ(Rows.size(), 6u);
    EXPECT_EQ(Rows[0].Top, 200);
    EXPECT_EQ(Rows[0].Left, 310);
    EXPECT_EQ(Rows.back().Text, "S6");
    EXPECT_GE(PageCount(), 2);
    EXPECT_EQ(Rows.back().Page, PageCount() - 1);
}

// A stretched, word-wrapped memo whose font is taller than an empty page
// (60 letters at 800 points, 2,000 at 1,500 points) or a memo of several
// such lines: every line stands clipped on a page of its own, each page
// holds a line, the text is printed whole and once, and the memo line is
// named once. The build is stopped after a bound of pages, so that a split
// that starts page after page without placing a line fails at once.
TEST_F(BandOutput, ALineTallerThanAnEmptyPageStandsClippedOnAPageOfItsOwn) {
    struct TCase {
        const char* Name;
        Integer Points;
        AnsiString Text;
        Word Flags;
        Integer Lines;                    // printed lines the memo makes
        std::vector<AnsiString> Named;    // the memo lines the notes name
        bool Header = false;              // a page header on every page
        Integer Records = 1;              // times the band is shown
    };
    const TCase Cases[] = {
        {"60 letters at 800 points", 800, AnsiString(60, 'x'), flStretched | flWordWrap, 60, {"memo line 1"}},
        {"2,000 letters at 1,500 points", 1500, AnsiString(2000, 'x'), flStretched | flWordWrap, 2000,
         {"memo line 1"}},
        {"three lines at 800 points", 800, "x\r\nxx\r\nx", flStretched, 3,
         {"memo line 1", "memo line 2", "memo line 3"}},
        {"one long line not wrapped", 800, AnsiString(60, 'x'), flStretched, 1, {"memo line 1"}},
        {"below a page header", 800, "x\r\nxx\r\nx", flStretched, 3,
         {"memo line 1", "memo line 2", "memo line 3"}, true},
        {"for each of two records, named once", 800, "x\r\nxx\r\nx", flStretched, 6,
         {"memo line 1", "memo line 2", "memo line 3"}, false, 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TearDown();
        SetUp();
        if (C.Header) {
            AddBand(btPageHeader, 0, 30, "Head")->Flags |= flBandOnFirstPage;
            AddMemo("H", 0, 0, 100, 18, "head");
        }
        TfrBandView* B = AddBand(btMasterData, 40, 20, "Master", IntToStr(C.Records));
        B->Flags = flStretched;
        TfrMemoView* M = AddMemo("M", 0, 40, 300, 20, C.Text);
        M->Flags = C.Flags;
        M->GetFont()->SetSize(C.Points);
        // Far more than a page a line, far fewer than a split that moves a
        // pixel a page makes.
        const Integer Bound = C.Lines + 50;
        Integer Begun = 0;
        Report->OnBeginPage = [&](Integer) {
            if (++Begun > Bound) Report->StopRequested = true;
        };
        Prepare();
        ASSERT_LE(PageCount(), C.Lines + 1) << "pages without end";
        const std::vector<TPrinted> Parts = Named("M");
        // Each page holds a line of the memo; none is empty.
        std::vector<Integer> Letters(size_t(PageCount()), 0);
        for (const TPrinted& P : Parts)
            Letters[size_t(P.Page)] += Integer(std::count(P.Text.begin(), P.Text.end(), 'x'));
        for (Integer I = 0; I < PageCount(); ++I)
            EXPECT_GT(Letters[size_t(I)], 0) << "page " << I;
        Integer All = 0;
        for (Integer N : Letters)
            All += N;
        EXPECT_EQ(All, C.Records * Integer(std::count(C.Text.begin(), C.Text.end(), 'x')));
        EXPECT_EQ(PageCount(), C.Lines);
        // Each line its own page, at the page's top, clipped to the page.
        for (const TPrinted& P : Parts) {
            EXPECT_EQ(P.Top, Page->TopMargin() + (C.Header ? 30 : 0));
            EXPECT_LE(P.Top + P.Height, Page->BottomMargin());
        }
        ASSERT_EQ(Report->BuildNotes.size(), C.Named.size());
        for (size_t I = 0; I < C.Named.size(); ++I)
            EXPECT_EQ(Report->BuildNotes[I],
                      "Object: M\rLine too tall: a line taller than an empty page is printed clipped on a page "
                      "of its own (" +
                          C.Named[I] + ")");
    }
}

// Other objects that go over pages with a tall memo or their own height: a
// picture far taller than a page, and a sub-report whose band holds a memo
// of lines taller than an empty page. Each ends after a bounded number of
// pages, each page holding some of it.
TEST_F(BandOutput, ObjectsTallerThanAPageEndAfterABoundedNumberOfPages) {
    struct TCase {
        const char* Name;
        std::function<void()> Make;
        const char* Shown; // the object whose parts each page holds
        Integer Most;      // pages at most
        std::vector<AnsiString> Notes;
    };
    auto TallMemo = [this](TfrPage* On) {
        TfrBandView* B = AddBand(btMasterData, 40, 20, "Inner", "1", On);
        B->Flags = flStretched;
        TfrMemoView* M = AddMemo("M", 0, 40, 300, 20, "x\r\nxx\r\nx", On);
        M->Flags = flStretched | flWordWrap;
        M->GetFont()->SetSize(800);
    };
    const TCase Cases[] = {
        {"a picture of 10,000 pixels",
         [this] {
             AddBand(btMasterData, 40, 10000, "Master", "1");
             auto* Picture = new TfrPictureView;
             Picture->Name = "Tall";
             Picture->SetBounds(10, 40, 50, 10000);
             Picture->ObjectPage = Page;
             Page->Objects.push_back(Picture);
         },
         "Tall", 1, {}},
        {"a sub-report of a memo in 800 points",
         [this, TallMemo] {
             AddBand(btMasterData, 40, 20, "Master", "1");
             auto* Sub = new TfrSubReportView;
             Sub->Name = "Sub";
             Sub->SetBounds(300, 40, 200, 20);
             Sub->SubReportPageIndex = 1;
             Sub->ObjectPage = Page;
             Page->Objects.push_back(Sub);
             TallMemo(AddPage());
         },
         "M", 1,
         {"Object: M\rToo tall: a band of a sub-report taller than an empty page is printed cut off at the "
          "page's end"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TearDown();
        SetUp();
        C.Make();
        Integer Begun = 0;
        Report->OnBeginPage = [&](Integer) {
            if (++Begun > C.Most + 50) Report->StopRequested = true;
        };
        Prepare();
        ASSERT_LE(PageCount(), C.Most) << "pages without end";
        std::vector<bool> Held(size_t(PageCount()), false);
        for (const TPrinted& P : Named(C.Shown))
            Held[size_t(P.Page)] = true;
        for (Integer I = 0; I < PageCount(); ++I)
            EXPECT_TRUE(Held[size_t(I)]) << "page " << I;
        EXPECT_EQ(Report->BuildNotes, C.Notes);
    }
}
