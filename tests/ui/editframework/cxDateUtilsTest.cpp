#include "ui/editframework/cxDateUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "ui/foundation/cxClasses.h"

#include <gtest/gtest.h>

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
        LoadSmartInputWords();
    }
    void SetNow(Word Y, Word M, Word D) {
        const TDateTime T = EncodeDateTime(Y, M, D, 14, 30, 0, 0);
        SetNowHook([T] { return T; });
    }
    static TDateTime Day(Word Y, Word M, Word D) { return EncodeDate(Y, M, D); }
};

TEST_F(cxDateUtilsTest, SmartWords) {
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

TEST_F(cxDateUtilsTest, EndOfFebruaryInLeapYear) {
    SetNow(2008, 2, 13);
    TDateTime D = 0;
    ASSERT_TRUE(ParseSmartDateInput("eom", D));
    EXPECT_EQ(D, Day(2008, 2, 29));
}

TEST_F(cxDateUtilsTest, FindSmartInputWordPrefersTheLongestWord) {
    // A localized "to" would also begin "today": the longer word must win.
    cxSetResourceStringReplacement(&cxSDateToday, "to");
    LoadSmartInputWords();
    Integer Index = -1;
    ASSERT_TRUE(FindSmartInputWord("tomorrow", Index));
    EXPECT_EQ(Index, siwTomorrow);
    ASSERT_TRUE(FindSmartInputWord("to+1", Index));
    EXPECT_EQ(Index, siwToday);
    EXPECT_FALSE(FindSmartInputWord("t", Index));
}

TEST_F(cxDateUtilsTest, HookDecidesWhenNoWordMatches) {
    TDateTime D = 0;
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
    TDateTime D = 5;
    EXPECT_FALSE(TryParseDateText("   ", D));
    EXPECT_EQ(D, 5); // untouched
    ASSERT_TRUE(TryParseDateText("12/24/2009", D));
    EXPECT_EQ(D, Day(2009, 12, 24));
    ASSERT_TRUE(TryParseDateText("today+1", D));
    EXPECT_EQ(D, Day(2009, 12, 17));
    EXPECT_FALSE(TryParseDateText("no date here", D));
    EXPECT_EQ(D, NullDate);
    // A date of the year 10000 (from an application's hook) is refused.
    SetSmartInputHook([](const AnsiString&, TDateTime& Date) {
        Date = 2958466; // 10000-01-01
        return true;
    });
    EXPECT_FALSE(TryParseDateText("far", D));
    EXPECT_EQ(D, NullDate);
}

TEST_F(cxDateUtilsTest, PointSeparatorReadsAsBlanks) {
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
    AnsiString S = "x";
    DateToLocaleText(NullDate, S);
    EXPECT_EQ(S, "");
    DateToLocaleText(Day(2009, 12, 24), S);
    EXPECT_EQ(S, "12/24/2009");
    DateToLocaleText(EncodeDateTime(2009, 12, 24, 13, 5, 7, 0), S);
    EXPECT_EQ(S, "12/24/2009 13:05:07");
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
    EXPECT_EQ(ClampDayToMonth(2009, 2, 31), 28);
    EXPECT_EQ(ClampDayToMonth(2008, 2, 31), 29);
    EXPECT_EQ(ClampDayToMonth(2008, 2, 0), 1);
    EXPECT_EQ(ClampDayToMonth(2008, 4, 15), 15);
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
    EXPECT_EQ(TruncDateTime(-3.5), -3);
    EXPECT_EQ(TruncDateTime(-3 + 1e-12), -3);
    EXPECT_DOUBLE_EQ(GetTimePart(40000.5), 0.5);
}

} // namespace
