// The printer object against a private scheduler: the printers it lists,
// what their device modes and device contexts say, jobs as the scheduler
// receives them, and the page setup and properties dialogs.
#include "platform/os/GlobalMemory.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/PrintDialogs.h"
#include "platform/vcl/Printers.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinSpool.h"

#include "PrivateScheduler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Every test gets its own scheduler with two queues: Office, with three papers and two trays, and
// Wide, with 300 more of each under names of 80 characters. Wide is the default, so tests that
// want the small one select Office by name first.
class PrintersScheduler : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
        ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd())) << Scheduler.Log();
        ASSERT_TRUE(Scheduler.AddPrinter("Wide", TestPpd(300, 300, std::string(80, 'N')), true)) << Scheduler.Log();
        // Built only after both queues exist, because the printer object reads the list when it is
        // made and sees later queues only through Refresh.
        P = std::make_unique<TPrinter>();
    }
    void Select(const char* Name) { P->SetPrinterIndex(P->GetPrinters()->IndexOf(Name)); }
    // The selected printer takes that paper and orientation.
    void SetPaper(SHORT Paper, SHORT Orientation) {
        char D[128], Dr[128], Po[128];
        HGLOBAL H = nullptr;
        P->GetPrinter(D, Dr, Po, H);
        // Edits the device mode in place through the printer's own handle, then hands the same
        // handle back so that the printer takes up the change. The lock ends before that call, and
        // the handle is not freed here.
        auto* M = static_cast<DEVMODEA*>(GlobalLock(H));
        M->dmPaperSize = Paper;
        M->dmOrientation = Orientation;
        GlobalUnlock(H);
        P->SetPrinter(D, Dr, Po, H);
    }
    // Returns a copy, so callers need no lock. If there is no device mode to lock, the record
    // stays all zero and a check such as paper 9 fails instead of reading through a null pointer.
    DEVMODEA Mode() {
        char D[128];
        HGLOBAL H = nullptr;
        P->GetPrinter(D, nullptr, nullptr, H);
        DEVMODEA M{};
        if (auto* L = static_cast<DEVMODEA*>(GlobalLock(H))) {
            M = *L;
            GlobalUnlock(H);
        }
        return M;
    }
    // Declared before the printer, so it is destroyed after it: members go in reverse order, and
    // the printer object still has its scheduler while it is being torn down.
    TPrivateScheduler Scheduler;
    std::unique_ptr<TPrinter> P;
    TDialogResponder Saved;
};

