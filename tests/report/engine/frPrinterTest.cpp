// The report printer without a system printer: the virtual printer alone,
// its 67 papers, page metrics in report pixels, paper comparison and the
// paper and bin indexes.
#include "report/engine/frPrinter.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/frGlobals.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <limits>

using frPrinter = ReportGlobals;

// Starts from the state the fixture leaves. The asserts guard the dereferences below them: a null
// printer, or a list without exactly one entry, ends the test before Get(0) is reached.
TEST_F(frPrinter, WithoutSystemPrinterOnlyTheVirtualPrinterIsListed) {
    ASSERT_NE(ReportPrinter, nullptr);
    EXPECT_TRUE(PrinterReady);
    ASSERT_EQ(ReportPrinter->Printers->GetCount(), 1);
    EXPECT_EQ(ReportPrinter->Printers->Get(0), "Virtual printer");
    EXPECT_TRUE(ReportPrinter->IsVirtual());
    EXPECT_EQ(DefaultPaperSize, -1);
    EXPECT_EQ(ReportPrinter->PaperSize, -1);
    EXPECT_EQ(ReportPrinter->PaperCount, PAPERCOUNT);
    // The literal 67 pins the size of the list, while the line above only ties PaperCount to the
    // PAPERCOUNT constant.
    EXPECT_EQ(ReportPrinter->PaperNames->GetCount(), 67);
}

// PaperTable, PaperNames and PaperIDs are parallel by row, so one row number must find the same
// paper in all three. Sizes are in tenths of a millimetre: A4, 210 x 297 mm, is stored as 2100 x
// 2970. Names are compared exactly, double spaces included.
TEST_F(frPrinter, PaperTableRowsCarryTheirIdsSizesAndTexts) {
    struct TRow {
        int Row, Id, Width, Height;
        const char* Name;
    };
    // Ids run one ahead of the rows up to row 46 (id 47), then jump to 50 at row 47, so an id
    // cannot be turned into a row by subtracting one. The last row, Custom, has no size of its
    // own.
    const TRow Rows[] = {
        {0, 1, 2159, 2794, "Letter, 8 1/2 x 11\""},
        {8, 9, 2100, 2970, "A4 210 x 297 mm"},
        {19, 20, 1048, 2413, "#10 Envelope, 4 1/8  x 9 1/2\""},
        {28, 29, 3240, 4580, "C3 Envelope,  324 x 458 mm"},
        {34, 35, 1760, 1250, "B6 Envelope,  176 x 125 mm"},
        {46, 47, 2200, 2200, "Envelope Invite 220 x 220 mm"},
        {47, 50, 2355, 3048, "Letter Extra 9/275 x 12\""},
        {54, 57, 2270, 3560, "SuperASuperAA4 227 x 356 mm"},
        {65, 68, 3220, 4450, "A3 Extra Transverse 322 x 445 mm"},
        {66, 256, 0, 0, "Custom"},
    };
    for (const TRow& R : Rows) {
        SCOPED_TRACE(R.Row);
        const TPaperInfo& P = PaperTable[static_cast<std::size_t>(R.Row)];
        EXPECT_EQ(P.Typ, R.Id);
        EXPECT_EQ(P.X, R.Width);
        EXPECT_EQ(P.Y, R.Height);
        EXPECT_EQ(P.Name, R.Name);
        EXPECT_EQ(ReportPrinter->PaperNames->Get(R.Row), R.Name);
        EXPECT_EQ(ReportPrinter->PaperIDs[static_cast<std::size_t>(R.Row)], R.Id);
    }
    for (Integer I = 0; I < PAPERCOUNT; ++I)
        EXPECT_FALSE(PaperTable[static_cast<std::size_t>(I)].Name.empty()) << I;
}

TEST_F(frPrinter, A4LandscapeMeasuresInReportPixels) {
    // Orientation 1 is landscape and swaps the 2100 x 2970 of the table. The zero width and height
    // play no part, because id 9 takes its size from its row.
    ReportPrinter->SetPrinterInfo(9, 0, 0, -1, 1, false);
    EXPECT_EQ(ReportPrinter->PaperWidth, 2970);
    EXPECT_EQ(ReportPrinter->PaperHeight, 2100);
    TfrPageMetrics M;
    M.DevPageWidth = 7; // the virtual printer leaves device fields alone
    ReportPrinter->FillPrnInfo(M);
    // One tenth of a millimetre gives about 0.36 pixels, so 2970 becomes 1071 and 2100 becomes
    // 758. The offset of 18 is taken off both sides: 1071 - 36 = 1035 and 758 - 36 = 722.
    EXPECT_EQ(M.PageWidth, 1071);
    EXPECT_EQ(M.PageHeight, 758);
    EXPECT_EQ(M.OffsetX, 18);
    EXPECT_EQ(M.OffsetY, 18);
    EXPECT_EQ(M.PrintableWidth, 1035);
    EXPECT_EQ(M.PrintableHeight, 722);
    EXPECT_EQ(M.DevPageWidth, 7);
}

