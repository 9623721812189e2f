/*
 * Turns a pop-up panel into an arrow by cutting its window to a seven-point polygon; Paint then
 * fills the whole client area and the window region leaves only the arrow visible.
 */
#include "controls/pager/AdvOfficePagerHelpers.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

namespace {
const TPoint Outlines[4][7] = {
    {{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}},
    {{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}},
    {{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}},
    {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}},
};
} // namespace

TArrowWindow::TArrowWindow(TWinControl* Pager, Integer Direction) : TPanel(Pager) {
    FDirection = Direction < 0 || Direction > 3 ? 0 : Direction;
    SetColor(0xFF0000);
    SetParent(Pager);
    SetVisible(false);
    TControlStyle Style;
    Style.Include(csOpaque);
    SetControlStyle(Style);
    SetBounds(GetLeft(), GetTop(), 9, 9);
}

const TPoint* TArrowWindow::Outline(Integer Direction) {
    // The mask wraps while the constructor falls back to 0: -1 gives row 3 here but direction 0
    // there.
    return Outlines[Direction & 3];
}

void TArrowWindow::CreateParams(TCreateParams& Params) {
    TPanel::CreateParams(Params);
    Params.Style = WS_POPUP;
}

void TArrowWindow::CreateWnd() {
    TPanel::CreateWnd();
    HRGN Region = CreatePolygonRgn(Outlines[FDirection], 7, WINDING);
    // Windows owns the region after this call, so it must not be deleted here. Each newly created
    // handle needs its own.
    SetWindowRgn(GetHandle(), Region, TRUE);
}

void TArrowWindow::Paint() {
    GetCanvas()->GetBrush()->SetColor(GetColor());
    GetCanvas()->GetPen()->SetColor(GetColor());
    GetCanvas()->Rectangle(GetClientRect());
}
