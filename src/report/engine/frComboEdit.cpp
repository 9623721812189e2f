/*
 * Builds an edit with a button inside it, by putting a panel at the right end of a simple combo
 * and letting a speed button fill it. Glyph, hint and enabled state are passed on to that button,
 * and its click comes back through ButtonClick to the handler set on the combo. PlaceInner keeps
 * panel and edit apart when sizes change.
 */
#include "report/engine/frComboEdit.h"

#include "report/engine/frSpeedButton.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

#include <algorithm>

TfrComboEdit::TfrComboEdit(TComponent* AOwner) : TComboBox(AOwner) {
    SetStyle(csSimple);
    SetHeight(21);
    // The combo owns the panel and the panel owns the button, so both are freed with the combo.
    FPanel = new TPanel(this);
    FPanel->SetParent(this);
    FPanel->SetBevelOuter(bvNone);
    FButton = new TfrSpeedButton(FPanel);
    FButton->SetParent(FPanel);
    FButton->SetAlign(alClient);
    FButton->OnClick = TNotifyEvent(this, &TfrComboEdit::ButtonClick);
    PlaceInner();
}

void TfrComboEdit::Published(TPublisher& P) {
    using T = TfrComboEdit;
    P.Prop("Glyph", &T::GetGlyph, &T::SetGlyph);
    P.Prop("ButtonEnabled", &T::GetButtonEnabled, &T::SetButtonEnabled).Default(true);
    P.Prop("ButtonHint", &T::GetButtonHint, &T::SetButtonHint);
    P.Prop("OnButtonClick", &T::GetOnButtonClick, &T::SetOnButtonClick);
}

TBitmap* TfrComboEdit::GetGlyph() const {
    return FButton->GetGlyph();
}

void TfrComboEdit::SetGlyph(TBitmap* Value) {
    FButton->SetGlyph(Value);
}

void TfrComboEdit::SetButtonEnabled(bool Value) {
    FButtonEnabled = Value;
    FButton->SetEnabled(Value);
}

AnsiString TfrComboEdit::GetButtonHint() const {
    return FButton->GetHint();
}

void TfrComboEdit::SetButtonHint(const AnsiString& Value) {
    FButton->SetHint(Value);
}

void TfrComboEdit::PlaceInner() {
    TComboBox::PlaceInner();
    // The base may place its parts before the constructor has made the panel.
    if (FPanel == nullptr) return;
    const int H = GetHeight();
    // At 100 by 21 the panel is a 17-pixel square at 81, and the edit is 100 - 21 - 4 = 75 wide.
    FPanel->SetBounds(GetWidth() - H + 2, 2, H - 4, H - 4);
    // The text stops short of the button.
    if (FEdit != nullptr && FEdit->GetParent() == this)
        FEdit->SetBounds(FEdit->GetLeft(), FEdit->GetTop(), std::max(0, GetWidth() - H - 4), GetItemHeight());
}

void TfrComboEdit::CMEnabledChanged(TMessage& M) {
    TComboBox::CMEnabledChanged(M);
    FButton->SetEnabled(GetEnabled());
}

void TfrComboEdit::EditWndProc(TMessage& Message) {
    if (Message.Msg == WM_KEYDOWN && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        if (TCustomForm* F = GetParentForm(this)) F->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam);
    }
    // The edit gets the key as well, after the form has seen it.
    TComboBox::EditWndProc(Message);
}

void TfrComboEdit::ButtonClick(TObject*) {
    // SetFocus raises an exception on a control that cannot take the focus. The handler receives
    // the combo as sender, not the button.
    if (CanFocus()) SetFocus();
    if (FOnButtonClick) FOnButtonClick(this);
}
