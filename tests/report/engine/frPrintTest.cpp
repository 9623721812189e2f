// Printing through system printers: the report printer over a private
// scheduler's test printers, the print job of prepared pages as the
// scheduler receives it, the page-list grammar and the print dialog.
#include "report/engine/frPageList.h"
#include "report/engine/frPreview.h"
#include "report/engine/frPrintForm.h"
#include "report/engine/frPrinter.h"

#include "LargePictureSupport.h"
#include "ReportBuildSupport.h"
#include "PrivateScheduler.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frSpeedButton.h"

#include "platform/os/GlobalMemory.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PrintDialogs.h"
#include "platform/vcl/Printers.h"
#include "platform/win/Backend.h"
#include "platform/win/WinSpool.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- page lists

TEST(frPageList, SelectsThePagesTheTextNames) {
    // Rows pair the typed text and the report's page count with the pages expected. An open end
    // runs to the last page, so "3-" of 6 gives 3 to 6; a chained range keeps its last pair, so
    // "1-3-5" gives 3 to 5 without 1 and 2; a reversed range such as "5-3" is accepted and selects
    // nothing.
    struct TCase {
        const char* Text;
        Integer Count;
        std::vector<Integer> Pages; // empty with All
        bool All;
    } Cases[] = {
        {"", 7, {}, true},
        {"   ", 7, {}, true},
        {"1,3,5-12", 12, {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}, false},
        {"3-", 6, {3, 4, 5, 6}, false},
        {"5-", 7, {5, 6, 7}, false},
        {"1-3-5", 7, {3, 4, 5}, false},
        {"5-3", 7, {}, false},
        {" 2 , 2 ,9", 7, {2}, false},
        {"1-2000000000", 4, {1, 2, 3, 4}, false},
        {"0,8", 7, {}, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        // The page count goes into the parser because open and oversized ranges are cut to it:
        // "1-2000000000" with 4 pages has to come back as 1 to 4.
        TfrPageList L = frParsePageList(C.Text, C.Count);
        EXPECT_EQ(L.All, C.All);
        // Got is filled by asking for each number from 1 to Count, so it comes out ascending and
        // without repeats whatever the order typed. With All set nothing is collected, which
        // matches the empty Pages of those rows.
        std::vector<Integer> Got;
        for (Integer N = 1; N <= C.Count; ++N)
            if (!L.All && L.Contains(N)) Got.push_back(N);
        EXPECT_EQ(Got, C.Pages);
        // Repeats and huge ranges must not swell the stored selection. Were "1-2000000000"
        // expanded before being cut, memory would run out long before printing began.
        EXPECT_LE(L.Selected.size(), static_cast<std::size_t>(C.Count)) << "bounded by the page count";
    }
    // Malformed lists raise instead of being read as far as possible: empty items, a range without
    // a start, letters and a doubled dash. A single trailing dash is valid, as "3-" above shows,
    // so "1--" marks the border.
    for (const char* Bad : {",,", "-3", "1,a", "1-x", "2,,3", "1--"}) {
        SCOPED_TRACE(Bad);
        EXPECT_THROW(frParsePageList(Bad, 7), EConvertError);
    }
}

// ---------------------------------------------------------------- fixture

class frPrint : public ReportBuild {
protected:
    // Leaving early when the scheduler or poppler is missing keeps Swapped false, and TearDown
    // then leaves the global printer alone. The two printers are added before the TPrinter is
    // made, so that its list and the report printer's can hold them.
    void SetUp() override {
        ReportBuild::SetUp();
        if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
        if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
        ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
        ASSERT_TRUE(Scheduler.AddPrinter("Second", TestPpd())) << Scheduler.Log();
        // The global SetPrinter hands back the printer it replaces. Old keeps that one for
        // TearDown, and the new TPrinter belongs to the fixture until then.
        Old = ::SetPrinter(new TPrinter);
        Swapped = true;
        // ReportPrinter keeps its own link to a TPrinter, so it has to be pointed at the new
        // global one; swapping the global alone would leave it on the old printer.
        ReportPrinter->SetPrinter(Printer());
        // Tests that stop a build through the progress window turn this on again for themselves.
        Report->ShowProgress = false;
    }
    void TearDown() override {
        // Putting Old back returns whichever TPrinter is current, and that one is deleted. A test
        // may therefore replace the global printer itself, provided it deletes the one it took
        // out. ReportPrinter is then moved to Old before the base class tears down.
        if (Swapped) {
            delete ::SetPrinter(Old);
            ReportPrinter->SetPrinter(Printer());
        }
        ReportBuild::TearDown();
    }
    // Count prepared pages, each with a memo "Page n/Count"; Papers gives
    // page n's paper and orientation (A4 portrait when missing).
    void MakePages(Integer Count, std::map<Integer, std::pair<Integer, Byte>> Papers = {}) {
        Report->Activate();
        TfrEMFPages* E = Report->EMFPages;
        for (Integer I = 0; I < Count; ++I) {
            // Papers is keyed by page number from 1, while the prepared pages are indexed from 0.
            auto It = Papers.find(I + 1);
            const auto [Size, Or] = It == Papers.end() ? std::pair<Integer, Byte>{9, 0} : It->second;
            // One design Page serves as the pattern for the whole loop, so the paper is set on
            // each turn, default included. Otherwise an A4 page following an A5 one would be added
            // with the A5 paper.
            Page->ChangePaper(Size, 0, 0, Or, -1);
            E->Add(Page);
            TfrMemoView Memo;
            Memo.Name = "Footer";
            Memo.SetBounds(40, 40, 300, 30);
            Memo.StreamMode = 1;
            Memo.ExpandedMemo->SetText("Page " + IntToStr(I + 1) + "/" + IntToStr(Count));
            Memo.Memo->Assign(Memo.ExpandedMemo);
            TMemoryStream* S = E->GetPageInfo(I).Stream.get();
            // Records are appended: the stream starts with one version byte, written just when it
            // is still empty, and every object follows as a type byte and then its own data. Code
            // that adds more objects later must seek to the end and must not write the version
            // again.
            S->Seek(Int64(0), soEnd);
            if (S->GetSize() == 0) WriteStreamByte(S, frCurrentVersion);
            WriteStreamByte(S, gtMemo);
            Memo.SaveToStream(S);
        }
    }
    // The pages each new job delivered, by the "Page n/m" texts, with its copies.
    struct TDelivered {
        std::vector<Integer> Pages;
        // The copy count the scheduler was told, which is separate from repeats inside the
        // document: three collated copies of pages 2 and 3 give six entries in Pages and 1 here.
        Integer Copies;
        // Width and height of the sheets in points, as read from the delivered PDF; A4 portrait is
        // about 595 by 842.
        std::vector<std::pair<double, double>> Sizes;
        std::string Title;
    };
    // Returns the jobs that arrived since the last call and moves Seen past them. A test has to
    // call it after each print it wants to judge alone, because jobs left unread turn up in the
    // next result.
    std::vector<TDelivered> NewJobs() {
        std::vector<TDelivered> Out;
        std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
        for (std::size_t I = Seen; I < Jobs.size(); ++I) {
            TPdfFacts F;
            // EXPECT is needed here, since the ASSERT macros of googletest return without a value
            // and do not compile in a function that returns one.
            EXPECT_TRUE(ReadPdf(Jobs[I].Document, F));
            TDelivered D{{}, Jobs[I].Copies, F.Sizes, Jobs[I].Title};
            for (const std::string& T : F.Texts) {
                int N = 0;
                const std::size_t At = T.find("Page ");
                // A sheet without a "Page n" text is recorded as 0 rather than skipped, so a blank
                // sheet shows up as a mismatch in the page list.
                D.Pages.push_back(At != std::string::npos && std::sscanf(T.c_str() + At, "Page %d", &N) == 1 ? N : 0);
            }
            Out.push_back(D);
        }
        Seen = Jobs.size();
        return Out;
    }
    TPrivateScheduler Scheduler;
    TPrinter* Old = nullptr;
    // True once the global printer has been replaced; TearDown relies on it because it also runs
    // after a set-up that left early.
    bool Swapped = false;
    // How many of the scheduler's jobs have been accounted for, used as the index of the first new
    // one.
    std::size_t Seen = 0;
};

// ---------------------------------------------------------------- report printer

TEST_F(frPrint, TheReportPrinterListsTheSchedulersPrintersThenTheVirtualOne) {
    // Later checks index this list, so its length is asserted first: the two printers added in
    // SetUp plus the virtual one at the end.
    ASSERT_EQ(ReportPrinter->Printers->GetCount(), 3);
    EXPECT_EQ(ReportPrinter->Printers->Get(0), "Office");
    EXPECT_EQ(ReportPrinter->Printers->Get(1), "Second");
    EXPECT_EQ(ReportPrinter->Printers->Get(2), "Virtual printer");
    EXPECT_EQ(ReportPrinter->GetPrinterIndex(), 0);
    EXPECT_FALSE(ReportPrinter->IsVirtual());
    EXPECT_NE(ReportPrinter->DeviceMode, nullptr);
    EXPECT_STREQ(ReportPrinter->Device, "Office");
    EXPECT_EQ(ReportPrinter->PaperSize, 9);
    EXPECT_EQ(ReportPrinter->PaperCount, 3);
    // The comma text puts quotes round names that contain a space, which is why "US Letter" is
    // quoted and A4 is not.
    EXPECT_EQ(ReportPrinter->PaperNames->GetCommaText(), "A4,\"US Letter\",A5");
    // The IDs run parallel to the names and are the Windows paper numbers, not positions: 9 is A4,
    // 1 is Letter and 11 is A5.
    EXPECT_EQ(ReportPrinter->PaperIDs[0], 9);
    EXPECT_EQ(ReportPrinter->PaperIDs[1], 1);
    EXPECT_EQ(ReportPrinter->PaperIDs[2], 11);
    EXPECT_EQ(ReportPrinter->BinCount, 3);
    EXPECT_EQ(ReportPrinter->BinNames->GetCommaText(), "Default,\"Upper Tray\",\"Lower Tray\"");
    // The entry Default stands ahead of the real trays with the ID 0xFFFF, so a tray's position in
    // the list is not its ID in general.
    EXPECT_EQ(ReportPrinter->BinIDs[0], 0xFFFF);
    EXPECT_EQ(ReportPrinter->BinIDs[1], 1);
    EXPECT_EQ(ReportPrinter->BinIDs[2], 2);
    EXPECT_EQ(ReportPrinter->Bin, 1);
    // These look up a position from an ID: paper 11 is found at index 2 of the list 9, 1, 11.
    EXPECT_EQ(ReportPrinter->GetPaperSizeIndex(11), 2);
    EXPECT_EQ(ReportPrinter->GetBinIndex(2), 2);
    // 300 dpi: kx = 91.6256 / 300; A4 is 2479 x 3508 device pixels, its
    // printable area starts 50 pixels in and is 2379 x 3408.
    TfrPageMetrics M;
    ReportPrinter->FillPrnInfo(M);
    EXPECT_EQ(M.DevPageWidth, 2479);
    EXPECT_EQ(M.DevPageHeight, 3508);
    // Report pixels are rounded to the nearest whole number, not cut: 2379 x 91.6256 / 300 = 726.6
    // gives a printable width of 727, while the offset 50 gives 15.27 and so 15.
    EXPECT_EQ(M.PageWidth, 757);
    EXPECT_EQ(M.PageHeight, 1071);
    EXPECT_EQ(M.DevOffsetX, 50);
    EXPECT_EQ(M.OffsetX, 15);
    EXPECT_EQ(M.DevPrintableWidth, 2379);
    EXPECT_EQ(M.PrintableWidth, 727);
    EXPECT_EQ(M.DevPrintableHeight, 3408);
    EXPECT_EQ(M.PrintableHeight, 1041);
    // Paper sizes are in tenths of a millimetre. The printer's A4 is 595 points wide, and 595 / 72
    // x 254 = 2099.0, hence 2099 and not the nominal 2100.
    EXPECT_EQ(ReportPrinter->PaperWidth, 2099);
    EXPECT_EQ(ReportPrinter->PaperHeight, 2970);
}

TEST_F(frPrint, AppliedPapersReadBackAsThePrinterTookThem) {
    // The first five values are what is asked for, the last five what the printer reports
    // afterwards. A5 landscape is 420 points high, and 420 / 72 x 254 = 1481.7 reads back as 1482.
    struct TCase {
        Integer Size, Width, Height, Bin;
        Byte Or;
        Integer GotSize, GotWidth, GotHeight, GotBin;
        Byte GotOr;
    } Cases[] = {
        {11, 0, 0, 2, 1, 11, 2099, 1482, 2, 1},       // A5 landscape from the lower tray
        {1, 0, 0, -1, 0, 1, 2159, 2794, 2, 0},        // Letter, the bin as it was
        {256, 1000, 1000, -1, 0, 9, 2099, 2970, 2, 0}, // no custom sizes: the default paper
    };
    // The rows build on one another: the first selects bin 2, and the later ones pass -1 and
    // expect that 2 to be still in force. Reordering them changes the expected bins.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Size);
        ReportPrinter->SetPrinterInfo(C.Size, C.Width, C.Height, C.Bin, C.Or, true);
        EXPECT_EQ(ReportPrinter->PaperSize, C.GotSize);
        EXPECT_EQ(ReportPrinter->PaperWidth, C.GotWidth);
        EXPECT_EQ(ReportPrinter->PaperHeight, C.GotHeight);
        EXPECT_EQ(ReportPrinter->Bin, C.GotBin);
        EXPECT_EQ(ReportPrinter->Orientation, C.GotOr);
    }
}

