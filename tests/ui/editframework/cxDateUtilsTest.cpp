/*
 * Checks how typed text becomes a date, how dates become text, and the calendar arithmetic beneath
 * both. The fixture replaces the clock with a fixed moment, so words such as "today" have known
 * answers. Clock, input hook, format settings and word list are shared by the whole process, so
 * TearDown puts them back after each fixture test. The pure month and day arithmetic needs none of
 * that and runs without the fixture. The last test writes random results to a temporary file and
 * lets a Python script judge them.
 */
#include "ui/editframework/cxDateUtils.h"

#include "OutsideTool.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "ui/foundation/cxClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// Fixes "now" at a Wednesday afternoon.
class cxDateUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { SetNow(2009, 12, 16); }
    void TearDown() override {
        SetNowHook(nullptr);
        SetSmartInputHook(nullptr);
        RestoreDefaultFormatSettings();
        cxClearResourceStringReplacements();
        // Comes after the string replacements are cleared, because the words are loaded from those
        // strings. In the other order a localized word would leak into later tests.
        LoadSmartInputWords();
    }
    void SetNow(Word Y, Word M, Word D) {
        const TDateTime T = EncodeDateTime(Y, M, D, 14, 30, 0, 0);
        // T is captured by value, since the hook is called long after SetNow has returned.
        SetNowHook([T] { return T; });
    }
    static TDateTime Day(Word Y, Word M, Word D) { return EncodeDate(Y, M, D); }
};

TEST_F(cxDateUtilsTest, SmartWords) {
    // The clock stands on Wednesday the 16th. A weekday name means today or the next such day, so
    // "Monday" is the 21st. The ordinals count within the current week from its Sunday, so "first"
    // is the 13th although "Sunday" is the 20th. An offset that is missing or unreadable counts as
    // 0, and "eom - 31" steps from December 31 back to November 30.
    const struct {
        const char* Text;
        TDateTime Expected;
    } Cases[] = {
        {"today", Day(2009, 12, 16)},
        {"  TODAY  ", Day(2009, 12, 16)},
        {"Today + 3", Day(2009, 12, 19)},
        {"today+3", Day(2009, 12, 19)},
        {"today+", Day(2009, 12, 16)},
        {"today x", Day(2009, 12, 16)},
        {"today+x", Day(2009, 12, 16)},
        {"tomorrow-1", Day(2009, 12, 16)},
        {"yesterday", Day(2009, 12, 15)},
        {"tomorrow", Day(2009, 12, 17)},
        {"Wednesday", Day(2009, 12, 16)},
        {"Monday", Day(2009, 12, 21)},
        {"saturday", Day(2009, 12, 19)},
        {"Sunday", Day(2009, 12, 20)},
        {"first", Day(2009, 12, 13)},
        {"seventh", Day(2009, 12, 19)},
        {"fourth", Day(2009, 12, 16)},
        {"bom", Day(2009, 12, 1)},
        {"eom", Day(2009, 12, 31)},
        {"eom - 31", Day(2009, 11, 30)},
    };
    for (const auto& C : Cases) {
        TDateTime D = 0;
        EXPECT_TRUE(ParseSmartDateInput(C.Text, D)) << C.Text;
        EXPECT_EQ(D, C.Expected) << C.Text;
    }
    TDateTime D = 0;
    // An ordinary date is not a smart word, so this parser leaves it alone and returns false, as
    // it does for empty text.
    EXPECT_FALSE(ParseSmartDateInput("12/16/2009", D));
    EXPECT_FALSE(ParseSmartDateInput("", D));
}

TEST_F(cxDateUtilsTest, NowKeepsTheTimeTodayDoesNot) {
    TDateTime D = 0;
    ASSERT_TRUE(ParseSmartDateInput("now", D));
    EXPECT_EQ(D, EncodeDateTime(2009, 12, 16, 14, 30, 0, 0));
    ASSERT_TRUE(ParseSmartDateInput("today", D));
    EXPECT_EQ(GetTimePart(D), 0);
}

// Replaces the clock set by SetUp. 2008 is divisible by 4 and not by 100, so February ends on the
// 29th.
TEST_F(cxDateUtilsTest, EndOfFebruaryInLeapYear) {
    SetNow(2008, 2, 13);
    TDateTime D = 0;
    ASSERT_TRUE(ParseSmartDateInput("eom", D));
    EXPECT_EQ(D, Day(2008, 2, 29));
}

