/*
 * Sizes, places, shows and closes a borderless drop-down form. Popup runs the steps in a fixed
 * order, each using the result of the one before: font from the anchor parent, size from the
 * children, position from that size, then SetBounds and Show. The frame is painted inside the
 * form's own area, so the children are moved inward by the border width to make room for it.
 * Losing activation, by the window or by the whole application, ends in ClosePopup.
 */
#include "ui/foundation/cxPopupWindow.h"

#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"

TRect GetMonitorWorkArea(TPoint P) {
    MONITORINFO Info{};
    Info.cbSize = sizeof(MONITORINFO);
    if (HMONITOR Monitor = MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST);
        Monitor && GetMonitorInfo(Monitor, &Info))
        return Info.rcWork;
    TRect R{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0);
    return R;
}

TcxPopupWindow::TcxPopupWindow(TComponent* AOwner)
    : TForm(AOwner), FcxCanvas(new TcxCanvas(TForm::GetCanvas())) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetVisible(false);
}

TcxPopupWindow::~TcxPopupWindow() {
    delete FcxCanvas;
}

Integer TcxPopupWindow::GetFrameWidth(TcxBorder Side) {
    (void)Side;
    switch (FFrameStyle) {
    case pfkSingle:
    case pfkRaised:
        return 1;
    case pfkFrame3D:
        return 2;
    default:
        return 0;
    }
}

Integer TcxPopupWindow::GetBorderWidth(TcxBorder Side) {
    return GetFrameWidth(Side) + FFrameSpacing;
}

void TcxPopupWindow::MoveChildrenBack() {
    const int DX = GetBorderWidth(bLeft), DY = GetBorderWidth(bTop);
    for (Integer I = 0; I < GetControlCount(); ++I) {
        TControl* C = GetControl(I);
        C->SetBounds(C->GetLeft() - DX, C->GetTop() - DY, C->GetWidth(), C->GetHeight());
    }
}

void TcxPopupWindow::SetFrameStyle(TcxPopupFrameKind Value) {
    // Must run before the assignment, because the distance is computed from the frame style still
    // in force: pfkFrame3D with a spacing of 1 moves the children back by 3 pixels on each axis.
    MoveChildrenBack();
    FFrameStyle = Value;
}

void TcxPopupWindow::InitPopup() {
    if (FAnchorParent) GetFont()->Assign(FAnchorParent->GetFont());
}

void TcxPopupWindow::CalculateSize() {
    if (!FAutoFit) return;
    int MaxRight = 0, MaxBottom = 0;
    const int DX = GetBorderWidth(bLeft), DY = GetBorderWidth(bTop);
    for (Integer I = 0; I < GetControlCount(); ++I) {
        TControl* C = GetControl(I);
        const TRect B = C->GetBoundsRect();
        MaxRight = std::max<int>(MaxRight, B.Right);
        MaxBottom = std::max<int>(MaxBottom, B.Bottom);
        C->SetBounds(B.Left + DX, B.Top + DY, C->GetWidth(), C->GetHeight());
    }
    // A zero extent, as with no children, leaves the size on that axis alone. Otherwise both
    // borders are added to the extent measured before the move: a rightmost edge of 100 with
    // pfkFrame3D and no spacing gives 2 + 100 + 2 = 104.
    if (MaxRight != 0) SetWidth(DX + MaxRight + GetBorderWidth(bRight));
    if (MaxBottom != 0) SetHeight(DY + MaxBottom + GetBorderWidth(bBottom));
}

