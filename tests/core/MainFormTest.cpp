#include "MainWindowTestSupport.h"
#include "core/MainForm.h"

#include "controls/JvLED.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/ProgramTables.h"
#include "core/Sounds.h"
#include "core/hid/HidController.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/db/Field.h"
#include "platform/os/Sound.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Ticks.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxTextEditLookupData.h"
#include "ui/editors/cxComboBox.h"
#include "ui/foundation/cxPageControl.h"

#include <gtest/gtest.h>

#include <algorithm>

void ResetWindowSystem();

namespace {

class MainFormTest : public TMainWindowTest {
protected:
};

} // namespace

TEST_F(MainFormTest, BuiltUnderTheLoadingProtocol) {
    auto* Form = new TfrmMain(nullptr);
    EXPECT_EQ(Form->USB, Form->FindComponent("USB"));
    EXPECT_EQ(Form->ledWrite, Form->FindComponent("ledWrite"));
    EXPECT_EQ(Form->ledRead, Form->FindComponent("ledRead"));
    EXPECT_EQ(Form->ledDUZUZ, Form->FindComponent("ledDUZUZ"));
    EXPECT_FALSE(Form->USB->IsLoading());
    EXPECT_EQ(16, Form->ledDUZUZ->GetWidth());
    EXPECT_EQ(clRed, Form->ledWrite->GetColorOn());
    EXPECT_EQ(clGray, Form->ledWrite->GetColorOff());
    EXPECT_EQ(clGray, Form->ledRead->GetColorOff());
    for (TJvLED* Led : {Form->ledDUZUZ, Form->ledWrite, Form->ledRead})
        EXPECT_FALSE(Led->GetStatus());
    EXPECT_EQ(300u, Form->timerLED->GetInterval());
    EXPECT_EQ(0, Form->GetLink()->GetWriteCounter());
    EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
    EXPECT_EQ(6, Form->GetEventLog()->GetCount()); // the banner
    EXPECT_TRUE(Form->GetSoundOn());
    EXPECT_EQ(0x31, Form->FrameCheckByte(AnsiString("\x01\x00", 2), 2));
    Form->Free();
}

TEST_F(MainFormTest, PluggedDetectorIsScannedClaimedAndAnswersThroughTheWindow) {
    TDetectorEmulator Detector;
    Detector.Plug();
    auto* Form = new TfrmMain(nullptr);
    Form->SetSoundOn(false);
    // The test puts the lights out itself: the window's timer could do it
    // while a slow machine pumps for the reply.
    Form->timerLED->SetEnabled(false);
    int Parsed = 0;
    Form->GetLink()->SetParser("DownloadUniversalSettings", [&] {
        ++Parsed;
        Form->GetLink()->SetRunningCommand("");
    });
    // The claim by index, as the connection handling will make it.
    int Changes = 0;
    Form->USB->SetComponentStateFlag(csLoading, true);
    Form->USB->SetOnDeviceChange(TNotifyEvent([&](TObject*) {
        ++Changes;
        Form->USB->Enumerate();
    }));
    Form->USB->SetOnEnumerate(TJvHidEnumerateEvent([&](TJvHidDevice* Dev, Integer Idx) {
        TJvHidDevice* Got = nullptr;
        if (Dev->ReadProductName() == u"E-TRAC" && Form->USB->ClaimDeviceByIndex(Got, Idx))
            Form->GetLink()->SetClaimedDevice(Got);
        return true;
    }));
    Form->USB->SetComponentStateFlag(csLoading, false);
    ASSERT_TRUE(PumpUntil([&] { return Form->GetLink()->GetClaimedDevice() != nullptr; }));
    EXPECT_EQ(1, Changes); // the first scan, from the posted change
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));

    ASSERT_TRUE(Form->GetLink()->StartDownload(CmdDownloadUniversalSettings, 0x00));
    EXPECT_TRUE(Form->ledWrite->GetStatus());
    EXPECT_EQ("0 ", Form->lblWriteC->GetCaption());
    ASSERT_TRUE(PumpUntil([&] { return Parsed == 1; }));
    EXPECT_TRUE(Form->ledRead->GetStatus());
    Form->timerLEDTimer(Form->timerLED);
    EXPECT_FALSE(Form->ledRead->GetStatus());
    EXPECT_FALSE(Form->ledWrite->GetStatus());
    EXPECT_EQ("0 ", Form->lblReadC->GetCaption());
    // The counters show the count before each write and report.
    ASSERT_TRUE(Form->GetLink()->StartDownload(CmdDownloadUniversalSettings, 0x00));
    ASSERT_TRUE(PumpUntil([&] { return Parsed == 2; }));
    EXPECT_EQ("1 ", Form->lblWriteC->GetCaption());
    EXPECT_EQ("1 ", Form->lblReadC->GetCaption());
    // The hidden log control holds every line of the log, in order.
    const std::vector<AnsiString>& Lines = Form->GetEventLog()->GetLines();
    ASSERT_EQ(static_cast<Integer>(Lines.size()), Form->log->GetLines()->GetCount());
    for (std::size_t I = 0; I < Lines.size(); ++I)
        EXPECT_EQ(Lines[I], Form->log->GetLines()->Get(static_cast<Integer>(I))) << I;
    Form->Free(); // releases the claimed device
}

