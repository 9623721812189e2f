/*
 * Checks how a child component is tied to a control and that control's owner, by constructor or
 * later, and how the tie is undone.
 */
#include "ui/foundation/cxControlChildComponent.h"

#include "ui/foundation/cxControl.h"

#include <gtest/gtest.h>

namespace {

TEST(cxControlChildComponent, BelongsToItsControl) {
    TComponent Owner(nullptr);
    auto* Control = new TcxControl(&Owner);
    {
        TcxControlChildComponent Owned(Control, true);
        EXPECT_EQ(Owned.GetOwner(), &Owner);
        EXPECT_EQ(Owned.GetControl(), Control);
        EXPECT_TRUE(Owned.HasParent());
        EXPECT_EQ(Owned.GetParentComponent(), Control);
        // Takes the stack object out of the list of components that Owner would free.
        Owner.RemoveComponent(&Owned);
    }
    TcxControlChildComponent Free(Control, false);
    EXPECT_EQ(Free.GetOwner(), nullptr);
    Free.SetParentComponent(nullptr);
    EXPECT_EQ(Free.GetControl(), Control) << "only a control becomes the parent";
    TcxControlChildComponent Loose;
    EXPECT_FALSE(Loose.HasParent());
    Loose.SetParentComponent(Control);
    EXPECT_EQ(Loose.GetControl(), Control) << "the control adopts it";
    Control->RemoveChildComponent(&Loose);
    EXPECT_FALSE(Loose.HasParent());
    // Owner is declared first, so it is destroyed last and frees Control then.
    Free.SetControl(nullptr);
}

} // namespace
