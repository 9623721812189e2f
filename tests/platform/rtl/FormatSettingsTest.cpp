/*
 * Checks the process-wide format settings, which can be reached both as plain global names and as
 * fields of the FormatSettings object, and the list of handlers told when they change. The fixture
 * restores the defaults before and after a test, so altered separators or formats do not leak into
 * the next one. The notification tests also take their own handlers off the list, since those
 * handlers point at locals of the test.
 */
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FormatSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreDefaultFormatSettings(); }
    void TearDown() override { RestoreDefaultFormatSettings(); }
};

TEST_F(FormatSettingsTest, FixedDefaults) {
    EXPECT_EQ(DecimalSeparator, '.');
    EXPECT_EQ(ThousandSeparator, ',');
    EXPECT_EQ(ListSeparator, ',');
    EXPECT_EQ(CurrencyString, "$");
    EXPECT_EQ(CurrencyFormat, 0);
    EXPECT_EQ(NegCurrFormat, 0);
    EXPECT_EQ(CurrencyDecimals, 2);
    EXPECT_EQ(DateSeparator, '/');
    EXPECT_EQ(TimeSeparator, ':');
    EXPECT_EQ(ShortDateFormat, "M/d/yyyy");
    EXPECT_EQ(LongDateFormat, "dddd, MMMM d, yyyy");
    EXPECT_EQ(ShortTimeFormat, "h:mm");
    EXPECT_EQ(LongTimeFormat, "h:mm:ss");
    EXPECT_EQ(TimeAMString, "AM");
    EXPECT_EQ(TimePMString, "PM");
    EXPECT_EQ(ShortMonthNames[0], "Jan");
    EXPECT_EQ(LongMonthNames[11], "December");
    EXPECT_EQ(ShortDayNames[0], "Sun");
    EXPECT_EQ(LongDayNames[6], "Saturday");
    EXPECT_EQ(TwoDigitYearCenturyWindow, 50);
}

// Writes go in through one name and are read back through the other, in both directions and for a
// char, a string and an array element.
TEST_F(FormatSettingsTest, GlobalNamesAreTheInstanceFields) {
    DecimalSeparator = ',';
    EXPECT_EQ(FormatSettings.DecimalSeparator, ',');
    FormatSettings.ShortDateFormat = "dd.MM.yyyy";
    EXPECT_EQ(ShortDateFormat, "dd.MM.yyyy");
    LongMonthNames[0] = "Januar";
    EXPECT_EQ(FormatSettings.LongMonthNames[0], "Januar");

    // A temporary swap, as report code does it, and the restore.
    const AnsiString Saved = LongTimeFormat;
    LongTimeFormat = "hh:nn";
    EXPECT_EQ(FormatSettings.LongTimeFormat, "hh:nn");
    LongTimeFormat = Saved;

    RestoreDefaultFormatSettings();
    EXPECT_EQ(DecimalSeparator, '.');
    EXPECT_EQ(ShortDateFormat, "M/d/yyyy");
    EXPECT_EQ(LongMonthNames[0], "January");

    TFormatSettings Own;
    GetLocaleFormatSettings(0, Own);
    EXPECT_EQ(Own.CurrencyString, "$");
}

struct TListener : TObject {
    std::vector<int>* Log = nullptr;
    int Id = 0;
    void Changed(TObject*) { Log->push_back(Id); }
};

TEST_F(FormatSettingsTest, ChangeNotification) {
    std::vector<int> Log;
    TListener A, B;
    // Both listeners append to one log, so its contents show the order of the calls as well as who
    // was called.
    A.Log = B.Log = &Log;
    A.Id = 1;
    B.Id = 2;
    const TNotifyEvent HA(&A, &TListener::Changed), HB(&B, &TListener::Changed);
    RegisterFormatSettingsChangeHandler(HA);
    RegisterFormatSettingsChangeHandler(HB);
    NotifyFormatSettingsChanged();
    EXPECT_EQ(Log, (std::vector<int>{1, 2}));

    // Unregistered by an equal event (same object, same method).
    UnregisterFormatSettingsChangeHandler(TNotifyEvent(&A, &TListener::Changed));
    Log.clear();
    NotifyFormatSettingsChanged();
    EXPECT_EQ(Log, (std::vector<int>{2}));
    // B must be off the list before it goes out of scope, as the event holds a pointer to it.
    UnregisterFormatSettingsChangeHandler(HB);
    Log.clear();
    NotifyFormatSettingsChanged();
    EXPECT_TRUE(Log.empty());
}

TEST_F(FormatSettingsTest, HandlersMayUnregisterDuringTheRound) {
    std::vector<int> Log;
    TNotifyEvent Second = [&](TObject*) { Log.push_back(2); };
    // First refers to itself in its own body. The capture by reference makes that work, because
    // First is fully built by the time it is called.
    TNotifyEvent First = [&](TObject*) {
        Log.push_back(1);
        UnregisterFormatSettingsChangeHandler(Second); // removed before its turn
        UnregisterFormatSettingsChangeHandler(First);
    };
    RegisterFormatSettingsChangeHandler(First);
    RegisterFormatSettingsChangeHandler(Second);
    NotifyFormatSettingsChanged();
    // First ran and removed Second before its turn, so 2 is missing here. It removed itself too,
    // so the next round logs nothing.
    EXPECT_EQ(Log, (std::vector<int>{1}));
    Log.clear();
    NotifyFormatSettingsChanged();
    EXPECT_TRUE(Log.empty());
}

} // namespace
