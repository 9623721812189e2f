// The window tree: window classes, creation and destruction with their
// message order, window longs, parents, owners and relations, enumeration,
// window text.
#include "platform/win/Windows.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Backend.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

using namespace WinImpl;

namespace {

// A function-local static, so a class can be registered before this file's globals are built.
// Entries of a std::map keep their address while others come and go: each window's Class pointer,
// and the name pointers stored inside an entry, rely on that.
std::map<std::string, TWndClass>& Classes() {
    static std::map<std::string, TWndClass> C;
    return C;
}
// Other threads ask IsWindow under MapLock.
std::unordered_map<std::uintptr_t, std::unique_ptr<TWindow>> Windows;
// Taken around each insertion into and removal from Windows. The main thread looks windows up
// without it, which holds only while the map is changed on that thread alone.
std::mutex MapLock;
// Handles step by 8 (0x20000, 0x20008, ...) and are not handed out again after a window dies, so a
// stale handle fails the lookup instead of reaching a newer window.
std::uintptr_t NextWindow = 0x20000;

// Class names compare without case.
std::string ClassKey(const char* Name) {
    return LowerCase(Name ? Name : "");
}

// The window's surface goes: the DCs drawing on it first stop doing so.
void DropSurface(TWindow& W) {
    if (!W.Surface) return;
    GdiSurfaceGone(W.Surface.get());
    W.Surface.reset();
}

} // namespace

// Erasing a window from the map is therefore enough to detach the DCs that still draw on its
// surface.
WinImpl::TWindow::~TWindow() {
    DropSurface(*this);
}

// Windows without a parent, message-only ones included, front of the list on top. Children lists
// use the same order.
std::vector<HWND> WinImpl::TopLevels;

// Takes no lock and leaves the last error alone. The pointer lives only until the window is
// erased, and a message handler can do that, so code here looks the handle up again after sending.
TWindow* WinImpl::Find(HWND Wnd) {
    auto It = Windows.find(reinterpret_cast<std::uintptr_t>(Wnd));
    return It == Windows.end() ? nullptr : It->second.get();
}

TWindow* WinImpl::Valid(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return W;
}

// Follows parents, not owners. Yields null for a null W or when a parent handle no longer
// resolves.
TWindow* WinImpl::Root(TWindow* W) {
    while (W && W->Parent)
        W = Find(W->Parent);
    return W;
}

// Client is relative to the window's own rectangle, and a child's Rect to its parent's client
// area, so this and ScreenOrigin call each other up the chain. With a top-level at (100,100) whose
// client starts at (4,24), a child at (10,20) has its screen origin at (114,144).
TPoint WinImpl::ClientScreenOrigin(const TWindow* W) {
    TPoint P = ScreenOrigin(W);
    return {P.X + W->Client.Left, P.Y + W->Client.Top};
}
TPoint WinImpl::ScreenOrigin(const TWindow* W) {
    if (!W->Parent) return W->Rect.TopLeft();
    TPoint P = ClientScreenOrigin(Find(W->Parent));
    return {P.X + W->Rect.Left, P.Y + W->Rect.Top};
}

// One hidden ancestor is enough for false. A null W counts as visible.
bool WinImpl::IsVisibleChain(const TWindow* W) {
    for (; W; W = W->Parent ? Find(W->Parent) : nullptr)
        if (!(W->Style & WS_VISIBLE)) return false;
    return true;
}

// Hands out the live list, not a copy: creating, destroying or reparenting a window can invalidate
// iterators into it. Ask before changing W->Parent, or the wrong list comes back.
std::vector<HWND>& WinImpl::Siblings(TWindow* W) {
    if (W->Parent) return Find(W->Parent)->Children;
    return TopLevels;
}

// Parent before children, so the first entry is W itself; EnumChildWindows counts on that to skip
// it.
void WinImpl::CollectTree(TWindow* W, std::vector<HWND>& Out) {
    Out.push_back(W->Handle);
    for (HWND C : W->Children)
        if (TWindow* Child = Find(C)) CollectTree(Child, Out);
}