TEST_F(frPrint, AnUnknownPrinterNameKeepsTheCurrentOne) {
    // Starting from the second printer tells keeping the current one apart from falling back to
    // the first.
    ReportPrinter->SetPrinterIndex(1);
    Report->SelectPrinterByName("Nobody");
    EXPECT_EQ(ReportPrinter->GetPrinterIndex(), 1);
    EXPECT_STREQ(ReportPrinter->Device, "Second");
    Report->SelectPrinterByName("Office");
    EXPECT_EQ(ReportPrinter->GetPrinterIndex(), 0);
}

TEST_F(frPrint, PropertiesChangeThePrinterOnlyWhenConfirmed) {
    // The cancelled round comes first, while the printer still has its A4 portrait settings; after
    // the confirmed round those would be gone.
    for (bool Ok : {false, true}) {
        // Requests of another kind are declined with false. The paper and orientation are filled
        // in on Cancel too, so that the result alone has to decide whether they are taken.
        TDialogResponder Saved = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkPrinterProperties) return false;
            A.PrintSetup.PaperSize = 11;
            // The dialog uses the Windows numbering, where 2 is landscape. The report printer
            // counts portrait as 0 and landscape as 1, so a confirmed 2 is expected as 1 below.
            A.PrintSetup.Orientation = 2;
            A.Result = Ok ? IDOK : IDCANCEL;
            return true;
        });
        HGLOBAL Before = ReportPrinter->DeviceMode;
        ReportPrinter->ShowProperties();
        SetDialogResponder(Saved);
        // Reading the settings again makes the checks look at what the device mode holds now, not
        // at fields left from before the dialog.
        ReportPrinter->ReadPrinterSettings();
        EXPECT_EQ(ReportPrinter->PaperSize, Ok ? 11 : 9);
        EXPECT_EQ(ReportPrinter->Orientation, Ok ? 1 : 0);
        if (!Ok) {
            EXPECT_EQ(ReportPrinter->DeviceMode, Before) << "the device mode stays the printer's";
        }
    }
}

