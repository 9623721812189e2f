// The tab row's scroll state and the small arrow that marks where a dragged
// tab will land.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/vcl/ExtCtrls.h"

class TPagerTabScroller : public TObject {
    K_CLASS(TPagerTabScroller, TObject)
public:
    TPagerTabScroller() = default;
    bool CanGoBack() const { return FMin < FPosition; }
    bool CanGoForward() const { return FPosition < FMax; }
    Integer GetMin() const { return FMin; }
    // Ignored when above Max.
    void SetMin(Integer Value) {
        if (Value <= FMax) FMin = Value;
    }
    Integer GetMax() const { return FMax; }
    // Ignored when below Min.
    void SetMax(Integer Value) {
        if (Value >= FMin) FMax = Value;
    }
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer Value) { FPosition = Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }

private:
    Integer FMin = 0;
    Integer FMax = 0;
    Integer FPosition = 0;
    bool FVisible = false;
};

// A 9 x 9 pop-up in the shape of an arrow: 0 up, 1 down, 2 right, 3 left.
class TArrowWindow : public TPanel {
    K_CLASS(TArrowWindow, TPanel)
public:
    TArrowWindow(TWinControl* Pager, Integer Direction);
    Integer GetDirection() const { return FDirection; }
    // The outline of a direction, seven points.
    static const TPoint* Outline(Integer Direction);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;

private:
    Integer FDirection = 0;
};