TEST_F(MainFormTest, DelayPumpingRunsTheWindowsMessages) {
    // Time moves only by the wait's own sleeps: 60 steps of 1 ms.
    TManualTickClock Clock(5000);
    TTickClockScope Scope(&Clock);
    auto* Form = new TfrmMain(nullptr);
    int Ticks = 0;
    auto* Timer = new TTimer(Form);
    Timer->SetInterval(10);
    Timer->SetOnTimer(TNotifyEvent([&](TObject*) { ++Ticks; }));
    Timer->SetEnabled(true);
    DelayPumping(60);
    EXPECT_GE(Ticks, 5); // a 10 ms timer inside a 60 ms wait
    EXPECT_LE(Ticks, 6);
    Form->Free();
}

TEST_F(MainFormTest, StatusTextsAndTheHiddenLogControl) {
    auto* Form = new TfrmMain(nullptr);
    for (TStaticText* L : {Form->lblWriteC, Form->lblReadC}) {
        EXPECT_EQ(L, Form->FindComponent(L->GetName()));
        EXPECT_EQ("0 ", L->GetCaption());
    }
    EXPECT_EQ(Form->log, Form->FindComponent("log"));
    EXPECT_EQ("Courier", Form->log->GetFont()->GetName());
    EXPECT_FALSE(Form->log->GetWordWrap());
    EXPECT_EQ(static_cast<TWinControl*>(Form->tsHidden), Form->log->GetParent());
    EXPECT_EQ(Form->pcMain, Form->tsHidden->GetPageControl());
    EXPECT_NE(Form->tsHidden, Form->pcMain->GetActivePage());
    EXPECT_FALSE(Form->tsHidden->GetTabVisible());
    EXPECT_FALSE(Form->tsHidden->GetEnabled());
    // The banner of the design, then every line the log takes.
    ASSERT_EQ(6, Form->log->GetLines()->GetCount());
    EXPECT_EQ("###########################", Form->log->GetLines()->Get(0));
    EXPECT_EQ("", Form->log->GetLines()->Get(5));
    Form->GetEventLog()->LogEvent(" Application Keldro started");
    Form->GetEventLog()->LogLine("W05  7E ");
    ASSERT_EQ(8, Form->log->GetLines()->GetCount());
    EXPECT_EQ(Form->GetEventLog()->GetLine(6), Form->log->GetLines()->Get(6));
    EXPECT_EQ("W05  7E ", Form->log->GetLines()->Get(7));
    // Writing with no detector: the counter text is rewritten, the count stays.
    Byte Frame[64] = {0x7E};
    Form->WriteToDevice(Frame, 0);
    Form->WriteToDevice(Frame, 0);
    EXPECT_EQ("0 ", Form->lblWriteC->GetCaption());
    EXPECT_TRUE(Form->ledWrite->GetStatus());
    Form->Free();
}

// The frame routines under the window's names work on the window's link.
TEST_F(MainFormTest, FrameRoutinesUnderTheWindowsNames) {
    auto* Form = new TfrmMain(nullptr);
    TDetectorLink* Link = Form->GetLink();
    EXPECT_EQ(0xC3, Form->FrameCheckByte("123456789", 9));
    EXPECT_EQ(0x31, Form->FrameCheckByte(AnsiString("\x01\x00", 2), 2));
    std::fill_n(Link->GetFrameBuffer(), DetectorSliceSize, Byte(0x5A));
    Form->ClearBuffer();
    EXPECT_TRUE(std::all_of(Link->GetFrameBuffer(), Link->GetFrameBuffer() + DetectorSliceSize,
                            [](Byte B) { return B == 0; }));
    const std::vector<Byte> Report(64, 0x5A);
    Form->USBDeviceData(nullptr, 0, Report.data(), 64);
    Link->SetExpectedReports(3);
    ASSERT_EQ(0x5A, Link->GetReadBuffer()[63]);
    Form->ClearRBuff();
    EXPECT_EQ(0, Link->GetReadBuffer()[63]);
    EXPECT_EQ(0, Link->GetExpectedReports());
    EXPECT_EQ(0, Link->GetReceivedReports());
    EXPECT_EQ(1, Link->GetReadCounter()); // counted since start, never reset
    Form->Free();
}

