// The filter control's painter: draws the laid-out rows off screen (buttons,
// texts, values, dotted level lines), the add-condition button, the focus
// rectangle and the border, then copies the picture to the control.
#pragma once

#include "ui/editors/cxFilterControl.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

class TcxCanvas;
class TcxFilterControlViewInfo;

class TcxFilterControlPainter : public TObject {
    K_CLASS(TcxFilterControlPainter, TObject)
public:
    explicit TcxFilterControlPainter(TcxFilterControlViewInfo* AViewInfo);

    // Draws on the view info's bitmap and copies it onto ACanvas.
    void Paint(TcxCanvas* ACanvas);
    void PaintRow(TcxCustomRowViewInfo* ARow);

private:
    TcxCanvas* Canvas() const;
    void PaintText(TFont* AFont, Integer X, Integer Y, const AnsiString& AText);
    void PaintButton(const TRect& R, const AnsiString& ACaption, TcxButtonState AState);
    void PaintValues(TcxConditionViewInfo* ACondition);
    void PaintLevelLines(TcxCustomRowViewInfo* ARow);

    TcxFilterControlViewInfo* FViewInfo;
    TcxCustomFilterControl* FControl;
};
