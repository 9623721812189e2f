/*
 * Checks a scroll bar's range rules, its geometry, its mouse handling and timed repetition, its
 * streaming and its themed drawing. The fixture puts a bar of 200 x 16 on the form and records
 * what it reports: OnChange is counted, and the codes from OnScroll are kept in order. Tests set
 * the range, send mouse gestures in the bar's own coordinates, advance the clock where repetition
 * matters, and then compare position, pressed part and codes. The expected pixels follow from the
 * arrow size, the track length and the thumb length, so a change to one of these shifts many of
 * the numbers.
 */
#include "ui/foundation/cxScrollBar.h"

#include "ControlTestSupport.h"
#include "TestThemeSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <functional>
#include <string>
#include <vector>

namespace {

struct TcxScrollBarTest : TControlTest {
    void SetUp() override {
        TControlTest::SetUp();
        Bar = new TcxScrollBar(Form);
        Bar->SetParent(Form);
        Bar->SetBounds(10, 10, 200, 16);
        Bar->OnChange = [this](TObject*) { ++Changes; };
        Bar->OnScroll = [this](TObject*, TScrollCode Code, Integer& Pos) {
            Codes.push_back(Code);
            // Pos is passed by reference, so a handler can replace the position the bar is about
            // to take. Values below -1000, like the initial -10000, mean that the bar's own choice
            // stands.
            if (ForcedPos >= -1000) Pos = ForcedPos;
        };
        Pump();
    }
    TcxScrollBar* Bar = nullptr;
    int Changes = 0;
    std::vector<TScrollCode> Codes;
    Integer ForcedPos = -10000;
};

TEST_F(TcxScrollBarTest, Defaults) {
    // A separate bar without owner or parent, so that neither the form nor the fixture's set-up
    // affects the defaults.
    TcxScrollBar Fresh(nullptr);
    EXPECT_EQ(Fresh.GetWidth(), 121);
    EXPECT_EQ(Fresh.GetHeight(), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(Fresh.GetKind(), sbHorizontal);
    EXPECT_EQ(Fresh.GetMin(), 0);
    EXPECT_EQ(Fresh.GetMax(), 100);
    EXPECT_EQ(Fresh.GetPosition(), 0);
    EXPECT_EQ(Fresh.GetPageSize(), 0);
    EXPECT_EQ(Fresh.GetSmallChange(), 1);
    EXPECT_EQ(Fresh.GetLargeChange(), 1);
    EXPECT_EQ(Fresh.GetRepeatInterval(), 400u);
    EXPECT_FALSE(Fresh.IsRepeatTimerEnabled());
    EXPECT_EQ(Fresh.GetControlStyle(), (TControlStyle{csCaptureMouse, csFramed, csOpaque}));
}

TEST_F(TcxScrollBarTest, SetScrollParams) {
    struct Case {
        Integer Min, Max, Pos, Page;
        bool Raises;
        Integer ExpectedPos;
    };
    // A position outside the range is clamped, 150 to 100, even though a page of 10 is set. A
    // maximum below the minimum raises, and so does a page larger than the maximum, 10 against 5.
    // The page is not held against the number of positions: ThumbGeometry sets a page of 10 on the
    // range 5..10 and is accepted.
    const Case Cases[] = {
        {0, 100, 150, 10, false, 100}, {0, 100, -5, 0, false, 0},  {10, 5, 7, 0, true, 0},
        {0, 5, 3, 10, true, 0},        {20, 40, 30, 5, false, 30},
    };
    for (const Case& C : Cases) {
        // Starts each case from a known range, so that the raising cases can show that a refused
        // call leaves it alone.
        Bar->SetScrollParams(0, 100, 0, 0);
        if (C.Raises) {
            EXPECT_THROW(Bar->SetScrollParams(C.Min, C.Max, C.Pos, C.Page), EInvalidOperation);
            EXPECT_EQ(Bar->GetMax(), 100) << "nothing changes";
            // EXPECT_THROW checks only the type, so the call is repeated to read the message.
            try {
                Bar->SetScrollParams(C.Min, C.Max, C.Pos, C.Page);
            } catch (const Exception& E) {
                EXPECT_EQ(std::string(E.what()), "Scrollbar property out of range");
            }
            continue;
        }
        Bar->SetScrollParams(C.Min, C.Max, C.Pos, C.Page);
        EXPECT_EQ(Bar->GetPosition(), C.ExpectedPos) << C.Min << " " << C.Max << " " << C.Pos;
        EXPECT_EQ(Bar->GetMin(), C.Min);
        EXPECT_EQ(Bar->GetMax(), C.Max);
        EXPECT_EQ(Bar->GetPageSize(), C.Page);
    }
}

TEST_F(TcxScrollBarTest, APositionChangeEnablesAndNotifiesOnce) {
    Bar->SetEnabled(false);
    // Cleared after the bar is disabled, so that only the calls below count. The first moves the
    // position from 0 to 30, which also enables the bar again.
    Changes = 0;
    Bar->SetScrollParams(0, 100, 30, 10);
    EXPECT_TRUE(Bar->GetEnabled());
    EXPECT_EQ(Changes, 1);
    Bar->SetScrollParams(0, 100, 30, 10);
    EXPECT_EQ(Changes, 1) << "the same values again do nothing";
    Bar->SetScrollParams(0, 200, 30, 10);
    EXPECT_EQ(Changes, 1) << "a range change alone is no change of position";
}

// The bar is 200 wide: arrows of 16 at both ends, a track of 168 from 16.
TEST_F(TcxScrollBarTest, ThumbGeometry) {
    struct Case {
        Integer Min, Max, Pos, Page;
        int Left, Right;
    };
    // With a page, the thumb is 168 * Page / (Max - Min + 1) long, rounded and at least 8; without
    // one it is 16. It travels the rest of the track while the position runs from Min to Max -
    // Page + 1, or to Max without a page. For 0..99 at 45 with a page of 10, the length is 16.8,
    // rounded to 17, and the offset 151 * 45 / 90 = 75.5, rounded to 76, so the thumb starts at 16
    // + 76 = 92.
    const Case Cases[] = {
        {0, 100, 0, 0, 16, 32},                               // the system thumb length at the start
        {0, 100, 100, 0, 168, 184}, {0, 100, 50, 0, 92, 108}, // (168 - 16) * 50 / 100
        {0, 99, 0, 10, 16, 33},                               // a page of 10 of 100: 168 * 10 / 100
        {0, 99, 45, 10, 92, 109},                             // (168 - 17) * 45 / 90
        {0, 99, 99, 10, 167, 184},  {0, 1000, 0, 1, 16, 24},  // never below the minimum thumb length
        {1, 10, 5, 10, 16, 184}, // the page covers the range: the thumb fills the track at 0
        {5, 10, 7, 10, 16, 184}, // a page larger than the range
        // A range of 10 from 10 with a page of 5: the thumb is 168 * 5 / 10
        // long and travels 84 pixels over the 5 positions 10..15.
        {10, 19, 10, 5, 16, 100},
        {10, 19, 12, 5, 50, 134}, // 84 * 2 / 5, rounded
        {10, 19, 15, 5, 100, 184},
        {10, 19, 19, 5, 100, 184}, // past the last page the thumb stays at the end
    };
    for (const Case& C : Cases) {
        Bar->SetScrollParams(C.Min, C.Max, C.Pos, C.Page);
        const TRect T = Bar->GetThumbRect();
        EXPECT_EQ(T.Left, C.Left) << C.Min << ".." << C.Max << " at " << C.Pos << " page " << C.Page;
        EXPECT_EQ(T.Right, C.Right) << C.Min << ".." << C.Max << " at " << C.Pos << " page " << C.Page;
        EXPECT_EQ(T.Top, 0);
        EXPECT_EQ(T.Bottom, 16);
        // The page areas meet the thumb exactly, so no pixel of the track between them is left
        // without a part.
        EXPECT_EQ(Bar->GetPageUpRect().Right, T.Left);
        EXPECT_EQ(Bar->GetPageDownRect().Left, T.Right);
        EXPECT_GE(Bar->GetPosition(), C.Min);
        EXPECT_LE(Bar->GetPosition(), C.Max);
    }
}

TEST_F(TcxScrollBarTest, AFullPageThumbCannotMoveThePositionOutOfRange) {
    // The thumb fills the whole track, 16 to 184, so its travel is 168 - 168 = 0. A drag of 50
    // pixels then has no distance to be measured against, and the position still has to stay
    // within 1..10.
    Bar->SetScrollParams(1, 10, 5, 10);
    Press(Bar, 100, 8);
    MoveTo(Bar, 150, 8);
    Release(Bar, 150, 8);
    EXPECT_GE(Bar->GetPosition(), 1);
    EXPECT_LE(Bar->GetPosition(), 10);
}

TEST_F(TcxScrollBarTest, AShortBarSplitsItsLengthBetweenTheArrows) {
    // Two arrows of 16 do not fit into 20 pixels, so each gets 10. Nothing is left for a track,
    // and the thumb is empty.
    Bar->SetBounds(10, 10, 20, 16);
    EXPECT_EQ(Bar->GetTopLeftArrowRect().Right, 10);
    EXPECT_EQ(Bar->GetBottomRightArrowRect().Left, 10);
    const TRect Thumb = Bar->GetThumbRect();
    EXPECT_TRUE(IsRectEmpty(&Thumb));
    EXPECT_EQ(Bar->GetPartAt(TPoint{5, 5}), sbpLineUp);
    EXPECT_EQ(Bar->GetPartAt(TPoint{15, 5}), sbpLineDown);
}

TEST_F(TcxScrollBarTest, VerticalGeometry) {
    Bar->SetKind(sbVertical);
    Bar->SetBounds(10, 10, 16, 200);
    // At the maximum the thumb starts at 16 + 152 = 168 and ends at 184, where the lower arrow
    // begins.
    Bar->SetScrollParams(0, 100, 100, 0);
    EXPECT_EQ(Bar->GetTopLeftArrowRect(), (TRect{0, 0, 16, 16}));
    EXPECT_EQ(Bar->GetBottomRightArrowRect(), (TRect{0, 184, 16, 200}));
    EXPECT_EQ(Bar->GetThumbRect(), (TRect{0, 168, 16, 184}));
}

TEST_F(TcxScrollBarTest, HoldingAnArrowRepeatsAfter400ThenEvery60) {
    Press(Bar, 190, 8);
    EXPECT_EQ(Bar->GetPosition(), 1) << "one step at the press";
    EXPECT_EQ(Bar->GetPressedPart(), sbpLineDown);
    // Stopping one millisecond short and then adding it pins the moment of the step, not just the
    // fact that one happens.
    Advance(399);
    EXPECT_EQ(Bar->GetPosition(), 1);
    Advance(1);
    EXPECT_EQ(Bar->GetPosition(), 2) << "at 400 ms";
    Advance(59);
    EXPECT_EQ(Bar->GetPosition(), 2);
    Advance(1);
    EXPECT_EQ(Bar->GetPosition(), 3) << "at 460 ms";
    Advance(60);
    EXPECT_EQ(Bar->GetPosition(), 4);
    // Off the arrow the repetition pauses, back on it resumes.
    MoveTo(Bar, 100, 8);
    EXPECT_FALSE(Bar->IsRepeatTimerEnabled());
    // Time spent off the arrow is not made up for later: the position stays at 4. Once the pointer
    // is back, the next step comes after 60 ms, not after the first delay of 400 again.
    Advance(300);
    EXPECT_EQ(Bar->GetPosition(), 4);
    MoveTo(Bar, 190, 8);
    EXPECT_TRUE(Bar->IsRepeatTimerEnabled());
    Advance(60);
    EXPECT_EQ(Bar->GetPosition(), 5);
    Release(Bar, 190, 8);
    EXPECT_EQ(Bar->GetPressedPart(), sbpNone);
    EXPECT_FALSE(Bar->IsRepeatTimerEnabled());
    Advance(500);
    EXPECT_EQ(Bar->GetPosition(), 5);
    ASSERT_FALSE(Codes.empty());
    EXPECT_EQ(Codes.back(), scEndScroll);
}

TEST_F(TcxScrollBarTest, PageAreasPageByLargeChange) {
    Bar->SetLargeChange(10);
    Bar->SetScrollParams(0, 100, 50, 0);
    // At position 50 the thumb covers 92 to 108, so x 20 lies in the page area before it and x 180
    // in the one after it.
    Click(Bar, 20, 8);
    EXPECT_EQ(Bar->GetPosition(), 40);
    Click(Bar, 180, 8);
    EXPECT_EQ(Bar->GetPosition(), 50);
}

TEST_F(TcxScrollBarTest, DraggingTheThumbFarAwaySnapsBack) {
    struct Case {
        bool Unlimited;
        Integer Expected;
    };
    for (const Case C : {Case{false, 0}, Case{true, -1}}) {
        Bar->SetUnlimitedTracking(C.Unlimited);
        Bar->SetScrollParams(0, 100, 0, 0);
        // x 24 is the middle of the thumb, which covers 16 to 32 at position 0. Moving to 100 is
        // 76 pixels, half of the 152 the thumb can travel.
        Press(Bar, 24, 8);
        EXPECT_EQ(Bar->GetPressedPart(), sbpThumb);
        MoveTo(Bar, 100, 8);
        const Integer Dragged = Bar->GetPosition();
        EXPECT_EQ(Dragged, 50) << "76 of 152 pixels";
        // 140 pixels below the bar is outside the zone of 136 around it.
        MoveTo(Bar, 100, 16 + 140);
        // The snap goes back to the position held at the press, 0, while the button is still down.
        // With unlimited tracking the distance from the bar does not matter and 50 stays.
        EXPECT_EQ(Bar->GetPosition(), C.Unlimited ? Dragged : 0);
        Release(Bar, 100, 16 + 140);
        EXPECT_EQ(Bar->GetPressedPart(), sbpNone);
    }
}

TEST_F(TcxScrollBarTest, OnScrollDecidesThePositionWithinTheRange) {
    // The handler's answer is clamped like any other position, 500 to 100. Within the range it
    // wins over the scroll code: scTop alone would go to 0, but 42 is taken.
    ForcedPos = 500;
    Click(Bar, 190, 8);
    EXPECT_EQ(Bar->GetPosition(), 100);
    ForcedPos = 42;
    Bar->ApplyScrollCode(scTop);
    EXPECT_EQ(Bar->GetPosition(), 42);
}

TEST_F(TcxScrollBarTest, CancelModeStopsTracking) {
    Press(Bar, 190, 8);
    ASSERT_EQ(Bar->GetPressedPart(), sbpLineDown);
    // Windows sends this message when a window has to give up a mouse operation. No button release
    // follows here, so the bar itself has to end the press, stop the timer and report scEndScroll.
    SendMessage(Bar->GetHandle(), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Bar->GetPressedPart(), sbpNone);
    EXPECT_FALSE(Bar->IsRepeatTimerEnabled());
    EXPECT_EQ(Codes.back(), scEndScroll);
}

TEST_F(TcxScrollBarTest, PartStates) {
    Bar->SetScrollParams(0, 100, 50, 0);
    Press(Bar, 190, 8);
    EXPECT_EQ(Bar->GetPartState(sbpLineDown), cxbsPressed);
    EXPECT_EQ(Bar->GetPartState(sbpLineUp), cxbsNormal);
    Release(Bar, 190, 8);
    // The button is released first, so the disabled state is not mixed with a pressed part.
    Bar->SetEnabled(false);
    EXPECT_EQ(Bar->GetPartState(sbpLineUp), cxbsDisabled);
}

TEST_F(TcxScrollBarTest, PublishesWhatFormsStream) {
    // Form streaming works through published properties, so one that is no longer published would
    // drop out of saved forms.
    for (const char* Name : {"Align",
                             "Anchors",
                             "Constraints",
                             "Ctl3D",
                             "DragCursor",
                             "DragKind",
                             "DragMode",
                             "Enabled",
                             "Kind",
                             "LargeChange",
                             "LookAndFeel",
                             "Max",
                             "Min",
                             "PageSize",
                             "ParentCtl3D",
                             "ParentShowHint",
                             "PopupMenu",
                             "Position",
                             "ShowHint",
                             "SmallChange",
                             "UnlimitedTracking",
                             "Visible",
                             "OnContextPopup",
                             "OnChange",
                             "OnDragDrop",
                             "OnDragOver",
                             "OnEndDock",
                             "OnEndDrag",
                             "OnEnter",
                             "OnExit",
                             "OnKeyDown",
                             "OnKeyPress",
                             "OnKeyUp",
                             "OnScroll",
                             "OnStartDock",
                             "OnStartDrag"})
        EXPECT_TRUE(IsPublishedProp(Bar, Name)) << Name;
    PPropInfo Ctl3D = GetPropInfo(Bar, "Ctl3D");
    ASSERT_NE(Ctl3D, nullptr);
    EXPECT_FALSE(IsStoredProp(Bar, Ctl3D)) << "the parent's setting is not streamed";
    // Setting a value of its own detaches the bar from the parent's setting, and only then is
    // Ctl3D worth storing. Turning ParentCtl3D on again drops that value.
    Bar->SetCtl3D(false);
    EXPECT_TRUE(IsStoredProp(Bar, Ctl3D));
    Bar->SetParentCtl3D(true);
    EXPECT_TRUE(Bar->GetCtl3D()) << "back to the parent's";
}

TEST_F(TcxScrollBarTest, AStreamCarriesRangeKindAndLookAndFeel) {
    Bar->SetKind(sbVertical);
    Bar->SetScrollParams(10, 200, 50, 20);
    Bar->SetSmallChange(3);
    Bar->SetLargeChange(30);
    Bar->SetUnlimitedTracking(true);
    Bar->GetLookAndFeel()->SetKind(lfFlat);
    Bar->SetDragMode(dmAutomatic);
    Bar->SetName("Bar");
    TMemoryStream S;
    WriteComponentToStream(&S, Bar);
    // The stream carries the component's name, and both bars belong to Form. Two components of one
    // owner cannot share a name, so the first gives up "Bar" before the second reads it.
    Bar->SetName("Written");
    auto* Back = new TcxScrollBar(Form);
    S.SetPosition(0);
    ReadComponentFromStream(&S, Back);
    EXPECT_EQ(Back->GetKind(), sbVertical);
    EXPECT_EQ(Back->GetMin(), 10);
    EXPECT_EQ(Back->GetMax(), 200);
    EXPECT_EQ(Back->GetPosition(), 50);
    EXPECT_EQ(Back->GetPageSize(), 20);
    EXPECT_EQ(Back->GetSmallChange(), 3);
    EXPECT_EQ(Back->GetLargeChange(), 30);
    EXPECT_TRUE(Back->GetUnlimitedTracking());
    EXPECT_EQ(Back->GetDragMode(), dmAutomatic);
    EXPECT_EQ(Back->GetLookAndFeel()->GetKind(), lfFlat);
    // The kind read from the stream has to count as explicitly assigned, not merely happen to
    // equal an inherited one.
    EXPECT_TRUE(Back->GetLookAndFeel()->GetAssignedValues().Contains(lfvKind));
}

// A bar without a thumb is one page area drawn in the normal state; only
// the arrows show that the bar is disabled.
TEST_F(TcxScrollBarTest, WithoutAThumbTheWholeBarIsANormalPage) {
    TTestThemeLibrary Themes;
    Bar->GetLookAndFeel()->SetNativeStyle(true);
    Bar->SetEnabled(false);
    // Drops the calls made so far, so that only the repaint below is counted.
    Themes.Calls().clear();
    Bar->Repaint();
    Pump();
    const TRect Client = Bar->GetClientRect();
    int Pages = 0;
    for (const TThemeCall& C : Themes.CallsOf("DrawThemeBackground")) {
        if (C.Class != "SCROLLBAR") continue;
        // Only a page drawn over the full client rectangle matches; the arrows cover just a part
        // of it.
        if (C.R == Client) {
            ++Pages;
            EXPECT_EQ(C.State, 1) << "normal, not disabled";
        }
    }
    EXPECT_EQ(Pages, 1);
    // Native style goes off while Themes still exists, so that the bar does not go on drawing
    // through it afterwards.
    Bar->GetLookAndFeel()->SetNativeStyle(false);
}

// The scroll codes a gesture reports, in order, and how many changes.
TEST_F(TcxScrollBarTest, ScrollCodesInOrder) {
    struct Case {
        const char* Name;
        std::function<void()> Gesture;
        std::vector<TScrollCode> Codes;
        int Changes;
        Integer Position;
    };
    // The thumb drag covers 30 of 152 pixels, about 19.7 positions, so 50 becomes 70. It is
    // reported through OnScroll alone and OnChange stays silent. Hiding or disabling the bar ends
    // a held arrow just as a release does, with scEndScroll, after the one step made at the press.
    const Case Cases[] = {
        {"an arrow click", [&] { Click(Bar, 190, 8); }, {scLineDown, scEndScroll}, 1, 51},
        {"a page click", [&] { Click(Bar, 180, 8); }, {scPageDown, scEndScroll}, 1, 60},
        // The thumb of the system length sits at 16 + 152 / 2 = 92.
        {"a thumb drag stores the position without a change",
         [&] {
             Press(Bar, 100, 8);
             MoveTo(Bar, 130, 8);
             Release(Bar, 130, 8);
         },
         {scTrack, scTrack, scPosition, scEndScroll},
         0,
         70},
        {"hiding the bar while an arrow is held",
         [&] {
             Press(Bar, 190, 8);
             Bar->SetVisible(false);
         },
         {scLineDown, scEndScroll},
         1,
         51},
        {"disabling the bar while an arrow is held",
         [&] {
             Press(Bar, 8, 8);
             Bar->SetEnabled(false);
         },
         {scLineUp, scEndScroll},
         1,
         49},
    };
    for (const Case& C : Cases) {
        // The last two cases leave the bar hidden or disabled, and every gesture has to start from
        // a bar that reacts at position 50.
        Bar->SetVisible(true);
        Bar->SetEnabled(true);
        Bar->SetLargeChange(10);
        Bar->SetScrollParams(0, 100, 50, 0);
        Advance(1000); // no double clicks
        // The record is cleared after the set-up, because setting the position back to 50 can
        // itself raise OnChange.
        Codes.clear();
        Changes = 0;
        C.Gesture();
        EXPECT_EQ(Codes, C.Codes) << C.Name;
        EXPECT_EQ(Changes, C.Changes) << C.Name;
        EXPECT_EQ(Bar->GetPosition(), C.Position) << C.Name;
        EXPECT_EQ(Bar->GetPressedPart(), sbpNone) << C.Name;
        EXPECT_FALSE(Bar->IsRepeatTimerEnabled()) << C.Name;
        // The last two gestures never let the button go, so it is released here, after the checks,
        // before the next case presses again.
        Release(Bar, 20, 8);
    }
}

// Paging repeats until the thumb reaches the pointer: the part under it is
// then the thumb, and the repetition stops.
TEST_F(TcxScrollBarTest, PagingStopsWhenTheThumbReachesThePointer) {
    Bar->SetLargeChange(10);
    Bar->SetScrollParams(0, 100, 0, 0);
    Press(Bar, 120, 8);
    ASSERT_EQ(Bar->GetPressedPart(), sbpPageDown);
    Advance(400);
    // Four ticks are enough to get from 20, reached at 400 ms, to 60. The other sixteen would
    // carry the bar further if the repetition did not stop. At 50 the thumb ends at 108, short of
    // 120; at 60 it covers 107 to 123.
    for (int I = 0; I < 20; ++I)
        Advance(60);
    // 10 at the press, then one page a tick until the thumb (16 long, at
    // 16 + 152 * Position / 100) covers x 120: position 60.
    const Integer Stopped = Bar->GetPosition();
    EXPECT_EQ(Stopped, 60);
    EXPECT_FALSE(Bar->IsRepeatTimerEnabled());
    const TRect Thumb = Bar->GetThumbRect();
    EXPECT_TRUE(Thumb.Left <= 120 && 120 < Thumb.Right) << "the thumb stands under the pointer";
    // The button is still down, so further ticks must neither resume the paging nor turn it round.
    for (int I = 0; I < 10; ++I)
        Advance(60);
    EXPECT_EQ(Bar->GetPosition(), Stopped);
    Release(Bar, 120, 8);
}

TEST_F(TcxScrollBarTest, TheHotPartFollowsThePointerAndLeavesWithIt) {
    Bar->SetScrollParams(0, 100, 50, 0);
    MoveTo(Bar, 190, 8);
    EXPECT_EQ(Bar->GetHotPart(), sbpLineDown);
    MoveTo(Bar, 100, 8);
    EXPECT_EQ(Bar->GetHotPart(), sbpThumb);
    // The bar ends at x 210 and y 26 on the form, so this point is well outside it.
    MoveTo(Form, 390, 290);
    EXPECT_EQ(Bar->GetHotPart(), sbpNone);
    // While the thumb is dragged, leaving the bar keeps it hot.
    Press(Bar, 100, 8);
    // The leave message is sent directly while the button is down. The pressed thumb keeps its hot
    // state, as the drag goes on outside the bar.
    Bar->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Bar->GetHotPart(), sbpThumb);
    Release(Bar, 100, 8);
    // A result of 1 tells Windows that the background has been dealt with, which avoids flicker
    // before the bar paints itself.
    EXPECT_EQ(Bar->Perform(WM_ERASEBKGND, 0, 0), 1) << "never erased";
}

} // namespace
