// The date editor: its properties and registration, typed dates and the
// remembered time of day, the DateOnError choices, the calendar's picks and
// the Clear button, and the date item of the registries.
#include "ui/editors/cxDateEdit.h"
#include "TextEditTestSupport.h"
#include "platform/db/DB.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/Windows.h"
#include "ui/data/cxValueType.h"
#include "ui/editframework/cxDateUtils.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/editors/cxEditRepositoryItems.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The fixed day the tests treat as now. A TDateTime counts days in its whole part and the time of
// day in its fraction, so a date and a time are joined by adding them.
const TDateTime Today = EncodeDate(2024, 5, 15);
// 10:30 is 10.5 / 24 = 0.4375, which a double holds exactly, so adding it to a whole date loses
// nothing.
const TDateTime TenThirty = EncodeTime(10, 30, 0, 0);

// Runs each test on a fresh editor under a pinned clock. Changes counts the editor's value
// notifications; a test that checks it resets it first, because setting a value in code may notify
// too.
struct DateEditTest : TTextEditFixture<TcxDateEdit> {
    int Changes = 0;
    void SetUp() override {
        // The clock is pinned before the base creates the editor, so nothing in its setup sees the
        // real time. The time of 14:30 is deliberately not midnight: a test expecting plain Today
        // also proves that the time was dropped.
        SetNowHook([] { return Today + EncodeTime(14, 30, 0, 0); });
        TTextEditFixture<TcxDateEdit>::SetUp();
        Props()->OnEditValueChanged = [this](TObject*) { ++Changes; };
    }
    void TearDown() override {
        TTextEditFixture<TcxDateEdit>::TearDown();
        // The hook goes last, after the base teardown, so the editor's whole life runs under the
        // pinned clock and the next test starts with the real one.
        SetNowHook(nullptr);
    }
    TcxDateEditProperties* Props() { return Edit->GetDateEditProperties(); }
    // Replaces the whole text as the user would and leaves the editor.
    void TypeAndValidate(const char* Text, bool ExpectValid = true) {
        Focus();
        // Selecting everything and deleting it first makes the typed text the whole content;
        // otherwise it would mix with the text of the value set before.
        Edit->SelectAll();
        Key(VK_DELETE);
        Type(Text);
        bool Valid = false;
        try {
            // A refusal may come back as false or as an exception. Valid starts as false, so a
            // throw counts as a refusal and its message is kept for the caller.
            Valid = Edit->ValidateEdit(true);
        } catch (const Exception& E) {
            LastError = E.GetMessage();
        }
        EXPECT_EQ(Valid, ExpectValid) << Text;
    }
    // Message of the last refusal. TypeAndValidate sets it but does not clear it, so a test that
    // checks it must empty it before each attempt.
    AnsiString LastError;
};

TEST(DateEditProperties, DefaultsAndRegistration) {
    TcxDateEditProperties P;
    EXPECT_EQ(P.GetInputKind(), ikRegExpr);
    EXPECT_EQ(P.GetMaskKind(), emkRegExprEx);
    EXPECT_FALSE(P.GetEditMask().empty());
    EXPECT_EQ(P.GetDateOnError(), deNoChange);
    EXPECT_TRUE(P.GetSaveTime());
    EXPECT_TRUE(P.GetShowTime());
    EXPECT_FALSE(P.GetImmediateDropDown());
    EXPECT_FALSE(P.GetPopupSizeable());
    EXPECT_TRUE(P.GetCaseInsensitive());
    EXPECT_TRUE(P.PostsValueAfterPopupClosed());
    EXPECT_TRUE(P.IsEditValueNumeric());
    // The mask kind follows the input kind: ikRegExpr gave emkRegExprEx above, ikMask gives
    // emkStandard, and ikStandard leaves no mask at all.
    P.SetInputKind(ikMask);
    EXPECT_EQ(P.GetMaskKind(), emkStandard);
    P.SetInputKind(ikStandard);
    EXPECT_TRUE(P.GetEditMask().empty());
    TcxDateEdit Probe(nullptr);
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxDateEditProperties::ClassRef());
    // Stops the test here if the class is not registered, because the index is used for the next
    // lookup and a negative one would be out of range.
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "DateEdit|Represents an edit control with a dropdown calendar");
}

