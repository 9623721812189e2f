/*
 * Keeps a list of navigator pointers it does not own and passes a refresh request on to them.
 */
#include "ui/grid/cxNavigatorControlNotifier.h"

#include <algorithm>

void TcxNavigatorControlNotifier::AddNavigator(IcxNavigatorButtonStates* ANavigator) {
    // Null and a navigator already listed are ignored, so one removal is enough and
    // RefreshNavigators needs no null check.
    if (ANavigator && std::find(FList.begin(), FList.end(), ANavigator) == FList.end()) FList.push_back(ANavigator);
}

void TcxNavigatorControlNotifier::RemoveNavigator(IcxNavigatorButtonStates* ANavigator) {
    FList.erase(std::remove(FList.begin(), FList.end(), ANavigator), FList.end());
}

void TcxNavigatorControlNotifier::RefreshNavigators() {
    // A copy: a navigator may leave the list while it refreshes.
    const std::vector<IcxNavigatorButtonStates*> List = FList;
    for (IcxNavigatorButtonStates* Navigator : List) Navigator->RefreshButtonStates();
}