TEST_F(PrintersScheduler, ListsTheSchedulersPrintersWithItsDefaultSelected) {
    ASSERT_EQ(P->GetPrinters()->GetCount(), 2);
    EXPECT_EQ(P->GetPrinters()->Get(0), "Office");
    EXPECT_EQ(P->GetPrinters()->Get(1), "Wide");
    EXPECT_EQ(P->GetPrinterIndex(), 1);
    Select("Office");
    char Device[128], Driver[128], Port[128];
    HGLOBAL H = nullptr;
    P->GetPrinter(Device, Driver, Port, H);
    EXPECT_STREQ(Device, "Office");
    ASSERT_NE(H, nullptr);
    // At least, not exactly: a device mode may carry private driver data behind the public record.
    EXPECT_GE(GlobalSize(H), sizeof(DEVMODEA));
    DEVMODEA M = Mode();
    EXPECT_EQ(M.dmPaperSize, 9) << "A4 is the default";
    EXPECT_EQ(M.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(M.dmCopies, 1);
    EXPECT_EQ(M.dmDefaultSource, 1) << "the upper tray";
    EXPECT_TRUE(M.dmFields & DM_DEFAULTSOURCE);
}

TEST_F(PrintersScheduler, MetricsFollowTheAnnouncedSizesAtThePrintersResolution) {
    Select("Office");
    // Points become dots by 300 / 72, with the fraction dropped. A4 is 595 x 300 / 72 = 2479.2, so
    // 2479 wide; its left margin of 12 points gives 50, and the printable 583 - 12 = 571 points
    // give 2379. Landscape exchanges width and height, for the sheet and for the printable area.
    struct TCase {
        SHORT Paper, Orientation;
        int W, H, OX, OY, PW, PH;
    } Cases[] = {
        // A4 595 x 842 pt, printable 12..583 x 12..830, at 300 dpi.
        {9, DMORIENT_PORTRAIT, 2479, 3508, 50, 50, 2379, 3408},
        {9, DMORIENT_LANDSCAPE, 3508, 2479, 50, 50, 3408, 2379},
        // Letter 612 x 792, printable 18..594 x 18..774.
        {1, DMORIENT_PORTRAIT, 2550, 3300, 75, 75, 2400, 3150},
        // A5 420 x 595, printable 12..408 x 12..583.
        {11, DMORIENT_PORTRAIT, 1750, 2479, 50, 50, 1650, 2379},
    };
    for (const TCase& C : Cases) {
        // Makes one number of both values for the trace: A4 landscape shows as 92, A5 portrait as
        // 111.
        SCOPED_TRACE(C.Paper * 10 + C.Orientation);
        SetPaper(C.Paper, C.Orientation);
        // Fetched after the paper is set, in each round, so that the context describes the new
        // device mode.
        HDC DC = P->GetHandle();
        EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSX), 300);
        EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSY), 300);
        EXPECT_EQ(GetDeviceCaps(DC, PHYSICALWIDTH), C.W);
        EXPECT_EQ(GetDeviceCaps(DC, PHYSICALHEIGHT), C.H);
        EXPECT_EQ(GetDeviceCaps(DC, PHYSICALOFFSETX), C.OX);
        EXPECT_EQ(GetDeviceCaps(DC, PHYSICALOFFSETY), C.OY);
        // The page size is the printable area, not the sheet: 2379 against a physical width of
        // 2479 for upright A4.
        EXPECT_EQ(P->GetPageWidth(), C.PW);
        EXPECT_EQ(P->GetPageHeight(), C.PH);
    }
}

TEST_F(PrintersScheduler, DeviceCapabilitiesListPapersAndBinsWithTheirIds) {
    std::vector<WORD> Ids(3);
    // With no buffer the call only counts. The calls that fill a buffer are given no size, so the
    // buffer must already have room for that count.
    ASSERT_EQ(DeviceCapabilitiesA("Office", "", DC_PAPERS, nullptr, nullptr), 3);
    DeviceCapabilitiesA("Office", "", DC_PAPERS, reinterpret_cast<LPSTR>(Ids.data()), nullptr);
    // The ids come in the printer's own order, not sorted, and names and sizes use the same order:
    // index 0 is A4 in all three lists.
    EXPECT_EQ(Ids, (std::vector<WORD>{9, 1, 11}));
    // Names lie in slots of fixed width, one after another, so the name at index i starts at i
    // times the slot width.
    std::vector<char> Names(3 * PaperNameChars);
    DeviceCapabilitiesA("Office", "", DC_PAPERNAMES, Names.data(), nullptr);
    EXPECT_STREQ(Names.data(), "A4");
    EXPECT_STREQ(Names.data() + PaperNameChars, "US Letter");
    EXPECT_STREQ(Names.data() + 2 * PaperNameChars, "A5");
    std::vector<POINT> Sizes(3);
    DeviceCapabilitiesA("Office", "", DC_PAPERSIZE, reinterpret_cast<LPSTR>(Sizes.data()), nullptr);
    // Sizes are in tenths of a millimetre: 595 points x 254 / 72 = 2099.03 gives 2099, and 842
    // points give 2970.
    EXPECT_EQ(Sizes[0].X, 2099);
    EXPECT_EQ(Sizes[0].Y, 2970);
    ASSERT_EQ(DeviceCapabilitiesA("Office", "", DC_BINS, nullptr, nullptr), 2);
    std::vector<WORD> Bins(2);
    DeviceCapabilitiesA("Office", "", DC_BINS, reinterpret_cast<LPSTR>(Bins.data()), nullptr);
    EXPECT_EQ(Bins, (std::vector<WORD>{1, 2}));
    std::vector<char> BinNames(2 * BinNameChars);
    DeviceCapabilitiesA("Office", "", DC_BINNAMES, BinNames.data(), nullptr);
    EXPECT_STREQ(BinNames.data(), "Upper Tray");
    EXPECT_STREQ(BinNames.data() + BinNameChars, "Lower Tray");
    // An unknown printer gives -1, which callers can tell from a count of 0.
    EXPECT_EQ(DeviceCapabilitiesA("Nobody", "", DC_PAPERS, nullptr, nullptr), -1);

    // A printer with many papers: others get ids from 257 on; names are
    // cut to fit their slots.
    const int Papers = DeviceCapabilitiesA("Wide", "", DC_PAPERS, nullptr, nullptr);
    ASSERT_EQ(Papers, 303);
    std::vector<WORD> WideIds(static_cast<std::size_t>(Papers));
    DeviceCapabilitiesA("Wide", "", DC_PAPERS, reinterpret_cast<LPSTR>(WideIds.data()), nullptr);
    // The three known papers come first, so the first of the 300 others has index 3 and id 257,
    // and the last has index 302 and id 257 + 299 = 556.
    EXPECT_EQ(WideIds[3], 257);
    EXPECT_EQ(WideIds[302], 556);
    std::vector<char> WideNames(static_cast<std::size_t>(Papers) * PaperNameChars);
    DeviceCapabilitiesA("Wide", "", DC_PAPERNAMES, WideNames.data(), nullptr);
    // The name of 80 letters is cut to 63, which leaves room for the closing zero. Without that
    // zero the string would run on into the next slot.
    EXPECT_EQ(std::string(WideNames.data() + 3 * PaperNameChars), std::string(63, 'N'));
    std::vector<char> WideBins(302 * BinNameChars);
    // Two named trays and 300 others. Bin slots are narrower than paper slots: 23 letters and the
    // closing zero.
    ASSERT_EQ(DeviceCapabilitiesA("Wide", "", DC_BINNAMES, WideBins.data(), nullptr), 302);
    EXPECT_EQ(std::string(WideBins.data() + 2 * BinNameChars), std::string(23, 'N'));
}

