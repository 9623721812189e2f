/*
 * Runs a window system with the Win32 API inside the process: window classes, a window tree, one
 * message queue, hooks, timers, painting, activation and injected input. Input becomes messages
 * through the Inject functions, PeekMessageA hands them out ahead of quit, paint and timer
 * messages, and DispatchMessageA calls the window's procedure, which can fall back on
 * DefWindowProcA. Child windows draw into the surface of their top-level window, and a replaceable
 * backend can show that surface on a native display. Sending a message can destroy the window
 * concerned, so code here keeps handles and looks the TWindow up again afterwards.
 */
#include "platform/win/Windows.h"

#include "platform/os/HidBackend.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/Ticks.h"
#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/GdiInternal.h"
#include "platform/win/Headless.h"
#include "platform/win/SysColors.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Folds a name to lower case, so that class and registered message lookups ignore case: "Static"
// and "STATIC" both give "static". A null pointer gives an empty string. The cast to unsigned char
// is needed because std::tolower has undefined behaviour for negative char values.
std::string Lower(const char* S) {
    std::string R = S ? S : "";
    for (char& C : R)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return R;
}

// The string pointers inside Cls point at Name and MenuName of the same object once RegisterClassA
// has filled it, so an entry must not be copied or moved. std::map keeps its nodes in place, which
// also keeps the Class pointers of living windows good.
struct TWndClass {
    WNDCLASSA Cls;
    std::string Name;
    std::string MenuName;
    ATOM Atom = 0;
};

// The state of one window, owned by the Windows map. Other windows refer to it by handle rather
// than by pointer, so a destroyed window shows up as a failed Find. CreateWindowExA gives a
// Surface to a window that has no parent and is not message-only; descendants paint into the
// surface of their root.
struct TWindow {
    HWND Handle = nullptr;
    TWndClass* Class = nullptr;
    WNDPROC Proc = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Parent = nullptr; // children only
    HWND Owner = nullptr;  // top-level windows only
    bool MessageOnly = false;
    std::vector<HWND> Children; // front = top of the z-order
    TRect Rect;                 // parent's client coordinates (screen for top-level)
    // The client area as an inset of Rect. A window with Rect {100, 100, 500, 400}, a 4-pixel
    // border and no caption has Client {4, 4, 396, 296}.
    TRect Client;               // window coordinates
    AnsiString Text;
    LONG_PTR UserData = 0;
    LONG_PTR Id = 0;
    HINSTANCE Instance = nullptr;
    // cbWndExtra bytes of the class, zeroed at creation and reached through non-negative indexes
    // of GetWindowLongPtr and SetWindowLongPtr.
    std::vector<BYTE> Extra;
    // What still has to be painted. No WM_PAINT waits in the queue for it: PeekMessageA makes one
    // for as long as this region is not empty and the window can be seen.
    TRegionData Update; // client coordinates
    bool Erase = false;
    bool Destroying = false;
    // Cleared by WM_SETREDRAW. While it is false AddInvalid drops new areas and does not remember
    // them, so whoever turns drawing on again has to invalidate the window as well.
    bool Redraw = true;
    bool NcDirty = true; // the frame needs WM_NCPAINT
    bool ActiveLook = false;
    std::optional<TRegionData> WindowRgn; // window coordinates
    std::unique_ptr<TSurface> Surface;    // top-level windows
    int ShowState = SW_SHOWNORMAL;
    // The rectangle to return to from the minimized or maximized state. ShowWindow saves it only
    // when leaving SW_SHOWNORMAL.
    TRect NormalRect;
    // Indexed by SB_HORZ and SB_VERT. Each bar starts with the range 0 to 100, no page and
    // position 0.
    SCROLLINFO Scroll[2] = {{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0},
                            {sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0}};
};

// Wnd is null for a thread timer. Due is an absolute GetTickCount64 time, so waiting code compares
// it with the clock and needs no countdown.
struct TTimer {
    HWND Wnd;
    UINT_PTR Id;
    UINT Elapse;
    TIMERPROC Proc;
    UInt64 Due;
};

struct THook {
    HHOOK Handle;
    int Id;
    HOOKPROC Proc;
};

// Everything below is touched by the GUI thread only, except the queue and
// the window map, which other threads reach under their locks.
std::map<std::string, TWndClass>& Classes() {
    // A function-local static is built on first use, so classes can be registered even while other
    // static objects are still being set up.
    static std::map<std::string, TWndClass> C;
    return C;
}
// Owns the windows, keyed by the handle value. The GUI thread changes the map under MapLock but
// reads it without the lock, since no other thread writes to it; other threads must hold MapLock
// to read.
std::unordered_map<std::uintptr_t, std::unique_ptr<TWindow>> Windows;
std::mutex MapLock;
// Handles count upwards and the counter is not reset, not even by ResetWindowSystem, so a stale
// handle does not come to name a later window.
std::uintptr_t NextWindow = 0x20000;
std::vector<HWND> TopLevels; // front = top
HWND ActiveWnd = nullptr, FocusWnd = nullptr, CaptureWnd = nullptr;
bool AppActive = false;
// The window that was active when the program lost the display's focus: it
// gets the activation back when the focus returns.
HWND AppLastActive = nullptr;

// Guards Queue, QuitPending and QuitCode. It is not recursive, so it must be released before a
// hook or window procedure runs, because these may post messages themselves.
std::mutex QueueLock;
std::condition_variable QueueSignal;
std::deque<MSG> Queue;
bool QuitPending = false;
int QuitCode = 0;
std::atomic<bool> SyncPending{false};
std::atomic<bool> DeviceChangePending{false};

std::vector<TTimer> Timers;
UINT_PTR NextThreadTimer = 0x7FF0;
std::vector<THook> Hooks; // newest first within each id
std::uintptr_t NextHook = 0x30000;

// Two views of the keyboard and the mouse buttons, with 0x80 for down. KeyState changes when a
// message is taken out of the queue, so it fits the message being handled, and its bit 0x01 is the
// toggle. AsyncKeyState changes as soon as input is injected, before its message has been read.
BYTE KeyState[256] = {};
BYTE AsyncKeyState[256] = {};
TPoint CursorPos{0, 0};
HCURSOR CurrentCursor = nullptr;
int CursorCount = 0;
// Time and position of the last message taken or peeked from the queue. Paint, timer and quit
// messages leave both values alone.
DWORD LastMessageTime = 0;
TPoint LastMessagePos;
int SendDepth = 0;

// The last button press, which PostMouse compares with the next one to find double clicks. Button
// holds the message, such as WM_LBUTTONDOWN, and Pos is in screen coordinates.
struct TClickState {
    HWND Wnd = nullptr;
    UINT Button = 0;
    DWORD Time = 0;
    TPoint Pos;
    bool Valid = false;
} LastClick;

// The one window waiting for WM_MOUSELEAVE, or null. PostMouse clears it when it posts the
// message, so tracking has to be asked for again after each leave.
HWND TrackLeaveWnd = nullptr;

struct TCaret {
    HWND Wnd = nullptr;
    TPoint Pos;
    int Width = 0, Height = 0;
    // The caret may be drawn only at 0. It starts at 1, so a new caret stays hidden until the
    // first ShowCaret.
    int HideCount = 1;
    bool Drawn = false; // the caret's pixels are inverted on the surface now
} Caret;
void LiftCaret();
void DropCaret();

// The surface behind GetDC(nullptr), made on first use. Drawing on it is not passed to the
// backend, because such a DC has no window to present.
std::unique_ptr<TSurface> ScreenSurface;

std::unique_ptr<TWinBackend> BackendHolder;
// Returns the chosen backend. When none was chosen, the first caller gets the plain TWinBackend,
// which then stays until one of the Use functions replaces it.
TWinBackend* Backend() {
    if (!BackendHolder) BackendHolder = std::make_unique<TWinBackend>();
    return BackendHolder.get();
}

std::map<std::string, UINT> RegisteredMessages;
UINT NextRegisteredMessage = 0xC000;

// Takes no lock: the GUI thread may call it freely, another thread must hold MapLock as IsWindow
// does. The pointer is good only until the window is destroyed, so look it up again after anything
// that sends messages.
TWindow* Find(HWND Wnd) {
    auto It = Windows.find(reinterpret_cast<std::uintptr_t>(Wnd));
    return It == Windows.end() ? nullptr : It->second.get();
}

// Find for API entry points that report a bad handle through the last error. Plain queries such as
// IsWindowVisible use Find and leave the last error as it was.
TWindow* Valid(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return W;
}

// Climbs the parents and does not follow owners, so an owned dialog is its own root. The result is
// null when a parent on the way is no longer in the map.
TWindow* Root(TWindow* W) {
    while (W && W->Parent)
        W = Find(W->Parent);
    return W;
}

// The window's top-left corner in screen coordinates.
TPoint ScreenOrigin(const TWindow* W);
TPoint ClientScreenOrigin(const TWindow* W) {
    TPoint P = ScreenOrigin(W);
    return {P.X + W->Client.Left, P.Y + W->Client.Top};
}
// Works with ClientScreenOrigin by recursion, one level of parent each time. With a top-level
// window at (100, 100) whose client area begins at (4, 23), a child at (10, 10) has its corner at
// (114, 133).
TPoint ScreenOrigin(const TWindow* W) {
    if (!W->Parent) return W->Rect.TopLeft();
    TPoint P = ClientScreenOrigin(Find(W->Parent));
    return {P.X + W->Rect.Left, P.Y + W->Rect.Top};
}

// A window counts as visible only when its ancestors are too. Its own WS_VISIBLE bit stays set
// while a parent is hidden, which is why the bit alone is no answer.
bool IsVisibleChain(const TWindow* W) {
    for (; W; W = W->Parent ? Find(W->Parent) : nullptr)
        if (!(W->Style & WS_VISIBLE)) return false;
    return true;
}

// Gives the live list that holds W, either its parent's children or the top-level windows. Callers
// that unlink a window must fetch it before changing W->Parent, or they would search the wrong
// list.
std::vector<HWND>& Siblings(TWindow* W) {
    if (W->Parent) return Find(W->Parent)->Children;
    return TopLevels;
}

void Notify() {
    QueueSignal.notify_all();
}

void InitOnce();

// ---------------------------------------------------------------- hooks
LRESULT CallHookFrom(std::size_t Start, int Id, int Code, WPARAM WParam, LPARAM LParam) {
    // Calls the first hook of this kind at or after Start and no more: further hooks run only if
    // that one calls CallNextHookEx. With no hook left the result is 0, which PeekMessageA reads
    // as not discarded.
    for (std::size_t I = Start; I < Hooks.size(); ++I)
        if (Hooks[I].Id == Id) return Hooks[I].Proc(Code, WParam, LParam);
    return 0;
}
bool HasHook(int Id) {
    return std::any_of(Hooks.begin(), Hooks.end(), [Id](const THook& H) { return H.Id == Id; });
}

// Takes the procedure and the handle out of W before the call, as the procedure may destroy W. A
// window without a procedure gets the default handling.
LRESULT CallProc(TWindow* W, UINT Msg, WPARAM WParam, LPARAM LParam) {
    WNDPROC Proc = W->Proc;
    HWND H = W->Handle;
    return Proc ? Proc(H, Msg, WParam, LParam) : DefWindowProcA(H, Msg, WParam, LParam);
}

// -------------------------------------------------------------- geometry
int BorderWidth(DWORD Style, DWORD ExStyle) {
    // The style picks one base width, the thickest kind first, and the edge styles add to it.
    // WS_THICKFRAME with WS_EX_CLIENTEDGE gives 4 + 2 = 6. WS_CAPTION contains WS_DLGFRAME, so a
    // captioned window without a thick frame gets 3.
    int B = 0;
    if (Style & WS_THICKFRAME)
        B = 4;
    else if ((Style & WS_DLGFRAME) || (ExStyle & WS_EX_DLGMODALFRAME))
        B = 3;
    else if (Style & WS_BORDER)
        B = 1;
    if (ExStyle & WS_EX_CLIENTEDGE) B += 2;
    if (ExStyle & WS_EX_STATICEDGE) B += 1;
    return B;
}
int CaptionHeight(DWORD Style, DWORD ExStyle) {
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Both must be set, or a window
    // with nothing but a border would get a caption bar.
    if ((Style & WS_CAPTION) != WS_CAPTION) return 0;
    return (ExStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}
// Takes the border, caption and scroll bars off WindowRect and answers in the same coordinates.
// The scroll bars come off the right and bottom sides, and GetScrollBarInfo and WM_NCHITTEST count
// on finding them there.
TRect DefaultClient(const TWindow* W, const TRect& WindowRect) {
    int B = BorderWidth(W->Style, W->ExStyle);
    TRect R{WindowRect.Left + B, WindowRect.Top + B + CaptionHeight(W->Style, W->ExStyle),
            WindowRect.Right - B, WindowRect.Bottom - B};
    if (W->Style & WS_VSCROLL) R.Right -= GetSystemMetrics(SM_CXVSCROLL);
    if (W->Style & WS_HSCROLL) R.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its frame gets an empty client area, not an inverted one. At 6 pixels
    // wide with 4-pixel borders the sides would be 4 and 2, so the right side is moved to 4.
    if (R.Right < R.Left) R.Right = R.Left;
    if (R.Bottom < R.Top) R.Bottom = R.Top;
    return R;
}

// Asks the window for its client area (WM_NCCALCSIZE) and stores it in
// window coordinates.
void CalcClient(TWindow* W) {
    // The message carries the window rectangle in the parent's coordinates and brings back the
    // client rectangle in the same ones. For Rect {100, 100, 500, 400} an answer of {104, 104,
    // 496, 396} is stored as {4, 4, 396, 296}.
    NCCALCSIZE_PARAMS P{};
    P.rgrc[0] = W->Rect;
    SendMessageA(W->Handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&P));
    if (!(W = Find(W->Handle))) return;
    TRect C = P.rgrc[0];
    W->Client = {C.Left - W->Rect.Left, C.Top - W->Rect.Top, C.Right - W->Rect.Left, C.Bottom - W->Rect.Top};
}

// The region of W's client area that drawing may touch, in W's client
// coordinates.
TRegionData VisibleClientRegion(TWindow* W, bool WholeWindow) {
    // With WholeWindow the result covers the frame too and is in window coordinates, and children
    // are not cut out. Everything below is expressed relative to Base, the screen position of the
    // result's origin. A hidden window or ancestor gives an empty region.
    if (!IsVisibleChain(W)) return {};
    TPoint Base = WholeWindow ? ScreenOrigin(W) : ClientScreenOrigin(W);
    TRect Own = WholeWindow ? TRect{0, 0, W->Rect.Width(), W->Rect.Height()}
                            : TRect{0, 0, W->Client.Width(), W->Client.Height()};
    TRegionData Vis(Own);
    if (W->WindowRgn) {
        TRegionData R = *W->WindowRgn;
        // The window region is kept in window coordinates, so it moves by the client offset before
        // it is combined with a region in client coordinates.
        if (!WholeWindow) R.Offset(-W->Client.Left, -W->Client.Top);
        Vis = Vis.Intersect(R);
    }
    if ((W->Style & WS_CLIPCHILDREN) && !WholeWindow)
        for (HWND C : W->Children) {
            TWindow* Child = Find(C);
            if (!Child || !(Child->Style & WS_VISIBLE)) continue;
            // A child's Rect is already in W's client coordinates, the same as Vis, so it needs no
            // conversion.
            TRect CR = Child->Rect;
            Vis = Vis.Subtract(TRegionData(CR));
        }
    // Climb: each ancestor's client area bounds it; siblings above clip a
    // window that asks for it.
    for (TWindow* Cur = W; Cur->Parent; Cur = Find(Cur->Parent)) {
        TWindow* Parent = Find(Cur->Parent);
        TPoint PO = ClientScreenOrigin(Parent);
        // The ancestor's client area seen from W. If the parent's client area starts at screen
        // (104, 123) and Base is (114, 133), the area starts at (-10, -10).
        TRegionData ParentArea({PO.X - Base.X, PO.Y - Base.Y, PO.X - Base.X + Parent->Client.Width(),
                                PO.Y - Base.Y + Parent->Client.Height()});
        Vis = Vis.Intersect(ParentArea);
        if (Cur->Style & WS_CLIPSIBLINGS) {
            for (HWND S : Parent->Children) {
                // The list runs from the top of the z-order downwards, so the siblings before Cur
                // lie above it and those after it cannot cover it. Top-level windows are not
                // clipped against one another, since each draws on its own surface.
                if (S == Cur->Handle) break;
                TWindow* Sib = Find(S);
                if (!Sib || !(Sib->Style & WS_VISIBLE)) continue;
                TRegionData SR({PO.X + Sib->Rect.Left - Base.X, PO.Y + Sib->Rect.Top - Base.Y,
                                PO.X + Sib->Rect.Right - Base.X, PO.Y + Sib->Rect.Bottom - Base.Y});
                Vis = Vis.Subtract(SR);
            }
        }
    }
    return Vis;
}

TSurface* SurfaceOf(TWindow* W, TPoint& OriginInSurface, bool WholeWindow) {
    // Finds the pixels W draws into, those of its root, and where W begins in them. A root at
    // (100, 100) with a descendant's client area at screen (114, 133) gives the origin (14, 33).
    // Null is returned when the root has no surface, and the origin is then left unset.
    TWindow* R = Root(W);
    if (!R || !R->Surface) return nullptr;
    TPoint P = WholeWindow ? ScreenOrigin(W) : ClientScreenOrigin(W);
    TPoint RO = ScreenOrigin(R);
    OriginInSurface = {P.X - RO.X, P.Y - RO.Y};
    return R->Surface.get();
}

// ----------------------------------------------------------------- queue
// Keyboard input waits in the queue unrouted: it goes to whichever window
// has the focus when it is taken out, so keys typed ahead follow a focus
// change made by the keys before them.
const HWND KeyboardTarget = reinterpret_cast<HWND>(-2);
bool IsMouseMsg(UINT M);

