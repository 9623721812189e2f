/*
 * Runs a bordered control that can host one inner window control and makes the two behave as one.
 * Mouse, focus, size, style and system changes lead to RefreshContainer, which recalculates the
 * view info, then places and colours the inner control, shapes the window and invalidates it;
 * Paint afterwards draws from the stored view info. Focus and keys are passed on to the inner
 * control. The flags FConstructing, FDestroying, FPositioning and FInternalUpdate stop these steps
 * from running too early, too late or in a circle.
 */
#include "ui/foundation/cxContainer.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxRegion.h"
#include "ui/foundation/dxUxTheme.h"

#include <algorithm>
#include <memory>

namespace {

// The border style drawn for a style's border style in hot states 0-1 and 2.
const TcxContainerBorderStyle EffectiveBorderStyle[6][2] = {{cbsNone, cbsFlat},   {cbsSingle, cbsThick},
                                                            {cbsThick, cbsThick}, {cbsFlat, cbs3D},
                                                            {cbs3D, cbs3D},       {cbsSingle, cbsSingle}};
// Indexed by the effective border style, not by the style's own setting. cbsFlat and cbs3D take 2
// because DrawBorder gives them an edge and a second line inside it.
const int BorderWidths[6] = {0, 1, 2, 2, 2, 1};
constexpr int ShadowSize = 3;
constexpr int TMT_BORDERCOLOR = 3801;
constexpr int TMT_FILLCOLOR = 3802;

} // namespace

// --------------------------------------------------------------- routines

TRect GetControlRect(TControl* Control) {
    return TRect{0, 0, Control->GetWidth(), Control->GetHeight()};
}

void DeflateRectByMargins(TRect& R, const TRect& Margins) {
    R.Left += Margins.Left;
    R.Top += Margins.Top;
    R.Right -= Margins.Right;
    R.Bottom -= Margins.Bottom;
}

// Paints an L-shaped shadow 3 pixels wide and then takes its strips out of the clip, so that the
// border and fill drawn afterwards can't cover it. For R {0, 0, 97, 17} the fills are {3, 17, 97,
// 20} and {97, 3, 100, 20}. The excluded strips start at the left and top edges of R, so the two
// unpainted corners are protected as well.
void DrawContainerShadow(TcxCanvas* ACanvas, const TRect& R) {
    ACanvas->FillRect(TRect{R.Left + ShadowSize, R.Bottom, R.Right, R.Bottom + ShadowSize}, clBtnShadow);
    ACanvas->ExcludeFromClip(TRect{R.Left, R.Bottom, R.Right, R.Bottom + ShadowSize});
    ACanvas->FillRect(TRect{R.Right, R.Top + ShadowSize, R.Right + ShadowSize, R.Bottom + ShadowSize},
                      clBtnShadow);
    ACanvas->ExcludeFromClip(TRect{R.Right, R.Top, R.Right + ShadowSize, R.Bottom + ShadowSize});
}

// Splits the ring around Inner into four strips that don't overlap: left and right at full height,
// top and bottom between them. R {0, 0, 100, 20} with Inner {2, 2, 98, 18} gives {0, 0, 2, 20},
// {2, 0, 98, 2}, {98, 0, 100, 20} and {2, 18, 98, 20}. An empty Inner covers nothing, so the whole
// of R is invalidated.
void InvalidateRectOutside(HWND Window, const TRect& R, const TRect& Inner, bool Erase) {
    if (IsRectEmpty(&Inner)) {
        InvalidateRect(Window, &R, Erase);
        return;
    }
    const TRect Strips[] = {
        TRect{R.Left, R.Top, Inner.Left, R.Bottom}, TRect{Inner.Left, R.Top, Inner.Right, Inner.Top},
        TRect{Inner.Right, R.Top, R.Right, R.Bottom}, TRect{Inner.Left, Inner.Bottom, Inner.Right, R.Bottom}};
    for (const TRect& S : Strips)
        InvalidateRect(Window, &S, Erase);
}

void InvalidateControlRect(TWinControl* Control, const TRect& R, bool Erase) {
    if (Control && Control->HandleAllocated()) InvalidateRect(Control->GetHandle(), &R, Erase);
}

TPoint GetCursorScreenPos() {
    TPoint P{0, 0};
    GetCursorPos(&P);
    return P;
}

// Shifted by one so that 0 stays free for "no button", the value ShortRefresh and MouseMove pass.
int MouseButtonToOptionalButton(TMouseButton Button) {
    return static_cast<int>(Button) + 1;
}

bool IsControlWindow(TWinControl* Control, HWND Window) {
    return Control && Control->HandleAllocated() && Control->GetHandle() == Window;
}

HWND WindowHandleIdentity(HWND Window) {
    return Window;
}

bool IsControlWindowPassed(TWinControl* Control, HWND Window) {
    return IsControlWindow(Control, WindowHandleIdentity(Window));
}

bool IsControlWindowVisible(TWinControl* Control) {
    return Control && Control->HandleAllocated() && IsWindowVisible(Control->GetHandle());
}

// Created on first use and kept until the program ends; callers borrow the pointer and must not
// delete it.
TcxCanvas* GetScreenCanvas() {
    static const std::unique_ptr<TcxScreenCanvas> Canvas = std::make_unique<TcxScreenCanvas>();
    return Canvas.get();
}

bool IsGetScrollBarInfoAvailable() {
    return true;
}

