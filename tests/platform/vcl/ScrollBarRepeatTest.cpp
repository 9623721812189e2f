/*
 * Tests how a scroll bar repeats its step while the mouse button is held, on a stand-alone bar and
 * on a memo's built-in vertical bar. The fixtures drive a test clock and simulated mouse input: a
 * press gives the first step, Hold lets the timers run, and Release ends the scroll. The
 * stand-alone bar is judged by its scroll codes and position, the memo by its first visible line.
 * Both are measured against the same table of hold times and step counts.
 */
#include "VclTestSupport.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {
// The clock moves in small ticks so every due timer fires at its own time.
constexpr int Tick = 10;

// Steps expected from an arrow held for a time: one at the press, one at the
// delay, then one per interval.
int StepsHeld(int Ms) {
    if (Ms < static_cast<int>(ScrollBarRepeatDelay)) return 1;
    return 2 + (Ms - static_cast<int>(ScrollBarRepeatDelay)) / static_cast<int>(ScrollBarRepeatInterval);
}

struct THoldCase {
    int Ms;
    int Steps;
};
// With a delay of 400 ms and an interval of 50 ms, 1000 ms gives 2 + (1000 - 400) / 50 = 14 steps,
// while 440 ms stays at 2 because the division rounds down.
const std::vector<THoldCase> HoldCases = {
    {0, 1}, {390, 1}, {400, 2}, {440, 2}, {450, 3}, {1000, 14},
};

struct TRepeatFixture : TVclFormTest {
    // Pumping after each tick lets a step be handled before time moves on. Hold(0) does nothing,
    // which leaves just the step of the press.
    void Hold(int Ms) {
        for (int T = 0; T < Ms; T += Tick) {
            FClock->Advance(Tick);
            Pump();
        }
    }
    void Press(TPoint P) {
        TestMouseMove(P.x, P.y);
        TestMouseButton(true, true, P.x, P.y);
        Pump();
    }
    void MoveTo(TPoint P) {
        TestMouseMove(P.x, P.y);
        Pump();
    }
    void Release(TPoint P) {
        TestMouseButton(true, false, P.x, P.y);
        Pump();
        // Far from the press, so the next one is no double click.
        FClock->Advance(1000);
        Pump();
    }
};

struct TBarFixture : TRepeatFixture {
    TScrollBar* Bar = nullptr;
    std::vector<TScrollCode> Codes;
    void SetUp() override {
        TRepeatFixture::SetUp();
        Bar = new TScrollBar(Form);
        Bar->SetBounds(10, 10, 200, 16);
        Bar->SetParent(Form);
        Bar->SetParams(0, 0, 100);
        Bar->SetSmallChange(1);
        Bar->SetLargeChange(10);
        // With a range of 0 to 100 and a page of 11, the last position is 100 - 11 + 1 = 90.
        Bar->SetPageSize(11);
        Bar->OnScroll = [this](TObject*, TScrollCode Code, Integer&) { Codes.push_back(Code); };
        Form->Show();
        Pump();
    }
    int Count(TScrollCode Code) const {
        return static_cast<int>(std::count(Codes.begin(), Codes.end(), Code));
    }
    TPoint At(int X) { return Bar->ClientToScreen(TPoint{X, 8}); }
};

