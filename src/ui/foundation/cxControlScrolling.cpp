// The base control's scroll bars and scrolling: the bars' parameters as a
// descendant reports them, their visibility (repeated while one bar's
// visibility changes the room of the other, locked when it alternates), the
// wheel and middle-button scrolling with its anchor window.
#include "ui/foundation/cxControl.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxSettingsController.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

// The control owns both bars and the grip, and both bars report to one handler that tells them
// apart by their kind. The other methods test only FHScrollBar to learn whether the parts exist,
// so all three must be created and destroyed together.
void TcxControl::CreateScrollBars() {
    FHScrollBar = new TcxControlScrollBar(this);
    FHScrollBar->SetKind(sbHorizontal);
    FHScrollBar->OnScroll = TScrollEvent(this, &TcxControl::ScrollBarScrolled);
    FVScrollBar = new TcxControlScrollBar(this);
    FVScrollBar->SetKind(sbVertical);
    FVScrollBar->SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), FVScrollBar->GetWidth());
    FVScrollBar->OnScroll = TScrollEvent(this, &TcxControl::ScrollBarScrolled);
    FSizeGrip = new TcxSizeGrip(this);
    // The grip stays hidden until UpdateScrollBars finds both bars visible.
    FSizeGrip->SetVisible(false);
    // The bars come with the window, after a data binding has marked the
    // control replicatable: they are copied with it, so they follow.
    if (GetControlStyle().Contains(csReplicatable))
        for (TControl* Part : std::initializer_list<TControl*>{FHScrollBar, FVScrollBar, FSizeGrip}) {
            TControlStyle Style = Part->GetControlStyle();
            Style.Include(csReplicatable);
            Part->SetControlStyle(Style);
        }
    // The control is registered once its parts exist and is removed before they are deleted, so
    // the order here mirrors DestroyScrollBars.
    GetSettingsController()->AddControl(this);
}

void TcxControl::DestroyScrollBars() {
    // A call before the bars are created, or a second call, does nothing.
    if (!FHScrollBar) return;
    GetSettingsController()->RemoveControl(this);
    delete FSizeGrip;
    FSizeGrip = nullptr;
    delete FVScrollBar;
    FVScrollBar = nullptr;
    delete FHScrollBar;
    FHScrollBar = nullptr;
}

void TcxControl::ScrollBarScrolled(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos) {
    // The cast holds because only the two bars are wired to this handler.
    Scroll(static_cast<TcxScrollBar*>(Sender)->GetKind(), ScrollCode, ScrollPos);
}

// While CalculateScrollBars runs, this answers with the visibility being worked out, not the one
// on screen. Code called from InitScrollBarsParameters therefore sees the effect of the previous
// pass.
bool TcxControl::GetHScrollBarVisible() {
    if (!FHScrollBar) return false;
    return FCalculatingScrollBarsParams ? FHScrollBar->Pending.Visible : FHScrollBar->GetVisible();
}

bool TcxControl::GetVScrollBarVisible() {
    if (!FVScrollBar) return false;
    return FCalculatingScrollBarsParams ? FVScrollBar->Pending.Visible : FVScrollBar->GetVisible();
}

// The bars come with the window; before it, they would have the system's
// sizes they are made with.
TRect TcxControl::GetHScrollBarBounds() {
    TRect R = GetClientBounds();
    // The bar lies just outside the client bounds, starting at their bottom edge. With client
    // bounds ending at 200 and a bar 17 high, it covers 200 to 217.
    R.Top = R.Bottom;
    R.Bottom = R.Top + (FHScrollBar ? FHScrollBar->GetHeight() : GetSystemMetrics(SM_CYHSCROLL));
    return R;
}

TRect TcxControl::GetVScrollBarBounds() {
    TRect R = GetClientBounds();
    R.Left = R.Right;
    R.Right = R.Left + (FVScrollBar ? FVScrollBar->GetWidth() : GetSystemMetrics(SM_CXVSCROLL));
    return R;
}

TRect TcxControl::GetSizeGripBounds() {
    const TRect H = GetHScrollBarBounds(), V = GetVScrollBarBounds();
    // The grip takes its columns from the vertical bar and its rows from the horizontal one, so it
    // fills the corner where they meet.
    return TRect{V.Left, H.Top, V.Right, H.Bottom};
}

