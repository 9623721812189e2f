// Shared pieces of the window-system tests: a window class whose procedure
// records every message it sees (and lets a test handle some), and a fixture
// that starts each test from an empty window system with fixed font metrics
// and a manual clock.
#pragma once

#include "platform/rtl/Ticks.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TLogEntry {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

// Handlers return true when they answered the message (Result set).
using TTestHandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& Result)>;

// A handler that paints a red square at (10, 10)-(50, 40) of the client area
// on WM_PAINT, counting the paints in Paints when given.
TTestHandler RedSquarePainter(int* Paints = nullptr);

// A handler that paints the whole client area in Color on WM_PAINT.
TTestHandler SolidPainter(COLORREF Color);

class TWinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the recording class "TestWindow" (CS_DBLCLKS, white brush).
    HWND Create(const char* Name, DWORD Style, int X, int Y, int W, int H, HWND Parent = nullptr,
                DWORD ExStyle = 0);
    void Handle(HWND Wnd, TTestHandler Handler) { Handlers()[Wnd] = std::move(Handler); }
    // The names of the messages logged for Wnd (null: all windows, "name:msg").
    std::vector<std::string> Log(HWND Wnd = nullptr, bool Named = false) const;
    // Only the listed messages, in order.
    std::vector<std::string> Filtered(std::initializer_list<UINT> Messages, HWND Wnd = nullptr,
                                      bool Named = false) const;
    void ClearLog() { Entries().clear(); }

public:
    static std::vector<TLogEntry>& Entries();
    static std::map<HWND, TTestHandler>& Handlers();
    static std::map<HWND, std::string>& Names();
    static LRESULT RecordingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    static std::string MessageName(UINT Msg);

    std::unique_ptr<TManualTickClock> FClock;
    std::unique_ptr<TTickClockScope> FClockScope;
};
