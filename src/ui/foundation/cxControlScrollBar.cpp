/*
 * Scroll bar and size grip for a control. Scroll parameters wait in Pending until ApplyPending
 * moves them to the bar, and a left click may pass focus to the parent before normal mouse
 * handling.
 */
#include "ui/foundation/cxControlScrollBar.h"

#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxLookAndFeel.h"

TcxControlScrollBar::TcxControlScrollBar(TComponent* AOwner) : TcxScrollBar(AOwner) {
    SetColor(clBtnFace);
    TControlStyle Style = GetControlStyle();
    Style.Exclude(csFramed);
    Style.Include(csNoDesignVisible);
    SetControlStyle(Style);
    SetTabStop(false);
    SetVisible(false);
    if (auto* Control = dynamic_cast<TcxControl*>(AOwner))
        GetLookAndFeel()->SetMasterLookAndFeel(Control->GetLookAndFeel());
}

// Range and page go in before SetVisible, so a bar being shown appears with current values; a
// hidden bar keeps its old ones, though Enabled is still updated.
void TcxControlScrollBar::ApplyPending() {
    if (Pending.Visible) {
        SetScrollParams(Pending.Min, Pending.Max, Pending.Position, Pending.PageSize, true);
        SetSmallChange(Pending.SmallChange);
        SetLargeChange(Pending.LargeChange);
    }
    SetEnabled(Pending.Enabled);
    SetVisible(Pending.Visible);
}

void TcxControlScrollBar::FocusParentOnClick() {
    TWinControl* P = GetParent();
    if (!P) return;
    // A TcxControl decides through FocusWhenChildIsClicked whether it takes focus; other parents
    // need only CanFocus.
    if (auto* Control = dynamic_cast<TcxControl*>(P)) {
        if (Control->FocusWhenChildIsClicked(this)) Control->SetFocus();
    } else if (P->CanFocus())
        P->SetFocus();
}

void TcxControlScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) FocusParentOnClick();
    TcxScrollBar::MouseDown(Button, Shift, X, Y);
}

void TcxControlScrollBar::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DESIGNHITTEST) {
        // A nonzero result lets the bar receive mouse input at design time.
        Message.Result = 1;
        return;
    }
    TcxScrollBar::Dispatch(Message);
}

TcxSizeGrip::TcxSizeGrip(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clBtnFace);
    TControlStyle Style = GetControlStyle();
    Style.Include(csNoDesignVisible);
    SetControlStyle(Style);
}

void TcxSizeGrip::Paint() {
    TcxCanvas Canvas(TCustomControl::GetCanvas());
    Canvas.FillRect(GetClientRect(), GetColor());
}