TEST_F(frPrinter, PapersCompareAsApplied) {
    ReportPrinter->SetPrinterInfo(256, 1000, 1500, 7, 0, true);
    // Forced, so A4 and bin 4 replace the custom paper and bin 7 whatever the comparison would
    // say.
    ReportPrinter->SetPrinterInfo(9, 0, 0, 4, 0, true);
    struct TCase {
        int Size, Width, Height, Bin, Orientation;
        bool Equal;
    };
    // Applied: A4 portrait, bin 4.
    const TCase A4[] = {
        {9, 0, 0, 4, 0, true},       {9, 0, 0, -1, 0, true},         {9, 0, 0, 0xFFFF, 0, true},
        {9, 0, 0, 0x1FFFF, 0, true}, {9, 0, 0, 5, 0, false},         {9, 0, 0, 4, 1, false},
        {8, 0, 0, 4, 0, false},      {256, 2100, 2970, 4, 0, false},
    };
    for (const TCase& C : A4)
        EXPECT_EQ(ReportPrinter->IsEqual(C.Size, C.Width, C.Height, C.Bin, static_cast<Byte>(C.Orientation)),
                  C.Equal)
            << C.Size << " " << C.Bin << " " << C.Orientation;
    ReportPrinter->SetPrinterInfo(256, 1000, 1500, 7, 0, true);
    EXPECT_EQ(ReportPrinter->PaperWidth, 1000);
    EXPECT_EQ(ReportPrinter->PaperHeight, 1500);
    // Applied: custom 1000 x 1500 portrait; the bin is not compared.
    const TCase Custom[] = {
        {256, 1000, 1500, 7, 0, true},  {256, 1001, 1499, 3, 0, true},  {256, 999, 1501, -1, 0, true},
        {256, 1002, 1500, 7, 0, false}, {256, 1000, 1498, 7, 0, false}, {256, 1000, 1500, 7, 1, false},
    };
    for (const TCase& C : Custom)
        EXPECT_EQ(ReportPrinter->IsEqual(C.Size, C.Width, C.Height, C.Bin, static_cast<Byte>(C.Orientation)),
                  C.Equal)
            << C.Width << " x " << C.Height;
}

// Custom sizes come from files unchecked: sizes at the ends of the integer
// range compare by their true distance instead of overflowing.
TEST_F(frPrinter, CustomPapersAtTheEndsOfTheRangeCompareByTheirDistance) {
    constexpr Integer Max = std::numeric_limits<Integer>::max(), Min = std::numeric_limits<Integer>::min();
    struct TCase {
        Integer AppliedWidth, AppliedHeight, Width, Height;
        bool Equal;
    };
    // With a 32-bit Integer, Max - Min would wrap to -1 and pass as one unit apart, so the
    // opposite ends must come out unequal. Max against Max - 1 really is one unit apart and stays
    // equal; Max - 2 is already too far.
    const TCase Cases[] = {
        {1000, 1500, Min, 1500, false},    {1000, 1500, 1000, Min, false},    {-1000, 1500, Max, 1500, false},
        {1000, -1500, 1000, Max, false},   {Max, Min, Min, Max, false},       {Min, Max, Max, Min, false},
        {Max, Min, Max - 1, Min + 1, true}, {Min, Max, Min + 1, Max - 1, true}, {Max, Max, Max, Max - 2, false},
    };
    for (const TCase& C : Cases) {
        ReportPrinter->SetPrinterInfo(256, C.AppliedWidth, C.AppliedHeight, -1, 0, true);
        // The extreme sizes must be stored unaltered, or the comparison below would test other
        // numbers.
        ASSERT_EQ(ReportPrinter->PaperWidth, C.AppliedWidth);
        ASSERT_EQ(ReportPrinter->PaperHeight, C.AppliedHeight);
        EXPECT_EQ(ReportPrinter->IsEqual(256, C.Width, C.Height, -1, 0), C.Equal)
            << C.AppliedWidth << " x " << C.AppliedHeight << " against " << C.Width << " x " << C.Height;
    }
}