TEST_F(frPrint, CopyGlobalMemoryCopiesTheBlock) {
    EXPECT_EQ(CopyGlobalMemory(nullptr), nullptr);
    // The copy is a block of its own that the caller has to free, as the end of this test does.
    HGLOBAL Copy = CopyGlobalMemory(ReportPrinter->DeviceMode);
    ASSERT_NE(Copy, nullptr);
    EXPECT_NE(Copy, ReportPrinter->DeviceMode);
    // The sizes must agree before the bytes are compared, or memcmp could read past the end of the
    // shorter block.
    ASSERT_EQ(GlobalSize(Copy), GlobalSize(ReportPrinter->DeviceMode));
    EXPECT_EQ(std::memcmp(GlobalLock(Copy), GlobalLock(ReportPrinter->DeviceMode), GlobalSize(Copy)), 0);
    GlobalUnlock(Copy);
    GlobalUnlock(ReportPrinter->DeviceMode);
    GlobalFree(Copy);
}

// ---------------------------------------------------------------- print job

TEST_F(frPrint, JobsCarryThePagesTheChoicesSelect) {
    MakePages(7);
    // Which filters the selected pages: 0 takes them all, 1 the odd and 2 the even ones. An empty
    // Jobs means that nothing may be sent, as for page 2 with the odd filter.
    struct TCase {
        const char* Text;
        Integer Copies, Which;
        bool Collate;
        std::vector<std::pair<std::vector<Integer>, Integer>> Jobs; // pages, copies
    } Cases[] = {
        {"", 1, 0, true, {{{1, 2, 3, 4, 5, 6, 7}, 1}}},
        {"1,3,5-12", 1, 0, true, {{{1, 3, 5, 6, 7}, 1}}},
        {"3-", 1, 0, true, {{{3, 4, 5, 6, 7}, 1}}},
        {"5-", 1, 0, false, {{{5, 6, 7}, 1}}},
        {"1-3-5", 1, 0, true, {{{3, 4, 5}, 1}}},
        {"1-2000000000", 1, 1, true, {{{1, 3, 5, 7}, 1}}},
        {"", 1, 2, true, {{{2, 4, 6}, 1}}},
        {"2-3", 3, 0, true, {{{2, 3, 2, 3, 2, 3}, 1}}},
        {"2-3", 3, 0, false, {{{2, 3}, 3}}},
        {"4", 0, 0, true, {{{4}, 1}}},
        {"2", 1, 1, true, {}},
        {"9-12", 1, 0, true, {}},
    };
    // With no title set, the job must still arrive under a name, "Untitled".
    Report->Title = "";
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Text) + " " + std::to_string(C.Copies) + " " + std::to_string(C.Which) +
                     (C.Collate ? " collated" : ""));
        // Collation decides who repeats the pages. For "2-3" with 3 copies, collated printing
        // writes 2, 3, 2, 3, 2, 3 into one job with a copy count of 1; otherwise the job holds 2,
        // 3 and asks the scheduler for 3 copies. A request for 0 copies prints one.
        Report->PrintPreparedReport(C.Text, C.Copies, C.Which, C.Collate);
        std::vector<TDelivered> Jobs = NewJobs();
        // The loop below indexes the expected jobs by J, so unequal lengths have to end the test
        // here.
        ASSERT_EQ(Jobs.size(), C.Jobs.size());
        for (std::size_t J = 0; J < Jobs.size(); ++J) {
            EXPECT_EQ(Jobs[J].Pages, C.Jobs[J].first);
            EXPECT_EQ(Jobs[J].Copies, C.Jobs[J].second);
            EXPECT_EQ(Jobs[J].Title, "Untitled");
            for (const auto& [W, H] : Jobs[J].Sizes) {
                EXPECT_NEAR(W, 595, 1);
                EXPECT_NEAR(H, 842, 1);
            }
        }
    }
    for (const char* Bad : {",,", "-3"}) {
        SCOPED_TRACE(Bad);
        EXPECT_THROW(Report->PrintPreparedReport(Bad, 1, 0, true), EConvertError);
        EXPECT_TRUE(NewJobs().empty()) << "raised before anything was sent";
    }
}

TEST_F(frPrint, APaperChangeSplitsTheJobAndCancelSendsNothing) {
    // Pages 3 and 4 are A5 landscape after two A4 pages, which puts the single paper change
    // between pages 2 and 3.
    MakePages(4, {{3, {11, 1}}, {4, {11, 1}}});
    Report->Title = "Backups";
    Report->PrintPreparedReport("", 2, 0, false);
    std::vector<TDelivered> Jobs = NewJobs();
    ASSERT_EQ(Jobs.size(), 2u);
    EXPECT_EQ(Jobs[0].Pages, (std::vector<Integer>{1, 2}));
    EXPECT_EQ(Jobs[1].Pages, (std::vector<Integer>{3, 4}));
    EXPECT_EQ(Jobs[0].Title, "Backups");
    for (const TDelivered& J : Jobs)
        EXPECT_EQ(J.Copies, 2) << "the copies survive the paper change";
    for (const auto& [W, H] : Jobs[0].Sizes) {
        EXPECT_NEAR(W, 595, 1);
        EXPECT_NEAR(H, 842, 1);
    }
    for (const auto& [W, H] : Jobs[1].Sizes) {
        EXPECT_NEAR(W, 595, 1);
        EXPECT_NEAR(H, 420, 1);
    }
    // Cancel after the second page: the running job reaches nobody, and
    // the user hears so. After the third, the job before the paper change
    // has gone out; the rest goes nowhere.
    std::vector<AnsiString> Boxes;
    // Message boxes are recorded and every dialog is answered with OK, so that the notice after a
    // cancelled print does not wait for a user.
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == dkMessageBox) Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    // The guard puts the earlier responder back on every way out. The lambda set above refers to
    // the local Boxes and must not outlive it.
    ScopeGuard Restore([&] { SetDialogResponder(Previous); });
    // Stopping at page 2 falls inside the first job, so no page arrives. Stopping at page 3 comes
    // after the paper change has closed the first job, so pages 1 and 2 are out and the message
    // says "Nothing more".
    struct TCase {
        Integer StopAt;
        std::vector<std::vector<Integer>> Jobs;
        const char* Said;
    } const Cases[] = {{2, {}, "Printing was cancelled. Nothing was sent to the printer."},
                       {3, {{1, 2}}, "Printing was cancelled. Nothing more was sent to the printer."}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.StopAt);
        Boxes.clear();
        Integer Progress = 0;
        // Progress reports the number of the page being printed. Raising StopRequested from here
        // does what the Cancel button does while a job runs.
        Report->OnProgress = [&](Integer N) {
            Progress = N;
            if (N == C.StopAt) Report->StopRequested = true;
        };
        // The second row has to get as far as page 3 although the first left with StopRequested
        // raised, so a run must not inherit the request of the one before.
        Report->PrintPreparedReport("", 1, 0, true);
        // The last number reported is the page at which the stop was asked for: no further page is
        // begun.
        EXPECT_EQ(Progress, C.StopAt);
        std::vector<std::vector<Integer>> Pages;
        for (const TDelivered& J : NewJobs())
            Pages.push_back(J.Pages);
        EXPECT_EQ(Pages, C.Jobs);
        // Cancelling has to close the printer's open job as well, or the next print could not
        // begin.
        EXPECT_FALSE(Printer()->GetPrinting());
        EXPECT_EQ(Boxes, std::vector<AnsiString>{C.Said});
    }
    // The handler captures locals of the loop by reference, so it is taken off before anything
    // else can call it.
    Report->OnProgress = nullptr;
}

