/*
 * Turns mouse presses, timer ticks and scroll messages into a position between FMin and FMax, and
 * paints the bar from rectangles derived from it. Outside a thumb drag the geometry flows one way:
 * arrows first, then the thumb between them, then the page areas in what is left, so
 * CalculateThumbRect has to run after a change of range, position, size or enabled state. The
 * input paths meet in ApplyScrollCode, which asks OnScroll before it stores a position. A press is
 * remembered in FPressedPart until StopTracking ends it.
 */
#include "ui/foundation/cxScrollBar.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPainterAccess.h"
#include "ui/foundation/dxThemeManager.h"
#include "ui/foundation/dxUxTheme.h"

#include <algorithm>

namespace {
constexpr UINT_PTR RepeatTimerId = 1;
// The theme's parts of the thumb of a horizontal and of a vertical bar.
constexpr int ThemeThumbPartHorz = 9;
constexpr int ThemeThumbPartVert = 8;
constexpr int DefaultMinThumbSize = 8;
} // namespace

// Members are initialized in the order the header declares them, so FBitmap has to stay declared
// before FBitmapCanvas, which is built on its canvas.
TcxScrollBar::TcxScrollBar(TComponent* AOwner)
    : TCustomControl(AOwner), FBitmap(new TBitmap), FBitmapCanvas(new TcxCanvas(FBitmap->GetCanvas())),
      FLookAndFeel(new TcxLookAndFeel(this)), FThemeChangedNotificator(nullptr) {
    FLookAndFeel->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) { LookAndFeelChanged(); };
    SetWidth(121);
    // csCaptureMouse keeps mouse messages coming while the button is held outside the bar;
    // RepeatTimerTick ends the press once that capture is gone.
    FControlStyle = TControlStyle{csCaptureMouse, csFramed, csOpaque};
    SetHeight(GetSystemMetrics(SM_CYHSCROLL));
    FThemeChangedNotificator = new TdxThemeChangedNotificator;
    FThemeChangedNotificator->OnThemeChanged = [this]() { ThemeChanged(); };
    CalculateMinThumbSize();
    CalculateRects();
}

TcxScrollBar::~TcxScrollBar() {
    // The notificator goes first, so its callback is gone before the painter and bitmap are; the
    // canvas goes before the bitmap it draws on.
    delete FThemeChangedNotificator;
    delete FLookAndFeel;
    delete FBitmapCanvas;
    delete FBitmap;
}

void TcxScrollBar::Published(TPublisher& P) {
    // The framework's properties and events the bar publishes besides
    // those every control does.
    P.Prop("Constraints", &TControl::GetConstraints, &TcxScrollBar::SetConstraints);
    P.Prop("Ctl3D", &TControl::GetCtl3D, &TControl::SetCtl3D).Stored(&TcxScrollBar::IsCtl3DStored);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    P.Prop("ParentCtl3D", &TControl::GetParentCtl3D, &TControl::SetParentCtl3D).Default(true);
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    // The bar's own.
    P.Prop("Kind", &TcxScrollBar::GetKind, &TcxScrollBar::SetKind).Default(sbHorizontal);
    P.Prop("LargeChange", &TcxScrollBar::GetLargeChange, &TcxScrollBar::SetLargeChange).Default(1);
    P.Prop("LookAndFeel", &TcxScrollBar::GetLookAndFeel, &TcxScrollBar::SetLookAndFeel);
    P.Prop("Max", &TcxScrollBar::GetMax, &TcxScrollBar::SetMax).Default(100);
    P.Prop("Min", &TcxScrollBar::GetMin, &TcxScrollBar::SetMin).Default(0);
    P.Prop("PageSize", &TcxScrollBar::GetPageSize, &TcxScrollBar::SetPageSize).Default(0);
    P.Prop("Position", &TcxScrollBar::GetPosition, &TcxScrollBar::SetPosition).Default(0);
    P.Prop("SmallChange", &TcxScrollBar::GetSmallChange, &TcxScrollBar::SetSmallChange).Default(1);
    P.Prop("UnlimitedTracking", &TcxScrollBar::GetUnlimitedTracking, &TcxScrollBar::SetUnlimitedTracking)
        .Default(false);
    P.Prop("OnChange", &TcxScrollBar::OnChange, &TcxScrollBar::OnChange);
    P.Prop("OnScroll", &TcxScrollBar::OnScroll, &TcxScrollBar::OnScroll);
}