// An empty R removes the region, which makes the whole window visible again. Windows owns the
// region after a successful SetWindowRgn, so it isn't deleted here.
void SetControlWindowRegion(TWinControl* Control, const std::optional<TRect>& R) {
    if (!Control->HandleAllocated()) return;
    HRGN Region = R ? CreateRectRgnIndirect(&*R) : nullptr;
    SetWindowRgn(Control->GetHandle(), Region, FALSE);
}

// Builds the shape the window should have and sets it only when it differs from the present one,
// since each setting repaints the window. Native painting needs no region, so a leftover one is
// removed. With a shadow the shape is the visible rectangle joined with itself moved by 3: {0, 0,
// 97, 17} and {3, 3, 100, 20}, which leaves the top right and bottom left corners outside the
// window.
void UpdateShadowWindowRegion(HWND Window, const TRect& VisibleRect, bool Native, bool Shadow,
                              const TRect* Subtract) {
    HRGN Region = nullptr;
    if (!Native) {
        Region = CreateRectRgnIndirect(&VisibleRect);
        if (Shadow) {
            TRect Moved = VisibleRect;
            OffsetRect(&Moved, ShadowSize, ShadowSize);
            HRGN ShadowRegion = CreateRectRgnIndirect(&Moved);
            CombineRgn(Region, Region, ShadowRegion, RGN_OR);
            DeleteObject(ShadowRegion);
        }
        if (Subtract) {
            HRGN Cut = CreateRectRgnIndirect(Subtract);
            CombineRgn(Region, Region, Cut, RGN_DIFF);
            DeleteObject(Cut);
        }
    }
    // The current region is read into a region of our own, which is freed
    // whatever the comparison finds.
    HRGN Current = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns ERROR for a window without a region, so that case is told apart from a
    // region that is merely empty.
    const bool HasCurrent = GetWindowRgn(Window, Current) != ERROR;
    bool Differs;
    // EqualRgn needs two regions. When one side has none, the shapes differ exactly when the other
    // side has one.
    if (!HasCurrent || !Region)
        Differs = HasCurrent != (Region != nullptr);
    else
        Differs = !EqualRgn(Current, Region);
    DeleteObject(Current);
    // SetWindowRgn takes the region over; on the path where it isn't called, the region is still
    // ours and has to be deleted.
    if (Differs)
        SetWindowRgn(Window, Region, TRUE);
    else if (Region)
        DeleteObject(Region);
}

// The native setting alone isn't enough: without an open theme for this kind, painting falls back
// to the classic borders.
bool ContainerUsesThemedPainting(bool NativeStyle, TdxThemedObjectKind Kind) {
    return NativeStyle && OpenThemeByType(Kind) != nullptr;
}

TShiftState GetCurrentShiftState() {
    return KeyboardStateToShiftState();
}

// A container raises its own flag in BeforeDestruction ahead of the inherited call, so it can
// count as dying before the component state says so.
bool IsContainerDestroying(TComponent* Component) {
    if (Component->IsDestroying()) return true;
    auto* Container = dynamic_cast<TcxContainer*>(Component);
    return Container && Container->GetIsContainerDestroying();
}

void LockContainerAlignment(TcxContainer* Container, bool Lock) {
    if (Container) Container->LockAlignment(Lock);
}

// -------------------------------------------------------------- view info

TcxRegion* TcxContainerViewInfo::GetRepaintRegion(TcxContainerViewInfo*) {
    return TcxRegion::CreateEmpty();
}

void TcxContainerViewInfo::ShiftBounds(int DX, int DY) {
    OffsetRect(&BorderRect, DX, DY);
    OffsetRect(&Bounds, DX, DY);
    OffsetRect(&ClientRect, DX, DY);
}

void TcxContainerViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect R) {
    switch (BorderStyle) {
    case cbsSingle:
    case cbsThick:
        ACanvas->FrameRect(R, BorderColor, BorderWidth);
        break;
    // The edge takes the outer pixel and the face-coloured frame the next one inward, which
    // together fill the border width of 2.
    case cbsFlat:
        ACanvas->DrawEdge(R, true, true, Edges);
        InflateRect(&R, -1, -1);
        ACanvas->FrameRect(R, clBtnFace, 1);
        break;
    case cbs3D:
        ACanvas->DrawEdge(R, true, true, Edges);
        InflateRect(&R, -1, -1);
        ACanvas->DrawComplexFrame(R, cl3DDkShadow, cl3DLight, Edges, 1);
        break;
    default:
        break;
    }
}

void TcxContainerViewInfo::Paint(TcxCanvas* ACanvas) {
    // The theme supplies the content rectangle and the border colour, but the painting is done
    // with plain fills. The border colour is read from the combo box theme whatever the object
    // type is, with clWindowFrame when the theme has none.
    if (NativeStyle) {
        HTHEME Theme = OpenThemeByType(ThemedObjectType);
        TRect Content = Bounds;
        CallGetThemeBackgroundContentRect(Theme, ACanvas->GetHandle(), ThemedObjectPart, ThemedObjectState,
                                          &Bounds, &Content);
        ACanvas->FillRect(Content, BackgroundColor);
        COLORREF Border = 0;
        if (CallGetThemeColor(OpenThemeByType(tokComboBox), 1, 1, TMT_BORDERCOLOR, &Border) != S_OK)
            Border = ColorToRGB(clWindowFrame);
        FillRectOutside(ACanvas, Bounds, Content, static_cast<TColor>(Border));
        return;
    }
    // Grows the rectangle inside the borders back to the outer edge of the frame. A missing right
    // or bottom edge is left out until the shadow is drawn, so the shadow lies against the visible
    // edge; it is added afterwards because DrawBorder expects a full frame. The part of the frame
    // on a missing edge falls outside the visible bounds that shape the window.
    TRect R = BorderRect;
    R.Left -= BorderWidth;
    R.Top -= BorderWidth;
    if (Edges.Contains(bRight)) R.Right += BorderWidth;
    if (Edges.Contains(bBottom)) R.Bottom += BorderWidth;
    if (Shadow) DrawContainerShadow(ACanvas, R);
    if (!Edges.Contains(bRight)) R.Right += BorderWidth;
    if (!Edges.Contains(bBottom)) R.Bottom += BorderWidth;
    DrawBorder(ACanvas, R);
    ACanvas->FillRect(BorderRect, BackgroundColor);
}