TEST_F(cxDateUtilsTest, FindSmartInputWordPrefersTheLongestWord) {
    // A localized "to" would also begin "today": the longer word must win.
    cxSetResourceStringReplacement(&cxSDateToday, "to");
    // Loads the words again, now with the replaced string in place.
    LoadSmartInputWords();
    Integer Index = -1;
    ASSERT_TRUE(FindSmartInputWord("tomorrow", Index));
    EXPECT_EQ(Index, siwTomorrow);
    ASSERT_TRUE(FindSmartInputWord("to+1", Index));
    EXPECT_EQ(Index, siwToday);
    // The text must begin with a whole word. A mere beginning of one, like "t" for "to", does not
    // match.
    EXPECT_FALSE(FindSmartInputWord("t", Index));
}

TEST_F(cxDateUtilsTest, HookDecidesWhenNoWordMatches) {
    TDateTime D = 0;
    // The hook's return value decides the outcome: true accepts the date it has set, and false
    // makes the whole parse fail, as "easter" shows.
    SetSmartInputHook([](const AnsiString& Text, TDateTime& Date) {
        if (Text != "xmas") return false;
        Date = 40172;
        return true;
    });
    EXPECT_TRUE(ParseSmartDateInput("xmas", D));
    EXPECT_EQ(D, 40172);
    EXPECT_FALSE(ParseSmartDateInput("easter", D));
}

TEST_F(cxDateUtilsTest, TryParseDateText) {
    // The odd starting value tells two failures apart: blank text leaves the date as it was, while
    // unreadable text sets it to NullDate.
    TDateTime D = 5;
    EXPECT_FALSE(TryParseDateText("   ", D));
    EXPECT_EQ(D, 5); // untouched
    ASSERT_TRUE(TryParseDateText("12/24/2009", D));
    EXPECT_EQ(D, Day(2009, 12, 24));
    ASSERT_TRUE(TryParseDateText("today+1", D));
    EXPECT_EQ(D, Day(2009, 12, 17));
    EXPECT_FALSE(TryParseDateText("no date here", D));
    EXPECT_EQ(D, NullDate);
    // A digit too many in the year is a typing slip, not another date and time.
    for (const char* Slip : {"1/1/99999", "12/24/20099"}) {
        // Set again for each text, so that the NullDate found afterwards must come from this call.
        D = 5;
        EXPECT_FALSE(TryParseDateText(Slip, D)) << Slip;
        EXPECT_EQ(D, NullDate) << Slip;
        EXPECT_FALSE(TryStrToDateTimeConverted(Slip, D)) << Slip;
    }
    // A date of the year 10000 (from an application's hook) is refused.
    SetSmartInputHook([](const AnsiString&, TDateTime& Date) {
        Date = 2958466; // 10000-01-01
        return true;
    });
    // The hook accepts the text, but its date lies one day past 9999-12-31, so the range check
    // must still refuse it.
    EXPECT_FALSE(TryParseDateText("far", D));
    EXPECT_EQ(D, NullDate);
}

TEST_F(cxDateUtilsTest, PointSeparatorReadsAsBlanks) {
    // Separator and format are changed together. With the day first, 24 is a valid first number,
    // which it could not be as a month.
    DateSeparator = '.';
    ShortDateFormat = "dd.MM.yyyy";
    TDateTime D = 0;
    ASSERT_TRUE(TryParseDateText("24.12.2009", D));
    EXPECT_EQ(D, Day(2009, 12, 24));
}

TEST_F(cxDateUtilsTest, TryStrToDateTimeConverted) {
    TDateTime D = 0;
    EXPECT_TRUE(TryStrToDateTimeConverted("2/1/2010", D));
    EXPECT_EQ(D, Day(2010, 2, 1));
    EXPECT_FALSE(TryStrToDateTimeConverted("zz", D));
    EXPECT_EQ(D, NullDate);
}

