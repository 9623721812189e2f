// The detector's batches and its unplug on a real display (run under
// xvfb-run), every click made with the display's own pointer through XTest
// and the simulated detector plugged and unplugged as a hot-plug: a
// whole-detector upload cut off by an unplug stops sending and tells which
// parts reached the detector, a download so cut off tells which parts came
// from it; during Download All the slot buttons wait
// for the batch, which leaves the slot the user marked as it was; an
// unplug is not logged as a read error.
#include "CoreTestSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/MainForm.h"
#include "core/PatternGrid.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/TransferBatches.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/db/Field.h"
#include "platform/os/Kernel.h"
#include "platform/os/VirtualHid.h"
#include "platform/os/WinError.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxPageControl.h"
// Xlib last: its macros would clash with the framework's names.
#include "MainFormX11Support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using TStep = std::function<bool()>;

// A point of Control in Window's client coordinates.
TPoint At(TWinControl* Window, TControl* Control, int X, int Y) {
    return Window->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
}
// A click of the display's pointer in the middle of Control.
bool ClickIn(TCustomForm* Window, TControl* Control) {
    const TPoint P = At(Window, Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
    return PointerOnDisplay(Window->GetHandle(), P.X, P.Y, 1);
}
// The message box on the display with this caption, once it takes input.
TCustomForm* ShownBox(const char* Caption) {
    TCustomForm* D = Screen->GetActiveForm();
    return D != nullptr && D->GetCaption() == Caption && D->GetFormState().Contains(fsModal) &&
                   IsOnDisplay(D->GetHandle())
               ? D
               : nullptr;
}
// The step that reads the box's text into Text and clicks its OK.
TStep AnswerBox(const char* Caption, std::string& Text) {
    return [Caption, &Text] {
        TCustomForm* D = ShownBox(Caption);
        if (D == nullptr) return false;
        auto* Message = dynamic_cast<TLabel*>(D->FindComponent("Message"));
        auto* Ok = dynamic_cast<TControl*>(D->FindComponent("OK"));
        if (Message == nullptr || Ok == nullptr) return false;
        Text = Message->GetCaption();
        return ClickIn(D, Ok);
    };
}

class MainFormDetectorX11Test : public TMainFormX11Test {
protected:
    void TearDown() override {
        Current = nullptr;
        SetDelayPump(nullptr);
        TMainFormX11Test::TearDown();
    }
    bool ClickOn(TControl* Control) const { return ClickIn(Form, Control); }
    bool ShowPage(TJvTransparentButton* Button, TcxTabSheet* Page) {
        return ClickOn(Button) && Pump([&] { return Form->pcMain->GetActivePage() == Page; });
    }
    // The window on the display, sounds off, the detector plugged in and
    // claimed, uploads allowed.
    void StartConnected() {
        ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
        Current = this;
        SetDelayPump(&BatchPump);
        Detector.Plug();
        ASSERT_TRUE(Pump([&] { return Form->btnBDownload->GetEnabled(); }));
        if (Form->cbReadOnly->GetChecked()) {
            ASSERT_TRUE(ClickOn(Form->cbReadOnly));
            ASSERT_TRUE(Pump([&] { return !Form->cbReadOnly->GetChecked(); }));
        }
    }
    std::vector<AnsiString> LogLines() const { return EventLogLines(Form); }
    int CountLines(const AnsiString& Text) const {
        int N = 0;
        for (const AnsiString& L : LogLines())
            N += L.find(Text) != AnsiString::npos;
        return N;
    }

    // Runs Steps one after another from a timer, which every modal loop
    // runs too: a step is asked each tick until it answers true. True once
    // every step ran; a walk that stalls closes every modal form and tells
    // in Where the step it stopped at.
    bool Walk(const std::vector<std::pair<const char*, TStep>>& Steps, std::string& Where) {
        std::size_t Next = 0;
        int Rounds = 0;
        auto* T = new TTimer(Form);
        T->SetInterval(10);
        T->SetOnTimer([&](TObject*) {
            if (Next >= Steps.size()) return;
            if (++Rounds > 4000) {
                Where = Steps[Next].first;
                Next = Steps.size() + 1;
                for (Integer I = Screen->GetFormCount() - 1; I >= 0; --I)
                    if (Screen->GetForms(I)->GetFormState().Contains(fsModal))
                        Screen->GetForms(I)->SetModalResult(mrCancel);
                return;
            }
            if (Steps[Next].second()) {
                ++Next;
                Rounds = 0;
            }
        });
        T->SetEnabled(true);
        for (int I = 0; I < 8000 && Next < Steps.size(); ++I) {
            PumpTestMessages();
            GetWinBackend()->Pump(10);
        }
        T->SetEnabled(false);
        T->Free();
        if (Next < Steps.size()) Where = Steps[Next].first;
        return Next == Steps.size();
    }

    // The batches' waits: the window's messages, and the test's hook.
    static void BatchPump() {
        if (Application != nullptr) Application->ProcessMessages();
        if (Current != nullptr && Current->OnWait) Current->OnWait();
    }

    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    TDetectorEmulator Detector;
    std::function<void()> OnWait;
    static inline MainFormDetectorX11Test* Current = nullptr;
};

AnsiString Joined(const std::vector<AnsiString>& Parts) {
    AnsiString Text;
    for (std::size_t I = 0; I < Parts.size(); ++I)
        Text += (I == 0 ? "" : ", ") + Parts[I];
    return Text;
}

// A whole-detector batch's parts after My Mode 2, as its warning names them.
std::vector<AnsiString> PartsAfterMyMode2() {
    std::vector<AnsiString> Parts = {"My Mode 3", "My Mode 4", "Current Mode"};
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Parts.push_back(AnsiString(PatternSlotText(Slot)) + (Slot > 8 ? " pattern" : ""));
    return Parts;
}

// The log shows the disconnect, and no request after it.
void ExpectNoCommandAfterTheDisconnect(const std::vector<AnsiString>& Lines) {
    std::size_t Gone = Lines.size();
    for (std::size_t I = 0; I < Lines.size(); ++I)
        if (Lines[I].find(" E-Trac detector disconnected") != AnsiString::npos) Gone = I;
    ASSERT_LT(Gone, Lines.size());
    for (std::size_t I = Gone; I < Lines.size(); ++I)
        EXPECT_EQ(AnsiString::npos, Lines[I].find(" COMMAND> ")) << Lines[I];
}

// The whole-detector upload, the detector unplugged after the second mode
// reached it: nothing more is sent (no " COMMAND> " after the disconnect),
// and a warning names what was written and what was not.
TEST_F(MainFormDetectorX11Test, AnUploadCutOffByAnUnplugStopsAndTellsWhatWasWritten) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    ASSERT_TRUE(Form->btnBUpload->GetEnabled());
    // Preferences, universal settings, My Mode 1 and My Mode 2.
    constexpr std::size_t Reached = 4;
    OnWait = [&] {
        if (Detector.IsPlugged() && Detector.GetRequests().size() >= Reached) Detector.Unplug();
    };
    std::string Warning, Where;
    EXPECT_TRUE(Walk(
        {{"Upload", [&] { return ClickOn(Form->btnBUpload); }},
         {"the warning", AnswerBox("Warning", Warning)},
         {"the end", [&] { return !Form->GetBatches()->IsRunning() && ShownBox("Warning") == nullptr; }}},
        Where))
        << "stopped at " << Where;
    OnWait = nullptr;

    EXPECT_EQ(Reached, Detector.GetRequests().size()) << "nothing sent after the unplug";
    const std::vector<AnsiString> Missing = PartsAfterMyMode2();
    EXPECT_NE(std::string::npos, Warning.find("only partly written")) << Warning;
    EXPECT_NE(std::string::npos,
              Warning.find("Written: preferences, universal settings, My Mode 1, My Mode 2.\n"))
        << Warning;
    EXPECT_NE(std::string::npos, Warning.find(("Not written: " + Joined(Missing) + ".").c_str())) << Warning;

    ASSERT_NO_FATAL_FAILURE(ExpectNoCommandAfterTheDisconnect(LogLines()));
    EXPECT_EQ(0, CountLines(" READ ERROR: "));
}