TEST_F(frPrinter, AnEqualPaperIsNotAppliedAgainUnlessForced) {
    ReportPrinter->SetPrinterInfo(256, 1000, 1500, -1, 0, true);
    // 1001 is within the one-unit tolerance of 1000, so the unforced call leaves the old width in
    // place. Only the forced call below stores the new one.
    ReportPrinter->SetPrinterInfo(256, 1001, 1500, -1, 0, false);
    EXPECT_EQ(ReportPrinter->PaperWidth, 1000);
    ReportPrinter->SetPrinterInfo(256, 1001, 1500, -1, 0, true);
    EXPECT_EQ(ReportPrinter->PaperWidth, 1001);
}

TEST_F(frPrinter, UnknownIdsIndexTheCustomPaperAndTheDefaultBin) {
    EXPECT_EQ(ReportPrinter->GetPaperSizeIndex(9), 8);
    EXPECT_EQ(ReportPrinter->GetPaperSizeIndex(68), 65);
    // An id that is not in the table falls back to row 66, the Custom entry, so the result is
    // still a usable index into PaperNames.
    EXPECT_EQ(ReportPrinter->GetPaperSizeIndex(999), 66);
    EXPECT_EQ(ReportPrinter->PaperNames->Get(ReportPrinter->GetPaperSizeIndex(-1)), "Custom");
    EXPECT_EQ(ReportPrinter->GetBinIndex(12345), 0);
}

TEST_F(frPrinter, SelectingTheSelectedPrinterChangesNothing) {
    // A custom paper is applied first so that a reset to default paper during reselection would
    // show.
    ReportPrinter->SetPrinterInfo(256, 1000, 1500, -1, 0, true);
    ReportPrinter->SetPrinterIndex(ReportPrinter->VirtualPrinterIndex());
    EXPECT_EQ(ReportPrinter->PaperSize, 256);
    EXPECT_EQ(ReportPrinter->PaperWidth, 1000);
}

TEST_F(frPrinter, ANewPrinterStartsOnA4WithEmptyLists) {
    // A separate instance, not the shared ReportPrinter: construction alone sets paper 9 and
    // leaves the lists empty until SetPrinter fills them.
    TfrPrinter P;
    EXPECT_EQ(P.PaperSize, 9);
    EXPECT_EQ(P.Printers->GetCount(), 0);
    EXPECT_EQ(P.PaperNames->GetCount(), 0);
    EXPECT_EQ(P.BinNames->GetCount(), 0);
    EXPECT_EQ(P.Device[0], 0);
    EXPECT_EQ(P.Device[127], 0);
    // Binding without a system printer applies the virtual printer's A4.
    P.SetPrinter(nullptr);
    EXPECT_EQ(P.Printers->GetCount(), 1);
    EXPECT_TRUE(P.IsVirtual());
    EXPECT_EQ(P.PaperWidth, 2100);
    EXPECT_EQ(P.PaperHeight, 2970);
    EXPECT_EQ(P.PaperNames->GetCount(), 67);
}

TEST_F(frPrinter, ShutDownFreesThePrinterAndThePaperNames) {
    DoneReportPrinter();
    EXPECT_EQ(ReportPrinter, nullptr);
    // Shutting down also clears the names in the global PaperTable, and InitReportPrinter must
    // fill them again. Row 8 is A4.
    EXPECT_TRUE(PaperTable[8].Name.empty());
    InitReportPrinter();
    ASSERT_NE(ReportPrinter, nullptr);
    EXPECT_TRUE(PrinterReady);
    EXPECT_EQ(PaperTable[8].Name, "A4 210 x 297 mm");
    EXPECT_EQ(DefaultPaperSize, -1);
}

TEST_F(frPrinter, AnIndexOutsideThePrinterListSelectsNothing) {
    TfrPrinter P;
    P.SetPrinter(nullptr);
    // The list holds one printer, so 0 is the only valid index and 1 is the first one past the
    // end.
    for (Integer Bad : {5, -1, 1}) {
        P.SetPrinterIndex(Bad);
        EXPECT_TRUE(P.IsVirtual()) << Bad;
        TfrPageMetrics M;
        P.FillPrnInfo(M);
        // M is new in each pass, so the 758 comes from this call: the width of A4 portrait, 2100
        // tenths of a millimetre, still applied after the bad index.
        EXPECT_EQ(M.PageWidth, 758) << Bad;
    }
}
