// The time editor: the format table and the 12-hour masks that follow the
// locale's designators, the seconds read from the text, steps of the field
// under the caret (refused beyond the day, the designator toggling), the
// date part kept through time changes, typed hours refused out of range and
// values that cannot be read shown as an empty value.
#include "ui/editors/cxTimeEdit.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/editors/cxEditRepositoryItems.h"

#include "OutsideTool.h"
#include "TextEditTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// Checks a time editor from three sides: the properties on their own, the editor driven by
// messages or handler calls, and a bulk comparison with an outside script. Show puts a time into
// the editor, focuses it and sets the caret; Step or TypeKeys then acts at that caret, and the
// test reads back the text, the edit value or the selection. Time values are fractions of a day,
// so their whole part is the date the editor has to keep. The format settings are global, so a
// test that changes them must put them back.
struct TimeEditTest : TTextEditFixture<TcxTimeEdit> {
    TcxCustomTimeEditProperties* Props() { return Edit->GetProperties(); }
    // Each character goes out as key down, character and key up, as from a keyboard. The key
    // messages carry the upper-case code because the virtual key codes of letters and digits equal
    // those characters.
    void TypeKeys(const char* Text) {
        for (const char* C = Text; *C; ++C) {
            SendMessage(Inner, WM_KEYDOWN, static_cast<WPARAM>(toupper(static_cast<unsigned char>(*C))), 0);
            SendMessage(Inner, WM_CHAR, static_cast<BYTE>(*C), 0);
            SendMessage(Inner, WM_KEYUP, static_cast<WPARAM>(toupper(static_cast<unsigned char>(*C))), 0);
        }
        Pump();
    }
    // Calls the editor's key handlers directly, with no shift keys. Key is set again before the
    // key-up call, so a handler that changes its argument in the first call does not alter the key
    // the second one sees.
    void Step(Word K) {
        Word Key = K;
        Edit->DoEditKeyDown(Key, TShiftState());
        Key = K;
        Edit->DoEditKeyUp(Key, TShiftState());
        Pump();
    }
    // The focused editor showing Time, the caret at Caret.
    void Show(TDateTime Time, int Caret) {
        // The caret is set last, so neither the new text nor taking the focus can move it
        // afterwards.
        Edit->SetTime(Time);
        Focus();
        Edit->SetSelection(Caret, 0);
        Pump();
    }
};

// Turns a clock time into the fraction of a day that a TDateTime holds: 19:30:00 is 70200 seconds,
// and 70200 / 86400.0 is 0.8125. The sum is an int, so with an integer divisor any time below 24
// hours would come out as 0.
TDateTime Hms(int H, int M, int S) {
    return (H * 3600 + M * 60 + S) / 86400.0;
}

TEST(TimeEditProperties, RegisteredWithTheFormatTableAndDefaults) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxTimeEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "TimeEdit|Represents an editor displaying time values");
    const struct {
        TcxTimeEditTimeFormat Format;
        bool H24;
        const char *Display, *Mask;
    } Cases[] = {{tfHourMinSec, false, "hh:nn:ss ampm", "00:00:00 LL;1;0"},
                 {tfHourMinSec, true, "hh:nn:ss", "00:00:00;1;0"},
                 {tfHourMin, false, "hh:nn ampm", "00:00 LL;1;0"},
                 {tfHourMin, true, "hh:nn", "00:00;1;0"},
                 {tfHour, false, "hh ampm", "00 LL;1;0"},
                 {tfHour, true, "hh", "00;1;0"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Display);
        // The masks are made from the locale: the default designators are two letters after a blank.
        EXPECT_EQ(GetTimeEditFormat(C.Format, C.H24).DisplayFormat, C.Display);
        // LL marks the two designator positions in the table and is turned into cc here: 00:00
        // LL;1;0 becomes 00:00 cc;1;0. The 24-hour rows hold no LL; find would return npos for
        // them and replace would throw.
        AnsiString Expected = C.Mask;
        if (!C.H24) Expected.replace(Expected.find("LL"), 2, "cc");
        EXPECT_EQ(GetTimeEditFormat(C.Format, C.H24).EditMask, Expected);
    }
    // Index 0 is half a day, 12 * 3600 = 43200 seconds, followed by an hour, a minute and a
    // second.
    const int Steps[] = {43200, 3600, 60, 1};
    for (int P = 0; P < 4; ++P)
        EXPECT_EQ(GetTimeEditStepSize(P), Steps[P]);
    TcxTimeEditProperties P;
    EXPECT_EQ(P.GetMaxValue(), 86399);
    EXPECT_EQ(P.GetMinValue(), 0);
    EXPECT_FALSE(P.IsEditValueNumeric());
    EXPECT_EQ(P.CanUseDefaultDisplayFormat(), 3);
    EXPECT_EQ(P.GetEditMask(), GetTimeEditFormat(tfHourMinSec, true).EditMask);
    P.SetUse24HourFormat(false);
    P.SetTimeFormat(tfHourMin);
    EXPECT_EQ(P.GetEditMask(), GetTimeEditFormat(tfHourMin, false).EditMask);
    // P now differs from a new object in both settings, so one that Assign missed would show up in
    // Copy.
    TcxTimeEditProperties Copy;
    Copy.Assign(&P);
    EXPECT_FALSE(Copy.GetUse24HourFormat());
    EXPECT_EQ(Copy.GetTimeFormat(), tfHourMin);
}

