/*
 * Draws and runs a month calendar, its drop-down variant and the list of months that pops up over
 * its title. Plain functions work out dates for a grid of six weeks, and the calendar builds its
 * layout, painting and hit testing on them. Two dates drive everything: the first day of the month
 * on show and the selected day, where NullDate means no selection. Mouse, keys, wheel and timer
 * change these two and then ask for a repaint. The month list keeps the mouse captured while open
 * and hands the highlighted month back to the calendar when it closes. Sizes come from the font,
 * so a layout must run, with a window handle, before rectangles mean anything.
 */
#include "ui/editors/cxCalendar.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/DrawDefs.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxDateUtils.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxFormats.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <cmath>

const TResStringRec cxSDateTodayButton = {0, "cxSDateTodayButton", "Today"};
const TResStringRec cxSDateClearButton = {0, "cxSDateClearButton", "Clear"};

namespace {

// In milliseconds. It paces the arrow buttons; the month list only starts with it and picks its
// own speed once the mouse is dragged past its edge.
constexpr UINT cxCalendarRepeatInterval = 200;
constexpr Integer cxMonthListItemCount = 7;
// The month list's scroll speeds by whole items beyond its edge.
constexpr UINT cxMonthListIntervals[4] = {500, 250, 100, 50};
constexpr BYTE cxGB2312Charset = 134, cxChineseBig5Charset = 136, cxArabicCharset = 178;
constexpr TColor cxTodayFrameColor = 0x000080;

// Truncation, not floor, is right for dates before the zero day, where the fraction still counts
// forward within the day: -1.25 is six o'clock on day -1, and floor would give day -2.
TDateTime Whole(TDateTime D) {
    return std::trunc(D);
}

bool IsFirstMonth(TDateTime D) {
    Word Y, M, Dd;
    DecodeDate(D, Y, M, Dd);
    return Y <= 1 && M == 1;
}

bool IsLastMonth(TDateTime D) {
    Word Y, M, Dd;
    DecodeDate(D, Y, M, Dd);
    return Y >= 9999 && M == 12;
}

// DecodeDate can give month 0 for a date it cannot represent. The check keeps that from indexing
// the name array at -1 and returns an empty title.
AnsiString MonthTitle(TDateTime D) {
    Word Y, M, Dd;
    DecodeDate(D, Y, M, Dd);
    if (M < 1 || M > 12) return AnsiString();
    return LongMonthNames[M - 1] + " " + IntToStr(Y);
}

// Months counted from year 0, for the month list's bounds.
Integer MonthNumber(TDateTime D) {
    Word Y, M, Dd;
    DecodeDate(D, Y, M, Dd);
    return Y * 12 + M - 1;
}

// PtInRect leaves out the right and bottom edges, so rectangles that touch do not both claim the
// same point.
bool In(const TRect& R, TPoint P) {
    return PtInRect(&R, P) != FALSE;
}

TPoint CursorPos() {
    TPoint P{};
    GetCursorPos(&P);
    return P;
}

// Only DEFAULT_CHARSET is resolved, from the system's ANSI code page: 936 gives 134, for example.
// A charset that was set explicitly is returned as it is.
Byte ResolveCharset(Byte ACharset) {
    if (ACharset != DEFAULT_CHARSET) return ACharset;
    switch (GetACP()) {
    case 936:
        return cxGB2312Charset;
    case 950:
        return cxChineseBig5Charset;
    case 1256:
        return cxArabicCharset;
    default:
        return ANSI_CHARSET;
    }
}

void Line(TcxCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2, TColor Color) {
    C->GetPen()->SetColor(Color);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

} // namespace

// --- grid arithmetic

Integer CalendarColumnOfDate(TDateTime ADate, Integer AFirstWeekDay) {
    const Integer D = static_cast<Integer>(DayOfWeek(ADate)) - AFirstWeekDay;
    return D > 0 ? D - 1 : D + 6;
}

TDateTime CalendarMonthStart(TDateTime ADate) {
    Word Y, M, D;
    DecodeDate(ADate, Y, M, D);
    // Year 0 marks a date before the calendar's range. Its day number is of no use for the
    // subtraction, so the day itself is returned.
    if (Y == 0) return Whole(ADate);
    return Whole(ADate) - D + 1;
}

bool CalendarCanShow(TDateTime ADate) {
    // The upper limit is the day after the last one, exclusive, so that a time during 31 December
    // 9999 still passes.
    return ADate >= EncodeDate(1, 1, 1) && ADate < EncodeDate(9999, 12, 31) + 1;
}

TDateTime CalendarMonthEnd(TDateTime ADate) {
    Word Y, M, D;
    DecodeDate(ADate, Y, M, D);
    if (Y == 0) return Whole(ADate);
    return CalendarMonthStart(ADate) + GetDaysInMonth(Y, M) - 1;
}

TDateTime CalendarFirstVisibleDate(TDateTime AMonth, Integer AFirstWeekDay) {
    const TDateTime First = CalendarMonthStart(AMonth);
    const Integer Col = CalendarColumnOfDate(First, AFirstWeekDay);
    // When the month begins in column 0, a full week is put before it, so the grid shows at least
    // one day of the month before. The longest case needs 7 + 31 = 38 of the 42 cells.
    return First - (Col == 0 ? 7 : Col);
}

// The day is cut to the length of the target month, so 31 January plus 1 gives 28 or 29 February.
// A target outside years 1 to 9999 returns ADate unchanged, and ScrollTick relies on that to
// notice the end. A successful step drops the time of day.
TDateTime CalendarAddMonths(TDateTime ADate, Integer ADelta) {
    Word Y, M, D;
    DecodeDate(ADate, Y, M, D);
    if (Y == 0) return ADate;
    Word NY = Y, NM = M;
    AddMonthsToYearMonth(NY, NM, ADelta);
    if (NY < 1 || NY > 9999) return ADate;
    return EncodeDate(NY, NM, static_cast<Word>(ClampDayToMonth(NY, NM, D)));
}

// Works on wide characters so that a multi-byte letter is not cut in half. Chinese day names share
// their first characters and differ in the last, so the last one is taken there, and for Arabic
// too.
AnsiString CalendarWeekDayLetter(const AnsiString& AName, Byte ACharset) {
    const WideString W = AnsiToWide(AName);
    if (W.empty()) return AnsiString();
    const Byte Set = ResolveCharset(ACharset);
    const bool Last = Set == cxGB2312Charset || Set == cxChineseBig5Charset || Set == cxArabicCharset;
    return WideToAnsi(WideString(1, Last ? W.back() : W.front()));
}

// --- the calendar

TcxCustomCalendar::TcxCustomCalendar(TComponent* AOwner)
    : TcxControl(AOwner), FSelectedDate(Whole(Date())), FDisplayedMonth(CalendarMonthStart(Date())) {
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque});
    SetKeys(TcxWantedKeys{ckAllKeys, ckArrows, ckChars, ckTab});
    // Created without an owner, so the calendar has to delete it itself.
    FRepeatTimer = new TTimer(nullptr);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(cxCalendarRepeatInterval);
    FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomCalendar::RepeatTimerTick));
    FMonthList = new TMonthListBox(this);
    FTodayButton = new TcxButton(this);
    FTodayButton->SetUseSystemPaint(false);
    FTodayButton->SetCaption(LoadResString(&cxSDateTodayButton));
    FTodayButton->SetTabOrder(1);
    FTodayButton->SetTabStop(false);
    FTodayButton->SetOnClick(TNotifyEvent(this, &TcxCustomCalendar::TodayClick));
    FClearButton = new TcxButton(this);
    FClearButton->SetUseSystemPaint(false);
    FClearButton->SetCaption(LoadResString(&cxSDateClearButton));
    FClearButton->SetTabOrder(3);
    FClearButton->SetTabStop(false);
    FClearButton->SetOnClick(TNotifyEvent(this, &TcxCustomCalendar::ClearClick));
    FDateButtons = cxAllDateButtons;
    // A provisional size. The real one needs font metrics and is set by CalculateLayout once there
    // is a window handle.
    SetBounds(GetLeft(), GetTop(), 20, 20);
}