TEST_F(frPrint, UseMarginsPlacesThePageOnTheSheetElseInsideThePrintableArea) {
    // Both pages hold "Page n/2" at (40, 40) report pixels; page 1 uses the
    // whole sheet, page 2 the printable area (12 pt in on the test printer)
    // less its margins of 18 by 10 report pixels.
    MakePages(2);
    TfrEMFPages* E = Report->EMFPages;
    E->GetPageInfo(0).UseMargins = true;
    E->GetPageInfo(1).UseMargins = false;
    // The rectangle holds four margin widths in the order left, top, right, bottom, not the
    // corners of an area.
    E->GetPageInfo(1).pgMargins = TRect{18, 10, 18, 10};
    Report->PrintPreparedReport("", 1, 0, true);
    std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
    ASSERT_FALSE(Jobs.empty());
    std::string Boxes;
    // The trailing dash makes pdftotext write to its standard output, which lands in Boxes; with
    // -bbox it gives a box in points for each word.
    ASSERT_EQ(RunCommand("/usr/bin/pdftotext -bbox '" + Jobs.back().Document + "' -", Boxes), 0);
    // Where the word "Page" starts on each sheet, in points.
    std::vector<std::pair<double, double>> At;
    // Stepping P by one past a match lets the next search find the following word instead of the
    // same tag again.
    for (std::size_t P = 0; (P = Boxes.find("<word ", P)) != std::string::npos; ++P) {
        double X = 0, Y = 0, X2 = 0, Y2 = 0;
        char Word[16] = {};
        // The width 15 keeps the word, with its closing zero, inside the 16 characters of Word.
        // Boxes that do not give five values, and words other than "Page", are passed over.
        if (std::sscanf(Boxes.c_str() + P, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%15[^<]", &X, &Y,
                        &X2, &Y2, Word) == 5 &&
            std::string(Word) == "Page")
            At.emplace_back(X, Y);
    }
    // One hit per sheet in page order is what makes At[0] the sheet with UseMargins and At[1] the
    // one without.
    ASSERT_EQ(At.size(), 2u) << Boxes;
    // 40 report pixels at 91.6256 to the inch are 31.4 points.
    const double Sheet = 40 * 72 / 91.6256;
    EXPECT_NEAR(At[0].first, Sheet, 3) << "from the sheet's corner";
    EXPECT_NEAR(At[0].second, Sheet, 6);
    // Inside: the printable area's corner (12 pt), then the margin, and the
    // page scaled into the printable area less both margins (A4: 571 by
    // 818 pt printable of 595 by 842).
    const double Px = 72 / 91.6256, MarginX = 18 * Px, MarginY = 10 * Px;
    const double ScaleX = (571 - 2 * MarginX) / 595, ScaleY = (818 - 2 * MarginY) / 842;
    // Page 1's measured position is used, not the computed one, so the inset of the text within
    // its memo is scaled along with it and the tolerance can be tighter.
    EXPECT_NEAR(At[1].first, 12 + MarginX + At[0].first * ScaleX, 1.5);
    EXPECT_NEAR(At[1].second, 12 + MarginY + At[0].second * ScaleY, 1.5);
}

TEST_F(frPrint, APageThatFailsAbortsTheJob) {
    MakePages(3);
    // The exception comes on the second page, when a job is already open and has one page in it,
    // so there is something to abort.
    Report->OnProgress = [&](Integer N) {
        if (N == 2) throw Exception("the page failed");
    };
    EXPECT_THROW(Report->PrintPreparedReport("", 1, 0, true), Exception);
    EXPECT_FALSE(Printer()->GetPrinting()) << "no half job stays open";
    EXPECT_TRUE(NewJobs().empty()) << "nothing of it reaches the scheduler";
    // The failing handler has to go first, or the print that checks the printer's recovery would
    // fail on page 2 as well.
    Report->OnProgress = nullptr;
    Report->PrintPreparedReport("", 1, 0, true);
    ASSERT_EQ(NewJobs().size(), 1u) << "the printer takes the next job";
}

// A picture too large to decode prints the placeholder where it stands,
// and printing names it once, after the job, however many pages hold it
// and however often they are printed.
TEST_F(frPrint, APictureTooLargeToDrawPrintsThePlaceholderAndIsNamedOnce) {
    MakePages(2);
    // At 10,000 pixels a side the claimed size lies beyond the limit of 8,192 that the message
    // below names.
    std::unique_ptr<TJPEGImage> Huge = NewJpegClaiming(10000, 10000);
    for (Integer I = 0; I < 2; ++I) {
        TfrPictureView Scan;
        Scan.Name = "Scan";
        Scan.SetBounds(40, 200, 300, 200);
        Scan.Flags = flStretched;
        Scan.StreamMode = 1;
        Scan.Picture->SetGraphic(Huge.get());
        TMemoryStream* S = Report->EMFPages->GetPageInfo(I).Stream.get();
        // MakePages has already begun this stream with its version byte and a memo, so just the
        // type byte and the picture are added behind them.
        S->Seek(Int64(0), soEnd);
        WriteStreamByte(S, gtPicture);
        Scan.SaveToStream(S);
    }
    std::vector<AnsiString> Asked;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Asked.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    ScopeGuard Restore([&] { SetDialogResponder(Previous); });
    Report->PrintPreparedReport("", 1, 0, true);
    std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
    // A fresh scheduler belongs to each test, so the whole job list can be read here without
    // skipping earlier jobs.
    ASSERT_EQ(Jobs.size(), 1u);
    TPdfFacts F;
    ASSERT_TRUE(ReadPdf(Jobs[0].Document, F));
    ASSERT_EQ(F.Texts.size(), 2u);
    for (const std::string& T : F.Texts)
        EXPECT_NE(T.find("[Picture]"), std::string::npos) << T;
    // Two pages hold a picture named Scan, yet one message is expected. The second print below
    // checks that the picture also stays reported across jobs.
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], "The picture Scan is larger than 8,192 x 8,192 pixels and cannot be drawn.");
    Report->PrintPreparedReport("", 1, 0, true);
    EXPECT_EQ(Asked.size(), 1u) << "said once";
}

TEST_F(frPrint, TheFirstPrintedPagesPaperStartsTheJob) {
    // Page 1 is A4, the pages asked for are A5 landscape: no blank A4 sheet
    // goes out ahead of them.
    MakePages(4, {{3, {11, 1}}, {4, {11, 1}}});
    // The pages go out in page order, not in the order typed: "4,1" prints 1 and then 4. Those two
    // differ in paper, as do the even pages 2 and 4, so each makes a job of its own.
    struct TCase {
        const char* Text;
        Integer Which;
        std::vector<std::vector<Integer>> Jobs;
    } Cases[] = {
        {"3-4", 0, {{3, 4}}},
        {"", 2, {{2}, {4}}},
        {"4,1", 0, {{1}, {4}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Text) + " " + std::to_string(C.Which));
        Report->PrintPreparedReport(C.Text, 1, C.Which, true);
        std::vector<TDelivered> Jobs = NewJobs();
        ASSERT_EQ(Jobs.size(), C.Jobs.size());
        for (std::size_t J = 0; J < Jobs.size(); ++J) {
            EXPECT_EQ(Jobs[J].Pages, C.Jobs[J]);
            // Pages from 3 on were made A5, and a job holds one paper size, so its first page
            // tells the height expected of all its sheets.
            const bool A5 = C.Jobs[J].front() >= 3;
            for (const auto& [W, H] : Jobs[J].Sizes) {
                EXPECT_NEAR(W, 595, 1);
                EXPECT_NEAR(H, A5 ? 420 : 842, 1);
            }
        }
    }
}

