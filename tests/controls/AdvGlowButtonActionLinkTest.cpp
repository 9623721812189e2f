/*
 * Checks that a button takes over its action's group index and checked state, and follows later
 * changes until its own value differs from the action's.
 */
#include "controls/AdvGlowButtonActionLink.h"

#include "controls/AdvGlowButton.h"
#include "platform/os/PlatformOS.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"

void ResetWindowSystem();

#include <gtest/gtest.h>

namespace {

TEST(AdvGlowButtonActionLink, CheckedAndGroupFollowTheActionWhileTheyAgree) {
    InitPlatformOS();
    InitApplication();
    auto* Form = new TForm(nullptr);
    auto* Action = new TAction(Form);
    Action->SetGroupIndex(3);
    auto* B = new TAdvGlowButton(Form);
    B->SetParent(Form);
    B->SetAction(Action);
    EXPECT_EQ(B->GetGroupIndex(), 3) << "taken from the action";
    Action->SetChecked(true);
    EXPECT_TRUE(B->GetDown());
    EXPECT_TRUE(B->GetCheckedLinked());
    Action->SetGroupIndex(7);
    EXPECT_EQ(B->GetGroupIndex(), 7) << "linked while they agree";
    EXPECT_TRUE(B->GetGroupIndexLinked());
    // 4 differs from the action's 7, so the action's move to 5 passes the button by.
    B->SetGroupIndex(4);
    Action->SetGroupIndex(5);
    EXPECT_EQ(B->GetGroupIndex(), 4) << "no longer linked";
    EXPECT_FALSE(B->GetGroupIndexLinked());
    // Form owns the action and the button and frees them.
    Form->Free();
    ResetWindowSystem();
}

} // namespace
