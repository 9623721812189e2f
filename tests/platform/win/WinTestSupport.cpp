/*
 * Logs the messages that test windows receive and turns the log into message names tests can
 * compare. Windows made by Create share one window procedure, which records a message, offers it
 * to the handler registered for that window, and falls back to the default procedure. That
 * procedure is static and has no fixture at hand, so the log, handlers and names live in static
 * containers that outlast a single test; SetUp empties them.
 */
#include "WinTestSupport.h"

#include <sstream>

std::vector<TLogEntry>& TWinTest::Entries() {
    static std::vector<TLogEntry> E;
    return E;
}
std::map<HWND, TTestHandler>& TWinTest::Handlers() {
    static std::map<HWND, TTestHandler> H;
    return H;
}
std::map<HWND, std::string>& TWinTest::Names() {
    static std::map<HWND, std::string> N;
    return N;
}

// The entry is logged before the handler runs, so messages a handler sends to such windows appear
// after the one that caused them. When a handler returns false, its Result is dropped and the
// default procedure answers.
LRESULT TWinTest::RecordingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    Entries().push_back({Wnd, Msg, WParam, LParam});
    auto It = Handlers().find(Wnd);
    if (It != Handlers().end()) {
        LRESULT Result = 0;
        TTestHandler Handler = It->second; // may be replaced while it runs
        if (Handler(Wnd, Msg, WParam, LParam, Result)) return Result;
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

std::string TWinTest::MessageName(UINT Msg) {
    static const std::map<UINT, const char*> Names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_TIMER, "WM_TIMER"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
        {WM_USER, "WM_USER"},
        {WM_USER + 1, "WM_USER+1"},
        {WM_DEVICECHANGE, "WM_DEVICECHANGE"},
        {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
        {WM_NULL, "WM_NULL"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
    };
    // A message outside the table becomes its number in hex: WM_USER + 1 gives "WM_USER+1", but
    // WM_USER + 2 gives "0x402".
    auto It = Names.find(Msg);
    if (It != Names.end()) return It->second;
    std::ostringstream S;
    S << "0x" << std::hex << Msg;
    return S.str();
}

void TWinTest::SetUp() {
    // Resetting comes before the clearing, so anything it logs is gone when the test starts.
    ResetWindowSystem();
    Entries().clear();
    Handlers().clear();
    Names().clear();
    SetFixedFontMetrics(true);
    FClock = std::make_unique<TManualTickClock>(100000);
    // The scope holds a plain pointer to the clock, so the clock must outlive it; TearDown
    // releases the scope first.
    FClockScope = std::make_unique<TTickClockScope>(FClock.get());
    WNDCLASSA C{};
    // Registering a class name twice fails, so this is done only when the class is not known yet.
    if (!GetClassInfoA(nullptr, "TestWindow", &C)) {
        C.style = CS_DBLCLKS;
        C.lpfnWndProc = RecordingProc;
        C.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        C.lpszClassName = "TestWindow";
        ASSERT_NE(RegisterClassA(&C), 0);
    }
}

void TWinTest::TearDown() {
    ResetWindowSystem();
    Handlers().clear();
    FClockScope.reset();
    FClock.reset();
    SetFixedFontMetrics(false);
}

HWND TWinTest::Create(const char* Name, DWORD Style, int X, int Y, int W, int H, HWND Parent, DWORD ExStyle) {
    HWND Wnd =
        CreateWindowExA(ExStyle, "TestWindow", Name, Style, X, Y, W, H, Parent, nullptr, nullptr, nullptr);
    // The name is stored after creation, yet messages logged during creation still get it, because
    // names are looked up when the log is read.
    if (Wnd) Names()[Wnd] = Name;
    return Wnd;
}

namespace {

// The names of the logged messages of Wnd (null: all windows) that Keep accepts.
std::vector<std::string> SelectLog(HWND Wnd, bool Named, const std::function<bool(UINT)>& Keep) {
    std::vector<std::string> Out;
    for (const TLogEntry& E : TWinTest::Entries()) {
        if ((Wnd && E.Wnd != Wnd) || !Keep(E.Msg)) continue;
        std::string N = TWinTest::MessageName(E.Msg);
        if (Named) {
            // Gives "form:WM_PAINT" for a window named "form", and "?:WM_PAINT" for one that
            // Create did not make.
            auto It = TWinTest::Names().find(E.Wnd);
            N = (It != TWinTest::Names().end() ? It->second : std::string("?")) + ":" + N;
        }
        Out.push_back(N);
    }
    return Out;
}

} // namespace

std::vector<std::string> TWinTest::Log(HWND Wnd, bool Named) const {
    return SelectLog(Wnd, Named, [](UINT) { return true; });
}

std::vector<std::string> TWinTest::Filtered(std::initializer_list<UINT> Messages, HWND Wnd,
                                            bool Named) const {
    // Copying an initializer_list does not copy its elements; this works because SelectLog
    // finishes with the lambda before the caller's list ends.
    return SelectLog(Wnd, Named, [Messages](UINT Msg) {
        return std::find(Messages.begin(), Messages.end(), Msg) != Messages.end();
    });
}

// Paints is kept as a pointer, so the counter must live as long as the handler can be called.
TTestHandler RedSquarePainter(int* Paints) {
    return [Paints](HWND H, UINT M, WPARAM, LPARAM, LRESULT&) {
        if (M != WM_PAINT) return false;
        if (Paints) ++*Paints;
        PAINTSTRUCT PS;
        // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
        HDC DC = BeginPaint(H, &PS);
        HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
        // Right and bottom are exclusive, so the square covers 40 by 30 pixels.
        TRect R{10, 10, 50, 40};
        FillRect(DC, &R, Red);
        DeleteObject(Red);
        EndPaint(H, &PS);
        return true;
    };
}

TTestHandler SolidPainter(COLORREF Color) {
    return [Color](HWND H, UINT M, WPARAM, LPARAM, LRESULT&) {
        if (M != WM_PAINT) return false;
        PAINTSTRUCT PS;
        HDC DC = BeginPaint(H, &PS);
        HBRUSH Brush = CreateSolidBrush(Color);
        TRect R;
        // Asked at each paint, so the fill follows a resized window.
        GetClientRect(H, &R);
        FillRect(DC, &R, Brush);
        DeleteObject(Brush);
        EndPaint(H, &PS);
        return true;
    };
}