// The whole-detector download, the detector unplugged once My Mode 2's reply
// was taken: nothing more is asked (no " COMMAND> " after the disconnect),
// a warning names what was read and what was not, and what was not read
// keeps its values.
TEST_F(MainFormDetectorX11Test, ADownloadCutOffByAnUnplugStopsAndTellsWhatWasRead) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    // The detector's My Mode 2 and My Mode 3 carry gains the program has not.
    constexpr std::size_t GainOffset = 12;
    Detector.GetModel().SetModeByte(ModeSelector("My Mode 2"), GainOffset, 7);
    Detector.GetModel().SetModeByte(ModeSelector("My Mode 3"), GainOffset, 8);
    const auto Gain = [&](Integer Mode) {
        return Form->GetTables()->t[Mode]->FieldByName(LiveField::AudioVolumeGain)->GetAsInteger();
    };
    const Integer Mode3Before = Gain(3);
    ASSERT_NE(8, Mode3Before);
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    ASSERT_TRUE(Form->btnBDownload->GetEnabled());
    // Preferences, universal settings, My Mode 1 and My Mode 2, each reply taken.
    constexpr std::size_t Reached = 4;
    OnWait = [&] {
        if (Detector.IsPlugged() && Detector.GetRequests().size() >= Reached &&
            Form->GetLink()->GetRunningCommand().empty())
            Detector.Unplug();
    };
    std::string Warning, Where;
    EXPECT_TRUE(Walk(
        {{"Download", [&] { return ClickOn(Form->btnBDownload); }},
         {"the warning", AnswerBox("Warning", Warning)},
         {"the end", [&] { return !Form->GetBatches()->IsRunning() && ShownBox("Warning") == nullptr; }}},
        Where))
        << "stopped at " << Where;
    OnWait = nullptr;

    EXPECT_EQ(Reached, Detector.GetRequests().size()) << "nothing asked after the unplug";
    const std::vector<AnsiString> Missing = PartsAfterMyMode2();
    EXPECT_NE(std::string::npos, Warning.find("only partly read")) << Warning;
    EXPECT_NE(std::string::npos,
              Warning.find("Read: preferences, universal settings, My Mode 1, My Mode 2.\n"))
        << Warning;
    EXPECT_NE(std::string::npos, Warning.find(("Not read (unchanged): " + Joined(Missing) + ".").c_str()))
        << Warning;
    EXPECT_EQ(7, Gain(2)) << "My Mode 2 came down";
    EXPECT_EQ(Mode3Before, Gain(3)) << "My Mode 3 kept its values";

    ASSERT_NO_FATAL_FAILURE(ExpectNoCommandAfterTheDisconnect(LogLines()));
}

