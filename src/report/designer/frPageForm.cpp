/*
 * Passes key presses and window moves in the page window on to the designer's handlers,
 * translating the clipboard keys on the way.
 */
#include "report/designer/frPageForm.h"

#include "platform/win/Windows.h"

TfrPageForm::TfrPageForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frPageForm");
    SetKeyPreview(true);
}

bool TfrPageForm::CloseQuery() {
    // The page goes away with the designer or a page switch, never by itself.
    return false;
}

// Ctrl+X and Ctrl+V replace the whole shift set, so Ctrl does not linger; Ctrl+C keeps it.
void TfrPageForm::MapKey(Word& Key, TShiftState& Shift, bool& SelectAll) {
    SelectAll = false;
    if (!Shift.Contains(ssCtrl)) return;
    switch (Key) {
    case 'C':
        Key = VK_INSERT;
        break;
    case 'X':
        Key = VK_DELETE;
        Shift = TShiftState{ssShift};
        break;
    case 'V':
        Key = VK_INSERT;
        Shift = TShiftState{ssShift};
        break;
    case 'A':
        SelectAll = true;
        break;
    default:
        break;
    }
}

// Shift is a copy, so only OnDesignerKey sees the mapped set, while Key also changes for the
// caller.
void TfrPageForm::KeyDown(Word& Key, TShiftState Shift) {
    TForm::KeyDown(Key, Shift);
    bool SelectAll = false;
    MapKey(Key, Shift, SelectAll);
    if (SelectAll && OnSelectAll) OnSelectAll();
    if (OnDesignerKey) OnDesignerKey(Key, Shift);
}

void TfrPageForm::WMMove(TMessage& M) {
    TForm::WMMove(M);
    if (OnResize) OnResize(this);
}