// With no focus window the active window gets the keys. Null means that nobody takes them.
HWND KeyboardTargetNow() {
    return FocusWnd ? FocusWnd : ActiveWnd;
}

bool IsQueuedInput(const MSG& M) {
    return M.hwnd == KeyboardTarget || IsMouseMsg(M.message);
}

void PostInternal(const MSG& M) {
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        Queue.push_back(M);
    }
    Notify();
}

// Posted messages are taken before input, so a character made from a key
// comes before the keys typed after it.
void PostAheadOfInput(const MSG& M) {
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        // The message goes after the messages already posted and before the first input entry. In
        // a queue of a posted message, a key and a mouse move it becomes the second entry. Without
        // input in the queue find_if gives the end, and the message is appended.
        Queue.insert(std::find_if(Queue.begin(), Queue.end(), IsQueuedInput), M);
    }
    Notify();
}

MSG MakeMsg(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    MSG M;
    M.hwnd = Wnd;
    M.message = Msg;
    M.wParam = WParam;
    M.lParam = LParam;
    M.time = GetTickCount();
    // The cursor belongs to the GUI thread; a message posted by another
    // thread carries the origin.
    M.pt = IsMainThread() ? CursorPos : TPoint{};
    return M;
}

// Both limits at 0 mean no filter; otherwise the range includes both ends.
bool InFilter(UINT Msg, UINT Min, UINT Max) {
    return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max);
}
// Null accepts every window, and -1 accepts only messages that have no window. Other filters match
// that exact handle, so messages for its children do not pass.
bool WndFilter(HWND MsgWnd, HWND Filter) {
    if (!Filter) return true;
    if (Filter == reinterpret_cast<HWND>(-1)) return MsgWnd == nullptr;
    return MsgWnd == Filter;
}

bool IsMouseMsg(UINT M) {
    return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_NCMOUSEMOVE && M <= WM_NCMBUTTONDBLCLK);
}
bool IsKeyMsg(UINT M) {
    return M >= WM_KEYFIRST && M <= WM_KEYLAST;
}