void TcxContainerMouseTrackingHelper::MouseLeave() {
    // Tracking ends first, so the helper is no longer registered while the container handles the
    // leave.
    EndMouseTracking(this);
    FContainer->HandleMouseLeave();
}

// -------------------------------------------------------------- container

TcxContainer::TcxContainer(TComponent* AOwner) : TcxControl(AOwner) {
    // While this flag is set, ContainerStyleChanged returns at once; the setters below could
    // otherwise reach it before the control is complete.
    FConstructing = true;
    FMouseTrackingHelper = new TcxContainerMouseTrackingHelper(this);
    FStyle = new TcxContainerStyle(this, IsStyleDirectAccess());
    FStyle->OnChanged = TNotifyEvent(this, &TcxContainer::ContainerStyleChanged);
    FViewInfo = new TcxContainerViewInfo;
    // The control's look and feel follows the style's, so a look set on the style reaches the
    // control.
    GetLookAndFeel()->SetMasterLookAndFeel(FStyle->GetLookAndFeel());
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csSetCaption);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    FConstructing = false;
}

TcxContainer::~TcxContainer() {
    FDestroying = true;
    // The tracking code holds the helper, so tracking has to end before the helper is deleted.
    EndMouseTracking(FMouseTrackingHelper);
    delete FViewInfo;
    // The handler is detached before the style is deleted; a late change event would reach a
    // container whose view info is already gone.
    FStyle->OnChanged = nullptr;
    delete FStyle;
    delete FMouseTrackingHelper;
}

// Takes ownership of AStyle and deletes the old style. The look and feel is pointed at the new
// style first, so it doesn't refer to a deleted master. No refresh is made here.
void TcxContainer::ReplaceStyle(TcxContainerStyle* AStyle) {
    TcxContainerStyle* Old = FStyle;
    FStyle = AStyle;
    FStyle->OnChanged = TNotifyEvent(this, &TcxContainer::ContainerStyleChanged);
    GetLookAndFeel()->SetMasterLookAndFeel(FStyle->GetLookAndFeel());
    Old->OnChanged = nullptr;
    delete Old;
}

// Takes ownership of AViewInfo. Its rectangles and colours are filled in by the next
// CalculateViewInfo.
void TcxContainer::ReplaceViewInfo(TcxContainerViewInfo* AViewInfo) {
    delete FViewInfo;
    FViewInfo = AViewInfo;
}

void TcxContainer::BeforeDestruction() {
    EndMouseTracking(FMouseTrackingHelper);
    // Set before the inherited teardown, so that messages arriving from it find refreshing,
    // alignment of the scroll bars and position changes switched off.
    FDestroying = true;
    TcxControl::BeforeDestruction();
}

// Locks nest: two locks need two unlocks before AlignControls works again. An unlock without a
// lock is ignored, so the count can't go below zero.
void TcxContainer::LockAlignment(bool Lock) {
    if (Lock)
        ++FAlignLock;
    else if (FAlignLock > 0)
        --FAlignLock;
}

// The container counts as focused when either its own window or the inner control's has the focus,
// so moving between the two doesn't change the look. At design time the answer is false.
bool TcxContainer::Focused() {
    if (GetIsDesigning()) return false;
    if (!HandleAllocated()) return false;
    const HWND Focus = GetFocus();
    return Focus == FHandle ||
           (FInnerControl && FInnerControl->HandleAllocated() && Focus == FInnerControl->GetHandle());
}

void TcxContainer::SetFocus() {
    if (GetIsDesigning() || Focused()) return;
    TcxControl::SetFocus();
    // The inherited call may already have sent the focus inward through WMSetFocus, so it is
    // passed on only when it still rests on the container's own window. The form is told as well,
    // so that its active control is the inner one.
    if (FInnerControl && FInnerControl->HandleAllocated() && HandleAllocated() && GetFocus() == FHandle) {
        FocusInnerControl();
        if (TCustomForm* Form = GetParentForm(this)) Form->FocusControl(FInnerControl);
    }
}

void TcxContainer::FocusInnerControl() {
    if (FInnerControl && FInnerControl->CanFocus()) FInnerControl->SetFocus();
}

void TcxContainer::SetDragMode(TDragMode Value) {
    TcxControl::SetDragMode(Value);
    if (FInnerControl) FInnerControl->SetDragMode(Value);
}

void TcxContainer::SetDragKind(TDragKind Value) {
    TcxControl::SetDragKind(Value);
    if (FInnerControl) FInnerControl->SetDragKind(Value);
}

void TcxContainer::CursorChanged() {
    TcxControl::CursorChanged();
    if (FInnerControl) FInnerControl->SetCursor(TControl::GetCursor());
}

