/*
 * Passes painter calls on to the metaclass object given by the caller, which is used unchecked and
 * must not be null.
 */
#include "ui/foundation/cxPainterAccess.h"

#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxPainterResources.h"

namespace cxPainter {

void DrawScrollBarPart(TcxLookAndFeelPainterClass Painter, TcxCanvas* ACanvas, bool AHorizontal,
                       const TRect& R, TcxScrollBarPart APart, TcxButtonState AState) {
    Painter->DrawScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
}

bool HasButtonHotTracking(TcxLookAndFeelPainterClass Painter) {
    return Painter->HasButtonHotTracking();
}

TcxLookAndFeelStyle GetLookAndFeelStyle(TcxLookAndFeelPainterClass Painter) {
    return Painter->GetLookAndFeelStyle();
}

Integer GetBorderSize(TcxLookAndFeelPainterClass Painter) {
    return Painter->GetBorderSize();
}

void DrawControlBorder(TcxLookAndFeelPainterClass Painter, TcxCanvas* ACanvas, const TRect& R) {
    Painter->DrawControlBorder(ACanvas, R);
}

// The leading :: selects the global function of the same name; without it the call would find this
// one and recurse without end.
void UpdateScrollBarBitmaps() {
    ::UpdateScrollBarBitmaps();
}

} // namespace cxPainter