// Download All with a slot marked (or none): the slot buttons clicked while
// the batch runs say so in the status strip (no box takes the keys) and do
// nothing; afterwards the last slot is the selected one, its panel red, and
// every slot came down.
TEST_F(MainFormDetectorX11Test, DuringDownloadAllTheSlotButtonsWaitAndTheBatchEndsOnTheLastSlot) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Detector.GetModel().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton3, Form->tsPatterns));
    TPatternArrays& Patterns = Form->GetPatterns();
    struct TCase {
        Integer Marked;
        TJvImgBtn* TfrmMain::*Pressed; // clicked while the batch runs
    } Cases[] = {
        {0, nullptr}, {1, &TfrmMain::btnPExport}, {2, &TfrmMain::btnPEdit}, {2, &TfrmMain::btnPDownload}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Marked);
        ASSERT_TRUE(ClickOn(Form->btnCurrentPatterns));
        ASSERT_TRUE(Pump([&] { return Patterns.SelectedPatternSlot == 0; }));
        if (C.Marked > 0) {
            ASSERT_TRUE(ClickOn(Form->PatternSlotGrid(C.Marked)));
            ASSERT_TRUE(Pump([&] { return Patterns.SelectedPatternSlot == C.Marked; }));
        }
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Patterns.Slot(Slot) = TPatternGrid();
        const std::size_t Before = Detector.GetRequests().size();
        std::string Told, Hint, Where;
        bool OtherDialog = false;
        std::vector<std::pair<const char*, TStep>> Steps = {
            {"Download All", [&] { return ClickOn(Form->btnPDownloadAll); }}};
        if (C.Pressed != nullptr) {
            Steps.push_back({"a slot button in the batch", [&] {
                                 return Form->GetBatches()->IsRunning() &&
                                        Detector.GetRequests().size() >= Before + 3 &&
                                        ClickOn(Form->*C.Pressed);
                             }});
            Steps.push_back({"the word in the status strip", [&] {
                                 Told = Form->lblTransferStatus->GetCaption();
                                 Hint = Form->lblTransferStatus->GetHint();
                                 return !Told.empty();
                             }});
        }
        Steps.push_back({"the end", [&] {
                             TCustomForm* Active = Screen->GetActiveForm();
                             if (Active != nullptr && Active != Form) OtherDialog = true;
                             return !Form->GetBatches()->IsRunning() && Active == Form;
                         }});
        EXPECT_TRUE(Walk(Steps, Where)) << "stopped at " << Where;
        EXPECT_FALSE(OtherDialog) << "no dialog";
        if (C.Pressed != nullptr) {
            EXPECT_EQ("Click not taken: a transfer is running", Told);
            EXPECT_NE(std::string::npos, Hint.find("Please try again when the transfer has ended")) << Hint;
        }

        // Every slot came down: the button did not take a slot's turn.
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            EXPECT_EQ(StripedPattern(Slot), Patterns.Slot(Slot)) << Slot;
        EXPECT_EQ(Before + PatternSlotCount, Detector.GetRequests().size());
        // The selection and the mark are on the last slot stepped through.
        EXPECT_EQ(PatternSlotCount, Patterns.SelectedPatternSlot);
        EXPECT_EQ(0, Form->pcPatterns->GetActivePageIndex()) << "the Current Patterns stay shown";
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            EXPECT_EQ(Slot == PatternSlotCount ? TColor(0x0000FF) : TColor(0x404040),
                      Form->PatternSlotGrid(Slot)->GetParent()->GetColor())
                << Slot;
        EXPECT_TRUE(Form->btnPEdit->GetEnabled());
        EXPECT_TRUE(Form->btnPExport->GetEnabled());
    }
}