void TcxCustomCalendar::BeforeDestruction() {
    // A tick after this point would reach a calendar half gone.
    delete FRepeatTimer;
    // The null makes the destructor's second delete do nothing and lets HidePopups skip the timer.
    FRepeatTimer = nullptr;
    TcxControl::BeforeDestruction();
}

TcxCustomCalendar::~TcxCustomCalendar() {
    // MouseEnter registered this object for tracking, so it has to be withdrawn before the object
    // is gone.
    EndMouseTracking(this);
    delete FRepeatTimer;
    delete FMonthList;
}

Integer TcxCustomCalendar::FirstWeekDay() {
    return GetFormatController()->GetFirstWeekDay();
}

Integer TcxCustomCalendar::GetButtonTopOffset() {
    return GetFont()->GetSize() / 2;
}

TDateTime TcxCustomCalendar::GetLastDateOfMonth() {
    return CalendarMonthEnd(FDisplayedMonth);
}

TPoint TcxCustomCalendar::GetButtonMargins() {
    // MulDiv rounds to the nearest whole number: font size 8 gives 6, and size 10 gives 8 from
    // 7.5.
    const Integer M = MulDiv(GetFont()->GetSize(), 3, 4);
    return TPoint{M, M};
}

TDateTime TcxCustomCalendar::GetFirstVisibleDate() {
    return CalendarFirstVisibleDate(FDisplayedMonth, FirstWeekDay());
}

TDateTime TcxCustomCalendar::GetLastVisibleDate() {
    // Six rows of seven days are 42 cells, so the last one lies 41 days after the first.
    return GetFirstVisibleDate() + 41;
}

TSize TcxCustomCalendar::GetCalendarSize() {
    Integer H = FTitleHeight + 6 * FCellHeight + FWeekDayRowHeight + 1;
    if (AnyButtonVisible()) H += FButtonBarHeight;
    // Besides returning the size this stores FCalendarWidth, which CalculateRects and PlaceButtons
    // read. It therefore has to run before them.
    FCalendarWidth = 2 * FSideWidth + 7 * FCellWidth;
    return TSize{FCalendarWidth, H + 1};
}