struct TMemoBarFixture : TRepeatFixture {
    TMemo* Memo = nullptr;
    TRect BarRect{0, 0, 0, 0};
    void SetUp() override {
        TRepeatFixture::SetUp();
        Memo = new TMemo(Form);
        Memo->SetBounds(10, 10, 200, 100);
        Memo->SetParent(Form);
        // Without wrapping, a text line is one display line, so scroll steps can be read off the
        // first visible line.
        Memo->SetWordWrap(false);
        Memo->SetScrollBars(ssVertical);
        std::string Text;
        for (int I = 0; I < 200; ++I)
            Text += std::to_string(I) + "\r\n";
        Memo->SetText(Text);
        Form->Show();
        Pump();
        SCROLLBARINFO Info{};
        Info.cbSize = sizeof(Info);
        ASSERT_TRUE(GetScrollBarInfo(Memo->GetHandle(), OBJID_VSCROLL, &Info));
        BarRect = Info.rcScrollBar;
    }
    int FirstLine() { return static_cast<int>(Memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0)); }
    void ScrollTo(int Line) {
        // EM_LINESCROLL moves by a difference, so the target is given relative to the current
        // line: from 14 to 0 is -14.
        Memo->Perform(EM_LINESCROLL, 0, Line - FirstLine());
        ASSERT_EQ(FirstLine(), Line);
    }
    // The bar's layout now, in screen coordinates.
    TScrollBarLayout Layout() {
        SCROLLINFO S{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(Memo->GetHandle(), SB_VERT, &S);
        return CalcScrollBarLayout(BarRect, false, S.nMin, S.nMax, static_cast<int>(S.nPage), S.nPos);
    }
    TPoint DownArrow() { return TPoint{BarRect.Left + 5, BarRect.Bottom - 5}; }
};
} // namespace

TEST(ScrollBarRepeat, TimesAreThoseOfAClassicBar) {
    EXPECT_GE(ScrollBarRepeatDelay, ScrollBarRepeatInterval);
    EXPECT_GE(ScrollBarRepeatInterval, 50u);
    EXPECT_LE(ScrollBarRepeatInterval, 100u);
    for (const THoldCase& C : HoldCases) {
        SCOPED_TRACE(C.Ms);
        EXPECT_EQ(StepsHeld(C.Ms), C.Steps);
    }
}

TEST_F(TBarFixture, ArrowHeldRepeatsItsStep) {
    for (const THoldCase& C : HoldCases) {
        SCOPED_TRACE(C.Ms);
        Bar->SetPosition(0);
        // Cleared after the position is set, so codes this may send are not counted.
        Codes.clear();
        Press(At(190));
        Hold(C.Ms);
        EXPECT_EQ(Count(scLineDown), C.Steps);
        EXPECT_EQ(Bar->GetPosition(), C.Steps);
        EXPECT_EQ(Count(scEndScroll), 0);
        Release(At(190));
        EXPECT_EQ(Count(scEndScroll), 1);
        // Released: no more steps however long.
        Hold(1000);
        EXPECT_EQ(Count(scLineDown), C.Steps);
        EXPECT_EQ(Bar->GetPosition(), C.Steps);
    }
    // The up arrow the same way.
    Bar->SetPosition(50);
    Codes.clear();
    Press(At(5));
    Hold(1000);
    Release(At(5));
    EXPECT_EQ(Count(scLineUp), StepsHeld(1000));
    EXPECT_EQ(Bar->GetPosition(), 50 - StepsHeld(1000));
}

// Paging has to stop once the thumb arrives, or it would run on past the mouse. The hold of 3000
// ms leaves time for 54 steps while nine cover the whole range, so running out of time cannot be
// what ends it.
TEST_F(TBarFixture, TrackRepeatStopsWhereTheThumbReachesTheMouse) {
    struct TCase {
        int Start, X;
        TScrollCode Code;
        TScrollBarHit Part;
    };
    std::vector<TCase> Cases = {
        {0, 150, scPageDown, sbhPageDown},
        {0, 60, scPageDown, sbhPageDown},
        {90, 30, scPageUp, sbhPageUp},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.X);
        Bar->SetPosition(C.Start);
        Codes.clear();
        ASSERT_EQ(ScrollBarHitTest(Bar->GetLayout(), TPoint{C.X, 8}), C.Part);
        Press(At(C.X));
        Hold(3000);
        Release(At(C.X));
        int Steps = Count(C.Code);
        EXPECT_GT(Steps, 1);
        EXPECT_EQ(static_cast<int>(Codes.size()), Steps + 1); // and the end
        // The thumb is under the mouse now, and was not one step before.
        EXPECT_EQ(ScrollBarHitTest(Bar->GetLayout(), TPoint{C.X, 8}), sbhThumb);
        // Goes back one large change of 10 to lay out the bar as it was before the last step; the
        // mouse must still have been on the track there.
        int Before = Bar->GetPosition() + (C.Code == scPageDown ? -10 : 10);
        TScrollBarLayout L = CalcScrollBarLayout(Bar->GetClientRect(), true, 0, 100, 11, Before);
        EXPECT_EQ(ScrollBarHitTest(L, TPoint{C.X, 8}), C.Part);
        EXPECT_EQ(Bar->GetPosition(), C.Start + (C.Code == scPageDown ? 10 : -10) * Steps);
    }
}

