// The scroll bar control and the window scroll bars drawn for edits and list boxes.
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

// Turns a scroll code into the position it asks for. The result is not held to the range; that is
// the caller's part. For a code without a position, such as SB_ENDSCROLL, it returns false and
// leaves Target as it was, which DoScroll relies on.
bool ScrollTarget(WORD Code, Integer Pos, Integer Line, Integer Page, Integer Thumb, Integer First,
                  std::optional<Integer> Last, Integer& Target) {
    switch (Code) {
    case SB_LINEUP:
        Target = Pos - Line;
        return true;
    case SB_LINEDOWN:
        Target = Pos + Line;
        return true;
    case SB_PAGEUP:
        Target = Pos - Page;
        return true;
    case SB_PAGEDOWN:
        Target = Pos + Page;
        return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        Target = Thumb;
        return true;
    case SB_TOP:
        Target = First;
        return true;
    case SB_BOTTOM:
        // Without a known end there is nowhere to go, so the code is refused.
        if (!Last) return false;
        Target = *Last;
        return true;
    default:
        return false;
    }
}

// ------------------------------------------------------------------ window scroll bars
namespace {
// A bar's rectangle in window coordinates (what GetWindowDC draws on).
TRect WindowBarRect(HWND Wnd, int Bar) {
    SCROLLBARINFO Info{};
    Info.cbSize = sizeof(SCROLLBARINFO);
    // On failure the empty rectangle leads to a layout without a thumb that no point hits.
    if (!GetScrollBarInfo(Wnd, Bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &Info))
        return TRect{0, 0, 0, 0};
    TRect W;
    GetWindowRect(Wnd, &W);
    TRect R = Info.rcScrollBar;
    // Both rectangles are in screen coordinates; taking off the window's corner makes them
    // relative to the window.
    OffsetRect(&R, -W.Left, -W.Top);
    return R;
}

// Reads the range and position from the window on each call, so a change made by a scroll handler
// shows in the next hit test or paint.
TScrollBarLayout WindowBarLayout(HWND Wnd, int Bar) {
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Wnd, Bar, &S);
    return CalcScrollBarLayout(WindowBarRect(Wnd, Bar), Bar == SB_HORZ, S.nMin, S.nMax,
                               static_cast<int>(S.nPage), S.nPos);
}

WORD CodeOfPart(TScrollBarHit Part) {
    switch (Part) {
    case sbhLineUp:
        return SB_LINEUP;
    case sbhLineDown:
        return SB_LINEDOWN;
    case sbhPageUp:
        return SB_PAGEUP;
    case sbhPageDown:
        return SB_PAGEDOWN;
    default:
        return SB_THUMBTRACK;
    }
}
} // namespace