// The reads an unplug makes fail (as "not connected", or with a handle or a
// path that is gone) are the disconnect, not read errors; the same error
// while the detector is there is one.
TEST_F(MainFormDetectorX11Test, AnUnplugIsNotLoggedAsAReadError) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    struct TCase {
        DWORD Error;
        bool Unplugged;
    } Cases[] = {{ERROR_DEVICE_NOT_CONNECTED, true},
                 {ERROR_INVALID_HANDLE, true},
                 {ERROR_FILE_NOT_FOUND, true},
                 {ERROR_INVALID_HANDLE, false}};
    int Disconnects = 0;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Error) + (C.Unplugged ? " unplugged" : " plugged"));
        if (!Detector.IsPlugged()) {
            Detector.Plug();
            ASSERT_TRUE(Pump([&] { return Form->btnBDownload->GetEnabled(); }));
        }
        const int ReadErrors = CountLines(" READ ERROR: ");
        if (C.Unplugged) {
            Detector.GetDevice().SetUnpluggedReadError(C.Error);
            Detector.Unplug();
            // The reader's failed read reaches the window before the scan
            // that finds the detector gone.
            EXPECT_TRUE(CheckSynchronize(5000));
            ++Disconnects;
            ASSERT_TRUE(Pump([&] { return CountLines(" E-Trac detector disconnected") == Disconnects; }));
            EXPECT_EQ(ReadErrors, CountLines(" READ ERROR: "));
        } else {
            Detector.QueueReadError(C.Error);
            // A report completes the pending read; the next one fails.
            Detector.SendUnsolicited(TDetectorBytes(64, 0));
            ASSERT_TRUE(Pump([&] { return CountLines(" READ ERROR: ") == ReadErrors + 1; }));
            EXPECT_EQ(1, CountLines(" READ ERROR: " + SysErrorMessage(static_cast<Integer>(C.Error))));
        }
    }
}

} // namespace

// The whole-detector download from a detector that answers every request
// only after 400 ms, and from one that is as slow and never answers the
// request for My Mode 2: every part is asked for, each once the one before
// was answered or given up on; what came is taken, and a warning names the
// part that did not come (with why) and the parts that did.
TEST_F(MainFormDetectorX11Test, ASlowOrSilentDetectorIsAskedForEverythingAndToldWhatDidNotCome) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    constexpr std::size_t GainOffset = 12;
    const auto Gain = [&](Integer Mode) {
        return Form->GetTables()->t[Mode]->FieldByName(LiveField::AudioVolumeGain)->GetAsInteger();
    };
    Detector.SetReplyDelay(400);
    OnWait = [&] { Detector.SendDueReplies(); };
    for (bool Silent : {false, true}) {
        SCOPED_TRACE(Silent ? "silent on My Mode 2" : "slow");
        const Byte Value = Silent ? 9 : 8;
        for (const char* Mode : {"My Mode 1", "My Mode 2", "My Mode 3", "Current Mode"})
            Detector.GetModel().SetModeByte(ModeSelector(Mode), GainOffset, Value);
        const Integer Mode2Before = Gain(2);
        if (Silent) Detector.IgnoreNextRequestTo(ModeSelector("My Mode 2"));
        const std::size_t Before = Detector.GetRequests().size();
        std::string Warning, Where;
        std::vector<std::pair<const char*, TStep>> Steps = {
            {"Download", [&] { return ClickOn(Form->btnBDownload); }}};
        if (Silent) Steps.push_back({"the warning", AnswerBox("Warning", Warning)});
        Steps.push_back(
            {"the end", [&] { return !Form->GetBatches()->IsRunning() && Screen->GetActiveForm() == Form; }});
        EXPECT_TRUE(Walk(Steps, Where)) << "stopped at " << Where;

        EXPECT_EQ(Before + 19, Detector.GetRequests().size()) << "every part asked for";
        for (Integer Mode : {0, 1, 3})
            EXPECT_EQ(Value, Gain(Mode)) << Mode;
        EXPECT_EQ(Silent ? Mode2Before : Value, Gain(2));
        if (!Silent) continue;
        EXPECT_NE(std::string::npos, Warning.find("did not answer every request in time")) << Warning;
        EXPECT_NE(std::string::npos,
                  Warning.find("Read: preferences, universal settings, My Mode 1, My Mode 3, "))
            << Warning;
        EXPECT_NE(std::string::npos, Warning.find("Not read (unchanged): My Mode 2 (no complete reply)."))
            << Warning;
    }
    OnWait = nullptr;
}
