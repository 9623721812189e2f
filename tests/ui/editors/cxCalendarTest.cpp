// The month calendar: its grid arithmetic (also against Python's calendar
// module), metrics and buttons, what it paints for today and the selection,
// selecting and paging, the arrows' repeat and the closing mouse up.
#include "ui/editors/cxCalendar.h"
#include "ControlTestSupport.h"
#include "OutsideTool.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxDateUtils.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxCanvas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// Drives a month calendar on a test form with simulated mouse, key and timer input and checks the
// dates, pixels and events that come out, alongside windowless tests of the date functions beneath
// it. SetUp fixes the current time before it builds the calendar, so the fixture tests start from
// May 2024 and count picks and close requests separately. Date expectations are worked out from
// the grid: 42 cells in six rows of seven, counted from the first visible date. The final test
// writes results for random days to a temporary file and lets a Python script judge them.
struct CalendarTest : TControlTest {
    // Created with Form as its owner. The tracking test deletes it early and resets the pointer
    // itself.
    TcxPopupCalendar* Cal = nullptr;
    // The two counts are kept apart because closing without a pick is a normal outcome: Esc or a
    // click on empty space raises only the second.
    int Selected = 0, CloseRequests = 0;

    void SetUp() override {
        TControlTest::SetUp();
        // Wednesday 2024-05-15, 14:30.
        SetNowHook([] { return EncodeDateTime(2024, 5, 15, 14, 30, 0, 0); });
        // The now hook must already be set here: several tests step from May 2024 without having
        // set a date or a month.
        Cal = new TcxPopupCalendar(Form);
        Cal->SetParent(Form);
        Cal->SetLeft(5);
        Cal->SetTop(5);
        Cal->OnDateSelected = [this](TObject*) { ++Selected; };
        Cal->OnCloseRequest = [this](TObject*) { ++CloseRequests; };
        Cal->HandleNeeded();
        // A known background lets the painting test compare an unselected cell with clWindow.
        Cal->SetColor(clWindow);
        Pump();
    }
    void TearDown() override {
        // Both settings outlive the fixture. The hook would pin the time for later tests, and the
        // key test switches the thread to a locale with Monday weeks.
        SetNowHook(nullptr);
        SetThreadLocale(0x0409);
        TControlTest::TearDown();
    }
    // Columns and rows count from zero. With the grid starting on 2024-04-28, cell (3, 2) is 2 * 7
    // + 3 = 17 days later, 2024-05-15.
    TPoint CellCentre(int C, int R) {
        const TRect Cell = Cal->GetCellRect(C, R);
        return TPoint{(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2};
    }
    // Repaints and pumps messages before sampling, so the pixel shows the state the test has just
    // set and not an earlier picture.
    COLORREF Pixel(int X, int Y) {
        Cal->Repaint();
        Pump();
        return TestWindowPixel(Cal->GetHandle(), X, Y);
    }
};

TEST(CalendarGrid, ColumnsAndFirstVisibleDates) {
    // 2024-09-01 is a Sunday, 2024-04-01 a Monday.
    const struct {
        Word Y, M;
        // Counts from 0 for Sunday to 6 for Saturday.
        int FirstWeekDay;
        // The weekday of the 1st less FirstWeekDay, wrapped to 0..6. 2024-05-01 is a Wednesday, so
        // with Saturday weeks it is 3 - 6 + 7 = 4.
        int FirstColumn;
        // A zero year marks the case whose first cell lies before year 1, where EncodeDate has no
        // date to offer.
        Word FirstYear, FirstMonth, FirstDay;
    } Cases[] = {
        {2024, 9, 0, 0, 2024, 8, 25}, // starts the week: a whole week before it
        {2024, 9, 1, 6, 2024, 8, 26}, // Monday weeks: Sunday is the last column
        {2024, 4, 1, 0, 2024, 3, 25}, // Monday month with Monday weeks
        {2024, 4, 0, 1, 2024, 3, 31}, // one day of March
        {2024, 5, 6, 4, 2024, 4, 27}, // Saturday weeks
        {1, 1, 0, 1, 0, 0, 0},        // the very first month: Monday 0001-01-01
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Y << "-" << C.M << " first " << C.FirstWeekDay);
        const TDateTime First = EncodeDate(C.Y, C.M, 1);
        EXPECT_EQ(CalendarColumnOfDate(First, C.FirstWeekDay), C.FirstColumn);
        // Passing a day inside the month with a time of day shows that the result depends on the
        // month alone and comes back as a whole date.
        const TDateTime Visible = CalendarFirstVisibleDate(First + 10.75, C.FirstWeekDay);
        if (C.FirstYear)
            EXPECT_EQ(Visible, EncodeDate(C.FirstYear, C.FirstMonth, C.FirstDay));
        else
            EXPECT_EQ(Visible, First - C.FirstColumn);
    }
}

