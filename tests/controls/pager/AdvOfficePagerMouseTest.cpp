#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "controls/AdvGlowButton.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;

class PagerMouseTest : public PagerFixture {
protected:
    TPoint TabPoint(TAdvOfficePager* P, Integer Index) {
        TRect R = P->GetTabRect(Index);
        return Screen(P, (R.Left + R.Right) / 2, R.Top + 10);
    }
    void MoveTo(TAdvOfficePager* P, Integer Index) {
        TPoint S = TabPoint(P, Index);
        TestMouseMove(S.X, S.Y);
        Pump();
    }
    void Press(TAdvOfficePager* P, Integer Index, bool Left = true) {
        TPoint S = TabPoint(P, Index);
        TestMouseMove(S.X, S.Y);
        TestMouseButton(Left, true, S.X, S.Y);
        Pump();
    }
    void Release(TAdvOfficePager* P, Integer Index, bool Left = true) {
        TPoint S = TabPoint(P, Index);
        TestMouseButton(Left, false, S.X, S.Y);
        Pump();
    }
    void MiddleButton(TAdvOfficePager* P, Integer Index, bool Down) {
        TPoint S = TabPoint(P, Index);
        TestMouseMove(S.X, S.Y);
        TestMouseMiddleButton(Down, S.X, S.Y);
        Pump();
    }
};

TEST_F(PagerMouseTest, PressingTabs) {
    struct TCase {
        const char* Name;
        Integer Tab;
        bool Left, Enabled;
        Lines Expected;
        Integer ActiveAfter, DownAfter;
    };
    const TCase Cases[] = {
        {"an inactive tab",
         2,
         true,
         true,
         {"click 2", "changing 0>2", "hide Page0", "show Page2", "change"},
         2,
         -1},
        {"right press",
         1,
         false,
         true,
         {"rightclick 1", "changing 0>1", "hide Page0", "show Page1", "change"},
         1,
         -1},
        {"the active tab: a click only", 0, true, true, {"click 0"}, 0, 0},
        {"a disabled tab never switches", 3, true, false, {"click 3"}, 0, 3},
    };
    for (const TCase& C : Cases) {
        TAdvOfficePager* P = MakePager(4);
        P->GetPage(C.Tab)->SetTabEnabled(C.Enabled);
        Log.Lines.clear();
        Log.Bind(P);
        P->OnTabMouseEnter = nullptr;
        P->OnTabMouseLeave = nullptr;
        Press(P, C.Tab, C.Left);
        EXPECT_EQ(Log.Lines, C.Expected) << C.Name;
        EXPECT_EQ(P->GetActivePageIndex(), C.ActiveAfter) << C.Name;
        EXPECT_EQ(P->GetDownIndex(), C.DownAfter) << C.Name;
        Release(P, C.Tab, C.Left);
        EXPECT_EQ(P->GetDownIndex(), -1) << C.Name;
        FreePager(P);
    }
}

TEST_F(PagerMouseTest, LeavingComesBeforeEntering) {
    TAdvOfficePager* P = MakePager(3);
    Log.Bind(P);
    MoveTo(P, 1);
    MoveTo(P, 2);
    EXPECT_EQ(Log.Lines, (Lines{"enter 1", "leave 1", "enter 2"}));
    EXPECT_EQ(P->GetHotIndex(), 2);
}

TEST_F(PagerMouseTest, HoverFadesInFiveTicksAndOutAgain) {
    TAdvOfficePager* P = MakePager(3);
    MoveTo(P, 1);
    TAdvOfficePage* Page = P->GetPage(1);
    ASSERT_NE(Page->GetFadeTimer(), nullptr);
    EXPECT_EQ(Page->GetFadeTimer()->GetInterval(), 50u);
    std::vector<Integer> Levels;
    for (Integer Tick = 0; Tick < 5; ++Tick) {
        Advance(50);
        Levels.push_back(Page->GetHoverLevel());
    }
    EXPECT_EQ(Levels, (std::vector<Integer>{20, 40, 60, 80, 100}));
    // Away from the tabs: down from 120 in steps of 20, then the timer goes.
    TPoint Away = Screen(P, 300, 120);
    TestMouseMove(Away.X, Away.Y);
    Pump();
    Advance(50);
    Levels.clear();
    for (Integer Tick = 0; Tick < 8 && Page->GetFadeTimer(); ++Tick) {
        Advance(50);
        Levels.push_back(Page->GetHoverLevel());
    }
    EXPECT_EQ(Levels, (std::vector<Integer>{60, 40, 20, 0, -20}));
    EXPECT_EQ(Page->GetFadeTimer(), nullptr);
    EXPECT_EQ(Page->GetHoverLevel(), -20);
    EXPECT_EQ(Page->GetFadeMode(), 2);
}