namespace {

// The bitmap resource Name as loaded; compared pixel by pixel.
bool SameAsResource(TBitmap* Glyph, const char* Name) {
    auto* B = new TBitmap();
    B->LoadFromResourceName(HInstance, Name);
    bool Same = B->GetWidth() == Glyph->GetWidth() && B->GetHeight() == Glyph->GetHeight();
    for (int Y = 0; Same && Y < B->GetHeight(); ++Y)
        for (int X = 0; Same && X < B->GetWidth(); ++X)
            Same = B->PixelAt(X, Y) == Glyph->PixelAt(X, Y);
    B->Free();
    return Same;
}

// The sounds a recording sink saw, by their length (each is a different size).
std::vector<std::size_t> Lengths(const TRecordingSoundSink& Sink) {
    std::vector<std::size_t> R;
    for (const TSoundEvent& E : Sink.GetEvents())
        R.push_back(E.Samples.size());
    return R;
}

} // namespace

TEST_F(MainFormTest, SoundButtonTogglesTheSwitch) {
    // The length of each sound, to tell them apart.
    auto Probe = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Probe);
    PlayWaveResource("click");
    WaitForSoundIdle();
    PlayWaveResource("error");
    WaitForSoundIdle();
    ASSERT_EQ(2u, Probe->GetCount());
    const std::size_t Click = Probe->GetEvents()[0].Samples.size();
    const std::size_t Error = Probe->GetEvents()[1].Samples.size();
    ASSERT_NE(Click, Error);

    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    auto* Form = new TfrmMain(nullptr);
    TJvTransparentButton* B = Form->btnSound;
    EXPECT_EQ(B, Form->FindComponent("btnSound"));
    EXPECT_EQ(fsNone, B->GetFrameStyle());
    EXPECT_TRUE(B->GetTransparent());
    EXPECT_EQ(0u, B->GetBorderWidth());
    EXPECT_TRUE(B->GetHotTrack());
    EXPECT_EQ(crHandPoint, B->GetCursor());
    EXPECT_EQ(27, B->GetWidth());
    EXPECT_EQ("Sound OFF", B->GetHint());
    EXPECT_TRUE(SameAsResource(B->GetGlyph(), "sound_on"));
    struct Step {
        bool SwitchAfter;
        const char* Hint;
        const char* Glyph;
        std::size_t Sound;
    };
    const Step Steps[] = {{false, "Sound ON", "sound_off", Error}, {true, "Sound OFF", "sound_on", Click}};
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Hint);
        const std::size_t Before = Sink->GetCount();
        B->Click();
        WaitForSoundIdle();
        EXPECT_EQ(S.SwitchAfter, Form->GetSoundOn());
        EXPECT_EQ(S.Hint, B->GetHint());
        EXPECT_TRUE(SameAsResource(B->GetGlyph(), S.Glyph));
        ASSERT_EQ(Before + 1, Sink->GetCount());
        EXPECT_EQ(S.Sound, Sink->GetEvents().back().Samples.size());
    }
    // The window's own click (a press on its background) is the control's
    // click, not the buttons' sound.
    const std::size_t BeforeBackground = Sink->GetCount();
    static_cast<TControl*>(Form)->Click();
    WaitForSoundIdle();
    EXPECT_EQ(BeforeBackground, Sink->GetCount());
    // The editors' click sound follows the switch.
    const std::size_t Before = Sink->GetCount();
    Form->PlaySoundonClick(nullptr);
    WaitForSoundIdle();
    Form->SetSoundOn(false);
    Form->PlaySoundonClick(nullptr);
    WaitForSoundIdle();
    const std::vector<std::size_t> All = Lengths(*Sink);
    EXPECT_EQ((std::vector<std::size_t>{Click}),
              std::vector<std::size_t>(All.begin() + static_cast<long>(Before), All.end()));
    Form->Free();
    SetSoundSink(CreateSilentSoundSink());
}

