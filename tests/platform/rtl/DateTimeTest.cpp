/*
 * Checks the calendar, clock, formatting and parsing functions built on TDateTime, a double that
 * counts days from 1899-12-30 with the time of day as its fraction. Below zero the whole part
 * still names the day, but the fraction counts forward by its absolute value, so -1.25 is 06:00 on
 * 1899-12-29; many tables include such values. The fixture fixes the clock because parsing fills
 * in missing years from it, and resets the global formats. Formatting and parsing are tested with
 * those globals and with a settings object passed in, then against each other in a round trip.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Every test runs with the default settings and a clock fixed at 2026-06-15 10:30.
class DateTimeTest : public ::testing::Test {
protected:
    // The settings are reset before the clock is fixed. Tests that depend on the current year,
    // such as the two-digit year window, count on 2026 here.
    void SetUp() override {
        RestoreDefaultFormatSettings();
        SetNowHook([] { return EncodeDateTime(2026, 6, 15, 10, 30, 0, 0); });
    }
    // Passing nullptr gives the system clock back, so the fixed time does not outlive the test.
    void TearDown() override {
        SetNowHook(nullptr);
        RestoreDefaultFormatSettings();
    }
};

// Returns the message so that the caller can compare it in its own EXPECT_EQ and failures point to
// the calling line. If nothing is thrown, the placeholder text matches no expected message and the
// comparison fails.
template <class F> AnsiString ConvertErrorText(F&& Fn) {
    try {
        Fn();
    } catch (const EConvertError& E) {
        return E.GetMessage();
    }
    return "(no EConvertError)";
}

TEST_F(DateTimeTest, EncodeDateKnownDays) {
    struct Case {
        Word Y, M, D;
        double Expected;
    };
    // The rows stand at places where day counts tend to slip: either side of day 0, the first and
    // last supported dates, and the ends of February. 1900 is not a leap year, so February 28 is
    // day 60 and March 1 is day 61; 2000 is one, so February 29 exists between 36584 and 36586.
    const std::vector<Case> Cases = {
        {1899, 12, 30, 0},      {1899, 12, 31, 1},    {1899, 12, 29, -1},  {1900, 1, 1, 2},
        {1900, 2, 28, 60},      {1900, 3, 1, 61},     {1970, 1, 1, 25569}, {2000, 1, 1, 36526},
        {2000, 2, 29, 36585},   {2000, 3, 1, 36586},  {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
        {1600, 2, 29, -109512}, {1800, 1, 1, -36522},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Y << "-" << C.M << "-" << C.D);
        EXPECT_EQ(EncodeDate(C.Y, C.M, C.D), C.Expected);
        Word Y, M, D;
        // Decoding starts from the expected number, not from the encoded result, so two errors
        // that cancel each other can't hide.
        DecodeDate(C.Expected, Y, M, D);
        EXPECT_EQ(Y, C.Y);
        EXPECT_EQ(M, C.M);
        EXPECT_EQ(D, C.D);
    }
}

TEST_F(DateTimeTest, EveryDayRoundTripsAndWeekdaysFollowEachOther) {
    // Just the first weekday is taken from the code under test; the loop checks that the rest
    // follow it in order. DayOfWeekTable ties the numbers to real dates.
    Word ExpectedDow = DayOfWeek(MinDateTimeDays);
    for (Integer Day = MinDateTimeDays; Day <= MaxDateTimeDays; ++Day) {
        Word Y, M, D;
        DecodeDate(Day, Y, M, D);
        TDateTime Back;
        // Fatal assertions stop at the first bad day. Years 1 to 9999 have more than 3.6 million
        // days, and a systematic error would otherwise report each of them.
        ASSERT_TRUE(TryEncodeDate(Y, M, D, Back)) << Day;
        ASSERT_EQ(Back, Day);
        ASSERT_EQ(DayOfWeek(Day), ExpectedDow) << Day;
        // Steps through 1 to 7 and wraps: 6 % 7 + 1 is 7, and 7 % 7 + 1 is 1.
        ExpectedDow = ExpectedDow % 7 + 1;
    }
}

TEST_F(DateTimeTest, DayOfWeekTable) {
    struct Case {
        Word Y, M, D, Dow;
    };
    // Sunday is 1 and Saturday is 7, so day 0, a Saturday, gives 7. The day before it gives 6,
    // which a plain remainder of a negative number would get wrong.
    const std::vector<Case> Cases = {
        {1899, 12, 30, 7}, {1899, 12, 29, 6}, {1899, 12, 31, 1}, {1, 1, 1, 2},     {1970, 1, 1, 5},
        {2000, 1, 1, 7},   {2003, 4, 5, 7},   {2024, 2, 29, 5},  {2026, 6, 15, 2}, {9999, 12, 31, 6},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Y << "-" << C.M << "-" << C.D);
        EXPECT_EQ(DayOfWeek(EncodeDate(C.Y, C.M, C.D)), C.Dow);
        // The time of day does not change the day, before or after the epoch.
        EXPECT_EQ(DayOfWeek(EncodeDateTime(C.Y, C.M, C.D, 23, 59, 59, 0)), C.Dow);
    }
}

TEST_F(DateTimeTest, LeapYears) {
    struct Case {
        Word Year;
        bool Leap;
    };
    // Century years are leap years only when 400 divides them: 1900 and 2100 are not, 1600, 2000
    // and 2400 are.
    const std::vector<Case> Cases = {{1900, false}, {2000, true}, {2004, true}, {2003, false},
                                     {2100, false}, {2400, true}, {1600, true}, {1, false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Year);
        EXPECT_EQ(IsLeapYear(C.Year), C.Leap);
        EXPECT_EQ(DaysInAMonth(C.Year, 2), C.Leap ? 29 : 28);
        TDateTime D = -12345;
        EXPECT_EQ(TryEncodeDate(C.Year, 2, 29, D), C.Leap);
        if (!C.Leap) {
            EXPECT_EQ(D, -12345) << "a failed encode leaves the output alone";
        }
    }
    // The first index is 1 for a leap year and the second is the month counted from 0, so [0][1]
    // is an ordinary February.
    EXPECT_EQ(MonthDays[0][1], 28);
    EXPECT_EQ(MonthDays[1][1], 29);
    // A month outside 1 to 12 yields 0 days and raises no error.
    EXPECT_EQ(DaysInAMonth(2003, 13), 0);
}

TEST_F(DateTimeTest, EncodeErrors) {
    struct Case {
        Word Y, M, D;
    };
    // Each row breaks one limit and keeps the other fields valid, including both ends of the year
    // range and days that depend on the month or the leap year.
    const std::vector<Case> BadDates = {{0, 1, 1},    {10000, 1, 1}, {2003, 0, 1},  {2003, 13, 1},
                                        {2003, 1, 0}, {2003, 1, 32}, {1900, 2, 29}, {2003, 4, 31}};
    for (const Case& C : BadDates) {
        SCOPED_TRACE(testing::Message() << C.Y << "-" << C.M << "-" << C.D);
        EXPECT_EQ(ConvertErrorText([&] { EncodeDate(C.Y, C.M, C.D); }), "Invalid argument to date encode");
    }
    struct TCase {
        Word H, N, S, Ms;
    };
    // Hour 24 is refused, so midnight at the end of a day has to be written as 00:00 of the next
    // one.
    const std::vector<TCase> BadTimes = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
    for (const TCase& C : BadTimes) {
        SCOPED_TRACE(testing::Message() << C.H << ":" << C.N << ":" << C.S << "." << C.Ms);
        EXPECT_EQ(ConvertErrorText([&] { EncodeTime(C.H, C.N, C.S, C.Ms); }),
                  "Invalid argument to time encode");
        // The 7 is a marker: a failed TryEncodeTime must leave it in place.
        TDateTime T = 7;
        EXPECT_FALSE(TryEncodeTime(C.H, C.N, C.S, C.Ms, T));
        EXPECT_EQ(T, 7);
    }
    // EncodeDateTime reports whichever part is wrong with that part's own message: first a bad day
    // with a good time, then a good day with a bad time.
    EXPECT_EQ(ConvertErrorText([] { EncodeDateTime(2003, 2, 29, 0, 0, 0, 0); }),
              "Invalid argument to date encode");
    EXPECT_EQ(ConvertErrorText([] { EncodeDateTime(2003, 2, 28, 0, 0, 0, 1000); }),
              "Invalid argument to time encode");
}

TEST_F(DateTimeTest, TimesAroundTheEpoch) {
    // Before the epoch the fraction's absolute value is the time of day.
    struct Case {
        TDateTime Value;
        Word Y, M, D, H, N, S, Ms;
    };
    // -1.25 and -1.75 are both on 1899-12-29, and the one further from zero is the later in the
    // day. The row at -2 subtracts its milliseconds for the same reason. 0.999988425925926 is
    // 86399/86400, the last second of the day.
    const std::vector<Case> Cases = {
        {0, 1899, 12, 30, 0, 0, 0, 0},
        {0.5, 1899, 12, 30, 12, 0, 0, 0},
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},
        {1.25, 1899, 12, 31, 6, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-1.75, 1899, 12, 29, 18, 0, 0, 0},
        {-2.0 - (3600000.0 + 2 * 60000 + 3000 + 4) / MSecsPerDay, 1899, 12, 28, 1, 2, 3, 4},
        {36526 + 0.999988425925926, 2000, 1, 1, 23, 59, 59, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        Word Y, M, D, H, N, S, Ms;
        DecodeDateTime(C.Value, Y, M, D, H, N, S, Ms);
        EXPECT_EQ(Y, C.Y);
        EXPECT_EQ(M, C.M);
        EXPECT_EQ(D, C.D);
        EXPECT_EQ(H, C.H);
        EXPECT_EQ(N, C.N);
        EXPECT_EQ(S, C.S);
        EXPECT_EQ(Ms, C.Ms);
        // The encoder has to subtract the time when the day is negative; adding it to day -1 would
        // turn 06:00 into -0.75, which reads as 18:00 on day 0.
        const TDateTime Back = EncodeDateTime(C.Y, C.M, C.D, C.H, C.N, C.S, C.Ms);
        // -0.5 comes back as 0.5: the same moment.
        EXPECT_NEAR(Back, C.Value == -0.5 ? 0.5 : C.Value, 1e-9);
    }
}

TEST_F(DateTimeTest, TimeRoundsToTheMillisecond) {
    Word H, N, S, Ms;
    // The last millisecond must survive the trip; cutting the fraction instead of rounding it
    // could lose one.
    DecodeTime(EncodeTime(23, 59, 59, 999), H, N, S, Ms);
    EXPECT_EQ(H, 23);
    EXPECT_EQ(N, 59);
    EXPECT_EQ(S, 59);
    EXPECT_EQ(Ms, 999);
    // 0.4 ms before midnight is midnight of the next day.
    Word Y, M, D;
    DecodeDate(EncodeDate(2003, 4, 5) + 1 - 0.0004 / MSecsPerDay, Y, M, D);
    EXPECT_EQ(D, 6);
    // Before the epoch too: day -1 at 23:59:59.9999 is 1899-12-30 00:00, not two days earlier.
    struct Case {
        TDateTime Value;
        Word D, H;
    };
    // The time is rounded first, and a full day carries forward in time, not away from zero. For
    // -1.9999999999 the day is -1 and the time rounds up to 24:00, which is day 0, the 30th.
    // Rounding the number as a whole would give -2, the 28th. The value -2.0000000001 is just
    // after midnight on the 28th and stays there.
    const std::vector<Case> Cases = {{-1.9999999999, 30, 0}, {-2.0000000001, 28, 0}, {-0.9999999999, 31, 0},
                                     {0.9999999999, 31, 0},  {-1.0000000001, 29, 0}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        DecodeDateTime(C.Value, Y, M, D, H, N, S, Ms);
        EXPECT_EQ(D, C.D);
        // Each of these moments is a midnight, so the sum of the time fields must be 0.
        EXPECT_EQ(H + N + S + Ms, C.H);
    }
    // Samples the day in steps of 997 ms. That number is prime and shares no factor with 60 or
    // 1000, so the samples reach many combinations of fields, not just round ones.
    for (Integer MSec = 0; MSec < MSecsPerDay; MSec += 997) {
        const TDateTime T = static_cast<TDateTime>(MSec) / MSecsPerDay;
        DecodeTime(T, H, N, S, Ms);
        ASSERT_EQ(((H * 60 + N) * 60 + S) * 1000 + Ms, MSec);
    }
}

TEST_F(DateTimeTest, OutOfRangeDatesDecodeToZero) {
    // The first two values are one day before 0001-01-01 and one day after 9999-12-31. The others
    // can't be converted to an integer day at all, so the range check has to come before any cast
    // and must also catch NaN.
    for (TDateTime V : {-693594.0, 2958466.0, 1e30, -1e30, std::nan("")}) {
        SCOPED_TRACE(V);
        // Starting from 1 shows that the zeros are written by the call.
        Word Y = 1, M = 1, D = 1, Dow = 1;
        EXPECT_FALSE(DecodeDateFully(V, Y, M, D, Dow));
        EXPECT_EQ(Y + M + D + Dow, 0);
    }
}

TEST_F(DateTimeTest, ClockHook) {
    EXPECT_EQ(Now(), EncodeDateTime(2026, 6, 15, 10, 30, 0, 0));
    // Date, Time and CurrentYear must all draw on the hooked clock, otherwise code that mixes them
    // would see two different moments.
    EXPECT_EQ(Date(), EncodeDate(2026, 6, 15));
    EXPECT_DOUBLE_EQ(Time(), EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(CurrentYear(), 2026);
    SetNowHook(nullptr);
    // The system clock: some day after this code was written.
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
    EXPECT_EQ(Date(), std::trunc(Date()));
}

TEST_F(DateTimeTest, IncMonthClampsTheDayAndKeepsTheTime) {
    struct Case {
        Word Y, M, D;
        Integer Months;
        Word EY, EM, ED;
    };
    // A day the target month lacks becomes that month's last day: January 31 plus one month is
    // February 28 in 2003 and the 29th in 2004. Steps may cross years both ways, so May 31 minus
    // 13 months is April 30 of the year before. The last row crosses day 0, from -1.25 to 30.25,
    // where the time changes from being subtracted to being added.
    const std::vector<Case> Cases = {
        {2003, 1, 31, 1, 2003, 2, 28},    {2004, 1, 31, 1, 2004, 2, 29},   {2003, 3, 31, -1, 2003, 2, 28},
        {2003, 12, 15, 1, 2004, 1, 15},   {2003, 1, 15, -1, 2002, 12, 15}, {2003, 5, 31, 12, 2004, 5, 31},
        {2003, 5, 31, -13, 2002, 4, 30},  {2003, 5, 31, 0, 2003, 5, 31},   {2000, 2, 29, 12, 2001, 2, 28},
        {2003, 10, 31, 25, 2005, 11, 30}, {2003, 1, 1, -24, 2001, 1, 1},   {1899, 12, 29, 1, 1900, 1, 29},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Y << "-" << C.M << "-" << C.D << " + " << C.Months);
        const TDateTime In = EncodeDateTime(C.Y, C.M, C.D, 6, 0, 0, 0);
        const TDateTime Out = IncMonth(In, C.Months);
        EXPECT_DOUBLE_EQ(Out, EncodeDateTime(C.EY, C.EM, C.ED, 6, 0, 0, 0));
    }
    EXPECT_EQ(ConvertErrorText([] { IncMonth(EncodeDate(9999, 12, 1), 1); }),
              "Invalid argument to date encode");
    EXPECT_EQ(ConvertErrorText([] { IncMonth(EncodeDate(1, 1, 1), -1); }), "Invalid argument to date encode");
    // This moves the year by 65536. Stored in a 16-bit Word too early, it would wrap round to 2003
    // and look valid, so the range must be checked in the wider type.
    EXPECT_EQ(ConvertErrorText([] { IncMonth(EncodeDate(2003, 1, 1), 65536 * 12); }),
              "Invalid argument to date encode");
}

TEST_F(DateTimeTest, ReplaceTimeAndDate) {
    TDateTime V = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0); // -1.25
    // With a negative day the new time is subtracted: day -1 at 18:00 is -1.75, not -0.25.
    ReplaceTime(V, 0.75);
    EXPECT_DOUBLE_EQ(V, -1.75);
    // Only the day of the second argument is used. Its .5 is dropped and the old 18:00 stays, now
    // added because the day is positive.
    ReplaceDate(V, 10.5);
    EXPECT_DOUBLE_EQ(V, 10.75);
}

TEST_F(DateTimeTest, PartsValidityAndUnixSeconds) {
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_TRUE(IsValidTime(23, 59, 59, 999));
    EXPECT_FALSE(IsValidTime(24, 0, 0, 0));
    struct Case {
        TDateTime Value, DatePart, TimePart;
    };
    // TimeOf is never negative here: -1.25 splits into day -1 and 0.25. Adding the two parts does
    // not give the value back when the day is negative.
    const std::vector<Case> Cases = {{36526.75, 36526, 0.75}, {-1.25, -1, 0.25}, {-0.5, 0, 0.5}, {0, 0, 0}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        EXPECT_EQ(DateOf(C.Value), C.DatePart);
        EXPECT_DOUBLE_EQ(TimeOf(C.Value), C.TimePart);
    }
    struct UCase {
        TDateTime Value;
        Int64 Seconds;
    };
    // The last row is 25570 whole days before 1970 plus six hours: -25570 * 86400 + 21600 =
    // -2209226400. Taking the raw difference of the two doubles would misplace those hours.
    const std::vector<UCase> Unix = {
        {EncodeDate(1970, 1, 1), 0},
        {EncodeDateTime(2001, 9, 9, 1, 46, 40, 0), 1000000000},
        {EncodeDateTime(1969, 12, 31, 23, 59, 59, 0), -1},
        {EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -2209226400},
    };
    for (const UCase& C : Unix) {
        SCOPED_TRACE(C.Seconds);
        EXPECT_EQ(DateTimeToUnix(C.Value), C.Seconds);
        EXPECT_NEAR(UnixToDateTime(C.Seconds), C.Value, 1e-9);
    }
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 59, 59, 500)), -1) << "rounded down";
    // 2 to the 50th seconds is tens of millions of years, far past year 9999.
    EXPECT_THROW(UnixToDateTime(Int64(1) << 50), EConvertError);
}

TEST_F(DateTimeTest, TimeStamps) {
    struct Case {
        TDateTime Value;
        Integer Date, Time;
    };
    // A time stamp counts days from 0001-01-01 as day 1, which puts 1899-12-30 at 693594, and
    // stores the time as milliseconds since midnight. For -1.25 the date is 693594 - 1 and the
    // time is 0.25 * 86400000 = 21600000, so the stored time is positive on both sides of day 0.
    const std::vector<Case> Cases = {
        {0, 693594, 0},  {1.5, 693595, 43200000},        {-1.25, 693593, 21600000},
        {-693593, 1, 0}, {2958465.5, 3652059, 43200000},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        const TTimeStamp Ts = DateTimeToTimeStamp(C.Value);
        EXPECT_EQ(Ts.Date, C.Date);
        EXPECT_EQ(Ts.Time, C.Time);
        EXPECT_DOUBLE_EQ(TimeStampToDateTime(Ts), C.Value);
        const Int64 MSecs = TimeStampToMSecs(Ts);
        EXPECT_EQ(MSecs, static_cast<Int64>(C.Date) * MSecsPerDay + C.Time);
        EXPECT_EQ(MSecsToTimeStamp(MSecs), Ts);
    }
    EXPECT_EQ(DateDelta, 693594);
    EXPECT_EQ(MSecsPerDay, 86400000);
    EXPECT_EQ(SecsPerDay, 86400);

    // The braces hold Time first and Date second, while the message prints Date, a dot and Time.
    // Valid dates start at 1, and a time of 86400000 is one past the last millisecond of a day.
    const std::vector<std::pair<TTimeStamp, AnsiString>> Bad = {
        {{0, 0}, "'0.0' is not a valid timestamp"},
        {{-1, 5}, "'5.-1' is not a valid timestamp"},
        {{86400000, 5}, "'5.86400000' is not a valid timestamp"},
        {{0, -3}, "'-3.0' is not a valid timestamp"},
    };
    for (const auto& [Ts, Text] : Bad) {
        SCOPED_TRACE(Text);
        // The init-capture makes a copy because C++17 does not let a lambda capture a structured
        // binding directly.
        EXPECT_EQ(ConvertErrorText([Ts = Ts] { TimeStampToDateTime(Ts); }), Text);
        EXPECT_EQ(ConvertErrorText([Ts = Ts] { TimeStampToMSecs(Ts); }), Text);
    }
    // Milliseconds from a stored double are rounded first; values no time stamp holds are rejected later.
    EXPECT_EQ(MSecsToTimeStamp(86400000.4), (TTimeStamp{0, 1}));
    // The sum is rounded before it is split: 172799999.6 becomes two full days with time 0.
    // Splitting first could leave a time of 86400000, which no valid stamp has.
    EXPECT_EQ(MSecsToTimeStamp(2.0 * 86400000 - 0.4), (TTimeStamp{0, 2}));
    for (double Bad : {std::nan(""), 1e300, -1e300, -5.0}) {
        SCOPED_TRACE(Bad);
        EXPECT_THROW(TimeStampToDateTime(MSecsToTimeStamp(Bad)), EConvertError);
    }
    EXPECT_THROW(DateTimeToTimeStamp(std::nan("")), EConvertError);
    EXPECT_THROW(DateTimeToTimeStamp(1e300), EConvertError);
}

// 2003-04-05 14:07:09.008, a Saturday.
const TDateTime Sample = EncodeDateTime(2003, 4, 5, 14, 7, 9, 8);

// Sample has single-digit month, day, minute, second and millisecond values, so padded and
// unpadded tokens give different text, and its hour is past noon, so the 12-hour and 24-hour forms
// differ too.
TEST_F(DateTimeTest, FormatDateTimeTokens) {
    struct Case {
        const char* Format;
        TDateTime Value;
        const char* Expected;
    };
    // Half past midnight and noon are the hours where a 12-hour clock shows 12 instead of 0 or
    // goes wrong by half a day.
    const TDateTime Morning = EncodeDateTime(2003, 4, 5, 0, 30, 5, 0);
    const TDateTime Noon = EncodeDateTime(2003, 4, 5, 12, 0, 0, 0);
    // Tokens ignore case, and runs longer than the longest form act like it. An hour looks ahead
    // for an am/pm token, and another hour or a lone a ends that search: h h am/pm gives 14 2 pm.
    // A designator already written counts as well, so ampm h gives PM 2. In hh:mm:mm the first mm
    // is the minute and the second the month. The c token omits a time that rounds to midnight. A
    // quote left open runs to the end of the format.
    const std::vector<Case> Cases = {
        {"c", Sample, "4/5/2003 14:07:09"},
        {"c", EncodeDate(2003, 4, 5), "4/5/2003"},
        {"c", EncodeDate(2003, 4, 5) + 0.0004 / SecsPerDay, "4/5/2003"},
        {"", Sample, "4/5/2003 14:07:09"},
        {"d", Sample, "5"},
        {"dd", Sample, "05"},
        {"ddd", Sample, "Sat"},
        {"dddd", Sample, "Saturday"},
        {"ddddd", Sample, "4/5/2003"},
        {"dddddd", Sample, "Saturday, April 5, 2003"},
        {"ddddddd", Sample, "Saturday, April 5, 2003"},
        {"aaa", Sample, "Sat"},
        {"aaaa", Sample, "Saturday"},
        {"m", Sample, "4"},
        {"mm", Sample, "04"},
        {"mmm", Sample, "Apr"},
        {"mmmm", Sample, "April"},
        {"MMMMM", Sample, "April"},
        {"y", Sample, "03"},
        {"yy", Sample, "03"},
        {"yyy", Sample, "2003"},
        {"yyyy", Sample, "2003"},
        {"yyyy", EncodeDate(12, 1, 1), "0012"},
        {"e", Sample, "3"},
        {"ee", Sample, "03"},
        {"eeee", Sample, "2003"},
        {"e", EncodeDate(2010, 1, 1), "10"},
        {"g", Sample, "A.D."},
        {"gg", Sample, "A.D."},
        {"h", Sample, "14"},
        {"hh", Morning, "00"},
        {"hhh", Morning, "00"},
        {"h", Morning, "0"},
        {"n", Sample, "7"},
        {"nn", Sample, "07"},
        {"s", Sample, "9"},
        {"ss", Sample, "09"},
        {"z", Sample, "8"},
        {"zz", Sample, "08"},
        {"zzz", Sample, "008"},
        {"zzzz", Sample, "008"},
        {"t", Sample, "14:07"},
        {"tt", Sample, "14:07:09"},
        {"am/pm", Sample, "pm"},
        {"AM/PM", Sample, "PM"},
        {"Am/Pm", Morning, "Am"},
        {"a/p", Sample, "p"},
        {"A/P", Morning, "A"},
        {"ampm", Sample, "PM"},
        {"AMPM", Morning, "AM"},
        {"a", Sample, "a"},
        {"/", Sample, "/"},
        {":", Sample, ":"},
        // m after an hour is the minute, until another letter comes between.
        {"h:m", Sample, "14:7"},
        {"hh:mm:ss", Sample, "14:07:09"},
        {"hh mm", Sample, "14 07"},
        {"hhmm", Sample, "1407"},
        {"mm hh", Sample, "04 14"},
        {"hh:dd:mm", Sample, "14:05:04"},
        {"hh:mm:mm", Sample, "14:07:04"},
        // 12-hour clock when an am/pm token follows the hour.
        {"h:nn am/pm", Sample, "2:07 pm"},
        {"hh:nn a/p", Sample, "02:07 p"},
        {"h:nn ampm", Morning, "12:30 AM"},
        {"h:nn ampm", Noon, "12:00 PM"},
        {"hh:mm:ss AMPM", 1.5, "12:00:00 PM"},
        {"h 'am/pm'", Sample, "14 am/pm"},
        {"h \"a/p\" h ampm", Sample, "14 a/p 2 PM"},
        {"h x am/pm", Sample, "2 x pm"},
        {"h 'x' a am/pm", Sample, "14 x a pm"},
        {"ampm h", Sample, "PM 2"},
        {"h h am/pm", Sample, "14 2 pm"},
        // Literals.
        {"'yyyy'", Sample, "yyyy"},
        {"\"dd\"", Sample, "dd"},
        {"dd'/'mm", Sample, "05/04"},
        {"'abc", Sample, "abc"},
        {"\"it's\"", Sample, "it's"},
        {"'say \"hi\"'", Sample, "say \"hi\""},
        {"[x]-#", Sample, "[x]-#"},
        // Formats quoted by the program.
        {"yyyymmdd", Sample, "20030405"},
        {"mm.dd.yy", Sample, "04.05.03"},
        {"mm.dd.yyyy", Sample, "04.05.2003"},
        {"d mmm yyyy", Sample, "5 Apr 2003"},
        {"d mmmm yyyy", Sample, "5 April 2003"},
        {"dd mmmm yyyy", Sample, "05 April 2003"},
        {"dd_mm_yyyy hh_nn_ss", Sample, "05_04_2003 14_07_09"},
        {"hh:nn:ss", Sample, "14:07:09"},
        {"h:nn:ss", Sample, "14:07:09"},
        {"hh:nn", Sample, "14:07"},
        {"h:nn", Morning, "0:30"},
        {"hh:nn:ss ampm", Sample, "02:07:09 PM"},
        // Before the epoch.
        {"yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00"},
        {"c", -1.75, "12/29/1899 18:00:00"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Format);
        EXPECT_EQ(FormatDateTime(C.Format, C.Value), C.Expected);
    }
}

TEST_F(DateTimeTest, FormatDateTimeUsesTheSettings) {
    TFormatSettings S = DefaultFormatSettings();
    // The / and : in a format stand for the two separators from the settings and are not copied
    // literally.
    S.DateSeparator = '.';
    S.TimeSeparator = '-';
    S.ShortDateFormat = "dd/mm/yyyy";
    S.LongTimeFormat = "hh:nn:ss";
    S.ShortTimeFormat = "hh:nn";
    S.TimeAMString = "vorm.";
    S.TimePMString = "nachm.";
    // The name arrays count from 0, so April is at 3 and Saturday at 6, one less than its
    // DayOfWeek number.
    S.LongMonthNames[3] = "Avril";
    S.ShortDayNames[6] = "Sa";
    EXPECT_EQ(FormatDateTime("c", Sample, S), "05.04.2003 14-07-09");
    // The text that t expands to is formatted by itself: the ampm behind it does not switch its
    // hour to the 12-hour clock, so 14 stays.
    EXPECT_EQ(FormatDateTime("t ampm", Sample, S), "14-07 nachm.");
    EXPECT_EQ(FormatDateTime("mmmm ddd", Sample, S), "Avril Sa");
    EXPECT_EQ(DateToStr(Sample, S), "05.04.2003");
    EXPECT_EQ(TimeToStr(Sample, S), "14-07-09");
    EXPECT_EQ(DateTimeToStr(Sample, S), "05.04.2003 14-07-09");
    // No separator at all writes nothing.
    S.DateSeparator = '\0';
    EXPECT_EQ(FormatDateTime("yyyy/mm", Sample, S), "200304");

    // The global settings are what the short forms use.
    FormatSettings.ShortDateFormat = "yyyy-mm-dd";
    // DateToStr without a settings argument picks up changes to the global object at once.
    EXPECT_EQ(DateToStr(Sample), "2003-04-05");
}

TEST_F(DateTimeTest, NestedFormatsExpandOneLevel) {
    TFormatSettings S = DefaultFormatSettings();
    // The format names itself, so unlimited expansion would never end. One level is expanded, and
    // inside it the ddddd and the t write nothing.
    S.ShortDateFormat = "ddddd|c|t";
    S.ShortTimeFormat = "h";
    // The inner c expands to its blank only: both of its formats would be a second level.
    EXPECT_EQ(FormatDateTime("ddddd", Sample, S), "| |");
    EXPECT_EQ(FormatDateTime("t", Sample, S), "14");
}

TEST_F(DateTimeTest, DateTimeToStrOmitsMidnight) {
    EXPECT_EQ(DateTimeToStr(EncodeDate(2003, 4, 5)), "4/5/2003");
    // Only midnight is left out. Noon on day 0 is written in full, and TimeToStr writes 0:00:00
    // even for midnight because the time is all it has to show.
    EXPECT_EQ(DateTimeToStr(0.5), "12/30/1899 12:00:00");
    EXPECT_EQ(DateTimeToStr(Sample), "4/5/2003 14:07:09");
    EXPECT_EQ(DateToStr(Sample), "4/5/2003");
    EXPECT_EQ(TimeToStr(0), "0:00:00");
    EXPECT_EQ(TimeToStr(Sample), "14:07:09");
}

TEST_F(DateTimeTest, StrToDateReadsTheRegionalOrder) {
    struct Case {
        const char* ShortDateFormat;
        char Separator;
        Word Window;
        const char* Text;
        Word Y, M, D;
    };
    // The order of day, month and year comes from ShortDateFormat. A missing year is the clock's
    // 2026. Two-digit years fall in the hundred years starting Window years before now: with 50
    // that begins at 1976, so 76 is 1976 and 75 is 2075. Window 0 puts 99 in the current century,
    // at 2099. Three digits are taken as they stand, so 099 is year 99. One trailing separator is
    // accepted after a full date.
    const std::vector<Case> Cases = {
        {"M/d/yyyy", '/', 50, "4/5/2003", 2003, 4, 5},    {"M/d/yyyy", '/', 50, " 4 / 5 / 2003 ", 2003, 4, 5},
        {"M/d/yyyy", '/', 50, "04/05/2003/", 2003, 4, 5}, {"M/d/yyyy", '/', 50, "4/5", 2026, 4, 5},
        {"M/d/yyyy", '/', 50, "4/5/03", 2003, 4, 5},      {"M/d/yyyy", '/', 50, "4/5/99", 1999, 4, 5},
        {"M/d/yyyy", '/', 50, "4/5/76", 1976, 4, 5},      {"M/d/yyyy", '/', 50, "4/5/75", 2075, 4, 5},
        {"M/d/yyyy", '/', 0, "4/5/99", 2099, 4, 5},       {"M/d/yyyy", '/', 50, "4/5/099", 99, 4, 5},
        {"M/d/yyyy", '/', 50, "2/29/2000", 2000, 2, 29},  {"dd.MM.yyyy", '.', 50, "5.4.2003", 2003, 4, 5},
        {"dd.MM.yyyy", '.', 50, "5.4", 2026, 4, 5},       {"yyyy-MM-dd", '-', 50, "2003-04-05", 2003, 4, 5},
        {"yy-MM-dd", '-', 50, "03-04-05", 2003, 4, 5},    {"dd MM yyyy", ' ', 50, "05 04 2003", 2003, 4, 5},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.ShortDateFormat << " " << C.Text);
        TFormatSettings S = DefaultFormatSettings();
        S.ShortDateFormat = C.ShortDateFormat;
        S.DateSeparator = C.Separator;
        S.TwoDigitYearCenturyWindow = C.Window;
        EXPECT_EQ(StrToDate(C.Text, S), EncodeDate(C.Y, C.M, C.D));
    }
}

TEST_F(DateTimeTest, StrToDateErrors) {
    // A separator may trail a full date, but 4/5/ promises a year that is missing and fails. A
    // time after the date is refused here and is left to StrToDateTime.
    for (const char* Text : {"", " ", "abc", "4", "4/", "4/5/", "4/5/2003x", "2/30/2003", "13/1/2003",
                             "0/1/2003", "4/5/12345", "4-5-2003", "4/5/2003 10:00", "2/29/1900"}) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ConvertErrorText([&] { StrToDate(Text); }),
                  AnsiString("'") + Text + "' is not a valid date");
        TDateTime V = 99;
        EXPECT_FALSE(TryStrToDate(Text, V));
        EXPECT_EQ(V, 99);
        EXPECT_EQ(StrToDateDef(Text, -7), -7);
    }
    EXPECT_EQ(StrToDateDef("4/5/2003", -7), EncodeDate(2003, 4, 5));
}

TEST_F(DateTimeTest, StrToTimeReadsHoursMinutesSecondsAndDesignators) {
    struct Case {
        const char* Text;
        Word H, N, S, Ms;
    };
    // Minutes and seconds are optional, and the designator may stand before or after the time,
    // with or without a blank. 12 AM is hour 0 and 12 PM is hour 12. Digits after the point are a
    // decimal fraction of a second: .5 is 500 ms and .008 is 8 ms; with .12345 just the first
    // three count.
    const std::vector<Case> Cases = {
        {"14:07", 14, 7, 0, 0},        {"14:07:09", 14, 7, 9, 0},         {"14", 14, 0, 0, 0},
        {" 14 : 07 ", 14, 7, 0, 0},    {"2:07 PM", 14, 7, 0, 0},          {"2:07:09 pm", 14, 7, 9, 0},
        {"2:07:09PM", 14, 7, 9, 0},    {"PM 2:07", 14, 7, 0, 0},          {"am 9:15", 9, 15, 0, 0},
        {"12:00 AM", 0, 0, 0, 0},      {"12:00 PM", 12, 0, 0, 0},         {"11:59:59 PM", 23, 59, 59, 0},
        {"14:07:09.008", 14, 7, 9, 8}, {"14:07:09.5", 14, 7, 9, 500},     {"14:07:09.12345", 14, 7, 9, 123},
        {"0:0:0", 0, 0, 0, 0},         {"23:59:59.999", 23, 59, 59, 999},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_DOUBLE_EQ(StrToTime(C.Text), EncodeTime(C.H, C.N, C.S, C.Ms));
    }
    TFormatSettings S = DefaultFormatSettings();
    S.TimeSeparator = '.';
    S.DecimalSeparator = ',';
    S.TimeAMString = "vorm.";
    S.TimePMString = "nachm.";
    // The time separator and the decimal separator are distinct settings: the points divide the
    // fields and the comma starts the fraction, so ,25 is 250 ms.
    EXPECT_DOUBLE_EQ(StrToTime("2.07.09,25 nachm.", S), EncodeTime(14, 7, 9, 250));
    // AM and PM remain readable when the settings name other designators.
    EXPECT_DOUBLE_EQ(StrToTime("2.07 PM", S), EncodeTime(14, 7, 0, 0));
}

TEST_F(DateTimeTest, StrToTimeErrors) {
    // With a designator the hour must be from 1 to 12, so 0:30 AM and 13:00 PM fail although each
    // hour is valid alone. A separator or decimal point must be followed by digits, and a
    // designator needs a time.
    for (const char* Text : {"", "x", "25:00", "14:60", "14:07:60", "0:30 AM", "13:00 PM",
                             "14:", "14:07:", "14:07:09.", "14:07 junk", "AM", "14:07:09.5x"}) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ConvertErrorText([&] { StrToTime(Text); }),
                  AnsiString("'") + Text + "' is not a valid time");
        EXPECT_EQ(StrToTimeDef(Text, 0.25), 0.25);
    }
}

TEST_F(DateTimeTest, StrToDateTime) {
    struct Case {
        const char* Text;
        TDateTime Expected;
    };
    // Either part may be missing: a date alone means midnight, and a time alone falls on day 0. In
    // the last two rows the time is subtracted from day -1, so 6:00 PM gives -1.75.
    const std::vector<Case> Cases = {
        {"4/5/2003 14:07:09", EncodeDateTime(2003, 4, 5, 14, 7, 9, 0)},
        {"4/5/2003 2:07:09 PM", EncodeDateTime(2003, 4, 5, 14, 7, 9, 0)},
        {"4/5/2003", EncodeDate(2003, 4, 5)},
        {"4/5 6:00", EncodeDateTime(2026, 4, 5, 6, 0, 0, 0)},
        {"14:07", EncodeTime(14, 7, 0, 0)},
        {"12/29/1899 6:00 AM", -1.25},
        {"12/29/1899 6:00 PM", -1.75},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_DOUBLE_EQ(StrToDateTime(C.Text), C.Expected);
    }
    // An extra digit typed into the year is refused, not read as an hour.
    for (const char* Text : {"", "4/5/2003 junk", "4/5/2003 25:00", "4/5/2003 14:07 x", "x 14:07", "1/1/99999",
                             "4/5/20031", "4/5/2003 14:0700"}) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ConvertErrorText([&] { StrToDateTime(Text); }),
                  AnsiString("'") + Text + "' is not a valid date and time");
        EXPECT_EQ(StrToDateTimeDef(Text, 3), 3);
    }
}

TEST_F(DateTimeTest, TextRoundTrips) {
    // The values hold whole seconds because the default long time format writes no milliseconds.
    // Year 1 is read back correctly since yyyy writes it as 0001; as two digits it would fall into
    // the century window.
    const std::vector<TDateTime> Values = {
        EncodeDateTime(2003, 4, 5, 14, 7, 9, 0),   EncodeDateTime(1999, 12, 31, 23, 59, 59, 0),
        EncodeDateTime(2000, 2, 29, 0, 0, 1, 0),   EncodeDate(1950, 1, 1),
        EncodeDateTime(1899, 12, 29, 6, 0, 0, 0),  EncodeDateTime(1, 1, 1, 12, 0, 0, 0),
        EncodeDateTime(9999, 12, 31, 11, 59, 0, 0)};
    for (TDateTime V : Values) {
        SCOPED_TRACE(DateTimeToStr(V));
        EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(V)), V);
        // Truncating toward zero gives the day on both sides of zero: -1.25 becomes -1. Rounding
        // down would give -2, the wrong date.
        EXPECT_DOUBLE_EQ(StrToDate(DateToStr(V)), std::trunc(V));
        // Repeats the trip with day and month swapped and another separator, which fails if either
        // direction uses the global settings instead of S.
        TFormatSettings S = DefaultFormatSettings();
        S.ShortDateFormat = "dd.MM.yyyy";
        S.DateSeparator = '.';
        S.LongTimeFormat = "hh:nn:ss";
        EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(V, S), S), V);
    }
}

} // namespace