// When the inner control is the form's active control, it takes the container's place in the list.
// KeyDown starts SelectNext from the active control, which therefore has to be found there.
void TcxContainer::GetTabOrderList(std::vector<TWinControl*>& List) {
    if (IsContainerClass()) {
        TcxControl::GetTabOrderList(List);
        return;
    }
    TCustomForm* Form = GetParentForm(this);
    if (!Form || Form->GetActiveControl() == this || !CanFocus() || !FInnerControl ||
        FInnerControl != Form->GetActiveControl())
        return;
    List.push_back(FInnerControl);
    List.erase(std::remove(List.begin(), List.end(), static_cast<TWinControl*>(this)), List.end());
}

bool TcxContainer::MayFocus() {
    return !(FInnerControl && FInnerControl->HandleAllocated() && FInnerControl->Focused());
}

// Refuses when the inner control already has the focus, as a click on the border would pull it
// away, and while a mouse press is marked as forwarded.
bool TcxContainer::CanFocusOnClick() {
    if (FInnerControl && FInnerControl->HandleAllocated() && FInnerControl->Focused()) return false;
    return !FForwardedMouseDown;
}

TRect TcxContainer::GetClientBounds() {
    return FViewInfo->ClientRect;
}

void TcxContainer::AdjustClientRect(TRect& Rect) {
    // The destructor deletes the view info, so during destruction Rect is left as it came.
    if (!FDestroying) Rect = FViewInfo->ClientRect;
}

// Gives the space kept on each side, not a rectangle in the control. A transparent border or hot
// tracking reserves 2 pixels whatever is drawn, so the client area doesn't move when the border
// thickens under the mouse. With a shadow the result is {2, 2, 5, 5}.
TRect TcxContainer::GetBorderExtent() {
    int Width;
    if (FStyle->GetTransparentBorder() || FStyle->GetHotTrack())
        Width = 2;
    else
        Width = BorderWidths[FViewInfo->BorderStyle];
    TRect R{Width, Width, Width, Width};
    if (HasShadow()) {
        R.Right += ShadowSize;
        R.Bottom += ShadowSize;
    }
    return R;
}

// The area without reserved space and shadow, widened again by the border on the sides that have
// an edge. For a 100 by 20 control with an extent of 2, a border width of 1 and all edges, {2, 2,
// 98, 18} becomes {1, 1, 99, 19}; without the right edge it ends at 98. It shapes the window and
// bounds the hot-tracking area.
TRect TcxContainer::GetVisibleBounds() {
    TRect R{0, 0, FWidth, FHeight};
    if (FViewInfo->NativeStyle) return R;
    DeflateRectByMargins(R, GetBorderExtent());
    const int W = BorderWidths[FViewInfo->BorderStyle];
    const TcxBorders Edges = FStyle->GetEdges();
    if (Edges.Contains(bLeft)) R.Left -= W;
    if (Edges.Contains(bTop)) R.Top -= W;
    if (Edges.Contains(bRight)) R.Right += W;
    if (Edges.Contains(bBottom)) R.Bottom += W;
    return R;
}

bool TcxContainer::HasShadow() {
    return FStyle->GetShadow() && !FViewInfo->NativeStyle;
}

// The order is the precedence: disabled wins over focused, and focused over hot. The result goes
// to the theme calls as the object's state.
int TcxContainer::GetNativeState() {
    if (!GetEnabled()) return 4;
    if (Focused()) return 5;
    if (FViewInfo->ContainerState.Contains(csHotTrack)) return 2;
    return 1;
}

// Recomputes what painting and layout read; P is the mouse position in client coordinates.
// NativeStyle has to be settled first, because HasShadow, GetVisibleBounds and the background
// choice depend on it. The inner rectangle comes from the border extent: a 100 by 20 control with
// hot tracking and a shadow gets BorderRect and ClientRect {2, 2, 95, 15}.
void TcxContainer::CalculateViewInfo(TPoint P, bool HotTrackAllowed) {
    TcxContainerViewInfo& V = *FViewInfo;
    V.Bounds = TRect{0, 0, FWidth, FHeight};
    V.NativeStyle =
        ContainerUsesThemedPainting(FStyle->GetLookAndFeel()->GetActiveNativeStyle(), GetThemedObjectType());
    if (V.NativeStyle) {
        V.ThemedObjectType = GetThemedObjectType();
        V.ThemedObjectPart = GetNativePart();
    }
    V.Shadow = HasShadow();
    if (!GetEnabled())
        V.ContainerState = TcxContainerState{csDisabled};
    else if (GetIsDesigning())
        V.ContainerState = TcxContainerState{csNormal};
    else {
        V.ContainerState = Focused() ? TcxContainerState{csFocused} : TcxContainerState{csNormal};
        const TRect Visible = GetVisibleBounds();
        if (HotTrackAllowed && PtInRect(&Visible, P)) V.ContainerState.Include(csHotTrack);
    }
    // 0 means the style doesn't hot-track, 1 tracking but idle, 2 tracking with the focus or the
    // mouse. Only 2 picks the second column of the table, which turns cbsFlat into cbs3D, for
    // example.
    const bool HotTrack = FStyle->GetHotTrack();
    if (!HotTrack)
        V.HotState = 0;
    else
        V.HotState = V.ContainerState.Contains(csFocused) || V.ContainerState.Contains(csHotTrack) ? 2 : 1;
    const TcxContainerBorderStyle StyleBorder = FStyle->GetBorderStyle();
    V.BorderStyle = EffectiveBorderStyle[StyleBorder][V.HotState == 2 ? 1 : 0];
    V.BorderRect = V.Bounds;
    DeflateRectByMargins(V.BorderRect, GetBorderExtent());
    V.BorderWidth = BorderWidths[V.BorderStyle];
    V.Edges = FStyle->GetEdges();
    V.ClientRect = V.BorderRect;
    if (V.NativeStyle) V.ThemedObjectState = GetNativeState();
    // This style ignores the border colour set on it and shows its state by colour instead. An
    // enabled control in the designer is highlighted as though it were active.
    if (StyleBorder == cbsUltraFlat) {
        const bool Highlight = V.ContainerState.Contains(csFocused) ||
                               (V.ContainerState.Contains(csHotTrack) && HotTrack) ||
                               (GetIsDesigning() && GetEnabled());
        V.BorderColor = Highlight ? clHighlight : clBtnShadow;
    } else
        V.BorderColor = FStyle->GetBorderColor();
    TColor Background;
    // Natively painted controls use the control's own colour, the others the style's. A disabled
    // one takes the theme's fill colour, or clBtnFace when the theme gives none or isn't used.
    if (V.NativeStyle) {
        if (GetEnabled())
            Background = GetColor();
        else {
            COLORREF Fill = 0;
            Background = CallGetThemeColor(OpenThemeByType(V.ThemedObjectType), V.ThemedObjectPart,
                                           V.ThemedObjectState, TMT_FILLCOLOR, &Fill) == S_OK
                             ? static_cast<TColor>(Fill)
                             : clBtnFace;
        }
    } else
        Background = GetEnabled() ? FStyle->GetColor() : clBtnFace;
    V.SetBackgroundColor(Background);
}

