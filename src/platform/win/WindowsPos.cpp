// Window positions: frames and client areas, moving, sizing, z-order and
// showing, with WM_WINDOWPOSCHANGING/CHANGED around each change; window
// placement, coordinate mapping, hit testing of windows and window regions.
#include "platform/win/Windows.h"

#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <unordered_map>

using namespace WinImpl;

// Keeps each window's rectangle, client area, stacking place and visibility in its TWindow record,
// and tells the backend when they change. Rect is relative to the parent's client area (the screen
// for a top-level window), while Client is relative to the window's own top-left corner; sibling
// lists run from front to back. MoveWindow, BringWindowToTop, ShowWindow and the deferred batches
// lead into SetWindowPos, which asks the window, stores, restacks, recalculates the client,
// invalidates and then reports. Messages sent on the way can destroy the window, so the code looks
// the record up again by handle after such a send before using it.
int WinImpl::BorderWidth(DWORD Style, DWORD ExStyle) {
    int B = 0;
    // The heaviest style wins, then the edges add up: a sizing frame with a client edge gives 4 +
    // 2 = 6. A caption without a sizing frame gets 3, since WS_CAPTION includes the WS_DLGFRAME
    // bit.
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
int WinImpl::CaptionHeight(DWORD Style, DWORD ExStyle) {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; a plain border sets one of them, so the
    // whole mask has to match.
    if ((Style & WS_CAPTION) != WS_CAPTION) return 0;
    return (ExStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}
// The result is in the same coordinates as WindowRect. With a sizing frame and no caption, 100,100
// to 300,200 becomes 104,104 to 296,196.
TRect WinImpl::DefaultClient(const TWindow* W, const TRect& WindowRect) {
    int B = BorderWidth(W->Style, W->ExStyle);
    TRect R{WindowRect.Left + B, WindowRect.Top + B + CaptionHeight(W->Style, W->ExStyle),
            WindowRect.Right - B, WindowRect.Bottom - B};
    // Scroll bars lie inside the frame, at the right and the bottom, and are taken from the client
    // area.
    if (W->Style & WS_VSCROLL) R.Right -= GetSystemMetrics(SM_CXVSCROLL);
    if (W->Style & WS_HSCROLL) R.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its frame gets an empty client area, not an inverted one: 6 wide with
    // a border of 4 gives left 4 and right 2, so right becomes 4.
    if (R.Right < R.Left) R.Right = R.Left;
    if (R.Bottom < R.Top) R.Bottom = R.Top;
    return R;
}

// The window decides its own client area: WM_NCCALCSIZE takes the window rectangle in rgrc[0] and
// leaves the client rectangle in the same place. The handler may destroy the window, so a caller
// has to find its TWindow again afterwards.
void WinImpl::CalcClient(TWindow* W) {
    NCCALCSIZE_PARAMS P{};
    P.rgrc[0] = W->Rect;
    SendMessageA(W->Handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&P));
    if (!(W = Find(W->Handle))) return;
    TRect C = P.rgrc[0];
    // Stored as an offset from the window's corner, so a move without a change of size leaves it
    // valid.
    W->Client = {C.Left - W->Rect.Left, C.Top - W->Rect.Top, C.Right - W->Rect.Left, C.Bottom - W->Rect.Top};
}

// The region of W's client area that drawing may touch, in W's client

namespace {

// The frames of the visible windows inside Parent that reach into Area
// (Parent's client coordinates) are drawn again at their next paint.
void MarkFramesIn(TWindow* Parent, const TRect& Area) {
    for (HWND C : Parent->Children) {
        TWindow* Child = WinImpl::Find(C);
        // A hidden child, or one with redrawing off, is skipped together with everything inside
        // it.
        if (!Child || !(Child->Style & WS_VISIBLE) || !Child->Redraw) continue;
        const TRect& R = Child->Rect;
        // Right and bottom edges are exclusive: rectangles that merely touch do not overlap.
        if (R.Right <= Area.Left || Area.Right <= R.Left || R.Bottom <= Area.Top || Area.Bottom <= R.Top) continue;
        Child->NcDirty = true;
        // A frame is drawn when its window paints: one that only its frame
        // reaches into gets a paint of its own.
        if (Child->Update.IsEmpty() && Child->Client.Width() > 0 && Child->Client.Height() > 0)
            AddInvalid(Child, TRegionData(TRect{0, 0, 1, 1}), false, false);
        // Moves Area into the child's client coordinates for the next level: with the child at 10
        // and its client 4 further in, a left edge of 50 becomes 36.
        const LONG DX = R.Left + Child->Client.Left, DY = R.Top + Child->Client.Top;
        MarkFramesIn(Child, TRect{Area.Left - DX, Area.Top - DY, Area.Right - DX, Area.Bottom - DY});
    }
}

} // namespace

// R is in the parent's client coordinates, as W->Rect is. A top-level window has no parent to
// repaint, so nothing happens for it.
void WinImpl::InvalidateParentArea(TWindow* W, const TRect& R) {
    if (!W->Parent) return;
    // Everything the area shows now paints again, frames included: the
    // parent and the windows inside it there, also those of other children
    // (a page made current where another page's controls stood).
    if (TWindow* Parent = Find(W->Parent)) {
        AddInvalid(Parent, TRegionData(R), true, true);
        MarkFramesIn(Parent, R);
    }
}

// Lifts windows that stand behind their visible owner to just in front of it, and tells whether
// the order changed. With A owning B and B owning C, the order A, B, C becomes B, A, C in the
// first pass and C, B, A in the second; the third finds nothing to move.
bool WinImpl::KeepOwnedAbove() {
    bool Changed = false;
    // Chains of owners settle in as many passes as they are long; the bound
    // also ends a loop of owners, which a window long can make.
    for (std::size_t Pass = 0; Pass <= TopLevels.size(); ++Pass) {
        bool Moved = false;
        for (std::size_t I = 0; I < TopLevels.size(); ++I) {
            const HWND Owner = TopLevels[I];
            // A hidden owner (the application's own window) has nothing on
            // the screen to stay above.
            if (TWindow* O = Find(Owner); !O || !(O->Style & WS_VISIBLE)) continue;
            // Collected from front to back, so several windows of one owner keep their order among
            // themselves.
            std::vector<HWND> Below;
            for (std::size_t J = I + 1; J < TopLevels.size(); ++J)
                if (TWindow* T = Find(TopLevels[J]); T && T->Owner == Owner) Below.push_back(TopLevels[J]);
            if (Below.empty()) continue;
            TopLevels.erase(std::remove_if(TopLevels.begin() + static_cast<std::ptrdiff_t>(I) + 1,
                                           TopLevels.end(),
                                           [&](HWND H) {
                                               return std::find(Below.begin(), Below.end(), H) != Below.end();
                                           }),
                            TopLevels.end());
            TopLevels.insert(TopLevels.begin() + static_cast<std::ptrdiff_t>(I), Below.begin(), Below.end());
            Moved = true;
        }
        if (!Moved) break;
        Changed = true;
    }
    return Changed;
}

// Hands the backend the whole front-to-back list of visible top-level windows that have a surface,
// not just the one that moved.
void WinImpl::ShowStacking() {
    std::vector<HWND> Shown;
    for (HWND H : TopLevels)
        if (TWindow* T = Find(H); T && T->Surface && !T->MessageOnly && (T->Style & WS_VISIBLE))
            Shown.push_back(H);
    Backend()->WindowsStacked(Shown);
}

// Changes the order without sending messages or activating. With two top-most windows T1 and T2,
// raising B in T1, T2, A, B gives T1, T2, B, A.
void WinImpl::RaiseTopLevel(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W || W->Parent || W->MessageOnly) return;
    auto It = std::find(TopLevels.begin(), TopLevels.end(), Wnd);
    if (It == TopLevels.end()) return;
    // The top of its band: a top-most window's, or below the top-most ones.
    std::size_t Pos = 0;
    if (!(W->ExStyle & WS_EX_TOPMOST))
        while (Pos < TopLevels.size() && TopLevels[Pos] != Wnd && Find(TopLevels[Pos]) &&
               (Find(TopLevels[Pos])->ExStyle & WS_EX_TOPMOST))
            ++Pos;
    bool Changed = false;
    // Pos counts only windows in front of Wnd, so erasing Wnd does not shift it.
    if (static_cast<std::size_t>(It - TopLevels.begin()) != Pos) {
        TopLevels.erase(It);
        TopLevels.insert(TopLevels.begin() + static_cast<std::ptrdiff_t>(std::min(Pos, TopLevels.size())),
                         Wnd);
        Changed = true;
    }
    if (KeepOwnedAbove()) Changed = true;
    if (Changed) ShowStacking();
}

BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    // Lets the next search for a window to paint walk the tree again; a full search that finds
    // nothing turns this off.
    PaintMayBePending = true;
    WINDOWPOS WP{Wnd, InsertAfter, X, Y, Width, Height, Flags};
    // The handler of WM_WINDOWPOSCHANGING sees the real position and size, not arguments the flags
    // say to ignore.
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
        // The handler may edit WP in place. From here on WP and its flags count, not the arguments
        // of the call.
        SendMessageA(Wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&WP));
        if (!(W = Find(Wnd))) return FALSE;
    }
    Flags = WP.flags;
    TRect Old = W->Rect;
    TRect New{WP.x, WP.y, WP.x + std::max(0, WP.cx), WP.y + std::max(0, WP.cy)};
    // Both need a real difference as well as the flag's absence, so setting the rectangle a window
    // already has counts as neither a move nor a resize.
    bool Moved = !(Flags & SWP_NOMOVE) && Old.TopLeft() != New.TopLeft();
    bool Sized = !(Flags & SWP_NOSIZE) && (Old.Width() != New.Width() || Old.Height() != New.Height());
    // The flags win over coordinates: a handler that changes x but leaves SWP_NOMOVE set does not
    // move the window.
    if (Flags & SWP_NOMOVE) New = {Old.Left, Old.Top, Old.Left + New.Width(), Old.Top + New.Height()};
    if (Flags & SWP_NOSIZE) New = {New.Left, New.Top, New.Left + Old.Width(), New.Top + Old.Height()};
    W->Rect = New;
    if (W->Surface && Sized) {
        // The resized surface counts as unpresented in full, whatever part was waiting before.
        W->Surface->Resize(New.Width(), New.Height(), ColorToPixel(GetSysColor(COLOR_WINDOW)));
        W->Unpresented = TRect{0, 0, W->Surface->Width, W->Surface->Height};
    }
    bool ZChanged = false;
    if (!(Flags & SWP_NOZORDER)) {
        auto& Sib = Siblings(W);
        auto It = std::find(Sib.begin(), Sib.end(), Wnd);
        std::size_t OldIndex = It - Sib.begin();
        // Wnd leaves the list first, so the positions below are counted among the other windows.
        if (It != Sib.end()) Sib.erase(It);
        HWND After = WP.hwndInsertAfter;
        // Set before the position is worked out, because the bit decides which band the window
        // goes into. HWND_TOP leaves the bit alone and so keeps the window in its band.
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
            // A top-level window that is not top-most goes behind the leading top-most ones;
            // children have no bands and go to the front.
            if (W->Parent == nullptr && !(W->ExStyle & WS_EX_TOPMOST))
                while (Pos < Sib.size() && IsTopmost(Sib[Pos]))
                    ++Pos;
        } else {
            // Goes directly behind After, or to the front when After is not among the siblings.
            auto A = std::find(Sib.begin(), Sib.end(), After);
            Pos = A == Sib.end() ? 0 : (A - Sib.begin()) + 1;
        }
        Sib.insert(Sib.begin() + std::min(Pos, Sib.size()), Wnd);
        // Both indexes mean the place in the finished list. In A, B, C, putting B behind A gives 1
        // and 1, no change; putting A behind B gives 1 against 0.
        ZChanged = Pos != OldIndex;
        if (!W->Parent && KeepOwnedAbove()) ZChanged = true;
    }
    if (Sized || (Flags & SWP_FRAMECHANGED) || (Flags & SWP_SHOWWINDOW)) W->NcDirty = true;
    if (Sized || (Flags & SWP_FRAMECHANGED)) {
        // A move alone skips this. WM_NCCALCSIZE runs the window's code, hence the new lookup.
        CalcClient(W);
        if (!(W = Find(Wnd))) return FALSE;
    }
    if (Flags & SWP_SHOWWINDOW) W->Style |= WS_VISIBLE;
    if (Flags & SWP_HIDEWINDOW) W->Style &= ~WS_VISIBLE;
    bool Visible = W->Style & WS_VISIBLE;
    // Hidden owners are passed over in KeepOwnedAbove, so an owner that has just appeared may have
    // owned windows still behind it.
    if (!W->Parent && Visible && !WasVisible && KeepOwnedAbove()) ZChanged = true;
    if (W->Surface) {
        // The backend gets the new rectangle before the window is shown and the stacking after it.
        if (Moved || Sized) Backend()->WindowMoved(Wnd, W->Rect);
        if (Visible != WasVisible) Backend()->WindowShown(Wnd, Visible);
        if ((Visible && !WasVisible) || (Visible && ZChanged)) ShowStacking();
    }
    if (!(Flags & SWP_NOREDRAW)) {
        // What the window covered until now has to be painted by the parent and the windows there.
        if (WasVisible && (Moved || Sized || !Visible)) InvalidateParentArea(W, Old);
        if (Visible && (Moved || Sized || !WasVisible || ZChanged || (Flags & SWP_FRAMECHANGED))) {
            // The children's frames too: the pixels under them may be another
            // window's, or the children's from before a move.
            RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
            InvalidateParentArea(W, New);
        }
    }
    // A plain move or resize with SWP_NOZORDER does not activate; showing, or a call that may
    // restack, does unless SWP_NOACTIVATE is given.
    if (!W->Parent && Visible && !(Flags & SWP_NOACTIVATE) && !W->MessageOnly &&
        ((Flags & SWP_SHOWWINDOW) || !(Flags & SWP_NOZORDER)))
        SetActiveWindow(Wnd);
    // The change is already made at this point, so a window lost during activation still counts as
    // success.
    if (!(W = Find(Wnd))) return TRUE;
    if (!Visible && WasVisible && ActiveWnd == Wnd) ActivateOther(Wnd);
    WP.flags = Flags;
    // Read again from the window, since activation may have run code that moved it. The flags then
    // tell the handler what really changed.
    WP.x = W->Rect.Left;
    WP.y = W->Rect.Top;
    WP.cx = W->Rect.Width();
    WP.cy = W->Rect.Height();
    if (!Moved) WP.flags |= SWP_NOMOVE;
    if (!Sized) WP.flags |= SWP_NOSIZE;
    SendMessageA(Wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&WP));
    return TRUE;
}

BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint) {
    // Without Repaint neither the window nor the area it uncovers in the parent is invalidated.
    return SetWindowPos(Wnd, nullptr, X, Y, Width, Height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

namespace {
struct TDeferred {
    std::vector<WINDOWPOS> Items;
};
// Open batches by handle value, from BeginDeferWindowPos until EndDeferWindowPos. Values start
// above zero, so a batch is not mistaken for the null that reports failure.
std::unordered_map<std::uintptr_t, TDeferred> DeferInfos;
std::uintptr_t NextDefer = 0x40000;
} // namespace

HDWP BeginDeferWindowPos(int Count) {
    if (Count < 0) return nullptr;
    std::uintptr_t H = NextDefer;
    NextDefer += 4;
    // Count only reserves room; a batch may grow beyond it.
    DeferInfos[H].Items.reserve(static_cast<std::size_t>(Count));
    return reinterpret_cast<HDWP>(H);
}

// Records the change without applying or checking more than the handle; the window keeps its place
// until the batch ends.
HDWP DeferWindowPos(HDWP Info, HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
    auto It = DeferInfos.find(reinterpret_cast<std::uintptr_t>(Info));
    if (It == DeferInfos.end() || !IsWindow(Wnd)) return nullptr;
    It->second.Items.push_back({Wnd, InsertAfter, X, Y, Width, Height, Flags});
    return Info;
}

BOOL EndDeferWindowPos(HDWP Info) {
    auto It = DeferInfos.find(reinterpret_cast<std::uintptr_t>(Info));
    if (It == DeferInfos.end()) return FALSE;
    // Taken out of the map before anything is applied: SetWindowPos sends messages, and a handler
    // may open or end batches of its own and so change the map.
    std::vector<WINDOWPOS> Items = std::move(It->second.Items);
    DeferInfos.erase(It);
    // Applied one by one in the order recorded. A window destroyed by an earlier step fails its
    // own call and the rest go on.
    for (const WINDOWPOS& P : Items)
        SetWindowPos(P.hwnd, P.hwndInsertAfter, P.x, P.y, P.cx, P.cy, P.flags);
    return TRUE;
}

BOOL BringWindowToTop(HWND Wnd) {
    // Without SWP_NOACTIVATE, this also activates a visible top-level window.
    return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Works out a target rectangle and a show state from Cmd, then leaves the change to SetWindowPos.
// The result tells whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND Wnd, int Cmd) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    PaintMayBePending = true;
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
        // Saved only when leaving the normal state. Maximizing and then minimizing thus keeps the
        // original rectangle, not the maximized one.
        if (W->ShowState == SW_SHOWNORMAL) W->NormalRect = W->Rect;
        TRect Work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &Work, 0);
        if (W->Parent) {
            TWindow* P = Find(W->Parent);
            // A child fills its parent's client area, which starts at 0,0 in the coordinates of
            // the child's Rect.
            Work = {0, 0, P->Client.Width(), P->Client.Height()};
        }
        Target = Work;
        NewState = SW_SHOWMAXIMIZED;
        break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // Target stays the current rectangle: minimizing changes the state and style, not the
        // size.
        if (W->ShowState == SW_SHOWNORMAL) W->NormalRect = W->Rect;
        NewState = SW_SHOWMINIMIZED;
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (W->ShowState != SW_SHOWNORMAL) Target = W->NormalRect;
        NewState = SW_SHOWNORMAL;
        break;
    // Other commands, such as SW_SHOW, keep both the rectangle and the state.
    default:
        break;
    }
    if (!WasVisible) {
        SendMessageA(Wnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(W = Find(Wnd))) return FALSE;
        Flags |= SWP_SHOWWINDOW;
    }
    bool StateChanged = NewState != W->ShowState;
    // State and style are set before SetWindowPos, so handlers of its messages already get the new
    // answers from IsIconic and IsZoomed.
    W->ShowState = NewState;
    if (NewState == SW_SHOWMINIMIZED)
        W->Style = (W->Style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    else if (NewState == SW_SHOWMAXIMIZED)
        W->Style = (W->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    else
        W->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    // When the state changes, SWP_FRAMECHANGED goes along, so the client area is calculated anew
    // even if the rectangle stays the same.
    if (Target == W->Rect && !StateChanged) Flags |= SWP_NOMOVE | SWP_NOSIZE;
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

// Returns whether the window was disabled before the call. Asking for the state it already has
// sends no message.
BOOL EnableWindow(HWND Wnd, BOOL Enable) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    BOOL WasDisabled = (W->Style & WS_DISABLED) != 0;
    if (Enable && WasDisabled) {
        W->Style &= ~WS_DISABLED;
        SendMessageA(Wnd, WM_ENABLE, TRUE, 0);
    } else if (!Enable && !WasDisabled) {
        // Sent while the window is still enabled, so that it can end what it is doing; the style
        // bit, focus and capture follow, and WM_ENABLE comes last.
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
    // Rect is relative to the parent, so it supplies only the size; the position comes from the
    // screen origin.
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

// The reverse of DefaultClient apart from scroll bars, which are not added; the menu argument is
// ignored. With a sizing frame and a caption of 19, a client of 0,0 to 200,100 becomes -4,-23 to
// 204,104.
BOOL AdjustWindowRectEx(LPRECT R, DWORD Style, BOOL, DWORD ExStyle) {
    if (!R) return FALSE;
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
    // In the normal state the live rectangle is the answer, since NormalRect is filled only on
    // leaving that state or by SetWindowPlacement.
    P->rcNormalPosition = W->ShowState == SW_SHOWNORMAL ? W->Rect : W->NormalRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* P) {
    TWindow* W = Valid(Wnd);
    if (!W || !P) return FALSE;
    // Has to come before the restore, which takes its target rectangle from here.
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

// A null handle stands for the screen, with its origin at 0,0. From a client at 100,50 to one at
// 30,20 the offset is 70,30, so the point 5,5 becomes 75,35. The result 0 means either an invalid
// window or an offset of zero.
int MapWindowPoints(HWND From, HWND To, LPPOINT Points, UINT Count) {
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
    int DX = A.X - B.X, DY = A.Y - B.Y;
    for (UINT I = 0; I < Count; ++I) {
        Points[I].X += DX;
        Points[I].Y += DY;
    }
    // X goes into the low word and Y into the high one, as signed 16-bit values: -1 becomes
    // 0xFFFF.
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(DX)), static_cast<WORD>(static_cast<SHORT>(DY)));
}

namespace {
bool PointInWindow(TWindow* W, TPoint Screen) {
    TPoint O = ScreenOrigin(W);
    TPoint L{Screen.X - O.X, Screen.Y - O.Y};
    if (L.X < 0 || L.Y < 0 || L.X >= W->Rect.Width() || L.Y >= W->Rect.Height()) return false;
    // The region is in window coordinates, frame included; a point its shape leaves out falls
    // through to what is behind.
    return !W->WindowRgn || W->WindowRgn->Contains(L.X, L.Y);
}
// Expects that the caller has already found the point inside W. Children are tried from the front;
// a point on the frame, or over no suitable child, belongs to W itself.
HWND DeepestAt(TWindow* W, TPoint Screen, bool SkipDisabled) {
    TPoint CO = ClientScreenOrigin(W);
    TRect Client{CO.X, CO.Y, CO.X + W->Client.Width(), CO.Y + W->Client.Height()};
    if (PtInRect(&Client, Screen))
        for (HWND C : W->Children) {
            TWindow* Child = Find(C);
            if (!Child || !(Child->Style & WS_VISIBLE) || !PointInWindow(Child, Screen)) continue;
            // Skipping goes on to the siblings behind, so a disabled or transparent child lets the
            // point through to them or to the parent.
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
        // Disabled children are passed over, but a disabled top-level window is still returned.
        return DeepestAt(W, P, true);
    }
    return nullptr;
}

// P is in Parent's client coordinates. Looks at direct children only and counts hidden and
// disabled ones too; a point over none gives Parent, one outside the client area gives null.
HWND ChildWindowFromPoint(HWND Parent, TPoint P) {
    TWindow* W = Valid(Parent);
    if (!W) return nullptr;
    if (P.X < 0 || P.Y < 0 || P.X >= W->Client.Width() || P.Y >= W->Client.Height()) return nullptr;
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
        // The window keeps a copy of the data and the handle is deleted, so the caller must not
        // use Rgn afterwards. Without a valid region the window becomes a full rectangle again.
        W->WindowRgn = R->Data;
        DeleteObject(Rgn); // the system owns the region from now on
    } else {
        W->WindowRgn.reset();
    }
    if (Redraw && (W->Style & WS_VISIBLE)) {
        // The rectangle is unchanged, but the new shape may uncover parts of it where the parent
        // has to show.
        InvalidateParentArea(W, Old);
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return 1;
}

// Copies the shape into a region the caller has already created; a window without one gives ERROR
// and leaves Rgn as it was.
int GetWindowRgn(HWND Wnd, HRGN Rgn) {
    TWindow* W = Valid(Wnd);
    TRegionObject* R = GdiRegion(Rgn);
    if (!W || !R || !W->WindowRgn) return ERROR;
    R->Data = *W->WindowRgn;
    return R->Data.GetKind();
}