TEST(TimeEditProperties, AThreeLetterAfternoonDesignatorGivesThreeMaskPositions) {
    const AnsiString SavedAM = TimeAMString, SavedPM = TimePMString;
    // The designators are globals that other tests read, and the guard puts them back however the
    // test ends. It captures the saved strings by reference, so they have to be declared before it
    // and outlive it.
    ScopeGuard Restore([&] {
        TimeAMString = SavedAM;
        TimePMString = SavedPM;
        NotifyFormatSettingsChanged();
    });
    TcxTimeEditProperties P;
    P.SetUse24HourFormat(false);
    // The strings have four and three letters, so the expected ccc shows that the length of
    // TimePMString sets the number of mask positions. P was made earlier, which proves that the
    // notice reaches existing objects too.
    TimeAMString = "vorm";
    TimePMString = "nmi";
    NotifyFormatSettingsChanged();
    EXPECT_EQ(GetTimeEditFormat(tfHourMinSec, false).EditMask, "00:00:00 ccc;1;0");
    EXPECT_EQ(GetTimeEditFormat(tfHour, false).EditMask, "00 ccc;1;0");
    EXPECT_EQ(P.GetEditMask(), "00:00:00 ccc;1;0") << "the properties re-apply the mask";
}

TEST(TimeEditProperties, DisplayTextsAndTheConversionError) {
    TcxTimeEditProperties P;
    P.SetTimeFormat(tfHourMin);
    // 2.75 is 18:00 on day 2, as 0.75 * 24 = 18, and only the time shows. The focus matters just
    // for values without a readable time: nothing is shown without it, 00:00 with it. 1e300 is a
    // number, but no date can hold it, so it is treated like unreadable text.
    const struct {
        Variant Value;
        bool Focused;
        const char* Shown;
    } Cases[] = {{VarFromDateTime(2.75), false, "18:00"},
                 {VarFromDateTime(2.75), true, "18:00"},
                 {Null(), false, ""},
                 {Null(), true, "00:00"},
                 {Variant(AnsiString("7:05")), false, "07:05"},
                 // Unreadable values show as Null does, never as the current time.
                 {Variant(AnsiString("not a time")), false, ""},
                 {Variant(AnsiString("not a time")), true, "00:00"},
                 {Variant(1e300), false, ""}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(VarToStr(C.Value));
        Variant D;
        P.PrepareDisplayValue(C.Value, D, C.Focused);
        EXPECT_EQ(VarToStr(D), C.Shown);
    }
    Variant D;
    // An array raises EConvertError instead of showing as empty like unreadable text. ADD_FAILURE
    // is reached only when nothing was thrown.
    try {
        P.PrepareDisplayValue(VarArrayOf({Variant(1)}), D, false);
        ADD_FAILURE() << "an array is no time";
    } catch (const EConvertError& E) {
        EXPECT_STREQ(E.what(), "Could not convert to time");
    }
    Variant Text(AnsiString("25:99"));
    AnsiString Error;
    bool Failed = false;
    P.ValidateDisplayValue(Text, Error, Failed, nullptr);
    EXPECT_TRUE(Failed);
    EXPECT_EQ(Error, "Could not convert to time");
}