void TcxContainer::UpdateWindowRegion() {
    if (!HandleAllocated()) return;
    UpdateShadowWindowRegion(FHandle, GetVisibleBounds(), FViewInfo->NativeStyle, FViewInfo->Shadow);
}

// The view info comes first because the steps after it read its client rectangle, colours and
// shadow flag. Calls made while the inner control is being moved are turned away, since moving it
// can lead back here.
bool TcxContainer::RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) {
    (void)Button, (void)IsMouseEvent;
    if (FPositioning || FDestroying) return true;
    // A held key or mouse button suspends hot tracking, so a drag across the control doesn't light
    // it up.
    const bool HotTrackAllowed = Shift.Empty() && FStyle->GetHotTrack();
    CalculateViewInfo(P, HotTrackAllowed);
    AdjustInnerControl();
    UpdateInnerControlStyle();
    UpdateWindowRegion();
    if (HandleAllocated()) {
        const TRect R{0, 0, FWidth, FHeight};
        // The inner control covers the middle and paints itself, so only the frame around it is
        // invalidated, which avoids flicker.
        if (FInnerControl)
            InvalidateRectOutside(FHandle, R, FViewInfo->BorderRect, false);
        else
            ::InvalidateRect(FHandle, &R, FALSE);
    }
    return true;
}

// Refresh for callers that have no mouse position at hand: it reads the current cursor and key
// state. Without a window there is nothing to convert the position with, so changes wait for the
// refresh in CreateHandle.
void TcxContainer::ShortRefresh(bool IsMouseEvent) {
    if (!HandleAllocated() || FDestroying) return;
    RefreshContainer(ScreenToClient(GetMouseCursorPos()), 0, GetCurrentShiftState(), IsMouseEvent);
}

void TcxContainer::AdjustInnerControl() {
    // Unchanged bounds end the matter here, so the frequent refreshes on mouse moves don't resize
    // the inner control again.
    if (!FInnerControl || FInnerControl->GetBoundsRect() == FViewInfo->ClientRect) return;
    // The inner control lies inside the container; one too small for its
    // borders leaves it an empty rectangle.
    [[maybe_unused]] const TRect& R = FViewInfo->ClientRect;
    KELDRO_ASSERT(R.Right <= R.Left || R.Bottom <= R.Top ||
                  (R.Left >= 0 && R.Top >= 0 && R.Right <= FWidth && R.Bottom <= FHeight));
    // Makes RefreshContainer return early while the new bounds are applied. The guard lowers the
    // flag even if the call throws.
    FPositioning = true;
    ScopeGuard Clear([this] { FPositioning = false; });
    FInnerControl->SetBoundsRect(FViewInfo->ClientRect);
}

void TcxContainer::UpdateInnerControlStyle() {
    if (!FInnerControl) return;
    FInnerControl->SetColor(FViewInfo->BackgroundColor);
    // Assign copies the colour along with the rest of the font, so the colour for the disabled
    // state has to be set after it.
    FInnerControl->GetFont()->Assign(GetFont());
    FInnerControl->GetFont()->SetColor(GetEnabled() ? GetFont()->GetColor() : clBtnShadow);
}

// Gives the part of AControl inside ABounds in the control's own coordinates, or nothing when it
// fits and needs no region. For ABounds {2, 2, 98, 18} and a control at {0, 2, 110, 18}, the left
// is cut by 2 and the right moves from 110 to 98, giving {2, 0, 98, 16}.
std::optional<TRect> TcxContainer::CalculateInnerControlVisibleRect(const TRect& ABounds,
                                                                    TWinControl* AControl) {
    if (!AControl) return std::nullopt;
    TRect V{0, 0, AControl->GetWidth(), AControl->GetHeight()};
    const TRect B = AControl->GetBoundsRect();
    bool Cut = false;
    if (B.Left < ABounds.Left) V.Left = ABounds.Left - B.Left, Cut = true;
    if (B.Top < ABounds.Top) V.Top = ABounds.Top - B.Top, Cut = true;
    if (B.Right > ABounds.Right) V.Right += ABounds.Right - B.Right, Cut = true;
    if (B.Bottom > ABounds.Bottom) V.Bottom += ABounds.Bottom - B.Bottom, Cut = true;
    if (!Cut) return std::nullopt;
    return V;
}