TEST_F(PagerMouseTest, WithoutGlowNoTimerIsMade) {
    TAdvOfficePager* P = MakePager(3);
    P->SetGlow(false);
    MoveTo(P, 1);
    Press(P, 2);
    EXPECT_EQ(P->GetHotIndex(), 2);
    for (Integer I = 0; I < 3; ++I)
        EXPECT_EQ(P->GetPage(I)->GetFadeTimer(), nullptr) << I;
}

TEST_F(PagerMouseTest, SelectingFadesFromHotToSelected) {
    TAdvOfficePager* P = MakePager(3);
    Press(P, 1);
    TAdvOfficePage* Page = P->GetPage(1);
    ASSERT_NE(Page->GetFadeTimer(), nullptr);
    EXPECT_EQ(Page->GetFadeMode(), 1);
    for (Integer Tick = 0; Tick < 8 && Page->GetFadeTimer(); ++Tick)
        Advance(50);
    EXPECT_EQ(Page->GetFadeTimer(), nullptr);
    EXPECT_EQ(Page->GetFadeMode(), 2);
}

TEST_F(PagerMouseTest, GlowingPagesPulse) {
    TAdvOfficePager* P = MakePager(2);
    P->GetPage(0)->SetGlow(true);
    ASSERT_NE(P->GetPulseTimer(), nullptr);
    EXPECT_EQ(P->GetPulseTimer()->GetInterval(), 70u);
    std::vector<Integer> Values;
    for (Integer Tick = 0; Tick < 10; ++Tick) {
        Advance(70);
        Values.push_back(P->GetPulseValue());
    }
    EXPECT_EQ(Values, (std::vector<Integer>{20, 40, 60, 80, 100, 120, 140, 160, 140, 120}));
    P->GetPage(0)->SetGlow(false);
    EXPECT_FALSE(P->GetPulseTimer()->GetEnabled());
}

TEST_F(PagerMouseTest, TheCheckBoxToggles) {
    TAdvOfficePager* P = MakePager(2);
    P->GetPage(1)->SetShowCheckBox(true);
    std::vector<Integer> Clicks;
    P->OnTabCheckBoxClick = TTabClickEvent([&](TObject*, Integer I) { Clicks.push_back(I); });
    TRect Box = P->GetCheckBoxRect(1);
    TPoint S = Screen(P, Box.Left + 5, Box.Top + 5);
    TestClick(S.X, S.Y);
    Pump();
    EXPECT_TRUE(P->GetPage(1)->GetChecked());
    EXPECT_EQ(Clicks, (std::vector<Integer>{1}));
}

TEST_F(PagerMouseTest, DraggingTheActiveTabReordersThePages) {
    TAdvOfficePager* P = MakePager(4);
    P->SetTabReorder(true);
    std::vector<std::string> Moves;
    P->OnTabMoved = TTabMovedEvent([&](TObject*, Integer From, Integer To) {
        Moves.push_back(std::to_string(From) + ">" + std::to_string(To));
    });
    Press(P, 1);
    ASSERT_NE(P->GetReorderIndicator(), nullptr);
    EXPECT_EQ(P->GetReorderIndicator()->GetDirection(), 1);
    TPoint Target = TabPoint(P, 3);
    TestMouseMove(Target.X - 10, Target.Y);
    Pump();
    TestMouseMove(Target.X, Target.Y);
    Pump();
    EXPECT_TRUE(P->GetReorderIndicator()->GetVisible());
    TestMouseButton(true, false, Target.X, Target.Y);
    Pump();
    EXPECT_EQ(Moves, (std::vector<std::string>{"1>3"}));
    EXPECT_EQ(P->GetPage(3)->GetName(), "Page1");
    EXPECT_EQ(P->GetActivePageIndex(), 3);
}

} // namespace