// Derives every size from the font, then resizes, then places the rectangles. If "0" measures 6 by
// 13, a cell is 18 by 15, each side margin 12, the title 18 high and the week day row 16. The
// calendar is then 2 * 12 + 7 * 18 = 150 wide and, without buttons, 126 high.
void TcxCustomCalendar::CalculateLayout() {
    if (!HandleAllocated()) return;
    FTodayButton->SetTabStop(false);
    FTodayButton->SetTabOrder(1);
    FClearButton->SetTabStop(false);
    FClearButton->SetTabOrder(3);
    TcxCanvas* C = GetCanvas();
    C->SetFont(GetFont());
    const TSize Zero = C->TextExtent("0");
    FCellWidth = 3 * Zero.cx;
    FSideWidth = 2 * Zero.cx;
    FCellHeight = Zero.cy + 2;
    FTitleHeight = FCellHeight + 3;
    FWeekDayRowHeight = FCellHeight + 1;
    // Both buttons get the width of the longer caption plus one cell, so they match whatever the
    // language.
    FButtonWidth =
        std::max(C->TextWidth(FTodayButton->GetCaption()), C->TextWidth(FClearButton->GetCaption())) +
        FCellWidth;
    FButtonTopOffset = GetButtonTopOffset();
    FButtonHeight = MulDiv(C->TextHeight("Wg"), 20, 13) + 1;
    FButtonBarHeight = GetButtonMargins().y + FButtonTopOffset + FButtonHeight - 1;
    // Must come before CalculateRects, which needs the calendar width that is worked out on the
    // way.
    UpdateSize();
    CalculateRects();
    Invalidate();
}

void TcxCustomCalendar::CalculateRects() {
    // The flat look has no raised frame; otherwise the arrows keep one pixel clear of it. With 18
    // pixel cells and a width of 150 the arrows span 1 to 17 and 133 to 149, and the title gets
    // the space between.
    const Integer M = FFlatLook ? 0 : 1;
    FPrevArrowRect = TRect{M, M, FCellWidth + M - 2, FTitleHeight - 1};
    FNextArrowRect = TRect{FCalendarWidth - M - FCellWidth + 2, M, FCalendarWidth - M, FTitleHeight - 1};
    FTitleRect = TRect{FPrevArrowRect.Right, 0, FNextArrowRect.Left, FTitleHeight};
    FHeaderRect = TRect{0, FTitleRect.Top, FCalendarWidth, FTitleRect.Bottom};
    const Integer Top = FTitleRect.Bottom + 1;
    FDaysRect = TRect{0, Top, FCalendarWidth, Top + FWeekDayRowHeight + 6 * FCellHeight + 1};
}

// The part of the title that holds the text and reacts to the mouse, without the frame lines
// around it.
TRect TcxCustomCalendar::GetTitleTextRect() const {
    const Integer M = FFlatLook ? 0 : 1;
    return TRect{FTitleRect.Left, FTitleRect.Top + M, FTitleRect.Right, FTitleRect.Bottom - 1};
}

TRect TcxCustomCalendar::GetGridRect() const {
    // The grid is exactly seven cells wide and six high, so dividing a point inside it by the cell
    // size cannot give a column above 6 or a row above 5.
    const Integer Top = FDaysRect.Top + FWeekDayRowHeight;
    return TRect{FDaysRect.Left + FSideWidth, Top, FDaysRect.Right - FSideWidth, Top + 6 * FCellHeight};
}

TRect TcxCustomCalendar::GetCellRect(Integer C, Integer R) const {
    const TRect G = GetGridRect();
    const Integer X = G.Left + C * FCellWidth, Y = G.Top + R * FCellHeight;
    return TRect{X, Y, X + FCellWidth, Y + FCellHeight};
}

void TcxCustomCalendar::UpdateSize() {
    const TSize S = GetCalendarSize();
    SetBounds(GetLeft(), GetTop(), S.cx, S.cy);
    // After SetBounds, because the buttons are placed from the bottom of the new client area.
    PlaceButtons();
}

void TcxCustomCalendar::PlaceButtons() {
    const bool ShowToday = FDateButtons.Contains(btnToday), ShowClear = FDateButtons.Contains(btnClear);
    FTodayButton->SetVisible(ShowToday);
    FClearButton->SetVisible(ShowClear);
    const Integer Top = GetClientHeight() - FButtonBarHeight + FButtonTopOffset;
    const Integer CT = ShowClear ? 1 : 0, CC = ShowToday ? 1 : 0;
    // The free width is shared out evenly. With a width of 150 and buttons of 60, both visible,
    // the gaps are (150 - 120) / 3 = 10, so Today starts at 10 and Clear at 80. A single button is
    // centred at 45.
    const Integer TodayLeft = (FCalendarWidth - FButtonWidth - CT * FButtonWidth) / (2 + CT);
    const Integer ClearLeft =
        FCalendarWidth - FButtonWidth - (FCalendarWidth - CC * FButtonWidth - FButtonWidth) / (2 + CC);
    FTodayButton->SetBounds(TodayLeft, Top, FButtonWidth + 1, FButtonHeight);
    FClearButton->SetBounds(ClearLeft, Top, FButtonWidth + 1, FButtonHeight);
}

bool TcxCustomCalendar::CanResize(int& NewWidth, int& NewHeight) {
    const bool Result = TcxControl::CanResize(NewWidth, NewHeight);
    // Once a cell has been measured, a requested size is replaced by the natural one, so the
    // calendar cannot be stretched. Before that there is nothing to compute from and the request
    // stands.
    if (FCellWidth > 0) {
        const TSize S = GetCalendarSize();
        NewWidth = S.cx;
        NewHeight = S.cy;
    }
    return Result;
}

