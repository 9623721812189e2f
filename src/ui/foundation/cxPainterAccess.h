// The few painter operations that the controls call, reachable from units
// that include the framework's standard controls: those declare their own
// text alignment type beside the one of the painter interface, so the two
// headers cannot meet in one unit.
#pragma once

#include "platform/win/DrawDefs.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

class TcxCanvas;
class TcxCustomLookAndFeelPainterMeta;
using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;

namespace cxPainter {
void DrawScrollBarPart(TcxLookAndFeelPainterClass Painter, TcxCanvas* ACanvas, bool AHorizontal,
                       const TRect& R, TcxScrollBarPart APart, TcxButtonState AState);
bool HasButtonHotTracking(TcxLookAndFeelPainterClass Painter);
TcxLookAndFeelStyle GetLookAndFeelStyle(TcxLookAndFeelPainterClass Painter);
Integer GetBorderSize(TcxLookAndFeelPainterClass Painter);
void DrawControlBorder(TcxLookAndFeelPainterClass Painter, TcxCanvas* ACanvas, const TRect& R);
// Rebuilds the scroll-bar page patterns in the current system colours.
void UpdateScrollBarBitmaps();
} // namespace cxPainter