TEST(TimeEditProperties, UnfocusedTextsBoundAndUnbound) {
    TcxTimeEditProperties P;
    P.SetTimeFormat(tfHourMin);
    TcxCustomDBEditDefaultValuesProvider Bound;
    // The bound rows take their text from the platform's own functions, so they hold in any
    // locale. Unbound, the whole part decides: 2.75 has day 2 and shows it, while 0.75 has day 0
    // and falls back to 18:00 even with ShowDate on.
    const struct {
        bool DataBound, ShowDate;
        TDateTime Value;
        AnsiString Shown;
    } Cases[] = {
        // Bound: the platform's texts, the date only when asked for.
        {true, false, 2.75, TimeToStr(2.75)},
        {true, true, 2.75, DateTimeToStr(2.75)},
        // Unbound: the date only when there is one; otherwise the editor's own format.
        {false, true, 2.75, DateTimeToStr(2.75)},
        {false, true, 0.75, "18:00"},
        {false, false, 2.75, "18:00"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.DataBound << C.ShowDate << " " << C.Value);
        P.SetDefaultValuesProvider(C.DataBound ? &Bound : nullptr);
        P.SetShowDate(C.ShowDate);
        Variant D;
        P.PrepareDisplayValue(VarFromDateTime(C.Value), D, false);
        EXPECT_EQ(VarToStr(D), TrimRight(C.Shown));
        P.PrepareDisplayValue(VarFromDateTime(C.Value), D, true);
        EXPECT_EQ(VarToStr(D), "18:00") << "focused: always the editor's own format";
    }
    // Bound is declared after P and so is destroyed before it. Dropping the provider here keeps P
    // from holding a pointer to an object that is gone.
    P.SetDefaultValuesProvider(nullptr);
}

TEST_F(TimeEditTest, TheSecondsOfTheTextInEitherHourForm) {
    // The seconds come from the shown text, so a field the format leaves out is lost: 13:45 in an
    // hour-only form gives 13 * 3600 = 46800. In the 12-hour form the designator has to be counted
    // in: 07:30 PM is 70200, and 12 PM is 43200, not 0.
    const struct {
        TcxTimeEditTimeFormat Format;
        bool H24;
        TDateTime Time;
        double Seconds;
    } Cases[] = {{tfHourMin, false, Hms(19, 30, 0), 70200},
                 {tfHourMinSec, false, Hms(0, 0, 5), 5},
                 {tfHourMinSec, true, Hms(23, 59, 59), 86399},
                 {tfHour, true, Hms(13, 45, 0), 13 * 3600},
                 {tfHour, false, Hms(12, 0, 0), 43200}};
    Focus();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Seconds);
        Props()->SetTimeFormat(C.Format);
        Props()->SetUse24HourFormat(C.H24);
        Edit->SetTime(C.Time);
        Pump();
        EXPECT_DOUBLE_EQ(Edit->GetValue().AsDouble(), C.Seconds);
    }
    Props()->SetTimeFormat(tfHourMin);
    Props()->SetUse24HourFormat(false);
    Edit->SetTime(Hms(19, 30, 0));
    Pump();
    EXPECT_EQ(Text(), "07:30 PM");
}

TEST_F(TimeEditTest, TheDatePartIsKeptAndABaseDateBeforeZeroSubtracts) {
    Props()->SetTimeFormat(tfHourMin);
    Edit->SetEditValue(VarFromDateTime(2.75));
    EXPECT_EQ(Text(), "18:00");
    EXPECT_DOUBLE_EQ(Edit->GetTime(), 0.75);
    Edit->SetTime(0.25);
    EXPECT_DOUBLE_EQ(Edit->GetEditValue().AsDouble(), 2.25);
    // Before day zero the size of the fraction is still the time of day: -3.5 is day -3 at noon.
    // Setting 06:00 must therefore subtract, -3 - 0.25 = -3.25; adding would give -2.75, which is
    // 18:00 on day -2.
    Edit->SetEditValue(VarFromDateTime(-3.5));
    Edit->SetTime(0.25);
    EXPECT_DOUBLE_EQ(Edit->GetEditValue().AsDouble(), -3.25);
    EXPECT_DOUBLE_EQ(Edit->GetDatePart(), -3);
    Edit->SetEditValue(Null());
    EXPECT_DOUBLE_EQ(Edit->GetDatePart(), 0);
    // Clearing clears the time only.
    Edit->SetEditValue(VarFromDateTime(2.75));
    Edit->Clear();
    EXPECT_DOUBLE_EQ(Edit->GetEditValue().AsDouble(), 2);
    EXPECT_EQ(Text(), "00:00");
}