TEST_F(cxDateUtilsTest, DisplayTexts) {
    // Starts with some text, so that the empty result for NullDate proves the string was cleared.
    AnsiString S = "x";
    DateToLocaleText(NullDate, S);
    EXPECT_EQ(S, "");
    DateToLocaleText(Day(2009, 12, 24), S);
    EXPECT_EQ(S, "12/24/2009");
    // The time is added only when there is one: the same day at midnight above gives the date
    // alone.
    DateToLocaleText(EncodeDateTime(2009, 12, 24, 13, 5, 7, 0), S);
    EXPECT_EQ(S, "12/24/2009 13:05:07");
    // The flag decides the padding: true gives two-digit months and days, and false gives the
    // short form.
    DateToDisplayText(true, S, Day(2009, 2, 4));
    EXPECT_EQ(S, "02/04/2009");
    DateToDisplayText(false, S, Day(2009, 2, 4));
    EXPECT_EQ(S, "2/4/2009");
    DateToDisplayText(true, S, NullDate);
    EXPECT_EQ(S, "");
    // Before the system date structure's first year the variant text is used.
    DateToLocaleText(Day(1500, 3, 1), S);
    EXPECT_FALSE(S.empty());
}

// The deltas cross year ends in both directions. From January 2010, -13 goes one month back to
// December 2009 and another twelve to December 2008.
TEST(cxDateUtils, MonthArithmetic) {
    const struct {
        Word Y, M;
        Integer Delta;
        Word EY, EM;
    } Cases[] = {
        {2009, 11, 3, 2010, 2},  {2010, 1, -1, 2009, 12}, {2010, 1, -13, 2008, 12},
        {2010, 12, 1, 2011, 1},  {2010, 6, 0, 2010, 6},   {2010, 6, 24, 2012, 6},
        {2010, 6, -18, 2008, 12}, {2010, 12, 12, 2011, 12},
    };
    for (const auto& C : Cases) {
        // Copies, because the function changes both arguments in place and the messages still need
        // the original month.
        Word Y = C.Y, M = C.M;
        AddMonthsToYearMonth(Y, M, C.Delta);
        EXPECT_EQ(Y, C.EY) << C.Y << "/" << C.M << " " << C.Delta;
        EXPECT_EQ(M, C.EM) << C.Y << "/" << C.M << " " << C.Delta;
    }
    Word Y = 2010, M = 1;
    DecrementYearMonth(Y, M);
    EXPECT_EQ(Y, 2009);
    EXPECT_EQ(M, 12);
    IncrementYearMonth(Y, M);
    EXPECT_EQ(Y, 2010);
    EXPECT_EQ(M, 1);
    M = 12;
    IncrementYearMonth(Y, M);
    EXPECT_EQ(Y, 2011);
    EXPECT_EQ(M, 1);
}

TEST(cxDateUtils, DaysAndParts) {
    // A day past the end of the month becomes its last day, and a day below 1 becomes 1.
    EXPECT_EQ(ClampDayToMonth(2009, 2, 31), 28);
    EXPECT_EQ(ClampDayToMonth(2008, 2, 31), 29);
    EXPECT_EQ(ClampDayToMonth(2008, 2, 0), 1);
    EXPECT_EQ(ClampDayToMonth(2008, 4, 15), 15);
    // Century years are leap years only when divisible by 400, so 2000 is one and 1900 is not.
    EXPECT_TRUE(IsGregorianLeapYear(2000));
    EXPECT_FALSE(IsGregorianLeapYear(1900));
    EXPECT_TRUE(IsGregorianLeapYear(2004));
    EXPECT_EQ(GetDaysInMonth(1900, 2), 28);
    EXPECT_EQ(GetDaysInMonth(2000, 2), 29);
    const TDateTime D = EncodeDate(2009, 7, 4);
    EXPECT_EQ(GetDatePart(0, D), 2009);
    EXPECT_EQ(GetDatePart(1, D), 7);
    EXPECT_EQ(GetDatePart(2, D), 4);
    EXPECT_EQ(TruncDateTime(40000 - 1e-12), 40000);
    EXPECT_EQ(TruncDateTime(40000.75), 40000);
    // Fractions are cut toward zero, so -3.5 gives -3 and not -4.
    EXPECT_EQ(TruncDateTime(-3.5), -3);
    // This value lies just above -3, and plain truncation would give -2. A value this close to a
    // whole day has to count as that day.
    EXPECT_EQ(TruncDateTime(-3 + 1e-12), -3);
    EXPECT_DOUBLE_EQ(GetTimePart(40000.5), 0.5);
}