// The property tracks whether it was assigned apart from what it holds. Unassigned, it reads as
// the full set and is not stored; once assigned, it is stored even if the set equals that default.
TEST(DateEditProperties, UnassignedDateButtonsReadBothAndAreNotStored) {
    TcxDateEditProperties P;
    EXPECT_EQ(P.GetDateButtons(), cxAllDateButtons);
    EXPECT_FALSE(P.IsDateButtonsStored());
    // Assigning the same set still marks it.
    P.SetDateButtons(cxAllDateButtons);
    EXPECT_TRUE(P.IsDateButtonsStored());
    P.SetDateButtons(TDateButtons{btnToday});
    TcxDateEditProperties Copy, Unset;
    Copy.Assign(&P);
    // Assign carries over both the set and its assigned state, so the copy is stored as well.
    EXPECT_EQ(Copy.GetDateButtons(), TDateButtons{btnToday});
    EXPECT_TRUE(Copy.IsDateButtonsStored());
    // An unassigned source leaves the target's own choice alone.
    Copy.Assign(&Unset);
    EXPECT_EQ(Copy.GetDateButtons(), TDateButtons{btnToday});
    // Asks by property name through the type information, which has to agree with
    // IsDateButtonsStored for streaming to write the right properties.
    EXPECT_TRUE(IsStoredProp(&P, "DateButtons"));
    EXPECT_FALSE(IsStoredProp(&Unset, "DateButtons"));
}

TEST(DateEditProperties, DisplayTextsAndValidity) {
    // This test uses no fixture, so it sets the clock itself and takes the hook off again at its
    // end.
    SetNowHook([] { return Today + EncodeTime(14, 30, 0, 0); });
    TcxDateEditProperties P;
    // Without a mask the display text is the plain short date and time, so it can be compared as a
    // literal.
    P.SetInputKind(ikStandard);
    const TDateTime V = EncodeDate(2024, 3, 7) + TenThirty;
    Variant D;
    P.PrepareDisplayValue(Variant::MakeDate(V), D, false);
    EXPECT_EQ(VarToStr(D), "3/7/2024 10:30:00");
    P.SetShowTime(false);
    P.PrepareDisplayValue(Variant::MakeDate(V), D, false);
    EXPECT_EQ(VarToStr(D), "3/7/2024");
    P.SetShowTime(true);
    // ShowTime is on again, yet passing true as the last argument still gives the date alone: the
    // time appears only when ShowTime is on and that argument is false.
    P.PrepareDisplayValue(Variant::MakeDate(V), D, true);
    EXPECT_EQ(VarToStr(D), "3/7/2024");
    P.PrepareDisplayValue(Null(), D, true);
    EXPECT_EQ(VarToStr(D), "");
    for (const Variant& Bad : {Variant(AnsiString("no date"))}) {
        try {
            // Text that is no date must raise an error here rather than yield an empty display
            // text; reaching the next line is therefore the failure.
            P.PrepareDisplayValue(Bad, D, false);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.GetMessage(), "Could not convert to date");
        }
    }
    Variant S(AnsiString("3/7/2024"));
    EXPECT_TRUE(P.IsEditValueValid(S, false));
    Variant Junk(AnsiString("x"));
    EXPECT_FALSE(P.IsEditValueValid(Junk, false));
    EXPECT_TRUE(P.IsDisplayValueValid(S, true));
    EXPECT_FALSE(P.IsDisplayValueValid(Junk, true));
    // The mask's empty text is Null; deToday turns junk into today.
    EXPECT_TRUE(VarIsNull(P.TextToEditValue("")));
    EXPECT_TRUE(VarIsNull(P.TextToEditValue("x")));
    P.SetDateOnError(deToday);
    // The clock stands at 14:30 but the result equals Today exactly, so the substitute is the bare
    // date.
    EXPECT_EQ(VarToDateTime(P.TextToEditValue("x")), Today);
    SetNowHook(nullptr);
}

