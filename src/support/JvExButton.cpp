/*
 * Turns six component messages into overridable operations and sends the rest straight to TButton.
 * WndProc picks the operation, whose default passes the message on through PerformInherited; the
 * parent-colour and mouse operations also fire their events. An override that skips the base
 * operation therefore also skips the standard handling.
 */
#include "support/JvExButton.h"

#include "platform/vcl/Messages.h"

TJvExButton::TJvExButton(TComponent* AOwner) : TButton(AOwner), FHintColor(clDefault) {}

LRESULT TJvExButton::PerformInherited(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage M;
    M.Msg = Msg;
    M.WParam = WParam;
    M.LParam = LParam;
    M.Result = 0;
    // The qualified call bypasses the virtual WndProc; going through that would lead back to the
    // same operation without end.
    TButton::WndProc(M);
    return M.Result;
}

void TJvExButton::HandleTextChange() {
    PerformInherited(CM_TEXTCHANGED);
}

void TJvExButton::HandleEnabledChange() {
    PerformInherited(CM_ENABLEDCHANGED);
}

void TJvExButton::HandleFontChange() {
    PerformInherited(CM_FONTCHANGED);
}

void TJvExButton::ParentColorChanged() {
    PerformInherited(CM_PARENTCOLORCHANGED);
    if (FOnParentColorChange) FOnParentColorChange(this);
}

void TJvExButton::MouseEnter(TControl* AControl) {
    FMouseOver = true;
    // On entering, the event comes before the standard handling; on leaving, it comes after.
    // FMouseOver is already updated in both.
    if (FOnMouseEnter) FOnMouseEnter(this);
    PerformInherited(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(AControl));
}

void TJvExButton::MouseLeave(TControl* AControl) {
    FMouseOver = false;
    PerformInherited(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(AControl));
    if (FOnMouseLeave) FOnMouseLeave(this);
}

void TJvExButton::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
        HandleTextChange();
        break;
    case CM_ENABLEDCHANGED:
        HandleEnabledChange();
        break;
    case CM_FONTCHANGED:
        HandleFontChange();
        break;
    case CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        break;
    case CM_MOUSEENTER:
        MouseEnter(reinterpret_cast<TControl*>(Message.LParam));
        break;
    case CM_MOUSELEAVE:
        MouseLeave(reinterpret_cast<TControl*>(Message.LParam));
        break;
    default:
        TButton::WndProc(Message);
        break;
    }
}