void TcxScrollBar::SetLookAndFeel(TcxLookAndFeel* Value) {
    FLookAndFeel->Assign(Value);
}

void TcxScrollBar::LookAndFeelChanged() {
    CalculateMinThumbSize();
    CalculateRects();
    Invalidate();
}

bool TcxScrollBar::HasHotTracking() {
    return cxPainter::HasButtonHotTracking(FLookAndFeel->GetPainter());
}

void TcxScrollBar::DoChange() {
    Changed();
    if (OnChange) OnChange(this);
}

void TcxScrollBar::DoScroll(TScrollCode ScrollCode, Integer& ScrollPos) {
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

// The property setters come here with their other three values unchanged. OnChange is raised only
// when the clamped position differs: lowering Max from 100 to 50 moves a bar at 80 to 50 and
// raises it, while a bar at 20 stays silent.
void TcxScrollBar::SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APageSize,
                                   bool ARedraw) {
    if (AMax < AMin || AMax < APageSize) throw EInvalidOperation("Scrollbar property out of range");
    bool Repaint = ARedraw && HandleAllocated();
    APosition = std::clamp(APosition, AMin, AMax);
    if (AMin == FMin && AMax == FMax && APageSize == FPageSize && APosition == FPosition)
        Repaint = false;
    else {
        FMin = AMin;
        FMax = AMax;
        FPageSize = APageSize;
    }
    if (APosition == FPosition) {
        CalculateThumbRect();
        if (Repaint) Invalidate();
        return;
    }
    // A position change also enables a disabled bar. This precedes CalculateThumbRect, which gives
    // a disabled bar no thumb.
    SetEnabled(true);
    FPosition = APosition;
    CalculateThumbRect();
    if (Repaint) Invalidate();
    // Raised last, so a handler reads the new position and thumb, and may call SetScrollParams
    // again without the outer call overwriting its result.
    DoChange();
}

void TcxScrollBar::SetKind(TScrollBarKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    if (IsLoading())
        CalculateRects();
    else
        SetBounds(FLeft, FTop, FWidth, FHeight);
    Invalidate();
}

void TcxScrollBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FBitmap && FWidth > 0 && FHeight > 0) {
        FBitmap->SetSize(FWidth, FHeight);
        CalculateRects();
    }
}

void TcxScrollBar::CalculateMinThumbSize() {
    FMinThumbSize = DefaultMinThumbSize;
    if (cxPainter::GetLookAndFeelStyle(FLookAndFeel->GetPainter()) != lfsNative) return;
    HTHEME Theme = OpenThemeByType(tokScrollBar);
    if (!Theme) return;
    const int Part = FKind == sbHorizontal ? ThemeThumbPartHorz : ThemeThumbPartVert;
    TSize MinSize{0, 0}, TrueSize{0, 0};
    if (CallGetThemePartSize(Theme, nullptr, Part, 1, nullptr, TS_MIN, &MinSize) != S_OK) return;
    const bool HasTrue = CallGetThemePartSize(Theme, nullptr, Part, 1, nullptr, TS_TRUE, &TrueSize) == S_OK;
    const int MinLength = FKind == sbHorizontal ? MinSize.cx : MinSize.cy;
    const int TrueLength = FKind == sbHorizontal ? TrueSize.cx : TrueSize.cy;
    // With a theme minimum of 8 and a true size of 17 the result is max(8, 21) = 21; a result of 7
    // or less is dropped in favour of the default.
    const int Length = HasTrue ? std::max(MinLength, TrueLength + 4) : MinLength;
    if (Length > 7) FMinThumbSize = Length;
}

void TcxScrollBar::CalculateRects() {
    if (FKind == sbHorizontal) {
        // Half the length is the limit, so the arrows cannot overlap: with a system size of 17, a
        // bar 20 wide gets two arrows of 10 and a track of 0.
        const int A = std::min(GetSystemMetrics(SM_CYHSCROLL), FWidth / 2);
        FTopLeftArrowRect = TRect{0, 0, A, FHeight};
        FBottomRightArrowRect = TRect{FWidth - A, 0, FWidth, FHeight};
    } else {
        const int A = std::min(GetSystemMetrics(SM_CXVSCROLL), FHeight / 2);
        FTopLeftArrowRect = TRect{0, 0, FWidth, A};
        FBottomRightArrowRect = TRect{0, FHeight - A, FWidth, FHeight};
    }
    CalculateThumbRect();
}