// The editor remembers the time of its value because a typed date has none. With SaveTime,
// 1/2/2024 10:30 followed by typing 2/3/2024 gives 2/3/2024 10:30; without it the result is
// 2/3/2024 at midnight.
TEST_F(DateEditTest, ATypedDateKeepsTheRememberedTimeOnlyWithSaveTime) {
    Props()->SetInputKind(ikStandard);
    for (const bool SaveTime : {true, false}) {
        SCOPED_TRACE(SaveTime);
        // Set before the value, so that it is in force when the value arrives. The second pass
        // also shows that the 10:30 from the first pass does not linger.
        Props()->SetSaveTime(SaveTime);
        Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 1, 2) + TenThirty));
        EXPECT_EQ(Edit->GetRememberedTime(), SaveTime ? TenThirty : 0);
        TypeAndValidate("2/3/2024");
        EXPECT_DOUBLE_EQ(Edit->GetDate(), EncodeDate(2024, 2, 3) + (SaveTime ? TenThirty : 0));
        // Validation must leave the remembered time as it was, so a second typed date would get it
        // too.
        EXPECT_DOUBLE_EQ(Edit->GetRememberedTime(), SaveTime ? TenThirty : 0);
    }
}

// Emptying the text removes the date but not a remembered time. A midnight value therefore becomes
// Null, while 1/2/2024 10:30 becomes 0 + 0.4375, day zero at 10:30.
TEST_F(DateEditTest, TheEmptyTextIsNullOrTheRememberedTimeAlone) {
    Props()->SetInputKind(ikStandard);
    Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 1, 2)));
    TypeAndValidate("");
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
    EXPECT_EQ(Edit->GetDate(), NullDate);
    Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 1, 2) + TenThirty));
    // Reset after the value is set in code, so that the count below covers the typing and
    // validation alone.
    Changes = 0;
    TypeAndValidate("");
    EXPECT_DOUBLE_EQ(Edit->GetDate(), TenThirty);
    EXPECT_GE(Changes, 1);
    // Without SaveTime the time goes too.
    Props()->SetSaveTime(false);
    Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 1, 2) + TenThirty));
    TypeAndValidate("");
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
}

