#include "CoreTestSupport.h"
#include "controls/JvLED.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/hid/HidController.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/Sound.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include "controls/JvImageButton.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxPageControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

void ResetWindowSystem();

namespace {

bool EndsWith(const AnsiString& Text, const AnsiString& Tail) {
    return Text.size() >= Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

class MainFormConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHeadlessHid();
        InitApplication();
        // Made first: it plays each sound once into a sink of its own.
        SoundNames = std::make_unique<TSoundNames>();
        Sounds = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sounds);
    }
    void TearDown() override {
        if (Form != nullptr) Form->Free();
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }
    void Start(const char* Ini = nullptr) {
        if (Ini != nullptr) {
            std::ofstream Out(Dir.OS() + "/Keldro.ini", std::ios::binary);
            Out << Ini;
        }
        Form = new TfrmMain(nullptr);
        Form->AfterConstruction();
    }
    int LinesEnding(const char* Text) const {
        int N = 0;
        for (const AnsiString& L : Form->GetEventLog()->GetLines())
            N += EndsWith(L, Text) ? 1 : 0;
        return N;
    }
    bool Connected() const { return Form->timerConnection->GetEnabled(); }

    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    std::unique_ptr<TSoundNames> SoundNames;
    std::shared_ptr<TRecordingSoundSink> Sounds;
    TDetectorEmulator Detector;
    TfrmMain* Form = nullptr;
};

TEST_F(MainFormConnectionTest, DetectorPluggedBeforeStartIsClaimedUnpluggedAndClaimedAgain) {
    Detector.Plug();
    Start();
    // Nothing is offered during the creation: the first scan runs from the loop.
    EXPECT_FALSE(Connected());
    EXPECT_EQ("  E-TRAC disconnected", Form->lblConnectionStatus->GetCaption());
    EXPECT_EQ(clRed, Form->lblConnectionStatus->GetFont()->GetColor());
    EXPECT_EQ(1000u, Form->timerConnection->GetInterval());

    ASSERT_TRUE(PumpUntil([&] { return Form->GetLink()->GetClaimedDevice() != nullptr; }));
    EXPECT_TRUE(Connected());
    EXPECT_TRUE(Form->ledDUZUZ->GetStatus());
    EXPECT_EQ(" E-TRAC connected", Form->lblConnectionStatus->GetCaption());
    EXPECT_EQ(clLime, Form->lblConnectionStatus->GetFont()->GetColor());
    EXPECT_EQ(clLime, Form->lblTime->GetFont()->GetColor());
    EXPECT_EQ(1, LinesEnding(" E-Trac detector connected"));
    EXPECT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    WaitForSoundIdle();
    // The switch being on.
    EXPECT_EQ(std::vector<AnsiString>{"connected"}, SoundNames->Names(*Sounds));

    Form->timerConnectionTimer(Form->timerConnection);
    const AnsiString Clock = Form->lblTime->GetCaption();
    EXPECT_EQ("  0:00:0", Clock.substr(0, 8)) << Clock;

    Detector.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !Connected(); }));
    EXPECT_EQ(nullptr, Form->GetLink()->GetClaimedDevice());
    EXPECT_FALSE(Form->ledDUZUZ->GetStatus());
    EXPECT_EQ(" E-TRAC disconnected", Form->lblConnectionStatus->GetCaption());
    EXPECT_EQ(clRed, Form->lblTime->GetFont()->GetColor());
    EXPECT_EQ("   0:00:00", Form->lblTime->GetCaption());
    EXPECT_EQ(1, LinesEnding(" E-Trac detector disconnected"));
    EXPECT_EQ(0.0, static_cast<double>(Form->GetConnectionStart()));
    WaitForSoundIdle();
    EXPECT_EQ((std::vector<AnsiString>{"connected", "error"}), SoundNames->Names(*Sounds));

    Detector.Plug();
    ASSERT_TRUE(PumpUntil([&] { return Form->GetLink()->GetClaimedDevice() != nullptr; }));
    EXPECT_TRUE(Connected());
    EXPECT_EQ(2, LinesEnding(" E-Trac detector connected"));
}