void TcxScrollBar::UpdatePageRects() {
    if (IsRectEmpty(&FThumbRect)) {
        FPageUpRect = FPageDownRect = TRect{};
        return;
    }
    if (FKind == sbHorizontal) {
        FPageUpRect = TRect{FTopLeftArrowRect.Right, 0, FThumbRect.Left, FHeight};
        FPageDownRect = TRect{FThumbRect.Right, 0, FBottomRightArrowRect.Left, FHeight};
    } else {
        FPageUpRect = TRect{0, FTopLeftArrowRect.Bottom, FWidth, FThumbRect.Top};
        FPageDownRect = TRect{0, FThumbRect.Bottom, FWidth, FBottomRightArrowRect.Top};
    }
}

// Derives the thumb from the position: its length is proportional with a page size, otherwise the
// system's fixed length. An early return, for a disabled bar or a track that is too short, leaves
// the bar without thumb and page areas.
void TcxScrollBar::CalculateThumbRect() {
    FThumbRect = TRect{};
    // Run on the still empty thumb, so the page areas are cleared before the early returns below.
    UpdatePageRects();
    if (!GetEnabled()) return;
    const bool Horz = FKind == sbHorizontal;
    const int TrackStart = Horz ? FTopLeftArrowRect.Right : FTopLeftArrowRect.Bottom;
    const int Track = (Horz ? FBottomRightArrowRect.Left : FBottomRightArrowRect.Top) - TrackStart;
    int Start, Length;
    if (FPageSize != 0) {
        if (Track < FMinThumbSize || FMax == FMin) return;
        // The range is counted inclusively: 0 to 99 has 100 positions, so a page of 20 on a track
        // of 100 pixels gives a thumb of 20. MulDiv forms a 64-bit product, so large ranges do not
        // overflow in the multiplication.
        Length = std::min(Track, MulDiv(FPageSize, Track, FMax - FMin + 1));
        Length = std::max(Length, FMinThumbSize);
        // A page covering the whole range leaves no room to move: the thumb
        // stays at the start instead of dividing by zero.
        const int D = FMax - FMin - FPageSize + 1;
        Start = TrackStart;
        // D is the number of steps up to the last full page. In the example it is 80, so position
        // 40 puts the thumb 40 pixels into the 80 free ones; positions 80 to 99 share the end.
        if (D > 0 && Track > Length) Start += MulDiv(Track - Length, std::min(FPosition - FMin, D), D);
    } else {
        Length = GetSystemMetrics(Horz ? SM_CXHTHUMB : SM_CYVTHUMB);
        if (Track < Length) return;
        Start = TrackStart;
        if (Track - Length > 0 && FMax != FMin)
            Start += MulDiv(Track - Length, FPosition - FMin, FMax - FMin);
    }
    FThumbRect = Horz ? TRect{Start, 0, Start + Length, FHeight} : TRect{0, Start, FWidth, Start + Length};
    UpdatePageRects();
}

// The arrows are tested before the thumb, so they answer even without one; the track between them
// then belongs to no part, and a click there does nothing.
TcxScrollBarPart TcxScrollBar::GetPartAt(TPoint P) {
    const TRect Client = GetClientRect();
    if (!PtInRect(&Client, P)) return sbpNone;
    if (PtInRect(&FTopLeftArrowRect, P)) return sbpLineUp;
    if (PtInRect(&FBottomRightArrowRect, P)) return sbpLineDown;
    if (IsRectEmpty(&FThumbRect)) return sbpNone;
    if (PtInRect(&FThumbRect, P)) return sbpThumb;
    if (PtInRect(&FPageUpRect, P)) return sbpPageUp;
    if (PtInRect(&FPageDownRect, P)) return sbpPageDown;
    return sbpNone;
}

void TcxScrollBar::SetPositionDirect(Integer Value) {
    FPosition = Value;
    CalculateThumbRect();
    Invalidate();
}