// A step keeps the day where the target month has it and otherwise takes that month's last day. A
// step beyond year 1 or 9999 returns the date unchanged, which the callers can read as "no step".
TEST(CalendarGrid, MonthStepsClampTheDayAndStopAtTheYears) {
    EXPECT_EQ(CalendarAddMonths(EncodeDate(2024, 3, 31), -1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(CalendarAddMonths(EncodeDate(2023, 3, 31), -1), EncodeDate(2023, 2, 28));
    EXPECT_EQ(CalendarAddMonths(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(CalendarAddMonths(EncodeDate(1, 1, 5), -1), EncodeDate(1, 1, 5));
    EXPECT_EQ(CalendarAddMonths(EncodeDate(9999, 12, 5), 1), EncodeDate(9999, 12, 5));
    EXPECT_EQ(CalendarMonthStart(EncodeDate(2024, 5, 15) + 0.5), EncodeDate(2024, 5, 1));
}

// Character sets 134, 136 and 178 take the last letter of the name, while 0, 1 and 204 take the
// first.
TEST(CalendarGrid, WeekDayLetterByCharacterSet) {
    const struct {
        // Names are single-byte text, so one letter is one byte, also for the accented name in the
        // last case.
        const char* Name;
        Byte Charset;
        const char* Letter;
    } Cases[] = {{"Mon", 0, "M"},   {"Mon", 1, "M"},   {"Mon", 204, "M"}, {"Mon", 134, "n"},
                 {"Mon", 136, "n"}, {"Mon", 178, "n"}, {"", 134, ""},     {"\xC9t\xE9", 0, "\xC9"}};
    for (const auto& C : Cases)
        EXPECT_EQ(CalendarWeekDayLetter(C.Name, C.Charset), C.Letter) << C.Name << " " << int(C.Charset);
}

TEST_F(CalendarTest, MetricsFollowTheFont) {
    TcxCanvas* C = Cal->GetCanvas();
    // Text is measured with whatever font the canvas holds, so it must first get the calendar's
    // own font for the sums below to match.
    C->SetFont(Cal->GetFont());
    const TSize Zero = C->TextExtent("0");
    EXPECT_EQ(Cal->GetCellWidth(), 3 * Zero.cx);
    EXPECT_EQ(Cal->GetSideWidth(), 2 * Zero.cx);
    EXPECT_EQ(Cal->GetCellHeight(), Zero.cy + 2);
    EXPECT_EQ(Cal->GetTitleHeight(), Zero.cy + 5);
    EXPECT_EQ(Cal->GetWeekDayRowHeight(), Zero.cy + 3);
    const int Size = Cal->GetFont()->GetSize();
    // MulDiv rounds to the nearest whole number, unlike integer division. A text height of 13
    // gives 20 + 1 = 21.
    EXPECT_EQ(Cal->GetButtonHeight(), MulDiv(C->TextHeight("Wg"), 20, 13) + 1);
    // The two size terms round differently. At size 9, MulDiv gives 7 for 6.75 while 9 / 2 gives
    // 4, so merging them into one fraction could shift the height by a pixel.
    EXPECT_EQ(Cal->GetButtonBarHeight(), MulDiv(Size, 3, 4) + Size / 2 + Cal->GetButtonHeight() - 1);
    // The wider caption sets the width of both buttons, with one cell width as padding.
    EXPECT_EQ(Cal->GetButtonWidth(),
              std::max(C->TextWidth("Today"), C->TextWidth("Clear")) + Cal->GetCellWidth());
    const int Bare = Cal->GetTitleHeight() + 6 * Cal->GetCellHeight() + Cal->GetWeekDayRowHeight() + 2;
    // Sides and cells are all multiples of the digit width: 2 * 2 + 7 * 3 = 25 of them, so a digit
    // 6 pixels wide makes a calendar of 150.
    EXPECT_EQ(Cal->GetWidth(), 2 * Cal->GetSideWidth() + 7 * Cal->GetCellWidth());
    EXPECT_EQ(Cal->GetHeight(), Bare + Cal->GetButtonBarHeight());
    // Any other size is refused.
    Cal->SetBounds(5, 5, 300, 300);
    EXPECT_EQ(Cal->GetHeight(), Bare + Cal->GetButtonBarHeight());
    EXPECT_EQ(Cal->GetTodayButton()->GetCaption(), "Today");
    EXPECT_EQ(Cal->GetClearButton()->GetCaption(), "Clear");
    // Without buttons the bar leaves the height.
    Cal->SetDateButtons(TDateButtons{});
    EXPECT_EQ(Cal->GetHeight(), Bare);
    EXPECT_FALSE(Cal->GetTodayButton()->GetVisible());
    // Bigger type, bigger cells.
    const int Before = Cal->GetCellWidth();
    Cal->GetFont()->SetSize(Size * 2);
    // Changing the font in place has to be enough to recompute the metrics; nothing else is called
    // in between.
    EXPECT_GT(Cal->GetCellWidth(), Before);
}

TEST_F(CalendarTest, ButtonsSplitTheWidthOrOneIsCentred) {
    const int W = Cal->GetCalendarWidth(), BW = Cal->GetButtonWidth();
    // The space left by two buttons is split into three gaps. With W = 150 and BW = 50 the gap is
    // 16, Today starts at 16 and Clear at 84, and the middle gap takes the remainder.
    EXPECT_EQ(Cal->GetTodayButton()->GetLeft(), (W - 2 * BW) / 3);
    EXPECT_EQ(Cal->GetClearButton()->GetLeft(), W - BW - (W - 2 * BW) / 3);
    // The control is one pixel wider than the nominal width that the layout sums use.
    EXPECT_EQ(Cal->GetTodayButton()->GetWidth(), BW + 1);
    // A button shown alone is centred, so hiding one must also move the other.
    for (const TDateButton B : {btnToday, btnClear}) {
        Cal->SetDateButtons(TDateButtons{B});
        TcxButton* Shown = B == btnToday ? Cal->GetTodayButton() : Cal->GetClearButton();
        EXPECT_TRUE(Shown->GetVisible());
        EXPECT_EQ(Shown->GetLeft(), (W - BW) / 2) << B;
        EXPECT_EQ(Shown->GetTop(),
                  Cal->GetClientHeight() - Cal->GetButtonBarHeight() + Cal->GetFont()->GetSize() / 2);
    }
}

TEST_F(CalendarTest, TodayLooksSelectedOnlyWithoutASelection) {
    // Today, 2024-05-15, is in column 3 of row 2 with Sunday weeks.
    ASSERT_EQ(Cal->GetFirstVisibleDate(), EncodeDate(2024, 4, 28));
    const TRect Today = Cal->GetCellRect(3, 2);
    const TPoint Mid = CellCentre(3, 2);
    Cal->SetSelectedDate(NullDate);
    // The point is at mid height near the right edge, to read the cell's background and not its
    // frame.
    EXPECT_EQ(Pixel(Today.Right - 3, Mid.y), ColorToRGB(clHighlight));
    // The corner pixel belongs to the frame that marks today. It must stay when a selection
    // elsewhere takes the highlight away.
    EXPECT_EQ(Pixel(Today.Left, Today.Top), RGB(128, 0, 0));
    Cal->SetSelectedDate(EncodeDate(2024, 5, 20));
    EXPECT_EQ(Pixel(Today.Right - 3, Mid.y), ColorToRGB(clWindow));
    EXPECT_EQ(Pixel(Today.Left, Today.Top), RGB(128, 0, 0));
    // Cell (1, 3) is 22 days after 2024-04-28, the 20 May just selected.
    const TRect Sel = Cal->GetCellRect(1, 3);
    EXPECT_EQ(Pixel(Sel.Left + 1, Sel.Top + 1), ColorToRGB(clHighlight));
}

TEST_F(CalendarTest, SelectingShowsTheMonthAsPagingExpects) {
    // Puts a known date inside the May grid, so the next selection is clearly before its first
    // cell, 28 April.
    Cal->SetSelectedDate(EncodeDate(2024, 5, 15));
    // Before the first cell: the month before the date's month.
    Cal->SetSelectedDate(EncodeDate(2024, 3, 3));
    // February's grid runs from 28 January to 9 March, so 3 March is still visible in it as a
    // trailing day.
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 2, 1));
    // After the last: its own month.
    Cal->SetSelectedDate(EncodeDate(2024, 9, 30));
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 9, 1));
    // Inside the grid: the month stays, even for a trailing day.
    Cal->SetSelectedDate(EncodeDate(2024, 10, 1));
    // September 2024 starts on a Sunday, so its grid begins a week early, on 25 August, and ends
    // on 5 October. 1 October is therefore already on show.
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 9, 1));
    // Page Up from the 3rd of a month whose grid starts a few days earlier:
    // the date lands in the previous month's trailing row.
    Cal->SetDisplayedMonth(EncodeDate(2024, 6, 1));
    Cal->SetSelectedDate(EncodeDate(2024, 6, 3));
    Cal->SetFocus();
    Pump();
    SendMessage(Cal->GetHandle(), WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(Cal->GetSelectedDate(), EncodeDate(2024, 5, 3));
    // June's grid starts on 26 May, so 3 May falls before it and the rule for earlier dates shows
    // April, whose grid reaches 11 May.
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 4, 1));
    // Page Down clamps the day to the month.
    Cal->SetSelectedDate(EncodeDate(2024, 1, 31));
    SendMessage(Cal->GetHandle(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Cal->GetSelectedDate(), EncodeDate(2024, 2, 29));
    // The null date is stored and nothing else moves.
    const TDateTime Shown = Cal->GetDisplayedMonth();
    Cal->SetSelectedDate(NullDate);
    EXPECT_EQ(Cal->GetSelectedDate(), NullDate);
    EXPECT_EQ(Cal->GetDisplayedMonth(), Shown);
}

