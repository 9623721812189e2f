/*
 * Sizes, places and lays out the popup of a drop-down editor and lets the user resize it with the
 * mouse or close it with its button. CalculateSize derives the size from the content or the set
 * values, and CalculatePosition picks the corner that carries the size grip. During a drag only an
 * outline on the screen moves: MouseDown starts it, MouseMove redraws it from SizedBounds, and
 * MouseUp applies the last frame and lays the content out again. The drag lives in one state
 * shared by these windows, so closing a popup has to erase the outline and reset it.
 */
#include "ui/editors/cxEditPopupWindow.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxDropDownEdit.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxContainerStyle.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <algorithm>

namespace {

// One popup is sized at a time: the state lives between the press on a
// sizing place and the release (or the popup's closing).
struct TSizingState {
    bool Sizing = false;
    bool CursorShown = false;
    // Each axis is -1 for the left or top edge, 1 for the right or bottom edge and 0 when it
    // stays. IsSizingPlace rewrites it even while the mouse only hovers.
    TPoint Direction{};
    // Distance from the pointer to the dragged edge at the press, so that the edge does not jump
    // to the pointer.
    TPoint Offset{};
    // Screen rectangles: the frame drawn now, and the last non-empty one.
    TRect Frame{};
    TRect LastFrame{};
};
TSizingState Sizing;

constexpr int ShadowSize = 3;

bool IsEmptyRect(const TRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// The right and bottom edges lie outside, so two touching rectangles never claim the same pixel.
bool Contains(const TRect& R, int X, int Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

bool IsLeftCorner(TcxPopupSizeGripCorner C) {
    return C == sgcTopLeft || C == sgcBottomLeft;
}

bool IsTopCorner(TcxPopupSizeGripCorner C) {
    return C == sgcTopLeft || C == sgcTopRight;
}

TcxPopupSizeGripCorner CornerOf(bool Right, bool Bottom) {
    return Bottom ? (Right ? sgcBottomRight : sgcBottomLeft) : (Right ? sgcTopRight : sgcTopLeft);
}

} // namespace

TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TControl* AOwnerControl) : TcxCustomPopupWindow(AOwnerControl) {
    ReplaceViewInfo(new TcxCustomEditPopupWindowViewInfo);
    GetPopupViewInfo()->CloseButtonState = cxPopupCloseButtonNormal;
}

TcxCustomEditPopupWindow::~TcxCustomEditPopupWindow() {
    // The state is shared, so a dying window resets it only while it holds the mouse capture;
    // another popup's drag is left alone.
    if (Sizing.Sizing && HasMouseCapture()) Sizing = TSizingState{};
}

TcxCustomDropDownEdit* TcxCustomEditPopupWindow::GetEdit() const {
    return dynamic_cast<TcxCustomDropDownEdit*>(GetOwnerControl());
}

TcxCustomEditPopupWindowViewInfo* TcxCustomEditPopupWindow::GetPopupViewInfo() const {
    return static_cast<TcxCustomEditPopupWindowViewInfo*>(GetViewInfo());
}

// This setter and the five after it store the value twice: in the window and in the view info. A
// view info put in later by ReplaceViewInfo gets nothing from here until the setters run again.
void TcxCustomEditPopupWindow::SetBorderStyle(TcxEditPopupBorderStyle Value) {
    FBorderStyle = Value;
    GetPopupViewInfo()->PopupBorderStyle = Value;
}

void TcxCustomEditPopupWindow::SetClientEdge(bool Value) {
    FClientEdge = Value;
    GetPopupViewInfo()->ClientEdge = Value;
}

void TcxCustomEditPopupWindow::SetNativeStyle(bool Value) {
    FNativeStyle = Value;
    GetPopupViewInfo()->NativeStyle = Value;
}

void TcxCustomEditPopupWindow::SetShadow(bool Value) {
    FShadow = Value;
    GetPopupViewInfo()->Shadow = Value;
}

void TcxCustomEditPopupWindow::SetSizeable(bool Value) {
    FSizeable = Value;
    GetPopupViewInfo()->Sizeable = Value;
}

void TcxCustomEditPopupWindow::SetSysPanelStyle(bool Value) {
    FSysPanelStyle = Value;
    GetPopupViewInfo()->SysPanelStyle = Value;
}

// Remembers the bounds at each call, so the last known ones still serve when there is no owner
// control.
TRect TcxCustomEditPopupWindow::GetOwnerBounds() {
    if (TControl* C = GetOwnerControl()) FOwnerBounds = C->GetBoundsRect();
    return FOwnerBounds;
}

// The bounds are relative to OwnerParent; without one they are returned unconverted.
TRect TcxCustomEditPopupWindow::GetOwnerScreenBounds() {
    const TRect B = GetOwnerBounds();
    if (!OwnerParent) return B;
    const TPoint TL = OwnerParent->ClientToScreen(B.TopLeft());
    return TRect{TL.X, TL.Y, TL.X + B.Width(), TL.Y + B.Height()};
}

// --- size and position

TSize TcxCustomEditPopupWindow::GetMinSize() {
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    TRect E;
    V->GetClientExtent(E);
    TSize S{E.Left + E.Right, E.Top + E.Bottom};
    if (FSizeable && FSysPanelStyle) {
        // Before the first layout the panel's parts have no rectangles yet:
        // their sides come from the panel's height as the layout makes them.
        const int H = V->GetSysPanelHeight();
        const int Grip = IsEmptyRect(V->SizeGripRect) ? H - 2 : V->SizeGripRect.Width();
        const int Close = !V->CloseButton ? 0 : IsEmptyRect(V->CloseButtonRect) ? H - 4 : V->CloseButtonRect.Width();
        // With a panel height of 20 and a close button, before the first layout, the grip counts
        // 18 and the button 16, so 18 + 16 + 10 = 44 is added to the width.
        S.cx += Close + Grip + 10;
    }
    return S;
}

void TcxCustomEditPopupWindow::CalculateSize() {
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    // Provisional: CalculatePosition chooses the real corner once the popup's place is known.
    V->SizeGripCorner = sgcBottomRight;
    const TRect Owner = GetOwnerBounds();
    TRect E;
    V->GetClientExtent(E);
    const TSize Min = GetMinSize();
    TSize Content{0, 0};
    if (PopupAutoSize && GetEdit()) GetEdit()->GetPopupContentSize(Content);
    // Without auto size, a PopupWidth of 0 follows the owner. For an owner 120 wide and a MinWidth
    // of 150, a sizeable popup becomes 150 wide and a fixed one stays at 120, unless GetMinSize
    // asks for more.
    int W = PopupAutoSize ? Content.cx + E.Left + E.Right : (PopupWidth != 0 ? PopupWidth : Owner.Width());
    if (FSizeable) W = std::max(W, MinWidth);
    int H = PopupAutoSize ? Content.cy + E.Top + E.Bottom
                          : (PopupHeight > 0 ? PopupHeight : std::max<int>(MinHeight, Min.cy));
    if (FSizeable) H = std::max(H, MinHeight);
    SetWidth(std::max<int>(W, Min.cx));
    SetHeight(std::max<int>(H, Min.cy));
}

void TcxCustomEditPopupWindow::CalculatePosition(TPoint& Pos) {
    SetAnchorBounds(GetOwnerBounds());
    SetAnchorParent(OwnerParent);
    SetHorzAlign(AlignHorz == 1 ? phaCenter : (AlignHorz == 2 ? phaRight : phaLeft));
    TcxCustomPopupWindow::CalculatePosition(Pos);
    const TRect EditR = GetOwnerScreenBounds();
    const TRect Work = GetMonitorWorkArea(EditR.TopLeft());
    const int W = GetWidth();
    // The grip goes to the side where the popup can grow. A left-aligned popup that kept the
    // editor's left edge, say 100, gets it on the right; one moved to 60 gets it on the left,
    // unless the editor touches the work area's left edge. A centred popup takes the side with
    // more room, the right one on a tie.
    const bool Right = (AlignHorz == 0 && Pos.X == EditR.Left) || EditR.Left <= Work.Left ||
                       (AlignHorz == 2 && Pos.X + W != EditR.Right) ||
                       (AlignHorz == 1 && EditR.Left - Work.Left <= Work.Right - EditR.Right);
    const bool Bottom = Pos.Y > EditR.Top;
    GetPopupViewInfo()->SizeGripCorner = CornerOf(Right, Bottom);
    // A popup above the editor moves down by the shadow's size, so that its frame rather than the
    // shadow strip meets the editor.
    if (FShadow && !Bottom) Pos.Y += ShadowSize;
}

void TcxCustomEditPopupWindow::CalculateViewInfo() {
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    V->Bounds = TRect{0, 0, GetClientWidth(), GetClientHeight()};
    if (TcxCustomDropDownEdit* E = GetEdit()) {
        V->CloseButton = E->GetStyle()->GetPopupCloseButton();
        V->LookAndFeelKind = E->GetStyle()->GetLookAndFeel()->GetActiveKind();
    }
    V->Calculate();
}

// The incoming rectangle is ignored: the content gets the client area less the view info's
// extents.
void TcxCustomEditPopupWindow::AdjustClientRect(TRect& Rect) {
    TRect E;
    GetPopupViewInfo()->GetClientExtent(E);
    Rect = TRect{E.Left, E.Top, GetClientWidth() - E.Right, GetClientHeight() - E.Bottom};
}

// The view info is calculated before the content is placed, because AdjustClientRect takes the
// content area from it.
void TcxCustomEditPopupWindow::Relayout() {
    GetOwnerBounds();
    CalculateViewInfo();
    if (TcxCustomDropDownEdit* E = GetEdit()) {
        TRect R;
        AdjustClientRect(R);
        E->PositionPopupContent(R);
    }
    Invalidate();
    Update();
}

void TcxCustomEditPopupWindow::Resize() {
    TcxCustomPopupWindow::Resize();
    DrawShadow();
}

void TcxCustomEditPopupWindow::DrawShadow() {
    if (!HandleAllocated()) return;
    const TPoint TL = ClientToScreen(TPoint{0, 0});
    DrawPopupWindowShadow(GetHandle(), TRect{TL.X, TL.Y, TL.X + GetWidth(), TL.Y + GetHeight()}, FShadow,
                          FNativeStyle, GetPopupViewInfo()->SizeGripCorner, GetOwnerScreenBounds());
}

// Corrects the proposed size in place. On refusal it puts the current size back, so a caller may
// ignore the result and still use both values.
bool TcxCustomEditPopupWindow::CanResize(int& NewWidth, int& NewHeight) {
    if (!FSizeable || (NewWidth == GetWidth() && NewHeight == GetHeight())) return true;
    const TSize Min = GetMinSize();
    NewWidth = std::max({NewWidth, static_cast<int>(Min.cx), MinWidth});
    NewHeight = std::max({NewHeight, static_cast<int>(Min.cy), MinHeight});
    TcxCustomDropDownEdit* Edit = GetEdit();
    IcxTextEditLookupData* L = Edit ? Edit->GetLookupDataIntf() : nullptr;
    if (!L || !Edit->GetProperties()->IsLookupListInPopup()) return true;
    TRect E;
    GetPopupViewInfo()->GetClientExtent(E);
    TSize Client{NewWidth - E.Left - E.Right, NewHeight - E.Top - E.Bottom};
    // The lookup list may change the client size it is offered. With top and bottom extents of 5
    // together, a height of 105 offers 100; if the list settles for 96, the window becomes 101
    // high, provided the minimum allows it.
    if (!L->AdjustListSize(Client)) {
        NewWidth = GetWidth();
        NewHeight = GetHeight();
        return false;
    }
    NewWidth = std::max<int>(Client.cx + E.Left + E.Right, Min.cx);
    NewHeight = std::max<int>(Client.cy + E.Top + E.Bottom, Min.cy);
    return true;
}

// --- characters

void TcxCustomEditPopupWindow::SendChar(char C) {
    // The cast stops sign extension: a char of -23 must arrive as 233, not as a huge WParam.
    if (HWND F = GetFocus()) SendMessage(F, WM_CHAR, static_cast<unsigned char>(C), 0);
}

void TcxCustomEditPopupWindow::Dispatch(TMessage& M) {
    if (M.Msg == CM_POPUPWINDOWSENDCHAR) {
        // A character that arrives when the popup is no longer shown is dropped; SendChar would
        // type it into whatever window has the focus.
        if (IsShown()) SendChar(static_cast<char>(M.WParam));
        return;
    }
    TcxCustomPopupWindow::Dispatch(M);
}

// --- closing

void TcxCustomEditPopupWindow::DoClosed() {
    // Erased before the reset, since erasing means drawing the stored frame once more; a cleared
    // state would leave the outline on the screen.
    if (Sizing.Sizing) DrawDragFrame(TRect{});
    Sizing = TSizingState{};
    TcxCustomPopupWindow::DoClosed();
}

void TcxCustomEditPopupWindow::DoClosing() {
    TcxCustomPopupWindow::DoClosing();
    // Leaves the stored frame empty, so a later erase in DoClosed draws nothing.
    DrawDragFrame(TRect{});
}

// --- sizing

bool TcxCustomEditPopupWindow::IsSizing() {
    return Sizing.Sizing;
}

TPoint TcxCustomEditPopupWindow::GetSizingDirection() {
    return Sizing.Direction;
}

TRect TcxCustomEditPopupWindow::GetDragFrame() {
    return Sizing.Frame;
}

TCursor TcxCustomEditPopupWindow::CursorOfDirection(TPoint D) {
    if (D.X == 0 && D.Y == 0) return crDefault;
    if (D.Y == 0) return crSizeWE;
    if (D.X == 0) return crSizeNS;
    // Equal signs are the top left or bottom right corner, as in (1, 1); (-1, 1) is the bottom
    // left one.
    return D.X == D.Y ? crSizeNWSE : crSizeNESW;
}

bool TcxCustomEditPopupWindow::IsSizingPlace(int X, int Y) {
    // The answer has a side effect: the direction is overwritten, and is zero when the place does
    // not size. Calling this in the middle of a drag would change the edges being dragged.
    Sizing.Direction = TPoint{0, 0};
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    const int W = GetClientWidth(), H = GetClientHeight();
    if (!FSizeable || X < 0 || Y < 0 || X >= W || Y >= H) return false;
    const bool OnGrip = Contains(V->SizeGripRect, X, Y);
    if (!OnGrip && Contains(V->SizingRegionBounds, X, Y)) return false;
    const bool GripLeft = IsLeftCorner(V->SizeGripCorner), GripTop = IsTopCorner(V->SizeGripCorner);
    if (OnGrip) {
        Sizing.Direction = TPoint{GripLeft ? -1 : 1, GripTop ? -1 : 1};
        return true;
    }
    // Only the two edges that meet at the grip's corner can be dragged. With the grip at the
    // bottom right, a client width of 200 and an offset of 4, X = 197 passes 196 and gives X
    // direction 1; at mid-height Y stays 0, so only the width changes.
    const int D = V->SizingOffset;
    if (X < D && GripLeft) Sizing.Direction.X = -1;
    if (X >= W - D && !GripLeft) Sizing.Direction.X = 1;
    if (Y < D && GripTop) Sizing.Direction.Y = -1;
    if (Y >= H - D && !GripTop) Sizing.Direction.Y = 1;
    return Sizing.Direction.X != 0 || Sizing.Direction.Y != 0;
}

void TcxCustomEditPopupWindow::ShowCursor(TCursor C) {
    FShownCursor = C;
    // Lets MouseMove restore the arrow once on leaving a sizing place instead of setting it at
    // each move.
    Sizing.CursorShown = C != crDefault;
    if (Screen) ::SetCursor(Screen->GetCursors(C == crDefault ? crArrow : C));
}

void TcxCustomEditPopupWindow::SetCloseButtonState(int Value) {
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    // Mouse moves call this repeatedly; without the test each of them would lay out and repaint
    // the window.
    if (V->CloseButtonState == Value) return;
    V->CloseButtonState = Value;
    CalculateViewInfo();
    Invalidate();
}

void TcxCustomEditPopupWindow::DrawDragFrame(const TRect& R) {
    auto Draw = [this](const TRect& F) {
        if (IsEmptyRect(F)) return;
        HDC DC = GetDC(nullptr);
        const int N = std::max(2, GetPopupWindowBorderWidth(GetPopupViewInfo(), false));
        TRect Q = F;
        // The outline leaves out the shadow strip: a frame of 100 by 80 is drawn as 97 by 77.
        if (FShadow) {
            Q.Right -= ShadowSize;
            Q.Bottom -= ShadowSize;
        }
        for (int I = 0; I < N && !IsEmptyRect(Q); ++I) {
            DrawFocusRect(DC, &Q);
            Q = TRect{Q.Left + 1, Q.Top + 1, Q.Right - 1, Q.Bottom - 1};
        }
        ReleaseDC(nullptr, DC);
    };
    // Drawing the same frame again takes it off the screen.
    Draw(Sizing.Frame);
    Sizing.Frame = R;
    // An empty rectangle only erases, and the last real frame stays for MouseUp to apply.
    if (!IsEmptyRect(R)) Sizing.LastFrame = R;
    Draw(R);
}

// P is in screen coordinates. The result starts from the frame drawn now, or from the window's
// bounds when there is none, and only the edges named by the direction follow the pointer.
TRect TcxCustomEditPopupWindow::SizedBounds(TPoint P) {
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    const bool GripLeft = IsLeftCorner(V->SizeGripCorner), GripTop = IsTopCorner(V->SizeGripCorner);
    TRect R = IsEmptyRect(Sizing.Frame) ? TRect{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()}
                                        : Sizing.Frame;
    const TPoint Local = ScreenToClient(P);
    const bool InWindow = Local.X >= 0 && Local.Y >= 0 && Local.X < GetWidth() && Local.Y < GetHeight();
    const TRect& G = V->SizeGripRect;
    if (Sizing.Direction.X < 0) R.Left = P.X - Sizing.Offset.X;
    if (Sizing.Direction.X > 0) {
        const int Right = P.X + Sizing.Offset.X;
        // Inside the window only the grip's column may push the edge outwards.
        if (!(Right > R.Right && InWindow && !(Local.X >= G.Left && Local.X < G.Right))) R.Right = Right;
    }
    if (Sizing.Direction.Y < 0) R.Top = P.Y - Sizing.Offset.Y;
    if (Sizing.Direction.Y > 0) {
        const int Bottom = P.Y + Sizing.Offset.Y;
        if (!(Bottom > R.Bottom && InWindow && !(Local.Y >= G.Top && Local.Y < G.Bottom))) R.Bottom = Bottom;
    }
    int W = R.Width(), H = R.Height();
    // The result can be ignored, because a refused size comes back as the window's current one.
    CanResize(W, H);
    // Anchored on the side away from the grip.
    if (GripLeft)
        R.Left = R.Right - W;
    else
        R.Right = R.Left + W;
    if (GripTop)
        R.Top = R.Bottom - H;
    else
        R.Bottom = R.Top + H;
    const TRect EditR = GetOwnerScreenBounds();
    // The dragged side keeps at least one pixel of horizontal overlap with the editor, so the
    // popup cannot be shrunk clear of it.
    if (GripLeft && R.Left > EditR.Right - 1) R.Left = EditR.Right - 1;
    if (!GripLeft && R.Right < EditR.Left + 1) R.Right = EditR.Left + 1;
    const TRect Work = GetMonitorWorkArea(EditR.TopLeft());
    // Clipping to the monitor's work area comes last and so overrides the size CanResize settled
    // on.
    R.Left = std::max(R.Left, Work.Left);
    R.Top = std::max(R.Top, Work.Top);
    R.Right = std::min(R.Right, Work.Right);
    R.Bottom = std::min(R.Bottom, Work.Bottom);
    return R;
}

void TcxCustomEditPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomPopupWindow::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    // Tested before the sizing places, so a press on the button never starts a drag. The press
    // only marks it; closing waits for MouseUp.
    if (Contains(V->CloseButtonRect, X, Y)) {
        if (V->CloseButtonState != cxPopupCloseButtonPressed) SetCloseButtonState(cxPopupCloseButtonPressed);
        return;
    }
    if (!HasMouseCapture() || !IsSizingPlace(X, Y)) return;
    Sizing.Sizing = true;
    // In a window 200 wide, pressing at X = 195 on the right edge gives an offset of 5; with the
    // pointer at screen position 400, SizedBounds then proposes 405 for that edge.
    Sizing.Offset = TPoint{Sizing.Direction.X < 0 ? X : GetWidth() - X, Sizing.Direction.Y < 0 ? Y : GetHeight() - Y};
    ShowCursor(CursorOfDirection(Sizing.Direction));
    // Emptied so that the call below has no old frame to draw over. That call also sets LastFrame
    // to the present bounds, so a release without a move keeps the size.
    Sizing.Frame = TRect{};
    DrawDragFrame(TRect{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()});
}