void TcxCustomCalendar::InitControl() {
    TcxControl::InitControl();
    // The buttons become children only here and not in the constructor; the font change that
    // follows then runs the first layout.
    FTodayButton->SetParent(this);
    FClearButton->SetParent(this);
    FontChanged();
}

void TcxCustomCalendar::FontChanged() {
    TcxControl::FontChanged();
    CalculateLayout();
}

bool TcxCustomCalendar::HasBackground() {
    return FTodayButton->GetLookAndFeel()->GetNativeStyle() && AreThemesAvailable();
}

void TcxCustomCalendar::SetDateButtons(TDateButtons Value) {
    if (Value == FDateButtons) return;
    FDateButtons = Value;
    // Set here as well as in PlaceButtons, because CalculateLayout returns early while there is no
    // window handle.
    FClearButton->SetVisible(Value.Contains(btnClear));
    FTodayButton->SetVisible(Value.Contains(btnToday));
    CalculateLayout();
}

void TcxCustomCalendar::SetFlatLook(bool Value) {
    if (Value == FFlatLook) return;
    FFlatLook = Value;
    CalculateLayout();
}

void TcxCustomCalendar::SetDisplayedMonth(TDateTime ADate) {
    // Any day of the month may be passed in. FDisplayedMonth is kept at the first day, which
    // PaintDays uses to tell the days of the month before.
    const TDateTime First = CalendarMonthStart(ADate);
    if (First == FDisplayedMonth) return;
    FDisplayedMonth = First;
    Invalidate();
}

void TcxCustomCalendar::SetSelectedDate(TDateTime ADate) {
    if (ADate == FSelectedDate) return;
    FSelectedDate = ADate;
    if (ADate == NullDate) return;
    // Going back shows the month before the date's own, so a step over the top edge leaves the
    // date in the last rows. The next test reads the changed grid: for 20 January this shows
    // December, which ends by 10 January at the latest, so January is shown after all.
    if (ADate < GetFirstVisibleDate()) SetDisplayedMonth(CalendarAddMonths(ADate, -1));
    if (ADate > GetLastVisibleDate()) SetDisplayedMonth(ADate);
    Invalidate();
}

void TcxCustomCalendar::StepMonth(Integer AKind) {
    // Kind 0 goes back and other values go forward; both stop at the ends of the years 1 to 9999.
    if (AKind == 0 ? IsFirstMonth(FDisplayedMonth) : IsLastMonth(FDisplayedMonth)) return;
    SetDisplayedMonth(CalendarAddMonths(FDisplayedMonth, AKind == 0 ? -1 : 1));
    Invalidate();
}

TDateTime TcxCustomCalendar::GetDateAtPoint(TPoint P) {
    const TRect Client = GetClientRect();
    const TRect G = GetGridRect();
    // NullDate is the answer for a point on no date. The size tests also keep the divisions below
    // from dividing by zero before the first layout.
    if (!In(Client, P) || !In(G, P) || FCellWidth <= 0 || FCellHeight <= 0) return NullDate;
    // With cells of 18 by 15 and the grid starting at 12, 35, the point 50, 70 is in row 2 and
    // column 2, so the result is the first visible date plus 16.
    return GetFirstVisibleDate() + 7 * ((P.y - G.Top) / FCellHeight) + (P.x - G.Left) / FCellWidth;
}

// Stops both timers before closing the month list. Closing the list is not a cancel: ClosePopup
// still takes over a highlighted month.
void TcxCustomCalendar::HidePopups() {
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
    FRepeatKind = -1;
    if (FMonthList) {
        FMonthList->GetScrollTimer()->SetEnabled(false);
        if (FMonthList->IsShown()) FMonthList->ClosePopup(false);
    }
}

void TcxCustomCalendar::InvalidateGrid() {
    InvalidateRect(FDaysRect, false);
}

void TcxCustomCalendar::UpdateHotPart(TPoint P) {
    // While some control has the mouse captured the title does not light up, so dragging across it
    // has no effect on its colour.
    const Integer Hot = GetCapture() == nullptr && In(GetTitleTextRect(), P) ? 1 : 0;
    if (Hot == FHotPart) return;
    FHotPart = Hot;
    InvalidateRect(FTitleRect, false);
}

// The window's own leave notice can miss a popup calendar the mouse
// leaves quickly; the tracking check takes the hot title back then.
void TcxCustomCalendar::MouseEnter(TControl* AControl) {
    TcxControl::MouseEnter(AControl);
    // The notice carries no coordinates, so the cursor position is asked for.
    UpdateHotPart(ScreenToClient(CursorPos()));
    BeginMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
}

void TcxCustomCalendar::MouseLeave(TControl* AControl) {
    TcxControl::MouseLeave(AControl);
    // A point outside the title, which clears the highlight by the normal path.
    UpdateHotPart(TPoint{-1, -1});
    EndMouseTracking(this);
}

// Tracking reports without a control; forwarding gives both notices the same effect.
void TcxCustomCalendar::MouseLeave() {
    MouseLeave(nullptr);
}

// Scrolling up goes to the earlier month, but only over the title. The message counts as handled
// elsewhere too, so it is not passed on.
bool TcxCustomCalendar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TcxControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (In(GetTitleTextRect(), ScreenToClient(MousePos))) StepMonth(WheelDelta > 0 ? 0 : 1);
    return true;
}