// The date arithmetic against Python's datetime and calendar, on random
// dates over the whole range of years.
TEST_F(cxDateUtilsTest, AgreesWithPythonDatetime) {
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
    // A writable array, since mkstemp replaces the X characters in place with the name it picked.
    // The file is then reopened by that name, so the descriptor is closed at once.
    char Name[] = "/tmp/cxDateReferenceXXXXXX";
    const int Fd = mkstemp(Name);
    ASSERT_GE(Fd, 0);
    close(Fd);
    // The fixed seed yields the same dates on every run, so a failure can be repeated.
    std::mt19937 Rng(1899);
    const char* Words[] = {"today",  "yesterday", "tomorrow", "Sunday", "Monday", "Tuesday", "Wednesday",
                           "Thursday", "Friday",  "Saturday", "first",  "second", "third",   "fourth",
                           "fifth",  "sixth",     "seventh",  "bom",    "eom"};
    {
        // The inner block closes the stream at its end, which flushes the file before the script
        // reads it.
        std::ofstream Out(Name);
        for (Integer N = 0; N < 3000; ++N) {
            const Word Y = static_cast<Word>(1 + Rng() % 9999), M = static_cast<Word>(1 + Rng() % 12);
            // The day is drawn from the real length of the month, so EncodeDate receives valid
            // dates only. That length is itself put to the script by the "days" lines.
            const Word D = static_cast<Word>(1 + Rng() % GetDaysInMonth(Y, M));
            const TDateTime S = EncodeDate(Y, M, D);
            // Each line carries the name of a calculation, its inputs and the result obtained
            // here, separated by tabs. Results of several numbers are joined with blanks so that
            // they remain one field.
            Out << "serial\t" << Y << "\t" << M << "\t" << D << "\t" << static_cast<long>(S) << "\n";
            Word DY, DM, DD;
            DecodeDate(S, DY, DM, DD);
            Out << "decode\t" << static_cast<long>(S) << "\t" << DY << " " << DM << " " << DD << "\n";
            const Integer Delta = static_cast<Integer>(Rng() % 2001) - 1000;
            // Delta runs from -1000 to 1000 months, a little over 83 years either way, so these
            // bounds keep the result within the years 1 to 9999.
            if (Y > 100 && Y < 9900) {
                Word AY = Y, AM = M;
                AddMonthsToYearMonth(AY, AM, Delta);
                Out << "addmonths\t" << Y << "\t" << M << "\t" << Delta << "\t" << AY << " " << AM << "\n";
            }
            Out << "days\t" << Y << "\t" << M << "\t" << GetDaysInMonth(Y, M) << "\n";
            Out << "leap\t" << Y << "\t" << (IsGregorianLeapYear(Y) ? 1 : 0) << "\n";
            // Runs from -5 to 34, which takes in days below 1 and beyond the end of any month.
            const Integer Day = static_cast<Integer>(Rng() % 40) - 5;
            Out << "clamp\t" << Y << "\t" << M << "\t" << Day << "\t" << ClampDayToMonth(Y, M, Day) << "\n";
            // The words and offsets can move the date by several weeks, so the first and last
            // years are left out to keep the result in range.
            if (Y > 1 && Y < 9999) {
                SetNow(Y, M, D);
                const char* W = Words[Rng() % std::size(Words)];
                const Integer Offset = static_cast<Integer>(Rng() % 61) - 30;
                AnsiString Text = W;
                // About half of the texts get an offset between -30 and 30. The plus sign is
                // written in either case, so -5 appears as "+-5".
                if (Rng() % 2) Text += "+" + IntToStr(Offset);
                TDateTime Result = 0;
                ASSERT_TRUE(ParseSmartDateInput(Text, Result)) << Text;
                // Python reads "+-5" as an offset of -5 as this reader does.
                Out << "smart\t" << static_cast<long>(S) << "\t" << Text << "\t" << static_cast<long>(Result) << "\n";
            }
        }
    }
    const std::string Command = std::string("/usr/bin/python3 ") + KELDRO_SOURCE_DIR +
                                "/tests/ui/editframework/date_reference.py " + Name;
    std::string Output;
    const int Status = RunCommand(Command, Output);
    // The file is removed as soon as the script has finished, before its verdict is checked.
    unlink(Name);
    // Agreement takes both an exit status of 0 and no output. Whatever the script prints becomes
    // the failure message.
    EXPECT_EQ(Status, 0) << Output;
    EXPECT_EQ(Output, "");
}

} // namespace