// ---------------------------------------------------------------- print dialog

TEST_F(frPrint, ThePrintDialogOffersTheSystemPrintersAndItsTexts) {
    // The form has no owner, so the smart pointer is the one to delete it.
    std::unique_ptr<TfrPrintForm> F(new TfrPrintForm(nullptr));
    EXPECT_EQ(F->GetCaption(), "Print");
    EXPECT_EQ(F->GetClientWidth(), 485);
    EXPECT_EQ(F->GetClientHeight(), 225);
    EXPECT_EQ(F->CB1->GetItems()->GetCommaText(), "Office,Second") << "not the virtual printer";
    EXPECT_EQ(F->CB1->GetItemIndex(), 0);
    // Captions are compared with their ampersands, which mark the access keys; a changed key fails
    // the test just as a changed word does.
    struct TText {
        AnsiString Got;
        const char* Want;
    } Texts[] = {
        {F->GroupBox1->GetCaption(), "Printer"},  {F->PropButton->GetCaption(), "Properties"},
        {F->GroupBox3->GetCaption(), "Copies"},   {F->GroupBox2->GetCaption(), "Page range"},
        {F->RB1->GetCaption(), "&All"},           {F->RB2->GetCaption(), "Current pa&ge"},
        {F->RB3->GetCaption(), "&Pages:"},        {F->Label4->GetCaption(), "&Name:"},
        {F->Label1->GetCaption(), "Number of &copies:"}, {F->Label3->GetCaption(), "Co&llate"},
        {F->Label5->GetCaption(), "P&rint"},      {F->Button1->GetCaption(), "OK"},
        {F->Button2->GetCaption(), "Cancel"},
        {F->Label2->GetCaption(),
         "Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12"},
        {F->CB2->GetItems()->GetCommaText(), "\"All pages\",\"Odd pages\",\"Even pages\""},
    };
    for (const TText& T : Texts)
        EXPECT_EQ(T.Got, T.Want);
    // The list's place follows from the width of the label's text, so it is checked relative to
    // the label and not as a fixed number.
    EXPECT_EQ(F->CB2->GetLeft(), F->Label5->GetLeft() + F->Label5->GetWidth() + 11);
    EXPECT_EQ(F->CB1->GetWidth(), 305);
    EXPECT_EQ(F->E2->GetWidth(), 165);
    EXPECT_EQ(F->E1->GetWidth(), 49);
    EXPECT_EQ(F->CB2->GetWidth(), 155);
    EXPECT_EQ(F->PB1->GetWidth(), 92);
    EXPECT_EQ(F->PB1->GetHeight(), 53);
    EXPECT_EQ(F->E1->GetText(), "1");
    EXPECT_TRUE(F->RB1->GetChecked());
    EXPECT_TRUE(F->CollateCB->GetChecked());
    EXPECT_EQ(F->GetActiveControl(), F->E1);
    struct THelp {
        TControl* C;
        Integer Context;
    } Helps[] = {{F->RB1, 108}, {F->RB2, 118}, {F->RB3, 124}, {F->E2, 133}, {F->E1, 99},
                 {F->CollateCB, 188}, {F->CB1, 142}, {F->PropButton, 152}, {F->CB2, 196},
                 {F->Button1, 40}, {F->Button2, 50}};
    for (const THelp& H : Helps)
        EXPECT_EQ(H.C->GetHelpContext(), H.Context) << H.C->GetName();
    // How it looks, for the eye.
    F->Show();
    F->Repaint();
    // Pending messages are handled so that the window has been painted before its picture is
    // taken.
    Application->ProcessMessages();
    const std::string Png = testing::TempDir() + "keldro-print-dialog.png";
    EXPECT_TRUE(SaveWindowPng(F->GetHandle(), Png.c_str()));
    F->Hide();

    // The arrows never take the copies below 1.
    struct TArrow {
        const char* From;
        bool Up;
        const char* To;
    } Arrows[] = {{"1", false, "1"}, {"5", false, "4"}, {"5", true, "6"}};
    for (const TArrow& A : Arrows) {
        F->E1->SetText(A.From);
        A.Up ? F->frSpeedButton1Click() : F->frSpeedButton2Click();
        EXPECT_EQ(F->E1->GetText(), A.To) << A.From;
    }
    // Text that is no number raises from the arrow instead of being replaced by a default count.
    F->E1->SetText("x");
    EXPECT_THROW(F->frSpeedButton1Click(), EConvertError);
    // Entering the page list chooses "&Pages:"; the collate label toggles the box.
    F->E2Click();
    EXPECT_TRUE(F->RB3->GetChecked());
    F->Label3Click();
    EXPECT_FALSE(F->CollateCB->GetChecked());
}

// The copies' arrows as they are shown: the up arrow always drawn in black
// like the down arrow (the same shape turned over), the down arrow drawn
// disabled at one copy, where it cannot count down; clicks on them count
// and the look follows.
TEST_F(frPrint, TheCopiesArrowsLookAsTheyAct) {
    std::unique_ptr<TfrPrintForm> F(new TfrPrintForm(nullptr));
    F->Show();
    // The black pixels shown inside a button.
    auto Black = [&](TControl* Button) {
        F->Repaint();
        Application->ProcessMessages();
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (!ReadWindowPixels(F->GetHandle(), Pixels, W, H)) return -1;
        // ReadWindowPixels gives rows that start at the window's corner, border included, so
        // screen positions are taken relative to the window rectangle and not to the client area.
        RECT R{};
        GetWindowRect(F->GetHandle(), &R);
        int N = 0;
        for (int Y = 0; Y < Button->GetHeight(); ++Y)
            for (int X = 0; X < Button->GetWidth(); ++X) {
                const TPoint P = Button->ClientToScreen(TPoint{X, Y});
                const int PX = P.x - R.left, PY = P.y - R.top;
                if (PX >= 0 && PY >= 0 && PX < W && PY < H &&
                    (Pixels[static_cast<std::size_t>(PY) * W + PX] & 0xFFFFFF) == 0)
                    ++N;
            }
        return N;
    };
    // At three copies both arrows can act, so this count serves as the measure of an enabled arrow
    // for the rest of the test.
    F->E1->SetText("3");
    const int Enabled = Black(F->frSpeedButton2);
    EXPECT_EQ(Enabled, Black(F->frSpeedButton1)) << "both arrows drawn alike";
    for (const char* Count : {"1", "2"}) {
        SCOPED_TRACE(Count);
        F->E1->SetText(Count);
        EXPECT_EQ(Enabled, Black(F->frSpeedButton1)) << "the up arrow drawn enabled";
    }
    // Setting the text alone has to switch the down arrow off, without a click on either arrow.
    F->E1->SetText("1");
    EXPECT_FALSE(F->frSpeedButton2->GetEnabled());
    // The margin of 10 pixels asks for a visible difference, so that a few stray pixels do not
    // pass for the disabled look.
    EXPECT_LE(Black(F->frSpeedButton2) + 10, Enabled) << "the down arrow drawn disabled";

    // Clicks of the mouse on the arrows.
    auto ClickOn = [&](TControl* Button) {
        // The button's middle is turned into coordinates of Panel1, because the mouse messages are
        // sent to the panel's window and it has to pass them on to the button lying there.
        const TPoint P = F->Panel1->ScreenToClient(
            Button->ClientToScreen(TPoint{Button->GetWidth() / 2, Button->GetHeight() / 2}));
        SendMessageA(F->Panel1->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.x, P.y));
        SendMessageA(F->Panel1->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(P.x, P.y));
        Application->ProcessMessages();
    };
    // From here the count goes 1, 2, 1 and stays at 1: the last click lands on the disabled arrow
    // and must change nothing.
    ClickOn(F->frSpeedButton1);
    EXPECT_EQ("2", F->E1->GetText());
    EXPECT_TRUE(F->frSpeedButton2->GetEnabled());
    EXPECT_EQ(Enabled, Black(F->frSpeedButton2));
    ClickOn(F->frSpeedButton2);
    EXPECT_EQ("1", F->E1->GetText());
    EXPECT_FALSE(F->frSpeedButton2->GetEnabled());
    ClickOn(F->frSpeedButton2);
    EXPECT_EQ("1", F->E1->GetText());
    F->Hide();
}