// Computes the target, lets DoScroll see and alter it, and stores it if it differs from FPosition.
// Codes without a movement of their own, such as scTrack, scPosition and scEndScroll, start from
// the current position and serve as notifications.
void TcxScrollBar::ApplyScrollCode(TScrollCode ACode) {
    Integer New = FPosition;
    switch (ACode) {
    case scLineUp:
        New -= FSmallChange;
        break;
    case scLineDown:
        New += FSmallChange;
        break;
    case scPageUp:
        New -= FLargeChange;
        break;
    case scPageDown:
        New += FLargeChange;
        break;
    case scTop:
        New = FMin;
        break;
    case scBottom:
        New = FMax;
        break;
    default:
        break;
    }
    // Clamped before the handler so that it sees a reachable value, 100 rather than 105 for a page
    // of 10 from 95, and again afterwards because the handler may write any number.
    New = std::clamp(New, FMin, FMax);
    DoScroll(ACode, New);
    New = std::clamp(New, FMin, FMax);
    if (New == FPosition) return;
    if (ACode == scTrack)
        SetPositionDirect(New);
    else
        SetPosition(New);
}

void TcxScrollBar::ScrollForPart(TcxScrollBarPart APart) {
    switch (APart) {
    case sbpLineUp:
        ApplyScrollCode(scLineUp);
        break;
    case sbpLineDown:
        ApplyScrollCode(scLineDown);
        break;
    case sbpThumb:
        ApplyScrollCode(scTrack);
        break;
    case sbpPageUp:
        ApplyScrollCode(scPageUp);
        break;
    case sbpPageDown:
        ApplyScrollCode(scPageDown);
        break;
    default:
        break;
    }
}

// FTimerEnabled records the wish even without a window handle. Passing true while the timer runs
// restarts it with the current FTimerInterval, since SetTimer replaces a timer of the same id.
void TcxScrollBar::SetRepeatTimer(bool AEnabled) {
    FTimerEnabled = AEnabled;
    if (!HandleAllocated()) return;
    if (AEnabled)
        SetTimer(FHandle, RepeatTimerId, FTimerInterval, nullptr);
    else
        KillTimer(FHandle, RepeatTimerId);
}

TPoint TcxScrollBar::CursorClientPos() {
    POINT P{0, 0};
    ::GetCursorPos(&P);
    return ScreenToClient(TPoint{P.x, P.y});
}

void TcxScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const TcxScrollBarPart Part = GetPartAt(TPoint{X, Y});
    if (Part == sbpNone) return;
    if (Part == sbpThumb) {
        // The drag is measured from these values taken at the press, not from the last mouse move,
        // so rounding does not add up. FSavePosition is where the thumb snaps back to.
        FDownMousePos = TPoint{X, Y};
        FSavePosition = FPosition;
        FSaveThumbPos = TPoint{FThumbRect.Left, FThumbRect.Top};
        ApplyScrollCode(scTrack);
    }
    FPressedPart = FHotPart = Part;
    if (Part != sbpThumb) {
        ScrollForPart(Part);
        FTimerInterval = FirstRepeatInterval;
        SetRepeatTimer(true);
    }
    Repaint();
}

void TcxScrollBar::RepeatTimerTick() {
    // Without the capture the release may have gone to another window, so the press is ended
    // instead of repeating further.
    if (GetCapture() == FHandle && FPressedPart != sbpNone && FPressedPart != sbpThumb) {
        if (FTimerInterval == FirstRepeatInterval) FTimerInterval = NextRepeatInterval;
        ScrollForPart(FPressedPart);
        // Restarting applies the shorter interval. The cursor is looked up after the scroll: once
        // a held page area has brought the thumb under it, the timer stops, and MouseMove restarts
        // it when the cursor is over the pressed part again.
        SetRepeatTimer(GetPartAt(CursorClientPos()) == FPressedPart);
    } else
        StopTracking();
}

