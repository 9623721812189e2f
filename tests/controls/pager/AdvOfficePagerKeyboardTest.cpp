/*
 * Sends simulated keys and dialog messages to the pager and checks which page becomes active. Keys
 * go to the focused control, so the tests set the focus first and pump messages before reading a
 * result. Focusing a pager with ShowShortCutHints on starts shortcut mode, in which typed
 * characters narrow down the hint windows until one hint is complete or none can match, and either
 * ends the mode.
 */
#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "controls/ShortCutHintWindow.h"
#include "platform/os/Sound.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

class PagerKeyboardTest : public PagerFixture {
protected:
    TAdvOfficePager* Focused(Integer Pages) {
        TAdvOfficePager* P = MakePager(Pages);
        P->SetTabStop(true);
        P->SetFocus();
        Pump();
        return P;
    }
    // Holds the modifiers down around the Tab press and releases them afterwards; one left down
    // would change the meaning of keys sent later.
    void CtrlTab(bool Shift) {
        TestKey(VK_CONTROL, true);
        if (Shift) TestKey(VK_SHIFT, true);
        TestKeyPress(VK_TAB);
        if (Shift) TestKey(VK_SHIFT, false);
        TestKey(VK_CONTROL, false);
        Pump();
    }
};

TEST_F(PagerKeyboardTest, CtrlTabWraps) {
    TAdvOfficePager* P = Focused(4);
    ASSERT_TRUE(P->Focused());
    // Starting on the last page makes the forward step wrap from 3 to 0 and the backward step from
    // 0 to 3.
    P->SetActivePage(P->GetPage(3));
    CtrlTab(false);
    EXPECT_EQ(P->GetActivePageIndex(), 0);
    CtrlTab(true);
    EXPECT_EQ(P->GetActivePageIndex(), 3);
}

TEST_F(PagerKeyboardTest, ArrowsSkipHiddenAndDisabledTabs) {
    TAdvOfficePager* P = Focused(5);
    P->GetPage(1)->SetTabVisible(false);
    P->GetPage(2)->SetTabEnabled(false);
    struct TCase {
        WORD Key;
        Integer Expected;
    };
    // Each key starts from the page the one before it reached, so the order matters. Only pages 0,
    // 3 and 4 can be reached: 0 to 3, 3 to 4, wrap to 0, wrap back to 4, then 3 and 0.
    for (const TCase& C : {TCase{VK_RIGHT, 3}, TCase{VK_DOWN, 4}, TCase{VK_RIGHT, 0}, TCase{VK_LEFT, 4},
                           TCase{VK_UP, 3}, TCase{VK_UP, 0}}) {
        TestKeyPress(C.Key);
        Pump();
        EXPECT_EQ(P->GetActivePageIndex(), C.Expected) << C.Key;
    }
    // The reply tells a dialog which keys to leave to the control; otherwise it could use the
    // arrows to move the focus.
    EXPECT_EQ(P->Perform(WM_GETDLGCODE, 0, 0), 0x81);
}

TEST_F(PagerKeyboardTest, AnAcceleratorSelectsItsPage) {
    TAdvOfficePager* P = Focused(3);
    P->GetPage(2)->SetCaption("&Print");
    // A result of 1 marks the character as handled, while 0 leaves it for other controls.
    EXPECT_EQ(P->Perform(CM_DIALOGCHAR, 'P', 0), 1);
    EXPECT_EQ(P->GetActivePageIndex(), 2);
    EXPECT_EQ(P->Perform(CM_DIALOGCHAR, 'Q', 0), 0);
}

