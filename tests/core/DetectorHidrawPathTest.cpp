// The road a detector's report takes on Linux, end to end: a hidraw node
// read by the device's read thread, handed to the window's link, parsed
// into the live tables and pattern arrays. A pseudo-terminal stands in for
// the node: the program opens it as it opens /dev/hidrawN (sysfs describes
// it as the detector), writes its requests into it and reads the replies
// from it, one read per report and as many bytes as were sent, as from a
// hidraw node; the simulated detector's model answers on the other side.
#include "CoreTestSupport.h"
#include "DistinctItemsSupport.h"
#include "MainFormSession.h"
#include "controls/JvImageButton.h"
#include "controls/JvLED.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/Transfers.h"
#include "core/hid/HidController.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorModel.h"
#include "platform/os/HidBackend.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/editors/cxCheckBox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

void ResetWindowSystem();

namespace {

namespace fs = std::filesystem;

// A vendor-defined device with one 64-byte input and one 64-byte output
// report, no report IDs: the detector's descriptor.
const unsigned char DetectorDescriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x01,
                                            0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40,
                                            0x81, 0x02, 0x09, 0x01, 0x95, 0x40, 0x91, 0x02, 0xC0};

void WriteFile(const fs::path& Path, const std::string& Bytes) {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// sysfs as the kernel lays out one USB detector on hidraw0, whose node is
// NodeTarget; each plug of the detector is a HID device of its own number.
void BuildDetectorTree(const fs::path& Root, const std::string& NodeTarget, int Plug = 1) {
    const fs::path Usb = Root / "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    char HidName[32];
    std::snprintf(HidName, sizeof HidName, "0003:1CE1:0ED1.%04X", Plug);
    const fs::path Hid = Usb / "1-2:1.0" / HidName;
    WriteFile(Usb / "idVendor", "1ce1\n");
    WriteFile(Usb / "idProduct", "0ed1\n");
    WriteFile(Usb / "bcdDevice", "0100\n");
    WriteFile(Usb / "product", "E-TRAC\n");
    WriteFile(Hid / "uevent", "DRIVER=hid-generic\nHID_ID=0003:00001CE1:00000ED1\nHID_NAME=E-TRAC\n");
    WriteFile(Hid / "report_descriptor",
              std::string(reinterpret_cast<const char*>(DetectorDescriptor), sizeof DetectorDescriptor));
    fs::create_directories(Hid / "hidraw/hidraw0");
    fs::create_directory_symlink("../..", Hid / "hidraw/hidraw0/device");
    fs::create_directories(Root / "sys/class/hidraw");
    fs::create_directory_symlink(fs::relative(Hid / "hidraw/hidraw0", Root / "sys/class/hidraw"),
                                 Root / "sys/class/hidraw/hidraw0");
    fs::create_directories(Root / "dev");
    fs::create_symlink(NodeTarget, Root / "dev/hidraw0");
}

// The detector on the far side of a pseudo-terminal: what the program
// writes into the node comes out here, goes to the model, and the model's
// replies go back one report at a time, each once the program has read the
// one before (so that no read takes two).
class TPtyDetector {
public:
    TPtyDetector() {
        FMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (FMaster < 0 || grantpt(FMaster) != 0 || unlockpt(FMaster) != 0) return;
        fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        fcntl(FMaster, F_SETFD, FD_CLOEXEC);
        char Name[128] = {};
        if (ptsname_r(FMaster, Name, sizeof Name) != 0) return;
        SlavePath = Name;
        // Held open for the terminal's settings: bytes pass as they are.
        FSlave = open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios Raw{};
        if (FSlave < 0 || tcgetattr(FSlave, &Raw) != 0) return;
        cfmakeraw(&Raw);
        Ready = tcsetattr(FSlave, TCSANOW, &Raw) == 0;
    }
    ~TPtyDetector() {
        if (FSlave >= 0) close(FSlave);
        if (FMaster >= 0) close(FMaster);
    }
    TPtyDetector(const TPtyDetector&) = delete;
    TPtyDetector& operator=(const TPtyDetector&) = delete;

    // The requests written so far go to the model; its replies are queued.
    void TakeRequests() {
        unsigned char Buffer[4096];
        for (;;) {
            const ssize_t N = read(FMaster, Buffer, sizeof Buffer);
            if (N <= 0) break;
            FIn.insert(FIn.end(), Buffer, Buffer + N);
        }
        constexpr std::size_t Report = TDetectorModel::ReportSize + 1;
        while (FIn.size() >= Report) {
            const std::vector<std::uint8_t> One(FIn.begin(), FIn.begin() + Report);
            FIn.erase(FIn.begin(), FIn.begin() + Report);
            auto Replies = Model.TakeOutputReport(One.data(), One.size());
            for (std::size_t I = 0; I < Replies.size(); ++I) {
                if (FCutIndex == static_cast<int>(I)) Replies[I].resize(FCutSize);
                FQueue.push_back(Replies[I]);
                if (FUnaskedAfter == static_cast<int>(I)) FQueue.push_back(FUnasked);
            }
            if (!Replies.empty()) FCutIndex = FUnaskedAfter = -1;
        }
    }
    // Report Index (0-based) of the next reply goes out cut to Size bytes.
    void CutNextReplyReport(int Index, std::size_t Size) {
        FCutIndex = Index;
        FCutSize = Size;
    }
    // Report (64 bytes) goes out, unasked, after report Index (0-based) of
    // the next reply.
    void SendUnaskedWithinNextReply(int Index, const TDetectorBytes& Report) {
        FUnaskedAfter = Index;
        FUnasked = Report;
    }
    // Report (64 bytes) goes out, unasked, after what is queued now.
    void QueueUnasked(const TDetectorBytes& Report) { FQueue.push_back(Report); }
    // Nothing the detector sent waits in the node: the program's reader has
    // taken it (though it may not have handed it on yet).
    bool NodeEmpty() const {
        int Waiting = 0;
        return ioctl(FSlave, FIONREAD, &Waiting) == 0 && Waiting == 0;
    }
    // The node as the detector's side holds it: readable while a report
    // waits in it.
    int Node() const { return FSlave; }
    bool HasQueued() const { return !FQueue.empty(); }
    // Writes the next queued report into the node.
    bool SendNext() {
        if (FQueue.empty()) return false;
        const TDetectorBytes Report = FQueue.front();
        FQueue.pop_front();
        if (write(FMaster, Report.data(), Report.size()) != static_cast<ssize_t>(Report.size())) return false;
        Sent.push_back(Report);
        return true;
    }

    std::string SlavePath;
    bool Ready = false;
    TDetectorModel Model;
    std::vector<TDetectorBytes> Sent;

private:
    int FMaster = -1;
    int FSlave = -1;
    std::vector<std::uint8_t> FIn;
    std::deque<TDetectorBytes> FQueue;
    int FCutIndex = -1;
    std::size_t FCutSize = 0;
    int FUnaskedAfter = -1;
    TDetectorBytes FUnasked;
};

// The detector answers everything asked of it, report by report, until the
// program has read every report and nothing more is asked; a whole reply is
// taken once the quiet after it has passed (on the test's clock), and a held
// download is written meanwhile.
bool ExchangeAll(TfrmMain* Form, TPtyDetector& Detector) {
    for (int Round = 0; Round < 500; ++Round) {
        if (!PumpUntil([&] {
                Detector.TakeRequests();
                const auto Read = static_cast<std::size_t>(Form->GetLink()->GetReadCounter());
                if (Read < Detector.Sent.size()) return false;
                return !Detector.SendNext();
            }))
            return false;
        if (Form->GetLink()->GetRunningCommand().empty()) return true;
        DelayPumping(1);
    }
    return true;
}

class DetectorHidrawPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Detector.Ready) << "no pseudo-terminal";
        char Template[] = "/tmp/keldro-hidraw-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Template));
        Root = Template;
        BuildDetectorTree(Root, Detector.SlavePath);
        InitHeadlessHid();
        UseHidrawBackend((Root / "sys").string(), (Root / "dev").string());
        InitApplication();
        Form = new TfrmMain(nullptr);
        Form->SetSoundOn(false);
        ClaimTheDetectorOnEveryScan(Form);
        ASSERT_TRUE(PumpUntil([this] { return Form->GetLink()->GetClaimedDevice() != nullptr; }));
        PutHeldItems(Detector.Model);
    }
    void TearDown() override {
        if (Form != nullptr) Form->Free();
        ResetWindowSystem();
        UseVirtualHidBackend();
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    bool Exchange() { return ExchangeAll(Form, Detector); }
    // Defined below, next to the reader's hold they use.
    void ReadThePreferencesJustBeforeTheirTimeIsUp(TJvHidDevice* Device);
    void ExpectOnlyThePreferencesTakenAndNothingTold(const TScriptedDialogs& Dialogs);
    std::vector<AnsiString> LogLines() const { return Form->GetEventLog()->GetLines(); }
    // Until a message box was shown; the window tells from its loop, on the
    // session's clock.
    static bool Told(const TScriptedDialogs& Dialogs) {
        for (int Step = 0; Step < 1000 && Dialogs.Asked.empty(); ++Step)
            DelayPumping(1);
        return !Dialogs.Asked.empty();
    }

    TManualTickClock Clock{100000};
    TTickClockScope ClockScope{&Clock};
    TPtyDetector Detector;
    fs::path Root;
    TfrmMain* Form = nullptr;
};

