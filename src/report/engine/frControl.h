// TfrControl: an object standing for a platform control on a dialog page.
// In the designer it paints the control's own image; when the dialog page is
// shown the control is placed on the page's form at the object's bounds.
#pragma once

#include "report/engine/frView.h"

class TControl;
class TWinControl;

class TfrControl : public TfrView {
    K_CLASS(TfrControl, TfrView)
public:
    TfrControl();

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    void DefineProperties() override;
    void Draw(TCanvas* ACanvas) override;
    // Dialog controls add nothing to the designer's menu.
    void DefinePopupMenu(TPopupMenu* Popup) override;
    // Paints a bitmap of the control as it looks at (Left, Top).
    virtual void PaintDesign();
    // Makes Form the control's parent and gives it the object's bounds.
    void PlaceControl(TWinControl* Form);

    TControl* Control = nullptr;
};
