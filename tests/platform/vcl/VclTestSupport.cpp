/*
 * Brings the framework up and down around each test and supplies the small helpers the tests
 * share. SetUp resets the window system, then installs fixed font metrics, the manual clock, the
 * Application and the dialog responder; TearDown undoes them, so no test sees another's windows,
 * clock or answers. Dialogs opened during a test flow through the responder, which logs the
 * request in FDialogs and feeds back FAnswers.
 */
#include "VclTestSupport.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <map>

void TVclTest::SetUp() {
    TestResetWindowSystem();
    SetFixedFontMetrics(true);
    FClock = std::make_unique<TManualTickClock>(1000);
    // The scope gets a bare pointer while FClock keeps ownership, so the clock has to outlive the
    // scope.
    FClockScope = std::make_unique<TTickClockScope>(FClock.get());
    InitApplication();
    SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
        // Recorded before the check for answers, so a dialog left unanswered still shows up in
        // FDialogs.
        FDialogs.push_back(R);
        if (FAnswers.empty()) return false;
        A = FAnswers.front();
        FAnswers.erase(FAnswers.begin());
        return true;
    });
}

void TVclTest::TearDown() {
    // The responder captures this fixture, so it is removed before the fixture can go away.
    SetDialogResponder(nullptr);
    DoneApplication();
    TestResetWindowSystem();
    FClockScope.reset();
    FClock.reset();
    SetFixedFontMetrics(false);
}

TForm* NewForm(int W, int H) {
    auto* F = new TForm(Application);
    F->SetBorderStyle(bsNone);
    F->SetBounds(100, 100, W, H);
    F->AfterConstruction();
    return F;
}

void TVclFormTest::SetUp() {
    // The base must run first: it calls InitApplication, and the form is created with Application
    // as its owner.
    TVclTest::SetUp();
    Form = new TForm(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(50, 50, 400, 300);
    Form->AfterConstruction();
}

void Put32(std::vector<Byte>& V, std::uint32_t X) {
    // Lowest byte first whatever the host's byte order: 0x11223344 is appended as 44 33 22 11.
    for (int I = 0; I < 4; ++I)
        V.push_back(static_cast<Byte>(X >> (8 * I)));
}
void Put16(std::vector<Byte>& V, std::uint16_t X) {
    V.push_back(static_cast<Byte>(X));
    V.push_back(static_cast<Byte>(X >> 8));
}

std::string MsgName(UINT Msg) {
    static const std::map<UINT, const char*> Names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_MOVE, "WM_MOVE"},
        {WM_PAINT, "WM_PAINT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
        {CM_MOUSEENTER, "CM_MOUSEENTER"},
        {CM_MOUSELEAVE, "CM_MOUSELEAVE"},
        {CM_ENTER, "CM_ENTER"},
        {CM_EXIT, "CM_EXIT"},
        {CM_ACTIVATE, "CM_ACTIVATE"},
        {CM_DEACTIVATE, "CM_DEACTIVATE"},
        {CM_SHOWINGCHANGED, "CM_SHOWINGCHANGED"},
        {CM_VISIBLECHANGED, "CM_VISIBLECHANGED"},
        {CM_ENABLEDCHANGED, "CM_ENABLEDCHANGED"},
        {CM_FOCUSCHANGED, "CM_FOCUSCHANGED"},
        {CM_CANCELMODE, "CM_CANCELMODE"},
        {CN_KEYDOWN, "CN_KEYDOWN"},
        {CM_DIALOGKEY, "CM_DIALOGKEY"},
        {CM_COLORCHANGED, "CM_COLORCHANGED"},
        {CM_FONTCHANGED, "CM_FONTCHANGED"},
        {CM_TEXTCHANGED, "CM_TEXTCHANGED"},
        {CM_PARENTCOLORCHANGED, "CM_PARENTCOLORCHANGED"},
        {CM_PARENTFONTCHANGED, "CM_PARENTFONTCHANGED"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
    };
    auto It = Names.find(Msg);
    if (It != Names.end()) return It->second;
    char Buf[16];
    // Pads to four digits, so 0x401 gives "0x0401"; even a full 32-bit value needs only 11 of the
    // 16 bytes, terminator included.
    std::snprintf(Buf, sizeof(Buf), "0x%04X", Msg);
    return Buf;
}