TEST_F(DateEditTest, UnparsableTextByDateOnError) {
    const struct {
        TcxInputKind Kind;
        TDateOnError OnError;
        bool Valid;
        bool Null;
    } Cases[] = {{ikStandard, deNoChange, false, false},
                 {ikStandard, deNull, true, true},
                 // Without a mask the empty text is "": today ends as no date.
                 {ikStandard, deToday, true, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Kind << " " << C.OnError);
        Props()->SetInputKind(C.Kind);
        Props()->SetDateOnError(C.OnError);
        // A midnight value leaves no remembered time, so an emptied editor ends as Null and not as
        // a time alone.
        Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 1, 2)));
        LastError.clear();
        // Month 13, day 45 and a letter for the year: the text fits no order of day and month.
        TypeAndValidate("13/45/x", C.Valid);
        if (!C.Valid) {
            EXPECT_EQ(LastError, "Invalid Date");
            // With deNoChange the refusal is raised as an exception and the value from before the
            // typing stays.
            EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 1, 2));
        } else
            EXPECT_EQ(VarIsNull(Edit->GetEditValue()), C.Null);
    }
    // With the classic mask the empty text is not "": today is kept, and the
    // all-blank text is no date.
    Props()->SetInputKind(ikMask);
    Props()->SetDateOnError(deToday);
    const AnsiString Blank = Props()->GetEmptyString();
    // If the mask's empty text were "", the blank case below would only repeat the case without a
    // mask.
    ASSERT_FALSE(Blank.empty());
    for (const AnsiString& Text : {AnsiString("junk"), Blank}) {
        Variant D(Text);
        AnsiString ErrorText;
        bool Error = false;
        // Called directly, without typing, because the mask would not let "junk" through as text.
        // D goes in as the typed text and comes back as the text to show.
        Props()->ValidateDisplayValue(D, ErrorText, Error, Edit);
        EXPECT_FALSE(Error) << Text;
        if (Text == Blank)
            EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
        else {
            AnsiString Expected;
            // The expected text is built with the display routine itself, so the check does not
            // depend on how the mask lays out a date.
            DateToDisplayText(true, Expected, Today);
            EXPECT_EQ(VarToStr(D), Expected);
        }
    }
    Props()->SetInputKind(ikStandard);
    // A handler may accept a text of its own.
    Props()->SetDateOnError(deNoChange);
    // The handler gets the value and the error flag by reference. Replacing the text and clearing
    // the flag turns a refusal into an accepted date, even under deNoChange.
    Props()->OnValidate = [](TObject*, Variant& Value, AnsiString&, bool& Error) {
        Value = Variant(AnsiString("4/5/2024"));
        Error = false;
    };
    TypeAndValidate("junk");
    // "junk" cannot give a date by itself, so 5 April can only come from the handler's text.
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 4, 5));
}

// Separates three states that are easy to confuse: day zero, which is the number 0 and a real
// value; day zero plus a remembered time; and NullDate, which is stored as Null.
TEST_F(DateEditTest, ClearGivesDayZeroAndTheNullDateNull) {
    // A date set in code takes the remembered time, not its own.
    Edit->SetDate(EncodeDate(2024, 1, 2) + TenThirty);
    EXPECT_DOUBLE_EQ(Edit->GetDate(), EncodeDate(2024, 1, 2));
    // Setting the value, unlike SetDate, makes the editor remember its time, so the date set next
    // comes out as 3/4/2024 10:30.
    Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 1, 2) + TenThirty));
    Edit->SetDate(EncodeDate(2024, 3, 4));
    EXPECT_DOUBLE_EQ(Edit->GetDate(), EncodeDate(2024, 3, 4) + TenThirty);
    Edit->Clear();
    // Clear sets day zero and the remembered time is added as for any other date, giving 0.4375.
    // With SaveTime off it gives plain 0, still not Null.
    EXPECT_DOUBLE_EQ(Edit->GetDate(), TenThirty);
    Props()->SetSaveTime(false);
    Edit->Clear();
    EXPECT_DOUBLE_EQ(Edit->GetDate(), 0);
    Edit->SetDate(NullDate);
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
    // Bounds pull a bound value in; no date stays no date.
    Props()->SetMinDate(EncodeDate(2024, 1, 1));
    Props()->SetMaxDate(EncodeDate(2024, 12, 31));
    Edit->SetDate(EncodeDate(2030, 1, 1));
    // SaveTime is off by now, so no time is added and 1/1/2030 comes back as exactly the upper
    // bound.
    Edit->CheckValueBounds();
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 12, 31));
    Edit->SetDate(NullDate);
    Edit->CheckValueBounds();
    EXPECT_EQ(Edit->GetDate(), NullDate);
}