// The hex line of the last report read.
AnsiString LastReadLine(const std::vector<AnsiString>& Lines) {
    for (std::size_t I = Lines.size(); I-- > 0;)
        if (!Lines[I].empty() && Lines[I][0] == 'R') return Lines[I];
    return AnsiString();
}

} // namespace

// Replies cut short on their way, their selector intact or not: the
// preferences (one report) cut to 20 bytes, the universal settings to 11 (no
// selector left), a pattern's first report and its third cut to 20, a
// mode's fifth to 40. The cut report reaches the link as short as it came:
// the log shows its bytes and no more, nothing of the reply is stored (every
// item keeps, field by field, what it held), and the user is told that the
// answer came cut short and nothing else (no value refused as out of
// range). The same download answered whole then brings every field as the
// detector holds it.
TEST_F(DetectorHidrawPathTest, AReplyCutShortOnTheNodeIsRefusedAndNothingOfItStored) {
    struct TCase {
        const char* What;
        std::function<void(TfrmMain*)> Download;
        int CutIndex;
        std::size_t CutSize;
        std::function<void(TItemsTaken&)> Item;
        const char* Told;
    };
    const TCase Cases[] = {
        {"the preferences cut to 20 bytes", [](TfrmMain* F) { F->btnPreferencesDownloadClick(nullptr); }, 0,
         20, [](TItemsTaken& T) { T.Preferences = true; }, "the preferences"},
        {"the universal settings cut to 11 bytes",
         [](TfrmMain* F) { F->btnUniversalSettingsDownloadClick(nullptr); }, 0, 11,
         [](TItemsTaken& T) { T.Universal = true; }, "the universal settings"},
        {"a pattern's first report cut to 20 bytes",
         [](TfrmMain* F) {
             F->GetPatterns().SelectedPatternSlot = 1;
             F->btnPDownloadClick(nullptr);
         },
         0, 20, [](TItemsTaken& T) { T.Slots[1] = true; }, "the pattern SmartFind"},
        {"a pattern's third report cut to 20 bytes",
         [](TfrmMain* F) {
             F->GetPatterns().SelectedPatternSlot = 4;
             F->btnPDownloadClick(nullptr);
         },
         2, 20, [](TItemsTaken& T) { T.Slots[4] = true; }, "the pattern My Pattern 2"},
        {"a mode's fifth report cut to 40 bytes",
         [](TfrmMain* F) { F->GetTransfers()->DownloadMode("My Mode 2", 2); }, 4, 40,
         [](TItemsTaken& T) { T.Modes[2] = true; }, "My Mode 2"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        PutWindowItems(Form, false);
        TScriptedDialogs Dialogs;
        Detector.CutNextReplyReport(C.CutIndex, C.CutSize);
        const std::size_t Before = Detector.Sent.size();
        C.Download(Form);
        ASSERT_TRUE(Exchange());
        ASSERT_GT(Detector.Sent.size(), Before + C.CutIndex);
        ASSERT_EQ(C.CutSize, Detector.Sent[Before + C.CutIndex].size());
        EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
        EXPECT_EQ("reply cut short", Form->GetLink()->GetAbandonReason());
        ExpectWindowItemsAsHeld(Form, Detector.Model, TItemsTaken());
        // The log holds the report as it came: its ID and its bytes.
        const std::vector<AnsiString> Lines = LogLines();
        std::size_t Cut = Lines.size();
        for (std::size_t I = 0; I < Lines.size(); ++I)
            if (Lines[I].find(" REPLY NOT TAKEN> a report cut short (" +
                              IntToStr(static_cast<Integer>(C.CutSize)) + " of 64 bytes)") !=
                AnsiString::npos)
                Cut = I;
        ASSERT_LT(Cut, Lines.size());
        ASSERT_GE(Cut, 1u);
        EXPECT_EQ(5 + 3 * C.CutSize, LastReadLine({Lines.begin(), Lines.begin() + Cut}).size());
        ASSERT_TRUE(Told(Dialogs));
        ASSERT_EQ(1u, Dialogs.Asked.size());
        EXPECT_EQ("Not everything the detector sent was taken:\n\nThe detector's answer to the download of " +
                      AnsiString(C.Told) + " came cut short: nothing was changed.",
                  Dialogs.Asked[0].Text);

        // The rest of the cut reply is over; the link falls quiet.
        DelayPumping(ReplyQuiet);
        C.Download(Form);
        ASSERT_TRUE(Exchange());
        EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
        TItemsTaken Taken;
        C.Item(Taken);
        ExpectWindowItemsAsHeld(Form, Detector.Model, Taken);
        EXPECT_EQ(1u, Dialogs.Asked.size()) << Dialogs.Asked.back().Text;
        DelayPumping(ReplyQuiet);
    }
}

namespace {

// The window's own handlers meet a detector whose node this user may open
// only to ask what it is (no rule gives it the node): the node is the
// pseudo-terminal, read-only to its owner, opened without the rights that
// pass over permissions.
class DetectorNodeAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Detector.Ready) << "no pseudo-terminal";
        if (::geteuid() == 0 && !TFileRightsDropped::Works())
            GTEST_SKIP() << "cannot drop the rights over files";
        char Template[] = "/tmp/keldro-hidraw-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Template));
        Root = Template;
        ASSERT_EQ(0, ::chmod(Detector.SlavePath.c_str(), 0444));
        BuildDetectorTree(Root, Detector.SlavePath);
        std::ofstream(Dir.OS() + "/Keldro.ini", std::ios::binary) << "[frmMain]\r\nsound=0\r\nreadonly=0\r\n";
        InitHeadlessHid();
        UseHidrawBackend((Root / "sys").string(), (Root / "dev").string());
        InitApplication();
        if (::geteuid() == 0) Drop.emplace();
        Form = new TfrmMain(nullptr);
        Form->AfterConstruction();
        PutHeldItems(Detector.Model);
    }
    void TearDown() override {
        if (Form != nullptr) Form->Free();
        Drop.reset();
        ResetWindowSystem();
        UseVirtualHidBackend();
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }
    std::size_t LinesWith(const AnsiString& Text) const {
        std::size_t N = 0;
        for (const AnsiString& Line : Form->GetEventLog()->GetLines())
            N += Line.find(Text) != AnsiString::npos ? 1 : 0;
        return N;
    }
    std::vector<AnsiString> EnabledTransferButtons() const {
        std::vector<AnsiString> Names;
        for (TControl* B : Form->TransferButtons(true, true))
            if (B->GetEnabled()) Names.push_back(B->GetName());
        return Names;
    }
    bool Exchange() { return ExchangeAll(Form, Detector); }

    TManualTickClock Clock{100000};
    TTickClockScope ClockScope{&Clock};
    TPtyDetector Detector;
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    fs::path Root;
    std::optional<TFileRightsDropped> Drop;
    TfrmMain* Form = nullptr;
};

} // namespace