// The 22 editors of the settings and mode pages click under the pointer
// while the sound switch is on, and are silent while it is off: a check box
// or a spin edit when it is clicked (its first click too, whatever had the
// focus), a combo box when an item of its list is clicked. A value the
// program sets plays nothing.
TEST_F(MainFormTest, TheSettingsAndModeEditorsClickWhenClicked) {
    auto Probe = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Probe);
    PlayWaveResource("click");
    WaitForSoundIdle();
    ASSERT_EQ(1u, Probe->GetCount());
    const std::size_t Click = Probe->GetEvents()[0].Samples.size();

    // Clicks a second apart: none of them makes a double click.
    TManualTickClock Clock{1000};
    TTickClockScope ClockScope{&Clock};
    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    TfrmMain* Form = Start();
    Form->Show();
    Application->ProcessMessages();
    enum TKind { Box, Spin, Combo };
    struct TEditor {
        const char* Name;
        bool ModesPage;
        TKind Kind;
    };
    static constexpr TEditor Editors[] = {
        {"seContrast", false, Spin},
        {"cbPinpointMode", false, Box},
        {"cbShowSensitivity", false, Box},
        {"cbShowModeInfo", false, Box},
        {"cbDisplayTimeout", false, Box},
        {"cbSensitivity", false, Box},
        {"seSensitivityManualLevel", false, Spin},
        {"seSensitivityAutoLevel", false, Spin},
        {"seAudioTresholdLevel", false, Spin},
        {"seAudioVolumeLimit", false, Spin},
        {"seAudioTresholdPitch", false, Spin},
        {"seNoiseCancel", false, Spin},
        {"cbRecoveryDeep", true, Box},
        {"cbRecoveryFast", true, Box},
        {"cbTrashDensity", true, Box},
        {"cbGround", true, Box},
        {"seVolumeGain", true, Spin},
        {"seAudiTOneIDVariability", true, Spin},
        {"seAudioToneIDLimits", true, Spin},
        {"cbAudioToneIDSounds", true, Box},
        {"cbAudioResponse", true, Combo},
        {"cbAudioNoOfTones", true, Combo},
    };
    auto ClickAt = [&](TControl* C, TPoint P) {
        Clock.Advance(1000);
        LeftClickAt(C, P);
        WaitForSoundIdle();
    };
    // A click as the user makes it: on the control's middle, or for a combo
    // box on its button and then on the item after the one it shows.
    auto Use = [&](TControl* C, TKind Kind) {
        if (Kind != Combo) {
            ClickAt(C, TPoint{C->GetWidth() / 2, C->GetHeight() / 2});
            return;
        }
        auto* Edit = static_cast<TcxCustomComboBox*>(C);
        ClickAt(C, TPoint{C->GetWidth() - 6, C->GetHeight() / 2});
        ASSERT_TRUE(Edit->GetDroppedDown()) << "the list opens";
        TcxCustomEditListBox* List = Edit->GetLookupData()->GetListBox();
        ASSERT_NE(nullptr, List);
        const Integer Next = (std::max<Integer>(Edit->GetItemIndex(), 0) + 1) % List->GetCount();
        const TRect R = List->ItemRect(Next);
        ClickAt(List, TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        ASSERT_EQ(Next, Edit->GetItemIndex()) << "the item is taken";
    };
    for (const TEditor& E : Editors) {
        SCOPED_TRACE(E.Name);
        Form->pcMain->SetActivePage(E.ModesPage ? Form->tsModes : Form->tsPreferences);
        Application->ProcessMessages();
        auto* Editor = dynamic_cast<TControl*>(Form->FindComponent(E.Name));
        ASSERT_NE(nullptr, Editor);
        ASSERT_TRUE(Editor->GetShowing());
        // The focus elsewhere: the first click on the editor counts.
        Form->SetActiveControl(nullptr);
        Form->SetSoundOn(true);
        const std::size_t Before = Sink->GetCount();
        Use(Editor, E.Kind);
        ASSERT_EQ(Before + 1, Sink->GetCount()) << "one click sound";
        EXPECT_EQ(Click, Sink->GetEvents().back().Samples.size());
        Form->SetSoundOn(false);
        Use(Editor, E.Kind);
        EXPECT_EQ(Before + 1, Sink->GetCount()) << "silent with the switch off";
    }
    // Values the program sets (a download, a loaded copy) play nothing.
    Form->SetSoundOn(true);
    const std::size_t Before = Sink->GetCount();
    for (Integer Mode : {0, 1}) {
        Form->cbMode->SetItemIndex(Mode);
        TDataSet* T = Form->GetTables()->Live(Mode);
        T->Edit();
        for (const char* Field : {"_contrast", "_recovery_deep", "_audio_response", "_audio_volume_gain"})
            if (TField* F = T->FindField(Field)) {
                if (F->GetDataType() == ftBoolean)
                    F->SetAsBoolean(!F->GetAsBoolean());
                else if (F->GetDataType() == ftString)
                    F->SetAsString("Smooth");
                else
                    F->SetAsInteger(7);
            }
        T->Post();
        Application->ProcessMessages();
    }
    WaitForSoundIdle();
    EXPECT_EQ(Before, Sink->GetCount());
    Form->Free();
    SetSoundSink(CreateSilentSoundSink());
}