struct DateEditPopupTest : DateEditTest {
    // Opens the drop-down, runs What with the calendar, and lets the posted
    // close run.
    void WithCalendar(const std::function<void(TcxPopupCalendar*)>& What) {
        // The drop-down works through posted messages. The first Pump lets the popup settle before
        // the calendar is used and the second lets it close, so the popup and the value are to be
        // checked after this method returns.
        Focus();
        Edit->DropDown();
        Pump();
        // A failed assertion leaves this helper, not the calling test; it keeps What from running
        // on a calendar that is not shown.
        ASSERT_TRUE(Edit->HasPopupWindow());
        What(Edit->GetCalendar());
        Pump();
    }
    // Clicks the middle of a day's cell. The date must be in the visible grid, since an earlier
    // one would give a negative index.
    void PickCell(TcxPopupCalendar* C, TDateTime D) {
        // The grid runs in weeks of seven days, left to right and then down. If it began on 28
        // April, 20 May would be 22 days on: column 22 % 7 = 1, row 22 / 7 = 3.
        const int I = static_cast<int>(D - C->GetFirstVisibleDate());
        const TRect R = C->GetCellRect(I % 7, I / 7);
        Click(C, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
};

TEST_F(DateEditPopupTest, APickKeepsTheDropDownsTimeAndClosesThePopup) {
    Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 5, 3) + TenThirty));
    WithCalendar([&](TcxPopupCalendar* C) {
        // The calendar works on whole days: the 10:30 of the value does not show here, and the
        // editor adds it back after the pick.
        EXPECT_EQ(C->GetSelectedDate(), EncodeDate(2024, 5, 3));
        EXPECT_EQ(C->GetDisplayedMonth(), EncodeDate(2024, 5, 1));
        EXPECT_EQ(C->GetDateButtons(), cxAllDateButtons);
        PickCell(C, EncodeDate(2024, 5, 20));
    });
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_DOUBLE_EQ(Edit->GetDate(), EncodeDate(2024, 5, 20) + TenThirty);
    EXPECT_TRUE(Edit->GetModifiedAfterEnter());
    // Keys: Page Down then Enter.
    WithCalendar([&](TcxPopupCalendar* C) {
        // Page Down moves one month on with the same day, from 20 May to 20 June, and Enter takes
        // it just as a click does.
        SendMessage(C->GetHandle(), WM_KEYDOWN, VK_NEXT, 0);
        SendMessage(C->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_DOUBLE_EQ(Edit->GetDate(), EncodeDate(2024, 6, 20) + TenThirty);
    // An empty editor opens on today.
    Edit->SetEditValue(Null());
    WithCalendar([&](TcxPopupCalendar* C) {
        EXPECT_EQ(C->GetSelectedDate(), Today);
        // Escape closes without a pick, so today, though selected on opening, must not end up in
        // the empty editor.
        SendMessage(C->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
}

TEST_F(DateEditPopupTest, RepickingTheShownDateChangesNothingAndClearGivesNull) {
    Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 5, 3)));
    // Both the flag and the counter are reset after the value is set, so whatever they show
    // afterwards comes from the pick.
    Edit->SetModifiedFlag(false);
    Changes = 0;
    WithCalendar([&](TcxPopupCalendar* C) { PickCell(C, EncodeDate(2024, 5, 3)); });
    EXPECT_FALSE(Edit->GetModifiedAfterEnter());
    EXPECT_EQ(Changes, 0);
    // The set decides which buttons the calendar shows, so with btnClear alone the Today button is
    // hidden.
    Props()->SetDateButtons(TDateButtons{btnClear});
    WithCalendar([&](TcxPopupCalendar* C) {
        EXPECT_FALSE(C->GetTodayButton()->GetVisible());
        Click(C->GetClearButton(), 5, 5);
    });
    // The calendar's Clear button gives Null, unlike the editor's own Clear method, which gives
    // day zero.
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
    EXPECT_TRUE(Edit->GetModifiedAfterEnter());
}

TEST_F(DateEditPopupTest, AValueBeyondTheYearsOpensOnTodayAndStays) {
    // Values no calendar month can show: far too large or small, not a number, and the nearest
    // misses, one day after 12/31/9999 and one day before 1/1/0001.
    for (const double V : {1e9, -1e9, 1e300, -1e300, std::nan(""), double(EncodeDate(9999, 12, 31) + 1),
                           double(EncodeDate(1, 1, 1) - 1)}) {
        SCOPED_TRACE(V);
        Edit->SetEditValue(Variant::MakeDate(V));
        WithCalendar([&](TcxPopupCalendar* C) {
            EXPECT_EQ(C->GetSelectedDate(), Today);
            EXPECT_EQ(C->GetDisplayedMonth(), EncodeDate(2024, 5, 1));
            // Paints the calendar while the editor still holds the odd value, so drawing is tested
            // as well as opening.
            C->Repaint();
            SendMessage(C->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
        });
        EXPECT_FALSE(Edit->HasPopupWindow());
        const TDateTime After = VarToDateTime(Edit->GetEditValue());
        // Opening and cancelling must not correct the value. NaN is unequal even to itself, so it
        // needs its own test.
        EXPECT_TRUE(After == V || (std::isnan(V) && std::isnan(After))) << After;
    }
}

// Records each value the editor writes and whether its popup was open then.
class TRecordingBinding : public TcxEditDataBinding {
    K_CLASS(TRecordingBinding, TcxEditDataBinding)
public:
    explicit TRecordingBinding(TcxCustomEdit* AEdit) : TcxEditDataBinding(AEdit), FEdit(AEdit) {}
    // Takes the place of the base's write and does not call it, so the value goes no further than
    // the lists. Both lists grow together: entry i of one belongs to entry i of the other.
    void UpdateData(const Variant& Value) override {
        Written.push_back(Value);
        // The cast is unchecked and holds because the only editor that creates this binding here,
        // TRecordingDateEdit, is a date editor.
        OpenWhenWritten.push_back(static_cast<TcxCustomDateEdit*>(FEdit)->HasPopupWindow());
    }
    std::vector<Variant> Written;
    std::vector<bool> OpenWhenWritten;

private:
    TcxCustomEdit* FEdit;
};

class TRecordingDateEdit : public TcxDateEdit {
    K_CLASS(TRecordingDateEdit, TcxDateEdit)
public:
    explicit TRecordingDateEdit(TComponent* AOwner = nullptr) : TcxDateEdit(AOwner) {}
    // Swaps in the recording binding. The unchecked cast in Binding relies on this being the
    // binding the editor got.
    TcxEditDataBinding* CreateDataBinding() override { return new TRecordingBinding(this); }
    TRecordingBinding* Binding() { return static_cast<TRecordingBinding*>(GetDataBinding()); }
};

struct DateEditPostingTest : TTextEditFixture<TRecordingDateEdit> {
    void SetUp() override {
        SetNowHook([] { return Today; });
        TTextEditFixture<TRecordingDateEdit>::SetUp();
    }
    void TearDown() override {
        TTextEditFixture<TRecordingDateEdit>::TearDown();
        SetNowHook(nullptr);
    }
};

// A date picked with ImmediatePost is written once the drop-down has closed,
// not while it closes; without ImmediatePost the pick writes nothing.
TEST_F(DateEditPostingTest, APickIsWrittenAfterTheDropDownClosed) {
    const struct {
        bool ImmediatePost;
        bool Clear;
        size_t Writes;
    } Cases[] = {{true, false, 1}, {true, true, 1}, {false, false, 0}};
    TRecordingBinding* B = Edit->Binding();
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "ImmediatePost " << C.ImmediatePost << " Clear " << C.Clear);
        Edit->GetDateEditProperties()->ImmediatePost = C.ImmediatePost;
        Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 5, 3)));
        // Emptied after the value is set, so that only writes caused by the pick are counted.
        B->Written.clear();
        B->OpenWhenWritten.clear();
        Focus();
        Edit->DropDown();
        Pump();
        ASSERT_TRUE(Edit->HasPopupWindow());
        TcxPopupCalendar* Cal = Edit->GetCalendar();
        if (C.Clear) {
            Click(Cal->GetClearButton(), 5, 5);
        } else {
            // The same cell arithmetic as PickCell, repeated because that helper belongs to
            // another fixture.
            const int I = static_cast<int>(EncodeDate(2024, 5, 20) - Cal->GetFirstVisibleDate());
            const TRect R = Cal->GetCellRect(I % 7, I / 7);
            Click(Cal, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
        }
        // The close, and the write that follows it, are posted, so neither can be checked before
        // the messages have run.
        Pump();
        EXPECT_FALSE(Edit->HasPopupWindow());
        // Stops on a wrong count, because the first entry of both lists is read next.
        ASSERT_EQ(B->Written.size(), C.Writes);
        if (C.Writes) {
            EXPECT_FALSE(B->OpenWhenWritten[0]) << "written after the drop-down closed";
            if (C.Clear)
                EXPECT_TRUE(VarIsNull(B->Written[0]));
            else
                EXPECT_DOUBLE_EQ(VarToDateTime(B->Written[0]), EncodeDate(2024, 5, 20));
        }
    }
}