// A node that opens only for reading: the detector is not shown connected
// and not claimed; the transfer buttons stay disabled (the read-only switch
// off, and turned on and off again); the user is told once, in the notice
// and in the log, which node it is and what to do; later scans do not tell
// it again. Unplugged and plugged in again with the rule in place (the node
// now the user's), it is claimed and works, without a restart.
TEST_F(DetectorNodeAccessTest, ADetectorWhoseNodeCannotBeWrittenIsToldOnceAndNotShownConnected) {
    const AnsiString Node = (Root / "dev/hidraw0").string();
    const AnsiString Said = " E-Trac detector at " + Node + " cannot be used";
    ASSERT_TRUE(PumpUntil([&] { return LinesWith(Said) > 0; })) << [&] {
        AnsiString All;
        for (const AnsiString& Line : Form->GetEventLog()->GetLines())
            All += Line + "\n";
        return All;
    }();
    EXPECT_EQ(nullptr, Form->GetLink()->GetClaimedDevice());
    EXPECT_FALSE(Form->timerConnection->GetEnabled());
    EXPECT_EQ(" E-TRAC not usable", Form->lblConnectionStatus->GetCaption());
    EXPECT_NE(clLime, Form->lblConnectionStatus->GetFont()->GetColor());
    EXPECT_FALSE(Form->ledDUZUZ->GetStatus());
    EXPECT_EQ(0u, LinesWith(" E-Trac detector connected"));
    EXPECT_TRUE(EnabledTransferButtons().empty()) << EnabledTransferButtons().front();
    Form->cbReadOnly->SetChecked(true);
    Form->cbReadOnly->SetChecked(false);
    EXPECT_TRUE(EnabledTransferButtons().empty()) << EnabledTransferButtons().front();
    const AnsiString Notice = Form->GetNoticeText();
    EXPECT_NE(AnsiString::npos, Notice.find(Node)) << Notice;
    EXPECT_NE(AnsiString::npos, Notice.find("README")) << Notice;
    EXPECT_NE(AnsiString::npos, Notice.find("scripts/udev/70-keldro-detector.rules")) << Notice;
    EXPECT_NE(AnsiString::npos, Notice.find("plug it in again")) << Notice;
    Form->GetNoticeOk()->Click();
    // Every device change offers the detector again.
    Form->USB->Enumerate();
    PumpTestMessages();
    EXPECT_EQ(1u, LinesWith(Said));
    EXPECT_EQ("", Form->GetNoticeText());
    EXPECT_EQ(" E-TRAC not usable", Form->lblConnectionStatus->GetCaption());
    Detector.TakeRequests();
    EXPECT_TRUE(Detector.Model.GetRequests().empty()) << "nothing is written to a detector not claimed";

    // Unplugged; the rule installed; plugged in again.
    std::error_code Ignored;
    fs::remove_all(Root / "sys", Ignored);
    fs::remove_all(Root / "dev", Ignored);
    NotifyHidDeviceChange();
    ASSERT_TRUE(PumpUntil([&] { return Form->lblConnectionStatus->GetCaption() == " E-TRAC disconnected"; }));
    EXPECT_FALSE(Form->GetDetectorNotUsable());
    ASSERT_EQ(0, ::chmod(Detector.SlavePath.c_str(), 0666));
    BuildDetectorTree(Root, Detector.SlavePath, 2);
    NotifyHidDeviceChange();
    ASSERT_TRUE(PumpUntil([&] { return Form->GetLink()->GetClaimedDevice() != nullptr; }));
    EXPECT_TRUE(Form->timerConnection->GetEnabled());
    EXPECT_EQ(" E-TRAC connected", Form->lblConnectionStatus->GetCaption());
    EXPECT_EQ(clLime, Form->lblConnectionStatus->GetFont()->GetColor());
    EXPECT_EQ(1u, LinesWith(" E-Trac detector connected"));
    EXPECT_EQ(1u, LinesWith(Said));
    EXPECT_TRUE(Form->btnPreferencesDownload->GetEnabled());
    EXPECT_TRUE(Form->btnBUpload->GetEnabled());
    // And the detector answers.
    PutWindowItems(Form, false);
    Form->btnPreferencesDownloadClick(nullptr);
    ASSERT_TRUE(Exchange());
    EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
    TItemsTaken Taken;
    Taken.Preferences = true;
    ExpectWindowItemsAsHeld(Form, Detector.Model, Taken);
}