// The arrow is looked up from the cursor on each tick. Sliding off it pauses the stepping without
// stopping the timer, and moving to the other arrow reverses the direction; MouseUp ends it.
void TcxCustomCalendar::RepeatTimerTick(TObject*) {
    const TPoint P = ScreenToClient(CursorPos());
    if (In(FPrevArrowRect, P))
        StepMonth(0);
    else if (In(FNextArrowRect, P))
        StepMonth(1);
}

void TcxCustomCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    UpdateHotPart(TPoint{X, Y});
    TcxControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const TPoint P{X, Y};
    const TDateTime D = GetDateAtPoint(P);
    if (D != NullDate)
        SetSelectedDate(D);
    else if (In(FPrevArrowRect, P) || In(FNextArrowRect, P)) {
        // The first step comes at once; the timer adds the next ones while the button is held.
        StepMonth(In(FPrevArrowRect, P) ? 0 : 1);
        FRepeatTimer->SetEnabled(true);
    } else if (In(GetTitleTextRect(), P))
        FMonthList->Popup(this);
}

void TcxCustomCalendar::MouseMove(TShiftState Shift, int X, int Y) {
    UpdateHotPart(TPoint{X, Y});
    TcxControl::MouseMove(Shift, X, Y);
    // While an arrow is repeating, dragging into the grid must not select days.
    if (FRepeatTimer->GetEnabled()) return;
    if (!Shift.Contains(ssLeft)) return;
    const TDateTime D = GetDateAtPoint(TPoint{X, Y});
    if (D == NullDate || D == FSelectedDate) return;
    // Set directly, because a date found under the mouse is already in the grid and the month need
    // not change. Only the grid has to be redrawn.
    FSelectedDate = D;
    InvalidateGrid();
}

void TcxCustomCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl::MouseUp(Button, Shift, X, Y);
    // A running timer means that this release ends a press on an arrow, so it must not count as
    // choosing a date.
    if (FRepeatTimer->GetEnabled()) {
        FRepeatTimer->SetEnabled(false);
        return;
    }
    const TPoint P{X, Y};
    // Releasing on the title or outside the calendar chooses nothing and closes nothing.
    if (In(GetTitleTextRect(), P) || !In(GetClientRect(), P)) return;
    HidePopups();
    // A release flagged as part of a double click is left out, so that it does not report the date
    // again.
    if (!Shift.Contains(ssDouble) && GetDateAtPoint(P) != NullDate && OnDateSelected) OnDateSelected(this);
}

void TcxCustomCalendar::KeyDown(Word& Key, TShiftState Shift) {
    // With no date selected, the keys start from today.
    const TDateTime Sel = FSelectedDate == NullDate ? Whole(Date()) : FSelectedDate;
    const bool Ctrl = Shift.Contains(ssCtrl);
    const TDateTime First = EncodeDate(1, 1, 1), Last = EncodeDate(9999, 12, 31);
    // A step beyond the years does nothing; the ends of a week or month
    // stop at them.
    const auto Step = [&](TDateTime N) {
        if (N >= First && N <= Last) SetSelectedDate(N);
    };
    const auto Bounded = [&](TDateTime N) { SetSelectedDate(std::clamp(N, First, Last)); };
    switch (Key) {
    case VK_PRIOR:
        // The day is cut to the shorter month, so Page Up on 31 March gives the last of February.
        // At the ends of the range the date comes back unchanged.
        SetSelectedDate(CalendarAddMonths(Sel, -1));
        break;
    case VK_NEXT:
        SetSelectedDate(CalendarAddMonths(Sel, 1));
        break;
    case VK_HOME:
        // Home goes back by the column number. With weeks starting on Monday, a Wednesday is in
        // column 2, so Home goes back two days and End goes on four.
        Bounded(Ctrl ? CalendarMonthStart(Sel) : Sel - CalendarColumnOfDate(Sel, FirstWeekDay()));
        break;
    case VK_END:
        Bounded(Ctrl ? CalendarMonthEnd(Sel) : Sel + 6 - CalendarColumnOfDate(Sel, FirstWeekDay()));
        break;
    case VK_LEFT:
    case VK_RIGHT:
        Step(Sel + (Key == VK_LEFT ? -1 : 1));
        break;
    case VK_UP:
    case VK_DOWN:
        // With Alt alone the arrows do not move the date, because TcxPopupCalendar uses that
        // combination to close.
        if (Shift != TShiftState{ssAlt}) Step(Sel + (Key == VK_UP ? -7 : 7));
        break;
    default:
        break;
    }
    TcxControl::KeyDown(Key, Shift);
}

// Shared by both buttons; clearing is just choosing NullDate. The date is set before the event, so
// a handler reads the new one.
void TcxCustomCalendar::ButtonPressed(TDateTime ADate) {
    SetSelectedDate(ADate);
    if (OnDateSelected) OnDateSelected(this);
    HidePopups();
}

void TcxCustomCalendar::TodayClick(TObject*) {
    ButtonPressed(Whole(Date()));
}

void TcxCustomCalendar::ClearClick(TObject*) {
    ButtonPressed(NullDate);
}

// --- painting