// A hidden part keeps its old bounds; it is placed by the next call made after it is shown.
void TcxControl::SetInternalControlsBounds() {
    if (!FHScrollBar) return;
    if (FHScrollBar->GetVisible()) FHScrollBar->SetBoundsRect(GetHScrollBarBounds());
    if (FVScrollBar->GetVisible()) FVScrollBar->SetBoundsRect(GetVScrollBarBounds());
    if (FSizeGrip->GetVisible()) FSizeGrip->SetBoundsRect(GetSizeGripBounds());
}

// Only the pending values change here; the bar itself follows in ApplyPending. The outcome is a
// hidden bar, an enabled one, or one that is shown but disabled because there is nothing to scroll
// and it may not hide.
void TcxControl::SetScrollBarInfo(TScrollBarKind Kind, Integer Min, Integer Max, Integer Step, Integer Page,
                                  Integer Pos, bool AllowShow, bool AllowHide) {
    if (!FHScrollBar) return;
    TcxScrollBarPending& P = (Kind == sbHorizontal ? FHScrollBar : FVScrollBar)->Pending;
    const bool Admitted = Kind == sbHorizontal ? (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
                                               : (FScrollBars == ssVertical || FScrollBars == ssBoth);
    // The control's own choice of bars overrules the caller: a kind that FScrollBars leaves out is
    // hidden whatever its range.
    P.AllowShow = AllowShow && Admitted;
    P.AllowHide = AllowHide;
    if (!P.AllowShow) {
        P.Visible = false;
        return;
    }
    // The page must also stay within Max, or applying the values later would
    // be refused by the bar.
    if (Min <= Max && Page < Max - Min + 1 && Pos >= Min && Page <= Max) {
        // A range of 0 to 99 holds 100 positions. With a page of 20 the bar is needed, since 20 <
        // 100; with a page of 100 everything fits and the test above fails.
        P.PageSize = Page;
        P.Min = Min;
        P.Max = Max;
        P.SmallChange = static_cast<TScrollBarInc>(Step);
        P.LargeChange = static_cast<TScrollBarInc>(Page);
        P.Position = Pos;
        P.Enabled = true;
        P.Visible = true;
    } else if (P.AllowHide)
        P.Visible = false;
    else {
        // The range, page and position of the last valid call stay pending; only the state
        // changes.
        P.Enabled = false;
        P.Visible = true;
    }
}

// Two bars can each be needed only because the other takes up room. The rule adds each bar's
// thickness to the other's page and hides both if everything then fits. With ranges of 0 to 99,
// pages of 90 and bars 17 thick, both pages become 107, which covers the 100 positions. It applies
// only when both bars are visible, enabled and allowed to hide.
void TcxControl::ApplyHideBothRule() {
    TcxScrollBarPending& H = FHScrollBar->Pending;
    TcxScrollBarPending& V = FVScrollBar->Pending;
    if (!(H.Visible && V.Visible && H.Enabled && V.Enabled && H.AllowHide && V.AllowHide)) return;
    if (!IsScrollBarHideable(sbHorizontal) || !IsScrollBarHideable(sbVertical)) return;
    const Integer HPage = H.PageSize + FVScrollBar->GetWidth();
    const Integer VPage = V.PageSize + FHScrollBar->GetHeight();
    if (HPage < H.Max - H.Min + 1 || VPage < V.Max - V.Min + 1) return;
    // H and V refer to the very records that SetScrollBarInfo writes, so the arguments come from
    // copies. The enlarged pages fail its range test, and AllowHide then turns both bars off.
    const TcxScrollBarPending HOld = H, VOld = V;
    SetScrollBarInfo(sbHorizontal, HOld.Min, HOld.Max, HOld.SmallChange, HPage, HOld.Position, HOld.AllowShow,
                     HOld.AllowHide);
    SetScrollBarInfo(sbVertical, VOld.Min, VOld.Max, VOld.SmallChange, VPage, VOld.Position, VOld.AllowShow,
                     VOld.AllowHide);
}

// Starts with both bars hidden and repeats until a pass leaves both visibilities as it found them.
// If the first pass shows the vertical bar and the lost width makes the second show the horizontal
// one, a third confirms the result. The loop has no other end, so InitScrollBarsParameters must
// settle for a given pair of visibilities.
void TcxControl::CalculateScrollBars() {
    FCalculatingScrollBarsParams = true;
    ScopeGuard Clear([this] { FCalculatingScrollBarsParams = false; });
    FHScrollBar->Pending.Visible = false;
    FVScrollBar->Pending.Visible = false;
    bool HBefore, VBefore;
    do {
        HBefore = FHScrollBar->Pending.Visible;
        VBefore = FVScrollBar->Pending.Visible;
        InitScrollBarsParameters();
    } while (HBefore != FHScrollBar->Pending.Visible || VBefore != FVScrollBar->Pending.Visible);
    // This runs after the loop, because it needs the settled pages of both bars.
    ApplyHideBothRule();
}

// Calculates, applies and lays out the bars. A call may arrive while another is still running, so
// the outermost one records the visibilities it started from, and nested ones compare against them
// to detect alternation.
void TcxControl::UpdateScrollBars() {
    if (!FHScrollBar) return;
    const bool Nested = FUpdatingScrollBars;
    if (!Nested) {
        FSavedHScrollBarVisible = FHScrollBar->GetVisible();
        FSavedVScrollBarVisible = FVScrollBar->GetVisible();
    }
    FUpdatingScrollBars = true;
    // Only the outermost call lifts the lock. A nested call puts FUpdatingScrollBars back to true,
    // so its caller still counts as running.
    ScopeGuard Restore([this, Nested] {
        if (!Nested) FScrollBarsLocked = false;
        FUpdatingScrollBars = Nested;
    });
    // These are the visibilities at the start of this call, whereas the saved ones belong to the
    // outermost call.
    const bool HWas = FHScrollBar->GetVisible(), VWas = FVScrollBar->GetVisible();
    if (!FScrollBarsLocked) {
        // A call made from within a calculation must not start a second one; it goes on with the
        // pending values as they stand.
        if (!FCalculatingScrollBarsParams) CalculateScrollBars();
        if (Nested && FHScrollBar->Pending.Visible == FSavedHScrollBarVisible &&
            FVScrollBar->Pending.Visible == FSavedVScrollBarVisible) {
            // Going back to where the outermost update started would
            // alternate for ever: the bars that changed stay, disabled.
            FScrollBarsLocked = true;
            // The difference counts both ways: a bar that appeared since the start stays, and one
            // that disappeared is shown again, disabled in either case.
            if (FHScrollBar->GetVisible() != FSavedHScrollBarVisible) {
                FHScrollBar->SetEnabled(false);
                FHScrollBar->SetVisible(true);
            }
            if (FVScrollBar->GetVisible() != FSavedVScrollBarVisible) {
                FVScrollBar->SetEnabled(false);
                FVScrollBar->SetVisible(true);
            }
        } else {
            FHScrollBar->ApplyPending();
            FVScrollBar->ApplyPending();
        }
    }
    // A changed bar alters the room for the content, so BoundsChanged takes over. The parts are
    // placed only by a call that changed no visibility.
    if (FHScrollBar->GetVisible() != HWas || FVScrollBar->GetVisible() != VWas)
        BoundsChanged();
    else {
        FSizeGrip->SetVisible(FHScrollBar->GetVisible() && FVScrollBar->GetVisible());
        SetInternalControlsBounds();
        FHScrollBar->BringToFront();
        FVScrollBar->BringToFront();
        // The grip is raised last and so ends above both bars.
        FSizeGrip->BringToFront();
    }
}

// Moves one line through Scroll, the same path a bar's own events take, starting from the bar's
// current position. The wheel and the middle button both scroll through here.
void TcxControl::ScrollContent(TcxScrollDirection Direction) {
    if (Direction == ssdNone || !FHScrollBar) return;
    const TScrollBarKind Kind = (Direction == ssdUp || Direction == ssdDown) ? sbVertical : sbHorizontal;
    const TScrollCode Code = (Direction == ssdRight || Direction == ssdDown) ? scLineDown : scLineUp;
    Integer Pos = (Kind == sbVertical ? FVScrollBar : FHScrollBar)->GetPosition();
    Scroll(Kind, Code, Pos);
}

bool TcxControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    const TcxWheelScrollKind Kind = GetMouseWheelScrollingKind();
    if (Kind == wskNone) return false;
    TcxScrollDirection Direction;
    if (Kind == wskVertical)
        Direction = WheelDelta >= 0 ? ssdUp : ssdDown;
    else
        Direction = WheelDelta >= 0 ? ssdLeft : ssdRight;
    // Only the sign of WheelDelta counts. With three wheel lines set, a delta of 120 and one of
    // 240 both make three steps.
    for (Integer I = 0; I < Mouse->GetWheelScrollLines(); ++I)
        ScrollContent(Direction);
    return true;
}