namespace {

// Until Done, without handing anything to the window (a report the reader
// took waits in its hand meanwhile). The wait wakes when a hand-over is
// queued for the window (the reader has a report in hand) and when Fd (if
// any) can be read; each wait is bounded, so that what neither announces is
// looked at again, and the whole in real time only, so that a broken reader
// fails instead of hanging.
bool PumpUntilWithoutMessages(const std::function<bool()>& Done, int Fd = -1) {
    // Shared with the hook, which another thread may be running when the
    // wait ends.
    struct TWoken {
        std::mutex Lock;
        std::condition_variable Signal;
        bool Queued = false;
    };
    const auto Woken = std::make_shared<TWoken>();
    const TNotifyEvent Previous = GetWakeMainThread();
    SetWakeMainThread([Woken, Previous](TObject* Sender) {
        if (Previous) Previous(Sender);
        {
            std::lock_guard<std::mutex> Guard(Woken->Lock);
            Woken->Queued = true;
        }
        Woken->Signal.notify_all();
    });
    ScopeGuard Restore([&Previous] { SetWakeMainThread(Previous); });
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= Deadline) return false;
        if (Fd >= 0) {
            pollfd P{Fd, POLLIN, 0};
            ::poll(&P, 1, 100);
        } else {
            std::unique_lock<std::mutex> Guard(Woken->Lock);
            Woken->Signal.wait_for(Guard, std::chrono::milliseconds(100), [&] { return Woken->Queued; });
            Woken->Queued = false;
        }
    }
    return true;
}