void TcxCustomCalendar::Paint() {
    TcxCanvas* C = GetCanvas();
    C->SetFont(GetFont());
    PaintArrows(C);
    PaintTitle(C);
    PaintWeekDays(C);
    PaintDays(C);
    if (AnyButtonVisible()) {
        const Integer Y = GetClientHeight() - FButtonBarHeight - 1;
        // The line above the buttons is drawn by PaintWeekDays at this same height; without the
        // exclusion the final fill would erase it.
        C->ExcludeFromClip(TRect{FDaysRect.Left + FSideWidth, Y, FDaysRect.Right - FSideWidth, Y + 1});
    }
    C->FillRect(GetClientRect(), GetColor());
}

void TcxCustomCalendar::PaintArrows(TcxCanvas* C) {
    const TcxLookAndFeelPainterClass Painter = GetPainterClassOfKind(lfUltraFlat);
    for (Integer I = 0; I < 2; ++I) {
        TRect R = I == 0 ? FPrevArrowRect : FNextArrowRect;
        if (FFlatLook) Line(C, R.Left, R.Top, R.Right, R.Top, clBtnFace);
        Line(C, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, clBtnFace);
        // Keeps the full rectangle before it is shrunk for the arrow, so that the border lines are
        // excluded from the clip too.
        const TRect Whole = R;
        R.Bottom -= 1;
        if (FFlatLook) R.Top += 1;
        Painter->DrawScrollBarArrow(C, R, cxbsDefault, I == 0 ? adLeft : adRight);
        C->ExcludeFromClip(Whole);
    }
}

void TcxCustomCalendar::PaintTitle(TcxCanvas* C) {
    const TRect R = GetTitleTextRect();
    C->SetBrushColor(clBtnFace);
    C->GetFont()->SetColor(FHotPart == 1 ? GetHotTrackLinkColor() : clBtnText);
    C->FillRect(FTitleRect, clBtnFace);
    C->DrawText(MonthTitle(FDisplayedMonth), R, ctfAlignHCenter | ctfAlignVCenter | ctfSingleLine);
    C->ExcludeFromClip(FTitleRect);
    const TRect H = FHeaderRect;
    if (!FFlatLook)
        C->DrawComplexFrame(H, clBtnHighlight, clBtnShadow);
    else
        Line(C, H.Left, H.Bottom - 1, H.Right, H.Bottom - 1, clBtnText);
    C->ExcludeFromClip(H);
}

void TcxCustomCalendar::PaintWeekDays(TcxCanvas* C) {
    const Integer X0 = FDaysRect.Left + FSideWidth, X1 = FDaysRect.Right - FSideWidth;
    const Integer Top = FDaysRect.Top, YB = Top + FWeekDayRowHeight - 2;
    C->FillRect(TRect{X0 - 8, Top, X0, FDaysRect.Bottom}, GetColor());
    C->FillRect(TRect{X1, Top, X1 + 8, FDaysRect.Bottom}, GetColor());
    Line(C, X0, YB, X1, YB, clBtnShadow);
    Line(C, X0, YB + 1, X1, YB + 1, clWindow);
    if (AnyButtonVisible()) {
        const Integer Y = GetClientHeight() - FButtonBarHeight - 1;
        Line(C, X0, Y, X1, Y, clBtnShadow);
    }
    const Integer First = FirstWeekDay();
    C->GetFont()->SetColor(clBtnText);
    C->SetBrushColor(GetColor());
    const TRect Row{X0, Top, X1, YB};
    C->FillRect(Row, GetColor());
    for (Integer Col = 0; Col < 7; ++Col) {
        const AnsiString Letter =
            CalendarWeekDayLetter(ShortDayNames[(First + Col) % 7], GetFont()->GetCharset());
        // The 3 pixels at the right match the inset of the day numbers in PaintDays, so letters
        // and numbers line up.
        const TRect R{X0 + Col * FCellWidth, Top, X0 + (Col + 1) * FCellWidth - 3, YB};
        C->DrawText(Letter, R, ctfAlignRight | ctfAlignVCenter | ctfSingleLine);
    }
    // Reaches two pixels further than the letters to protect the pair of lines below them; the
    // grid starts right after.
    C->ExcludeFromClip(TRect{X0, Top, X1, YB + 2});
}

void TcxCustomCalendar::PaintDays(TcxCanvas* C) {
    const TDateTime First = GetFirstVisibleDate();
    const TDateTime Today = Whole(Date());
    const TDateTime Last = GetLastDateOfMonth();
    for (Integer R = 0; R < 6; ++R)
        for (Integer Col = 0; Col < 7; ++Col) {
            const TDateTime D = First + 7 * R + Col;
            const TRect Cell = GetCellRect(Col, R);
            // With no selection, today is shown as the selected day. The comparison is exact, so
            // FSelectedDate has to be a whole day to match a cell.
            const bool Selected = D == FSelectedDate || (FSelectedDate == NullDate && D == Today);
            TRect TextRect = Cell;
            C->SetBrushColor(Selected ? clHighlight : GetColor());
            if (D == Today) {
                C->GetPen()->SetColor(cxTodayFrameColor);
                C->Polyline({{Cell.Left, Cell.Top},
                             {Cell.Right - 1, Cell.Top},
                             {Cell.Right - 1, Cell.Bottom - 1},
                             {Cell.Left, Cell.Bottom - 1},
                             {Cell.Left, Cell.Top}});
                // Shrunk by one pixel on each side so that the fill below does not cover the frame
                // of today's cell.
                TextRect = TRect{Cell.Left + 1, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 1};
            }
            TColor Text = clWindowText;
            if (Selected)
                Text = clHighlightText;
            else if (D < FDisplayedMonth || D > Last)
                Text = clGrayText;
            C->GetFont()->SetColor(Text);
            C->FillRect(TextRect, Selected ? clHighlight : GetColor());
            Word Y, M, Dd;
            DecodeDate(D, Y, M, Dd);
            TRect T = TextRect;
            T.Right -= 3;
            // Year 0 means a day before 1 January of year 1. Such a cell is filled but gets no
            // number.
            if (Y != 0) C->DrawText(IntToStr(Dd), T, ctfAlignRight | ctfAlignVCenter | ctfSingleLine);
            C->ExcludeFromClip(Cell);
        }
}