TEST_F(TimeEditTest, AnEmptyValueShowsNoMaskBlanksInEitherHourForm) {
    for (bool H24 : {true, false}) {
        SCOPED_TRACE(H24);
        Props()->SetUse24HourFormat(H24);
        Edit->SetEditValue(Null());
        Pump();
        EXPECT_EQ(Text(), "");
        Edit->SetTime(0.5);
        Pump();
        EXPECT_EQ(Text(), H24 ? "12:00:00" : "12:00:00 PM");
    }
}

TEST_F(TimeEditTest, AnHourOutOfRangeIsRefusedAtTheSecondDigit) {
    Show(0, 0);
    TypeKeys("2");
    EXPECT_EQ(Text(), "20:00:00");
    TypeKeys("5");
    EXPECT_EQ(Text(), "20:00:00") << "25 is no hour";
    // Each key is judged by the field it would make out of 10:00:00. In the 24-hour form a 3 at 0
    // gives hour 30 and fails, while at 1 it gives 13 and passes; in the 12-hour form 13 fails,
    // and so does 00.
    const struct {
        bool H24;
        int SelStart;
        char Key;
        bool Valid;
    } Cases[] = {{true, 0, '3', false},  {true, 1, '3', true},  {false, 0, '0', false}, {false, 1, '0', true},
                 {false, 1, '3', false}, {false, 0, '1', true}, {true, 3, '6', false},  {true, 3, '5', true},
                 {true, 0, 'x', false},  {true, 6, '9', false}, {true, 4, '9', true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.H24 << " at " << C.SelStart << " " << C.Key);
        Props()->SetUse24HourFormat(C.H24);
        Edit->SetTime(Hms(10, 0, 0));
        Pump();
        Edit->SetSelection(C.SelStart, 0);
        EXPECT_EQ(Edit->IsValidChar(C.Key), C.Valid);
    }
}

// The last hour of each form is typed through the keys; the one past it is not.
TEST_F(TimeEditTest, TheLastHourOfEitherFormIsTypedAndTheNextRefused) {
    // The 12-hour rows start at hour 1, whose text is 01, as hour 0 would show as 12. Typing 13
    // there passes through 11, since the 1 replaces the tens digit, and the refused 3 leaves 11.
    // In the 24-hour form 24 stops at 20 in the same way.
    const struct {
        bool H24;
        int Hour;
        const char* Keys;
        int Shown; // the hour in the text afterwards
    } Cases[] = {{true, 0, "23", 23}, {true, 0, "24", 20}, {true, 0, "19", 19}, {true, 0, "20", 20},
                 {false, 1, "12", 12}, {false, 1, "13", 11}, {false, 1, "11", 11}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.H24 << " " << C.Keys);
        Props()->SetUse24HourFormat(C.H24);
        Show(Hms(C.Hour, 0, 0), 0);
        TypeKeys(C.Keys);
        EXPECT_EQ(std::stoi(std::string(Text()).substr(0, 2)), C.Shown) << Text();
    }
}

TEST_F(TimeEditTest, StepsOfTheFieldUnderTheCaret) {
    // The caret picks the field: 0 and 1 the hour, 4 the minutes, 7 the seconds. A step that would
    // leave the day is refused whole and not cut to the limit: 23:30 plus an hour stays 23:30:00.
    // Page Up moves the minutes by ten, but the hour only by one.
    const struct {
        TDateTime Start;
        int Caret;
        Word Key;
        const char* Shown;
    } Cases[] = {{Hms(23, 30, 0), 1, VK_UP, "23:30:00"},  // past the day: refused
                 {Hms(0, 30, 0), 1, VK_DOWN, "00:30:00"}, // before the day: refused
                 {Hms(1, 0, 0), 1, VK_DOWN, "00:00:00"},  // onto the day's first second: taken
                 {Hms(23, 59, 58), 7, VK_UP, "23:59:59"}, // onto its last: taken
                 {Hms(10, 30, 0), 1, VK_UP, "11:30:00"},   {Hms(10, 30, 0), 4, VK_DOWN, "10:29:00"},
                 {Hms(10, 30, 0), 7, VK_UP, "10:30:01"},   {Hms(10, 30, 0), 4, VK_PRIOR, "10:40:00"},
                 {Hms(10, 30, 0), 0, VK_PRIOR, "11:30:00"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Shown);
        Show(C.Start, C.Caret);
        Step(C.Key);
        EXPECT_EQ(Text(), C.Shown);
    }
    Show(Hms(10, 30, 0), 4);
    Step(VK_UP);
    EXPECT_EQ(Edit->GetSelStart(), 4) << "the stepped field stays selected";
    EXPECT_EQ(Edit->GetSelLength(), 1);
}