TEST_F(PrintersScheduler, OneJobPerDocumentWithItsTitleCopiesAndPaper) {
    if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
    Select("Office");
    struct TCase {
        SHORT Paper, Orientation;
        int Copies, Pages;
        const char* Media;
        double W, H;
    } Cases[] = {{9, DMORIENT_PORTRAIT, 1, 1, "A4", 595, 842},
                 {11, DMORIENT_LANDSCAPE, 3, 2, "A5", 595, 420},
                 {1, DMORIENT_PORTRAIT, 2, 3, "Letter", 612, 792}};
    // The scheduler's job list keeps growing over the cases, so the count is carried along and
    // raised by one for each document.
    std::size_t Before = Scheduler.Jobs().size();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Media);
        SetPaper(C.Paper, C.Orientation);
        P->SetCopies(C.Copies);
        P->SetTitle(std::string("Job ") + C.Media);
        P->BeginDoc();
        EXPECT_TRUE(P->GetPrinting());
        for (int Page = 1; Page <= C.Pages; ++Page) {
            // BeginDoc already opens the first page. A document of three pages therefore needs two
            // calls of NewPage; one more would add a blank sheet.
            if (Page > 1) P->NewPage();
            P->GetCanvas()->TextOut(100, 100, "Sheet " + std::to_string(Page));
        }
        P->EndDoc();
        EXPECT_FALSE(P->GetPrinting());
        std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
        // Exactly one new job, however many pages and copies it has. It stops the test on failure,
        // since the last job would otherwise be some other document.
        ASSERT_EQ(Jobs.size(), ++Before);
        const TSchedulerJob& J = Jobs.back();
        EXPECT_EQ(J.Id, P->GetLastJobId());
        EXPECT_EQ(J.Title, std::string("Job ") + C.Media);
        // Copies travel as a property of the job, not as repeated pages: the A5 case has 3 copies,
        // yet its document is checked below for 2 pages.
        EXPECT_EQ(J.Copies, C.Copies);
        EXPECT_EQ(J.Media, C.Media);
        TPdfFacts F;
        ASSERT_TRUE(ReadPdf(J.Document, F));
        EXPECT_EQ(F.Pages, C.Pages);
        // Sheet sizes are in points and may be off by one from rounding. A5 is 420 x 595 upright,
        // so the landscape case expects 595 x 420.
        for (const auto& [W, H] : F.Sizes) {
            EXPECT_NEAR(W, C.W, 1);
            EXPECT_NEAR(H, C.H, 1);
        }
    }
    // An aborted job reaches nobody.
    P->BeginDoc();
    P->GetCanvas()->TextOut(10, 10, "Never");
    // The page has already been drawn on, but nothing may reach the scheduler: the number of jobs
    // must stay what it was after the last case.
    P->Abort();
    EXPECT_TRUE(P->GetAborted());
    EXPECT_EQ(Scheduler.Jobs().size(), Before);
}

