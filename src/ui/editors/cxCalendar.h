// The month calendar of the date editor's drop-down: a title with the month
// and year between two arrows, a row of week-day letters, six weeks of days
// and a bar with the Today and Clear buttons. Clicking the title opens a
// list of seven months to pick from by dragging.
//
// The grid arithmetic is kept in free functions so that it can be checked
// without a window.
#pragma once

#include "platform/rtl/Set.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxCustomPopupWindow.h"
#include "ui/foundation/cxMouseTracking.h"

#include <functional>

class TTimer;
class TcxButton;
class TcxCustomEdit;
class TMonthListBox;

enum TDateButton { btnClear, btnToday };
K_ENUM_INFO(TDateButton, btnClear, btnToday)
using TDateButtons = TSet<TDateButton, 2>;
inline const TDateButtons cxAllDateButtons{btnClear, btnToday};

extern const TResStringRec cxSDateTodayButton, cxSDateClearButton;

// The column (0..6) of a date in a grid whose weeks start on AFirstWeekDay
// (0 = Sunday .. 6 = Saturday).
Integer CalendarColumnOfDate(TDateTime ADate, Integer AFirstWeekDay);
// The date of the first grid cell when the month of AMonth is on show: the
// grid always begins with at least one day of the month before.
TDateTime CalendarFirstVisibleDate(TDateTime AMonth, Integer AFirstWeekDay);
// The first day of the month of a date.
TDateTime CalendarMonthStart(TDateTime ADate);
// The last day of the month of a date.
TDateTime CalendarMonthEnd(TDateTime ADate);
// Whether a date lies in the years the calendar shows (1 to 9999).
bool CalendarCanShow(TDateTime ADate);
// The same day ADelta months on, clamped to that month's length.
TDateTime CalendarAddMonths(TDateTime ADate, Integer ADelta);
// The letter shown for a week-day name: the last character for fonts of the
// simplified or traditional Chinese and Arabic character sets (the default
// set resolved to the system's), else the first.
AnsiString CalendarWeekDayLetter(const AnsiString& AName, Byte ACharset);

class TcxCustomCalendar : public TcxControl, public IcxMouseTrackingCaller {
    K_CLASS(TcxCustomCalendar, TcxControl)
public:
    explicit TcxCustomCalendar(TComponent* AOwner = nullptr);
    ~TcxCustomCalendar() override;
    void BeforeDestruction() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    // IcxMouseTrackingCaller: the mouse left without the window saying so.
    void MouseLeave() override;

    // --- the calendar's own operations, in slot order
    virtual void CalculateLayout();
    virtual Integer GetButtonTopOffset();
    virtual TDateTime GetLastDateOfMonth();
    virtual TPoint GetButtonMargins();
    virtual TDateTime GetFirstVisibleDate();
    virtual TDateTime GetLastVisibleDate();
    virtual TSize GetCalendarSize();
    virtual void HidePopups();
    virtual TDateTime GetDateAtPoint(TPoint P);
    virtual void SetDisplayedMonth(TDateTime ADate);
    virtual void SetSelectedDate(TDateTime ADate);

    void SetDateButtons(TDateButtons Value);
    void SetFlatLook(bool Value);
    void UpdateSize();
    void UpdateHotPart(TPoint P);
    // Kind 0 the month before, 1 the month after; stops at the year limits.
    void StepMonth(Integer AKind);

    TDateTime GetSelectedDate() const { return FSelectedDate; }
    TDateTime GetDisplayedMonth() const { return FDisplayedMonth; }
    TDateButtons GetDateButtons() const { return FDateButtons; }
    bool GetFlatLook() const { return FFlatLook; }
    Integer GetHotPart() const { return FHotPart; }
    Integer GetCellWidth() const { return FCellWidth; }
    Integer GetCellHeight() const { return FCellHeight; }
    Integer GetSideWidth() const { return FSideWidth; }
    Integer GetTitleHeight() const { return FTitleHeight; }
    Integer GetWeekDayRowHeight() const { return FWeekDayRowHeight; }
    Integer GetButtonWidth() const { return FButtonWidth; }
    Integer GetButtonHeight() const { return FButtonHeight; }
    Integer GetButtonBarHeight() const { return FButtonBarHeight; }
    Integer GetCalendarWidth() const { return FCalendarWidth; }
    const TRect& GetPrevArrowRect() const { return FPrevArrowRect; }
    const TRect& GetNextArrowRect() const { return FNextArrowRect; }
    const TRect& GetTitleRect() const { return FTitleRect; }
    const TRect& GetDaysRect() const { return FDaysRect; }
    // The title text's area (the title less the frame margin).
    TRect GetTitleTextRect() const;
    // The rectangle of the day cell in column C, row R.
    TRect GetCellRect(Integer C, Integer R) const;
    TTimer* GetRepeatTimer() const { return FRepeatTimer; }
    TMonthListBox* GetMonthList() const { return FMonthList; }
    TcxButton* GetTodayButton() const { return FTodayButton; }
    TcxButton* GetClearButton() const { return FClearButton; }