// A typed date outside MinDate..MaxDate (when they differ) is refused by the
// bounds check; one inside is taken, and equal bounds check nothing.
TEST_F(DateEditTest, TypedDatesOutsideTheBoundsAreRefused) {
    Props()->SetInputKind(ikStandard);
    // The last day itself is allowed: 12/31/2024 passes with that date as Max. In the final row
    // both bounds are 0, so they are equal and 6/15/2025 passes unchecked.
    const struct {
        TDateTime Min, Max;
        const char* Typed;
        bool Valid;
    } Cases[] = {{EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), "6/15/2024", true},
                 {EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), "6/15/2025", false},
                 {EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), "12/31/2023", false},
                 {EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), "12/31/2024", true},
                 {0, 0, "6/15/2025", true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        Props()->SetMinDate(C.Min);
        Props()->SetMaxDate(C.Max);
        // The starting date differs from every typed one, so a change proves the text was taken
        // and no change proves it was refused.
        Edit->SetEditValue(Variant::MakeDate(EncodeDate(2024, 3, 3)));
        LastError = "";
        TypeAndValidate(C.Typed, C.Valid);
        // A message must be there exactly when the date is refused.
        EXPECT_EQ(LastError.empty(), C.Valid) << LastError;
        if (C.Valid)
            EXPECT_NE(Edit->GetDate(), EncodeDate(2024, 3, 3));
        else
            EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 3, 3)) << "the old value stays";
    }
}

