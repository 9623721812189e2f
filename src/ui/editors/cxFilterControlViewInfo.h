// The filter control's layout: one row per group or condition, indented by
// level, each a button followed by its text parts and values, and the
// add-condition button below the last row; and the hit test over them.
#pragma once

#include "ui/editors/cxFilterControl.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

#include <memory>

class TBitmap;
class TcxCanvas;
class TcxFilterControlPainter;

extern const TResStringRec cxSFilterBoolOperatorAndText, cxSFilterBoolOperatorOrText,
    cxSFilterBoolOperatorNotAndText, cxSFilterBoolOperatorNotOrText, cxSFilterAndCaption;

// The text of a group's Boolean operator: "AND", "OR", "NOT AND", "NOT OR".
AnsiString GetFilterBoolOperatorText(TcxFilterBoolOperatorKind AKind);

class TcxFilterControlViewInfo : public TObject {
    K_CLASS(TcxFilterControlViewInfo, TObject)
public:
    explicit TcxFilterControlViewInfo(TcxCustomFilterControl* AControl);
    ~TcxFilterControlViewInfo() override;

    void Calculate();
    // Lays one row out again in its own bounds.
    void CalculateRow(TcxCustomRowViewInfo* ARow);
    TcxFilterRowPartInfo GetHitInfo(TShiftState AShift, const TPoint& P);
    TcxCanvas* GetCanvas() const { return FCanvas.get(); }
    TcxCustomFilterControl* GetControl() const { return FControl; }
    TcxFilterControlPainter* GetPainter() const { return FPainter.get(); }
    // Draws the rows off screen and copies them onto ACanvas.
    void Paint(TcxCanvas* ACanvas);
    // The add-condition button state and the focus rectangle after the hot
    // or focused part moved; true when the button state changed.
    bool CalculateHotState();

    Integer RowStep = 0;
    Integer ValueMinWidth = 0;
    Integer WidestRow = 0;
    bool Enabled = false;
    TRect NewConditionBounds{};
    AnsiString NewConditionText;
    TcxButtonState AddConditionState = cxbsNormal;
    TRect FocusRect{};

private:
    void LayoutRow(TcxCustomRowViewInfo* ARow, const TRect& R);
    Integer LayoutGroup(TcxGroupViewInfo* AGroup);
    Integer LayoutCondition(TcxConditionViewInfo* ACondition);
    void LayoutValues(TcxConditionViewInfo* ACondition);
    TSize TextSize(TFont* AFont, const AnsiString& AText);
    TRect Centred(Integer ALeft, Integer AWidth, Integer AHeight, const TRect& ARow) const;
    TcxButtonState StateOf(TcxCustomRowViewInfo* ARow, TcxFilterRowPart APart);
    bool IsActiveValue(TcxConditionViewInfo* ACondition, Integer AIndex);
    TRect PartBounds(const TcxFilterRowPartInfo& AInfo);

    TcxCustomFilterControl* FControl;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TcxCanvas> FCanvas;
    std::unique_ptr<TcxFilterControlPainter> FPainter;
};
