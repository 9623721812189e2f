// The floating window a dialog page is designed in: it never closes by
// itself, turns the clipboard keys into the designer's, and reports moves
// as well as resizes (the designer copies its bounds into the page).
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <functional>

class TfrPageForm : public TForm {
    K_CLASS(TfrPageForm, TForm)
public:
    explicit TfrPageForm(TComponent* AOwner = nullptr);
    // Ctrl+C, Ctrl+X and Ctrl+V as Ctrl+Insert, Shift+Delete and
    // Shift+Insert; Ctrl+A selects all; the key then goes on to OnDesignerKey.
    static void MapKey(Word& Key, TShiftState& Shift, bool& SelectAll);

    std::function<void(Word& Key, TShiftState Shift)> OnDesignerKey;
    std::function<void()> OnSelectAll;
    bool CloseQuery() override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMMove(TMessage& M) override;
};