// A report nobody asked for: 64 bytes of noise, the same every time.
TDetectorBytes NoiseReport(std::uint8_t Seed) {
    TDetectorBytes Report(TDetectorModel::ReportSize);
    for (std::size_t I = 0; I < Report.size(); ++I)
        Report[I] = static_cast<std::uint8_t>(Seed + 37 * I + (I * I) / 3);
    return Report;
}

} // namespace

// A detector that sends a report nobody asked for among a reply's reports
// (after its first, its third, its last): the reply then has one report
// more than its count, with no pause after the count, so one of them was
// not the reply's. Nothing of it is stored (every item keeps, field by
// field, what it held) and the user is told the item was not read, by its
// name. The same download answered alone then brings the item as the
// detector holds it.
TEST_F(DetectorHidrawPathTest, AReportNobodyAskedForAmongAReplysIsNeverTakenAsPartOfIt) {
    struct TCase {
        const char* What;
        std::function<void(TfrmMain*)> Download;
        int After;
        std::function<void(TItemsTaken&)> Item;
        const char* Told;
    };
    const TCase Cases[] = {
        {"after the preferences' one report", [](TfrmMain* F) { F->btnPreferencesDownloadClick(nullptr); }, 0,
         [](TItemsTaken& T) { T.Preferences = true; }, "the preferences"},
        {"after a pattern's first report",
         [](TfrmMain* F) {
             F->GetPatterns().SelectedPatternSlot = 4;
             F->btnPDownloadClick(nullptr);
         },
         0, [](TItemsTaken& T) { T.Slots[4] = true; }, "the pattern My Pattern 2"},
        {"after a mode's third report", [](TfrmMain* F) { F->GetTransfers()->DownloadMode("My Mode 3", 3); }, 2,
         [](TItemsTaken& T) { T.Modes[3] = true; }, "My Mode 3"},
        {"after a pattern's last report",
         [](TfrmMain* F) {
             F->GetPatterns().SelectedPatternSlot = 10;
             F->btnPDownloadClick(nullptr);
         },
         5, [](TItemsTaken& T) { T.Slots[10] = true; }, "the pattern of My Mode 2"},
    };
    std::uint8_t Seed = 0;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        PutWindowItems(Form, false);
        TScriptedDialogs Dialogs;
        Detector.SendUnaskedWithinNextReply(C.After, NoiseReport(++Seed));
        C.Download(Form);
        ASSERT_TRUE(Exchange());
        EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
        EXPECT_EQ("reply not told apart", Form->GetLink()->GetAbandonReason());
        ExpectWindowItemsAsHeld(Form, Detector.Model, TItemsTaken());
        ASSERT_TRUE(Told(Dialogs));
        ASSERT_EQ(1u, Dialogs.Asked.size());
        EXPECT_EQ("Not everything the detector sent was taken:\n\nThe detector sent something else while the "
                  "download of " +
                      AnsiString(C.Told) + " waited, so that its answer could not be told apart: nothing was "
                                           "changed.",
                  Dialogs.Asked[0].Text);

        // Asked again, with nobody else sending.
        DelayPumping(OwedQuiet);
        C.Download(Form);
        ASSERT_TRUE(Exchange());
        EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
        TItemsTaken Taken;
        C.Item(Taken);
        ExpectWindowItemsAsHeld(Form, Detector.Model, Taken);
        EXPECT_EQ(1u, Dialogs.Asked.size()) << Dialogs.Asked.back().Text;
        DelayPumping(OwedQuiet);
    }
}