TEST_F(CalendarTest, KeysMoveTheSelection) {
    Cal->SetFocus();
    Pump();
    const TDateTime Wed = EncodeDate(2024, 5, 15);
    const struct {
        Word Key;
        bool Ctrl;
        TDateTime Expected;
    } Cases[] = {{VK_LEFT, false, Wed - 1},
                 {VK_RIGHT, false, Wed + 1},
                 {VK_UP, false, Wed - 7},
                 {VK_DOWN, false, Wed + 7},
                 {VK_HOME, false, Wed - 3},
                 {VK_END, false, Wed + 3},
                 {VK_HOME, true, EncodeDate(2024, 5, 1)},
                 {VK_END, true, EncodeDate(2024, 5, 31)}};
    for (const auto& C : Cases) {
        // Every case starts again from the same Wednesday, so one wrong move cannot spoil the
        // cases after it.
        Cal->SetSelectedDate(Wed);
        // Ctrl goes down before the key and up after it, because the calendar has to find it held
        // while it handles Home or End. Leaving it down would change the next case.
        if (C.Ctrl) TestKey(VK_CONTROL, true);
        TestKey(C.Key, true);
        TestKey(C.Key, false);
        if (C.Ctrl) TestKey(VK_CONTROL, false);
        Pump();
        EXPECT_EQ(Cal->GetSelectedDate(), C.Expected) << C.Key << " " << C.Ctrl;
    }
    // Monday weeks move Home and End with them.
    ASSERT_TRUE(SetThreadLocale(0x0407));
    Cal->SetSelectedDate(Wed);
    SendMessage(Cal->GetHandle(), WM_KEYDOWN, VK_HOME, 0);
    // Under Monday weeks Home from Wednesday the 15th reaches Monday the 13th; with Sunday weeks
    // it reached the 12th. The calendar picks this up without being rebuilt.
    EXPECT_EQ(Cal->GetSelectedDate(), Wed - 2);
    // Enter picks the date and asks to close; Esc only asks to close.
    Selected = CloseRequests = 0;
    SendMessage(Cal->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Selected, 1);
    EXPECT_EQ(CloseRequests, 1);
    SendMessage(Cal->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Selected, 1);
    EXPECT_EQ(CloseRequests, 2);
}