    TNotifyEvent OnDateSelected;

protected:
    void Paint() override;
    bool HasBackground() override;
    void InitControl() override;
    bool CanResize(int& NewWidth, int& NewHeight) override;
    void FontChanged() override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool AnyButtonVisible() const { return !FDateButtons.Empty(); }
    // The grid's days, without the week-day row and the side margins.
    TRect GetGridRect() const;
    void InvalidateGrid();
    Integer FirstWeekDay();
    // Takes a date without showing its month.
    void SetSelectedDateQuiet(TDateTime ADate) { FSelectedDate = ADate; }

private:
    void PlaceButtons();
    void CalculateRects();
    void RepeatTimerTick(TObject* Sender);
    void TodayClick(TObject* Sender);
    void ClearClick(TObject* Sender);
    void ButtonPressed(TDateTime ADate);
    void PaintArrows(TcxCanvas* C);
    void PaintTitle(TcxCanvas* C);
    void PaintWeekDays(TcxCanvas* C);
    void PaintDays(TcxCanvas* C);

    TDateTime FSelectedDate;
    TDateTime FDisplayedMonth;
    TDateButtons FDateButtons;
    bool FFlatLook = true;
    Integer FHotPart = 0;
    Integer FCellWidth = 0, FSideWidth = 0, FCellHeight = 0, FTitleHeight = 0, FWeekDayRowHeight = 0;
    Integer FButtonWidth = 0, FButtonHeight = 0, FButtonTopOffset = 0, FButtonBarHeight = 0,
            FCalendarWidth = 0;
    TRect FPrevArrowRect{}, FNextArrowRect{}, FTitleRect{}, FHeaderRect{}, FDaysRect{};
    TTimer* FRepeatTimer = nullptr;
    TMonthListBox* FMonthList = nullptr;
    TcxButton* FTodayButton = nullptr;
    TcxButton* FClearButton = nullptr;
    // Which arrow the repeat timer steps for: 0 previous, 1 next.
    Integer FRepeatKind = -1;
};

class TcxPopupCalendar : public TcxCustomCalendar {
    K_CLASS(TcxPopupCalendar, TcxCustomCalendar)
public:
    explicit TcxPopupCalendar(TComponent* AOwner = nullptr) : TcxCustomCalendar(AOwner) {}
    void HidePopups() override;

    TcxCustomEdit* GetOwnerEdit() const { return FOwnerEdit; }
    void SetOwnerEdit(TcxCustomEdit* Value) { FOwnerEdit = Value; }
    // The editor's current date, asked when a drag leaves the calendar.
    std::function<TDateTime()> OnGetEditDate;
    TNotifyEvent OnCloseRequest;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    TcxCustomEdit* FOwnerEdit = nullptr;
};

// The month list: seven months around the calendar's, scrolled by holding
// the mouse above or below it, the faster the further away.
class TMonthListBox : public TcxCustomPopupWindow {
    K_CLASS(TMonthListBox, TcxCustomPopupWindow)
public:
    explicit TMonthListBox(TcxCustomCalendar* ACalendar);
    ~TMonthListBox() override;
    void BeforeDestruction() override;

    void CalculatePosition(TPoint& Pos) override;
    void Popup(TWinControl* FocusedControl) override;
    void ClosePopup(bool Query) override;
    void DoShowed() override;

    TDateTime GetTopDate() const { return FTopDate; }
    Integer GetHighlightedIndex() const { return FHighlightedIndex; }
    Integer GetScrollDirection() const { return FScrollDirection; }
    Integer GetItemHeight() const { return FItemHeight; }
    TTimer* GetScrollTimer() const { return FScrollTimer; }
    // The date of item I (0..6).
    TDateTime GetItemDate(Integer I) const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void SetHighlightedIndex(Integer Value);
    void ScrollTick(TObject* Sender);
    void PaintItem(Integer I);
    TRect ItemRect(Integer I);

    TcxCustomCalendar* FCalendar;
    TDateTime FTopDate;
    Integer FHighlightedIndex = 3;
    Integer FScrollDirection = 1;
    Integer FItemHeight = 0;
    TPoint FOrigin{};
    TTimer* FScrollTimer = nullptr;
};