// Without a thumb drag this follows the hot part and pauses or resumes the repeat timer as the
// cursor leaves or re-enters the pressed part. In a drag it moves the thumb first and derives the
// position from it.
void TcxScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    const TPoint P{X, Y};
    if (FPressedPart != sbpThumb) {
        const TcxScrollBarPart Part = GetPartAt(P);
        if (FPressedPart != sbpNone) {
            const bool Over = Part == FPressedPart;
            if (Over != FTimerEnabled) SetRepeatTimer(Over);
        }
        if (Part != FHotPart) {
            FHotPart = Part;
            if (HasHotTracking()) Repaint();
        }
        return;
    }
    const bool Horz = FKind == sbHorizontal;
    TRect Zone = GetClientRect();
    if (Horz)
        InflateRect(&Zone, TrackingZoneAlong, TrackingZoneAcross);
    else
        InflateRect(&Zone, TrackingZoneAcross, TrackingZoneAlong);
    if (!FUnlimitedTracking && !PtInRect(&Zone, P)) {
        // FPressedPart stays sbpThumb, so moving back into the zone resumes the same drag.
        SetPosition(FSavePosition);
        ApplyScrollCode(scTrack);
        return;
    }
    const int Delta = Horz ? X - FDownMousePos.X : Y - FDownMousePos.Y;
    if (Delta == 0) return;
    const int Length = Horz ? FThumbRect.Width() : FThumbRect.Height();
    const int Low = Horz ? FTopLeftArrowRect.Right : FTopLeftArrowRect.Bottom;
    const int High = (Horz ? FBottomRightArrowRect.Left : FBottomRightArrowRect.Top) - Length;
    const int Start = std::max(Low, std::min((Horz ? FSaveThumbPos.X : FSaveThumbPos.Y) + Delta, High));
    // The thumb follows the mouse by pixel. Computing it from the position would make it jump when
    // the range has fewer steps than the track has pixels.
    FThumbRect = Horz ? TRect{Start, 0, Start + Length, FHeight} : TRect{0, Start, FWidth, Start + Length};
    UpdatePageRects();
    const Integer New = PositionFromThumb();
    if (New != FPosition) {
        // Stored first, so ApplyScrollCode finds a difference only if the handler changed the
        // value; SetPositionDirect then moves the thumb to the handler's choice.
        FPosition = New;
        ApplyScrollCode(scTrack);
    }
    Repaint();
}

// Inverse of CalculateThumbRect. With Min 0, Max 99, page size 20 and 80 pixels of free travel, a
// thumb 40 pixels into the track gives MulDiv(80, 40, 80) = 40.
Integer TcxScrollBar::PositionFromThumb() {
    const bool Horz = FKind == sbHorizontal;
    const int TrackStart = Horz ? FTopLeftArrowRect.Right : FTopLeftArrowRect.Bottom;
    const int Track = (Horz ? FBottomRightArrowRect.Left : FBottomRightArrowRect.Top) - TrackStart;
    const int Length = Horz ? FThumbRect.Width() : FThumbRect.Height();
    const int ThumbStart = Horz ? FThumbRect.Left : FThumbRect.Top;
    Integer N = FMax - FMin;
    // The last page is left out of the travel, so a dragged thumb reaches 80 at most in that
    // example, although Position itself may go up to 99.
    if (FPageSize > 0) N += 1 - FPageSize;
    // A thumb that fills the track cannot move: it stands for the start.
    if (Track - Length <= 0) return FMin;
    return std::clamp(FMin + MulDiv(N, ThumbStart - TrackStart, Track - Length), FMin, FMax);
}

void TcxScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    StopTracking();
    FHotPart = GetPartAt(TPoint{X, Y});
}

void TcxScrollBar::StopTracking() {
    // Release, cancel, hiding, disabling and the timer can each come here for the same press; the
    // first one does the work.
    if (FPressedPart == sbpNone) return;
    if (FPressedPart == sbpThumb) {
        FPosition = PositionFromThumb();
        ApplyScrollCode(scPosition);
    }
    SetRepeatTimer(false);
    FPressedPart = FHotPart = sbpNone;
    ApplyScrollCode(scEndScroll);
    // A dropped thumb may lie between two positions; this puts it on the pixel of the final one.
    CalculateThumbRect();
    Invalidate();
}

// A held part looks pressed just while it is also the hot part, so sliding off an arrow releases
// its look without ending the press. Meanwhile the other parts show no hot look. Under a painter
// without hot tracking the thumb stays normal even while dragged.
TcxButtonState TcxScrollBar::GetPartState(TcxScrollBarPart APart) {
    if (!GetEnabled()) return cxbsDisabled;
    if (APart == sbpThumb && !HasHotTracking()) return cxbsNormal;
    if (FPressedPart != sbpNone) {
        if (APart == FPressedPart && FHotPart == FPressedPart) return cxbsPressed;
        return cxbsNormal;
    }
    if (APart == FHotPart && !IsDesigning()) return cxbsHot;
    return cxbsNormal;
}

