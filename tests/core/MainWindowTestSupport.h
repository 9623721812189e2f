// The main window's windowless tests: the headless HID and the application
// for each test, torn down again after it, and the window started as the
// program starts it (sound off here), by default in a folder of the test's
// own: never beside the test program, where tests running side by side
// would share its tables.
#pragma once

#include "CoreTestSupport.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/hid/HidTestSupport.h"
#include "platform/os/VirtualHid.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"

#include <gtest/gtest.h>

// A press and release of the left button at a point of Control, the
// messages of each step handled before the next.
inline void LeftClickAt(TControl* Control, TPoint P) {
    const TPoint S = Control->ClientToScreen(P);
    InjectMouseMove(S.X, S.Y);
    Application->ProcessMessages();
    InjectMouseButton(TInjectedButton::Left, true, S.X, S.Y);
    Application->ProcessMessages();
    InjectMouseButton(TInjectedButton::Left, false, S.X, S.Y);
    Application->ProcessMessages();
}

// The headless HID and the application alone, for fixtures that start the
// window in a folder of their own choosing.
class THeadlessWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHeadlessHid();
        InitApplication();
    }
    void TearDown() override {
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }
};

class TMainWindowTest : public THeadlessWindowTest {
protected:
    static TfrmMain* Start() {
        auto* Form = new TfrmMain(nullptr);
        Form->AfterConstruction();
        Form->SetSoundOn(false);
        return Form;
    }

private:
    TCoreTempDir FOwnDirectory;
    TProgramDirectoryScope FOwnDirectoryScope{FOwnDirectory.Path()};
};
