// What the host of a record navigator bar provides to it.
#pragma once

#include "platform/rtl/Interfaces.h"

struct TRect;
class TCanvas;
class TComponent;
class TWinControl;
class TcxLookAndFeel;
class TcxNavigatorControlButtons;

// Where the bar lies, what it draws on, its buttons and how it looks.
class IcxNavigatorOwner : public virtual IInterface {
    K_INTERFACE(IcxNavigatorOwner, "{504B7F43-8847-46C5-B84A-C24F8E5E61A6}")
    // The bar's rectangle in the control's client coordinates.
    virtual void GetBounds(TRect& R) = 0;
    virtual TcxNavigatorControlButtons* GetButtons() = 0;
    virtual TCanvas* GetCanvas() = 0;
    virtual TWinControl* GetControl() = 0;
    // The bar itself has the keyboard focus.
    virtual bool GetFocused() = 0;
    virtual TcxLookAndFeel* GetLookAndFeel() = 0;
    virtual TComponent* GetOwnerComponent() = 0;
    virtual bool GetShowHint() = 0;
    virtual bool GetShowFocusRect() = 0;
    virtual void RefreshButtonStates() = 0;
    // The buttons' set, glyphs or images changed.
    virtual void RefreshLayout() = 0;
};