namespace {

TEST_F(PagerMouseTest, TabHintsAndDoubleClicks) {
    TAdvOfficePager* P = MakePager(3);
    P->GetPage(1)->SetTabHint("The second page");
    P->SetHint("The pager");
    std::vector<Integer> Doubles;
    P->OnTabDblClick = TTabClickEvent([&](TObject*, Integer I) { Doubles.push_back(I); });
    MoveTo(P, 1);
    ASSERT_EQ(P->GetHintIndex(), 1);
    struct TCase {
        bool ShowTabHint;
        const char* Expected;
    };
    for (const TCase& C : {TCase{true, "The second page"}, TCase{false, ""}}) {
        P->SetShowTabHint(C.ShowTabHint);
        THintInfo Info;
        Info.HintStr = "The pager";
        P->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
        EXPECT_EQ(Info.HintStr, C.Expected) << C.ShowTabHint;
    }
    const TRect R = P->GetTabRect(2);
    P->Perform(WM_LBUTTONDBLCLK, 0, static_cast<LPARAM>(((R.Top + 5) << 16) | (R.Left + 5)));
    P->Perform(WM_LBUTTONDBLCLK, 0, static_cast<LPARAM>((120 << 16) | 300)); // on the page area
    EXPECT_EQ(Doubles, (std::vector<Integer>{2}));
}

} // namespace

namespace {

TEST_F(PagerMouseTest, APressRunsItsEventsInOrderAndTakesTheFocusAlong) {
    TAdvOfficePager* P = MakePager(3);
    Log.Bind(P);
    P->OnTabMouseEnter = nullptr;
    P->OnTabMouseLeave = nullptr;
    P->OnMouseDown =
        TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { Log.Lines.push_back("mousedown"); });
    P->GetPage(0)->SetOnExit(TNotifyEvent([&](TObject*) { Log.Lines.push_back("exit Page0"); }));
    auto* Old = new TEdit(Form);
    Old->SetParent(P->GetPage(0));
    auto* New = new TEdit(Form);
    New->SetParent(P->GetPage(2));
    Pump();
    Old->SetFocus();
    Pump();
    ASSERT_EQ(Form->GetActiveControl(), Old);
    Log.Lines.clear();
    Press(P, 2);
    EXPECT_EQ(Log.Lines, (Lines{"mousedown", "click 2", "changing 0>2", "exit Page0", "hide Page0",
                                "show Page2", "change"}));
    EXPECT_EQ(Form->GetActiveControl(), New) << "the focus follows into the new page";
    Release(P, 2);
}

// In the designer a press of the left button on any tab (its close button
// lies on it) lets the pager switch pages; on the scroll buttons, the page,
// without the left button or while not designing, the designer keeps the
// mouse.
TEST_F(PagerMouseTest, TheDesignHitTestTakesTabsUnderTheLeftButtonWhileDesigning) {
    std::vector<std::string> Captions;
    for (Integer I = 0; I < 20; ++I)
        Captions.push_back("Long caption number " + std::to_string(I));
    TAdvOfficePager* P = MakePager(20, Captions);
    P->SetCloseOnTab(true);
    P->GetButtonSettings()->SetCloseButton(true);
    Pump();
    ASSERT_TRUE(P->GetScroller()->GetVisible());
    TAdvGlowButton* Close = P->GetPage(0)->GetCloseButton();
    ASSERT_TRUE(Close && Close->GetVisible());
    auto Centre = [](const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; };
    const TRect Active = P->GetTabRect(0);
    struct TPlace {
        const char* Name;
        TPoint At;
        bool OnTab;
    };
    const TPlace Places[] = {
        {"the active tab", TPoint{Active.Left + 6, (Active.Top + Active.Bottom) / 2}, true},
        {"another tab", Centre(P->GetTabRect(1)), true},
        {"the active tab's close button", Centre(Close->GetBoundsRect()), true},
        {"the previous scroll button", Centre(P->GetPrevButtonRect()), false},
        {"the next scroll button", Centre(P->GetNextButtonRect()), false},
        {"the page", Centre(P->GetPageRect()), false},
    };
    struct TCase {
        const char* Name;
        bool Designing;
        WPARAM Keys;
        bool AnswersOnTabs;
    };
    const TCase Cases[] = {
        {"designing, left button", true, MK_LBUTTON, true},
        {"designing, right button", true, MK_RBUTTON, false},
        {"not designing, left button", false, MK_LBUTTON, false},
    };
    for (const TPlace& Place : Places)
        ASSERT_EQ(P->TabAtPos(Place.At.X, Place.At.Y) >= 0, Place.OnTab) << Place.Name;
    for (const TCase& K : Cases) {
        P->SetComponentStateFlag(csDesigning, K.Designing);
        for (const TPlace& Place : Places)
            EXPECT_EQ(P->Perform(CM_DESIGNHITTEST, K.Keys, MAKELPARAM(Place.At.X, Place.At.Y)),
                      K.AnswersOnTabs && Place.OnTab ? 1 : 0)
                << K.Name << ", " << Place.Name;
    }
    P->SetComponentStateFlag(csDesigning, false);
    FreePager(P);
}

} // namespace