// Only the inner control's last rectangle is remembered, so for another control the answer is
// always that it changed and its region is set anew.
bool TcxContainer::InnerControlVisibleRectChanged(TWinControl* AControl, const std::optional<TRect>& R) {
    if (AControl != FInnerControl) return true;
    if (FInnerControlVisibleRect.has_value() != R.has_value()) return true;
    return R.has_value() && !(*R == *FInnerControlVisibleRect);
}

void TcxContainer::SetInnerControlVisibleRect(TWinControl* AControl, const std::optional<TRect>& R) {
    if (AControl == FInnerControl) FInnerControlVisibleRect = R;
}

// A container that accepts controls aligns them in the usual way. Otherwise nothing is laid out
// while a lock is held or for internal controls. A null AControl means a full alignment followed
// by clipping the inner control; a given window control is only clipped.
void TcxContainer::AlignControls(TControl* AControl, TRect& Rect) {
    if (FControlStyle.Contains(csAcceptsControls)) {
        TcxControl::AlignControls(AControl, Rect);
        return;
    }
    if (FAlignLock > 0 || IsInternalControl(AControl)) return;
    // The inner control is clipped to the view info's client rectangle.
    AdjustClientRect(Rect);
    if (!AControl) {
        TcxControl::AlignControls(AControl, Rect);
        // The inner control's own bounds may have changed under us.
        if (FInnerControl && FInnerControl->HandleAllocated() && !FConstructing) {
            const std::optional<TRect> Visible = CalculateInnerControlVisibleRect(Rect, FInnerControl);
            if (InnerControlVisibleRectChanged(FInnerControl, Visible)) {
                SetControlWindowRegion(FInnerControl, Visible);
                SetInnerControlVisibleRect(FInnerControl, Visible);
            }
        }
        return;
    }
    auto* Win = dynamic_cast<TWinControl*>(AControl);
    if (!Win || !Win->HandleAllocated() || FConstructing) return;
    const std::optional<TRect> Visible = CalculateInnerControlVisibleRect(Rect, Win);
    if (InnerControlVisibleRectChanged(Win, Visible)) {
        SetControlWindowRegion(Win, Visible);
        SetInnerControlVisibleRect(Win, Visible);
    }
}

// Carries style changes into the control. The colour and font are set under FInternalUpdate, which
// tells NotifyColorChanged and FontChanged that the value came from the style and must not be
// written back to it.
void TcxContainer::ContainerStyleChanged(TObject*) {
    if (FConstructing || IsLoading()) return;
    ShortRefresh(false);
    if (FStyle->GetOwnColor() != GetColor()) {
        if (GetParentColor()) SetParentColor(false);
        FInternalUpdate = true;
        ScopeGuard Clear([this] { FInternalUpdate = false; });
        SetColor(FStyle->GetColor());
    }
    // Raised a second time because the guard in the block above has already lowered it.
    FInternalUpdate = true;
    ScopeGuard Clear([this] { FInternalUpdate = false; });
    // A font the style does not own came from the parent: taking it again
    // must not cut the control loose from the parent's later fonts.
    const bool KeepParentFont = FParentFont && !FStyle->IsValueAssigned(csvFont);
    GetFont()->Assign(FStyle->GetFont());
    if (KeepParentFont) FParentFont = true;
}

void TcxContainer::NotifyColorChanged() {
    // A colour set from outside is only stored in the style here; one coming from the style takes
    // the path below and repaints.
    if (!FInternalUpdate) {
        FStyle->SetColor(GetColor());
        return;
    }
    TcxControl::NotifyColorChanged();
    ShortRefresh(false);
}

void TcxContainer::FontChanged() {
    if (!FInternalUpdate) {
        TcxControl::GetCanvas()->SetFont(GetFont());
        FStyle->SetFont(GetFont());
        // Storing the font may mark it as the style's own. The bit is cleared so that the control
        // can go on following its parent's font, which ContainerStyleChanged checks.
        FStyle->SetAssignedValues(FStyle->GetAssignedValues() & ~(1u << csvFont));
        return;
    }
    TcxControl::GetCanvas()->SetFont(GetFont());
    TcxControl::FontChanged();
    // A new font can change the inner control's metrics, so its bounds and the mirrored scroll
    // bars are brought up to date before the repaint.
    AdjustInnerControl();
    UpdateInnerScrollBars();
    if (HandleAllocated()) {
        ShortRefresh(false);
        if (FInnerControl) FInnerControl->GetFont()->Assign(GetFont());
    }
}

void TcxContainer::CMParentColorChanged(TMessage& M) {
    // Read before the inherited call, which can store the parent's colour in the style by way of
    // NotifyColorChanged. A colour taken from the parent must not stay marked as assigned.
    const bool WasAssigned = FStyle->IsValueAssigned(csvColor);
    TcxControl::CMParentColorChanged(M);
    if (!WasAssigned || GetParentColor())
        FStyle->SetAssignedValues(FStyle->GetAssignedValues() & ~(1u << csvColor));
    if (FStyle->GetColor() != GetColor()) ContainerStyleChanged(FStyle);
}

void TcxContainer::CMParentFontChanged(TMessage& M) {
    const bool WasAssigned = FStyle->IsValueAssigned(csvFont);
    TcxControl::CMParentFontChanged(M);
    if (!GetParentFont()) FStyle->ControllerStyleChanged();
    // A font that wasn't the style's own before the parent's change doesn't become so through it.
    if (!WasAssigned) FStyle->SetAssignedValues(FStyle->GetAssignedValues() & ~(1u << csvFont));
}