// A raw queue has no driver description and a generic PostScript one names
// no resolution: both print, at 300 dots per inch on the papers they offer
// (A4 first), and the scheduler takes the document, the whole sheet for
// the raw queue.
TEST_F(PrintersScheduler, QueuesWithoutADriverDescriptionOrAResolutionPrint) {
    if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
    ASSERT_TRUE(Scheduler.AddRawPrinter("Raw")) << Scheduler.Log();
    ASSERT_TRUE(Scheduler.AddPrinter("Generic", GenericPostScriptPpd())) << Scheduler.Log();
    // Replaces the printer made in SetUp, which read its list before these two queues were added.
    P = std::make_unique<TPrinter>();
    struct TCase {
        const char* Queue;
        int OffsetX; // the printable area's left edge at 300 dpi
    } Cases[] = {{"Raw", 0}, {"Generic", 75}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Queue);
        // IndexOf gives -1 for a name that is not listed, so this is checked before Select passes
        // the index on.
        ASSERT_GE(P->GetPrinters()->IndexOf(C.Queue), 0);
        Select(C.Queue);
        char Device[128];
        HGLOBAL H = nullptr;
        P->GetPrinter(Device, nullptr, nullptr, H);
        ASSERT_NE(H, nullptr) << "a device mode";
        EXPECT_EQ(Mode().dmPaperSize, 9) << "A4";
        HDC DC = P->GetHandle();
        EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSX), 300);
        EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSY), 300);
        // 210 mm at 300 dpi is 2480.3 dots, while 595 points give 2479. The margin of one dot
        // accepts either way of stating the width of A4.
        EXPECT_NEAR(GetDeviceCaps(DC, PHYSICALWIDTH), 2480, 1) << "210 mm";
        EXPECT_EQ(GetDeviceCaps(DC, PHYSICALOFFSETX), C.OffsetX);
        const std::size_t Before = Scheduler.Jobs().size();
        P->SetTitle(std::string("To ") + C.Queue);
        P->BeginDoc();
        P->GetCanvas()->TextOut(100, 100, "Sheet");
        P->EndDoc();
        const std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
        ASSERT_EQ(Jobs.size(), Before + 1);
        EXPECT_EQ(Jobs.back().Printer, C.Queue);
        TPdfFacts F;
        ASSERT_TRUE(ReadPdf(Jobs.back().Document, F));
        EXPECT_EQ(F.Pages, 1);
        ASSERT_EQ(F.Sizes.size(), 1u);
        EXPECT_NEAR(F.Sizes[0].first, 595, 1);
        EXPECT_NEAR(F.Sizes[0].second, 842, 1);
    }
}