// --- the popup calendar

void TcxPopupCalendar::HidePopups() {
    TcxCustomCalendar::HidePopups();
    // Asked for last, when the month list and the timers have already stopped.
    if (OnCloseRequest) OnCloseRequest(this);
}

void TcxPopupCalendar::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handling moves the selection first. Key is passed by reference, so if that
    // call sets it to 0, none of the closing keys below apply.
    TcxCustomCalendar::KeyDown(Key, Shift);
    switch (Key) {
    case VK_RETURN:
        // While the month list is open, Enter neither closes the calendar nor reports a date.
        if (!GetMonthList()->IsShown()) {
            HidePopups();
            if (OnDateSelected) OnDateSelected(this);
        }
        break;
    case VK_ESCAPE:
        // Closes without OnDateSelected, which is what sets Escape apart from Enter.
        HidePopups();
        break;
    case VK_UP:
    case VK_DOWN:
        if (Shift == TShiftState{ssAlt}) HidePopups();
        break;
    case VK_F4:
        // Alt+F4 is left alone, since Windows uses it to close the window.
        if (!Shift.Contains(ssAlt)) HidePopups();
        break;
    default:
        break;
    }
}

void TcxPopupCalendar::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomCalendar::MouseMove(Shift, X, Y);
    if (!Shift.Contains(ssLeft) || In(GetClientRect(), TPoint{X, Y}) || GetRepeatTimer()->GetEnabled())
        return;
    // Dragging out of the calendar goes back to the date the edit supplies, or to no date when no
    // handler is set. A press on an arrow is exempt, as its timer is still running.
    const TDateTime D = OnGetEditDate ? OnGetEditDate() : NullDate;
    SetSelectedDateQuiet(D);
    InvalidateGrid();
}

// --- the month list

TMonthListBox::TMonthListBox(TcxCustomCalendar* ACalendar)
    : TcxCustomPopupWindow(ACalendar), FCalendar(ACalendar), FTopDate(NullDate) {
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque});
    SetCaptureFocus(false);
    SetTopMost(true);
    SetAutoFit(false);
    SetFrameStyle(pfkFrame3D);
    FScrollTimer = new TTimer(nullptr);
    FScrollTimer->SetEnabled(false);
    FScrollTimer->SetInterval(cxCalendarRepeatInterval);
    FScrollTimer->SetOnTimer(TNotifyEvent(this, &TMonthListBox::ScrollTick));
}

void TMonthListBox::BeforeDestruction() {
    delete FScrollTimer;
    FScrollTimer = nullptr;
    TcxCustomPopupWindow::BeforeDestruction();
}

TMonthListBox::~TMonthListBox() {
    delete FScrollTimer;
}

void TMonthListBox::CreateParams(TCreateParams& Params) {
    TcxCustomPopupWindow::CreateParams(Params);
    // Windows then saves the screen under the list and restores it on closing, which spares the
    // calendar below a repaint.
    Params.WindowClass.style |= CS_SAVEBITS;
}

TDateTime TMonthListBox::GetItemDate(Integer I) const {
    return CalendarAddMonths(FTopDate, I);
}

void TMonthListBox::CalculatePosition(TPoint& Pos) {
    // Popup has already worked out the place over the title, so the position passed in is
    // replaced.
    Pos = FOrigin;
}