TEST_F(CalendarTest, KeysStayWithinTheYears) {
    Cal->SetFocus();
    Pump();
    const TDateTime First = EncodeDate(1, 1, 1), Last = EncodeDate(9999, 12, 31);
    // 0001-01-01 is a Monday, 9999-12-31 a Friday; the weeks start on Sunday.
    const struct {
        TDateTime From;
        Word Key;
        bool Ctrl;
        // Home and End clamp, while arrows and paging refuse the whole step. End from 9999-12-29
        // would reach Saturday, one day too far, and stops at the 31st; Down from 9999-12-28 would
        // need seven days and stays put.
        TDateTime Expected;
    } Cases[] = {{EncodeDate(9999, 12, 15), VK_END, true, Last},
                 {EncodeDate(9999, 12, 15), VK_HOME, true, EncodeDate(9999, 12, 1)},
                 {Last, VK_END, false, Last},
                 {EncodeDate(9999, 12, 29), VK_END, false, Last},
                 {First, VK_HOME, false, First},
                 {EncodeDate(1, 1, 3), VK_HOME, false, First},
                 {EncodeDate(1, 1, 3), VK_END, false, EncodeDate(1, 1, 6)},
                 {Last, VK_RIGHT, false, Last},
                 {EncodeDate(9999, 12, 28), VK_DOWN, false, EncodeDate(9999, 12, 28)},
                 {First, VK_LEFT, false, First},
                 {EncodeDate(1, 1, 3), VK_UP, false, EncodeDate(1, 1, 3)},
                 {EncodeDate(1, 1, 20), VK_PRIOR, false, EncodeDate(1, 1, 20)},
                 {EncodeDate(9999, 12, 20), VK_NEXT, false, EncodeDate(9999, 12, 20)}};
    for (const auto& C : Cases) {
        Cal->SetSelectedDate(C.From);
        if (C.Ctrl) TestKey(VK_CONTROL, true);
        TestKey(C.Key, true);
        TestKey(C.Key, false);
        if (C.Ctrl) TestKey(VK_CONTROL, false);
        Pump();
        EXPECT_EQ(Cal->GetSelectedDate(), C.Expected) << C.From << " key " << C.Key << " ctrl " << C.Ctrl;
        Word Y, M, D;
        DecodeDate(Cal->GetDisplayedMonth(), Y, M, D);
        // Selecting a date before the grid shows the month before it, which does not exist for
        // January of year 1. The month on show must still be a real first of a month.
        EXPECT_TRUE(Y >= 1 && Y <= 9999 && D == 1) << Cal->GetDisplayedMonth();
    }
    // The next arrow stops at December of year 9999.
    Cal->SetDisplayedMonth(EncodeDate(9999, 11, 1));
    const TRect N = Cal->GetNextArrowRect();
    Click(Cal, (N.Left + N.Right) / 2, (N.Top + N.Bottom) / 2);
    Advance(2000);
    Click(Cal, (N.Left + N.Right) / 2, (N.Top + N.Bottom) / 2);
    // The first click reaches December; the second has nowhere to go and must leave it there.
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(9999, 12, 1));
}