void TcxControl::CMNCMetricsChanged(TMessage& M) {
    (void)M;
    if (!FHScrollBar) return;
    const int H = GetSystemMetrics(SM_CYHSCROLL), W = GetSystemMetrics(SM_CXVSCROLL);
    // Unchanged sizes end here, which spares the control a needless layout.
    if (FHScrollBar->GetHeight() == H && FVScrollBar->GetWidth() == W) return;
    FHScrollBar->SetHeight(H);
    FVScrollBar->SetWidth(W);
    BoundsChanged();
}

// ------------------------------------------------------- middle button

namespace {

constexpr UINT_PTR MiddleScrollTimerId = 0x7E51;
constexpr UINT MiddleScrollInterval = 20;

// The state of one middle-button session: which axes can scroll, where the anchor is, and the
// direction and speed derived from the last cursor position.
struct TMiddleScrolling {
    bool HasH, HasV;
    TPoint Anchor;
    int AnchorSize;
    TcxScrollDirection Direction = ssdNone;
    int Speed = 1;
    // Set once the cursor has left the neutral zone. Until then, releasing the middle button does
    // not end the session, so a plain click leaves scrolling switched on.
    bool Moved = false;

    void Update(TPoint P) {
        // The neutral square is centred on the anchor. For a size of 28 and an anchor at 100 it
        // runs from 86 up to, but not including, 114.
        TRect Neutral{Anchor.X - AnchorSize / 2, Anchor.Y - AnchorSize / 2,
                      Anchor.X - AnchorSize / 2 + AnchorSize, Anchor.Y - AnchorSize / 2 + AnchorSize};
        // An axis without a bar stretches the neutral zone across the screen, so moving along that
        // axis alone does not start scrolling.
        if (!HasH) {
            Neutral.Left = 0;
            Neutral.Right = GetSystemMetrics(SM_CXSCREEN);
        }
        if (!HasV) {
            Neutral.Top = 0;
            Neutral.Bottom = GetSystemMetrics(SM_CYSCREEN);
        }
        if (PtInRect(&Neutral, P)) {
            Direction = ssdNone;
            Speed = 0;
            return;
        }
        Moved = true;
        const int DX = std::abs(P.X - Anchor.X), DY = std::abs(P.Y - Anchor.Y);
        int Distance;
        // With both axes available the larger offset decides, and a tie goes to the vertical one.
        if (!HasH || (HasV && DY >= DX)) {
            Direction = P.Y < Anchor.Y ? ssdUp : ssdDown;
            Distance = DY;
        } else {
            Direction = P.X < Anchor.X ? ssdLeft : ssdRight;
            Distance = DX;
        }
        // Speed grows by one for every five pixels beyond the neutral zone. For a size of 28, a
        // distance of 14 gives 1, 44 gives 7, and 69 or more gives 12. The cap keeps the divisor
        // 13 - Speed in the timer branch at 1 or above.
        Speed = std::min((Distance - AnchorSize / 2) / 5 + 1, 12);
    }