// Typed through the date mask key by key, in either order of day and
// month: the text is what was typed, each part keeping its own digits, and
// a text shaped like a date that is none (month 31, day 32, February 30)
// is refused with the editor's message, the old date staying.
TEST_F(DateEditTest, TypedDatesAreTakenOrRefusedAsTyped) {
    // The test relies on the default date mask; under another input kind the typed text would be
    // checked in another way.
    ASSERT_EQ(Props()->GetInputKind(), ikRegExpr);
    const TFormatSettings Saved = FormatSettings;
    // The date order is global, so it is put back however the test ends. The notification makes
    // those who derived something from the settings, such as masks, follow the change back.
    ScopeGuard Restore([&] {
        FormatSettings = Saved;
        NotifyFormatSettingsChanged();
    });
    // NullDate marks the rows that must be refused, as no accepted row stores it.
    const TDateTime Refused = NullDate, Old = EncodeDate(2024, 3, 3);
    // Some texts appear under both orders on purpose: 3/1/2026 is 1 March as M/d and 3 January as
    // d/M. 2/29 is refused for 2026 but taken for the leap year 2024, and "2/3/" lacks its year.
    const struct {
        const char* Order;
        const char* Typed;
        TDateTime Stored;
    } Cases[] = {{"M/d/yyyy", "31/31/2026", Refused},
                 {"M/d/yyyy", "13/1/2026", Refused},
                 {"M/d/yyyy", "1/32/2026", Refused},
                 {"M/d/yyyy", "2/30/2026", Refused},
                 {"M/d/yyyy", "2/29/2026", Refused},
                 {"M/d/yyyy", "0/5/2026", Refused},
                 {"M/d/yyyy", "4/0/2026", Refused},
                 {"M/d/yyyy", "2/3/", Refused},
                 {"M/d/yyyy", "2/29/2024", EncodeDate(2024, 2, 29)},
                 {"M/d/yyyy", "12/31/2026", EncodeDate(2026, 12, 31)},
                 {"M/d/yyyy", "3/1/2026", EncodeDate(2026, 3, 1)},
                 {"M/d/yyyy", "03/09/2026", EncodeDate(2026, 3, 9)},
                 {"d/M/yyyy", "31/31/2026", Refused},
                 {"d/M/yyyy", "1/13/2026", Refused},
                 {"d/M/yyyy", "30/2/2026", Refused},
                 {"d/M/yyyy", "32/1/2026", Refused},
                 {"d/M/yyyy", "31/12/2026", EncodeDate(2026, 12, 31)},
                 {"d/M/yyyy", "3/1/2026", EncodeDate(2026, 1, 3)}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Order << " " << C.Typed);
        if (ShortDateFormat != C.Order) {
            ShortDateFormat = C.Order;
            // Needed after each change of the order, or the editor would go on using the mask for
            // the previous one.
            NotifyFormatSettingsChanged();
        }
        Edit->SetEditValue(Variant::MakeDate(Old));
        // The steps of TypeAndValidate written out, because the text has to be read between the
        // typing and the validation.
        Focus();
        Edit->SelectAll();
        Key(VK_DELETE);
        Type(C.Typed);
        EXPECT_EQ(Text(), C.Typed) << "the mask moved no digit";
        LastError.clear();
        bool Valid = false;
        try {
            Valid = Edit->ValidateEdit(true);
        } catch (const Exception& E) {
            LastError = E.GetMessage();
        }
        if (C.Stored == Refused) {
            EXPECT_FALSE(Valid);
            EXPECT_EQ(LastError, "Invalid Date");
            EXPECT_EQ(Edit->GetDate(), Old);
        } else {
            EXPECT_TRUE(Valid) << LastError;
            EXPECT_EQ(Edit->GetDate(), C.Stored);
        }
    }
}