TEST_F(MainFormConnectionTest, NoDetectorNoConnection) {
    Start("[frmMain]\r\nsound=0\r\n");
    for (int K = 0; K < 20; ++K)
        PumpTestMessages();
    EXPECT_FALSE(Connected());
    EXPECT_EQ(0, LinesEnding(" E-Trac detector connected"));
    EXPECT_EQ(0u, Sounds->GetCount());
}

// Only the product string "E-TRAC" makes the detector: an empty one, or one
// only near it, is never claimed, and the real one beside it still is.
TEST_F(MainFormConnectionTest, ADeviceNamedAlmostLikeTheDetectorIsNotClaimed) {
    for (const char16_t* Product : {u"", u"E-TRAC ", u"e-trac", u"E-TRA"}) {
        SCOPED_TRACE("product of " + std::to_string(std::char_traits<char16_t>::length(Product)) + " characters");
        TDetectorEmulatorSetup Setup;
        Setup.Product = Product;
        TDetectorEmulator Other(Setup);
        Other.Plug();
        Start("[frmMain]\r\nsound=0\r\n");
        for (int K = 0; K < 20; ++K)
            PumpTestMessages();
        EXPECT_FALSE(Connected());
        EXPECT_EQ(nullptr, Form->GetLink()->GetClaimedDevice());
        EXPECT_EQ("  E-TRAC disconnected", Form->lblConnectionStatus->GetCaption());
        EXPECT_EQ(0, LinesEnding(" E-Trac detector connected"));
        TDetectorEmulator Real;
        Real.Plug();
        EXPECT_TRUE(PumpUntil([&] { return Connected(); }));
        Form->Free();
        Form = nullptr;
        UnplugAllVirtualHidDevices();
    }
}

// Another HID device arriving or leaving runs the scan again: the detector
// is announced anew and its clock starts again, the device itself is never
// taken for the detector, and the claim stays.
TEST_F(MainFormConnectionTest, AnotherDeviceComingAndGoingReannouncesTheDetector) {
    TDateTime Clock = 45000.5;
    SetNowHook([&] { return Clock; });
    ScopeGuard RestoreClock([] { SetNowHook(nullptr); });
    Detector.Plug();
    Start();
    auto* Download = dynamic_cast<TControl*>(Form->FindComponent("btnBDownload"));
    ASSERT_NE(nullptr, Download);
    ASSERT_TRUE(PumpUntil([&] { return Form->GetLink()->GetClaimedDevice() != nullptr; }));
    TJvHidDevice* Claimed = Form->GetLink()->GetClaimedDevice();
    EXPECT_EQ(45000.5, static_cast<double>(Form->GetConnectionStart()));
    WaitForSoundIdle();
    const std::size_t SoundsBefore = Sounds->GetCount();

    TVirtualHidSetup MouseSetup;
    MouseSetup.Product = u"Mouse";
    MouseSetup.UsagePage = 0x0001;
    MouseSetup.Usage = 0x0002;
    auto Mouse = TVirtualHidDevice::Create(MouseSetup);
    struct TStep {
        const char* What;
        bool Plug;
        int Lines;
    };
    for (const TStep& Step : {TStep{"plugged", true, 2}, TStep{"unplugged", false, 3}}) {
        SCOPED_TRACE(Step.What);
        Clock = Clock + 5.0 / (24 * 60);
        Download->SetEnabled(false);
        Step.Plug ? Mouse->Plug() : Mouse->Unplug();
        ASSERT_TRUE(PumpUntil([&] { return LinesEnding(" E-Trac detector connected") == Step.Lines; }));
        for (int K = 0; K < 10; ++K)
            PumpTestMessages();
        EXPECT_EQ(Step.Lines, LinesEnding(" E-Trac detector connected"))
            << "the other device is not announced";
        EXPECT_EQ(0, LinesEnding(" E-Trac detector disconnected"));
        EXPECT_EQ(Claimed, Form->GetLink()->GetClaimedDevice());
        EXPECT_TRUE(Claimed->GetIsClaimed());
        EXPECT_TRUE(Connected());
        EXPECT_EQ(static_cast<double>(Clock), static_cast<double>(Form->GetConnectionStart()));
        Form->timerConnectionTimer(Form->timerConnection);
        EXPECT_EQ("  0:00:00", Form->lblTime->GetCaption());
        EXPECT_TRUE(Download->GetEnabled()) << "set again by the scan";
        WaitForSoundIdle();
        EXPECT_EQ(SoundsBefore + static_cast<std::size_t>(Step.Lines - 1), Sounds->GetCount())
            << "\"connected\" again";
    }
}