// Draws over the non-client area, which the client DC does not reach. It also marks the pressed
// part, and a FBar of -1 matches neither bar, so nothing is marked between presses.
void TWindowScrollBars::Paint(TWinControl* Control) {
    HWND Wnd = Control->GetHandle();
    DWORD Style = static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE));
    if (!(Style & (WS_HSCROLL | WS_VSCROLL))) return;
    HDC DC = GetWindowDC(Wnd);
    for (int Bar : {SB_HORZ, SB_VERT}) {
        if (!(Style & (Bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) continue;
        SCROLLBARINFO Info{};
        Info.cbSize = sizeof(SCROLLBARINFO);
        GetScrollBarInfo(Wnd, Bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &Info);
        bool Enabled = Control->GetEnabled() && !(Info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
        DrawScrollBar(DC, WindowBarLayout(Wnd, Bar), Enabled,
                      FBar == Bar ? static_cast<TScrollBarHit>(FPart) : sbhNone);
    }
    // With both bars shown, the square where they would meet belongs to neither and must be filled
    // separately.
    if ((Style & WS_HSCROLL) && (Style & WS_VSCROLL)) {
        TRect H = WindowBarRect(Wnd, SB_HORZ), V = WindowBarRect(Wnd, SB_VERT);
        TRect Corner{V.Left, H.Top, V.Right, H.Bottom};
        FillRect(DC, &Corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(Wnd, DC);
}

// FBar must be set before the call, since it picks the message. The zero lParam says that the
// window's own bar scrolls, not a scroll bar control. The handler has run by the time this
// returns, and may have changed the press.
void TWindowScrollBars::Send(TWinControl* Control, WORD Code, int Pos) {
    Control->Perform(FBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(Code, static_cast<WORD>(Pos)), 0);
}

void TWindowScrollBars::StopRepeat(TWinControl* Control) {
    KillTimer(Control->GetHandle(), ScrollBarRepeatTimer);
}

// Runs a press from button down to release across several messages, with FBar, FPart, FGrab and
// FMouse as its state. FBar is -1 when no bar is pressed. True means that the message is dealt
// with; false lets the control go on with it.
bool TWindowScrollBars::Handle(TWinControl* Control, TMessage& M) {
    switch (M.Msg) {
    case WM_NCPAINT:
        // The default handling goes first because the bars are then painted over its result.
        Control->DefaultHandler(M);
        Paint(Control);
        return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        // Other non-client parts, such as the border, are left to the control.
        if (M.WParam != static_cast<WPARAM>(HTVSCROLL) && M.WParam != static_cast<WPARAM>(HTHSCROLL))
            return false;
        HWND Wnd = Control->GetHandle();
        int Bar = M.WParam == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ;
        TScrollBarLayout L = WindowBarLayout(Wnd, Bar);
        TRect W;
        GetWindowRect(Wnd, &W);
        // Non-client mouse messages carry screen coordinates, while the layout is relative to the
        // window.
        TPoint P{GET_X_LPARAM(M.LParam) - W.Left, GET_Y_LPARAM(M.LParam) - W.Top};
        TScrollBarHit Part = Control->GetEnabled() ? ScrollBarHitTest(L, P) : sbhNone;
        // A disabled control or a track without a thumb still swallows the press, so the default
        // handling does not start a scroll of its own.
        if (Part == sbhNone) return true;
        // Set before the step is sent: Send picks its message by FBar, and the check after it
        // needs to see whether the handler reset it.
        FBar = Bar;
        FPart = Part;
        FMouse = P;
        // The grab is the distance from the thumb's start to the mouse. Pressed at 45 on a thumb
        // starting at 40 it is 5, and a mouse later at 60 puts the thumb at 55, so it does not
        // jump to the pointer.
        if (Part == sbhThumb)
            FGrab = (L.Horizontal ? P.x - L.Thumb.Left : P.y - L.Thumb.Top);
        else
            Send(Control, CodeOfPart(Part), 0);
        // The handler of the step may have ended the press.
        if (FBar >= 0) {
            SetCapture(Wnd);
            if (FPart != sbhThumb) SetTimer(Wnd, ScrollBarRepeatTimer, ScrollBarRepeatDelay, nullptr);
            Paint(Control);
        }
        M.Result = 0;
        return true;
    }
    case WM_TIMER: {
        if (M.WParam != ScrollBarRepeatTimer) return false;
        HWND Wnd = Control->GetHandle();
        // A tick left over from a press that has ended, or one during a drag, stops the timer.
        if (FBar < 0 || FPart == sbhThumb) {
            KillTimer(Wnd, ScrollBarRepeatTimer);
            return true;
        }
        // The same timer id replaces the first, longer delay with the repeat interval. This comes
        // before the step, so that a handler ending the press can still stop the timer.
        SetTimer(Wnd, ScrollBarRepeatTimer, ScrollBarRepeatInterval, nullptr);
        // Off the part pressed (or the thumb come under the mouse) the
        // repeat waits for the mouse to come back.
        if (ScrollBarHitTest(WindowBarLayout(Wnd, FBar), FMouse) == FPart)
            Send(Control, CodeOfPart(static_cast<TScrollBarHit>(FPart)), 0);
        M.Result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP: {
        // Under the capture the mouse comes in client coordinates; an up
        // that was on its way before the capture came non-client, on the
        // screen.
        if (FBar < 0) return false;
        HWND Wnd = Control->GetHandle();
        bool Up = M.Msg == WM_LBUTTONUP || M.Msg == WM_NCLBUTTONUP;
        TPoint P = SmallPointToPoint(M.LParam);
        if (M.Msg == WM_MOUSEMOVE || M.Msg == WM_LBUTTONUP) ClientToScreen(Wnd, &P);
        TRect W;
        GetWindowRect(Wnd, &W);
        // Kept for the timer as well, which has no mouse position of its own to test.
        FMouse = TPoint{P.x - W.Left, P.y - W.Top};
        if (FPart == sbhThumb) {
            TScrollBarLayout L = WindowBarLayout(Wnd, FBar);
            SCROLLINFO S{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(Wnd, FBar, &S);
            int Start = (L.Horizontal ? P.x - W.Left : P.y - W.Top) - FGrab;
            int Pos = ScrollBarPosFromThumb(L, S.nMin, S.nMax, static_cast<int>(S.nPage), Start);
            // While the button is held the drag reports tracking; the release reports the final
            // position.
            Send(Control, Up ? SB_THUMBPOSITION : SB_THUMBTRACK, Pos);
        }
        if (Up) {
            StopRepeat(Control);
            Send(Control, SB_ENDSCROLL, 0);
            // Reset after the last Send, which still needs FBar, and before the capture is
            // released, so that the resulting WM_CAPTURECHANGED finds no press to end.
            FBar = -1;
            FPart = sbhNone;
            if (GetCapture() == Wnd) ReleaseCapture();
            Paint(Control);
        }
        M.Result = 0;
        return true;
    }
    case WM_CAPTURECHANGED:
        // lParam names the window that gains the capture. The control's own handle there is no
        // loss, so the press goes on.
        if (FBar >= 0 && reinterpret_cast<HWND>(M.LParam) != Control->GetHandle()) {
            StopRepeat(Control);
            FBar = -1;
            FPart = sbhNone;
        }
        return false;
    }
    return false;
}

// ------------------------------------------------------------------ scroll bar
TScrollBarLayout CalcScrollBarLayout(const TRect& Bounds, bool Horizontal, int Min, int Max, int Page,
                                     int Pos) {
    TScrollBarLayout L;
    L.Bounds = Bounds;
    L.Horizontal = Horizontal;
    int Length = Horizontal ? Bounds.Width() : Bounds.Height();
    int Thick = Horizontal ? Bounds.Height() : Bounds.Width();
    // The arrows are square until the bar gets too short, then they share its length: a bar 20
    // long and 16 thick has two arrows of 10 and no track.
    int Button = std::max(0, std::min(Thick, Length / 2));
    if (Horizontal) {
        L.UpArrow = TRect{Bounds.Left, Bounds.Top, Bounds.Left + Button, Bounds.Bottom};
        L.DownArrow = TRect{Bounds.Right - Button, Bounds.Top, Bounds.Right, Bounds.Bottom};
        L.TrackStart = Bounds.Left + Button;
        L.TrackEnd = Bounds.Right - Button;
    } else {
        L.UpArrow = TRect{Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Top + Button};
        L.DownArrow = TRect{Bounds.Left, Bounds.Bottom - Button, Bounds.Right, Bounds.Bottom};
        L.TrackStart = Bounds.Top + Button;
        L.TrackEnd = Bounds.Bottom - Button;
    }
    int Track = L.TrackEnd - L.TrackStart;
    // Counted in 64 bits, since the span between two ints can exceed an int.
    long long Range = static_cast<long long>(Max) - Min + 1;
    // A page that covers the range leaves nothing to scroll: 0..99 with a page of 100 has no
    // thumb.
    if (Max <= Min || Page < 0 || (Page > 0 && Page >= Range)) return L;
    const int MinThumb = 8;
    // The thumb takes the page's share of the track: on a track of 200, a page of 25 in 0..99
    // gives 200 * 25 / 100 = 50. Without a page it is as long as the bar is thick.
    int Thumb = Page > 0
                    ? std::max<int>(MinThumb, static_cast<int>(Track * static_cast<long long>(Page) / Range))
                    : Thick;
    if (Thumb > Track || Track < MinThumb) return L;
    // The last position at which a full page still fits: 99 - 24 = 75 in that example. The page is
    // smaller than the range here, so this lies above Min and the clamp below has ordered bounds.
    int MaxPos = Max - std::max(Page - 1, 0);
    Pos = std::clamp(Pos, Min, MaxPos);
    // The thumb's free room maps onto Min..MaxPos: position 30 of 75 with 150 to spare starts it
    // 60 into the track, and position 75 brings its end to the track's end.
    int Start = L.TrackStart;
    if (MaxPos > Min)
        Start += static_cast<int>(static_cast<long long>(Track - Thumb) * (Pos - Min) / (MaxPos - Min));
    L.HasThumb = true;
    L.ThumbLength = Thumb;
    L.Thumb = Horizontal ? TRect{Start, Bounds.Top, Start + Thumb, Bounds.Bottom}
                         : TRect{Bounds.Left, Start, Bounds.Right, Start + Thumb};
    return L;
}

// The order counts: arrows first, then the thumb, and what remains is track. Without a thumb the
// track does nothing, as it has no side before or after it.
TScrollBarHit ScrollBarHitTest(const TScrollBarLayout& L, TPoint P) {
    if (!PtInRect(&L.Bounds, P)) return sbhNone;
    if (PtInRect(&L.UpArrow, P)) return sbhLineUp;
    if (PtInRect(&L.DownArrow, P)) return sbhLineDown;
    if (!L.HasThumb) return sbhNone;
    if (PtInRect(&L.Thumb, P)) return sbhThumb;
    int A = L.Horizontal ? P.x : P.y;
    return A < (L.Horizontal ? L.Thumb.Left : L.Thumb.Top) ? sbhPageUp : sbhPageDown;
}

// The way back from CalcScrollBarLayout, used while dragging. With 150 to spare and MaxPos 75, a
// thumb 60 into the track gives position 30 again. A start outside the track is clamped, so
// dragging past either end holds at Min or MaxPos, and a thumb that cannot move gives Min.
int ScrollBarPosFromThumb(const TScrollBarLayout& L, int Min, int Max, int Page, int ThumbStart) {
    int MaxPos = Max - std::max(Page - 1, 0);
    int Room = L.TrackEnd - L.TrackStart - L.ThumbLength;
    if (!L.HasThumb || Room <= 0 || MaxPos <= Min) return Min;
    long long Offset = std::clamp(ThumbStart - L.TrackStart, 0, Room);
    // Rounded to the nearest position.
    return Min + static_cast<int>((Offset * (MaxPos - Min) + Room / 2) / Room);
}

void DrawScrollBar(HDC DC, const TScrollBarLayout& L, bool Enabled, TScrollBarHit Pressed) {
    UINT Inactive = Enabled ? 0 : DFCS_INACTIVE;
    // Copies, because the drawing calls take a rectangle they may write to.
    TRect Up = L.UpArrow, Down = L.DownArrow;
    DrawFrameControl(DC, &Up, DFC_SCROLL,
                     (L.Horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | Inactive |
                         (Pressed == sbhLineUp ? DFCS_PUSHED | DFCS_FLAT : 0));
    DrawFrameControl(DC, &Down, DFC_SCROLL,
                     (L.Horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | Inactive |
                         (Pressed == sbhLineDown ? DFCS_PUSHED | DFCS_FLAT : 0));
    TRect Track = L.Horizontal ? TRect{L.TrackStart, L.Bounds.Top, L.TrackEnd, L.Bounds.Bottom}
                               : TRect{L.Bounds.Left, L.TrackStart, L.Bounds.Right, L.TrackEnd};
    // The classic track: a dither of the highlight and the scroll-bar colour.
    std::uint32_t Bits[64];
    COLORREF Colours[2] = {GetSysColor(COLOR_SCROLLBAR), GetSysColor(COLOR_BTNHIGHLIGHT)};
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X) {
            COLORREF C = Colours[(X + Y) & 1];
            // A COLORREF holds red in its low byte, but a 32-bit bitmap pixel holds blue there, so
            // the colour is rebuilt instead of copied.
            Bits[Y * 8 + X] = (static_cast<std::uint32_t>(GetRValue(C)) << 16) |
                              (static_cast<std::uint32_t>(GetGValue(C)) << 8) | GetBValue(C);
        }
    HBITMAP Pattern = CreateBitmap(8, 8, 1, 32, Bits);
    HBRUSH TrackBrush = Pattern ? CreatePatternBrush(Pattern) : nullptr;
    if (TrackBrush) {
        // The pattern keeps to the bar, wherever the bar lies.
        POINT Old;
        SetBrushOrgEx(DC, L.Bounds.Left, L.Bounds.Top, &Old);
        FillRect(DC, &Track, TrackBrush);
        // The origin is put back because the DC is the caller's.
        SetBrushOrgEx(DC, Old.x, Old.y, nullptr);
        DeleteObject(TrackBrush);
    } else
        FillRect(DC, &Track, GetSysColorBrush(COLOR_SCROLLBAR));
    // Deleting a pattern brush leaves its bitmap alive, so the bitmap has to go separately.
    if (Pattern) DeleteObject(Pattern);
    // Without a thumb, or disabled, the bar ends with the plain track.
    if (!L.HasThumb || !Enabled) return;
    // The pressed side of the track darkens while the mouse holds it.
    if (Pressed == sbhPageUp || Pressed == sbhPageDown) {
        // The darkened side runs from the track's end to the thumb, on the side where the page
        // step was pressed.
        TRect Side = Track;
        if (Pressed == sbhPageUp)
            (L.Horizontal ? Side.Right : Side.Bottom) = L.Horizontal ? L.Thumb.Left : L.Thumb.Top;
        else
            (L.Horizontal ? Side.Left : Side.Top) = L.Horizontal ? L.Thumb.Right : L.Thumb.Bottom;
        FillRect(DC, &Side, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    TRect Thumb = L.Thumb;
    FillRect(DC, &Thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(DC, &Thumb, EDGE_RAISED, BF_RECT);
}

// Starts as a horizontal bar with the system's height for one.
TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 121;
    FHeight = GetSystemMetrics(SM_CYHSCROLL);
    SetTabStop(true);
    FControlStyle = TControlStyle{csFramed, csDoubleClicks, csOpaque};
    FColor = clScrollBar;
}

void TScrollBar::Published(TPublisher& P) {
    P.Prop("Kind", &TScrollBar::GetKind, &TScrollBar::SetKind).Default(sbHorizontal);
    P.Prop("Max", &TScrollBar::GetMax, &TScrollBar::SetMax).Default(100);
    P.Prop("Min", &TScrollBar::GetMin, &TScrollBar::SetMin).Default(0);
    P.Prop("PageSize", &TScrollBar::GetPageSize, &TScrollBar::SetPageSize).Default(0);
    P.Prop("Position", &TScrollBar::GetPosition, &TScrollBar::SetPosition).Default(0);
}

void TScrollBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Style |= FKind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    // The bar turns round in place.
    if (!IsLoading()) SetBounds(FLeft, FTop, FHeight, FWidth);
    RecreateWnd();
}

// The furthest position scrolling can reach: 0..100 with a page of 10 ends at 91, and without a
// page at 100. It does not fall below FMin.
Integer TScrollBar::MaxPosition() const {
    return std::max(FMin, FMax - std::max<Integer>(FPageSize - 1, 0));
}

// Position and range change together here. A bad range throws before any field is touched, so the
// bar keeps its old state.
void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
    // A position below the range is taken up to Min (a stored Min may come
    // before the Position that fits it).
    if (AMax < AMin || AMax < APosition) throw EInvalidOperation("Scrollbar property out of range");
    if (APosition < AMin) APosition = AMin;
    bool Changed = FPosition != APosition;
    FMin = AMin;
    FMax = AMax;
    // A shrunken range takes the page with it: a page of 50 becomes 10 when the range becomes
    // 0..9.
    if (FPageSize > FMax - FMin + 1) FPageSize = FMax - FMin + 1;
    FPosition = APosition;
    if (HandleAllocated()) Invalidate();
    // Comes last, so the handler sees the new range, page and position together. A change of the
    // range alone does not call it.
    if (Changed) Change();
}

// A page outside 0..range size is ignored without an error, unlike a bad position in SetParams.
void TScrollBar::SetPageSize(Integer Value) {
    if (Value == FPageSize || Value < 0 || Value > FMax - FMin + 1) return;
    FPageSize = Value;
    if (HandleAllocated()) Invalidate();
}

TScrollBarLayout TScrollBar::GetLayout() {
    return CalcScrollBarLayout(GetClientRect(), FKind == sbHorizontal, FMin, FMax, FPageSize, FPosition);
}

void TScrollBar::PaintWindow(HDC DC) {
    DrawScrollBar(DC, GetLayout(), GetEnabled(), FPressed);
    if (Focused() && GetLayout().HasThumb) {
        TRect F = GetLayout().Thumb;
        // Drawn inside the thumb's raised edge, so the two do not overlap.
        InflateRect(&F, -2, -2);
        DrawFocusRect(DC, &F);
    }
}

// The handler gets the position by reference and may change it; DoScroll reads it back before
// moving the bar.
void TScrollBar::Scroll(TScrollCode ScrollCode, Integer& ScrollPos) {
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

// Sends the step to the parent, with this bar's handle in lParam to tell it from the parent's own
// bars. The move itself happens in DoScroll, when the notification reaches this control as
// CN_HSCROLL or CN_VSCROLL. Without a parent window that message is performed directly, so the bar
// still works.
void TScrollBar::Notify(WORD Code, int Pos) {
    UINT Msg = FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
    if (FParent && FParent->HandleAllocated() && HandleAllocated())
        SendMessageA(FParent->GetHandle(), Msg, MAKEWPARAM(Code, static_cast<WORD>(Pos)),
                     reinterpret_cast<LPARAM>(FHandle));
    else
        Perform(FKind == sbHorizontal ? CN_HSCROLL : CN_VSCROLL, MAKEWPARAM(Code, static_cast<WORD>(Pos)), 0);
}

// Every step by mouse or key ends here: work out the target, let OnScroll adjust it, then set the
// position. SB_ENDSCROLL has no target, so NewPos keeps its starting value, the current position.
void TScrollBar::DoScroll(TMessage& M) {
    WORD Code = LOWORD(M.WParam);
    Integer NewPos = FPosition;
    // The word of the message only carries 16 bits: the wide ranges come from
    // the track position kept here.
    Integer Thumb = FMin >= 0 && FMax <= 65535 ? static_cast<Integer>(HIWORD(M.WParam)) : FTrackPos;
    ScrollTarget(Code, FPosition, FSmallChange, FLargeChange, Thumb, FMin, FMax, NewPos);
    // The last page ends the range: a position past its start would scroll
    // beyond the content.
    NewPos = std::clamp(NewPos, FMin, MaxPosition());
    Integer ScrollPos = NewPos;
    // Codes above SB_ENDSCROLL are brought down to it, so the cast stays within the known codes.
    Scroll(static_cast<TScrollCode>(std::min<WORD>(Code, SB_ENDSCROLL)), ScrollPos);
    // The handler's answer may be any number. It is held to the range, here up to FMax and not
    // just to the last page.
    SetPosition(std::clamp(ScrollPos, FMin, FMax));
    M.Result = 0;
}

void TScrollBar::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handling goes first and gets Key by reference; if it zeroes the key, the
    // switch below finds nothing to do.
    TWinControl::KeyDown(Key, Shift);
    WORD Code;
    switch (Key) {
    case VK_UP:
    case VK_LEFT:
        Code = SB_LINEUP;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        Code = SB_LINEDOWN;
        break;
    case VK_PRIOR:
        Code = SB_PAGEUP;
        break;
    case VK_NEXT:
        Code = SB_PAGEDOWN;
        break;
    case VK_HOME:
        Code = SB_TOP;
        break;
    case VK_END:
        Code = SB_BOTTOM;
        break;
    default:
        return;
    }
    // A key is a whole scroll by itself, so the step is followed at once by its end.
    Notify(Code, 0);
    Notify(SB_ENDSCROLL, 0);
    // Marks the key as used. Keys that are not for scrolling returned earlier with Key unchanged.
    Key = 0;
}

void TScrollBar::WMGetDlgCode(TMessage& M) {
    // Claims the arrow keys, which dialog navigation would otherwise use to move the focus.
    M.Result = DLGC_WANTARROWS;
}

// Starts a press. FPressed holds the part until MouseUp or a lost capture clears it; a thumb is
// then dragged by MouseMove, while the other parts step once now and repeat by timer.
void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && GetEnabled()) {
        if (CanFocus() && !Focused() && GetTabStop()) SetFocus();
        TScrollBarLayout L = GetLayout();
        FPressed = ScrollBarHitTest(L, TPoint{X, Y});
        FMouse = TPoint{X, Y};
        // The capture keeps moves and the release coming when the mouse leaves the bar.
        if (FPressed != sbhNone) SetMouseCapture(true);
        Invalidate();
        if (FPressed == sbhThumb) {
            FGrab = L.Horizontal ? X - L.Thumb.Left : Y - L.Thumb.Top;
            // A release without any move then reports the position the bar already has.
            FTrackPos = FPosition;
        } else if (FPressed != sbhNone) {
            StepPressed();
            // The handler of the step may have ended the press (a modal
            // dialog takes the capture).
            if (FPressed != sbhNone && HandleAllocated())
                SetTimer(FHandle, ScrollBarRepeatTimer, ScrollBarRepeatDelay, nullptr);
        }
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

// Shared by the first step and the repeats. The thumb and no part at all do nothing here.
void TScrollBar::StepPressed() {
    switch (FPressed) {
    case sbhLineUp:
        Notify(SB_LINEUP, 0);
        break;
    case sbhLineDown:
        Notify(SB_LINEDOWN, 0);
        break;
    case sbhPageUp:
        Notify(SB_PAGEUP, 0);
        break;
    case sbhPageDown:
        Notify(SB_PAGEDOWN, 0);
        break;
    default:
        break;
    }
}

// The timer is set again before the step, not after it: a handler that ends the press kills the
// timer, and a later SetTimer would bring it back.
void TScrollBar::RepeatTimer() {
    if (FPressed == sbhNone || FPressed == sbhThumb) {
        StopRepeat();
        return;
    }
    // After the first delay the steps come at the shorter interval.
    SetTimer(FHandle, ScrollBarRepeatTimer, ScrollBarRepeatInterval, nullptr);
    // Only while the mouse is on the part pressed: off the arrow, or once the
    // thumb has come under the mouse on the track, the repeat waits.
    if (ScrollBarHitTest(GetLayout(), FMouse) == FPressed) StepPressed();
}

void TScrollBar::StopRepeat() {
    // The timer belongs to the window, so without a handle there is none to kill.
    if (HandleAllocated()) KillTimer(FHandle, ScrollBarRepeatTimer);
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    FMouse = TPoint{X, Y};
    if (FPressed == sbhThumb) {
        TScrollBarLayout L = GetLayout();
        // The thumb's start is the mouse position less the grab taken in MouseDown.
        int Pos = ScrollBarPosFromThumb(L, FMin, FMax, FPageSize, (L.Horizontal ? X : Y) - FGrab);
        // Several pixels may map to one position; the parent hears of a real change only.
        // FTrackPos is set before Notify because DoScroll may read it for the position.
        if (Pos != FTrackPos) {
            FTrackPos = Pos;
            Notify(SB_THUMBTRACK, Pos);
        }
    }
    TWinControl::MouseMove(Shift, X, Y);
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FPressed != sbhNone) {
        TScrollBarHit Was = FPressed;
        // Cleared before the capture is released: WMCaptureChanged would otherwise see a press
        // still running and send the ending a second time.
        FPressed = sbhNone;
        StopRepeat();
        SetMouseCapture(false);
        // The final position of a drag comes from the last tracked one, not from the coordinates
        // of the release.
        if (Was == sbhThumb) Notify(SB_THUMBPOSITION, FTrackPos);
        Notify(SB_ENDSCROLL, 0);
        Invalidate();
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

// WMTimer and WMCaptureChanged pass messages on through the inherited Dispatch. Calling this one
// from them would come straight back and recurse.
void TScrollBar::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        DoScroll(M);
        return;
    case WM_TIMER:
        WMTimer(M);
        return;
    case WM_CAPTURECHANGED:
        WMCaptureChanged(M);
        return;
    }
    TWinControl::Dispatch(M);
}

void TScrollBar::WMTimer(TMessage& M) {
    if (M.WParam == ScrollBarRepeatTimer) {
        RepeatTimer();
        return;
    }
    TWinControl::Dispatch(M);
}

void TScrollBar::WMCaptureChanged(TMessage& M) {
    // The capture taken away ends the press: no repeat runs on unseen.
    if (FPressed != sbhNone && reinterpret_cast<HWND>(M.LParam) != FHandle) {
        // The part is remembered before the reset, since a drag cut short still has to report the
        // position it reached.
        TScrollBarHit Was = FPressed;
        FPressed = sbhNone;
        StopRepeat();
        if (Was == sbhThumb) Notify(SB_THUMBPOSITION, FTrackPos);
        Notify(SB_ENDSCROLL, 0);
        Invalidate();
    }
    TWinControl::Dispatch(M);
}

void TScrollBar::WMEraseBkgnd(TMessage& M) {
    // Reports the background as erased. Arrows and track cover the bar when it paints, so erasing
    // first would only flicker.
    M.Result = 1;
}

void TScrollBar::WMSetFocus(TMessage& M) {
    // The focus rectangle on the thumb appears or goes with the focus, so both focus changes
    // repaint.
    Invalidate();
    TWinControl::WMSetFocus(M);
}

void TScrollBar::WMKillFocus(TMessage& M) {
    Invalidate();
    TWinControl::WMKillFocus(M);
}

void TScrollBar::CMEnabledChanged(TMessage& M) {
    // A disabled bar is drawn without a thumb and with inactive arrows, so the switch needs a
    // repaint.
    Invalidate();
    TWinControl::CMEnabledChanged(M);
}
