/*
 * Checks TSQLTimeStamp, a record of separate date and time fields: its byte layout, validity rules
 * and ordering, and its conversion to and from TDateTime and text. The fixture resets the global
 * format settings and fixes the current time before each test, then undoes both, because
 * formatting and parsing depend on that shared state. Make builds the stamps that the case tables
 * run through the functions. An all-zero date counts as "no date", so blank and time-only stamps
 * are valid while other out-of-range fields raise EConvertError.
 */
#include "platform/rtl/SqlTimeStamp.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class SqlTimeStampTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreDefaultFormatSettings();
        // Text without a year takes it from the current date. With the clock fixed in 2026, "4/5"
        // parses as 5 April 2026 on whatever day the test runs.
        SetNowHook([] { return EncodeDate(2026, 6, 15); });
    }
    void TearDown() override {
        SetNowHook(nullptr);
        RestoreDefaultFormatSettings();
    }
};

// Casts each number to its field's type without a range check, so that tests can build invalid
// stamps such as month 13 or year -5. Time fields left out are zero, which means midnight.
TSQLTimeStamp Make(int Y, int M, int D, int H = 0, int N = 0, int S = 0, int F = 0) {
    TSQLTimeStamp T;
    T.Year = static_cast<SmallInt>(Y);
    T.Month = static_cast<Word>(M);
    T.Day = static_cast<Word>(D);
    T.Hour = static_cast<Word>(H);
    T.Minute = static_cast<Word>(N);
    T.Second = static_cast<Word>(S);
    T.Fractions = static_cast<LongWord>(F);
    return T;
}

TEST_F(SqlTimeStampTest, Layout) {
    static_assert(sizeof(TSQLTimeStamp) == 16);
    const TSQLTimeStamp T = Make(-2, 3, 4, 5, 6, 7, 0x01020304);
    unsigned char Bytes[16];
    std::memcpy(Bytes, &T, 16);
    // The fields lie in declaration order with the low byte first: year -2 is 0xFFFE, stored as FE
    // FF, and the fraction 0x01020304 ends up as 4, 3, 2, 1. Six 16-bit fields and one 32-bit
    // field fill the 16 bytes with no padding.
    const unsigned char Expected[16] = {0xFE, 0xFF, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(Bytes, Expected, 16), 0);
    EXPECT_TRUE(IsSQLTimeStampBlank(NullSQLTimeStamp));
    EXPECT_FALSE(IsSQLTimeStampBlank(Make(0, 0, 0, 0, 0, 0, 1)));
}

TEST_F(SqlTimeStampTest, DateTimeRoundTrips) {
    struct Case {
        TSQLTimeStamp Stamp;
        TDateTime Value;
    };
    // Day 0 is 30 December 1899. Before it the day part is negative, but the time is still added
    // as a magnitude: 6:00 on 29 December is day -1 and a quarter, written -1.25 and not -0.75.
    const std::vector<Case> Cases = {
        {Make(2003, 4, 5, 14, 7, 9, 8), EncodeDateTime(2003, 4, 5, 14, 7, 9, 8)},
        {Make(1899, 12, 30), 0},
        {Make(1899, 12, 29, 6), -1.25},
        {Make(2000, 2, 29, 23, 59, 59, 999), EncodeDateTime(2000, 2, 29, 23, 59, 59, 999)},
        {Make(1, 1, 1), EncodeDate(1, 1, 1)},
        {Make(9999, 12, 31, 12), EncodeDateTime(9999, 12, 31, 12, 0, 0, 0)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        EXPECT_DOUBLE_EQ(SQLTimeStampToDateTime(C.Stamp), C.Value);
        EXPECT_EQ(DateTimeToSQLTimeStamp(C.Value), C.Stamp);
    }
    // Blank is zero; a blank date with a time is a time of day.
    EXPECT_EQ(SQLTimeStampToDateTime(NullSQLTimeStamp), 0);
    EXPECT_DOUBLE_EQ(SQLTimeStampToDateTime(Make(0, 0, 0, 18)), 0.75);
}

TEST_F(SqlTimeStampTest, Validity) {
    // Each stamp breaks one rule. 2003 is not a leap year, so 29 February fails, and year 0 is
    // refused once month and day are set, although an all-zero date is accepted further down.
    const std::vector<TSQLTimeStamp> Bad = {
        Make(2003, 13, 1),
        Make(2003, 0, 1),
        Make(2003, 2, 29),
        Make(0, 1, 1),
        Make(-5, 1, 1),
        Make(2003, 1, 0),
        Make(2003, 1, 1, 24),
        Make(2003, 1, 1, 0, 60),
        Make(2003, 1, 1, 0, 0, 60),
        Make(2003, 1, 1, 0, 0, 0, 1000),
        Make(2003, 32, 1),
        Make(10000, 1, 1),
    };
    for (const TSQLTimeStamp& T : Bad) {
        SCOPED_TRACE(testing::Message() << T.Year << "-" << T.Month << "-" << T.Day << " " << T.Hour << ":"
                                        << T.Minute << ":" << T.Second << "." << T.Fractions);
        EXPECT_FALSE(IsValidSQLTimeStamp(T));
        try {
            SQLTimeStampToDateTime(T);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.GetMessage(), "Invalid SQL date/time values");
        }
        EXPECT_THROW(CheckSqlTimeStamp(T), EConvertError);
    }
    for (const TSQLTimeStamp& T : {NullSQLTimeStamp, Make(2000, 2, 29), Make(0, 0, 0, 23, 59, 59, 999)}) {
        EXPECT_TRUE(IsValidSQLTimeStamp(T));
        EXPECT_NO_THROW(CheckSqlTimeStamp(T));
    }
    // This is the day before 1 January of year 1, which is day -693593. The value on the next line
    // lies far beyond year 9999.
    EXPECT_THROW(DateTimeToSQLTimeStamp(-693594), EConvertError);
    EXPECT_THROW(DateTimeToSQLTimeStamp(1e12), EConvertError);
}