TEST_F(MainFormTest, RenderPatternBitmapOnePixelPerCell) {
    auto* Form = new TfrmMain(nullptr);
    ASSERT_EQ(Form->bmp, Form->FindComponent("bmp"));
    TBitmap* Bmp = Form->bmp->GetPicture()->GetBitmap();
    ASSERT_EQ(50, Bmp->GetWidth());
    ASSERT_EQ(35, Bmp->GetHeight());
    EXPECT_FALSE(Form->bmp->GetVisible());
    Bmp->GetCanvas()->GetBrush()->SetColor(clWhite);
    Bmp->GetCanvas()->FillRect(TRect{0, 0, 50, 35});
    TPatternGrid P;
    P.Set(1, 1, 1);
    P.Set(50, 35, 1);
    P.Set(2, 1, 7);  // neither accept nor reject: the pixel stays
    P.Set(3, 2, -1); // the same
    Form->RenderPatternBitmap(P);
    struct Case {
        int X, Y;
        COLORREF Expected;
    };
    const Case Cases[] = {{0, 0, 0x646464}, {49, 34, 0x646464}, {1, 0, 0xFFFFFF},  {2, 1, 0xFFFFFF},
                          {5, 5, 0xC0DCC0}, {49, 0, 0xC0DCC0},  {0, 34, 0xC0DCC0}, {1, 1, 0xC0DCC0}};
    for (const Case& C : Cases)
        EXPECT_EQ(C.Expected, Bmp->PixelAt(C.X, C.Y)) << C.X << "," << C.Y;
    // An all-reject pattern covers every pixel.
    TPatternGrid All;
    for (int C = 1; C <= PatternColumns; ++C)
        for (int R = 1; R <= PatternRows; ++R)
            All.Set(C, R, 1);
    Form->RenderPatternBitmap(All);
    for (int Y = 0; Y < 35; ++Y)
        for (int X = 0; X < 50; ++X)
            ASSERT_EQ(0x646464u, Bmp->PixelAt(X, Y)) << X << "," << Y;
    Form->Free();
}

TEST_F(MainFormTest, ControllerPublishesItsPropertiesAndEvents) {
    auto* Form = new TfrmMain(nullptr);
    TJvHidDeviceController* USB = Form->USB;
    for (const char* Name : {"DevThreadSleepTime", "Version", "OnArrival", "OnRemoval", "OnEnumerate",
                             "OnDeviceChange", "OnDeviceData", "OnDeviceDataError", "OnDeviceUnplug"})
        EXPECT_TRUE(IsPublishedProp(USB, Name)) << Name;
    EXPECT_EQ(100, GetOrdProp(USB, "DevThreadSleepTime"));
    SetOrdProp(USB, "DevThreadSleepTime", 40);
    EXPECT_EQ(40, USB->GetDevThreadSleepTime());
    EXPECT_EQ("1.0.35", GetStrProp(USB, "Version"));
    EXPECT_FALSE(IsStoredProp(USB, "DevThreadSleepTime") && GetOrdProp(USB, "DevThreadSleepTime") == 100);
    // The window's handlers are published methods, so the events read back
    // by name as a form stream would store them.
    ASSERT_NE(nullptr, MethodAddress(Form, "USBDeviceData"));
    for (const char* Event : {"OnDeviceData", "OnDeviceDataError"}) {
        const TMethod M = GetMethodProp(USB, Event);
        EXPECT_EQ(Form, M.Data) << Event;
        EXPECT_EQ(AnsiString(Event) == "OnDeviceData" ? "USBDeviceData" : "USBDeviceDataError",
                  MethodName(M.Code));
    }
    EXPECT_EQ("btnSoundClick", MethodName(GetMethodProp(Form->btnSound, "OnClick").Code));
    // And bind by name.
    SetMethodProp(USB, "OnDeviceData", TMethod{nullptr, nullptr});
    EXPECT_FALSE(USB->GetOnDeviceData());
    SetMethodProp(USB, "OnDeviceData", TMethod{MethodAddress(Form, "USBDeviceData"), Form});
    EXPECT_TRUE(USB->GetOnDeviceData());
    Form->Free();
}