// A detector that acknowledges an upload with one report more than it is
// owed, the second already waiting in the node when the program hands the
// first on. A download asked for meanwhile waits for the upload's report;
// it is written only once the node holds nothing more and the link has
// been quiet, so the extra acknowledgement (whose byte 11 names the
// preferences, as their reply's does) is not taken as the reply: the
// preferences come field by field as the detector holds them, nothing is
// told, and the request went out after both acknowledgements were read.
TEST_F(DetectorHidrawPathTest, AnAcknowledgementWaitingInTheNodeIsNotTakenAsTheReply) {
    PutWindowItems(Form, false);
    Detector.Model.SetUploadAckCount(2);
    Form->btnPreferencesUploadClick(nullptr);
    Detector.TakeRequests();
    ASSERT_EQ(TDetectorRequestKind::UploadPreferences, Detector.Model.GetRequests().back().Kind);
    // The detector holds other values than the window from now on.
    PutHeldItems(Detector.Model);
    TScriptedDialogs Dialogs;
    Form->btnPreferencesDownloadClick(nullptr);
    ASSERT_TRUE(Form->GetLink()->IsRequestHeld());
    const std::size_t Requests = Detector.Model.GetRequests().size();

    // The first acknowledgement: taken from the node by the reader, which
    // then waits for the window to take it; only then comes the second.
    TJvHidDevice* Device = Form->GetLink()->GetClaimedDevice();
    ASSERT_TRUE(Detector.SendNext());
    ASSERT_TRUE(PumpUntilWithoutMessages([&] { return Device->ReportInHand(); }));
    ASSERT_TRUE(Detector.SendNext());
    ASSERT_TRUE(PumpUntilWithoutMessages([this] { return !Detector.NodeEmpty(); }, Detector.Node()));
    ASSERT_FALSE(Detector.HasQueued());
    // The window takes the first acknowledgement: the upload is owed
    // nothing more, but the node still holds a report.
    ASSERT_TRUE(PumpUntil([this] { return Form->GetLink()->GetReadCounter() >= 1; }));
    EXPECT_TRUE(Form->GetLink()->IsRequestHeld());
    Detector.TakeRequests();
    EXPECT_EQ(Requests, Detector.Model.GetRequests().size()) << "nothing written while a report waits";

    ASSERT_TRUE(Exchange());
    EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
    ASSERT_EQ(Requests + 1, Detector.Model.GetRequests().size());
    EXPECT_EQ(TDetectorRequestKind::DownloadPreferences, Detector.Model.GetRequests().back().Kind);
    TItemsTaken Taken;
    Taken.Preferences = true;
    ExpectWindowItemsAsHeld(Form, Detector.Model, Taken);
    // The request was written after the second acknowledgement was read.
    const std::vector<AnsiString> Lines = LogLines();
    std::vector<std::size_t> Reads;
    std::size_t Written = Lines.size();
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        if (Lines[I].find(" BYTES READ") != AnsiString::npos) Reads.push_back(I);
        if (Lines[I].find(" BYTES WRITTEN") != AnsiString::npos) Written = I;
    }
    ASSERT_EQ(3u, Reads.size());
    EXPECT_GT(Written, Reads[1]);
    EXPECT_LT(Written, Reads[2]);
    DelayPumping(1000);
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
}