TEST_F(frPrint, ChoosingAPrinterTakesEffectAtOnceAndCancelRestoresIt) {
    for (bool Ok : {false, true}) {
        // Both rounds start from the first printer; otherwise the confirmed choice of one would be
        // the starting point of another.
        ReportPrinter->SetPrinterIndex(0);
        std::unique_ptr<TfrPrintForm> F(new TfrPrintForm(nullptr));
        F->CB1->SetItemIndex(1);
        // Setting the index from code stands for the user's selection, and the click handler is
        // then called by hand to act on it. The printer has to change here, before the dialog is
        // closed.
        F->CB1Click();
        EXPECT_EQ(ReportPrinter->GetPrinterIndex(), 1);
        EXPECT_EQ(Printer()->GetPrinterIndex(), 1);
        // FormDeactivate decides by the modal result whether the choice stays, so the result has
        // to be set before it is called.
        F->SetModalResult(Ok ? mrOk : mrCancel);
        F->FormDeactivate();
        EXPECT_EQ(ReportPrinter->GetPrinterIndex(), Ok ? 1 : 0);
    }
}

// ---------------------------------------------------------------- preview commands

class frPrintPreview : public frPrint {
protected:
    void SetUp() override {
        frPrint::SetUp();
        // A skip or a failed assertion in the base SetUp returns from that function alone, so it
        // has to be asked about here before windows are built on a printer that may be missing.
        if (IsSkipped() || HasFatalFailure()) return;
        Host = new TForm(Application);
        Host->SetBounds(0, 0, 700, 500);
        Panel = new TfrPreview(Host);
        Panel->SetParent(Host);
        Panel->SetBounds(0, 0, 600, 400);
        // This stands in for the user. The print form is handed to OnDialog and closed with
        // DialogResult, page setup gets a fixed answer, and any other dialog is confirmed with OK.
        Saved = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Kinds.push_back(R.Kind);
            if (R.Kind == dkMessageBox) Said.push_back(R.Text);
            if (R.Kind == dkForm) {
                // Other forms, such as a progress window, may come with the same kind; the cast
                // picks out the print dialog and lets the rest fall through to OK.
                if (auto* F = dynamic_cast<TfrPrintForm*>(R.Form)) {
                    Dialog = F;
                    if (OnDialog) OnDialog(*F);
                    A.Result = DialogResult;
                    return true;
                }
            }
            if (R.Kind == dkPageSetup) {
                // What the dialog was offered is kept before the answer changes it, so a test can
                // check the values it opened with.
                Setup = R.PrintSetup;
                // The answer is A5 with side margins of 10 mm. Top and bottom are left as offered,
                // and the values are filled in on Cancel too, so a test can see that they are then
                // ignored.
                A.PrintSetup.PaperSize = 11;
                A.PrintSetup.MarginLeft = A.PrintSetup.MarginRight = 1000;
                A.Result = DialogResult == mrOk ? IDOK : IDCANCEL;
                return true;
            }
            A.Result = IDOK;
            return true;
        });
        Restore = true;
    }
    void TearDown() override {
        // The responder refers to this fixture and goes first. Deleting Host takes the preview
        // panel with it, while the test printers are still there, since the base TearDown removes
        // them afterwards.
        if (Restore) {
            SetDialogResponder(Saved);
            delete Host;
        }
        frPrint::TearDown();
    }
    // Count pages, one record each, each saying "Page n".
    void Show(Integer Count) {
        AddBand(btMasterData, 40, 700, "Master", IntToStr(Count));
        AddMemo("Footer", 40, 40, 300, 30, "Page [LINE#]");
        Page->pgMargins = TRect{18, 10, 18, 10};
        Page->UseMargins = 0;
        Prepare();
        ASSERT_EQ(PageCount(), Count);
        Panel->Connect(Report);
        // Jobs sent earlier are counted as seen, so the next NewJobs reports just what the preview
        // prints.
        Seen = Scheduler.Jobs().size();
    }
    TfrPreviewForm* W() { return Panel->GetWindow(); }
    TForm* Host = nullptr;
    TfrPreview* Panel = nullptr;
    TDialogResponder Saved;
    bool Restore = false;
    // Every dialog request in the order it came, which lets a test check both that a dialog
    // appeared and that none did.
    std::vector<TDialogKind> Kinds;
    std::vector<AnsiString> Said;
    std::function<void(TfrPrintForm&)> OnDialog;
    // Closes the print dialog and also decides page setup, where mrOk becomes IDOK and anything
    // else IDCANCEL.
    Integer DialogResult = mrOk;
    TfrPrintForm* Dialog = nullptr;
    TPrintSetup Setup;
};

TEST_F(frPrintPreview, PrintSendsWhatTheDialogChose) {
    Show(4);
    // Each row's Choose plays the user in a newly opened dialog. Nothing may carry over between
    // rows: the last one types no range and still expects the even pages of all four.
    struct TCase {
        const char* Name;
        std::function<void(TfrPrintForm&)> Choose;
        std::vector<Integer> Pages;
        Integer Copies;
    } Cases[] = {
        {"all", [](TfrPrintForm&) {}, {1, 2, 3, 4}, 1},
        {"current page",
         [](TfrPrintForm& F) {
             F.RB2->SetChecked(true);
             F.E1->SetText("2");
         },
         {3, 3}, 1},
        {"typed pages",
         [](TfrPrintForm& F) {
             F.E2->SetText("2-3");
             F.E2Click();
             F.E1->SetText("2");
         },
         {2, 3, 2, 3}, 1},
        {"not collated, even pages",
         [](TfrPrintForm& F) {
             F.E1->SetText("3");
             F.CollateCB->SetChecked(false);
             F.CB2->SetItemIndex(2);
         },
         {2, 4}, 3},
    };
    // Page 3 is made the current one, so "Current page" with two collated copies has to print 3,
    // 3.
    W()->CurPage = 3;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        OnDialog = C.Choose;
        Panel->Print();
        std::vector<TDelivered> Jobs = NewJobs();
        ASSERT_EQ(Jobs.size(), 1u);
        EXPECT_EQ(Jobs[0].Pages, C.Pages);
        EXPECT_EQ(Jobs[0].Copies, C.Copies);
        EXPECT_EQ(Panel->GetPageCount(), 4) << "the preview keeps its pages";
    }
}