TEST_F(SqlTimeStampTest, Text) {
    EXPECT_EQ(SQLTimeStampToStr("", Make(2003, 4, 5, 14, 7, 9)), "4/5/2003 14:07:09");
    EXPECT_EQ(SQLTimeStampToStr("yyyy-mm-dd hh:nn:ss.zzz", Make(2003, 4, 5, 14, 7, 9, 8)),
              "2003-04-05 14:07:09.008");
    // The "c" format takes its date and time patterns from the settings passed in, so S decides
    // the output here and the global defaults stay untouched.
    TFormatSettings S = DefaultFormatSettings();
    S.ShortDateFormat = "dd.MM.yyyy";
    S.DateSeparator = '.';
    S.LongTimeFormat = "hh:nn:ss";
    EXPECT_EQ(SQLTimeStampToStr("c", Make(2003, 4, 5, 14, 7, 9), S), "05.04.2003 14:07:09");

    struct Case {
        const char* Text;
        TSQLTimeStamp Expected;
    };
    // Digits after the seconds are a decimal fraction, kept as milliseconds: ".25" is 250, not 25.
    // A missing time means midnight, and a missing date leaves the date fields at zero.
    const std::vector<Case> Cases = {
        {"4/5/2003 2:07:09.008 PM", Make(2003, 4, 5, 14, 7, 9, 8)},
        {"4/5/2003 14:07:09.25", Make(2003, 4, 5, 14, 7, 9, 250)},
        {"4/5/2003", Make(2003, 4, 5)},
        {"4/5", Make(2026, 4, 5)},
        {"14:07", Make(0, 0, 0, 14, 7)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(StrToSQLTimeStamp(C.Text), C.Expected);
    }
    EXPECT_EQ(StrToSQLTimeStamp("05.04.2003 14:07:09", S), Make(2003, 4, 5, 14, 7, 9));
    for (const char* Text : {"", "x", "2/30/2003", "4/5/2003 25:00", "4/5/2003 junk"}) {
        SCOPED_TRACE(Text);
        try {
            StrToSQLTimeStamp(Text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.GetMessage(), "Could not parse SQL TimeStamp string");
        }
        // A recognisable value put in beforehand: when parsing fails, the Try form returns false
        // and must leave its output argument as it was.
        TSQLTimeStamp T = Make(1, 2, 3);
        EXPECT_FALSE(TryStrToSQLTimeStamp(Text, T));
        EXPECT_EQ(T, Make(1, 2, 3));
    }
}

TEST_F(SqlTimeStampTest, CompareFieldByField) {
    struct Case {
        TSQLTimeStamp A, B;
        int Expected;
    };
    // The first differing field decides, from the year down to the fraction: 1:00 is later than
    // 0:59 although its minutes are fewer. The year compares as signed, so -1 comes before 1.
    const std::vector<Case> Cases = {
        {Make(2003, 4, 5), Make(2003, 4, 5), 0},
        {Make(2002, 12, 31), Make(2003, 1, 1), -1},
        {Make(-1, 1, 1), Make(1, 1, 1), -1},
        {Make(2003, 4, 5, 1), Make(2003, 4, 5, 0, 59), 1},
        {Make(2003, 4, 5, 0, 0, 0, 2), Make(2003, 4, 5, 0, 0, 0, 1), 1},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(CompareSQLTimeStamps(C.A, C.B), C.Expected);
        // Swapping the arguments must flip the sign, and the results are exactly -1, 0 or 1.
        EXPECT_EQ(CompareSQLTimeStamps(C.B, C.A), -C.Expected);
    }
}

} // namespace