// While the mouse is off the pressed arrow, no code is sent, neither a step nor the end. Back on
// it, 100 ms give two steps, 100 / 50, so the repeat goes on at the interval without waiting for
// the 400 ms delay again.
TEST_F(TBarFixture, MovingOffTheArrowPausesTheRepeat) {
    struct TCase {
        const char* What;
        int X, Y;
    };
    std::vector<TCase> Cases = {
        {"onto the track", 100, 8},
        {"off the bar", 190, 60},
        {"onto the other arrow", 5, 8},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Bar->SetPosition(0);
        Codes.clear();
        Press(At(190));
        Hold(400);
        EXPECT_EQ(Count(scLineDown), 2);
        MoveTo(Bar->ClientToScreen(TPoint{C.X, C.Y}));
        Hold(500);
        EXPECT_EQ(Count(scLineDown), 2);
        EXPECT_EQ(static_cast<int>(Codes.size()), 2);
        MoveTo(At(190));
        Hold(100);
        EXPECT_EQ(Count(scLineDown), 4);
        Release(At(190));
        EXPECT_EQ(Bar->GetPosition(), 4);
        EXPECT_EQ(Count(scEndScroll), 1);
    }
}

TEST_F(TMemoBarFixture, ArrowHeldRepeatsItsStep) {
    for (const THoldCase& C : HoldCases) {
        SCOPED_TRACE(C.Ms);
        ScrollTo(0);
        Press(DownArrow());
        Hold(C.Ms);
        EXPECT_EQ(FirstLine(), C.Steps);
        Release(DownArrow());
        Hold(1000);
        EXPECT_EQ(FirstLine(), C.Steps);
    }
}

TEST_F(TMemoBarFixture, TrackRepeatStopsWhereTheThumbReachesTheMouse) {
    ScrollTo(0);
    TScrollBarLayout L = Layout();
    ASSERT_TRUE(L.HasThumb);
    TPoint P{BarRect.Left + 5, (L.TrackStart + L.TrackEnd) / 2};
    ASSERT_EQ(ScrollBarHitTest(L, P), sbhPageDown);
    Press(P);
    Hold(400);
    int Early = FirstLine();
    EXPECT_GT(Early, 0);
    Hold(5000);
    Release(P);
    int Last = FirstLine();
    EXPECT_GT(Last, Early);
    EXPECT_EQ(ScrollBarHitTest(Layout(), P), sbhThumb);
    // Not run on to the end of the text.
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Memo->GetHandle(), SB_VERT, &S);
    // nMax - nPage + 1 is the last position a bar can reach, so staying below it shows that the
    // thumb's arrival stopped the paging, and not the end of the text.
    EXPECT_LT(S.nPos, S.nMax - static_cast<int>(S.nPage) + 1);
}

TEST_F(TMemoBarFixture, MovingOffTheArrowPausesTheRepeat) {
    ScrollTo(0);
    Press(DownArrow());
    Hold(400);
    EXPECT_EQ(FirstLine(), 2);
    MoveTo(TPoint{BarRect.Left - 40, BarRect.Bottom - 5});
    Hold(500);
    EXPECT_EQ(FirstLine(), 2);
    MoveTo(DownArrow());
    Hold(100);
    EXPECT_EQ(FirstLine(), 4);
    Release(DownArrow());
    Hold(500);
    EXPECT_EQ(FirstLine(), 4);
}
