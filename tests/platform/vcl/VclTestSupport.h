// Shared pieces of the framework tests: a fixture that starts each test
// from an empty window system (fixed font metrics, a manual clock, a fresh
// Application and Screen, a dialog responder that records what it is asked)
// and input helpers in screen coordinates.
#pragma once

#include "platform/rtl/Ticks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/VclInputSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TVclTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the queue empty through the application's loop.
    void Pump() { Application->ProcessMessages(); }
    std::vector<TDialogRequest> FDialogs;
    // Answers given to the dialogs, in order; when it runs out the dialog is
    // left unanswered.
    std::vector<TDialogAnswer> FAnswers;
    std::unique_ptr<TManualTickClock> FClock;
    std::unique_ptr<TTickClockScope> FClockScope;
};

// A borderless form the Application owns at 100,100, W x H, constructed but
// not shown.
TForm* NewForm(int W = 400, int H = 300);

// TVclTest with Form: borderless at 50,50, 400 x 300, constructed, not shown.
struct TVclFormTest : TVclTest {
    void SetUp() override;
    TForm* Form = nullptr;
};

// Little-endian writers and a palette of BGR quads, for hand-made image files.
void Put32(std::vector<Byte>& V, std::uint32_t X);
void Put16(std::vector<Byte>& V, std::uint16_t X);
template <class TColors> void PutQuads(std::vector<Byte>& V, const TColors& Palette) {
    for (COLORREF C : Palette) {
        V.push_back(GetBValue(C));
        V.push_back(GetGValue(C));
        V.push_back(GetRValue(C));
        V.push_back(0);
    }
}

// The name of a message for logs: "WM_PAINT", "CM_ENTER" ... or the number.
std::string MsgName(UINT Msg);