void TcxContainer::CreateParams(TCreateParams& Params) {
    TcxControl::CreateParams(Params);
    // Without these class styles Windows doesn't invalidate the whole window on each size change;
    // Resize invalidates what is needed through ShortRefresh.
    Params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TcxContainer::CreateHandle() {
    TcxControl::CreateHandle();
    TcxControl::GetCanvas()->SetFont(GetFont());
    // Earlier calls returned for want of a window, so this is where the view info and window
    // region are first matched to it.
    ShortRefresh(false);
}

void TcxContainer::Paint() {
    if (TcxControl::GetCanvas()->RectVisible(FViewInfo->Bounds))
        FViewInfo->PaintContent(TcxControl::GetCanvas());
}

void TcxContainer::Resize() {
    TcxControl::Resize();
    if (!FConstructing) ShortRefresh(false);
}

void TcxContainer::Loaded() {
    TcxControl::Loaded();
    // Style changes are ignored while the form loads, so they are applied here in one go, after
    // the inherited call has ended the loading state.
    ContainerStyleChanged(FStyle);
}

void TcxContainer::DoContextPopup(TPoint MousePos, bool& Handled) {
    const TRect Client = FViewInfo->ClientRect;
    // (-1, -1) is the position given when the menu is called up from the keyboard, which must not
    // be taken for a point on the border. A real click outside the client area is marked handled,
    // so no menu opens there.
    if (!(MousePos.X == -1 && MousePos.Y == -1) && !PtInRect(&Client, MousePos)) {
        Handled = true;
        return;
    }
    TcxControl::DoContextPopup(MousePos, Handled);
}

void TcxContainer::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS:
        // A hidden container drops the message, so neither it nor its inner control acts on the
        // focus.
        if (!GetVisible()) return;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case CN_KEYDOWN:
    case CN_KEYUP:
    case CN_CHAR:
        // Keys that reach the container's window belong to the inner control. SendMessage waits
        // for the answer, which is returned as the container's own.
        if (FInnerControl && FInnerControl->HandleAllocated()) {
            Message.Result =
                SendMessage(FInnerControl->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    default:
        break;
    }
    TcxControl::WndProc(Message);
}

void TcxContainer::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGING:
        // A window being torn down doesn't process further position changes.
        if (FDestroying) {
            Message.Result = 0;
            return;
        }
        TcxControl::Dispatch(Message);
        // If the focus rests on the container's window at this point, it is handed to the inner
        // control as soon as that can take it.
        if (HandleAllocated() && GetFocus() == FHandle && FInnerControl && FInnerControl->HandleAllocated() &&
            FInnerControl->CanFocus())
            if (TCustomForm* Form = GetParentForm(this)) Form->FocusControl(FInnerControl);
        return;
    // The border is painted inside the client area by Paint, so the default non-client painting is
    // kept out.
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    default:
        TcxControl::Dispatch(Message);
        return;
    }
}

void TcxContainer::WMSetFocus(TMessage& M) {
    if (!FDestroying && HandleAllocated() && FInnerControl && FInnerControl->HandleAllocated()) {
        // WParam is the window losing the focus. Coming from the inner control, the focus hasn't
        // left the container as a whole, so no focus change is reported.
        if (reinterpret_cast<HWND>(M.WParam) == FInnerControl->GetHandle()) {
            M.Result = 0;
            return;
        }
        TcxControl::WMSetFocus(M);
        if (FInnerControl->CanFocus()) FInnerControl->SetFocus();
        return;
    }
    TcxControl::WMSetFocus(M);
}

void TcxContainer::WMKillFocus(TMessage& M) {
    // WParam is the window receiving the focus. When it is the inner control, the container still
    // counts as focused and the inherited handling is skipped.
    if (FInnerControl && FInnerControl->HandleAllocated() &&
        reinterpret_cast<HWND>(M.WParam) == FInnerControl->GetHandle()) {
        M.Result = 0;
        return;
    }
    TcxControl::WMKillFocus(M);
}

void TcxContainer::WMSetCursor(TMessage& M) {
    // CursorChanged gives both windows the same cursor, but it is meant for the content. Over the
    // border an arrow is shown instead, and a result of 1 tells Windows that the cursor has been
    // set.
    if (FInnerControl && reinterpret_cast<HWND>(M.WParam) == FHandle && LOWORD(M.LParam) == HTCLIENT) {
        const TPoint P = ScreenToClient(GetMouseCursorPos());
        const TRect Client = FViewInfo->ClientRect;
        if (!PtInRect(&Client, P)) {
            ::SetCursor(Screen ? Screen->GetCursors(crArrow) : nullptr);
            M.Result = 1;
            return;
        }
    }
    TcxControl::WMSetCursor(M);
}

void TcxContainer::CMCtl3DChanged(TMessage& M) {
    TcxControl::CMCtl3DChanged(M);
    ShortRefresh(false);
}

void TcxContainer::CMSysColorChange(TMessage& M) {
    TcxControl::CMSysColorChange(M);
    ShortRefresh(false);
}

void TcxContainer::CMEnabledChanged(TMessage& M) {
    TcxControl::CMEnabledChanged(M);
    EnabledChanged();
}

void TcxContainer::EnabledChanged() {
    if (FInnerControl) FInnerControl->SetEnabled(GetEnabled());
    // The horizontal bar stands for both: the two are expected to exist together, as in
    // UpdateInnerScrollBars.
    if (NeedsScrollBars() && GetHScrollBar()) {
        GetHScrollBar()->SetEnabled(GetEnabled());
        GetVScrollBar()->SetEnabled(GetEnabled());
    }
    ShortRefresh(false);
}