TEST_F(CalendarTest, TheMonthListAtTheEndsOfTheYearsListsRealMonths) {
    const TRect T = Cal->GetTitleTextRect();
    const TPoint Centre{(T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2};
    const struct {
        TDateTime Shown;
        // The list opens three months before the month shown, limited to January of year 1 and
        // June 9999 so that seven real months fit. October 9999 would start at July and run into
        // year 10000, so it starts at June.
        TDateTime Top;
        // Counts the months from Top to Shown, so it is 3 unless the top was limited: June to
        // October gives 4.
        int Index;
    } Cases[] = {{EncodeDate(1, 2, 1), EncodeDate(1, 1, 1), 1},
                 {EncodeDate(1, 4, 1), EncodeDate(1, 1, 1), 3},
                 {EncodeDate(9999, 12, 1), EncodeDate(9999, 6, 1), 6},
                 {EncodeDate(9999, 10, 1), EncodeDate(9999, 6, 1), 4},
                 {EncodeDate(9999, 8, 1), EncodeDate(9999, 5, 1), 3}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Shown);
        Cal->SetDisplayedMonth(C.Shown);
        // Only the press is sent, because the list is open while the button is held and the
        // release makes the choice.
        Press(Cal, Centre.x, Centre.y);
        TMonthListBox* L = Cal->GetMonthList();
        ASSERT_TRUE(L->IsShown());
        EXPECT_EQ(L->GetTopDate(), C.Top);
        EXPECT_EQ(L->GetHighlightedIndex(), C.Index);
        // Seven months, one after the other.
        for (int I = 1; I < 7; ++I)
            EXPECT_EQ(CalendarAddMonths(L->GetItemDate(I - 1), 1), L->GetItemDate(I)) << I;
        // Letting go where it opened keeps the month on show.
        const TPoint At = L->ScreenToClient(Cal->ClientToScreen(Centre));
        Release(L, At.x, At.y);
        EXPECT_FALSE(L->IsShown());
        EXPECT_EQ(Cal->GetDisplayedMonth(), C.Shown);
    }
}

TEST_F(CalendarTest, TheWheelOverTheTitleTheHotTitleAndTheClosingKeys) {
    const TRect T = Cal->GetTitleTextRect();
    const TPoint Title = Cal->ClientToScreen(TPoint{(T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2});
    const TPoint Day = Cal->ClientToScreen(CellCentre(3, 2));
    // The turn travels in the high word of wParam. Going through Word first keeps -120 as a 16-bit
    // pattern without sign bits spreading above it. The position is in screen coordinates, as this
    // message requires.
    const auto Wheel = [&](int Delta, TPoint At) {
        SendMessage(Cal->GetHandle(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(Delta)) << 16,
                    MAKELPARAM(At.X, At.Y));
        Pump();
    };
    // Over the title a turn away steps back, a turn towards steps on;
    // elsewhere it changes nothing.
    Wheel(120, Title);
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 4, 1));
    Wheel(-120, Title);
    Wheel(-120, Title);
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 6, 1));
    Wheel(120, Day);
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 6, 1));
    // The title under the mouse is hot.
    MoveTo(Cal, (T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2);
    // Hot part 1 is the title and 0 means that nothing is hot.
    EXPECT_EQ(Cal->GetHotPart(), 1);
    MoveTo(Cal, CellCentre(3, 2).x, CellCentre(3, 2).y);
    EXPECT_EQ(Cal->GetHotPart(), 0);
    // F4 asks to close without picking; Alt+F4 does not.
    CloseRequests = Selected = 0;
    Cal->SetFocus();
    Pump();
    SendMessage(Cal->GetHandle(), WM_KEYDOWN, VK_F4, 0);
    EXPECT_EQ(CloseRequests, 1);
    // Bit 29 of lParam says that Alt is held in a key message.
    const LPARAM AltDown = 0x20000000;
    SendMessage(Cal->GetHandle(), WM_SYSKEYDOWN, VK_F4, AltDown);
    EXPECT_EQ(CloseRequests, 1);
    // Alt+Down closes and leaves the selection where it was.
    const TDateTime Before = Cal->GetSelectedDate();
    SendMessage(Cal->GetHandle(), WM_SYSKEYDOWN, VK_DOWN, AltDown);
    EXPECT_EQ(CloseRequests, 2);
    // Without Alt the same key would have moved the selection on by a week.
    EXPECT_EQ(Cal->GetSelectedDate(), Before);
    EXPECT_EQ(Selected, 0);
}

