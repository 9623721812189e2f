// The list of navigators told to refresh their buttons after focus and data
// changes.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Object.h"

#include <vector>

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