TEST_F(frPrintPreview, CancelRestoresThePrinterAndSendsNothing) {
    Show(2);
    OnDialog = [](TfrPrintForm& F) {
        F.CB1->SetItemIndex(1);
        F.CB1Click();
    };
    // The handler above has already switched to the second printer by the time the dialog closes,
    // so Cancel must undo a change and not merely refuse one.
    DialogResult = mrCancel;
    Panel->Print();
    EXPECT_TRUE(NewJobs().empty());
    EXPECT_EQ(ReportPrinter->GetPrinterIndex(), 0);
    EXPECT_EQ(Printer()->GetPrinterIndex(), 0);
}

TEST_F(frPrintPreview, AnotherPrinterWithRebuildPrinterPreparesTheReportAgain) {
    Show(2);
    Integer Builds = 0;
    // Hooked up after Show has prepared the report, so the count covers just the builds that
    // printing starts.
    Report->OnBeginDoc = [&] { ++Builds; };
    Report->RebuildPrinter = true;
    OnDialog = [](TfrPrintForm& F) {
        F.CB1->SetItemIndex(1);
        F.CB1Click();
    };
    Panel->Print();
    EXPECT_EQ(Builds, 1);
    // The report takes over the name of the chosen printer, not only the printer's index.
    EXPECT_EQ(Report->PrinterName, "Second");
    EXPECT_EQ(ReportPrinter->GetPrinterIndex(), 1);
    EXPECT_EQ(NewJobs().size(), 1u);
    EXPECT_EQ(Panel->GetPageCount(), 2);
}

// Another printer chosen in the print dialog prepares the report again; the
// user stops that with Cancel in its progress window: nothing is printed,
// the printer chosen goes back, and the preview keeps every page it had
// (it once printed the first pages of the stopped build and kept only them).
TEST_F(frPrintPreview, StoppingThePreparingForAnotherPrinterPrintsNothingAndKeepsThePages) {
    Show(4);
    Report->RebuildPrinter = true;
    Report->ShowProgress = true;
    Integer Builds = 0;
    Report->OnBeginDoc = [&] { ++Builds; };
    // The stop is asked for at the end of the first rebuilt page, so a partial build exists that
    // could be mistaken for the finished report.
    Report->OnEndPage = [&](Integer) { Report->StopRequested = true; };
    OnDialog = [](TfrPrintForm& F) {
        F.CB1->SetItemIndex(1);
        F.CB1Click();
    };
    const auto Boxes = [this] { return std::count(Kinds.begin(), Kinds.end(), dkMessageBox); };
    const auto BoxesBefore = Boxes();
    Panel->Print();
    EXPECT_EQ(Builds, 1);
    EXPECT_EQ(Boxes(), BoxesBefore + 1) << "the stop is told";
    EXPECT_TRUE(NewJobs().empty()) << "nothing of the stopped build is printed";
    EXPECT_EQ(Panel->GetPageCount(), 4) << "the preview keeps its pages";
    EXPECT_EQ(ReportPrinter->GetPrinterIndex(), 0) << "the pages' printer stays";
    // With the hook removed and the dialog left as it opens, the second print shows that the kept
    // pages are complete enough to print.
    Report->OnEndPage = nullptr;
    OnDialog = nullptr;
    Panel->Print();
    ASSERT_EQ(NewJobs().size(), 1u) << "the kept pages print";
}

// Page setup prepares the report again with the new paper; stopped with
// Cancel in its progress window, the preview keeps the pages it had.
TEST_F(frPrintPreview, StoppingThePreparingAfterPageSetupKeepsThePages) {
    Show(4);
    Report->ShowProgress = true;
    Report->OnEndPage = [&](Integer) { Report->StopRequested = true; };
    DialogResult = mrOk;
    Panel->PageSetup();
    EXPECT_EQ(Panel->GetPageCount(), 4) << "the preview keeps its pages";
    // The page setup answer asks for paper 11, so finding that size here would mean the stopped
    // build's pages had replaced the old ones.
    EXPECT_NE(W()->EMFPages->GetPageInfo(0).pgSize, 11) << "as they were";
    Report->OnEndPage = nullptr;
}

TEST_F(frPrintPreview, WithoutTheDialogTheReportsDefaultsPrintEveryPage) {
    Show(3);
    Report->ShowPrintDialog = false;
    Report->DefaultCopies = 2;
    // Not collated, so the two copies are left to the scheduler: pages 1 to 3 once, with a copy
    // count of 2.
    Report->DefaultCollate = false;
    Panel->Print();
    EXPECT_EQ(std::count(Kinds.begin(), Kinds.end(), dkForm), 0);
    std::vector<TDelivered> Jobs = NewJobs();
    ASSERT_EQ(Jobs.size(), 1u);
    EXPECT_EQ(Jobs[0].Pages, (std::vector<Integer>{1, 2, 3}));
    EXPECT_EQ(Jobs[0].Copies, 2);
}

TEST_F(frPrintPreview, PageSetupTakesMarginsAndPaperAndPreparesAgain) {
    Show(2);
    Integer Builds = 0;
    // Preparing reloads the template: the design page is asked for afresh.
    auto Design = [this] { return dynamic_cast<TfrPages*>(Report->GetPages())->GetPage(0); };
    Report->OnBeginDoc = [&] { ++Builds; };
    // Cleared after Show, whose building of the report is not the change this test is about.
    Report->Modified = false;
    DialogResult = mrCancel;
    Panel->PageSetup();
    // The figures fit 18 report pixels to 5 mm: 18 gives 500 hundredths of a millimetre, and 10
    // gives 277.7, cut to 277.
    EXPECT_EQ(Setup.MarginLeft, 500) << "18 report pixels";
    EXPECT_EQ(Setup.MarginTop, 277) << "10 report pixels, truncated";
    EXPECT_EQ(Builds, 0) << "cancelled: nothing changes";
    EXPECT_EQ(Design()->pgMargins.Left, 18);
    EXPECT_FALSE(Report->Modified);
    DialogResult = mrOk;
    Panel->PageSetup();
    EXPECT_EQ(Builds, 1);
    // The report's own pages changed: a designer behind the preview has the
    // report to save, and its close asks first.
    EXPECT_TRUE(Report->Modified);
    EXPECT_EQ(Design()->pgMargins.Left, 36) << "1000 hundredths of a millimetre";
    // The top margin was offered as 277 and accepted unchanged, yet 277 x 18 / 500 = 9.97 is cut
    // to 9. Confirming the dialog can thus take a pixel off a margin that nobody edited.
    EXPECT_EQ(Design()->pgMargins.Top, 9);
    EXPECT_EQ(Design()->pgSize, 11);
    EXPECT_EQ(ReportPrinter->PaperSize, 11);
    EXPECT_EQ(W()->EMFPages->GetPageInfo(0).pgSize, 11);
    EXPECT_EQ(Panel->GetPageCount(), 2);
}

// Pages loaded from a file were not made by the report behind them: page
// setup is refused with a message, before the printer's dialog, and nothing
// is prepared over them.
TEST_F(frPrintPreview, PageSetupOnPagesLoadedFromAFileIsRefused) {
    Show(3);
    const AnsiString File = testing::TempDir() + "keldro_setup.frp";
    ScopeGuard Remove([&] { std::remove(File.c_str()); });
    W()->SavePreparedFile(File);
    W()->LoadPreparedFile(File);
    // Loading pages from a file has to clear this flag; the rest of the test depends on it.
    ASSERT_FALSE(Report->Rebuildable);
    Integer Builds = 0;
    Report->OnBeginDoc = [&] { ++Builds; };
    // Emptied so that the comparison below sees the requests of page setup alone: one message box
    // and no setup dialog before or after it.
    Kinds.clear();
    Panel->PageSetup();
    EXPECT_EQ(Kinds, std::vector<TDialogKind>{dkMessageBox});
    EXPECT_EQ(Builds, 0);
    EXPECT_EQ(Panel->GetPageCount(), 3);
    EXPECT_EQ(dynamic_cast<TfrPages*>(Report->GetPages())->GetPage(0)->pgMargins.Left, 18);
}