TEST_F(CalendarTest, DraggingOutOfThePopupCalendarPutsBackTheEditorsDate) {
    // Stands in for the editor: this is the date to return to, chosen to differ from the
    // calendar's starting selection and from both cells dragged over.
    Cal->OnGetEditDate = [] { return EncodeDate(2024, 5, 2); };
    Cal->SetSelectedDate(EncodeDate(2024, 5, 15));
    const TPoint From = CellCentre(1, 3), Over = CellCentre(4, 3); // the 20th, the 23rd
    Press(Cal, From.x, From.y);
    MoveTo(Cal, Over.x, Over.y);
    // While the button is held the selection follows the mouse, before anything is picked.
    EXPECT_EQ(Cal->GetSelectedDate(), EncodeDate(2024, 5, 23));
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 5, 1));
    // A point 20 pixels beyond the right edge has no cell, so the selection falls back to the
    // editor's date and not to the 15th.
    MoveTo(Cal, Cal->GetWidth() + 20, Over.y);
    EXPECT_EQ(Cal->GetSelectedDate(), EncodeDate(2024, 5, 2));
    Release(Cal, Cal->GetWidth() + 20, Over.y);
    // Letting go outside must not raise the pick event, although the selection changed several
    // times on the way.
    EXPECT_EQ(Selected, 0);
}

TEST_F(CalendarTest, HeldArrowStepsEveryTwoHundredMillisecondsAndReleaseFiresNothing) {
    const TRect A = Cal->GetNextArrowRect();
    const int X = (A.Left + A.Right) / 2, Y = (A.Top + A.Bottom) / 2;
    Press(Cal, X, Y);
    // The press itself makes the first step at once; the timer only supplies the later ones.
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 6, 1));
    // One millisecond short of the period nothing may move, and the next millisecond brings July.
    // Together they pin the interval to exactly 200.
    Advance(199);
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 6, 1));
    Advance(1);
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 7, 1));
    Advance(200);
    Advance(200);
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 9, 1));
    Release(Cal, X, Y);
    EXPECT_FALSE(Cal->GetRepeatTimer()->GetEnabled());
    // Two full periods pass, so a timer still running would show up as a changed month.
    Advance(400);
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 9, 1));
    EXPECT_EQ(Selected, 0);
    EXPECT_EQ(CloseRequests, 0);
    // The previous arrow the other way; a press stops at January of year 1.
    Cal->SetDisplayedMonth(EncodeDate(1, 2, 1));
    const TRect P = Cal->GetPrevArrowRect();
    Click(Cal, (P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2);
    // The first click arrives at January of year 1, and this one must change nothing.
    Click(Cal, (P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2);
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(1, 1, 1));
}

TEST_F(CalendarTest, AClickOnADayPicksItAndOnEmptySpaceOnlyCloses) {
    const TPoint Day = CellCentre(5, 1); // Friday 2024-05-10
    Click(Cal, Day.x, Day.y);
    EXPECT_EQ(Cal->GetSelectedDate(), EncodeDate(2024, 5, 10));
    EXPECT_EQ(Selected, 1);
    EXPECT_EQ(CloseRequests, 1);
    // The week-day row and the side margin: closed without a date.
    const TRect Days = Cal->GetDaysRect();
    // The days rectangle begins with the week-day row, so two pixels below its top is still above
    // the first row of dates.
    Click(Cal, Day.x, Days.Top + 2);
    // The side margin is two digits wide, so x = 1 lies left of the first column.
    Click(Cal, 1, Day.y);
    EXPECT_EQ(Selected, 1);
    EXPECT_EQ(CloseRequests, 3);
    EXPECT_EQ(Cal->GetDateAtPoint(TPoint{1, Day.y}), NullDate);
}