TEST_F(TimeEditTest, TheDesignatorTogglesInEitherDirection) {
    Props()->SetTimeFormat(tfHourMin);
    Props()->SetUse24HourFormat(false);
    // Unlike an hour step, a designator step wraps: 21:15 plus 12 hours would pass the end of the
    // day, yet Up gives 09:15 AM, the same as Down.
    const struct {
        TDateTime Start;
        Word Key;
        const char* Shown;
    } Cases[] = {{Hms(9, 15, 0), VK_UP, "09:15 PM"},
                 {Hms(9, 15, 0), VK_DOWN, "09:15 PM"},
                 {Hms(21, 15, 0), VK_UP, "09:15 AM"},
                 {Hms(21, 15, 0), VK_DOWN, "09:15 AM"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Shown);
        Show(C.Start, 7);
        ASSERT_EQ(Edit->GetCursorPart(), cxtpDesignator);
        Step(C.Key);
        EXPECT_EQ(Text(), C.Shown);
    }
    EXPECT_FALSE(Edit->IsValidChar('A')) << "the designator is only stepped";
}

TEST_F(TimeEditTest, BackspaceAndDeleteLeaveTheDesignator) {
    Props()->SetTimeFormat(tfHourMin);
    Props()->SetUse24HourFormat(false);
    Show((21 * 60 + 15) / 1440.0, 7);
    ASSERT_EQ(Text(), "09:15 PM");
    ASSERT_EQ(Edit->GetCursorPart(), cxtpDesignator);
    const int Before = Edit->GetSelStart();
    // Backspace reaches a window both as a key and as a character, and either could delete, so
    // both are sent.
    SendMessage(Inner, WM_KEYDOWN, VK_BACK, 0);
    SendMessage(Inner, WM_CHAR, '\b', 0);
    SendMessage(Inner, WM_KEYUP, VK_BACK, 0);
    Pump();
    EXPECT_EQ(Text(), "09:15 PM") << "Backspace moves left instead";
    EXPECT_LT(Edit->GetSelStart(), Before);
    Edit->SetSelection(6, 0);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), "09:15 PM") << "Delete is ignored there";
}

TEST_F(TimeEditTest, TheCaretPartFollowsTheDisplayFormat) {
    const struct {
        int Caret;
        int Part;
    } Cases[] = {{0, cxtpHour},   {1, cxtpHour},   {3, cxtpMinute},
                 {4, cxtpMinute}, {6, cxtpSecond}, {7, cxtpSecond}};
    Show(Hms(1, 2, 3), 0);
    for (const auto& C : Cases) {
        // The mask selects the character at the caret.
        Edit->SetSelection(C.Caret, 0);
        SCOPED_TRACE(C.Caret);
        ASSERT_EQ(Edit->GetSelLength(), 1);
        EXPECT_EQ(Edit->GetCursorPart(), C.Part);
    }
}

TEST_F(TimeEditTest, ChangedPropertiesPutTheCaretAtTheEnd) {
    Show(Hms(10, 30, 0), 1);
    ASSERT_LT(Edit->GetSelStart(), 2);
    Props()->SetShowDate(true);
    Pump();
    // Start plus length is the end of the selection, 8 for the eight characters of 10:30:00,
    // whether or not the mask selects the last one.
    EXPECT_EQ(Edit->GetSelStart() + Edit->GetSelLength(), 8);
    EXPECT_EQ(Text(), "10:30:00");
}