TEST(DateEditRegistries, DateValuesAndFieldsGetTheDateItem) {
    TcxEditRepositoryItem* ByType =
        GetEditRepositoryItemsRegistry()->GetItemByValueTypeClass(cxValueTypeClass<TcxDateTimeValueType>());
    // Separates a missing registration from a wrong one, as the cast below gives null for both.
    ASSERT_NE(ByType, nullptr);
    EXPECT_TRUE(dynamic_cast<TcxEditRepositoryDateItem*>(ByType));
    EXPECT_TRUE(
        dynamic_cast<TcxEditRepositoryDateItem*>(GetEditRepositoryItemsRegistry()->GetItemByValueTypeClass(
            cxValueTypeClass<TcxSQLTimeStampValueType>())));
    for (const TFieldType T : {ftDate, ftDateTime, ftTimeStamp}) {
        TcxEditRepositoryItem* Item = GetDBEditRepositoryItemsRegistry()->GetItemByFieldType(T);
        ASSERT_NE(Item, nullptr);
        EXPECT_TRUE(dynamic_cast<TcxEditRepositoryDateItem*>(Item)) << T;
        // The item must also supply date properties, since those determine which editor is used.
        EXPECT_TRUE(dynamic_cast<TcxDateEditProperties*>(Item->GetProperties())) << T;
    }
    // Neighbours keep theirs.
    EXPECT_FALSE(dynamic_cast<TcxEditRepositoryDateItem*>(
        GetDBEditRepositoryItemsRegistry()->GetItemByFieldType(ftTime)));
    EXPECT_FALSE(dynamic_cast<TcxEditRepositoryDateItem*>(
        GetDBEditRepositoryItemsRegistry()->GetItemByFieldType(ftString)));
}

} // namespace