namespace {

// The reader has read the next report the detector sends (at the clock's
// time now), and holds it for the window, which has not handled it yet.
bool SendAndLetTheReaderTakeIt(TPtyDetector& Detector, TJvHidDevice* Device) {
    return Detector.SendNext() && PumpUntilWithoutMessages([Device] { return Device->ReportInHand(); });
}

// A preferences download whose one report the reader reads from the node ten
// ticks before the download's time is up; the clock then moves twenty ticks
// past that time before the window handles the report.
void DetectorHidrawPathTest::ReadThePreferencesJustBeforeTheirTimeIsUp(TJvHidDevice* Device) {
    Form->btnPreferencesDownloadClick(nullptr);
    ASSERT_FALSE(Form->GetLink()->IsRequestHeld());
    Detector.TakeRequests();
    Clock.Advance(CommandTimeout - 10);
    ASSERT_TRUE(SendAndLetTheReaderTakeIt(Detector, Device));
    Clock.Advance(30);
}

// The window holds the preferences as the detector does and every other item
// as it was, and once the quiet after the reply has passed nobody was told.
void DetectorHidrawPathTest::ExpectOnlyThePreferencesTakenAndNothingTold(const TScriptedDialogs& Dialogs) {
    TItemsTaken Taken;
    Taken.Preferences = true;
    ExpectWindowItemsAsHeld(Form, Detector.Model, Taken);
    DelayPumping(OwedQuiet);
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
}

} // namespace

