// The scroll bars and the size grip a base control owns in place of the
// window's own bars. A bar keeps the parameters the control computed for
// it until the control applies them all at once.
#pragma once

#include "ui/foundation/cxScrollBar.h"

// Parameters waiting to be applied to a control's scroll bar.
struct TcxScrollBarPending {
    Integer Min = 0, Max = 0, Position = 0, PageSize = 0;
    TScrollBarInc SmallChange = 1, LargeChange = 1;
    bool Enabled = true, Visible = false, AllowShow = false, AllowHide = false;
};

class TcxControlScrollBar : public TcxScrollBar {
    K_CLASS(TcxControlScrollBar, TcxScrollBar)
public:
    explicit TcxControlScrollBar(TComponent* AOwner = nullptr);
    // Pending Visible: SetScrollParams and the changes; then Enabled, Visible.
    void ApplyPending();
    TcxScrollBarPending Pending;

protected:
    virtual void FocusParentOnClick();
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;
};

class TcxSizeGrip : public TCustomControl {
    K_CLASS(TcxSizeGrip, TCustomControl)
public:
    explicit TcxSizeGrip(TComponent* AOwner = nullptr);

protected:
    void Paint() override;
};