namespace {

// The mouse leaving the pager: a hot active tab goes dark at once with no
// fade-out, another hot tab fades out, and while the cursor is still on the
// strip (short of the four pixels next to the page) nothing changes.
TEST_F(PagerMouseTest, LeavingThePagerLetsTheHotTabGo) {
    struct TCase {
        const char* Name;
        Integer Hot;
        bool OnStrip;
        Integer HotAfter, StepAfter;
    };
    const TCase Cases[] = {{"the active tab", 0, false, -1, 20},
                           {"another tab", 1, false, -1, -20},
                           {"still on the strip", 1, true, 1, 20}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TAdvOfficePager* P = MakePager(3);
        MoveTo(P, C.Hot);
        ASSERT_EQ(P->GetHotIndex(), C.Hot);
        ASSERT_EQ(P->GetPage(C.Hot)->GetFadeStep(), 20);
        const TRect Tab = P->GetTabRect(C.Hot);
        const TPoint S = C.OnStrip ? Screen(P, (Tab.Left + Tab.Right) / 2, Tab.Top + 2) : Screen(P, 300, 150);
        TestMouseMove(S.X, S.Y);
        P->Perform(CM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(P->GetHotIndex(), C.HotAfter);
        EXPECT_EQ(P->GetPage(C.Hot)->GetFadeStep(), C.StepAfter);
        FreePager(P);
    }
}

} // namespace

namespace {

// The reorder indicator is made for the tab side it was made for: changing
// the tab position frees it, and the next press makes one pointing at side
// tabs.
TEST_F(PagerMouseTest, ChangingTheTabPositionFreesTheReorderIndicator) {
    TAdvOfficePager* P = MakePager(3);
    P->SetTabReorder(true);
    Press(P, 1);
    Release(P, 1);
    ASSERT_NE(P->GetReorderIndicator(), nullptr);
    EXPECT_EQ(P->GetReorderIndicator()->GetDirection(), 1);
    P->SetTabPosition(AdvOfficePagerTypes::tpLeft);
    Pump();
    EXPECT_EQ(P->GetReorderIndicator(), nullptr);
    Press(P, 2);
    Release(P, 2);
    ASSERT_NE(P->GetReorderIndicator(), nullptr);
    EXPECT_EQ(P->GetReorderIndicator()->GetDirection(), 2);
}

// A pressed tab stays pressed while the pointer stays on it, and is let go
// as the pointer reaches another tab or leaves the tabs, the button still
// down.
TEST_F(PagerMouseTest, APressedTabIsLetGoWhenThePointerReachesAnotherTab) {
    TAdvOfficePager* P = MakePager(3);
    const TRect Row = P->GetTabRowRect();
    const TRect Last = P->GetTabRect(2);
    const TPoint Beyond{Last.Right + 10, Last.Top + 10};
    ASSERT_TRUE(Beyond.X < Row.Right && Beyond.Y < Row.Bottom) << "room in the row after the last tab";
    ASSERT_EQ(P->TabAtPos(Beyond.X, Beyond.Y), -1);
    struct TCase {
        const char* Name;
        std::function<void()> Move;
    };
    const TCase Cases[] = {
        {"to another tab", [&] { MoveTo(P, 1); }},
        {"off the tabs",
         [&] {
             const TPoint S = Screen(P, Beyond.X, Beyond.Y);
             TestMouseMove(S.X, S.Y);
             Pump();
         }},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Press(P, 0);
        ASSERT_EQ(P->GetDownIndex(), 0) << "the active tab is pressed";
        const TPoint Along = TabPoint(P, 0);
        TestMouseMove(Along.X + 3, Along.Y + 1);
        Pump();
        EXPECT_EQ(P->GetDownIndex(), 0) << "still on it";
        K.Move();
        EXPECT_EQ(P->GetDownIndex(), -1);
        EXPECT_EQ(P->GetActivePageIndex(), 0);
        Release(P, 0);
    }
    FreePager(P);
}

// The middle button fires no click and switches no page, even with tab
// reordering on; it only presses the tab until it is released.
TEST_F(PagerMouseTest, AMiddlePressOnlyPressesTheTab) {
    for (const bool Reorder : {false, true}) {
        SCOPED_TRACE(Reorder ? "reordering" : "not reordering");
        TAdvOfficePager* P = MakePager(3);
        P->SetTabReorder(Reorder);
        Log.Lines.clear();
        Log.Bind(P);
        P->OnTabMouseEnter = nullptr;
        P->OnTabMouseLeave = nullptr;
        MiddleButton(P, 2, true);
        EXPECT_EQ(Log.Lines, Lines{});
        EXPECT_EQ(P->GetActivePageIndex(), 0);
        EXPECT_EQ(P->GetDownIndex(), 2);
        EXPECT_FALSE(P->Dragging()) << "no tab is dragged";
        MiddleButton(P, 2, false);
        EXPECT_EQ(P->GetDownIndex(), -1);
        EXPECT_EQ(Log.Lines, Lines{});
        FreePager(P);
    }
}

} // namespace

namespace {

// The ticks are run by hand here, so that a test sees what one tick alone
// repaints before anything pumps the paint away.
class PagerTickTest : public PagerMouseTest {
protected:
    static void RunTimer(TTimer* Timer) {
        ASSERT_NE(Timer, nullptr);
        const TNotifyEvent Tick = Timer->GetOnTimer();
        Tick(Timer);
    }
    // Nothing is left to repaint.
    static void Settle(TAdvOfficePager* P) { ValidateRect(P->GetHandle(), nullptr); }
    static bool Repaints(TAdvOfficePager* P, Integer Tab) {
        const TRect R = P->GetTabRect(Tab);
        HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(P->GetHandle(), Rgn, FALSE);
        const bool In = PtInRegion(Rgn, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2) != FALSE;
        DeleteObject(Rgn);
        return In;
    }
    static bool RepaintsAnything(TAdvOfficePager* P) {
        TRect R{};
        return GetUpdateRect(P->GetHandle(), &R, FALSE) != FALSE;
    }
};

// A hover fade runs up to 100; the tick that passes it holds the tab at 120
// and, each tick from then on, looks where the pointer is: still on the tab
// it waits, off the tab (no mouse message needed) it turns the fade down and
// the tab is no longer hot. Passing 0 on the way down ends the fade.
TEST_F(PagerTickTest, AHoverFadeHoldsWhileThePointerStaysAndEndsBelowZero) {
    TAdvOfficePager* P = MakePager(3);
    MoveTo(P, 1);
    TAdvOfficePage* Page = P->GetPage(1);
    ASSERT_EQ(Page->GetFadeMode(), 0);
    for (Integer Tick = 0; Tick < 5; ++Tick) {
        Settle(P);
        RunTimer(Page->GetFadeTimer());
        EXPECT_TRUE(Repaints(P, 1)) << "on the way up, tick " << Tick;
    }
    ASSERT_EQ(Page->GetHoverLevel(), 100);
    // Fully lit with the pointer still on the tab: held, nothing repainted.
    for (Integer Tick = 0; Tick < 2; ++Tick) {
        Settle(P);
        RunTimer(Page->GetFadeTimer());
        EXPECT_EQ(Page->GetHoverLevel(), 120);
        EXPECT_EQ(Page->GetFadeStep(), 20);
        EXPECT_EQ(Page->GetSelectionLevel(), 0);
        EXPECT_EQ(P->GetHotIndex(), 1);
        EXPECT_NE(Page->GetFadeTimer(), nullptr) << "it keeps looking";
        EXPECT_FALSE(RepaintsAnything(P));
    }
    // The pointer goes elsewhere; its message is not handled before the tick.
    const TPoint Away = Screen(P, 300, 150);
    TestMouseMove(Away.X, Away.Y);
    RunTimer(Page->GetFadeTimer());
    EXPECT_EQ(Page->GetFadeStep(), -20);
    EXPECT_EQ(Page->GetFadeMode(), 0);
    EXPECT_EQ(P->GetHotIndex(), -1);
    std::vector<Integer> Levels;
    while (Page->GetFadeTimer() && Levels.size() < 10) {
        Settle(P);
        RunTimer(Page->GetFadeTimer());
        Levels.push_back(Page->GetHoverLevel());
    }
    EXPECT_EQ(Levels, (std::vector<Integer>{100, 80, 60, 40, 20, 0, -20}));
    EXPECT_EQ(Page->GetFadeTimer(), nullptr);
    EXPECT_EQ(Page->GetFadeMode(), 2) << "finished";
    EXPECT_EQ(Page->GetSelectionLevel(), 0);
    EXPECT_TRUE(Repaints(P, 1)) << "the last tick repaints the tab row";
    Pump();
    FreePager(P);
}

// A selection fade repaints the row on each tick and ends, without a
// repaint, once the level passes 100; the level is back at 0.
TEST_F(PagerTickTest, ASelectionFadeEndsPast100WithoutARepaint) {
    TAdvOfficePager* P = MakePager(3);
    Press(P, 1);
    Release(P, 1);
    TAdvOfficePage* Page = P->GetPage(1);
    ASSERT_EQ(Page->GetFadeMode(), 1);
    std::vector<Integer> Levels;
    std::vector<bool> Repainted;
    while (Page->GetFadeTimer() && Levels.size() < 10) {
        Settle(P);
        RunTimer(Page->GetFadeTimer());
        Levels.push_back(Page->GetSelectionLevel());
        Repainted.push_back(RepaintsAnything(P));
    }
    EXPECT_EQ(Levels, (std::vector<Integer>{20, 40, 60, 80, 100, 0}));
    EXPECT_EQ(Repainted, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(Page->GetFadeMode(), 2);
    FreePager(P);
}

// The pulse turns down after it passes 140 and up after it passes 0; a tick
// repaints the glowing tabs that are active or hot, or every glowing tab
// when the other tabs are shown too; a tab without glow never.
TEST_F(PagerTickTest, ThePulseTurnsAtItsEndsAndRepaintsTheGlowingTabsItShows) {
    TAdvOfficePager* P = MakePager(4);
    for (Integer I = 0; I < 3; ++I)
        P->GetPage(I)->SetGlow(true);
    MoveTo(P, 1);
    ASSERT_EQ(P->GetHotIndex(), 1);
    ASSERT_EQ(P->GetActivePageIndex(), 0);
    std::vector<Integer> Values;
    for (Integer Tick = 0; Tick < 20; ++Tick) {
        RunTimer(P->GetPulseTimer());
        Values.push_back(P->GetPulseValue());
    }
    EXPECT_EQ(Values, (std::vector<Integer>{20, 40, 60, 80, 100, 120, 140, 160, 140, 120, 100, 80, 60, 40, 20,
                                            0, -20, 0, 20, 40}));
    struct TCase {
        bool ShowNonSelected;
        std::vector<bool> Repainted; // per tab
    };
    const TCase Cases[] = {{false, {true, true, false, false}}, {true, {true, true, true, false}}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.ShowNonSelected);
        P->SetShowNonSelectedTabs(C.ShowNonSelected);
        Pump();
        // The hover fade holds at its top and repaints nothing more.
        for (Integer Tick = 0; Tick < 8 && P->GetPage(1)->GetHoverLevel() < 120; ++Tick)
            RunTimer(P->GetPage(1)->GetFadeTimer());
        ASSERT_EQ(P->GetHotIndex(), 1);
        Settle(P);
        RunTimer(P->GetPulseTimer());
        std::vector<bool> Repainted;
        for (Integer I = 0; I < 4; ++I)
            Repainted.push_back(Repaints(P, I));
        EXPECT_EQ(Repainted, C.Repainted);
    }
    FreePager(P);
}

// On mouse leave the last four pixels of the tab strip next to the page
// count as outside it, on whichever side the tabs are.
TEST_F(PagerTickTest, TheStripsFourPixelsNextToThePageCountAsOutsideOnLeaving) {
    using namespace AdvOfficePagerTypes;
    struct TCase {
        TTabPosition Position;
        Integer Inset; // pixels from the strip's edge next to the page
        bool Leaves;
    };
    const TCase Cases[] = {{tpTop, 2, true},    {tpTop, 6, false},   {tpBottom, 2, true}, {tpBottom, 6, false},
                           {tpLeft, 2, true},   {tpLeft, 6, false},  {tpRight, 2, true},  {tpRight, 6, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Position) + " inset " + std::to_string(C.Inset));
        TAdvOfficePager* P = MakePager(3);
        P->SetTabPosition(C.Position);
        Pump();
        const TRect Tab = P->GetTabRect(1);
        const TPoint Mid{(Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2};
        TPoint S = Screen(P, Mid.X, Mid.Y);
        TestMouseMove(S.X, S.Y);
        Pump();
        ASSERT_EQ(P->GetHotIndex(), 1);
        const TRect Strip = P->GetTabStripRect();
        TPoint At = Mid;
        switch (C.Position) {
        case tpTop: At.Y = Strip.Bottom - C.Inset; break;
        case tpBottom: At.Y = Strip.Top + C.Inset - 1; break;
        case tpLeft: At.X = Strip.Right - C.Inset; break;
        case tpRight: At.X = Strip.Left + C.Inset - 1; break;
        }
        S = Screen(P, At.X, At.Y);
        TestMouseMove(S.X, S.Y);
        P->Perform(CM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(P->GetHotIndex(), C.Leaves ? -1 : 1);
        EXPECT_EQ(P->GetPage(1)->GetFadeStep(), C.Leaves ? -20 : 20);
        FreePager(P);
    }
}

// Dragging a tab: over a tab the drop is accepted and the indicator points
// at that tab from the side the tabs hang on (centred above a top or bottom
// tab, its tip on the tab's edge; left of a side tab, centred beside it);
// over no tab it is refused and the indicator hides.
TEST_F(PagerTickTest, DraggingOverTabsPlacesTheIndicatorAndElsewhereRefuses) {
    using namespace AdvOfficePagerTypes;
    for (const TTabPosition Position : {tpTop, tpBottom, tpLeft, tpRight}) {
        SCOPED_TRACE(std::to_string(Position));
        TAdvOfficePager* P = MakePager(3);
        P->SetTabPosition(Position);
        P->SetTabReorder(true);
        Pump();
        const auto Mid = [&](Integer I) {
            const TRect R = P->GetTabRect(I);
            return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
        };
        TPoint S = Screen(P, Mid(0).X, Mid(0).Y);
        TestMouseMove(S.X, S.Y);
        TestMouseButton(true, true, S.X, S.Y);
        Pump();
        TArrowWindow* Arrow = P->GetReorderIndicator();
        ASSERT_NE(Arrow, nullptr);
        TAdvOfficePage* const First = P->GetPage(0);
        // Past the drag threshold, onto tab 2.
        TestMouseMove(S.X + 6, S.Y + 6);
        Pump();
        S = Screen(P, Mid(2).X, Mid(2).Y);
        TestMouseMove(S.X, S.Y);
        Pump();
        ASSERT_TRUE(P->Dragging());
        EXPECT_TRUE(Arrow->GetVisible()) << "accepted over a tab";
        const TRect Tab = P->GetTabRect(2);
        const TPoint TabTopLeft = Screen(P, Tab.Left, Tab.Top);
        const TPoint TabBottomRight = Screen(P, Tab.Right, Tab.Bottom);
        const Integer W = Arrow->GetWidth(), H = Arrow->GetHeight();
        if (Position == tpLeft || Position == tpRight) {
            EXPECT_EQ(Arrow->GetLeft() + W, TabTopLeft.X);
            EXPECT_EQ(Arrow->GetTop(), TabTopLeft.Y + (TabBottomRight.Y - TabTopLeft.Y - H) / 2);
        } else {
            EXPECT_EQ(Arrow->GetLeft(), TabTopLeft.X + (TabBottomRight.X - TabTopLeft.X - W) / 2);
            EXPECT_EQ(Arrow->GetTop() + H, TabTopLeft.Y);
        }
        // On the pager past the last tab, where no tab is: refused, the
        // indicator hides.
        const TRect Last = P->GetTabRect(2);
        const TPoint Beyond = Position == tpLeft || Position == tpRight
                                  ? TPoint{Mid(2).X, Last.Bottom + 10}
                                  : TPoint{Last.Right + 10, Mid(2).Y};
        ASSERT_EQ(P->TabAtPos(Beyond.X, Beyond.Y), -1);
        S = Screen(P, Beyond.X, Beyond.Y);
        TestMouseMove(S.X, S.Y);
        Pump();
        EXPECT_FALSE(Arrow->GetVisible()) << "refused where no tab is";
        TestMouseButton(true, false, S.X, S.Y);
        Pump();
        EXPECT_EQ(P->GetPage(0), First) << "nothing moved";
        FreePager(P);
    }
}

} // namespace
