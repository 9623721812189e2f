// What the record navigator asks of its target, and the list of navigators
// told to refresh their buttons after focus and data changes.
#pragma once

#include "platform/rtl/Interfaces.h"

#include <vector>

struct TRect;
class TCanvas;
class TComponent;
class TWinControl;
class TcxLookAndFeel;
class TcxNavigatorControlButtons;
class TcxNavigatorControlNotifier;

class IcxNavigator : public virtual IInterface {
    K_INTERFACE(IcxNavigator, "{A15F80CA-DE56-47CB-B0EB-035D0BF90E9D}")
    virtual bool CanDelete() = 0;
    virtual bool CanEdit() = 0;
    virtual bool CanInsert() = 0;
    virtual bool IsBof() = 0;
    virtual bool IsBookmarkAvailable() = 0;
    virtual bool IsEditing() = 0;
    virtual bool IsEof() = 0;
    virtual void ClearBookmark() = 0;
    virtual void DoAction(int AButtonIndex) = 0;
    virtual TcxNavigatorControlNotifier* GetNotifier() = 0;
    virtual bool IsActive() = 0;
};

// What the host of a navigator bar gives it: where it lies, what it draws
// on, its buttons and how it looks.
class IcxNavigatorOwner : public virtual IInterface {
    K_INTERFACE(IcxNavigatorOwner, "{504B7F43-8847-46C5-B84A-C24F8E5E61A6}")
    // The bar's rectangle in the control's client coordinates.
    virtual void GetBounds(TRect& R) = 0;
    virtual TcxNavigatorControlButtons* GetButtons() = 0;
    virtual TCanvas* GetCanvas() = 0;
    virtual TWinControl* GetControl() = 0;
    virtual bool GetFocused() = 0;
    virtual TcxLookAndFeel* GetLookAndFeel() = 0;
    virtual TComponent* GetOwnerComponent() = 0;
    virtual bool GetShowHint() = 0;
    virtual bool GetShowFocusRect() = 0;
    virtual void RefreshButtonStates() = 0;
    // The buttons' set, glyphs or images changed.
    virtual void RefreshLayout() = 0;
};

// A navigator that refreshes the enabled state of its buttons on request.
class IcxNavigatorButtonStates : public virtual IInterface {
    K_INTERFACE(IcxNavigatorButtonStates, "{6E2C8F45-9B13-4C77-A1D0-3F5E7B2A9C64}")
    virtual void RefreshButtonStates() = 0;
};

class TcxNavigatorControlNotifier : public TObject {
    K_CLASS(TcxNavigatorControlNotifier, TObject)
public:
    TcxNavigatorControlNotifier() = default;
    void AddNavigator(IcxNavigatorButtonStates* ANavigator);
    void RemoveNavigator(IcxNavigatorButtonStates* ANavigator);
    // Each navigator in the order it was added.
    void RefreshNavigators();
    int GetCount() const { return static_cast<int>(FList.size()); }

private:
    std::vector<IcxNavigatorButtonStates*> FList;
};