// A window counts as part of its own tree, unlike in IsChild.
bool WinImpl::InTree(HWND Root, HWND Wnd) {
    for (TWindow* W = Find(Wnd); W; W = W->Parent ? Find(W->Parent) : nullptr)
        if (W->Handle == Root) return true;
    return false;
}

// Drops everything at once: no destroy messages are sent and the backend is not told.
void WinImpl::ForgetAllWindows() {
    {
        std::lock_guard<std::mutex> Lock(MapLock);
        Windows.clear();
    }
    TopLevels.clear();
}

// ---------------------------------------------------------------- classes
ATOM RegisterClassA(const WNDCLASSA* Class) {
    if (!Class || !Class->lpszClassName) return 0;
    std::string Key = ClassKey(Class->lpszClassName);
    if (Classes().count(Key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    static ATOM NextAtom = 0xC100;
    TWndClass& C = Classes()[Key];
    C.Cls = *Class;
    C.Name = Class->lpszClassName;
    // The caller's strings may be gone after the call, so the stored structure is pointed at the
    // entry's own copies.
    C.Cls.lpszClassName = C.Name.c_str();
    if (Class->lpszMenuName) {
        C.MenuName = Class->lpszMenuName;
        C.Cls.lpszMenuName = C.MenuName.c_str();
    }
    C.Atom = NextAtom++;
    return C.Atom;
}

BOOL UnregisterClassA(LPCSTR ClassName, HINSTANCE) {
    std::string Key = ClassKey(ClassName);
    auto It = Classes().find(Key);
    if (It == Classes().end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows hold a pointer to their class entry, so a class still in use must stay.
    for (auto& [H, W] : Windows)
        if (W->Class == &It->second) return FALSE;
    Classes().erase(It);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR ClassName, WNDCLASSA* Class) {
    InitOnce();
    auto It = Classes().find(ClassKey(ClassName));
    if (It == Classes().end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The name pointers in the copy still refer to the registered entry and end with it.
    if (Class) *Class = It->second.Cls;
    return TRUE;
}

int GetClassNameA(HWND Wnd, LPSTR Buffer, int MaxCount) {
    TWindow* W = Valid(Wnd);
    if (!W || !Buffer || MaxCount <= 0) return 0;
    // Leaves room for the terminator: with MaxCount 5 the name "TButton" is cut to "TBut" and 4 is
    // returned.
    int N = std::min<int>(MaxCount - 1, static_cast<int>(W->Class->Name.size()));
    std::memcpy(Buffer, W->Class->Name.data(), N);
    Buffer[N] = 0;
    return N;
}

// Zero can be a stored value, an unsupported index or a bad handle; only the last sets an error
// here.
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

// The entry is shared, so a change reaches every window of the class, not just Wnd.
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
    InitOnce();
    auto It = Classes().find(ClassKey(ClassName));
    if (It == Classes().end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // HWND_MESSAGE is a marker, not a window, and must be cleared before the parent lookup. What
    // results sits among the top-levels but gets no surface.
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
    // Visibility is held back until the creation messages have gone through; the requested
    // WS_VISIBLE is acted on at the end.
    W->Style = Style & ~WS_VISIBLE;
    W->ExStyle = ExStyle;
    W->MessageOnly = MessageOnly;
    W->Instance = Instance;
    W->Text = WindowName ? WindowName : "";
    W->Extra.assign(std::max(0, It->second.Cls.cbWndExtra), 0);
    // For a child, the Menu argument carries its control id. Otherwise a given parent becomes the
    // owner, raised to its root: passing a button makes the form that holds it the owner.
    if (Style & WS_CHILD) {
        W->Parent = Parent;
        W->Id = reinterpret_cast<LONG_PTR>(Menu);
    } else if (ParentW) {
        W->Owner = Root(ParentW)->Handle;
    }
    if (X == CW_USEDEFAULT) X = (Style & WS_CHILD) ? 0 : 100, Y = (Y == CW_USEDEFAULT) ? 100 : Y;
    if (Y == CW_USEDEFAULT) Y = 100;
    if (Width == CW_USEDEFAULT) Width = 400, Height = (Height == CW_USEDEFAULT) ? 300 : Height;
    if (Height == CW_USEDEFAULT) Height = 300;
    // The CW_USEDEFAULT markers have to be replaced by now, as the right and bottom edges are
    // sums. Negative sizes become zero: X 10 with Width -5 gives a right edge of 10.
    W->Rect = {X, Y, X + std::max(0, Width), Y + std::max(0, Height)};
    W->NormalRect = W->Rect;
    HWND H;
    {
        std::lock_guard<std::mutex> Lock(MapLock);
        H = reinterpret_cast<HWND>(NextWindow);
        NextWindow += 8;
        W->Handle = H;
        // Only top-level windows that are not message-only own pixels. Elsewhere a non-null
        // Surface serves as the test for whether the backend has a window to be told about.
        if (!W->Parent && !MessageOnly) {
            W->Surface = std::make_unique<TSurface>();
            W->Surface->Allocate(W->Rect.Width(), W->Rect.Height(), ColorToPixel(GetSysColor(COLOR_WINDOW)));
            // The whole surface is marked as not yet presented, since the backend has seen none of
            // it.
            W->Unpresented = TRect{0, 0, W->Surface->Width, W->Surface->Height};
        }
        Windows[reinterpret_cast<std::uintptr_t>(H)] = std::move(W);
    }
    // W was moved into the map and is null from here on.
    TWindow* Wp = Find(H);
    // Creation comes before the owner call, because a backend such as the X11 one finds its window
    // by handle and ignores an unknown one.
    if (Wp->Surface) Backend()->WindowCreated(H, Wp->Rect, Wp->Style, Wp->ExStyle, Wp->Text);
    if (Wp->Surface && Wp->Owner) Backend()->WindowOwner(H, Wp->Owner);
    if (Wp->Parent) {
        ParentW->Children.insert(ParentW->Children.begin(), H);
    } else {
        // Above the other windows of its band (top-most or not).
        auto Pos = TopLevels.begin();
        // With two top-most windows followed by a plain one, a new plain window goes in at index
        // 2, above the plain one; a new top-most window goes in at index 0.
        if (!(ExStyle & WS_EX_TOPMOST))
            while (Pos != TopLevels.end() && Find(*Pos) && (Find(*Pos)->ExStyle & WS_EX_TOPMOST))
                ++Pos;
        TopLevels.insert(Pos, H);
        // Owned by a top-most window: above it all the same.
        KeepOwnedAbove();
    }
    // A provisional client area for the handlers of the first messages; CalcClient works it out
    // again after WM_NCCREATE.
    Wp->Client = DefaultClient(Wp, {0, 0, Wp->Rect.Width(), Wp->Rect.Height()});

    // Handlers see the resolved position and size, but the style as requested, WS_VISIBLE
    // included.
    CREATESTRUCTA CS{Param,      Instance,  Menu,   Parent, Height, Width, Y, X, static_cast<LONG>(Style),
                     WindowName, ClassName, ExStyle};
    if (!(Style & WS_CHILD)) {
        MINMAXINFO MM{};
        SendMessageA(H, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MM));
    }
    // Any handler may destroy the window, which leaves Wp dangling. Hence the check by handle
    // after each message, and the fresh Find before Wp is used again.
    if (!IsWindow(H)) return nullptr;
    // Zero refuses the window here, while WM_CREATE refuses with -1. Either way DestroyWindow runs
    // the full teardown, so the handler still gets WM_DESTROY and WM_NCDESTROY.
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
    // Reports the client area's corner, not the window's: a Rect at (100,100) with the client at
    // (4,24) is sent as (104,124).
    SendMessageA(H, WM_MOVE, 0,
                 PointToLParam(Wp->Rect.Left + Wp->Client.Left, Wp->Rect.Top + Wp->Client.Top));
    if (!(Wp = Find(H))) return nullptr;
    if (Wp->Parent && !(ExStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageA(Wp->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(Wp->Id)),
                     reinterpret_cast<LPARAM>(H));
    if (!(Wp = Find(H))) return nullptr;
    if (Style & WS_VISIBLE) {
        // A child only needs the flag and a repaint. A top-level goes through ShowWindow, without
        // activation if WS_EX_NOACTIVATE asks for that.
        if (Wp->Parent) {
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
    // The main thread skips the lock, so the check also works there while MapLock is held.
    if (IsMainThread()) return Find(Wnd) != nullptr;
    std::lock_guard<std::mutex> Lock(MapLock);
    return Find(Wnd) != nullptr;
}

namespace {
// WM_DESTROY goes from the parent down, WM_NCDESTROY in SendNcDestroy from the children up. Both
// walk a copy of the child list, as handlers may change the original.
void SendDestroy(HWND H) {
    TWindow* W = Find(H);
    if (!W) return;
    SendMessageA(H, WM_DESTROY, 0, 0);
    if (!(W = Find(H))) return;
    std::vector<HWND> Children = W->Children;
    for (HWND C : Children)
        SendDestroy(C);
}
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
    // A handler that calls DestroyWindow again during teardown ends here, so the sequence is not
    // started twice. The flag is set before the first message for that reason.
    if (W->Destroying) return TRUE;
    W->Destroying = true;
    // Owned windows go first.
    std::vector<HWND> Owned;
    // Collected first, because each destruction removes entries from TopLevels.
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
    // Activation, focus and capture leave the tree while its windows still exist and can be found.
    if (ActiveWnd == Wnd) ActivateOther(Wnd);
    if (FocusWnd && InTree(Wnd, FocusWnd)) FocusWnd = nullptr;
    if (CaptureWnd && InTree(Wnd, CaptureWnd)) ReleaseCapture();
    if (TrackLeaveWnd && InTree(Wnd, TrackLeaveWnd)) TrackLeaveWnd = nullptr;
    SendDestroy(Wnd);
    SendNcDestroy(Wnd);
    if (!(W = Find(Wnd))) return TRUE;
    // Gathered only after the messages, since handlers may have added or removed children
    // meanwhile.
    std::vector<HWND> Tree;
    CollectTree(W, Tree);
    // Thread timers have no window and are kept.
    Timers.erase(
        std::remove_if(Timers.begin(), Timers.end(),
                       [&](const TTimer& T) { return T.Wnd && std::count(Tree.begin(), Tree.end(), T.Wnd); }),
        Timers.end());
    auto& Sib = Siblings(W);
    Sib.erase(std::remove(Sib.begin(), Sib.end(), Wnd), Sib.end());
    if (Caret.Wnd && std::count(Tree.begin(), Tree.end(), Caret.Wnd)) Caret = TCaret{};
    // Checked a second time: a handler may have activated a window of the tree during the
    // teardown.
    if (ActiveWnd && std::count(Tree.begin(), Tree.end(), ActiveWnd)) ActiveWnd = nullptr;
    // Must precede the erase, which frees the surface: the X11 backend keeps a pointer to it until
    // this call.
    if (W->Surface) Backend()->WindowDestroyed(Wnd);
    // Locked only now that no more messages are sent. The mutex is not recursive, so a handler
    // creating a window under it would lock it twice.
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
        // A parent takes precedence over an owner.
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
        // The whole value must fit: with 8 extra bytes and an 8-byte LONG_PTR, index 0 works and
        // index 4 gives 0. The copy by memcpy allows unaligned indexes.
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
    PaintMayBePending = true;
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
        // Sets the owner only. For a child nothing changes, though the old parent is still
        // returned; SetParent moves children.
        if (!W->Parent) {
            W->Owner = reinterpret_cast<HWND>(Value);
            if (W->Surface) Backend()->WindowOwner(Wnd, W->Owner);
            if (KeepOwnedAbove()) ShowStacking();
        }
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        struct {
            DWORD Old, New;
        } SS{static_cast<DWORD>(Old), static_cast<DWORD>(Value)};
        // The handler gets a pointer to SS and may edit New, so the style stored below is read
        // from SS.New, not from Value.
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
    PaintMayBePending = true;
    TWindow* P = NewParent ? Valid(NewParent) : nullptr;
    // Refuses to put a window under itself or one of its descendants, which would close the parent
    // chain into a loop.
    if (NewParent && (!P || InTree(Wnd, NewParent))) return nullptr;
    HWND Old = W->Parent ? W->Parent : nullptr;
    bool Visible = W->Style & WS_VISIBLE;
    // The old parent has to repaint the uncovered area; this needs Rect while it is still relative
    // to that parent.
    if (Visible && W->Parent) {
        TRect R = W->Rect;
        InvalidateRect(W->Parent, &R, TRUE);
    }
    auto& Sib = Siblings(W);
    Sib.erase(std::remove(Sib.begin(), Sib.end(), Wnd), Sib.end());
    if (P) {
        // A child draws on its root's surface, so the window's own goes; the backend lets go of it
        // first.
        if (W->Surface) Backend()->WindowDestroyed(Wnd);
        W->Parent = NewParent;
        W->Owner = nullptr;
        DropSurface(*W);
        P->Children.insert(P->Children.begin(), Wnd);
    } else {
        W->Parent = nullptr;
        TopLevels.insert(TopLevels.begin(), Wnd);
        DropSurface(*W);
        // A window without a parent needs its own pixels and backend window again. It is shown
        // separately, as WindowCreated alone does not do that in the X11 backend.
        W->Surface = std::make_unique<TSurface>();
        W->Surface->Allocate(W->Rect.Width(), W->Rect.Height(), ColorToPixel(GetSysColor(COLOR_WINDOW)));
        W->Unpresented = TRect{0, 0, W->Surface->Width, W->Surface->Height};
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
    // The owner is reported only for WS_POPUP windows; GetWindow with GW_OWNER gives it regardless
    // of style.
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
        // Alternates between parents and owners: from a button to its dialog, to the main window
        // owning that dialog, until a root has no living owner.
        TWindow* R = Root(W);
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
    // Starts at the parent, so a window is not its own child. Owners do not count.
    for (W = W->Parent ? Find(W->Parent) : nullptr; W; W = W->Parent ? Find(W->Parent) : nullptr)
        if (W->Handle == Parent) return TRUE;
    return FALSE;
}

HWND GetWindow(HWND Wnd, UINT Cmd) {
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    if (Cmd == GW_CHILD) return W->Children.empty() ? nullptr : W->Children.front();
    if (Cmd == GW_OWNER) return W->Owner;
    auto& Sib = Siblings(W);
    auto It = std::find(Sib.begin(), Sib.end(), Wnd);
    switch (Cmd) {
    case GW_HWNDFIRST:
        return Sib.empty() ? nullptr : Sib.front();
    case GW_HWNDLAST:
        return Sib.empty() ? nullptr : Sib.back();
    // Next means further down the stacking order, previous further up.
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
    // The desktop is the null handle, so passing it to SetParent makes a window top-level, and
    // SetParent's result for a former top-level looks the same as a failure.
    return nullptr;
}

BOOL EnumChildWindows(HWND Parent, WNDENUMPROC Proc, LPARAM Param) {
    TWindow* W = Parent ? Find(Parent) : nullptr;
    if (!W || !Proc) return FALSE;
    // Works on a snapshot of all descendants, not just direct children: windows destroyed by the
    // callback are skipped, new ones are not visited. FALSE also means the callback stopped the
    // walk.
    std::vector<HWND> Tree;
    CollectTree(W, Tree);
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

int GetWindowTextA(HWND Wnd, LPSTR Buffer, int MaxCount) {
    if (!Buffer || MaxCount <= 0) return 0;
    // Asks by message, so a window procedure can supply a text of its own.
    return static_cast<int>(
        SendMessageA(Wnd, WM_GETTEXT, static_cast<WPARAM>(MaxCount), reinterpret_cast<LPARAM>(Buffer)));
}
int GetWindowTextLengthA(HWND Wnd) {
    return static_cast<int>(SendMessageA(Wnd, WM_GETTEXTLENGTH, 0, 0));
}
BOOL SetWindowTextA(HWND Wnd, LPCSTR Text) {
    return static_cast<BOOL>(SendMessageA(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text ? Text : "")));
}

HWND AllocateHWnd(WNDPROC Proc) {
    InitOnce();
    HWND H = CreateWindowExA(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             nullptr, nullptr);
    // Installed after creation, so Proc does not see WM_NCCREATE or WM_CREATE; those go to the
    // class's procedure.
    if (H && Proc) SetWindowLongPtr(H, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    return H;
}

void DeallocateHWnd(HWND Wnd) {
    if (IsWindow(Wnd)) DestroyWindow(Wnd);
}