    TCursor Cursor() const {
        switch (Direction) {
        case ssdLeft:
            return crLeftScroll;
        case ssdRight:
            return crRightScroll;
        case ssdUp:
            return crUpScroll;
        case ssdDown:
            return crDownScroll;
        default:
            return HasH && HasV ? crFullScroll : HasH ? crHorScroll : crVerScroll;
        }
    }
};

// The range takes in the presses, releases and double clicks of the left, right and middle
// buttons, but not mouse moves.
bool IsMouseButtonMessage(UINT Msg) {
    return (Msg >= WM_LBUTTONDOWN && Msg <= WM_MBUTTONDBLCLK) || Msg == WM_MOUSEWHEEL;
}

} // namespace

// Runs its own message loop and returns only when the session ends: by a button, the wheel,
// Escape, loss of the capture or the end of the application.
void TcxControl::DoMiddleButtonScrolling() {
    // The anchor is where the cursor was when the button went down.
    const DWORD Pos = GetMessagePos();
    // The signed casts keep coordinates negative on monitors to the left of or above the primary
    // one.
    const TPoint Press{static_cast<SHORT>(LOWORD(Pos)), static_cast<SHORT>(HIWORD(Pos))};
    TMiddleScrolling State{GetHScrollBarVisible(), GetVScrollBarVisible(), Press, 0};
    if (!State.HasH && !State.HasV) return;
    FMiddleScrolling = true;
    const char* BitmapName = State.HasH && State.HasV ? "CX_FULLSCROLLBITMAP"
                             : State.HasH             ? "CX_HORSCROLLBITMAP"
                                                      : "CX_VERSCROLLBITMAP";
    TBitmap Bitmap;
    try {
        Bitmap.LoadFromResourceName(HInstance, BitmapName);
    } catch (...) {
        // Without its picture the anchor is an empty circle of the usual size.
        Bitmap.SetSize(28, 28);
    }
    const int W = Bitmap.GetWidth(), H = Bitmap.GetHeight();
    State.AnchorSize = W;
    HWND Anchor = CreateWindowEx(WS_EX_TOPMOST, "STATIC", "", WS_POPUP, State.Anchor.X - W / 2,
                                 State.Anchor.Y - H / 2, W, H, FHandle, nullptr, HInstance, nullptr);
    // The system owns the region once it is set, so it is not deleted here, unlike the frame
    // region in PaintAnchor. The extra pixel makes up for the excluded right and bottom edges.
    SetWindowRgn(Anchor, CreateEllipticRgn(0, 0, W + 1, H + 1), FALSE);
    // Showing the anchor without activating it leaves the focus where it was.
    ShowWindow(Anchor, SW_SHOWNOACTIVATE);
    auto PaintAnchor = [&] {
        HDC DC = GetDC(Anchor);
        BitBlt(DC, 0, 0, W, H, Bitmap.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        HRGN Frame = CreateEllipticRgn(0, 0, W + 1, H + 1);
        FrameRgn(DC, Frame, GetSysColorBrush(COLOR_WINDOWTEXT), 1, 1);
        DeleteObject(Frame);
        ReleaseDC(Anchor, DC);
    };
    PaintAnchor();
    if (Screen) ::SetCursor(Screen->GetCursors(State.Cursor()));
    int Ticks = 0;
    TPoint LastPoint = State.Anchor;
    SetTimer(FHandle, MiddleScrollTimerId, MiddleScrollInterval, nullptr);
    SetCapture(FHandle);
    // A dispatched message may destroy the control. The loop and the cleanup therefore test Self
    // and use the local Handle instead of reading members.
    TcxControl* Self = this;
    AddDestroyWatch(&Self);
    const HWND Handle = FHandle;
    ScopeGuard Leave([&] {
        if (GetCapture() == Handle) ReleaseCapture();
        KillTimer(Handle, MiddleScrollTimerId);
        DestroyWindow(Anchor);
        if (Self) {
            Self->RemoveDestroyWatch(&Self);
            Self->FMiddleScrolling = false;
        }
    });
    MSG Msg{};
    while (Self && GetCapture() == Handle) {
        const BOOL Got = GetMessage(&Msg, nullptr, 0, 0);
        if (Got == -1) break;
        if (Got == 0) {
            // This loop has swallowed the quit message, so it is posted again for the loop
            // outside.
            PostQuitMessage(static_cast<int>(Msg.wParam));
            break;
        }
        if (Msg.message == WM_PAINT && Msg.hwnd == Anchor) {
            // Without validation, Windows would keep sending paint messages for the anchor.
            ValidateRect(Anchor, nullptr);
            PaintAnchor();
            continue;
        }
        // Any other button, or the wheel, ends the session, and its message is dropped
        // undispatched.
        if (IsMouseButtonMessage(Msg.message) && Msg.message != WM_MBUTTONUP) break;
        bool Stop = false;
        if ((Msg.message == WM_KEYDOWN || Msg.message == WM_KEYUP) && Msg.wParam == VK_ESCAPE) Stop = true;
        if (Msg.message == WM_MBUTTONUP) Stop = State.Moved;
        if (Msg.message == WM_TIMER && Msg.hwnd == Handle && Msg.wParam == MiddleScrollTimerId) {
            ++Ticks;
            // The bar moves on every (13 - Speed)th tick: about every 240 ms at speed 1 and every
            // 20 ms at speed 12. In the neutral zone the direction is ssdNone and ScrollContent
            // does nothing.
            if (Ticks % (13 - State.Speed) == 0) ScrollContent(State.Direction);
            continue;
        }
        if (Msg.message == WM_MOUSEMOVE) {
            const TPoint P = Msg.pt;
            if (!(P == LastPoint)) {
                State.Update(P);
                if (Screen) ::SetCursor(Screen->GetCursors(State.Cursor()));
                LastPoint = P;
            }
        }
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
        // Escape and the final release are dispatched before the loop ends, so the window still
        // receives them.
        if (Stop) break;
    }
}