// A queue added while the program runs is offered once the list is read
// again; the selected printer stays selected with its device mode.
TEST_F(PrintersScheduler, RefreshOffersAQueueAddedLaterAndKeepsTheSelection) {
    Select("Office");
    char D[128];
    HGLOBAL Before = nullptr;
    P->GetPrinter(D, nullptr, nullptr, Before);
    ASSERT_NE(Before, nullptr);
    EXPECT_FALSE(P->Refresh()) << "nothing changed";
    ASSERT_TRUE(Scheduler.AddPrinter("Added", TestPpd())) << Scheduler.Log();
    EXPECT_TRUE(P->Refresh());
    ASSERT_EQ(P->GetPrinters()->GetCount(), 3);
    EXPECT_GE(P->GetPrinters()->IndexOf("Added"), 0);
    // The index is looked up again because a longer list may have moved the printer; what must
    // stay the same is its name.
    EXPECT_EQ(P->GetPrinters()->Get(P->GetPrinterIndex()), "Office");
    HGLOBAL After = nullptr;
    P->GetPrinter(D, nullptr, nullptr, After);
    // Compares the handles, not the contents: Refresh must keep the very same memory block, so a
    // handle a caller already has still belongs to the selected printer.
    EXPECT_EQ(After, Before) << "its device mode kept";
    EXPECT_STREQ(D, "Office");
    // The new queue has been taken in by now, so a second reading finds no difference.
    EXPECT_FALSE(P->Refresh());
    Select("Added");
    HGLOBAL Added = nullptr;
    P->GetPrinter(D, nullptr, nullptr, Added);
    EXPECT_NE(Added, nullptr);
}

TEST_F(PrintersScheduler, PropertiesPromptChangesTheDeviceModeOnlyOnOk) {
    Select("Office");
    char D[128], Dr[128], Po[128];
    HGLOBAL H = nullptr;
    P->GetPrinter(D, Dr, Po, H);
    HANDLE_PRINTER Handle = nullptr;
    ASSERT_TRUE(OpenPrinterA("Office", &Handle, nullptr));
    // Stays locked over both rounds as the input record. The results go to a separate copy, so the
    // second round again starts from upright A4.
    auto* M = static_cast<DEVMODEA*>(GlobalLock(H));
    // The answers are the same both times and only the closing button differs, so any difference
    // in the result comes from OK or Cancel.
    for (bool Ok : {false, true}) {
        TDialogRequest Seen;
        // Answers the dialog in the user's place and keeps the request for checking. It refers to
        // locals of this round, so the former responder has to be put back before the round ends.
        TDialogResponder Old = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            Seen = R;
            A.PrintSetup.PaperSize = 11;
            A.PrintSetup.Orientation = 2;
            A.PrintSetup.Bin = 2;
            A.PrintSetup.Copies = 4;
            A.Result = Ok ? IDOK : IDCANCEL;
            return true;
        });
        DEVMODEA Out = *M;
        LONG Result = DocumentPropertiesA(nullptr, Handle, D, &Out, M, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
        SetDialogResponder(Old);
        EXPECT_EQ(Seen.Kind, dkPrinterProperties);
        EXPECT_EQ(Seen.PrintSetup.Papers.size(), 3u);
        EXPECT_EQ(Seen.PrintSetup.Bins.size(), 2u);
        // The dialog opens with the values of the input buffer, here A4, not with those the
        // responder is about to answer.
        EXPECT_EQ(Seen.PrintSetup.PaperSize, 9);
        // The result is the button, 1 for OK and 2 for Cancel. Both are above zero, so a caller
        // that only tests for success would take Cancel for OK.
        EXPECT_EQ(Result, Ok ? 1 : 2);
        EXPECT_EQ(Out.dmPaperSize, Ok ? 11 : 9);
        EXPECT_EQ(Out.dmOrientation, Ok ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        EXPECT_EQ(Out.dmDefaultSource, Ok ? 2 : 1);
        EXPECT_EQ(Out.dmCopies, Ok ? 4 : 1);
    }
    GlobalUnlock(H);
    ClosePrinter(Handle);
    // With no flags the call reports how many bytes a device mode needs; here that is the bare
    // record.
    EXPECT_EQ(DocumentPropertiesA(nullptr, nullptr, nullptr, nullptr, nullptr, 0), LONG(sizeof(DEVMODEA)));
}