// Two detectors plugged in at once: each is offered and claimed in turn,
// the connection is announced for each, and the one offered last is the
// claimed device that the requests go to; the other is let go, so that
// closing the window frees nothing twice.
class MainFormTwoDetectorsTest : public MainFormConnectionTest {
protected:
    TDetectorEmulator Second;
};

TEST_F(MainFormTwoDetectorsTest, TheDetectorOfferedLastIsTheClaimedOne) {
    Detector.Plug();
    Second.Plug();
    Start("[frmMain]\r\nsound=0\r\n");
    // The first scan runs from the loop: the offers are seen as they come.
    std::vector<AnsiString> Offered;
    Form->USB->SetOnEnumerate(TJvHidEnumerateEvent([&](TJvHidDevice* HidDev, Integer Idx) {
        if (HidDev->ReadProductName() == WideString(u"E-TRAC"))
            Offered.push_back(HidDev->GetPnPInfo()->GetDevicePath());
        return Form->USBEnumerate(HidDev, Idx);
    }));
    ASSERT_TRUE(PumpUntil([&] { return LinesEnding(" E-Trac detector connected") == 2; }));
    ASSERT_EQ(2u, Offered.size());
    const AnsiString FirstPath = Detector.GetDevice().GetDevicePath();
    const AnsiString SecondPath = Second.GetDevice().GetDevicePath();
    ASSERT_NE(FirstPath, SecondPath);
    EXPECT_TRUE((Offered == std::vector<AnsiString>{FirstPath, SecondPath}) ||
                (Offered == std::vector<AnsiString>{SecondPath, FirstPath}));
    TJvHidDevice* Claimed = Form->GetLink()->GetClaimedDevice();
    ASSERT_NE(nullptr, Claimed);
    EXPECT_EQ(Offered.back(), Claimed->GetPnPInfo()->GetDevicePath());
    EXPECT_TRUE(Connected());
    // The other is not held: only the claimed one is read, and the window
    // lets go of it when it goes.
    int ClaimedCount = 0;
    for (Integer I = 0; I < Form->USB->GetDeviceCount(); ++I)
        ClaimedCount += Form->USB->GetDevice(I)->GetIsClaimed() ? 1 : 0;
    EXPECT_EQ(1, ClaimedCount);

    // A download is written to the claimed one only.
    TDetectorEmulator& Last = Offered.back() == FirstPath ? Detector : Second;
    TDetectorEmulator& Other = Offered.back() == FirstPath ? Second : Detector;
    Form->btnPreferencesDownload->Click();
    ASSERT_TRUE(PumpUntil([&] { return !Last.GetRequests().empty(); }));
    EXPECT_TRUE(Other.GetRequests().empty());
}

// The twelve transfer buttons the pages bring, under their names in the
// window: the page each stands on and its caption.
struct TTransferButton {
    const char* Name;
    const char* Page;
    const char* Caption;
    bool Upload;
};
constexpr TTransferButton TransferButtonTable[] = {
    {"btnPreferencesDownload", "tsPreferences", "Download", false},
    {"btnUniversalSettingsDownload", "tsPreferences", "Download", false},
    {"btnModesDownload", "tsModes", "Download", false},
    {"btnPDownload", "tsPatterns", "Download", false},
    {"btnPDownloadAll", "tsPatterns", "Download All", false},
    {"btnBDownload", "tsBackup", "Download", false},
    {"btnPreferencesUpload", "tsPreferences", "Upload", true},
    {"btnUniversalSettingsUpload", "tsPreferences", "Upload", true},
    {"btnModesUpload", "tsModes", "Upload", true},
    {"btnPUpload", "tsPatterns", "Upload", true},
    {"btnPUploadAll", "tsPatterns", "Upload All", true},
    {"btnBUpload", "tsBackup", "Upload", true},
};