TEST_F(CalendarTest, TheButtonsPickTodayOrNoDate) {
    Cal->SetSelectedDate(EncodeDate(2024, 1, 2));
    Click(Cal->GetTodayButton(), 5, 5);
    EXPECT_EQ(Cal->GetSelectedDate(), EncodeDate(2024, 5, 15));
    // One pick in all: setting the date from code two lines earlier raised no event, only the
    // button did.
    EXPECT_EQ(Selected, 1);
    EXPECT_EQ(CloseRequests, 1);
    Click(Cal->GetClearButton(), 5, 5);
    EXPECT_EQ(Cal->GetSelectedDate(), NullDate);
    // Clearing counts as a pick too, with NullDate as the date, so a handler must expect that
    // value.
    EXPECT_EQ(Selected, 2);
}

TEST_F(CalendarTest, TheMonthListPicksTheMonthUnderTheMouseAndScrollsFasterFurtherAway) {
    const TRect T = Cal->GetTitleTextRect();
    const int X = (T.Left + T.Right) / 2, Y = (T.Top + T.Bottom) / 2;
    Press(Cal, X, Y);
    TMonthListBox* L = Cal->GetMonthList();
    ASSERT_TRUE(L->IsShown());
    // May less three months, which puts the month shown in the middle of the seven.
    EXPECT_EQ(L->GetTopDate(), EncodeDate(2024, 2, 1));
    EXPECT_EQ(L->GetHighlightedIndex(), 3);
    EXPECT_EQ(L->GetItemHeight(), Cal->GetTitleHeight() - 2);
    EXPECT_EQ(L->GetClientHeight(), 7 * L->GetItemHeight() + 2);
    // Above the list: the farther, the faster.
    const int Ih = L->GetItemHeight();
    const struct {
        // Measured from the top of the list's client area, so negative values are above it. The
        // delay drops from 500 to 50 ms as the distance passes further item heights.
        int Dy;
        UINT Interval;
    } Cases[] = {{-1, 500}, {-Ih - 1, 250}, {-2 * Ih - 1, 100}, {-5 * Ih, 50}};
    for (const auto& C : Cases) {
        MoveTo(L, 5, C.Dy);
        EXPECT_TRUE(L->GetScrollTimer()->GetEnabled());
        EXPECT_EQ(L->GetScrollTimer()->GetInterval(), C.Interval) << C.Dy;
        EXPECT_EQ(L->GetScrollDirection(), -1);
        // Outside the list no item is highlighted, so the index is -1 until the mouse returns.
        EXPECT_EQ(L->GetHighlightedIndex(), -1);
    }
    // No time passed during the moves above, so this is the first tick, at the last interval set.
    // It moves the list back by one month, from February to January.
    Advance(50);
    EXPECT_EQ(L->GetTopDate(), EncodeDate(2024, 1, 1));
    // Back inside: scrolling stops and the item under the mouse is chosen.
    MoveTo(L, 5, 1 + Ih + Ih / 2);
    EXPECT_FALSE(L->GetScrollTimer()->GetEnabled());
    EXPECT_EQ(L->GetHighlightedIndex(), 1);
    Release(L, 5, 1 + Ih + Ih / 2);
    EXPECT_FALSE(L->IsShown());
    // The top is January by now, so the item at index 1 is February.
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 2, 1));
    EXPECT_EQ(Selected, 0);
}

