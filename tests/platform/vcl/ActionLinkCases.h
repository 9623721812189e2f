// One action linked to two clients, one of which changes a property on its
// own: the action's next change of that property reaches only the other.
// Shared by the controls' and the menu items' action links.
#pragma once

#include "platform/vcl/ActnList.h"

#include <gtest/gtest.h>

#include <functional>

template <class TClient, class TLink> struct TActionLinkCase {
    const char* Name;
    bool (TLink::*IsLinked)();
    std::function<void(TClient*)> Diverge; // the client changes on its own
    std::function<void(TAction*)> Change;
    std::function<bool(TClient*)> Followed; // the client took the change
};

// Both clients are linked to A and no longer take its whole state on a change.
template <class TClient, class TLink>
void ExpectOnlyTheFollowerTakesTheChange(const TActionLinkCase<TClient, TLink>& C, TAction* A, TClient* Follower,
                                         TClient* Rebel) {
    SCOPED_TRACE(C.Name);
    EXPECT_TRUE((Rebel->GetActionLink()->*C.IsLinked)());
    C.Diverge(Rebel);
    EXPECT_TRUE((Follower->GetActionLink()->*C.IsLinked)());
    EXPECT_FALSE((Rebel->GetActionLink()->*C.IsLinked)());
    C.Change(A);
    if (C.Followed) {
        EXPECT_TRUE(C.Followed(Follower));
        EXPECT_FALSE(C.Followed(Rebel));
    } else {
        // A flag the rebel already has: the follower took it.
        EXPECT_TRUE((Follower->GetActionLink()->*C.IsLinked)());
    }
}