void TcxContainer::CMNCMetricsChanged(TMessage& M) {
    TcxControl::CMNCMetricsChanged(M);
    if (!FConstructing && !IsLoading()) ShortRefresh(false);
}

void TcxContainer::FocusChanged() {
    TcxControl::FocusChanged();
    ShortRefresh(false);
}

// Tab moves to the next control and Shift+Tab to the previous one, unless Alt or Ctrl is held or
// the control wants tabs for itself. Key is set to 0 so that the key isn't used twice.
void TcxContainer::KeyDown(Word& Key, TShiftState Shift) {
    TcxControl::KeyDown(Key, Shift);
    if (Key != VK_TAB || !Focused() || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) || WantsTabKey())
        return;
    Key = 0;
    if (TCustomForm* Form = GetParentForm(this)) {
        Form->SelectNext(Form->GetActiveControl(), !Shift.Contains(ssShift), true);
        // When the selection comes back to the container's own window, the focus goes on to the
        // inner control.
        if (HandleAllocated() && GetFocus() == FHandle && FInnerControl) FInnerControl->SetFocus();
    }
}

void TcxContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl::MouseDown(Button, Shift, X, Y);
    RefreshContainer(TPoint{X, Y}, MouseButtonToOptionalButton(Button), Shift, true);
}

void TcxContainer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl::MouseUp(Button, Shift, X, Y);
    RefreshContainer(TPoint{X, Y}, MouseButtonToOptionalButton(Button), Shift, true);
}

void TcxContainer::MouseMove(TShiftState Shift, int X, int Y) {
    TcxControl::MouseMove(Shift, X, Y);
    RefreshContainer(TPoint{X, Y}, 0, Shift, true);
    // Tracking starts after the refresh, so the watched area is taken from the view info just
    // calculated.
    BeginMouseTracking(this, GetVisibleBounds(), FMouseTrackingHelper);
}

void TcxContainer::MouseEnter(TControl* AControl) {
    TcxControl::MouseEnter(AControl);
    ShortRefresh(true);
    BeginMouseTracking(this, GetVisibleBounds(), FMouseTrackingHelper);
}

void TcxContainer::MouseLeave(TControl* AControl) {
    TcxControl::MouseLeave(AControl);
    ShortRefresh(true);
    EndMouseTracking(FMouseTrackingHelper);
}

void TcxContainer::HandleMouseLeave() {
    MouseLeave(nullptr);
    EndMouseTracking(FMouseTrackingHelper);
}

// Lays the library's own scroll bars over those of the inner control and copies their state. Index
// 0 is the horizontal bar and 1 the vertical; a bar whose counterpart is absent or invisible is
// hidden.
void TcxContainer::UpdateInnerScrollBars() {
    if (!FInnerControl || !NeedsScrollBars() || FDestroying || !GetHScrollBar()) return;
    // Marks the bars as being set from the inner control for as long as this runs; the guard
    // lowers the flag on every way out.
    FScrollBarsMirroring = true;
    ScopeGuard Clear([this] { FScrollBarsMirroring = false; });
    for (int Index = 0; Index < 2; ++Index) {
        TcxControlScrollBar* Bar = Index == 0 ? GetHScrollBar() : GetVScrollBar();
        bool Show = false;
        if (GetParent() && HandleAllocated() && FInnerControl->HandleAllocated()) {
            SCROLLBARINFO Info{};
            // Windows rejects the structure unless its size is filled in first.
            Info.cbSize = 60;
            if (GetScrollBarInfo(FInnerControl->GetHandle(), Index == 0 ? OBJID_HSCROLL : OBJID_VSCROLL,
                                 &Info) &&
                !(Info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN))) {
                Show = true;
                Bar->SetEnabled(Bar->GetParent() && Bar->GetParent()->GetEnabled() &&
                                !(Info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE));
                // The bar's rectangle is in screen coordinates and is moved by the offset of its
                // top left corner. {500, 300, 517, 400} with that corner at client (81, 2) becomes
                // {81, 2, 98, 102}.
                TRect R = Info.rcScrollBar;
                const TPoint TopLeft = ScreenToClient(R.TopLeft());
                OffsetRect(&R, TopLeft.X - R.Left, TopLeft.Y - R.Top);
                // A rectangle that starts outside the container or is larger than it can't be
                // mirrored, so the bar is emptied and hidden.
                if (R.Left < 0 || R.Top < 0 || R.Width() > FWidth || R.Height() > FHeight) {
                    Show = false;
                    Bar->SetBounds(0, 0, 0, 0);
                } else
                    Bar->SetBoundsRect(R);
            }
        }
        Bar->SetVisible(Show);
        if (!Show) continue;
        Bar->SetCtl3D(false);
        // The bar shares its place with the inner control and has to lie above it to be seen.
        Bar->BringToFront();
        SCROLLINFO SI{};
        SI.cbSize = 28;
        SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
        GetScrollInfo(FInnerControl->GetHandle(), Index == 0 ? SB_HORZ : SB_VERT, &SI);
        // The page is kept from exceeding the maximum: with a maximum of 10 and a page of 25, 10
        // is passed on.
        if (SI.nMax < static_cast<int>(SI.nPage)) SI.nPage = SI.nMax;
        Bar->SetScrollParams(SI.nMin, SI.nMax, SI.nPos, SI.nPage, true);
    }
}