// The hot title follows the foundation's mouse tracking: entering starts
// it, and its check takes the title back once the mouse is elsewhere.
TEST_F(CalendarTest, TheHotTitleIsTrackedUntilTheMouseLeaves) {
    const TRect T = Cal->GetTitleTextRect();
    MoveTo(Cal, (T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2);
    ASSERT_EQ(Cal->GetHotPart(), 1);
    EXPECT_TRUE(IsMouseTracking(Cal));
    // Off the calendar and off every window.
    TestMouseMove(2, 2);
    // One interval lets the tracking check run. The calendar itself gets no message about the
    // mouse having left.
    Advance(MouseTrackingInterval);
    EXPECT_EQ(Cal->GetHotPart(), 0);
    EXPECT_FALSE(IsMouseTracking(Cal));
    // Back over the title, then the calendar goes first.
    MoveTo(Cal, (T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2);
    EXPECT_TRUE(IsMouseTracking(Cal));
    // Compared as a difference, so other controls being tracked would not disturb the check.
    const int Tracking = GetMouseTrackingCount();
    // Destroying a tracked calendar must take it off the tracking list, or the next check would
    // reach a dead control.
    delete Cal;
    Cal = nullptr;
    EXPECT_EQ(GetMouseTrackingCount(), Tracking - 1);
}

// The item under the mouse is the row of whole item heights from the top
// of the client; the two frame rows below the last item still mean it.
TEST_F(CalendarTest, TheMonthListItemUnderTheMouse) {
    const TRect T = Cal->GetTitleTextRect();
    Press(Cal, (T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2);
    TMonthListBox* L = Cal->GetMonthList();
    ASSERT_TRUE(L->IsShown());
    const int Ih = L->GetItemHeight();
    const struct {
        // The last two cases are the frame rows, where plain division by the item height gives 7;
        // the index has to be held at 6.
        int Y;
        int Index;
    } Cases[] = {{0, 0}, {Ih - 1, 0}, {Ih, 1}, {3 * Ih, 3}, {7 * Ih - 1, 6}, {7 * Ih, 6}, {7 * Ih + 1, 6}};
    for (const auto& C : Cases) {
        MoveTo(L, 5, C.Y);
        EXPECT_EQ(L->GetHighlightedIndex(), C.Index) << C.Y;
    }
    Release(L, 5, 7 * Ih + 1);
    EXPECT_FALSE(L->IsShown());
    EXPECT_EQ(Cal->GetDisplayedMonth(), EncodeDate(2024, 8, 1)) << "the seventh month listed";
}

// The grid arithmetic against Python's datetime and calendar for random
// days over the whole range and every first day of the week.
TEST(CalendarGrid, AgreesWithPythonCalendar) {
    // The check is part of the test run: without the interpreter it fails.
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "no /usr/bin/python3";
    // mkstemp replaces the trailing X characters in place, so this must be a writable array and
    // not a pointer to a literal.
    char Name[] = "/tmp/cxCalendarReferenceXXXXXX";
    const int Fd = mkstemp(Name);
    ASSERT_GE(Fd, 0);
    // Only the unique name is needed; the stream below opens the file again by that name.
    close(Fd);
    // A fixed seed gives the same days on every run, so a failure can be repeated.
    std::mt19937 Rng(2024);
    {
        // The stream lives in its own block so that it is flushed and closed before Python reads
        // the file.
        std::ofstream Out(Name);
        for (int N = 0; N < 400; ++N) {
            const Word Y = static_cast<Word>(1 + Rng() % 9999), M = static_cast<Word>(1 + Rng() % 12);
            // The day is drawn from the month's real length, so EncodeDate gets only valid dates.
            const Word D = static_cast<Word>(1 + Rng() % GetDaysInMonth(Y, M));
            const TDateTime Day = EncodeDate(Y, M, D);
            Out << "month\t" << Y << "\t" << M << "\t" << GetDaysInMonth(Y, M) << "\t"
                << (IsGregorianLeapYear(Y) ? 1 : 0) << "\n";
            for (int F = 0; F < 7; ++F) {
                // Dates as proleptic Gregorian ordinals (0001-01-01 is 1).
                const long Offset = 693594;
                const TDateTime First = CalendarFirstVisibleDate(Day, F);
                // In this month the grid always begins before 0001-01-01, which Python's dates
                // cannot express.
                if (Y == 1 && M == 1) continue;
                // The last of the 42 cells is First + 41. Even the earliest possible start, 24
                // November, would put it on 4 January 10000, beyond Python's range.
                if (Y == 9999 && M == 12 && First + 41 > EncodeDate(9999, 12, 31)) continue;
                const TDateTime MonthStart = CalendarMonthStart(Day);
                // The number of the day's cell counted from zero; divided by 7 it gives the row.
                const int Index = static_cast<int>(Day - First);
                Out << "grid\t" << Y << "\t" << M << "\t" << D << "\t" << F << "\t"
                    << static_cast<long>(First) + Offset << "\t" << static_cast<long>(First + 41) + Offset
                    << "\t" << CalendarColumnOfDate(Day, F) << "\t" << Index / 7 << "\t"
                    << static_cast<long>(MonthStart) + Offset << "\n";
            }
            for (const int Delta : {-1, 1}) {
                const TDateTime P = CalendarAddMonths(Day, Delta);
                // An unchanged date means that the step was refused at the first or last month, so
                // there is nothing to compare.
                if (P == Day) continue;
                Word PY, PM, PD;
                DecodeDate(P, PY, PM, PD);
                Out << "page\t" << Y << "\t" << M << "\t" << D << "\t" << Delta << "\t" << PY << " " << PM
                    << " " << PD << "\n";
            }
        }
    }
    const std::string Command = std::string("/usr/bin/python3 ") + KELDRO_SOURCE_DIR +
                                "/tests/ui/editors/calendar_reference.py " + Name;
    std::string Output;
    const int Status = RunCommand(Command, Output);
    // Removed before the checks, so a failed comparison leaves no file behind.
    unlink(Name);
    EXPECT_EQ(Status, 0) << Output;
    // The script has to stay silent when everything agrees; whatever it prints counts as a failure
    // even with exit status 0.
    EXPECT_EQ(Output, "");
}

} // namespace