TEST_F(PagerKeyboardTest, TypingAFullShortcutHintSelectsItsPage) {
    TAdvOfficePager* P = MakePager(4);
    P->SetShowShortCutHints(true);
    P->GetPage(1)->SetShortCutHint("AB");
    P->GetPage(2)->SetShortCutHint("AC");
    P->GetPage(3)->SetShortCutHint("B");
    P->SetTabStop(true);
    P->SetFocus();
    Pump();
    ASSERT_TRUE(P->IsShortCutMode());
    ASSERT_NE(P->GetPage(1)->GetShortCutHintWindow(), nullptr);
    EXPECT_TRUE(P->GetPage(1)->GetShortCutHintWindow()->GetVisible());
    // "A" still fits "AB" and "AC" but not "B"; the "C" after it completes "AC", the hint of page
    // 2.
    TestKeyPress('A');
    Pump();
    EXPECT_EQ(P->GetPage(3)->GetShortCutHintWindow(), nullptr) << "a hint that cannot match any more goes";
    EXPECT_NE(P->GetPage(2)->GetShortCutHintWindow(), nullptr);
    TestKeyPress('C');
    Pump();
    EXPECT_EQ(P->GetActivePageIndex(), 2);
    EXPECT_FALSE(P->IsShortCutMode());
    EXPECT_EQ(P->GetPage(1)->GetShortCutHintWindow(), nullptr);
}

TEST_F(PagerKeyboardTest, WithoutShortcutHintsFocusShowsNothing) {
    TAdvOfficePager* P = MakePager(2);
    P->GetPage(1)->SetShortCutHint("A");
    P->SetTabStop(true);
    P->SetFocus();
    Pump();
    EXPECT_FALSE(P->IsShortCutMode());
    EXPECT_EQ(P->GetPage(1)->GetShortCutHintWindow(), nullptr);
    TestKeyPress('A');
    Pump();
    EXPECT_EQ(P->GetActivePageIndex(), 0);
}

TEST_F(PagerKeyboardTest, CtrlTabFromAControlOnAPageTurnsThePage) {
    TAdvOfficePager* P = MakePager(3);
    auto* Edit = new TEdit(Form);
    Edit->SetParent(P->GetPage(0));
    Pump();
    Edit->SetFocus();
    Pump();
    ASSERT_TRUE(Edit->Focused());
    // The edit has the focus here, not the pager, so the pager has to act on a key sent to a
    // control inside its page.
    CtrlTab(false);
    EXPECT_EQ(P->GetActivePageIndex(), 1);
    CtrlTab(true);
    EXPECT_EQ(P->GetActivePageIndex(), 0);
    CtrlTab(true);
    EXPECT_EQ(P->GetActivePageIndex(), 2) << "backward from the first wraps to the last";
}

// Pages without a hint must not keep shortcut mode alive: a key that matches
// nothing ends the mode after one beep, and the next key is the platform's.
TEST_F(PagerKeyboardTest, AKeyMatchingNoHintEndsShortcutModeWithPagesWithoutHints) {
    TAdvOfficePager* P = MakePager(3);
    P->SetShowShortCutHints(true);
    P->GetPage(1)->SetShortCutHint("A");
    P->SetTabStop(true);
    P->SetFocus();
    Pump();
    ASSERT_TRUE(P->IsShortCutMode());
    auto Sink = std::make_shared<TRecordingSoundSink>();
    // The recording sink has to be in place before the first key, or its beep would go uncounted.
    SetSoundSink(Sink);
    TestKeyPress('Z');
    Pump();
    WaitForSoundIdle();
    EXPECT_FALSE(P->IsShortCutMode());
    for (Integer I = 0; I < P->GetPageCount(); ++I)
        EXPECT_EQ(P->GetPage(I)->GetShortCutHintWindow(), nullptr) << I;
    TestKeyPress('Z');
    Pump();
    WaitForSoundIdle();
    EXPECT_EQ(Sink->GetCount(), 1u) << "only the key typed in shortcut mode beeps";
    EXPECT_EQ(P->GetActivePageIndex(), 0);
    // Puts a silent sink back so that later tests do not play into this recorder.
    SetSoundSink(CreateSilentSoundSink());
}

} // namespace