// Pages loaded from a file are not the report's to make again: another
// printer chosen in the dialog, with RebuildPrinter set, prints the loaded
// pages as they are and keeps them in the preview.
TEST_F(frPrintPreview, AnotherPrinterPrintsLoadedPagesWithoutPreparingThemAgain) {
    Show(3);
    const AnsiString File = testing::TempDir() + "keldro_print_loaded.frp";
    ScopeGuard Remove([&] { std::remove(File.c_str()); });
    W()->SavePreparedFile(File);
    W()->LoadPreparedFile(File);
    ASSERT_FALSE(Report->Rebuildable);
    Integer Builds = 0;
    Report->OnBeginDoc = [&] { ++Builds; };
    Report->RebuildPrinter = true;
    OnDialog = [](TfrPrintForm& F) {
        F.CB1->SetItemIndex(1);
        F.CB1Click();
    };
    Panel->Print();
    EXPECT_EQ(Builds, 0);
    std::vector<TDelivered> Jobs = NewJobs();
    ASSERT_EQ(Jobs.size(), 1u);
    EXPECT_EQ(Jobs[0].Pages, (std::vector<Integer>{1, 2, 3}));
    EXPECT_EQ(Panel->GetPageCount(), 3);
}

// A choice that selects none of the pages is said, and nothing goes to the
// printer; the pages stay.
TEST_F(frPrintPreview, AChoiceThatSelectsNoPageIsSaidAndPrintsNothing) {
    Show(2);
    // Two reasons lead to an empty choice: a range beyond the last page, and a range whose pages
    // the odd or even filter removes. The message names the filter in the second case.
    const struct {
        const char* Typed;
        Integer Which;
        const char* Said;
    } Cases[] = {
        {"5", 0, "The page range \"5\" selects no page of this report, which has 2 pages. Nothing was printed."},
        {"3-9", 0, "The page range \"3-9\" selects no page of this report, which has 2 pages. Nothing was printed."},
        {"2", 1, "The page range \"2\" selects no odd page of this report, which has 2 pages. Nothing was printed."},
        {"1", 2, "The page range \"1\" selects no even page of this report, which has 2 pages. Nothing was printed."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        // The row is captured by reference, which holds because Print runs the handler within the
        // same turn of the loop.
        OnDialog = [&C](TfrPrintForm& F) {
            F.E2->SetText(C.Typed);
            F.E2Click();
            F.CB2->SetItemIndex(C.Which);
        };
        Said.clear();
        Panel->Print();
        EXPECT_EQ(Said, std::vector<AnsiString>{C.Said});
        EXPECT_TRUE(NewJobs().empty());
        EXPECT_EQ(Panel->GetPageCount(), 2);
    }
    // A range that selects a page prints it.
    OnDialog = [](TfrPrintForm& F) {
        F.E2->SetText("2");
        F.E2Click();
    };
    Said.clear();
    Panel->Print();
    EXPECT_TRUE(Said.empty());
    std::vector<TDelivered> Jobs = NewJobs();
    ASSERT_EQ(Jobs.size(), 1u);
    EXPECT_EQ(Jobs[0].Pages, std::vector<Integer>{2});
    // Copies that are no whole number raise to the application's handler.
    OnDialog = [](TfrPrintForm& F) { F.E1->SetText("two"); };
    // The exception leaves Print itself, and it has to do so before a job is sent or the pages are
    // touched.
    EXPECT_THROW(Panel->Print(), Exception);
    EXPECT_TRUE(NewJobs().empty());
    EXPECT_EQ(Panel->GetPageCount(), 2);
}

// A build that fails while the report is made again (after another printer
// with RebuildPrinter set, or after page setup) has its error shown, prints
// nothing and leaves the pages shown as they were.
TEST_F(frPrintPreview, ABuildThatFailsOnTheWayLeavesThePagesShown) {
    Show(3);
    // The address is kept because the checks ask for the very same page object afterwards, not for
    // another with as many pages.
    TfrEMFPages* Shown = W()->EMFPages;
    Report->RebuildPrinter = true;
    OnDialog = [](TfrPrintForm& F) {
        F.CB1->SetItemIndex(1);
        F.CB1Click();
    };
    // The error is raised while a page is being built, so the build has begun when it fails.
    Report->OnBeginPage = [this](Integer) { Report->FormatCalcError(AnsiString("the data went away")); };
    for (bool Printing : {true, false}) {
        SCOPED_TRACE(Printing ? "print on another printer" : "page setup");
        Said.clear();
        if (Printing)
            Panel->Print();
        else
            Panel->PageSetup();
        ASSERT_EQ(Said.size(), 1u);
        EXPECT_NE(Said[0].find("the data went away"), AnsiString::npos) << Said[0];
        EXPECT_TRUE(NewJobs().empty());
        EXPECT_EQ(W()->EMFPages, Shown);
        EXPECT_EQ(Panel->GetPageCount(), 3);
        // The report's own page list is separate from the one the preview shows, and a failed
        // build has to leave it empty.
        EXPECT_EQ(Report->EMFPages->GetCount(), 0);
    }
}

// The dialog opens with the report's default copies and collation, and
// prints with them when left as they are.
TEST_F(frPrintPreview, TheDialogStartsWithTheReportsDefaults) {
    Show(2);
    Report->DefaultCopies = 3;
    Report->DefaultCollate = false;
    // Both start with values that differ from what is expected, so the test fails if the dialog
    // was not opened.
    AnsiString Copies;
    bool Collate = true;
    OnDialog = [&](TfrPrintForm& F) {
        Copies = F.E1->GetText();
        Collate = F.CollateCB->GetChecked();
    };
    Panel->Print();
    EXPECT_EQ(Copies, "3");
    EXPECT_FALSE(Collate);
    std::vector<TDelivered> Jobs = NewJobs();
    ASSERT_EQ(Jobs.size(), 1u);
    EXPECT_EQ(Jobs[0].Copies, 3);
    EXPECT_EQ(Jobs[0].Pages, (std::vector<Integer>{1, 2}));
}

TEST_F(frPrintPreview, WithoutASchedulerPrintAndPageSetupAreOff) {
    // This has to be in place before the new TPrinter is made, so that the printer finds no
    // scheduler.
    TNoScheduler None;
    // The fixture's printer is replaced and deleted here; TearDown then deletes this one in its
    // stead and puts Old back.
    delete ::SetPrinter(new TPrinter);
    ReportPrinter->SetPrinter(Printer());
    ASSERT_EQ(ReportPrinter->Printers->GetCount(), 1);
    EXPECT_TRUE(ReportPrinter->IsVirtual());
    AddBand(btMasterData, 40, 700, "Master", "2");
    Prepare();
    Panel->Connect(Report);
    EXPECT_FALSE(W()->PrintBtn->GetEnabled());
    EXPECT_FALSE(W()->PageSetupBtn->GetEnabled());
    Word K = 'P';
    // Ctrl+P and a direct call to Print go round the disabled button, so both have to stop by
    // themselves.
    W()->FormKeyDown(K, {ssCtrl});
    Panel->Print();
    EXPECT_TRUE(Kinds.empty()) << "no dialog was asked for";
}

} // namespace