TEST_F(PrintersScheduler, AnUnofferedPaperOrBinIsNotTaken) {
    Select("Office");
    char D[128], Dr[128], Po[128];
    HGLOBAL H = nullptr;
    P->GetPrinter(D, Dr, Po, H);
    auto* M = static_cast<DEVMODEA*>(GlobalLock(H));
    // Asks for a sheet of its own, 1000 tenths of a millimetre or 100 mm each way, and for tray
    // 99, while the printer offers only trays 1 and 2.
    M->dmPaperSize = DMPAPER_USER;
    M->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    M->dmPaperWidth = 1000;
    M->dmPaperLength = 1000;
    M->dmDefaultSource = 99;
    GlobalUnlock(H);
    P->SetPrinter(D, Dr, Po, H);
    DEVMODEA Kept = Mode();
    EXPECT_EQ(Kept.dmPaperSize, 9);
    EXPECT_EQ(Kept.dmDefaultSource, 1);
    // Falling back to A4 has to clear the width flag as well, or the record would still claim a
    // size of its own beside the paper id.
    EXPECT_FALSE(Kept.dmFields & DM_PAPERWIDTH);
}

TEST_F(PrintersScheduler, PageSetupReturnsDeviceModeNamesAndMargins) {
    Select("Office");
    // The dialog asks the application's printer.
    TPrinter* Old = ::SetPrinter(P.release());
    // Puts the former printer back when the test ends, even by an early return, and deletes the
    // one it gets in exchange, which is the printer released above.
    struct TRestore {
        TPrinter* Old;
        ~TRestore() { delete ::SetPrinter(Old); }
    } Restore{Old};
    PAGESETUPDLGA S{};
    S.lStructSize = PageSetupRecordSize;
    S.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    // Left, top, right, bottom in hundredths of a millimetre, so 500 is 5 mm. The uneven 277 must
    // reach the dialog unrounded.
    S.rtMargin = {500, 500, 277, 1000};
    // Cancel comes first because both rounds share one record: it must still hold a left margin of
    // 500 and no device names before OK fills it.
    for (bool Ok : {false, true}) {
        TDialogRequest Seen;
        TDialogResponder Old = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            Seen = R;
            A.PrintSetup.PaperSize = 1;
            A.PrintSetup.MarginLeft = 1000;
            A.Result = Ok ? IDOK : IDCANCEL;
            return true;
        });
        BOOL Result = PageSetupDlgA(&S);
        SetDialogResponder(Old);
        EXPECT_EQ(Seen.Kind, dkPageSetup);
        EXPECT_EQ(Seen.PrintSetup.MarginRight, 277);
        EXPECT_EQ(Result, Ok ? TRUE : FALSE);
        EXPECT_EQ(S.rtMargin.Left, Ok ? 1000 : 500);
        EXPECT_EQ(S.hDevNames != nullptr, Ok);
    }
    auto* Names = static_cast<char*>(GlobalLock(S.hDevNames));
    auto* N = reinterpret_cast<DEVNAMES*>(Names);
    // The names block holds offsets from its own start, so the device name is found by adding its
    // offset to the locked address.
    EXPECT_STREQ(Names + N->wDeviceOffset, "Office");
    GlobalUnlock(S.hDevNames);
    auto* M = static_cast<DEVMODEA*>(GlobalLock(S.hDevMode));
    EXPECT_EQ(M->dmPaperSize, 1);
    GlobalUnlock(S.hDevMode);
    // The paper size follows the margin unit: Letter is 612 points wide, which is 215.9 mm or
    // 21590 hundredths.
    EXPECT_EQ(S.ptPaperSize.X, 21590);
    // The dialog allocated both blocks on OK and they belong to the caller, who frees them once
    // they are unlocked.
    GlobalFree(S.hDevMode);
    GlobalFree(S.hDevNames);
    S.lStructSize = 66;
    EXPECT_EQ(PageSetupDlgA(&S), FALSE) << "a record of another size";
}

TEST(PrintersNoScheduler, ListsNothingAtOnce) {
    // Must come before the printer object, which looks for printers as soon as it is made.
    TNoScheduler None;
    TPrinter P;
    EXPECT_EQ(P.GetPrinters()->GetCount(), 0);
    EXPECT_THROW(P.BeginDoc(), EPrinter);
    EXPECT_EQ(DeviceCapabilitiesA("Office", "", DC_PAPERS, nullptr, nullptr), -1);
}

} // namespace
