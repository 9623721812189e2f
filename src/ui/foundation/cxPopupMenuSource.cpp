/*
 * Recognises the components that can serve as a control's popup menu and shows them, asking for
 * IcxPopupMenuSource before trying the framework's own TPopupMenu.
 */
#include "ui/foundation/cxPopupMenuSource.h"

#include "platform/vcl/Menus.h"

bool IsPopupMenuComponent(TComponent* Menu) {
    return Menu && (dynamic_cast<TPopupMenu*>(Menu) ||
                    Supports(static_cast<TObject*>(Menu), IcxPopupMenuSource::IID()));
}

bool ShowPopupMenu(TControl* Control, TComponent* Menu, int X, int Y) {
    if (!Menu) return false;
    TInterfacePtr<IcxPopupMenuSource> Source;
    if (Supports(static_cast<TObject*>(Menu), Source)) {
        Source->Popup(X, Y);
        return true;
    }
    auto* PopupMenu = dynamic_cast<TPopupMenu*>(Menu);
    if (PopupMenu && PopupMenu->GetAutoPopup()) {
        // Set before Popup, so code that runs while the menu is open can see its control.
        PopupMenu->SetPopupComponent(Control);
        PopupMenu->Popup(X, Y);
        return true;
    }
    return false;
}