TEST_F(TimeEditTest, CommittingTheTextKeepsTheDate) {
    Props()->SetTimeFormat(tfHourMin);
    Edit->SetEditValue(VarFromDateTime(40000.5));
    Show(Edit->GetTime(), 1);
    Step(VK_UP);
    // The hour was stepped from 12 to 13. The text holds no date, so the day 40000 has to come
    // from the old value. The tolerance of 1e-9 day, under a tenth of a millisecond, absorbs
    // rounding in the fraction.
    ASSERT_TRUE(Edit->ValidateEdit(true));
    EXPECT_NEAR(Edit->GetEditValue().AsDouble(), 40000 + 13 / 24.0, 1e-9);
    EXPECT_TRUE(IsDateTimeVariant(Edit->GetEditValue()));
}

TEST(TimeEditRegistry, ATimeFieldGetsTheTimeItem) {
    TkbmMemTable Table;
    Table.GetFieldDefs()->Add("AT", ftTime);
    Table.GetFieldDefs()->Add("ON", ftDate);
    Table.Open();
    TcxEditDBRegisteredRepositoryItems* R = GetDBEditRepositoryItemsRegistry();
    TcxEditRepositoryItem* Item = R->GetItemByField(Table.FieldByName("AT"));
    ASSERT_TRUE(Item);
    EXPECT_EQ(Item->ClassType(), TcxEditRepositoryTimeItem::ClassRef());
    EXPECT_EQ(Item->GetProperties()->ClassType(), TcxTimeEditProperties::ClassRef());
    EXPECT_TRUE(static_cast<TcxEditRepositoryTimeItem*>(Item)->GetProperties());
    EXPECT_NE(R->GetItemByField(Table.FieldByName("ON")), Item);
}

} // namespace

namespace {

// Random times of day in every format and hour form against Python's
// datetime: the text shown and the seconds the spin editor reads back.
TEST_F(TimeEditTest, TextsAndSecondsAgreeWithTheReference) {
    // mkstemp writes the unique ending over the X characters, so the name has to be a writable
    // array.
    char Name[] = "/tmp/cxTimeReferenceXXXXXX";
    const int Fd = mkstemp(Name);
    ASSERT_GE(Fd, 0);
    close(Fd);
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // script reads it.
        std::ofstream Out(Name);
        // A fixed seed and a plain remainder give the same 300 times on each run. Every time is
        // written in 3 formats and 2 hour forms, 1800 lines in all.
        std::mt19937 Rng(20261212);
        Focus();
        for (int I = 0; I < 300; ++I) {
            const int Seconds = static_cast<int>(Rng() % 86400);
            for (int Format = 0; Format < 3; ++Format)
                for (int H24 = 0; H24 < 2; ++H24) {
                    Props()->SetTimeFormat(static_cast<TcxTimeEditTimeFormat>(Format));
                    Props()->SetUse24HourFormat(H24 != 0);
                    Edit->SetTime(Seconds / 86400.0);
                    Out << Seconds << "\t" << Format << "\t" << H24 << "\t" << Text() << "\t"
                        << static_cast<long>(Edit->GetValue().AsDouble()) << "\n";
                }
        }
    }
    const std::string Command =
        std::string("/usr/bin/python3 ") + KELDRO_SOURCE_DIR + "/tests/ui/editors/time_reference.py " + Name;
    std::string Output;
    const int Status = RunCommand(Command, Output);
    // The file is removed before the checks, so a failing comparison leaves nothing behind.
    // Agreement means exit code 0 and no output.
    unlink(Name);
    EXPECT_EQ(Status, 0) << Output;
    EXPECT_EQ(Output, "");
}

} // namespace

// A change of the lookup items puts the time mask back over one set by hand.
TEST(TimeEditProperties, ALookupItemsChangePutsTheTimeMaskBack) {
    TcxTimeEditProperties P;
    P.SetTimeFormat(tfHourMin);
    P.SetUse24HourFormat(true);
    const AnsiString Mask = P.GetEditMask();
    P.SetEditMask("000");
    // Without this check, a hand-set mask that was not taken would let the last line pass with
    // nothing tested.
    ASSERT_EQ(P.GetEditMask(), "000");
    P.GetLookupItems()->Add("12:00");
    EXPECT_EQ(P.GetEditMask(), Mask);
}