void UpdateKeyStateFrom(const MSG& M) {
    auto Press = [](int Vk, bool Down) {
        if (Down) {
            // The toggle bit flips only when the key goes from up to down, so auto-repeat leaves
            // it alone. From 0x00 a first press gives 0x81 and the release 0x01; the second press
            // gives 0x80 and its release 0x00.
            if (!(KeyState[Vk] & 0x80)) KeyState[Vk] ^= 0x01;
            KeyState[Vk] |= 0x80;
        } else {
            KeyState[Vk] &= static_cast<BYTE>(~0x80);
        }
    };
    switch (M.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Press(static_cast<int>(M.wParam & 0xFF), true);
        if (M.wParam == VK_SHIFT || M.wParam == VK_CONTROL || M.wParam == VK_MENU) break;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        Press(static_cast<int>(M.wParam & 0xFF), false);
        break;
    // A double-click message replaces the second press, so it has to count as one here. Otherwise
    // the button would appear to be up until it was released.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        Press(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        Press(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
        Press(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        Press(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
        Press(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
        Press(VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

// The first visible window (parents before children, top of the z-order
// first) with something to paint, under Filter.
TWindow* FindPaintWindow(const std::vector<HWND>& List, HWND Filter) {
    for (HWND H : List) {
        TWindow* W = Find(H);
        // Skipping a hidden window skips its whole subtree, since none of its children can be
        // seen. A window that fails the filter is still searched, because the wanted one may lie
        // below it.
        if (!W || !(W->Style & WS_VISIBLE) || W->MessageOnly) continue;
        if (!W->Update.IsEmpty() && (!Filter || Filter == H)) return W;
        if (TWindow* C = FindPaintWindow(W->Children, Filter)) return C;
    }
    return nullptr;
}

// Picks the timer that has been due the longest. Because PeekMessageA moves Due forward when it
// takes a timer, a fast timer cannot keep a slower one from its turn. The pointer is into Timers
// and goes bad when that vector changes.
TTimer* DueTimer(HWND Filter, UInt64 Now) {
    TTimer* Best = nullptr;
    for (TTimer& T : Timers)
        if (T.Due <= Now && WndFilter(T.Wnd, Filter) && (!Best || T.Due < Best->Due)) Best = &T;
    return Best;
}

void ExpandBroadcasts() {
    // The callback sets just a flag, since the list of top-level windows belongs to the GUI
    // thread. Several device changes before the loop runs collapse into a single message for each
    // window.
    if (!DeviceChangePending.exchange(false)) return;
    for (HWND H : TopLevels) {
        TWindow* W = Find(H);
        if (W && !W->MessageOnly) PostInternal(MakeMsg(H, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0));
    }
}

void ServeSynchronize() {
    if (!IsMainThread()) return;
    // Cleared before the work is done: a request that arrives during CheckSynchronize sets the
    // flag again and is seen on the next round. Clearing it afterwards could wipe out that
    // request.
    SyncPending.store(false);
    CheckSynchronize(0);
}

bool RunGetMessageHooks(MSG& M, UINT Remove) {
    if (!HasHook(WH_GETMESSAGE)) return true;
    // The hooks get a pointer to the message and may change it, so PeekMessageA copies M to the
    // caller only after this call. Their result is ignored; this kind of hook cannot discard a
    // message.
    CallHookFrom(0, WH_GETMESSAGE, HC_ACTION, Remove & PM_REMOVE, reinterpret_cast<LPARAM>(&M));
    return true;
}

// --------------------------------------------------------------- messages
void ActivateOther(HWND Leaving);
void SendActivation(HWND New, bool Click);

} // namespace

// ---------------------------------------------------------------- classes
namespace {
LRESULT StaticProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Prepares the built-in classes and the wake-up callbacks the first time an entry point needs
// them. Done is set before the work, so a nested call returns at once. AllocateHWnd relies on
// TPUtilWindow being registered here.
void InitOnce() {
    static bool Done = false;
    if (Done) return;
    Done = true;
    WNDCLASSA Static{};
    Static.lpfnWndProc = StaticProc;
    Static.lpszClassName = "STATIC";
    RegisterClassA(&Static);
    WNDCLASSA Util{};
    Util.lpfnWndProc = StaticProc;
    Util.lpszClassName = "TPUtilWindow";
    RegisterClassA(&Util);
    // Hand-overs from worker threads wake the loop.
    SetWakeMainThread(TNotifyEvent([](TObject*) {
        SyncPending.store(true);
        Notify();
    }));
    RegisterDeviceChangeCallback([] {
        DeviceChangePending.store(true);
        Notify();
    });
}
} // namespace

// Copies the structure and its names, so the caller's strings need not outlive the call. Names are
// compared without case, and a second registration fails and leaves the first as it was. A result
// of 0 means failure.
ATOM RegisterClassA(const WNDCLASSA* Class) {
    if (!Class || !Class->lpszClassName) return 0;
    std::string Key = Lower(Class->lpszClassName);
    if (Classes().count(Key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    static ATOM NextAtom = 0xC100;
    TWndClass& C = Classes()[Key];
    C.Cls = *Class;
    C.Name = Class->lpszClassName;
    // From here on the stored structure points at the entry's own copy of the name, which
    // GetClassInfoA hands out.
    C.Cls.lpszClassName = C.Name.c_str();
    if (Class->lpszMenuName) {
        C.MenuName = Class->lpszMenuName;
        C.Cls.lpszMenuName = C.MenuName.c_str();
    }
    C.Atom = NextAtom++;
    return C.Atom;
}

BOOL UnregisterClassA(LPCSTR ClassName, HINSTANCE) {
    std::string Key = Lower(ClassName);
    auto It = Classes().find(Key);
    if (It == Classes().end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows keep a pointer to their class entry, so the class has to stay while a window still
    // uses it.
    for (auto& [H, W] : Windows)
        if (W->Class == &It->second) return FALSE;
    Classes().erase(It);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR ClassName, WNDCLASSA* Class) {
    InitOnce();
    auto It = Classes().find(Lower(ClassName));
    if (It == Classes().end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (Class) *Class = It->second.Cls;
    return TRUE;
}

int GetClassNameA(HWND Wnd, LPSTR Buffer, int MaxCount) {
    TWindow* W = Valid(Wnd);
    if (!W || !Buffer || MaxCount <= 0) return 0;
    // The name is cut to leave room for the terminator, and the result counts the copied
    // characters without it. With MaxCount 4, "STATIC" becomes "STA" and the result is 3.
    int N = std::min<int>(MaxCount - 1, static_cast<int>(W->Class->Name.size()));
    std::memcpy(Buffer, W->Class->Name.data(), N);
    Buffer[N] = 0;
    return N;
}

LONG_PTR GetClassLongPtr(HWND Wnd, int Index) {
    TWindow* W = Valid(Wnd);
    if (!W) return 0;
    switch (Index) {
    case GCL_HBRBACKGROUND:
        return reinterpret_cast<LONG_PTR>(W->Class->Cls.hbrBackground);
    case GCL_HCURSOR:
        return reinterpret_cast<LONG_PTR>(W->Class->Cls.hCursor);
    case GCL_STYLE:
        return W->Class->Cls.style;
    default:
        return 0;
    }
}

// Changes the class entry, so the new value applies to every window of the class, not just to Wnd.
// An unknown index changes nothing and returns 0.
LONG_PTR SetClassLongPtr(HWND Wnd, int Index, LONG_PTR Value) {
    TWindow* W = Valid(Wnd);
    if (!W) return 0;
    LONG_PTR Old = GetClassLongPtr(Wnd, Index);
    switch (Index) {
    case GCL_HBRBACKGROUND:
        W->Class->Cls.hbrBackground = reinterpret_cast<HBRUSH>(Value);
        break;
    case GCL_HCURSOR:
        W->Class->Cls.hCursor = reinterpret_cast<HCURSOR>(Value);
        break;
    case GCL_STYLE:
        W->Class->Cls.style = static_cast<UINT>(Value);
        break;
    default:
        return 0;
    }
    return Old;
}

// ----------------------------------------------------------------- windows
HWND CreateWindowExA(DWORD ExStyle, LPCSTR ClassName, LPCSTR WindowName, DWORD Style, int X, int Y, int Width,
                     int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, LPVOID Param) {
    // Builds the window, enters it in the map and in its z-order list, then sends WM_NCCREATE,
    // WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE in that order, and shows it last. A handler
    // may destroy the window at each step, so it is looked up again and creation ends with null
    // when it has gone.
    InitOnce();
    auto It = Classes().find(Lower(ClassName));
    if (It == Classes().end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool MessageOnly = Parent == HWND_MESSAGE;
    if (MessageOnly) Parent = nullptr;
    TWindow* ParentW = Parent ? Find(Parent) : nullptr;
    if (Parent && !ParentW) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((Style & WS_CHILD) && !ParentW) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    auto W = std::make_unique<TWindow>();
    W->Class = &It->second;
    W->Proc = It->second.Cls.lpfnWndProc;
    // WS_VISIBLE is held back until the creation messages have run, so the window cannot be
    // painted or hit before its procedure has set itself up.
    W->Style = Style & ~WS_VISIBLE;
    W->ExStyle = ExStyle;
    W->MessageOnly = MessageOnly;
    W->Instance = Instance;
    W->Text = WindowName ? WindowName : "";
    W->Extra.assign(std::max(0, It->second.Cls.cbWndExtra), 0);
    if (Style & WS_CHILD) {
        W->Parent = Parent;
        // For a child the menu parameter is its control id and not a menu.
        W->Id = reinterpret_cast<LONG_PTR>(Menu);
    } else if (ParentW) {
        // The owner is the root of the window given, so passing a control as the parent makes the
        // dialog or form around it the owner.
        W->Owner = Root(ParentW)->Handle;
    }
    // A default X also settles a default Y, as 100. For a top-level window with every value at
    // CW_USEDEFAULT the result is position (100, 100) and size 400 by 300; a child gets X 0.
    if (X == CW_USEDEFAULT) X = (Style & WS_CHILD) ? 0 : 100, Y = (Y == CW_USEDEFAULT) ? 100 : Y;
    if (Y == CW_USEDEFAULT) Y = 100;
    if (Width == CW_USEDEFAULT) Width = 400, Height = (Height == CW_USEDEFAULT) ? 300 : Height;
    if (Height == CW_USEDEFAULT) Height = 300;
    W->Rect = {X, Y, X + std::max(0, Width), Y + std::max(0, Height)};
    W->NormalRect = W->Rect;
    HWND H;
    {
        // The handle is taken and the finished entry stored under one lock, so a thread asking
        // IsWindow sees either no window or a complete one.
        std::lock_guard<std::mutex> Lock(MapLock);
        H = reinterpret_cast<HWND>(NextWindow);
        NextWindow += 8;
        W->Handle = H;
        if (!W->Parent && !MessageOnly) {
            W->Surface = std::make_unique<TSurface>();
            W->Surface->Allocate(W->Rect.Width(), W->Rect.Height(), ColorToPixel(GetSysColor(COLOR_WINDOW)));
        }
        Windows[reinterpret_cast<std::uintptr_t>(H)] = std::move(W);
    }
    TWindow* Wp = Find(H);
    if (Wp->Surface) Backend()->WindowCreated(H, Wp->Rect, Wp->Style, Wp->ExStyle, Wp->Text);
    if (Wp->Parent) {
        // The front of the list is the top of the z-order, so a new child lies above its siblings.
        ParentW->Children.insert(ParentW->Children.begin(), H);
    } else {
        // Above the other windows of its band (top-most or not).
        auto Pos = TopLevels.begin();
        if (!(ExStyle & WS_EX_TOPMOST))
            while (Pos != TopLevels.end() && Find(*Pos) && (Find(*Pos)->ExStyle & WS_EX_TOPMOST))
                ++Pos;
        TopLevels.insert(Pos, H);
    }
    // A first client area from the styles, for handlers that ask for it before CalcClient has
    // asked the window itself.
    Wp->Client = DefaultClient(Wp, {0, 0, Wp->Rect.Width(), Wp->Rect.Height()});

    CREATESTRUCTA CS{Param,      Instance,  Menu,   Parent, Height, Width, Y, X, static_cast<LONG>(Style),
                     WindowName, ClassName, ExStyle};
    if (!(Style & WS_CHILD)) {
        MINMAXINFO MM{};
        SendMessageA(H, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MM));
    }
    if (!IsWindow(H)) return nullptr;
    // A zero answer refuses the window. The same goes for -1 from WM_CREATE below. In both cases
    // it is destroyed again and the caller gets null.
    if (!SendMessageA(H, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&CS))) {
        DestroyWindow(H);
        return nullptr;
    }
    if (!IsWindow(H)) return nullptr;
    CalcClient(Find(H));
    if (!IsWindow(H)) return nullptr;
    if (SendMessageA(H, WM_CREATE, 0, reinterpret_cast<LPARAM>(&CS)) == -1) {
        DestroyWindow(H);
        return nullptr;
    }
    if (!(Wp = Find(H))) return nullptr;
    SendMessageA(H, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(Wp->Client.Width()), static_cast<WORD>(Wp->Client.Height())));
    if (!(Wp = Find(H))) return nullptr;
    SendMessageA(H, WM_MOVE, 0,
                 PointToLParam(Wp->Rect.Left + Wp->Client.Left, Wp->Rect.Top + Wp->Client.Top));
    if (!(Wp = Find(H))) return nullptr;
    if (Wp->Parent && !(ExStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageA(Wp->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(Wp->Id)),
                     reinterpret_cast<LPARAM>(H));
    if (!(Wp = Find(H))) return nullptr;
    if (Style & WS_VISIBLE) {
        if (Wp->Parent) {
            // A child needs only the bit and an invalidation. A top-level window goes through
            // ShowWindow, which also tells the backend and activates it unless WS_EX_NOACTIVATE is
            // set.
            Wp->Style |= WS_VISIBLE;
            InvalidateRect(H, nullptr, TRUE);
        } else {
            ShowWindow(H, (ExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
        }
    }
    return IsWindow(H) ? H : nullptr;
}

BOOL IsWindow(HWND Wnd) {
    if (!Wnd) return FALSE;
    // The GUI thread is the one that changes the map, so its own reads need no lock. Other threads
    // lock, and learn no more than whether the window existed at that moment.
    if (IsMainThread()) return Find(Wnd) != nullptr;
    std::lock_guard<std::mutex> Lock(MapLock);
    return Find(Wnd) != nullptr;
}

namespace {
// Lists W first and then its descendants, parents before children. EnumChildWindows starts at
// index 1 to leave W itself out.
void CollectTree(TWindow* W, std::vector<HWND>& Out) {
    Out.push_back(W->Handle);
    for (HWND C : W->Children)
        if (TWindow* Child = Find(C)) CollectTree(Child, Out);
}
// Also true when Wnd is Root itself, unlike IsChild. The state clean-up in DestroyWindow and the
// cycle test in SetParent need that.
bool InTree(HWND Root, HWND Wnd) {
    for (TWindow* W = Find(Wnd); W; W = W->Parent ? Find(W->Parent) : nullptr)
        if (W->Handle == Root) return true;
    return false;
}
// WM_DESTROY goes to the parent first, while its children still exist, and then down the tree. The
// list is copied because a handler may destroy or create children.
void SendDestroy(HWND H) {
    TWindow* W = Find(H);
    if (!W) return;
    SendMessageA(H, WM_DESTROY, 0, 0);
    if (!(W = Find(H))) return;
    std::vector<HWND> Children = W->Children;
    for (HWND C : Children)
        SendDestroy(C);
}
// WM_NCDESTROY goes the other way, children first, so a window's last message comes after its
// children have had theirs.
void SendNcDestroy(HWND H) {
    TWindow* W = Find(H);
    if (!W) return;
    std::vector<HWND> Children = W->Children;
    for (HWND C : Children)
        SendNcDestroy(C);
    if (Find(H)) SendMessageA(H, WM_NCDESTROY, 0, 0);
}
} // namespace

BOOL DestroyWindow(HWND Wnd) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    if (W->Destroying) return TRUE;
    // A handler that calls DestroyWindow again for this window gets TRUE at once, so the messages
    // are not sent twice. ActivateOther also skips windows that carry this flag when it searches
    // the top-level list.
    W->Destroying = true;
    // Owned windows go first.
    std::vector<HWND> Owned;
    // The owned windows are collected before the first is destroyed, because each destruction
    // changes TopLevels.
    for (HWND H : TopLevels)
        if (TWindow* O = Find(H); O && O->Owner == Wnd) Owned.push_back(H);
    for (HWND H : Owned)
        DestroyWindow(H);
    if (!(W = Find(Wnd))) return TRUE;
    if (W->Style & WS_VISIBLE)
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(W = Find(Wnd))) return TRUE;
    if (W->Parent && !(W->ExStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageA(W->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(W->Id)),
                     reinterpret_cast<LPARAM>(Wnd));
    // Activation moves on before WM_DESTROY is sent, so another window is already active when the
    // handlers run. Focus, capture and leave tracking anywhere in the tree are then dropped, or
    // later input would be sent to a dead handle.
    if (ActiveWnd == Wnd) ActivateOther(Wnd);
    if (FocusWnd && InTree(Wnd, FocusWnd)) FocusWnd = nullptr;
    if (CaptureWnd && InTree(Wnd, CaptureWnd)) ReleaseCapture();
    if (TrackLeaveWnd && InTree(Wnd, TrackLeaveWnd)) TrackLeaveWnd = nullptr;
    SendDestroy(Wnd);
    SendNcDestroy(Wnd);
    if (!(W = Find(Wnd))) return TRUE;
    std::vector<HWND> Tree;
    // The tree is collected only after the messages, since handlers may have added or destroyed
    // children. Timers and caret of the listed windows go with them.
    CollectTree(W, Tree);
    Timers.erase(
        std::remove_if(Timers.begin(), Timers.end(),
                       [&](const TTimer& T) { return T.Wnd && std::count(Tree.begin(), Tree.end(), T.Wnd); }),
        Timers.end());
    auto& Sib = Siblings(W);
    // Unlinking Wnd itself is enough: its descendants are listed only in windows that are erased
    // below.
    Sib.erase(std::remove(Sib.begin(), Sib.end(), Wnd), Sib.end());
    if (Caret.Wnd && std::count(Tree.begin(), Tree.end(), Caret.Wnd)) Caret = TCaret{};
    // A handler may have made one of these windows active again while the messages were sent.
    if (ActiveWnd && std::count(Tree.begin(), Tree.end(), ActiveWnd)) ActiveWnd = nullptr;
    if (W->Surface) Backend()->WindowDestroyed(Wnd);
    // Erasing comes last because it frees the TWindow objects, and W is not to be used after it.
    // The lock keeps a thread in IsWindow from reading the map in the meantime.
    std::lock_guard<std::mutex> Lock(MapLock);
    for (HWND H : Tree)
        Windows.erase(reinterpret_cast<std::uintptr_t>(H));
    return TRUE;
}

LRESULT CallWindowProcA(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!Proc) return 0;
    return Proc(Wnd, Msg, WParam, LParam);
}

LONG_PTR GetWindowLongPtr(HWND Wnd, int Index) {
    TWindow* W = Valid(Wnd);
    if (!W) return 0;
    switch (Index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(W->Proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(W->Instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(W->Parent ? W->Parent : W->Owner);
    case GWL_ID:
        return W->Id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(W->Style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(W->ExStyle);
    case GWL_USERDATA:
        return W->UserData;
    default:
        // The whole LONG_PTR must fit: with 16 extra bytes and an 8-byte LONG_PTR the last index
        // accepted is 8. memcpy is used because the index need not be aligned.
        if (Index >= 0 && Index + static_cast<int>(sizeof(LONG_PTR)) <= static_cast<int>(W->Extra.size())) {
            LONG_PTR V;
            std::memcpy(&V, W->Extra.data() + Index, sizeof(V));
            return V;
        }
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND Wnd, int Index, LONG_PTR Value) {
    TWindow* W = Valid(Wnd);
    if (!W) return 0;
    LONG_PTR Old = GetWindowLongPtr(Wnd, Index);
    switch (Index) {
    case GWL_WNDPROC:
        W->Proc = reinterpret_cast<WNDPROC>(Value);
        break;
    case GWL_ID:
        W->Id = Value;
        break;
    case GWL_USERDATA:
        W->UserData = Value;
        break;
    case GWL_HWNDPARENT:
        // Sets the owner, which only windows without a parent have. A child's parent is changed by
        // SetParent, not here.
        if (!W->Parent) W->Owner = reinterpret_cast<HWND>(Value);
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        struct {
            DWORD Old, New;
        } SS{static_cast<DWORD>(Old), static_cast<DWORD>(Value)};
        // The handler gets a pointer to SS and may alter the new style, so the value stored below
        // is SS.New and not Value. The client area is not recomputed here; that takes SetWindowPos
        // with SWP_FRAMECHANGED.
        SendMessageA(Wnd, WM_STYLECHANGING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&SS));
        if (!(W = Find(Wnd))) return Old;
        // Visibility is changed by showing and hiding only.
        if (Index == GWL_STYLE)
            W->Style = (SS.New & ~WS_VISIBLE) | (W->Style & WS_VISIBLE);
        else
            W->ExStyle = SS.New;
        SendMessageA(Wnd, WM_STYLECHANGED, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&SS));
        break;
    }
    default:
        if (Index >= 0 && Index + static_cast<int>(sizeof(LONG_PTR)) <= static_cast<int>(W->Extra.size()))
            std::memcpy(W->Extra.data() + Index, &Value, sizeof(Value));
        else
            return 0;
    }
    return Old;
}

int GetDlgCtrlID(HWND Wnd) {
    return static_cast<int>(GetWindowLongPtr(Wnd, GWL_ID));
}

HWND SetParent(HWND Wnd, HWND NewParent) {
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    TWindow* P = NewParent ? Valid(NewParent) : nullptr;
    // A window cannot be put inside itself or one of its descendants. The cycle would make Root
    // and the other climbing loops run for ever.
    if (NewParent && (!P || InTree(Wnd, NewParent))) return nullptr;
    HWND Old = W->Parent ? W->Parent : nullptr;
    bool Visible = W->Style & WS_VISIBLE;
    if (Visible && W->Parent) {
        TRect R = W->Rect;
        InvalidateRect(W->Parent, &R, TRUE);
    }
    // Fetched while Parent still has its old value, because that decides which list the window is
    // removed from.
    auto& Sib = Siblings(W);
    Sib.erase(std::remove(Sib.begin(), Sib.end(), Wnd), Sib.end());
    if (P) {
        // The window stops being top-level, so its native window and its surface go, and it paints
        // into the surface of its new root. Rect keeps its numbers, which now count from the new
        // parent's client area.
        if (W->Surface) Backend()->WindowDestroyed(Wnd);
        W->Parent = NewParent;
        W->Owner = nullptr;
        W->Surface.reset();
        P->Children.insert(P->Children.begin(), Wnd);
    } else {
        W->Parent = nullptr;
        TopLevels.insert(TopLevels.begin(), Wnd);
        // The way back: a window without a parent needs its own surface and an entry in the
        // backend. The surface starts out blank, which is why the window is invalidated at the
        // end.
        W->Surface = std::make_unique<TSurface>();
        W->Surface->Allocate(W->Rect.Width(), W->Rect.Height(), ColorToPixel(GetSysColor(COLOR_WINDOW)));
        Backend()->WindowCreated(Wnd, W->Rect, W->Style, W->ExStyle, W->Text);
        if (Visible) Backend()->WindowShown(Wnd, true);
    }
    if (Visible) InvalidateRect(Wnd, nullptr, TRUE);
    return Old ? Old : GetDesktopWindow();
}

HWND GetParent(HWND Wnd) {
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    if (W->Parent) return W->Parent;
    // An owner is reported as the parent only for a WS_POPUP window, although GetWindow with
    // GW_OWNER reports it in either case.
    return (W->Style & WS_POPUP) ? W->Owner : nullptr;
}

HWND GetAncestor(HWND Wnd, UINT Flags) {
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    switch (Flags) {
    case GA_PARENT:
        return W->Parent ? W->Parent : GetDesktopWindow();
    case GA_ROOT:
        return Root(W)->Handle;
    case GA_ROOTOWNER: {
        TWindow* R = Root(W);
        // Climbs from owner to owner until a window has none that still exists, so for nested
        // dialogs the result is the window at the bottom of the chain.
        while (R->Owner && Find(R->Owner))
            R = Root(Find(R->Owner));
        return R->Handle;
    }
    default:
        return nullptr;
    }
}

BOOL IsChild(HWND Parent, HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W || !Parent || Parent == Wnd) return FALSE;
    for (W = W->Parent ? Find(W->Parent) : nullptr; W; W = W->Parent ? Find(W->Parent) : nullptr)
        if (W->Handle == Parent) return TRUE;
    return FALSE;
}

HWND GetWindow(HWND Wnd, UINT Cmd) {
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    if (Cmd == GW_CHILD) return W->Children.empty() ? nullptr : W->Children.front();
    if (Cmd == GW_OWNER) return W->Owner;
    // The list runs from top to bottom, so GW_HWNDNEXT is the window just below Wnd and
    // GW_HWNDPREV the one just above.
    auto& Sib = Siblings(W);
    auto It = std::find(Sib.begin(), Sib.end(), Wnd);
    switch (Cmd) {
    case GW_HWNDFIRST:
        return Sib.empty() ? nullptr : Sib.front();
    case GW_HWNDLAST:
        return Sib.empty() ? nullptr : Sib.back();
    case GW_HWNDNEXT:
        return (It == Sib.end() || It + 1 == Sib.end()) ? nullptr : *(It + 1);
    case GW_HWNDPREV:
        return (It == Sib.begin() || It == Sib.end()) ? nullptr : *(It - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND Wnd) {
    if (!Wnd) return TopLevels.empty() ? nullptr : TopLevels.front();
    return GetWindow(Wnd, GW_CHILD);
}

HWND GetDesktopWindow() {
    // No window stands for the desktop. Null fits the other calls here: GetDC(nullptr) gives the
    // screen, and MapWindowPoints takes null as screen coordinates.
    return nullptr;
}

BOOL EnumChildWindows(HWND Parent, WNDENUMPROC Proc, LPARAM Param) {
    TWindow* W = Parent ? Find(Parent) : nullptr;
    if (!W || !Proc) return FALSE;
    std::vector<HWND> Tree;
    CollectTree(W, Tree);
    // Walks a copy of the tree, because the callback may destroy windows; those that have gone are
    // skipped. A callback that returns FALSE ends the walk and makes the result FALSE.
    for (std::size_t I = 1; I < Tree.size(); ++I)
        if (IsWindow(Tree[I]) && !Proc(Tree[I], Param)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD, WNDENUMPROC Proc, LPARAM Param) {
    if (!Proc) return FALSE;
    std::vector<HWND> List = TopLevels;
    for (HWND H : List)
        if (IsWindow(H) && !Find(H)->MessageOnly && !Proc(H, Param)) return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC Proc, LPARAM Param) {
    return EnumThreadWindows(0, Proc, Param);
}

namespace {
void InvalidateParentArea(TWindow* W, const TRect& R) {
    if (!W->Parent) return;
    TRect Copy = R;
    InvalidateRect(W->Parent, &Copy, TRUE);
}
} // namespace

// Moves, sizes, restacks, shows or hides a window, and is the path on which ShowWindow, MoveWindow
// and the deferred moves end up. WM_WINDOWPOSCHANGING may alter the request first, and
// WM_WINDOWPOSCHANGED reports what happened. Its default handling sends WM_MOVE and WM_SIZE.
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    WINDOWPOS WP{Wnd, InsertAfter, X, Y, Width, Height, Flags};
    // The parts that stay are filled in with the current values, so the handler of
    // WM_WINDOWPOSCHANGING sees the real rectangle and not the caller's placeholders.
    if (Flags & SWP_NOMOVE) {
        WP.x = W->Rect.Left;
        WP.y = W->Rect.Top;
    }
    if (Flags & SWP_NOSIZE) {
        WP.cx = W->Rect.Width();
        WP.cy = W->Rect.Height();
    }
    bool WasVisible = W->Style & WS_VISIBLE;
    if (!(Flags & SWP_NOSENDCHANGING)) {
        SendMessageA(Wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&WP));
        if (!(W = Find(Wnd))) return FALSE;
    }
    // The handler may have changed the flags as well as the numbers, so both are read back from
    // WP.
    Flags = WP.flags;
    TRect Old = W->Rect;
    TRect New{WP.x, WP.y, WP.x + std::max(0, WP.cx), WP.y + std::max(0, WP.cy)};
    bool Moved = !(Flags & SWP_NOMOVE) && Old.TopLeft() != New.TopLeft();
    bool Sized = !(Flags & SWP_NOSIZE) && (Old.Width() != New.Width() || Old.Height() != New.Height());
    // A part the flags hold fixed is restored even if the handler wrote other numbers into it.
    // Position and size are separate, so New keeps the one and takes the other from the old
    // rectangle.
    if (Flags & SWP_NOMOVE) New = {Old.Left, Old.Top, Old.Left + New.Width(), Old.Top + New.Height()};
    if (Flags & SWP_NOSIZE) New = {New.Left, New.Top, New.Left + Old.Width(), New.Top + Old.Height()};
    W->Rect = New;
    if (W->Surface && Sized)
        W->Surface->Resize(New.Width(), New.Height(), ColorToPixel(GetSysColor(COLOR_WINDOW)));
    bool ZChanged = false;
    if (!(Flags & SWP_NOZORDER)) {
        auto& Sib = Siblings(W);
        auto It = std::find(Sib.begin(), Sib.end(), Wnd);
        std::size_t OldIndex = It - Sib.begin();
        // The window leaves the list first and Pos is counted among the others. In [A, B, C],
        // placing A after B leaves [B, C], gives Pos 1 and ends as [B, A, C].
        if (It != Sib.end()) Sib.erase(It);
        HWND After = WP.hwndInsertAfter;
        // The top-most bit changes before Pos is worked out, because it decides which band the
        // window belongs to.
        if (After == HWND_TOPMOST) W->ExStyle |= WS_EX_TOPMOST;
        if (After == HWND_NOTOPMOST) W->ExStyle &= ~WS_EX_TOPMOST;
        std::size_t Pos = 0;
        auto IsTopmost = [&](HWND H) {
            TWindow* S = Find(H);
            return S && (S->ExStyle & WS_EX_TOPMOST);
        };
        if (After == HWND_BOTTOM) {
            Pos = Sib.size();
        } else if (After == HWND_TOP || After == HWND_TOPMOST || After == HWND_NOTOPMOST) {
            // A top-level window that is not top-most goes to the top of its own band, below the
            // top-most ones. Children have no bands and go straight to the front.
            if (W->Parent == nullptr && !(W->ExStyle & WS_EX_TOPMOST))
                while (Pos < Sib.size() && IsTopmost(Sib[Pos]))
                    ++Pos;
        } else {
            auto A = std::find(Sib.begin(), Sib.end(), After);
            Pos = A == Sib.end() ? 0 : (A - Sib.begin()) + 1;
        }
        Sib.insert(Sib.begin() + std::min(Pos, Sib.size()), Wnd);
        // OldIndex was taken with the window still in the list and Pos without it, but equal
        // numbers still mean the same place. Putting B of [A, B, C] after A gives Pos 1 and
        // OldIndex 1, so nothing changed.
        ZChanged = Pos != OldIndex;
    }
    if (Sized || (Flags & SWP_FRAMECHANGED) || (Flags & SWP_SHOWWINDOW)) W->NcDirty = true;
    if (Sized || (Flags & SWP_FRAMECHANGED)) {
        CalcClient(W);
        if (!(W = Find(Wnd))) return FALSE;
    }
    if (Flags & SWP_SHOWWINDOW) W->Style |= WS_VISIBLE;
    if (Flags & SWP_HIDEWINDOW) W->Style &= ~WS_VISIBLE;
    bool Visible = W->Style & WS_VISIBLE;
    if (W->Surface) {
        if (Moved || Sized) Backend()->WindowMoved(Wnd, W->Rect);
        if (Visible != WasVisible) Backend()->WindowShown(Wnd, Visible);
    }
    if (!(Flags & SWP_NOREDRAW)) {
        // The place the window has left or shrunk from belongs to the parent again and must be
        // repainted there. For a top-level window this does nothing.
        if (WasVisible && (Moved || Sized || !Visible)) InvalidateParentArea(W, Old);
        if (Visible && (Moved || Sized || !WasVisible || ZChanged || (Flags & SWP_FRAMECHANGED))) {
            RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            InvalidateParentArea(W, New);
        }
    }
    // Showing or restacking a visible top-level window also activates it unless SWP_NOACTIVATE is
    // given. A plain move with SWP_NOZORDER does not.
    if (!W->Parent && Visible && !(Flags & SWP_NOACTIVATE) && !W->MessageOnly &&
        ((Flags & SWP_SHOWWINDOW) || !(Flags & SWP_NOZORDER)))
        SetActiveWindow(Wnd);
    if (!(W = Find(Wnd))) return TRUE;
    if (!Visible && WasVisible && ActiveWnd == Wnd) ActivateOther(Wnd);
    WP.flags = Flags;
    WP.x = W->Rect.Left;
    WP.y = W->Rect.Top;
    WP.cx = W->Rect.Width();
    WP.cy = W->Rect.Height();
    // The flags now say what really happened. A MoveWindow to the same place and size arrives with
    // SWP_NOMOVE and SWP_NOSIZE, and the default handling then sends neither WM_MOVE nor WM_SIZE.
    if (!Moved) WP.flags |= SWP_NOMOVE;
    if (!Sized) WP.flags |= SWP_NOSIZE;
    SendMessageA(Wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&WP));
    return TRUE;
}

BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint) {
    return SetWindowPos(Wnd, nullptr, X, Y, Width, Height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

namespace {
struct TDeferred {
    std::vector<WINDOWPOS> Items;
};
std::unordered_map<std::uintptr_t, TDeferred> DeferInfos;
std::uintptr_t NextDefer = 0x40000;
} // namespace

HDWP BeginDeferWindowPos(int Count) {
    if (Count < 0) return nullptr;
    std::uintptr_t H = NextDefer;
    NextDefer += 4;
    // Count is only a hint for the memory; more windows than that may be added.
    DeferInfos[H].Items.reserve(static_cast<std::size_t>(Count));
    return reinterpret_cast<HDWP>(H);
}

HDWP DeferWindowPos(HDWP Info, HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
    auto It = DeferInfos.find(reinterpret_cast<std::uintptr_t>(Info));
    // A bad handle yields null, but the positions gathered so far stay stored under Info.
    if (It == DeferInfos.end() || !IsWindow(Wnd)) return nullptr;
    It->second.Items.push_back({Wnd, InsertAfter, X, Y, Width, Height, Flags});
    return Info;
}

BOOL EndDeferWindowPos(HDWP Info) {
    auto It = DeferInfos.find(reinterpret_cast<std::uintptr_t>(Info));
    if (It == DeferInfos.end()) return FALSE;
    // The list is taken out and the entry erased before the first move. SetWindowPos sends
    // messages, and a handler may start a batch of its own, which changes the map. The moves are
    // applied one by one in the order they were added.
    std::vector<WINDOWPOS> Items = std::move(It->second.Items);
    DeferInfos.erase(It);
    for (const WINDOWPOS& P : Items)
        SetWindowPos(P.hwnd, P.hwndInsertAfter, P.x, P.y, P.cx, P.cy, P.flags);
    return TRUE;
}

BOOL BringWindowToTop(HWND Wnd) {
    // Without SWP_NOACTIVATE and SWP_NOZORDER this also activates a visible top-level window, not
    // just raises it.
    return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Turns a show command into a state, a target rectangle and flags for SetWindowPos. The result is
// whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND Wnd, int Cmd) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    bool WasVisible = W->Style & WS_VISIBLE;
    if (Cmd == SW_HIDE) {
        if (!WasVisible) return FALSE;
        SendMessageA(Wnd, WM_SHOWWINDOW, FALSE, 0);
        if (!IsWindow(Wnd)) return TRUE;
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    bool Activate = !W->Parent && Cmd != SW_SHOWNA && Cmd != SW_SHOWNOACTIVATE && Cmd != SW_SHOWMINNOACTIVE &&
                    Cmd != SW_MINIMIZE;
    UINT Flags = SWP_NOZORDER | (Activate ? 0 : SWP_NOACTIVATE);
    TRect Target = W->Rect;
    int NewState = W->ShowState;
    switch (Cmd) {
    case SW_MAXIMIZE: {
        // Saved only from the normal state. A window that goes from maximized to minimized thus
        // still remembers its normal rectangle and not the maximized one.
        if (W->ShowState == SW_SHOWNORMAL) W->NormalRect = W->Rect;
        TRect Work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &Work, 0);
        if (W->Parent) {
            TWindow* P = Find(W->Parent);
            // A maximized child fills its parent's client area instead of the work area of the
            // screen.
            Work = {0, 0, P->Client.Width(), P->Client.Height()};
        }
        Target = Work;
        NewState = SW_SHOWMAXIMIZED;
        break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (W->ShowState == SW_SHOWNORMAL) W->NormalRect = W->Rect;
        // The rectangle is left as it is; being minimized is only a state and a style here, which
        // IsIconic reads.
        NewState = SW_SHOWMINIMIZED;
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (W->ShowState != SW_SHOWNORMAL) Target = W->NormalRect;
        NewState = SW_SHOWNORMAL;
        break;
    default:
        break;
    }
    if (!WasVisible) {
        SendMessageA(Wnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(W = Find(Wnd))) return FALSE;
        Flags |= SWP_SHOWWINDOW;
    }
    bool StateChanged = NewState != W->ShowState;
    W->ShowState = NewState;
    if (NewState == SW_SHOWMINIMIZED)
        W->Style = (W->Style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    else if (NewState == SW_SHOWMAXIMIZED)
        W->Style = (W->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    else
        W->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (Target == W->Rect && !StateChanged) Flags |= SWP_NOMOVE | SWP_NOSIZE;
    // SWP_FRAMECHANGED goes with each change of state. It makes the default handling send WM_SIZE
    // even when the rectangle stays the same, so a minimized window still receives SIZE_MINIMIZED.
    SetWindowPos(Wnd, nullptr, Target.Left, Target.Top, Target.Width(), Target.Height(),
                 Flags | (StateChanged ? SWP_FRAMECHANGED : 0));
    return WasVisible;
}

BOOL IsWindowVisible(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W && IsVisibleChain(W);
}

BOOL IsWindowEnabled(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W && !(W->Style & WS_DISABLED);
}

// Returns whether the window was disabled before. WM_ENABLE is sent only when the state changes.
BOOL EnableWindow(HWND Wnd, BOOL Enable) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    BOOL WasDisabled = (W->Style & WS_DISABLED) != 0;
    if (Enable && WasDisabled) {
        W->Style &= ~WS_DISABLED;
        SendMessageA(Wnd, WM_ENABLE, TRUE, 0);
    } else if (!Enable && !WasDisabled) {
        // Sent while the window is still enabled, so that it can give up the capture or another
        // mode it is in. Focus is then dropped anywhere in the tree, as a disabled window's
        // children should not get keys either.
        SendMessageA(Wnd, WM_CANCELMODE, 0, 0);
        if (!(W = Find(Wnd))) return WasDisabled;
        W->Style |= WS_DISABLED;
        if (FocusWnd && InTree(Wnd, FocusWnd)) SetFocus(nullptr);
        if (CaptureWnd == Wnd) ReleaseCapture();
        SendMessageA(Wnd, WM_ENABLE, FALSE, 0);
    }
    return WasDisabled;
}

BOOL IsIconic(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W && W->ShowState == SW_SHOWMINIMIZED;
}

BOOL IsZoomed(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W && W->ShowState == SW_SHOWMAXIMIZED;
}

BOOL GetWindowRect(HWND Wnd, LPRECT R) {
    TWindow* W = Valid(Wnd);
    if (!W || !R) return FALSE;
    TPoint P = ScreenOrigin(W);
    *R = {P.X, P.Y, P.X + W->Rect.Width(), P.Y + W->Rect.Height()};
    return TRUE;
}

BOOL GetClientRect(HWND Wnd, LPRECT R) {
    TWindow* W = Valid(Wnd);
    if (!W || !R) return FALSE;
    *R = {0, 0, W->Client.Width(), W->Client.Height()};
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT R, DWORD Style, BOOL, DWORD ExStyle) {
    if (!R) return FALSE;
    // Grows a client rectangle to the window around it, the reverse of DefaultClient but without
    // room for scroll bars. {0, 0, 200, 100} with WS_BORDER alone becomes {-1, -1, 201, 101}.
    int B = BorderWidth(Style, ExStyle);
    R->Left -= B;
    R->Right += B;
    R->Top -= B + CaptionHeight(Style, ExStyle);
    R->Bottom += B;
    return TRUE;
}

BOOL GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* P) {
    TWindow* W = Valid(Wnd);
    if (!W || !P) return FALSE;
    P->length = sizeof(WINDOWPLACEMENT);
    P->flags = 0;
    P->showCmd = static_cast<UINT>(W->ShowState);
    P->ptMinPosition = {-1, -1};
    P->ptMaxPosition = {-1, -1};
    P->rcNormalPosition = W->ShowState == SW_SHOWNORMAL ? W->Rect : W->NormalRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* P) {
    TWindow* W = Valid(Wnd);
    if (!W || !P) return FALSE;
    W->NormalRect = P->rcNormalPosition;
    if (P->showCmd == static_cast<UINT>(SW_SHOWNORMAL) || P->showCmd == static_cast<UINT>(SW_RESTORE)) {
        W->ShowState = SW_SHOWMAXIMIZED; // forces the restore to use the normal rectangle
        ShowWindow(Wnd, SW_RESTORE);
    } else {
        ShowWindow(Wnd, static_cast<int>(P->showCmd));
    }
    return TRUE;
}

BOOL ClientToScreen(HWND Wnd, LPPOINT P) {
    TWindow* W = Valid(Wnd);
    if (!W || !P) return FALSE;
    TPoint O = ClientScreenOrigin(W);
    P->X += O.X;
    P->Y += O.Y;
    return TRUE;
}

BOOL ScreenToClient(HWND Wnd, LPPOINT P) {
    TWindow* W = Valid(Wnd);
    if (!W || !P) return FALSE;
    TPoint O = ClientScreenOrigin(W);
    P->X -= O.X;
    P->Y -= O.Y;
    return TRUE;
}

int MapWindowPoints(HWND From, HWND To, LPPOINT Points, UINT Count) {
    // Null stands for the screen, whose origin is (0, 0). Both handles are checked before the
    // first point is changed, so a failing call leaves the points alone.
    TPoint A{0, 0}, B{0, 0};
    if (From) {
        TWindow* W = Valid(From);
        if (!W) return 0;
        A = ClientScreenOrigin(W);
    }
    if (To) {
        TWindow* W = Valid(To);
        if (!W) return 0;
        B = ClientScreenOrigin(W);
    }
    // One shift serves for all the points. From a client area at screen (104, 123) to one at (54,
    // 23) it is (50, 100), and the point (1, 2) becomes (51, 102).
    int DX = A.X - B.X, DY = A.Y - B.Y;
    for (UINT I = 0; I < Count; ++I) {
        Points[I].X += DX;
        Points[I].Y += DY;
    }
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(DX)), static_cast<WORD>(static_cast<SHORT>(DY)));
}

namespace {
bool PointInWindow(TWindow* W, TPoint Screen) {
    TPoint O = ScreenOrigin(W);
    TPoint L{Screen.X - O.X, Screen.Y - O.Y};
    // The right and bottom sides are outside, so neighbouring windows do not share a pixel. The
    // window region, in window coordinates too, then cuts the shape down.
    if (L.X < 0 || L.Y < 0 || L.X >= W->Rect.Width() || L.Y >= W->Rect.Height()) return false;
    return !W->WindowRgn || W->WindowRgn->Contains(L.X, L.Y);
}
// Walks the children from the top and descends into the first that is hit; with none hit the
// answer is W. A child that is skipped lets the point through to a sibling below it or to W. A
// child's part outside W's client area cannot be hit.
HWND DeepestAt(TWindow* W, TPoint Screen, bool SkipDisabled) {
    TPoint CO = ClientScreenOrigin(W);
    TRect Client{CO.X, CO.Y, CO.X + W->Client.Width(), CO.Y + W->Client.Height()};
    if (PtInRect(&Client, Screen))
        for (HWND C : W->Children) {
            TWindow* Child = Find(C);
            if (!Child || !(Child->Style & WS_VISIBLE) || !PointInWindow(Child, Screen)) continue;
            if (SkipDisabled && (Child->Style & WS_DISABLED)) continue;
            if (Child->ExStyle & WS_EX_TRANSPARENT) continue;
            return DeepestAt(Child, Screen, SkipDisabled);
        }
    return W->Handle;
}
} // namespace

HWND WindowFromPoint(TPoint P) {
    for (HWND H : TopLevels) {
        TWindow* W = Find(H);
        if (!W || W->MessageOnly || !(W->Style & WS_VISIBLE) || !PointInWindow(W, P)) continue;
        // Disabled children are passed over in favour of what lies under or around them. A
        // disabled top-level window is still returned itself.
        return DeepestAt(W, P, true);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND Parent, TPoint P) {
    TWindow* W = Valid(Parent);
    if (!W) return nullptr;
    if (P.X < 0 || P.Y < 0 || P.X >= W->Client.Width() || P.Y >= W->Client.Height()) return nullptr;
    // Looks at direct children only, and hidden or disabled ones count as well. P is in client
    // coordinates: outside the client area the result is null, and between the children it is
    // Parent.
    for (HWND C : W->Children) {
        TWindow* Child = Find(C);
        if (Child && PtInRect(&Child->Rect, P)) return C;
    }
    return Parent;
}

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw) {
    TWindow* W = Valid(Wnd);
    if (!W) return 0;
    TRect Old = W->Rect;
    if (TRegionObject* R = GdiRegion(Rgn)) {
        // The region's data is copied and the handle then deleted, so the caller must not use Rgn
        // after a successful call. When Rgn does not resolve to a region, the shape is removed and
        // the window is a rectangle again.
        W->WindowRgn = R->Data;
        DeleteObject(Rgn); // the system owns the region from now on
    } else {
        W->WindowRgn.reset();
    }
    if (Redraw && (W->Style & WS_VISIBLE)) {
        InvalidateParentArea(W, Old);
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return 1;
}

int GetWindowRgn(HWND Wnd, HRGN Rgn) {
    TWindow* W = Valid(Wnd);
    TRegionObject* R = GdiRegion(Rgn);
    if (!W || !R || !W->WindowRgn) return ERROR;
    R->Data = *W->WindowRgn;
    return R->Data.GetKind();
}

int GetWindowTextA(HWND Wnd, LPSTR Buffer, int MaxCount) {
    if (!Buffer || MaxCount <= 0) return 0;
    // Text is read and set through messages, so a window procedure can keep its own text. The
    // stored Text is only what the default handling uses.
    return static_cast<int>(
        SendMessageA(Wnd, WM_GETTEXT, static_cast<WPARAM>(MaxCount), reinterpret_cast<LPARAM>(Buffer)));
}
int GetWindowTextLengthA(HWND Wnd) {
    return static_cast<int>(SendMessageA(Wnd, WM_GETTEXTLENGTH, 0, 0));
}
BOOL SetWindowTextA(HWND Wnd, LPCSTR Text) {
    return static_cast<BOOL>(SendMessageA(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text ? Text : "")));
}

// ---------------------------------------------------- activation, focus
namespace {
void SendActivation(HWND New, bool Click) {
    // Moves activation in a fixed order: the old window is told, the focus leaves it, ActiveWnd
    // changes, WM_ACTIVATEAPP goes out if needed, and the new window is told. New may be null,
    // which leaves no window active.
    HWND Old = ActiveWnd;
    if (Old == New) return;
    if (Old && IsWindow(Old)) {
        SendMessageA(Old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(Old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(Old) ? 1 : 0),
                     reinterpret_cast<LPARAM>(New));
    }
    if (FocusWnd && Old && InTree(Old, FocusWnd)) {
        HWND F = FocusWnd;
        // Cleared before WM_KILLFOCUS is sent, so a handler that asks GetFocus no longer gets the
        // old window.
        FocusWnd = nullptr;
        if (IsWindow(F)) SendMessageA(F, WM_KILLFOCUS, 0, 0);
    }
    ActiveWnd = New;
    bool WasAppActive = AppActive;
    AppActive = New != nullptr;
    // WM_ACTIVATEAPP goes out only when the program changes between having an active window and
    // having none, not when activation passes from one of its windows to another.
    if (WasAppActive != AppActive) {
        std::vector<HWND> List = TopLevels;
        for (HWND H : List)
            if (IsWindow(H) && !Find(H)->MessageOnly) SendMessageA(H, WM_ACTIVATEAPP, AppActive, 0);
    }
    // The handlers above may have destroyed the new window, hence the test. The default handling
    // of WM_ACTIVATE then gives it the focus, unless the high word says it is minimized.
    if (New && IsWindow(New)) {
        SendMessageA(New, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(New, WM_ACTIVATE, MAKEWPARAM(Click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(New) ? 1 : 0),
                     reinterpret_cast<LPARAM>(Old));
    }
}

void ActivateOther(HWND Leaving) {
    TWindow* W = Find(Leaving);
    HWND Next = nullptr;
    // The owner comes first, so closing a dialog returns to the window it belongs to. Failing
    // that, the topmost window that is visible, enabled and willing is taken, and with none left
    // nothing is active.
    if (W && W->Owner && IsWindowVisible(W->Owner) && IsWindowEnabled(W->Owner)) Next = W->Owner;
    if (!Next)
        for (HWND H : TopLevels) {
            TWindow* T = Find(H);
            if (H != Leaving && T && !T->MessageOnly && (T->Style & WS_VISIBLE) &&
                !(T->Style & WS_DISABLED) && !(T->ExStyle & WS_EX_NOACTIVATE) && !T->Destroying) {
                Next = H;
                break;
            }
        }
    SendActivation(Next, false);
}
} // namespace

HWND GetActiveWindow() {
    return ActiveWnd;
}

HWND SetActiveWindow(HWND Wnd) {
    HWND Old = ActiveWnd;
    if (Wnd) {
        TWindow* W = Valid(Wnd);
        if (!W) return nullptr;
        // Only top-level windows can be active, so a child stands for its root. Null takes the
        // activation away from the program's windows.
        Wnd = Root(W)->Handle;
    }
    SendActivation(Wnd, false);
    return Old;
}

HWND GetForegroundWindow() {
    return ActiveWnd;
}
BOOL SetForegroundWindow(HWND Wnd) {
    if (!IsWindow(Wnd)) return FALSE;
    SetActiveWindow(Wnd);
    BringWindowToTop(GetAncestor(Wnd, GA_ROOT));
    return TRUE;
}

HWND GetFocus() {
    return FocusWnd;
}

HWND SetFocus(HWND Wnd) {
    HWND Old = FocusWnd;
    if (Wnd) {
        TWindow* W = Valid(Wnd);
        if (!W) return nullptr;
        HWND Top = Root(W)->Handle;
        // The top-level window becomes active before its child gets the focus. The default
        // handling of WM_ACTIVATE focuses the top-level window itself, so Old is read again
        // afterwards, or the wrong window would get WM_KILLFOCUS.
        if (ActiveWnd != Top && !W->MessageOnly) SendActivation(Top, false);
        if (!IsWindow(Wnd)) return nullptr;
        Old = FocusWnd;
    }
    if (Old == Wnd) return Old;
    if (Old && IsWindow(Old)) SendMessageA(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
    // The handler of WM_KILLFOCUS may have destroyed Wnd, in which case nobody has the focus.
    FocusWnd = Wnd && IsWindow(Wnd) ? Wnd : nullptr;
    if (FocusWnd) SendMessageA(FocusWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
    return Old;
}

HWND GetCapture() {
    return CaptureWnd;
}

HWND SetCapture(HWND Wnd) {
    HWND Old = CaptureWnd;
    if (Wnd && !IsWindow(Wnd)) return nullptr;
    // Changed before WM_CAPTURECHANGED is sent, so a handler that asks GetCapture sees the new
    // holder. ReleaseCapture keeps the same order, and a nested release therefore sends nothing
    // more.
    CaptureWnd = Wnd;
    if (Old && Old != Wnd && IsWindow(Old))
        SendMessageA(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
    return Old;
}

BOOL ReleaseCapture() {
    HWND Old = CaptureWnd;
    CaptureWnd = nullptr;
    if (Old && IsWindow(Old)) SendMessageA(Old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// --------------------------------------------------------------- messages
LRESULT SendMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd == HWND_BROADCAST) {
        // Works on a copy of the list, since handlers may create or destroy windows. The results
        // are dropped and a broadcast returns 0.
        std::vector<HWND> List = TopLevels;
        for (HWND H : List)
            if (IsWindow(H) && !Find(H)->MessageOnly) SendMessageA(H, Msg, WParam, LParam);
        return 0;
    }
    if (!IsMainThread()) {
        LRESULT Result = 0;
        // Window procedures run on the GUI thread only, so another thread hands the call over.
        // Result is captured by reference, which relies on Synchronize returning only after the
        // call has run.
        TThread::Synchronize(nullptr,
                             TThreadMethod([&] { Result = SendMessageA(Wnd, Msg, WParam, LParam); }));
        return Result;
    }
    TWindow* W = Valid(Wnd);
    if (!W) return 0;
    // These hooks see the message before the window does. A hook may destroy the window, and the
    // message then goes nowhere.
    if (HasHook(WH_CALLWNDPROC)) {
        CWPSTRUCT C{LParam, WParam, Msg, Wnd};
        CallHookFrom(0, WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&C));
        if (!(W = Find(Wnd))) return 0;
    }
    ++SendDepth;
    struct TDepth {
        ~TDepth() { --SendDepth; }
    } Guard;
    return CallProc(W, Msg, WParam, LParam);
}

BOOL SendNotifyMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // From another thread the message is posted, so the caller does not wait for the GUI thread.
    // On the GUI thread it is sent directly.
    if (!IsMainThread()) return PostMessageA(Wnd, Msg, WParam, LParam);
    if (!IsWindow(Wnd) && Wnd != HWND_BROADCAST) return FALSE;
    SendMessageA(Wnd, Msg, WParam, LParam);
    return TRUE;
}

BOOL PostMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd == HWND_BROADCAST) {
        std::vector<HWND> List = TopLevels;
        for (HWND H : List)
            PostMessageA(H, Msg, WParam, LParam);
        return TRUE;
    }
    // A null window is allowed: the message then belongs to the thread and not to a window, and
    // DispatchMessageA drops it unless it is a timer message with a procedure.
    if (Wnd && !IsWindow(Wnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostInternal(MakeMsg(Wnd, Msg, WParam, LParam));
    return TRUE;
}

BOOL PostThreadMessageA(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // There is one queue, that of the main thread, so no other thread can be addressed.
    if (ThreadId != MainThreadID.load()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PostInternal(MakeMsg(nullptr, Msg, WParam, LParam));
    return TRUE;
}

void PostQuitMessage(int ExitCode) {
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        // Quitting is a flag and not a queue entry. PeekMessageA looks at it only when no queued
        // message matches, so what was posted before, or even after, is still delivered first.
        QuitPending = true;
        QuitCode = ExitCode;
    }
    Notify();
}

// Hands out the next message in a fixed order: queued messages, then quit, then paint, then
// timers. Paint and timer messages are made on the spot from the windows and the timer list.
// Without PM_REMOVE the message stays and comes again on the next call.
BOOL PeekMessageA(LPMSG Out, HWND Wnd, UINT Min, UINT Max, UINT Remove) {
    InitOnce();
    if (!Out) return FALSE;
    // The display's events are read first, so input that has already arrived takes part in this
    // call.
    if (Backend()->IsNative()) Backend()->Pump(0);
    ServeSynchronize();
    ExpandBroadcasts();
    // Posted messages and input, in order.
    for (;;) {
        MSG M;
        bool Found = false;
        {
            std::lock_guard<std::mutex> Lock(QueueLock);
            for (auto It = Queue.begin(); It != Queue.end();) {
                // The window for a key is settled now and written into the copy handed out. If a
                // key moves the focus when it is handled, the keys typed after it follow to the
                // new window.
                HWND Target = It->hwnd == KeyboardTarget ? KeyboardTargetNow() : It->hwnd;
                if (!Target && It->hwnd == KeyboardTarget) {
                    // No window takes keys now: the key is lost, as typing into nothing is.
                    It = Queue.erase(It);
                    continue;
                }
                if (WndFilter(Target, Wnd) && InFilter(It->message, Min, Max)) {
                    M = *It;
                    M.hwnd = Target;
                    Found = true;
                    if (Remove & PM_REMOVE) Queue.erase(It);
                    break;
                }
                ++It;
            }
        }
        // From here on QueueLock is free again, so the hooks below may post messages.
        if (!Found) break;
        // Input hooks may discard the message.
        if (IsMouseMsg(M.message) && HasHook(WH_MOUSE)) {
            MOUSEHOOKSTRUCT MH{M.pt, M.hwnd, static_cast<UINT>(HTCLIENT), 0};
            // A non-zero answer discards the message only when it was removed, and the search
            // starts again for the next one. On a mere peek the message is still in the queue, so
            // it is returned whatever the hook says.
            if (CallHookFrom(0, WH_MOUSE, (Remove & PM_REMOVE) ? HC_ACTION : HC_NOREMOVE, M.message,
                             reinterpret_cast<LPARAM>(&MH)) &&
                (Remove & PM_REMOVE))
                continue;
        }
        if (IsKeyMsg(M.message) && HasHook(WH_KEYBOARD)) {
            if (CallHookFrom(0, WH_KEYBOARD, (Remove & PM_REMOVE) ? HC_ACTION : HC_NOREMOVE, M.wParam,
                             M.lParam) &&
                (Remove & PM_REMOVE))
                continue;
        }
        // The key state follows only messages that are really taken, so a peek followed by a
        // removal does not count the press twice.
        if (Remove & PM_REMOVE) UpdateKeyStateFrom(M);
        LastMessageTime = M.time;
        LastMessagePos = M.pt;
        RunGetMessageHooks(M, Remove);
        *Out = M;
        return TRUE;
    }
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        if (QuitPending && InFilter(WM_QUIT, Min, Max)) {
            if (Remove & PM_REMOVE) QuitPending = false;
            *Out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(QuitCode), 0);
            return TRUE;
        }
    }
    // A filter of -1 asks for messages without a window, which a paint message cannot be.
    if (InFilter(WM_PAINT, Min, Max) && Wnd != reinterpret_cast<HWND>(-1))
        if (TWindow* P = FindPaintWindow(TopLevels, Wnd)) {
            // Removing the message does not end it: it comes back until BeginPaint or ValidateRect
            // has emptied the update region.
            MSG M = MakeMsg(P->Handle, WM_PAINT, 0, 0);
            RunGetMessageHooks(M, Remove);
            *Out = M;
            return TRUE;
        }
    if (InFilter(WM_TIMER, Min, Max))
        if (TTimer* T = DueTimer(Wnd, GetTickCount64())) {
            MSG M = MakeMsg(T->Wnd, WM_TIMER, T->Id, reinterpret_cast<LPARAM>(T->Proc));
            // The next time counts from now, so missed periods are not made up. A 100 ms timer due
            // at 1000 and taken at 1350 gives one message and is next due at 1450.
            if (Remove & PM_REMOVE) T->Due = GetTickCount64() + T->Elapse;
            RunGetMessageHooks(M, Remove);
            *Out = M;
            return TRUE;
        }
    return FALSE;
}

BOOL GetMessageA(LPMSG Msg, HWND Wnd, UINT Min, UINT Max) {
    if (Wnd && Wnd != reinterpret_cast<HWND>(-1) && !IsWindow(Wnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        // A bad handle gives -1, which is not zero, so a loop that stops only at zero does not
        // stop here.
        return -1;
    }
    for (;;) {
        // The result is false for WM_QUIT alone, which ends the usual message loop.
        if (PeekMessageA(Msg, Wnd, Min, Max, PM_REMOVE)) return Msg->message != WM_QUIT;
        WaitMessage();
    }
}

BOOL WaitMessage() {
    // Returns as soon as there may be something to take, without taking it: a paint, a due timer,
    // a queued message, a quit, or a flag set by another thread. Otherwise it blocks until the
    // next timer is due or a wake-up comes.
    InitOnce();
    for (;;) {
        ExpandBroadcasts();
        if (FindPaintWindow(TopLevels, nullptr)) return TRUE;
        UInt64 Now = GetTickCount64();
        // The largest value means that no timer exists, and the wait then has no time limit.
        UInt64 Next = UINT64_MAX;
        for (const TTimer& T : Timers)
            Next = std::min(Next, T.Due);
        if (Next <= Now) return TRUE;
        std::unique_lock<std::mutex> Lock(QueueLock);
        if (!Queue.empty() || QuitPending || SyncPending.load() || DeviceChangePending.load()) return TRUE;
        if (Backend()->IsNative()) {
            // The display's events arrive on its connection: watch it in
            // short slices so that posted messages are not kept waiting.
            Lock.unlock();
            // With no timer the slice is 20 ms; with one due in 5 ms it is 5, so that timer is not
            // late.
            UInt64 Slice = Next == UINT64_MAX ? 20 : std::min<UInt64>(Next - Now, 20);
            if (Backend()->Pump(static_cast<Cardinal>(Slice))) return TRUE;
            continue;
        }
        if (Next != UINT64_MAX) {
            UInt64 Wait = Next - Now;
            // With a manual clock real waiting would not bring the timer nearer. Sleeping on that
            // clock moves its time on, and the next round finds the timer due.
            if (dynamic_cast<TManualTickClock*>(GetTickClock())) {
                // Test time passes while the loop waits.
                Lock.unlock();
                GetTickClock()->Sleep(static_cast<Cardinal>(std::min<UInt64>(Wait, 0x7FFFFFFF)));
                continue;
            }
            QueueSignal.wait_for(Lock, std::chrono::milliseconds(Wait));
        } else {
            QueueSignal.wait(Lock);
        }
        // The wait can also end by time-out or without a cause. The loop then starts over, and a
        // timer that has come due is found by the comparison with Now.
        if (!Queue.empty() || QuitPending || SyncPending.load() || DeviceChangePending.load()) return TRUE;
    }
}

namespace {
// The character a key gives on the US layout; 0 for none.
char CharForKey(WORD Vk, bool Shift, bool Ctrl, bool Caps) {
    // Letter keys have the codes of the capital letters. Ctrl turns A to Z into 1 to 26. Shift and
    // Caps Lock cancel each other, so both together give a small letter: 'A' is 65, and 65 + 32 =
    // 97 is 'a'.
    if (Vk >= 'A' && Vk <= 'Z') {
        if (Ctrl) return static_cast<char>(Vk - 'A' + 1);
        bool Upper = Shift != Caps;
        return static_cast<char>(Upper ? Vk : Vk + 32);
    }
    // With Ctrl down only letters give characters, so Ctrl with a digit or Enter posts none.
    if (Ctrl) return 0;
    // The digit is the index into the string of shifted characters: '2' picks the entry at 2,
    // which is '@', and '0' picks ')'.
    if (Vk >= '0' && Vk <= '9') return Shift ? ")!@#$%^&*("[Vk - '0'] : static_cast<char>(Vk);
    if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + Vk - VK_NUMPAD0);
    // The punctuation keys: the plain and the shifted character.
    struct TPunctKey {
        WORD Vk;
        char Plain, Shifted;
    };
    static const TPunctKey PunctKeys[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'},
                                          {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
                                          {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'},
                                          {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
    for (const TPunctKey& K : PunctKeys)
        if (K.Vk == Vk) return Shift ? K.Shifted : K.Plain;
    switch (Vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    default:
        return 0;
    }
}
} // namespace

BOOL TranslateMessage(const MSG* Msg) {
    if (!Msg || (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN)) return FALSE;
    // Reads KeyState, the state at the time of this message, not the state of the keys right now.
    // Shift released since the key was typed therefore still counts.
    bool Shift = KeyState[VK_SHIFT] & 0x80, Ctrl = KeyState[VK_CONTROL] & 0x80,
         Caps = KeyState[VK_CAPITAL] & 1;
    // A system key comes from Alt combinations, and its character is worked out as if Ctrl were
    // up.
    if (Msg->message == WM_SYSKEYDOWN) Ctrl = false;
    char C = CharForKey(static_cast<WORD>(Msg->wParam), Shift, Ctrl, Caps);
    if (!C) return FALSE;
    // Placed ahead of waiting input, so the character is handled before the next key. It carries
    // the lParam of its key message.
    PostAheadOfInput(MakeMsg(Msg->hwnd, Msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR,
                         static_cast<unsigned char>(C), Msg->lParam));
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* Msg) {
    if (!Msg) return 0;
    if (Msg->message == WM_TIMER && Msg->lParam) {
        // Only a timer that still exists calls its procedure.
        bool Alive = std::any_of(Timers.begin(), Timers.end(),
                                 [&](const TTimer& T) { return T.Wnd == Msg->hwnd && T.Id == Msg->wParam; });
        // The timer may have been killed after its message was taken and before it is dispatched
        // here. Window and id must both match.
        if (!Alive) return 0;
        reinterpret_cast<TIMERPROC>(Msg->lParam)(Msg->hwnd, WM_TIMER, Msg->wParam, GetTickCount());
        return 0;
    }
    if (!Msg->hwnd) return 0;
    TWindow* W = Find(Msg->hwnd);
    if (!W) return 0;
    // Calls the procedure directly, so WH_CALLWNDPROC hooks, which SendMessageA runs, do not see
    // dispatched messages.
    return CallProc(W, Msg->message, Msg->wParam, Msg->lParam);
}

UINT RegisterWindowMessageA(LPCSTR Name) {
    if (!Name || !*Name) return 0;
    std::string Key = Lower(Name);
    auto It = RegisteredMessages.find(Key);
    if (It != RegisteredMessages.end()) return It->second;
    // The same name, in whatever case, keeps its number for as long as the program runs, so
    // separate parts can agree on a message by name.
    return RegisteredMessages[Key] = NextRegisteredMessage++;
}

DWORD GetMessageTime() {
    return LastMessageTime;
}
DWORD GetMessagePos() {
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(LastMessagePos.X), static_cast<WORD>(LastMessagePos.Y)));
}

DWORD GetQueueStatus(UINT Flags) {
    UINT Status = 0;
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        for (const MSG& M : Queue) {
            if (IsMouseMsg(M.message))
                Status |= M.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
            else if (IsKeyMsg(M.message))
                Status |= QS_KEY;
            else
                Status |= QS_POSTMESSAGE;
        }
    }
    if (FindPaintWindow(TopLevels, nullptr)) Status |= QS_PAINT;
    if (DueTimer(nullptr, GetTickCount64())) Status |= QS_TIMER;
    Status &= Flags;
    // Both halves carry the same bits, because what is new since the last call is not kept apart
    // from what is waiting.
    return MAKELONG(static_cast<WORD>(Status), static_cast<WORD>(Status));
}

BOOL InSendMessage() {
    return FALSE;
}

// ------------------------------------------------------------------ hooks
HHOOK SetWindowsHookExA(int IdHook, HOOKPROC Proc, HINSTANCE, DWORD) {
    if (!Proc) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    // Only the four kinds that this code calls are accepted, so a hook cannot be installed and
    // then never run.
    if (IdHook != WH_CALLWNDPROC && IdHook != WH_GETMESSAGE && IdHook != WH_MOUSE && IdHook != WH_KEYBOARD) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HHOOK H = reinterpret_cast<HHOOK>(NextHook);
    NextHook += 4;
    // Put at the front, so the newest hook runs first and decides whether the older ones run at
    // all.
    Hooks.insert(Hooks.begin(), THook{H, IdHook, Proc});
    return H;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam) {
    auto It = std::find_if(Hooks.begin(), Hooks.end(), [Hook](const THook& H) { return H.Handle == Hook; });
    if (It == Hooks.end()) return 0;
    // Continues just past the calling hook, with the kind taken from its entry. A hook that has
    // removed itself is no longer found, and the chain ends with 0.
    return CallHookFrom(static_cast<std::size_t>(It - Hooks.begin()) + 1, It->Id, Code, WParam, LParam);
}

BOOL UnhookWindowsHookEx(HHOOK Hook) {
    auto It = std::find_if(Hooks.begin(), Hooks.end(), [Hook](const THook& H) { return H.Handle == Hook; });
    if (It == Hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    Hooks.erase(It);
    return TRUE;
}

// ----------------------------------------------------------------- timers
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IdEvent, UINT Elapse, TIMERPROC Proc) {
    // Sets a timer or restarts an existing one, whose period then begins again from now. Elapse is
    // forced into the allowed range, so 0 becomes the minimum.
    InitOnce();
    if (Wnd && !IsWindow(Wnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Elapse = std::clamp(Elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    UInt64 Due = GetTickCount64() + Elapse;
    if (!Wnd) {
        // A thread timer keeps its id when it is set again by that id.
        for (TTimer& T : Timers)
            if (!T.Wnd && T.Id == IdEvent && IdEvent != 0) {
                T.Elapse = Elapse;
                T.Proc = Proc;
                T.Due = Due;
                return IdEvent;
            }
        // A new thread timer gets an id of its own and the caller's IdEvent is ignored, so
        // KillTimer needs the value returned here.
        UINT_PTR Id = NextThreadTimer++;
        Timers.push_back({nullptr, Id, Elapse, Proc, Due});
        return Id;
    }
    for (TTimer& T : Timers)
        if (T.Wnd == Wnd && T.Id == IdEvent) {
            T.Elapse = Elapse;
            T.Proc = Proc;
            T.Due = Due;
            // Zero would mean failure, so a window timer with id 0 reports 1. It is still stored
            // under 0, and KillTimer and WM_TIMER use that 0.
            return IdEvent ? IdEvent : 1;
        }
    Timers.push_back({Wnd, IdEvent, Elapse, Proc, Due});
    return IdEvent ? IdEvent : 1;
}

BOOL KillTimer(HWND Wnd, UINT_PTR IdEvent) {
    auto It = std::find_if(Timers.begin(), Timers.end(),
                           [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == IdEvent; });
    if (It == Timers.end()) return FALSE;
    // PeekMessageA makes timer messages on demand, so none is left waiting in the queue. One that
    // was already taken is stopped by DispatchMessageA when it carries a procedure.
    Timers.erase(It);
    return TRUE;
}

// --------------------------------------------------------------- painting
HDC GetDC(HWND Wnd) {
    if (!Wnd) {
        if (!ScreenSurface) {
            ScreenSurface = std::make_unique<TSurface>();
            ScreenSurface->Allocate(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                    ColorToPixel(GetSysColor(COLOR_DESKTOP)));
        }
        return GdiCreateWindowDC(nullptr, ScreenSurface.get(), {0, 0},
                                 TRegionData({0, 0, ScreenSurface->Width, ScreenSurface->Height}));
    }
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    TPoint Origin;
    TSurface* S = SurfaceOf(W, Origin, false);
    // The clip region is worked out now from the windows as they stand. A window without a surface
    // still gets a DC, but with an empty region.
    return GdiCreateWindowDC(Wnd, S, Origin, S ? VisibleClientRegion(W, false) : TRegionData());
}

HDC GetWindowDC(HWND Wnd) {
    if (!Wnd) return GetDC(nullptr);
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    TPoint Origin;
    TSurface* S = SurfaceOf(W, Origin, true);
    return GdiCreateWindowDC(Wnd, S, Origin, S ? VisibleClientRegion(W, true) : TRegionData());
}

namespace {
// Shows the painted pixels of Wnd's top-level window on a native display.
void PresentWindow(HWND Wnd) {
    if (!Backend()->IsNative()) return;
    TWindow* W = Find(Wnd);
    TWindow* R = W ? Root(W) : nullptr;
    if (!R || !R->Surface || !(R->Style & WS_VISIBLE)) return;
    Backend()->Present(R->Handle, *R->Surface, {0, 0, R->Surface->Width, R->Surface->Height});
}
} // namespace

int ReleaseDC(HWND, HDC DC) {
    TDCObject* D = GdiDC(DC);
    if (!D) return 0;
    // Read before the DC is freed. The window is taken from the DC and not from the first
    // parameter; its surface is then shown on the display.
    HWND Wnd = D->Wnd;
    GdiFreeWindowDC(DC);
    if (Wnd) PresentWindow(Wnd);
    return 1;
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) {
    // Paints the frame if it is due, takes over the update region as the clip of a new DC and has
    // the background erased. Each call needs an EndPaint, which frees the DC, draws the caret
    // again and shows the result.
    TWindow* W = Valid(Wnd);
    if (!W || !Paint) return nullptr;
    if (W->NcDirty) {
        // Cleared before the message is sent, so painting that the handler sets off does not ask
        // for the frame again. A window whose client area fills it has no frame, and no message is
        // sent.
        W->NcDirty = false;
        if (!(W->Client == TRect{0, 0, W->Rect.Width(), W->Rect.Height()}))
            SendMessageA(Wnd, WM_NCPAINT, 1, 0);
        if (!(W = Find(Wnd))) return nullptr;
    }
    // The caret is an inversion of the pixels beneath. Painting over it while it counts as drawn
    // would make the next toggle leave a mark instead of removing it.
    if (Caret.Wnd == Wnd) LiftCaret();
    TRegionData Update = W->Update;
    bool Erase = W->Erase;
    // Emptied before the window paints, so an area invalidated during painting is kept for the
    // next WM_PAINT. Emptying it also stops PeekMessageA from making the same paint message again.
    W->Update.Clear();
    W->Erase = false;
    TPoint Origin;
    TSurface* S = SurfaceOf(W, Origin, false);
    TRegionData Vis = S ? VisibleClientRegion(W, false).Intersect(Update) : TRegionData();
    HDC DC = GdiCreateWindowDC(Wnd, S, Origin, Vis);
    *Paint = PAINTSTRUCT{};
    Paint->hdc = DC;
    Paint->rcPaint = Update.GetBox();
    Paint->fErase = FALSE;
    // fErase tells the painter that the background still has to be erased. It is set when
    // WM_ERASEBKGND returned 0, which the default handling does for a class without a brush.
    if (Erase) Paint->fErase = SendMessageA(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0) == 0;
    return DC;
}

BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint) {
    if (!Paint) return FALSE;
    GdiFreeWindowDC(Paint->hdc);
    // The caret comes back after the paint DC is freed, through a DC of its own, and before the
    // surface is shown, so the display gets both together.
    if (Caret.Wnd == Wnd) DropCaret();
    PresentWindow(Wnd);
    return TRUE;
}

namespace {
void AddInvalid(TWindow* W, const TRegionData& Rgn, bool Erase, bool Children) {
    // Adds an area in W's client coordinates to its update region and carries it down to visible
    // children. Drawing turned off in W stops it here for the children too.
    if (!W->Redraw) return;
    TRegionData Area = Rgn.IntersectRect({0, 0, W->Client.Width(), W->Client.Height()});
    if (Area.IsEmpty()) return;
    W->Update = W->Update.Union(Area);
    if (Erase) W->Erase = true;
    // A parent that does not clip its children paints over them: they are
    // invalidated with it.
    if (!Children && (W->Style & WS_CLIPCHILDREN)) return;
    for (HWND C : W->Children) {
        TWindow* Child = Find(C);
        if (!Child || !(Child->Style & WS_VISIBLE)) continue;
        TRegionData Sub = Area;
        // From W's client coordinates to the child's. For a child at (10, 10) whose client area
        // begins at (1, 1), the point (15, 30) becomes (4, 19). The next level then clips the area
        // to the child.
        Sub.Offset(-(Child->Rect.Left + Child->Client.Left), -(Child->Rect.Top + Child->Client.Top));
        AddInvalid(Child, Sub, Erase, Children);
    }
}
} // namespace

BOOL InvalidateRect(HWND Wnd, LPCRECT R, BOOL Erase) {
    if (!Wnd) {
        for (HWND H : TopLevels)
            InvalidateRect(H, R, Erase);
        return TRUE;
    }
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    // No rectangle means the whole client area; a null window means every top-level window.
    TRect Area = R ? *R : TRect{0, 0, W->Client.Width(), W->Client.Height()};
    AddInvalid(W, TRegionData(Area), Erase, false);
    return TRUE;
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return InvalidateRect(Wnd, nullptr, Erase);
    AddInvalid(W, R->Data, Erase, false);
    return TRUE;
}

BOOL ValidateRect(HWND Wnd, LPCRECT R) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    if (!R) {
        W->Update.Clear();
        W->Erase = false;
    } else {
        // Validating a part leaves the erase request standing, since the rest of the region may
        // still need it.
        W->Update = W->Update.Subtract(TRegionData(*R));
    }
    return TRUE;
}

BOOL ValidateRgn(HWND Wnd, HRGN Rgn) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return ValidateRect(Wnd, nullptr);
    W->Update = W->Update.Subtract(R->Data);
    return TRUE;
}

BOOL GetUpdateRect(HWND Wnd, LPRECT R, BOOL Erase) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    if (R) *R = W->Update.GetBox();
    if (Erase && W->Erase && !W->Update.IsEmpty()) {
        // The background is erased now, so the request is cleared to keep BeginPaint from doing it
        // a second time. The update region itself stays.
        W->Erase = false;
        HDC DC = GetDC(Wnd);
        SendMessageA(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        ReleaseDC(Wnd, DC);
    }
    W = Find(Wnd);
    return W && !W->Update.IsEmpty();
}

int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL) {
    TWindow* W = Valid(Wnd);
    TRegionObject* R = GdiRegion(Rgn);
    if (!W || !R) return ERROR;
    R->Data = W->Update;
    return R->Data.GetKind();
}

BOOL UpdateWindow(HWND Wnd) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    // Sends WM_PAINT straight to the window, past the queue, and only when something is pending
    // and visible. The children come afterwards, since the parent may paint over them.
    if (!W->Update.IsEmpty() && IsVisibleChain(W)) SendMessageA(Wnd, WM_PAINT, 0, 0);
    // Children with pending paint follow their parent.
    if (!(W = Find(Wnd))) return TRUE;
    std::vector<HWND> Children = W->Children;
    for (HWND C : Children)
        if (IsWindow(C)) UpdateWindow(C);
    return TRUE;
}

BOOL RedrawWindow(HWND Wnd, LPCRECT R, HRGN Rgn, UINT Flags) {
    if (!Wnd) {
        for (HWND H : std::vector<HWND>(TopLevels))
            RedrawWindow(H, R, Rgn, Flags);
        return TRUE;
    }
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    TRegionData Area;
    // A region takes precedence over the rectangle, and with neither the whole client area is
    // meant. RDW_ALLCHILDREN reaches the children even below a parent with WS_CLIPCHILDREN.
    if (TRegionObject* RO = GdiRegion(Rgn))
        Area = RO->Data;
    else
        Area = TRegionData(R ? *R : TRect{0, 0, W->Client.Width(), W->Client.Height()});
    if (Flags & RDW_INVALIDATE) AddInvalid(W, Area, Flags & RDW_ERASE, Flags & RDW_ALLCHILDREN);
    if (Flags & RDW_VALIDATE) {
        W->Update = W->Update.Subtract(Area);
        if (Flags & RDW_NOERASE) W->Erase = false;
    }
    if (Flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(Wnd);
    return TRUE;
}

int ScrollWindowEx(HWND Wnd, int DX, int DY, LPCRECT Scroll, LPCRECT ClipRect, HRGN UpdateRgn,
                   LPRECT UpdateRect, UINT Flags) {
    // Moves pixels inside the client area and reports the strip left uncovered. In a 100 by 100
    // client area with DY -10, rows 10 to 99 move up to 0 to 89, and rows 90 to 99 are uncovered
    // and, if asked, invalidated.
    TWindow* W = Valid(Wnd);
    if (!W) return ERROR;
    // The caret does not travel with the scrolled pixels.
    bool CaretHere = Caret.Wnd == Wnd && Caret.Drawn;
    if (CaretHere) LiftCaret();
    TRect Client{0, 0, W->Client.Width(), W->Client.Height()};
    TRect Area = Scroll ? *Scroll : Client;
    TRect Clip = ClipRect ? *ClipRect : Client;
    TRect Bound;
    IntersectRect(&Bound, &Area, &Clip);
    TRegionData Vis = VisibleClientRegion(W, false);
    // Only pixels that can be seen are used as a source. A part hidden under another window holds
    // that window's pixels, so its destination counts as uncovered and is repainted.
    TRegionData Source = Vis.IntersectRect(Area).IntersectRect(Clip);
    TRegionData Moved = Source;
    Moved.Offset(DX, DY);
    Moved = Moved.IntersectRect(Bound);
    TPoint Origin;
    if (TSurface* S = SurfaceOf(W, Origin, false)) {
        // Copy through a buffer so that overlapping moves read the old pixels.
        std::vector<std::pair<TPoint, std::uint32_t>> Pixels;
        for (const TRect& Q : Moved.GetRects())
            for (int Y = Q.Top; Y < Q.Bottom; ++Y)
                for (int X = Q.Left; X < Q.Right; ++X) {
                    // Goes from each destination pixel back to its source, by taking off the shift
                    // and adding the window's place on the shared surface.
                    int SX = X - DX + Origin.X, SY = Y - DY + Origin.Y;
                    if (S->Inside(SX, SY)) Pixels.push_back({{X + Origin.X, Y + Origin.Y}, S->Row(SY)[SX]});
                }
        for (auto& [P, V] : Pixels)
            if (S->Inside(P.X, P.Y)) S->Row(P.Y)[P.X] = V;
    }
    // The pending update region moves with the pixels.
    TRegionData OldUpdate = W->Update.IntersectRect(Bound);
    if (!OldUpdate.IsEmpty()) {
        // Areas that were waiting for a repaint have just been copied unpainted to a new place, so
        // the request has to follow them there.
        W->Update = W->Update.Subtract(OldUpdate);
        OldUpdate.Offset(DX, DY);
        W->Update = W->Update.Union(OldUpdate.IntersectRect(Client));
    }
    TRegionData Uncovered = TRegionData(Bound).Subtract(Moved);
    if (Flags & SW_SCROLLCHILDREN)
        for (HWND C : std::vector<HWND>(W->Children)) {
            TWindow* Child = Find(C);
            if (!Child) continue;
            TRect CR = Child->Rect;
            TRect I;
            // With a scroll rectangle only the children that touch it move along. They move
            // without a redraw of their own, as their pixels were already copied above.
            if (Scroll && !IntersectRect(&I, &CR, &Area)) continue;
            SetWindowPos(C, nullptr, CR.Left + DX, CR.Top + DY, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    if (!(W = Find(Wnd))) return ERROR;
    if (Flags & SW_INVALIDATE) AddInvalid(W, Uncovered, Flags & SW_ERASE, false);
    if (CaretHere) DropCaret();
    PresentWindow(Wnd);
    if (TRegionObject* R = GdiRegion(UpdateRgn)) R->Data = Uncovered;
    if (UpdateRect) *UpdateRect = Uncovered.GetBox();
    return Uncovered.GetKind();
}

BOOL ScrollWindow(HWND Wnd, int DX, int DY, LPCRECT Scroll, LPCRECT Clip) {
    // Children travel along only when the whole client area scrolls, that is when no rectangle is
    // given.
    return ScrollWindowEx(Wnd, DX, DY, Scroll, Clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (Scroll ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

BOOL LockWindowUpdate(HWND) {
    return TRUE;
}

// ---------------------------------------------------------- scroll state
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL) {
    TWindow* W = Valid(Wnd);
    if (!W || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
    SCROLLINFO& S = W->Scroll[Bar];
    if (Info->fMask & SIF_RANGE) {
        S.nMin = Info->nMin;
        S.nMax = Info->nMax;
    }
    if (Info->fMask & SIF_PAGE) S.nPage = Info->nPage;
    if (Info->fMask & SIF_POS) S.nPos = Info->nPos;
    // The last position leaves one full page in view. For a range of 0 to 100 and a page of 10 the
    // range counts 101 and the highest position is 100 - 9 = 91, so a position of 95 becomes 91.
    // The result is the position after this limit.
    int Range = S.nMax - S.nMin + 1;
    if (S.nPage > static_cast<UINT>(std::max(0, Range))) S.nPage = static_cast<UINT>(std::max(0, Range));
    int MaxPos = S.nMax - std::max(0, static_cast<int>(S.nPage) - 1);
    S.nPos = std::clamp(S.nPos, S.nMin, std::max(S.nMin, MaxPos));
    S.nTrackPos = S.nPos;
    return S.nPos;
}

BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info) {
    TWindow* W = Valid(Wnd);
    if (!W || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return FALSE;
    const SCROLLINFO& S = W->Scroll[Bar];
    if (Info->fMask & SIF_RANGE) {
        Info->nMin = S.nMin;
        Info->nMax = S.nMax;
    }
    if (Info->fMask & SIF_PAGE) Info->nPage = S.nPage;
    if (Info->fMask & SIF_POS) Info->nPos = S.nPos;
    if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = S.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw) {
    SCROLLINFO Old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(Wnd, Bar, &Old);
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, Pos, 0};
    SetScrollInfo(Wnd, Bar, &S, Redraw);
    return Old.nPos;
}

int GetScrollPos(HWND Wnd, int Bar) {
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(Wnd, Bar, &S) ? S.nPos : 0;
}

BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw) {
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_RANGE, Min, Max, 0, 0, 0};
    return SetScrollInfo(Wnd, Bar, &S, Redraw) >= 0;
}

BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    DWORD Bits = (Bar == SB_HORZ ? WS_HSCROLL : Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL);
    DWORD New = Show ? (W->Style | Bits) : (W->Style & ~Bits);
    if (New != W->Style) {
        W->Style = New;
        // The scroll bar takes its room from the client area, so the frame has to be worked out
        // again. When the style bits already fit, nothing is sent.
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

BOOL GetScrollBarInfo(HWND Wnd, LONG IdObject, SCROLLBARINFO* Info) {
    TWindow* W = Valid(Wnd);
    if (!W || !Info || Info->cbSize != sizeof(SCROLLBARINFO) ||
        (IdObject != OBJID_HSCROLL && IdObject != OBJID_VSCROLL))
        return FALSE;
    bool Horz = IdObject == OBJID_HSCROLL;
    bool Shown = W->Style & (Horz ? WS_HSCROLL : WS_VSCROLL);
    TPoint O = ScreenOrigin(W);
    int SW = GetSystemMetrics(SM_CXVSCROLL), SH = GetSystemMetrics(SM_CYHSCROLL);
    TRect C = W->Client;
    // The bar lies directly outside the client area, below it or to its right, where DefaultClient
    // left the room. The result is in screen coordinates.
    Info->rcScrollBar = Horz ? TRect{O.X + C.Left, O.Y + C.Bottom, O.X + C.Right, O.Y + C.Bottom + SH}
                             : TRect{O.X + C.Right, O.Y + C.Top, O.X + C.Right + SW, O.Y + C.Bottom};
    Info->dxyLineButton = Horz ? SH : SW;
    Info->xyThumbTop = Info->dxyLineButton;
    Info->xyThumbBottom = Info->dxyLineButton * 2;
    Info->reserved = 0;
    std::memset(Info->rgstate, 0, sizeof(Info->rgstate));
    if (!Shown) Info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    const SCROLLINFO& S = W->Scroll[Horz ? SB_HORZ : SB_VERT];
    // Nothing can be scrolled when the page covers the whole range: with 0 to 9 and a page of 10
    // the test is 10 > 9.
    if (S.nMax <= S.nMin || (S.nPage && static_cast<int>(S.nPage) > S.nMax - S.nMin))
        Info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
    return TRUE;
}

// ------------------------------------------------------------------ input
SHORT GetKeyState(int Vk) {
    if (Vk < 0 || Vk > 255) return 0;
    BYTE S = KeyState[Vk];
    if (Vk == VK_SHIFT || Vk == VK_CONTROL || Vk == VK_MENU) {
        int L = Vk == VK_SHIFT ? VK_LSHIFT : Vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // The general key counts as down when either side is down. The right key's code follows
        // the left one's, hence L + 1.
        S |= KeyState[L] | KeyState[L + 1];
    }
    return static_cast<SHORT>(((S & 0x80) ? 0x8000 : 0) | (S & 1));
}

SHORT GetAsyncKeyState(int Vk) {
    if (Vk < 0 || Vk > 255) return 0;
    return static_cast<SHORT>((AsyncKeyState[Vk] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* State) {
    if (!State) return FALSE;
    // Copies the state that goes with the messages read so far, not the live one of
    // GetAsyncKeyState.
    std::memcpy(State, KeyState, 256);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* State) {
    if (!State) return FALSE;
    std::memcpy(KeyState, State, 256);
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* Track) {
    if (!Track || Track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    if (Track->dwFlags & TME_CANCEL) {
        if (TrackLeaveWnd == Track->hwndTrack) TrackLeaveWnd = nullptr;
        return TRUE;
    }
    if (!IsWindow(Track->hwndTrack)) return FALSE;
    if (Track->dwFlags & TME_LEAVE) {
        // Tracking a window the mouse is not over ends at once.
        if (WindowFromPoint(CursorPos) != Track->hwndTrack) {
            PostMessageA(Track->hwndTrack, WM_MOUSELEAVE, 0, 0);
            return TRUE;
        }
        // There is one slot, so a new request replaces tracking for another window without a
        // message to it.
        TrackLeaveWnd = Track->hwndTrack;
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT P) {
    if (!P) return FALSE;
    *P = CursorPos;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    // Goes the way of real mouse input, so the window under the new place gets its move message.
    InjectMouseMove(X, Y);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR Cursor) {
    // The backend hears only of real changes, although WM_SETCURSOR sets the cursor on each mouse
    // message.
    if (Cursor != CurrentCursor) Backend()->CursorChanged(Cursor);
    return std::exchange(CurrentCursor, Cursor);
}
HCURSOR GetCursor() {
    return CurrentCursor;
}
HCURSOR LoadCursorA(HINSTANCE, HCURSOR Name) {
    return Name;
}
int ShowCursor(BOOL Show) {
    return Show ? ++CursorCount : --CursorCount;
}

namespace {
// The caret is a steady inverted rectangle, taken off the surface whenever
// something paints under it.
void ToggleCaret() {
    // Inverting the same rectangle twice restores the pixels, so one routine both draws and
    // removes the caret. Drawn has to match the surface at all times; LiftCaret and DropCaret
    // check it before they toggle.
    if (!Caret.Wnd || !IsWindow(Caret.Wnd)) return;
    HDC DC = GetDC(Caret.Wnd);
    TRect R{Caret.Pos.X, Caret.Pos.Y, Caret.Pos.X + Caret.Width, Caret.Pos.Y + Caret.Height};
    InvertRect(DC, &R);
    ReleaseDC(Caret.Wnd, DC);
    Caret.Drawn = !Caret.Drawn;
}
void LiftCaret() {
    if (Caret.Drawn) ToggleCaret();
}
void DropCaret() {
    // Drawn again only if it is not drawn already, not hidden, and its window can be seen.
    if (!Caret.Drawn && Caret.Wnd && Caret.HideCount == 0 && IsWindowVisible(Caret.Wnd)) ToggleCaret();
}
} // namespace

BOOL CreateCaret(HWND Wnd, HBITMAP, int Width, int Height) {
    if (!IsWindow(Wnd)) return FALSE;
    LiftCaret();
    // A caret of another window is lifted first, since there is only one. Size 0 means 1 wide or
    // 16 high, and the caret waits hidden for ShowCaret.
    Caret = TCaret{Wnd, {0, 0}, Width ? Width : 1, Height ? Height : 16, 1, false};
    return TRUE;
}
BOOL DestroyCaret() {
    LiftCaret();
    Caret = TCaret{};
    return TRUE;
}
BOOL ShowCaret(HWND Wnd) {
    if (!Caret.Wnd || (Wnd && Wnd != Caret.Wnd)) return FALSE;
    // The count does not go below 0, so extra calls of ShowCaret do not build up. HideCaret does
    // add up: after two of them the caret needs two ShowCaret calls.
    if (Caret.HideCount > 0) --Caret.HideCount;
    DropCaret();
    return TRUE;
}
BOOL HideCaret(HWND Wnd) {
    if (!Caret.Wnd || (Wnd && Wnd != Caret.Wnd)) return FALSE;
    LiftCaret();
    ++Caret.HideCount;
    return TRUE;
}
BOOL SetCaretPos(int X, int Y) {
    if (!Caret.Wnd) return FALSE;
    // Lifted at the old place before Pos changes, since the removal inverts the rectangle at Pos.
    LiftCaret();
    Caret.Pos = {X, Y};
    DropCaret();
    return TRUE;
}
UINT GetCaretBlinkTime() {
    return 530;
}
BOOL GetCaretPos(LPPOINT P) {
    if (!P) return FALSE;
    *P = Caret.Pos;
    return TRUE;
}

HWND AllocateHWnd(WNDPROC Proc) {
    InitOnce();
    HWND H = CreateWindowExA(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             nullptr, nullptr);
    // The procedure is put in after creation, so Proc does not see the creation messages. The
    // window is hidden and without size but not message-only, which lets it receive broadcasts.
    if (H && Proc) SetWindowLongPtr(H, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    return H;
}

void DeallocateHWnd(HWND Wnd) {
    if (IsWindow(Wnd)) DestroyWindow(Wnd);
}

namespace {
// The classic frame: a raised edge (thick frames get a face-coloured band
// inside it), and a caption bar in the active or inactive colour with the
// title in bold.
void PaintFrame(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W) return;
    HDC DC = GetWindowDC(Wnd);
    TRect R{0, 0, W->Rect.Width(), W->Rect.Height()};
    int B = BorderWidth(W->Style, W->ExStyle);
    // The part of the border that comes from the style, without the inner edges, which are drawn
    // last. For a thick frame with a client edge that is 6 - 2 = 4.
    int Edge = B - ((W->ExStyle & WS_EX_CLIENTEDGE) ? 2 : 0) - ((W->ExStyle & WS_EX_STATICEDGE) ? 1 : 0);
    if (Edge == 1) {
        FrameRect(DC, &R, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&R, -1, -1);
    } else if (Edge >= 2) {
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // DrawEdge has used 2 pixels, and the loop fills what remains: a width of 4 takes two more
        // rings, each one pixel further in.
        for (int I = 2; I < Edge; ++I) {
            FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&R, -1, -1);
        }
    }
    if (int CH = CaptionHeight(W->Style, W->ExStyle)) {
        bool Active = W->ActiveLook || ActiveWnd == Wnd;
        // The caption's last row is not part of the coloured bar; it is filled below in the face
        // colour as a line between caption and content.
        TRect Caption{R.Left, R.Top, R.Right, R.Top + CH - 1};
        FillRect(DC, &Caption, GetSysColorBrush(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        TRect Line{R.Left, R.Top + CH - 1, R.Right, R.Top + CH};
        FillRect(DC, &Line, GetSysColorBrush(COLOR_BTNFACE));
        HFONT Font = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
        HGDIOBJ Old = SelectObject(DC, Font);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetSysColor(Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        TRect Text{Caption.Left + 4, Caption.Top, Caption.Right - 4, Caption.Bottom};
        DrawTextA(DC, W->Text.c_str(), -1, &Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The old font goes back into the DC before the new one is deleted, because a GDI object
        // must not be deleted while it is selected.
        SelectObject(DC, Old);
        DeleteObject(Font);
        R.Top += CH;
    }
    if (W->ExStyle & WS_EX_CLIENTEDGE)
        DrawEdge(DC, &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (W->ExStyle & WS_EX_STATICEDGE)
        DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    ReleaseDC(Wnd, DC);
}

// Moves (Kind SC_MOVE) or sizes (SC_SIZE, Edge 1..8 = left, right, top,
// top-left, top-right, bottom, bottom-left, bottom-right) a window with the
// mouse until the button is released or Esc restores the start.
void MoveSizeLoop(HWND Wnd, UINT Kind, int Edge) {
    TRect Start;
    if (!GetWindowRect(Wnd, &Start)) return;
    TWindow* W = Find(Wnd);
    if (W->Parent) {
        // SetWindowPos takes a child's place in its parent's client coordinates, while
        // GetWindowRect gives screen coordinates.
        TPoint P = Start.TopLeft();
        ScreenToClient(W->Parent, &P);
        Start = {P.X, P.Y, P.X + Start.Width(), P.Y + Start.Height()};
    }
    TPoint Anchor = CursorPos;
    SetCapture(Wnd);
    SendMessageA(Wnd, WM_ENTERSIZEMOVE, 0, 0);
    MSG M;
    // A message loop inside the window procedure. It also ends when something else takes the
    // capture away. Other messages are still dispatched, so painting and timers go on during the
    // drag.
    while (GetCapture() == Wnd && GetMessageA(&M, nullptr, 0, 0)) {
        if (M.message == WM_KEYDOWN && M.wParam == VK_ESCAPE) {
            SetWindowPos(Wnd, nullptr, Start.Left, Start.Top, Start.Width(), Start.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        if (M.message == WM_LBUTTONUP || M.message == WM_NCLBUTTONUP) break;
        if (M.message != WM_MOUSEMOVE && M.message != WM_NCMOUSEMOVE) {
            TranslateMessage(&M);
            DispatchMessageA(&M);
            continue;
        }
        // The shift counts from where the drag began and is applied to Start, not to the current
        // rectangle, so rounding or limits on the way do not add up. Anchor (50, 50) and mouse
        // (60, 45) give (10, -5).
        int DX = M.pt.X - Anchor.X, DY = M.pt.Y - Anchor.Y;
        TRect R = Start;
        if (Kind == SC_MOVE) {
            OffsetRect(&R, DX, DY);
        } else {
            bool Left = Edge == 1 || Edge == 4 || Edge == 7, Right = Edge == 2 || Edge == 5 || Edge == 8;
            bool Top = Edge == 3 || Edge == 4 || Edge == 5, Bottom = Edge == 6 || Edge == 7 || Edge == 8;
            MINMAXINFO MM{};
            SendMessageA(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MM));
            // The dragged side stops at the smallest width while the other stays put. With sides
            // 100 and 500 and a minimum of 120, a shift of 400 gives the smaller of 500 and 380,
            // so the left side stops at 380.
            if (Left) R.Left = std::min(R.Left + DX, R.Right - MM.ptMinTrackSize.X);
            if (Right) R.Right = std::max(R.Right + DX, R.Left + MM.ptMinTrackSize.X);
            if (Top) R.Top = std::min(R.Top + DY, R.Bottom - MM.ptMinTrackSize.Y);
            if (Bottom) R.Bottom = std::max(R.Bottom + DY, R.Top + MM.ptMinTrackSize.Y);
        }
        if (!IsWindow(Wnd)) return;
        SetWindowPos(Wnd, nullptr, R.Left, R.Top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (IsWindow(Wnd)) {
        if (GetCapture() == Wnd) ReleaseCapture();
        SendMessageA(Wnd, WM_EXITSIZEMOVE, 0, 0);
    }
}
} // namespace

// ---------------------------------------------------------- DefWindowProc
LRESULT DefWindowProcA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Gives the standard behaviour for messages a window does not handle itself. Much of it is
    // done by sending further messages, such as WM_SIZE, WM_CLOSE or WM_CONTEXTMENU, so that a
    // window can step in at the level it needs.
    TWindow* W = Find(Wnd);
    if (!W) return 0;
    switch (Msg) {
    case WM_NCCREATE:
        // Anything but zero lets CreateWindowExA go on.
        return TRUE;
    case WM_NCCALCSIZE: {
        auto* P = reinterpret_cast<NCCALCSIZE_PARAMS*>(LParam);
        if (!P) return 0;
        TRect R = P->rgrc[0];
        // Worked out from a rectangle at (0, 0) and then moved back, so the answer is in the same
        // coordinates as the question.
        TRect C = DefaultClient(W, {0, 0, R.Width(), R.Height()});
        P->rgrc[0] = {R.Left + C.Left, R.Top + C.Top, R.Left + C.Right, R.Top + C.Bottom};
        return 0;
    }
    case WM_NCHITTEST: {
        TPoint P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        TPoint O = ScreenOrigin(W);
        TPoint L{P.X - O.X, P.Y - O.Y};
        if (L.X < 0 || L.Y < 0 || L.X >= W->Rect.Width() || L.Y >= W->Rect.Height()) return HTNOWHERE;
        if (PtInRect(&W->Client, L)) return HTCLIENT;
        TRect C = W->Client;
        if ((W->Style & WS_VSCROLL) && L.X >= C.Right && L.Y >= C.Top && L.Y < C.Bottom) return HTVSCROLL;
        if ((W->Style & WS_HSCROLL) && L.Y >= C.Bottom && L.X >= C.Left && L.X < C.Right) return HTHSCROLL;
        int B = BorderWidth(W->Style, W->ExStyle);
        if (W->Style & WS_THICKFRAME) {
            bool Left = L.X < B, Right = L.X >= W->Rect.Width() - B, Top = L.Y < B,
                 Bottom = L.Y >= W->Rect.Height() - B;
            // Corners are tested before sides, because a point in a corner lies on two sides at
            // once and would otherwise never count as a corner.
            if (Top && Left) return HTTOPLEFT;
            if (Top && Right) return HTTOPRIGHT;
            if (Bottom && Left) return HTBOTTOMLEFT;
            if (Bottom && Right) return HTBOTTOMRIGHT;
            if (Left) return HTLEFT;
            if (Right) return HTRIGHT;
            if (Top) return HTTOP;
            if (Bottom) return HTBOTTOM;
        }
        if (CaptionHeight(W->Style, W->ExStyle) && L.Y >= B && L.Y < B + CaptionHeight(W->Style, W->ExStyle))
            return HTCAPTION;
        return HTBORDER;
    }
    case WM_ERASEBKGND: {
        HBRUSH Brush = W->Class->Cls.hbrBackground;
        // Zero tells the sender that nothing was erased, and BeginPaint passes that on in fErase.
        if (!Brush) return 0;
        TRect R{0, 0, W->Client.Width(), W->Client.Height()};
        FillRect(reinterpret_cast<HDC>(WParam), &R, Brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT PS;
        // Painting nothing still empties the update region. Without this pair the same WM_PAINT
        // would come back for ever.
        BeginPaint(Wnd, &PS);
        EndPaint(Wnd, &PS);
        return 0;
    }
    case WM_PRINT: {
        HDC DC = reinterpret_cast<HDC>(WParam);
        if ((LParam & PRF_CHECKVISIBLE) && !IsWindowVisible(Wnd)) return 0;
        if (LParam & PRF_NONCLIENT) SendMessageA(Wnd, WM_NCPAINT, 1, 0);
        if (LParam & PRF_ERASEBKGND) SendMessageA(Wnd, WM_ERASEBKGND, WParam, 0);
        if (LParam & PRF_CLIENT) SendMessageA(Wnd, WM_PRINTCLIENT, WParam, LParam);
        if ((LParam & PRF_CHILDREN) && (W = Find(Wnd)))
            for (auto It = W->Children.rbegin(); It != W->Children.rend(); ++It) {
                TWindow* C = Find(*It);
                if (!C || !(C->Style & WS_VISIBLE)) continue;
                int Saved = SaveDC(DC);
                OffsetWindowOrgEx(DC, -(C->Rect.Left), -(C->Rect.Top), nullptr);
                SendMessageA(*It, WM_PRINT, WParam, LParam | PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
                RestoreDC(DC, Saved);
            }
        return 0;
    }
    case WM_SETCURSOR: {
        // Parents are asked first, from the top down, and the first to return TRUE settles the
        // cursor for the windows below it.
        if (W->Parent && SendMessageA(W->Parent, WM_SETCURSOR, WParam, LParam)) return TRUE;
        if (LOWORD(static_cast<DWORD_PTR>(LParam)) == HTCLIENT && (W = Find(Wnd)) && W->Class->Cls.hCursor)
            SetCursor(W->Class->Cls.hCursor);
        else if (LOWORD(static_cast<DWORD_PTR>(LParam)) != HTCLIENT)
            SetCursor(IDC_ARROW);
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if (W->Parent) {
            LRESULT R = SendMessageA(W->Parent, WM_MOUSEACTIVATE, WParam, LParam);
            if (R) return R;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // A window activated while minimized, shown by the high word, does not take the focus.
        if (LOWORD(WParam) != WA_INACTIVE && !HIWORD(WParam)) SetFocus(Wnd);
        return 0;
    case WM_NCACTIVATE:
        // The caption changes colour at once.
        if ((W->Style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(Wnd)) {
            W->ActiveLook = WParam != 0;
            SendMessageA(Wnd, WM_NCPAINT, 1, 0);
        }
        return TRUE;
    case WM_NCPAINT:
        PaintFrame(Wnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(Wnd);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_GETTEXT: {
        auto* Buffer = reinterpret_cast<char*>(LParam);
        if (!Buffer || WParam == 0) return 0;
        // WParam counts the terminator as well, so one character fewer is copied.
        std::size_t N = std::min<std::size_t>(WParam - 1, W->Text.size());
        std::memcpy(Buffer, W->Text.data(), N);
        Buffer[N] = 0;
        return static_cast<LRESULT>(N);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(W->Text.size());
    case WM_SETTEXT:
        W->Text = LParam ? reinterpret_cast<const char*>(LParam) : "";
        if (W->Surface) Backend()->WindowTitle(Wnd, W->Text);
        if ((W->Style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(Wnd))
            SendMessageA(Wnd, WM_NCPAINT, 1, 0);
        return TRUE;
    case WM_RBUTTONUP: {
        TPoint P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        ClientToScreen(Wnd, &P);
        SendMessageA(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd), PointToLParam(P.X, P.Y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // Passed up to the parent, so a form can handle the wheel or a context menu for controls
        // that do not.
        if (W->Parent) return SendMessageA(W->Parent, Msg, WParam, LParam);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* WP = reinterpret_cast<WINDOWPOS*>(LParam);
        if (!WP) return 0;
        // WM_MOVE and WM_SIZE are made here. A window that handles WM_WINDOWPOSCHANGED itself
        // without calling the default gets neither of them.
        if (!(WP->flags & SWP_NOMOVE))
            SendMessageA(Wnd, WM_MOVE, 0,
                         PointToLParam(W->Rect.Left + W->Client.Left, W->Rect.Top + W->Client.Top));
        if (!(W = Find(Wnd))) return 0;
        if (!(WP->flags & SWP_NOSIZE) || (WP->flags & SWP_FRAMECHANGED)) {
            WPARAM Kind = W->ShowState == SW_SHOWMAXIMIZED   ? SIZE_MAXIMIZED
                          : W->ShowState == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                                             : SIZE_RESTORED;
            SendMessageA(
                Wnd, WM_SIZE, Kind,
                MAKELPARAM(static_cast<WORD>(W->Client.Width()), static_cast<WORD>(W->Client.Height())));
        }
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* MM = reinterpret_cast<MINMAXINFO*>(LParam);
        if (!MM) return 0;
        TRect Work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &Work, 0);
        MM->ptMaxSize = {Work.Width(), Work.Height()};
        MM->ptMaxPosition = {Work.Left, Work.Top};
        MM->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        MM->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits carry the detail of a command, such as the edge of SC_SIZE, and must
        // be masked off before comparing.
        switch (WParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(Wnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(Wnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(Wnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(Wnd, SW_RESTORE);
            return 0;
        case SC_MOVE:
        case SC_SIZE:
            MoveSizeLoop(Wnd, static_cast<UINT>(WParam & 0xFFF0), static_cast<int>(WParam & 0xF));
            return 0;
        default:
            return 0;
        }
    case WM_SYSKEYDOWN:
        // Bit 29 says that Alt is held. Alt+F4 closes the root window, whichever child has the
        // focus.
        if (WParam == VK_F4 && (LParam & (1 << 29)))
            SendMessageA(Root(W)->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_CANCELMODE:
        if (CaptureWnd == Wnd) ReleaseCapture();
        return 0;
    case WM_SETREDRAW:
        W->Redraw = WParam != 0;
        return 0;
    case WM_NCLBUTTONDOWN:
        // The caption moves the window and the borders size it, also for a
        // borderless window whose WM_NCHITTEST answers so.
        if (WParam == HTCLOSE) SendMessageA(Wnd, WM_SYSCOMMAND, SC_CLOSE, LParam);
        if (WParam == HTCAPTION) SendMessageA(Wnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, LParam);
        // The hit codes from HTLEFT to HTBOTTOMRIGHT run in the same order as the edges of
        // MoveSizeLoop. HTLEFT is 10 and gives 1; HTBOTTOMRIGHT is 17 and gives 8.
        if (WParam >= static_cast<WPARAM>(HTLEFT) && WParam <= static_cast<WPARAM>(HTBOTTOMRIGHT))
            SendMessageA(Wnd, WM_SYSCOMMAND, SC_SIZE | (WParam - HTLEFT + 1), LParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (WParam == HTCAPTION && (W->Style & WS_MAXIMIZEBOX))
            SendMessageA(Wnd, WM_SYSCOMMAND, IsZoomed(Wnd) ? SC_RESTORE : SC_MAXIMIZE, LParam);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- headless
namespace {
UINT ButtonMessage(TInjectedButton B, bool Down) {
    switch (B) {
    case TInjectedButton::Left:
        return Down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case TInjectedButton::Right:
        return Down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case TInjectedButton::Middle:
        return Down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return 0;
}
int ButtonVk(TInjectedButton B) {
    return B == TInjectedButton::Left ? VK_LBUTTON : B == TInjectedButton::Right ? VK_RBUTTON : VK_MBUTTON;
}
WPARAM MouseKeys() {
    // Reads the live state, because the message is being made now and KeyState still lags behind
    // the queue.
    WPARAM K = 0;
    if (AsyncKeyState[VK_LBUTTON] & 0x80) K |= MK_LBUTTON;
    if (AsyncKeyState[VK_RBUTTON] & 0x80) K |= MK_RBUTTON;
    if (AsyncKeyState[VK_MBUTTON] & 0x80) K |= MK_MBUTTON;
    if (AsyncKeyState[VK_SHIFT] & 0x80) K |= MK_SHIFT;
    if (AsyncKeyState[VK_CONTROL] & 0x80) K |= MK_CONTROL;
    return K;
}

void PostMouse(UINT ClientMsg, int X, int Y, WPARAM Extra) {
    TPoint Screen{X, Y};
    // Finds the window for a mouse event, handles leaving, activation, the cursor and double
    // clicks, and queues the message. With a capture its holder gets everything as client
    // messages, without a hit test.
    HWND Target = CaptureWnd ? CaptureWnd : WindowFromPoint(Screen);
    if (TrackLeaveWnd && Target != TrackLeaveWnd) {
        PostMessageA(TrackLeaveWnd, WM_MOUSELEAVE, 0, 0);
        TrackLeaveWnd = nullptr;
    }
    if (!Target) return;
    LRESULT Hit = HTCLIENT;
    if (!CaptureWnd) Hit = SendMessageA(Target, WM_NCHITTEST, 0, PointToLParam(X, Y));
    if (!IsWindow(Target)) return;
    bool IsDown = ClientMsg == WM_LBUTTONDOWN || ClientMsg == WM_RBUTTONDOWN || ClientMsg == WM_MBUTTONDOWN;
    if (IsDown && !CaptureWnd) {
        HWND Top = GetAncestor(Target, GA_ROOT);
        if (Top != ActiveWnd && !(Find(Top)->ExStyle & WS_EX_NOACTIVATE)) {
            LRESULT MA = SendMessageA(Target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Top),
                                      MAKELPARAM(static_cast<WORD>(Hit), static_cast<WORD>(ClientMsg)));
            if (MA == MA_ACTIVATE || MA == MA_ACTIVATEANDEAT) SendActivation(Top, true);
            // The answers ending in EAT use the click up for activation alone: the press is not
            // queued.
            if (MA == MA_ACTIVATEANDEAT || MA == MA_NOACTIVATEANDEAT) return;
        }
    }
    if (!IsWindow(Target)) return;
    if (!CaptureWnd)
        SendMessageA(Target, WM_SETCURSOR, reinterpret_cast<WPARAM>(Target),
                     MAKELPARAM(static_cast<WORD>(Hit), static_cast<WORD>(ClientMsg)));
    if (!IsWindow(Target)) return;
    UINT Msg = ClientMsg;
    // Double clicks: a second press of the same button on the same window,
    // soon enough and near enough, on a class that asks for them.
    if (IsDown) {
        DWORD Now = GetTickCount();
        // The metrics give the whole width and height of the area, so half of it is allowed to
        // each side of the first press.
        int CX = GetSystemMetrics(SM_CXDOUBLECLK) / 2, CY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        bool Double = LastClick.Valid && LastClick.Wnd == Target && LastClick.Button == ClientMsg &&
                      Now - LastClick.Time <= GetDoubleClickTime() && std::abs(X - LastClick.Pos.X) <= CX &&
                      std::abs(Y - LastClick.Pos.Y) <= CY;
        // Outside the client area double clicks are always made, which is how a double click on
        // the caption maximizes a window of any class.
        bool Wants = (Find(Target)->Class->Cls.style & CS_DBLCLKS) || Hit != HTCLIENT;
        if (Double && Wants) {
            // Each double-click message is 2 above its press: WM_LBUTTONDOWN is 0x201 and
            // WM_LBUTTONDBLCLK 0x203. The stored press is used up, so a third quick press counts
            // as a single one again.
            Msg = ClientMsg + 2;
            LastClick.Valid = false;
        } else {
            LastClick = {Target, ClientMsg, Now, Screen, true};
        }
    }
    MSG M = MakeMsg(Target, Msg, 0, 0);
    M.pt = Screen;
    if (Hit == HTCLIENT || CaptureWnd) {
        TPoint P = Screen;
        ScreenToClient(Target, &P);
        M.wParam = MouseKeys() | Extra;
        M.lParam = PointToLParam(P.X, P.Y);
    } else {
        // Client and non-client messages lie a fixed distance apart, 0x200 - 0xA0 = 0x160, so
        // 0x201 becomes 0xA1, WM_NCLBUTTONDOWN. These messages carry the hit code and screen
        // coordinates, not the keys and client coordinates.
        M.message = Msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        M.wParam = static_cast<WPARAM>(Hit);
        M.lParam = PointToLParam(X, Y);
    }
    PostInternal(M);
}
} // namespace

void InjectMouseMove(int X, int Y) {
    InitOnce();
    CursorPos = {X, Y};
    PostMouse(WM_MOUSEMOVE, X, Y, 0);
}

void InjectMouseButton(TInjectedButton Button, bool Down, int X, int Y) {
    InitOnce();
    CursorPos = {X, Y};
    int Vk = ButtonVk(Button);
    // Updated before the message is made, so a press already lists its own button among the keys
    // held and a release no longer does.
    if (Down)
        AsyncKeyState[Vk] |= 0x80;
    else
        AsyncKeyState[Vk] &= static_cast<BYTE>(~0x80);
    PostMouse(ButtonMessage(Button, Down), X, Y, 0);
}

void InjectMouseWheel(int Delta, int X, int Y) {
    InitOnce();
    CursorPos = {X, Y};
    // The wheel goes to the focus window, not to the one under the mouse, which is used only when
    // there is neither focus nor active window. The position is in screen coordinates.
    HWND Target = FocusWnd ? FocusWnd : ActiveWnd;
    if (!Target) Target = WindowFromPoint({X, Y});
    if (!Target) return;
    MSG M = MakeMsg(Target, WM_MOUSEWHEEL,
                    MAKEWPARAM(static_cast<WORD>(MouseKeys()), static_cast<WORD>(static_cast<SHORT>(Delta))),
                    PointToLParam(X, Y));
    PostInternal(M);
}

void InjectAppFocus(bool Gained) {
    InitOnce();
    if (!Gained) {
        // A second loss in a row is ignored, so AppLastActive keeps the window that was really
        // active.
        if (!ActiveWnd) return;
        AppLastActive = ActiveWnd;
        SendActivation(nullptr, false);
        return;
    }
    if (ActiveWnd) return;
    HWND Last = AppLastActive;
    AppLastActive = nullptr;
    TWindow* W = Last ? Find(Last) : nullptr;
    // The remembered window may have been closed, hidden or disabled in the meantime; another one
    // is then looked for.
    if (W && !W->Destroying && (W->Style & WS_VISIBLE) && !(W->Style & WS_DISABLED))
        SendActivation(Last, false);
    else
        ActivateOther(nullptr);
}

void InjectKey(WORD Vk, bool Down) {
    InitOnce();
    bool WasDown = AsyncKeyState[Vk & 0xFF] & 0x80;
    if (Down)
        AsyncKeyState[Vk & 0xFF] |= 0x80;
    else
        AsyncKeyState[Vk & 0xFF] &= static_cast<BYTE>(~0x80);
    // The live key state is already updated at this point, so keys held while no window takes
    // input are still known afterwards.
    if (!KeyboardTargetNow()) return;
    bool Alt = AsyncKeyState[VK_MENU] & 0x80;
    bool Ctrl = AsyncKeyState[VK_CONTROL] & 0x80;
    // Alt combinations, Alt itself and F10 are system keys. Ctrl together with Alt is not, so
    // those keys arrive as ordinary ones.
    bool Sys = (Alt && !Ctrl) || Vk == VK_F10 || (Vk == VK_MENU);
    UINT Msg = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
    // Packs the key data: repeat count 1 in the low word and the virtual key from bit 16. Pressing
    // 'A' (0x41) gives 0x00410001, its auto-repeat 0x40410001 and its release 0xC0410001.
    LPARAM L = 1 | ((Vk & 0xFF) << 16);
    if (Alt) L |= 1 << 29;
    if (Down ? WasDown : true) L |= 1 << 30;
    if (!Down) L |= static_cast<LPARAM>(1u << 31);
    PostInternal(MakeMsg(KeyboardTarget, Msg, Vk, static_cast<LPARAM>(static_cast<DWORD>(L))));
}

COLORREF GetWindowPixel(HWND Wnd, int ClientX, int ClientY) {
    TWindow* W = Find(Wnd);
    if (!W) return CLR_INVALID;
    TPoint Origin;
    // Reads the shared surface, so where a sibling or child has painted over Wnd the colour is
    // theirs. Points outside the client area give CLR_INVALID.
    TSurface* S = SurfaceOf(W, Origin, false);
    if (!S || ClientX < 0 || ClientY < 0 || ClientX >= W->Client.Width() || ClientY >= W->Client.Height())
        return CLR_INVALID;
    int X = ClientX + Origin.X, Y = ClientY + Origin.Y;
    if (!S->Inside(X, Y)) return CLR_INVALID;
    return PixelToColor(S->Row(Y)[X]);
}

int PumpMessages() {
    int Count = 0;
    MSG M;
    // The limit ends the run when handling messages keeps making new ones, as a window does that
    // never validates its update region.
    for (int Guard = 0; Guard < 100000; ++Guard) {
        // Looks before taking, so a quit request stays pending for the loop that has to end on it.
        if (!PeekMessageA(&M, nullptr, 0, 0, PM_NOREMOVE)) break;
        if (M.message == WM_QUIT) break;
        if (!PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) break;
        TranslateMessage(&M);
        DispatchMessageA(&M);
        ++Count;
    }
    return Count;
}

void ResetWindowSystem() {
    // The windows are destroyed the normal way first, so their procedures get the closing
    // messages, and the remaining state is cleared after that. Registered classes, message numbers
    // and the backend are kept.
    std::vector<HWND> List = TopLevels;
    for (HWND H : List)
        if (IsWindow(H)) DestroyWindow(H);
    {
        std::lock_guard<std::mutex> Lock(MapLock);
        Windows.clear();
    }
    TopLevels.clear();
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        Queue.clear();
        QuitPending = false;
    }
    Timers.clear();
    Hooks.clear();
    ActiveWnd = FocusWnd = CaptureWnd = TrackLeaveWnd = AppLastActive = nullptr;
    AppActive = false;
    std::memset(KeyState, 0, sizeof(KeyState));
    std::memset(AsyncKeyState, 0, sizeof(AsyncKeyState));
    LastClick = {};
    Caret = TCaret{};
    CursorPos = {0, 0};
}

// ----------------------------------------------------------------- backends
bool TWinBackend::ReadPixels(HWND, const TSurface& Own, std::vector<std::uint32_t>& Pixels, int& Width,
                             int& Height) {
    Width = Own.Width;
    Height = Own.Height;
    Pixels.resize(static_cast<std::size_t>(Width) * Height);
    // Copies row by row without gaps, so the pixel (X, Y) lies at Y * Width + X. The top byte is
    // set to 0xFF, which makes every pixel opaque: 0x00123456 becomes 0xFF123456.
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Pixels[static_cast<std::size_t>(Y) * Width + X] = Own.Row(Y)[X] | 0xFF000000u;
    return true;
}

TWinBackend* GetWinBackend() {
    return Backend();
}

bool UseX11Backend(const char* DisplayName) {
    TWinBackend* B = CreateX11Backend(DisplayName);
    // On failure the present backend stays in use. Windows that already exist are not announced to
    // a new one, so the choice has to come before the first window.
    if (!B) return false;
    BackendHolder.reset(B);
    return true;
}

void UseHeadlessBackend() {
    BackendHolder = std::make_unique<TWinBackend>();
}

bool IsX11Backend() {
    return Backend()->IsNative();
}

void ChooseWinBackend() {
    const char* Headless = std::getenv("KELDRO_HEADLESS");
    const char* Display = std::getenv("DISPLAY");
    // The native display is used only if DISPLAY has a value and KELDRO_HEADLESS does not forbid
    // it. That variable forbids it with any value except an empty one or "0".
    if (Display && *Display && !(Headless && *Headless && std::strcmp(Headless, "0") != 0))
        UseX11Backend(Display);
}

bool ReadWindowPixels(HWND Wnd, std::vector<std::uint32_t>& Pixels, int& Width, int& Height) {
    TWindow* W = Find(Wnd);
    TWindow* R = W ? Root(W) : nullptr;
    if (!R || !R->Surface) return false;
    // Pixels and size are those of the whole top-level window, even when Wnd is a child in it.
    return Backend()->ReadPixels(R->Handle, *R->Surface, Pixels, Width, Height);
}

unsigned long GetNativeWindowHandle(HWND Wnd) {
    TWindow* W = Find(Wnd);
    TWindow* R = W ? Root(W) : nullptr;
    // Only top-level windows are known to the backend, so a child gives the native handle of its
    // root. An unknown window gives 0.
    return R ? Backend()->NativeHandle(R->Handle) : 0;
}