void TcxScrollBar::Paint() {
    if (FWidth <= 0 || FHeight <= 0) return;
    const TcxLookAndFeelPainterClass Painter = FLookAndFeel->GetPainter();
    const bool Horz = FKind == sbHorizontal;
    if (!IsRectEmpty(&FThumbRect))
        cxPainter::DrawScrollBarPart(Painter, FBitmapCanvas, Horz, FThumbRect, sbpThumb,
                                     GetPartState(sbpThumb));
    else
        // Without a thumb the whole bar is one page area, never drawn
        // disabled (only its arrows show the state).
        cxPainter::DrawScrollBarPart(Painter, FBitmapCanvas, Horz, GetClientRect(), sbpPageUp, cxbsNormal);
    cxPainter::DrawScrollBarPart(Painter, FBitmapCanvas, Horz, FTopLeftArrowRect, sbpLineUp,
                                 GetPartState(sbpLineUp));
    cxPainter::DrawScrollBarPart(Painter, FBitmapCanvas, Horz, FBottomRightArrowRect, sbpLineDown,
                                 GetPartState(sbpLineDown));
    if (!IsRectEmpty(&FPageUpRect))
        cxPainter::DrawScrollBarPart(Painter, FBitmapCanvas, Horz, FPageUpRect, sbpPageUp,
                                     GetPartState(sbpPageUp));
    if (!IsRectEmpty(&FPageDownRect))
        cxPainter::DrawScrollBarPart(Painter, FBitmapCanvas, Horz, FPageDownRect, sbpPageDown,
                                     GetPartState(sbpPageDown));
    BitBlt(GetCanvas()->GetHandle(), 0, 0, FWidth, FHeight, FBitmap->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TcxScrollBar::ThemeChanged() {
    CalculateMinThumbSize();
    CalculateRects();
    cxPainter::UpdateScrollBarBitmaps();
    Invalidate();
    if (FParent) FParent->Realign();
}

void TcxScrollBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        // The cast needs TScrollCode to be numbered like the Windows SB_ codes in the low word,
        // for example SB_PAGEDOWN as 3. The thumb position in the high word is not used.
        ApplyScrollCode(static_cast<TScrollCode>(LOWORD(Message.WParam)));
        return;
    case CN_CTLCOLORSCROLLBAR:
        cxPainter::UpdateScrollBarBitmaps();
        Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    case WM_TIMER:
        if (Message.WParam == RepeatTimerId) {
            RepeatTimerTick();
            return;
        }
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

void TcxScrollBar::WMEraseBkgnd(TMessage& M) {
    M.Result = 1;
}

void TcxScrollBar::WMCancelMode(TMessage& M) {
    StopTracking();
    TCustomControl::WMCancelMode(M);
}

void TcxScrollBar::CMEnabledChanged(TMessage& M) {
    TCustomControl::CMEnabledChanged(M);
    CalculateRects();
    if (!GetEnabled()) StopTracking();
    Invalidate();
}

void TcxScrollBar::CMVisibleChanged(TMessage& M) {
    if (M.WParam == 0) StopTracking();
    TCustomControl::CMVisibleChanged(M);
}

void TcxScrollBar::CMMouseEnter(TMessage& M) {
    TCustomControl::CMMouseEnter(M);
    if (HasHotTracking() || (FPressedPart != sbpNone && FPressedPart != sbpThumb)) Repaint();
}

void TcxScrollBar::CMMouseLeave(TMessage& M) {
    TCustomControl::CMMouseLeave(M);
    // A dragged thumb stays the hot part, which GetPartState needs to show it pressed while the
    // cursor is outside the bar.
    if (FPressedPart != sbpThumb) FHotPart = sbpNone;
    if (HasHotTracking() || (FPressedPart != sbpNone && FPressedPart != sbpThumb)) Invalidate();
}

void TcxScrollBar::CMSysColorChange(TMessage& M) {
    cxPainter::UpdateScrollBarBitmaps();
    TCustomControl::CMSysColorChange(M);
}

void TcxScrollBar::DestroyWnd() {
    // Done before the base call, since the timer belongs to the window that is about to be
    // destroyed.
    if (FTimerEnabled) KillTimer(FHandle, RepeatTimerId);
    TCustomControl::DestroyWnd();
}