void TcxPopupWindow::CalculatePosition(TPoint& Pos) {
    TcxPopupHorzAlign HorzAlign = FHorzAlign;
    TcxPopupVertAlign VertAlign = FVertAlign;
    TRect B = FAnchorBounds;
    // With a parent the anchor is in its client coordinates and is converted; without one it is
    // used as screen coordinates.
    if (FAnchorParent) {
        const TPoint TopLeft = FAnchorParent->ClientToScreen(B.TopLeft());
        const TPoint BottomRight = FAnchorParent->ClientToScreen(B.BottomRight());
        B = TRect{TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y};
    }
    const int W = FWidth, H = FHeight;
    int X = 0, Y = 0;
    if (HorzAlign == phaCenter) X = (B.Left + B.Right - W) / 2;
    if (VertAlign == pvaCenter) Y = (B.Top + B.Bottom - H) / 2;
    // Leaves a centred axis untouched, so it can run again after a flip without losing the centred
    // coordinate.
    auto Place = [&] {
        if (FPopupDirection == pdkVertical) {
            if (HorzAlign == phaLeft) X = B.Left;
            if (HorzAlign == phaRight) X = B.Right - W;
            if (VertAlign == pvaTop) Y = B.Top - H;
            if (VertAlign == pvaBottom) Y = B.Bottom;
        } else {
            if (HorzAlign == phaLeft) X = B.Left - W;
            if (HorzAlign == phaRight) X = B.Right;
            if (VertAlign == pvaTop) Y = B.Top;
            if (VertAlign == pvaBottom) Y = B.Bottom - H;
        }
    };
    Place();
    // The monitor is chosen by an edge of the anchor, not of the window, so a first placement that
    // spills onto a neighbouring monitor does not switch work areas. A centred axis keeps the
    // window's own coordinate.
    TPoint Ref{X, Y};
    if (HorzAlign == phaLeft) Ref.X = B.Left;
    if (HorzAlign == phaRight) Ref.X = B.Right;
    if (VertAlign == pvaTop) Ref.Y = B.Top;
    if (VertAlign == pvaBottom) Ref.Y = B.Bottom;
    const TRect Work = GetMonitorWorkArea(Ref);
    if (FPopupDirection == pdkVertical) {
        // Flips only when the window overflows and the other side has more room; on a tie, below
        // wins. With a work area of 0 to 1000, an anchor from 700 to 720 and H = 400, the window
        // would end at 1120; the 280 below is less than the 700 above, so it moves up to Y = 300.
        if (VertAlign == pvaBottom && Y + H > Work.Bottom && Work.Bottom - B.Bottom < B.Top - Work.Top)
            VertAlign = pvaTop;
        else if (VertAlign == pvaTop && Y < Work.Top && !(Work.Bottom - B.Bottom < B.Top - Work.Top))
            VertAlign = pvaBottom;
    } else {
        if (HorzAlign == phaRight && X + W > Work.Right && Work.Right - B.Right < B.Left - Work.Left)
            HorzAlign = phaLeft;
        else if (HorzAlign == phaLeft && X < Work.Left && !(Work.Right - B.Right < B.Left - Work.Left))
            HorzAlign = phaRight;
    }
    Place();
    // Across the direction always, along it only when centred; the left and
    // top edges win when the window is larger than the work area.
    const bool ClampX = FPopupDirection == pdkVertical || HorzAlign == phaCenter;
    const bool ClampY = FPopupDirection == pdkHorizontal || VertAlign == pvaCenter;
    if (ClampX) {
        if (X + W > Work.Right) X = Work.Right - W;
        if (X < Work.Left) X = Work.Left;
    }
    if (ClampY) {
        if (Y + H > Work.Bottom) Y = Work.Bottom - H;
        if (Y < Work.Top) Y = Work.Top;
    }
    Pos = TPoint{X, Y};
}

void TcxPopupWindow::Popup() {
    InitPopup();
    CalculateSize();
    TPoint Pos;
    CalculatePosition(Pos);
    SetBounds(Pos.X, Pos.Y, FWidth, FHeight);
    Show();
}

void TcxPopupWindow::ClosePopup() {
    Hide();
}

void TcxPopupWindow::Paint() {
    TForm::Paint();
    DrawFrame();
}

void TcxPopupWindow::DrawFrame() {
    const TRect R{0, 0, FWidth, FHeight};
    switch (FFrameStyle) {
    case pfkSingle:
        FcxCanvas->FrameRect(R, FOutlineColor);
        break;
    case pfkRaised:
        FcxCanvas->DrawEdge(R, false, false);
        break;
    case pfkFrame3D: {
        // Two nested edges, the second inset by one pixel, fill the width of 2 that GetFrameWidth
        // reports for this style.
        FcxCanvas->DrawEdge(R, false, true);
        TRect Inner = R;
        InflateRect(&Inner, -1, -1);
        FcxCanvas->DrawEdge(Inner, false, false);
        break;
    }
    default:
        break;
    }
}

void TcxPopupWindow::Deactivate() {
    TForm::Deactivate();
    ClosePopup();
}

void TcxPopupWindow::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_ACTIVATE:
        if (LOWORD(M.WParam) != WA_INACTIVE) {
            // On activation LParam holds the window that loses it, or null. Telling that window to
            // draw its caption as active keeps the owning form from looking inactive while the
            // drop-down is open.
            FPrevActiveWindow = reinterpret_cast<HWND>(M.LParam);
            if (FPrevActiveWindow) SendMessage(FPrevActiveWindow, WM_NCACTIVATE, 1, 0);
        }
        TForm::Dispatch(M);
        return;
    case WM_ACTIVATEAPP:
        WMActivateApp(M);
        return;
    default:
        TForm::Dispatch(M);
        return;
    }
}

void TcxPopupWindow::CMVisibleChanged(TMessage& M) {
    TForm::CMVisibleChanged(M);
    VisibleChanged();
}

void TcxPopupWindow::WMActivateApp(TMessage& M) {
    TForm::Dispatch(M);
    if (M.WParam != 0) return;
    // The application is being deactivated, so the caption kept active until now is drawn
    // inactive. IsWindow covers a window destroyed while the popup was open.
    if (FPrevActiveWindow && IsWindow(FPrevActiveWindow)) SendMessage(FPrevActiveWindow, WM_NCACTIVATE, 0, 0);
    ClosePopup();
}