// What the link judges by time it judges by when the reader read a report,
// not by when the window got to it: here each report is read from the node
// and then waits in the reader's hand while the clock moves on, before the
// window handles it.
//
// A report read within the quiet after a whole reply, and handled only once
// that quiet would have passed: it came before the quiet, so the reply had
// a report too many and is not taken (the preferences keep what they held,
// the user is told). A reply whose last report was read just before the
// download's time was up, and handled after: it came in time and is taken.
// The report that completes what an upload was owed, read just before the
// upload would have lapsed and handled after: the upload was still owed it,
// so the download held behind it is written at once.
TEST_F(DetectorHidrawPathTest, AReportIsJudgedByWhenItWasReadNotWhenItWasHandled) {
    TJvHidDevice* Device = Form->GetLink()->GetClaimedDevice();
    ASSERT_NE(nullptr, Device);
    {
        SCOPED_TRACE("a report more than the reply, read within its quiet");
        PutWindowItems(Form, false);
        TScriptedDialogs Dialogs;
        Form->btnPreferencesDownloadClick(nullptr);
        ASSERT_FALSE(Form->GetLink()->IsRequestHeld());
        Detector.TakeRequests();
        ASSERT_TRUE(Detector.SendNext());
        ASSERT_TRUE(PumpUntil([this] { return Form->GetLink()->GetReadCounter() == 1; }));
        ASSERT_TRUE(Form->GetLink()->IsReplyPending());
        Clock.Advance(ReplyQuiet / 5);
        Detector.QueueUnasked(NoiseReport(0x31));
        ASSERT_TRUE(SendAndLetTheReaderTakeIt(Detector, Device));
        Clock.Advance(2 * ReplyQuiet);
        ASSERT_TRUE(PumpUntil([this] { return Form->GetLink()->GetReadCounter() == 2; }));
        EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
        EXPECT_EQ("reply not told apart", Form->GetLink()->GetAbandonReason());
        ExpectWindowItemsAsHeld(Form, Detector.Model, TItemsTaken());
        ASSERT_TRUE(Told(Dialogs));
        EXPECT_NE(AnsiString::npos, Dialogs.Asked[0].Text.find("the preferences")) << Dialogs.Asked[0].Text;
        DelayPumping(OwedQuiet);
    }
    {
        SCOPED_TRACE("a reply read just before the download's time was up");
        PutWindowItems(Form, false);
        TScriptedDialogs Dialogs;
        ASSERT_NO_FATAL_FAILURE(ReadThePreferencesJustBeforeTheirTimeIsUp(Device));
        ASSERT_TRUE(PumpUntil([this] { return Form->GetLink()->GetReadCounter() == 3; }));
        ASSERT_TRUE(Exchange());
        EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
        ExpectOnlyThePreferencesTakenAndNothingTold(Dialogs);
    }
    {
        SCOPED_TRACE("an upload's report read just before the upload would have lapsed");
        PutWindowItems(Form, false);
        TScriptedDialogs Dialogs;
        Form->btnUniversalSettingsUploadClick(nullptr);
        Detector.TakeRequests();
        ASSERT_EQ(TDetectorRequestKind::UploadUniversal, Detector.Model.GetRequests().back().Kind);
        // The detector holds other values than the window from now on.
        PutHeldItems(Detector.Model);
        Form->btnPreferencesDownloadClick(nullptr);
        ASSERT_TRUE(Form->GetLink()->IsRequestHeld());
        const std::size_t Requests = Detector.Model.GetRequests().size();
        Clock.Advance(OwedQuiet - 10);
        ASSERT_TRUE(SendAndLetTheReaderTakeIt(Detector, Device));
        Clock.Advance(20);
        ASSERT_TRUE(PumpUntil([this] { return Form->GetLink()->GetReadCounter() == 4; }));
        EXPECT_FALSE(Form->GetLink()->IsRequestHeld()) << "the upload's last report frees it at once";
        Detector.TakeRequests();
        ASSERT_EQ(Requests + 1, Detector.Model.GetRequests().size());
        EXPECT_EQ(TDetectorRequestKind::DownloadPreferences, Detector.Model.GetRequests().back().Kind);
        ASSERT_TRUE(Exchange());
        ExpectOnlyThePreferencesTakenAndNothingTold(Dialogs);
    }
}

// The window's timer comes round while the reader holds a reply it read
// just before the download's time was up: the timer judges by when the
// report was read, so the download is not given up, and the reply, handled
// after, is taken.
TEST_F(DetectorHidrawPathTest, TheTimerJudgesAReportTheReaderHoldsByWhenItWasRead) {
    TJvHidDevice* Device = Form->GetLink()->GetClaimedDevice();
    ASSERT_NE(nullptr, Device);
    PutWindowItems(Form, false);
    TScriptedDialogs Dialogs;
    ASSERT_NO_FATAL_FAILURE(ReadThePreferencesJustBeforeTheirTimeIsUp(Device));
    Form->GetLink()->CheckCommandTimeout();
    EXPECT_EQ("DownloadPreferences", Form->GetLink()->GetRunningCommand()) << "not given up";
    ASSERT_TRUE(PumpUntil([this] { return Form->GetLink()->GetReadCounter() == 1; }));
    ASSERT_TRUE(Exchange());
    EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
    ExpectOnlyThePreferencesTakenAndNothingTold(Dialogs);
}
