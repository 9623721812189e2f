// The main window on a real display (tests run under xvfb-run): a display
// connection with the headless HID, the application, and everything torn
// down again so the next test starts from nothing. Xlib comes in with the
// display support, so include this header last.
#pragma once

#include "TestWaits.h"
#include "core/MainForm.h"
#include "core/hid/HidTestSupport.h"
#include "platform/os/VirtualHid.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

void ResetWindowSystem();

class TMainFormX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const char* Display = TestDisplay();
        if (!Display || !*Display) GTEST_SKIP() << "no display";
        InitHeadlessHid();
        ASSERT_TRUE(ConnectTestDisplay(Display));
        // A test that closed the program left the application terminated:
        // every modal loop (a popup's, a dialog's) would then end at once.
        if (Application != nullptr && Application->GetTerminated()) DoneApplication();
        InitApplication();
    }
    void TearDown() override {
        if (!IsX11Backend()) return;
        if (Form != nullptr) Form->Free();
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
        UseHeadlessBackend();
    }
    // Pumps the display and the test's messages until Done, at most thirty
    // seconds.
    template <class F> static bool Pump(F Done) {
        return PumpUntilDone(&PumpTestMessages, Done, std::chrono::seconds(30));
    }

    // The program's window on the display, its folder Folder holding Settings
    // as Keldro.ini (sounds off by default).
    void StartIn(const std::string& Folder, const char* Settings = "[frmMain]\r\nsound=0\r\n") {
        std::FILE* Ini = std::fopen((Folder + "/Keldro.ini").c_str(), "wb");
        ASSERT_NE(nullptr, Ini);
        std::fputs(Settings, Ini);
        std::fclose(Ini);
        Application->CreateForm(Form);
        Form->Show();
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(Form->GetHandle()); }));
    }

    TfrmMain* Form = nullptr;
};
