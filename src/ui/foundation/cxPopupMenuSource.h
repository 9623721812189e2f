// Showing a control's popup menu, which may be the framework's pop-up menu
// or any component that offers a menu through IcxPopupMenuSource. Kept apart
// from the control unit because the framework's menu unit brings the
// standard controls with it.
#pragma once

#include "platform/rtl/Interfaces.h"

class TComponent;
class TControl;

// A component that shows a menu at a screen point.
class IcxPopupMenuSource : public virtual IInterface {
    K_INTERFACE(IcxPopupMenuSource, "{61F4D6E4-8A6A-4F0B-93B2-A7C0D05E2B7F}")
    virtual void Popup(int X, int Y) = 0;
};

// True when Menu can be a control's popup menu.
bool IsPopupMenuComponent(TComponent* Menu);
// False for nil; a menu source pops up (True); a pop-up menu with
// AutoPopup gets Control as its popup component and pops up (True);
// anything else False.
bool ShowPopupMenu(TControl* Control, TComponent* Menu, int X, int Y);