struct TButtonCase {
    bool ReadOnly;
    Integer Slot;
};

class MainFormTransferButtonsTest : public MainFormConnectionTest,
                                    public ::testing::WithParamInterface<TButtonCase> {
protected:
    TJvImgBtn* Button(const char* Name) const { return dynamic_cast<TJvImgBtn*>(Form->FindComponent(Name)); }
    // Every button's state against Expected (by the button's row).
    void ExpectStates(const std::function<bool(const TTransferButton&)>& Expected) const {
        for (const TTransferButton& B : TransferButtonTable)
            EXPECT_EQ(Expected(B), Button(B.Name)->GetEnabled()) << B.Name;
    }
};

TEST_P(MainFormTransferButtonsTest, FollowTheConnectionAndTheReadOnlySwitch) {
    const TButtonCase C = GetParam();
    Start(C.ReadOnly ? "[frmMain]\r\nsound=0\r\nreadonly=1\r\n" : "[frmMain]\r\nsound=0\r\nreadonly=0\r\n");
    ASSERT_EQ(C.ReadOnly, Form->cbReadOnly->GetChecked());
    for (const TTransferButton& B : TransferButtonTable) {
        // The window's own buttons, each on its page and disabled at start.
        TJvImgBtn* Btn = Button(B.Name);
        ASSERT_NE(nullptr, Btn) << B.Name;
        EXPECT_EQ(B.Caption, Btn->GetCaption()) << B.Name;
        EXPECT_FALSE(Btn->GetEnabled()) << B.Name;
        TWinControl* Page = Btn->GetParent();
        while (Page != nullptr && dynamic_cast<TcxTabSheet*>(Page) == nullptr)
            Page = Page->GetParent();
        ASSERT_NE(nullptr, Page) << B.Name;
        EXPECT_EQ(B.Page, Page->GetName()) << B.Name;
        EXPECT_EQ(Form->pcMain, static_cast<TcxTabSheet*>(Page)->GetPageControl()) << B.Name;
    }
    ASSERT_EQ(12u, Form->TransferButtons(true, true).size());
    // Disconnected, the switch changes nothing.
    Form->cbReadOnly->SetChecked(!C.ReadOnly);
    Form->cbReadOnly->SetChecked(C.ReadOnly);
    ExpectStates([](const TTransferButton&) { return false; });

    Form->GetPatterns().SelectedPatternSlot = C.Slot;
    Detector.Plug();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }));
    // Downloads always, uploads only while the switch is off; the single
    // pattern's two buttons only with a slot.
    const auto SlotReady = [&](const TTransferButton& B) {
        const AnsiString Name = B.Name;
        return (Name != "btnPDownload" && Name != "btnPUpload") || C.Slot > 0;
    };
    ExpectStates([&](const TTransferButton& B) { return (!B.Upload || !C.ReadOnly) && SlotReady(B); });

    // The switch turned off while connected enables all twelve (the single
    // pattern's with a slot); turned on, it disables the six uploads and the
    // downloads keep their state.
    if (!C.ReadOnly) Form->cbReadOnly->SetChecked(true);
    Form->cbReadOnly->SetChecked(false);
    ExpectStates([&](const TTransferButton& B) { return SlotReady(B); });
    Form->cbReadOnly->SetChecked(true);
    ExpectStates([&](const TTransferButton& B) { return !B.Upload && SlotReady(B); });

    Detector.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !Connected(); }));
    ExpectStates([](const TTransferButton&) { return false; });
}

INSTANTIATE_TEST_SUITE_P(Cases, MainFormTransferButtonsTest,
                         ::testing::Values(TButtonCase{true, 0}, TButtonCase{true, 3}, TButtonCase{false, 0},
                                           TButtonCase{false, 5}));

} // namespace