void TcxCustomEditPopupWindow::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomPopupWindow::MouseMove(Shift, X, Y);
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    if (!Sizing.Sizing) {
        const bool Over = Contains(V->CloseButtonRect, X, Y);
        // Leaving the button also drops the pressed state, so a release after dragging off it does
        // not close the popup. Coming back with the left button held does not restore it.
        if (!Over && V->CloseButtonState != cxPopupCloseButtonNormal)
            SetCloseButtonState(cxPopupCloseButtonNormal);
        else if (Over && V->CloseButtonState == cxPopupCloseButtonNormal && !Shift.Contains(ssLeft))
            SetCloseButtonState(cxPopupCloseButtonHot);
        if (IsSizingPlace(X, Y))
            ShowCursor(CursorOfDirection(Sizing.Direction));
        else if (Sizing.CursorShown)
            ShowCursor(crDefault);
        return;
    }
    const TRect R = SizedBounds(ClientToScreen(TPoint{X, Y}));
    // An unchanged frame is not redrawn, which would only make the outline flicker.
    if (R == Sizing.Frame) return;
    // The editor is told of a user-made size only when the frame differs from the window's bounds;
    // a mere click on the grip does not count.
    if (!(R == TRect{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()}) && GetEdit())
        GetEdit()->SetPopupSizeChanged(true);
    DrawDragFrame(R);
}

void TcxCustomEditPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (Sizing.Sizing) {
        if (HasMouseCapture()) ReleaseCapture();
        // Cleared before IsSizingPlace runs below, as the direction it writes then belongs to
        // hovering again.
        Sizing.Sizing = false;
        const TRect R = Sizing.LastFrame;
        DrawDragFrame(TRect{});
        if (!IsEmptyRect(R)) SetBounds(R.Left, R.Top, R.Width(), R.Height());
        Relayout();
        ShowCursor(IsSizingPlace(X, Y) ? CursorOfDirection(Sizing.Direction) : crDefault);
        return;
    }
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    if (V->CloseButtonState != cxPopupCloseButtonPressed) return;
    TcxCustomDropDownEdit* E = GetEdit();
    // The editor's close query may refuse; otherwise the popup closes without accepting its value.
    if (!E || E->DoCloseQuery()) {
        if (E) E->CloseUp(false);
    }
    // A popup that stayed open still has the mouse on its button, so the pressed look turns into
    // the hot one.
    if (GetVisible()) SetCloseButtonState(cxPopupCloseButtonHot);
}

void TcxCustomEditPopupWindow::MouseLeaveHook(TControl* AControl) {
    TcxCustomPopupWindow::MouseLeaveHook(AControl);
    SetCloseButtonState(cxPopupCloseButtonNormal);
    ShowCursor(crDefault);
}

// --- the popup edit's window

void TcxPopupEditPopupWindowViewInfo::DrawPopupBorder(TcxCanvas* ACanvas, TRect& R) {
    DrawPopupEditPopupBorder(ACanvas, this, R);
}

TcxPopupEditPopupWindow::TcxPopupEditPopupWindow(TControl* AOwnerControl) : TcxCustomEditPopupWindow(AOwnerControl) {
    ReplaceViewInfo(new TcxPopupEditPopupWindowViewInfo);
    // Set again because the base constructor gave this state to the view info that has just been
    // replaced.
    GetPopupViewInfo()->CloseButtonState = cxPopupCloseButtonNormal;
}