void TMonthListBox::Popup(TWinControl* FocusedControl) {
    GetFont()->Assign(FCalendar->GetFont());
    FItemHeight = FCalendar->GetTitleHeight() - 2;
    const Integer W = 6 * FCalendar->GetCellWidth() + 2, H = cxMonthListItemCount * FItemHeight + 2;
    // Three months before the one on show, unless the list would then
    // reach beyond the years: it always lists seven real months.
    const TDateTime Shown = FCalendar->GetDisplayedMonth();
    const Integer ShownNumber = MonthNumber(Shown);
    // Usually the shown month is the fourth of seven. Near the ends the list shifts instead: March
    // of year 1 is 14, 14 - 3 = 11 is raised to 12, and the list starts at January with index 2
    // highlighted. December 9999 ends up at index 6.
    const Integer TopNumber = std::clamp(ShownNumber - 3, MonthNumber(EncodeDate(1, 1, 1)),
                                         MonthNumber(EncodeDate(9999, 12, 1)) - (cxMonthListItemCount - 1));
    FTopDate = CalendarAddMonths(Shown, TopNumber - ShownNumber);
    const TRect T = FCalendar->GetTitleTextRect();
    const TPoint Centre = FCalendar->ClientToScreen(TPoint{(T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2});
    FOrigin = TPoint{Centre.x - W / 2, Centre.y - H / 2};
    SetBounds(FOrigin.x, FOrigin.y, W, H);
    // The month on show starts highlighted, so releasing the mouse without moving it changes
    // nothing.
    FHighlightedIndex = ShownNumber - TopNumber;
    TcxCustomPopupWindow::Popup(FocusedControl);
    // Repeated after the inherited call, so the list ends up with its own place and size whatever
    // that call did to them.
    SetBounds(FOrigin.x, FOrigin.y, W, H);
}

void TMonthListBox::DoShowed() {
    TcxCustomPopupWindow::DoShowed();
    // The button went down in the calendar, not here. Without the capture, the moves and the
    // release of that same drag would not reach the list, nor would moves outside it.
    SetCapture(GetHandle());
}

void TMonthListBox::ClosePopup(bool Query) {
    // Done before the check for a visible list, so that a hidden list does not hold on to the
    // mouse.
    if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
    if (!IsShown()) return;
    TcxCustomPopupWindow::ClosePopup(Query);
    if (FScrollTimer) FScrollTimer->SetEnabled(false);
    // An index of -1 means the mouse was outside the list, and then the calendar keeps its month.
    // Every other way of closing takes over the highlighted one.
    if (FHighlightedIndex >= 0) FCalendar->SetDisplayedMonth(GetItemDate(FHighlightedIndex));
}

TRect TMonthListBox::ItemRect(Integer I) {
    // The offset of 1 leaves room for the black frame that Paint draws.
    return TRect{1, 1 + I * FItemHeight, GetClientWidth() - 1, 1 + (I + 1) * FItemHeight};
}

void TMonthListBox::PaintItem(Integer I) {
    TcxCanvas* C = GetcxCanvas();
    const bool Hi = I == FHighlightedIndex;
    C->SetFont(GetFont());
    C->GetFont()->SetColor(Hi ? clWindow : clWindowText);
    C->SetBrushColor(Hi ? clWindowText : clWindow);
    C->FillRect(ItemRect(I), Hi ? clWindowText : clWindow);
    C->DrawText(MonthTitle(GetItemDate(I)), ItemRect(I), ctfAlignHCenter | ctfAlignVCenter | ctfSingleLine);
}

void TMonthListBox::Paint() {
    TcxCanvas* C = GetcxCanvas();
    C->FrameRect(GetClientRect(), clBlack);
    for (Integer I = 0; I < cxMonthListItemCount; ++I)
        PaintItem(I);
}

void TMonthListBox::SetHighlightedIndex(Integer Value) {
    if (Value == FHighlightedIndex) return;
    const Integer Old = FHighlightedIndex;
    FHighlightedIndex = Value;
    // Without a window there is nothing to redraw, but the new index is already stored.
    if (!HandleAllocated()) return;
    const TRect OldRect = ItemRect(Old), NewRect = ItemRect(Value);
    // Only the old and the new row are redrawn; -1 stands for no row on either side.
    if (Old >= 0) ::InvalidateRect(GetHandle(), &OldRect, FALSE);
    if (Value >= 0) ::InvalidateRect(GetHandle(), &NewRect, FALSE);
}

void TMonthListBox::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomPopupWindow::MouseMove(Shift, X, Y);
    if (FItemHeight <= 0) return;
    if (In(GetClientRect(), TPoint{X, Y})) {
        FScrollTimer->SetEnabled(false);
        // The last two rows of the client lie below the seventh item's
        // start plus its height: they still mean the seventh month.
        SetHighlightedIndex(std::min(cxMonthListItemCount - 1, Y / FItemHeight));
        return;
    }
    SetHighlightedIndex(-1);
    // Beside the list, at the height of its rows, nothing is highlighted and nothing scrolls.
    if (Y >= 0 && Y < GetClientHeight()) {
        FScrollTimer->SetEnabled(false);
        return;
    }
    // Counts whole items beyond the edge, at most 3. With items of 16 and a client height of 114,
    // Y = 150 is 37 pixels beyond, which gives 2 and a step every 100 ms; Y = -5 gives 0 and 500
    // ms.
    const Integer Distance = std::min(3, (Y < 0 ? -Y : Y - (GetClientHeight() - 1)) / FItemHeight);
    FScrollDirection = Y < 0 ? -1 : 1;
    const UINT Interval = cxMonthListIntervals[Distance];
    // A timer that already runs at this speed is left alone. The direction was stored above, so
    // the next tick follows it anyway.
    if (FScrollTimer->GetEnabled() && FScrollTimer->GetInterval() == Interval) return;
    FScrollTimer->SetInterval(Interval);
    FScrollTimer->SetEnabled(true);
}

void TMonthListBox::ScrollTick(TObject*) {
    // The years end the scrolling: the list never shows a month beyond them.
    const TDateTime Next = CalendarAddMonths(FTopDate, FScrollDirection);
    // CalendarAddMonths gives the same date back when the step would leave the years, so equality
    // means the top is reached.
    if (Next == FTopDate) return;
    // The same test for the last row. From June 9999 the next top would be July, and six months on
    // is beyond 9999, so July comes back unchanged and the list stays where December is last.
    if (FScrollDirection > 0 && CalendarAddMonths(Next, cxMonthListItemCount - 1) == Next) return;
    FTopDate = Next;
    Invalidate();
}

void TMonthListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
    // The release ends the list wherever it happens; ClosePopup decides from the highlight whether
    // a month was chosen.
    ClosePopup(false);
}
