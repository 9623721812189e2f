// The user's regional settings from the locale environment: which variable
// names the locale of each kind, which locale a name stands for, and what
// dates, numbers, currency, names, the first day of the week and the code
// pages then are.
#include "platform/os/UserLocale.h"

#include "platform/os/CodePage.h"
#include "platform/os/Locale.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The chosen locales, code pages and format variables are global and outlive a test, so each test
// leaves the defaults behind for the next.
class UserLocaleTest : public ::testing::Test {
protected:
    void SetUp() override { InitPlatformOS(); }
    void TearDown() override {
        EXPECT_TRUE(UseUserLocales(TUserLocales{}));
        RestoreDefaultFormatSettings();
    }
    // Fills the four kinds in the order character, time, numeric, monetary.
    static TUserLocales All(LCID Locale) { return {Locale, Locale, Locale, Locale}; }
    // A failed query gives "?", so it shows up as a mismatch in the comparison rather than as an
    // empty text.
    static AnsiString Info(LCID Locale, LCTYPE Type) {
        char Buffer[128] = {};
        return GetLocaleInfoA(Locale, Type, Buffer, sizeof(Buffer)) > 0 ? AnsiString(Buffer)
                                                                        : AnsiString("?");
    }
};

// Day 15 cannot be taken for a month, so a swapped day and month would show.
const TDateTime Tuesday = EncodeDate(2026, 12, 15);
// The one-digit hour tells formats that pad it (09:05:03) from those that do not (9:05:03).
const TDateTime Morning = EncodeTime(9, 5, 3, 0);

// The encoding after the dot, the part after @ and the case of letters do not affect the result.
// An exact language and country wins, then the language's first locale, then 0x0409: en_GB has its
// own 0x0809, while en_AU falls to 0x0409. A name without a language, such as _DE, is not matched
// by its country.
TEST(UserLocaleNames, TheClosestLocaleWithFormats) {
    struct TCase {
        const char* Name;
        LCID Locale;
    };
    const TCase Cases[] = {
        {"de_DE.UTF-8", 0x0407},
        {"de_DE@euro", 0x0407},
        {"de_DE.ISO-8859-15@euro", 0x0407},
        {"de_AT.UTF-8", 0x0407}, // the language's first locale
        {"de", 0x0407},
        {"DE_de.utf8", 0x0407},
        {"fr_FR.ISO-8859-1", 0x040C},
        {"fr_CA.UTF-8", 0x040C},
        {"ru_RU.UTF-8", 0x0419},
        {"ru_UA.KOI8-U", 0x0419},
        {"pl_PL.ISO-8859-2", 0x0415},
        {"it_IT", 0x0410},
        {"es_ES.UTF-8", 0x040A},
        {"es_MX.UTF-8", 0x040A},
        {"en_GB.UTF-8", 0x0809},
        {"en_US.UTF-8", 0x0409},
        {"en_AU.UTF-8", 0x0409},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"C.utf8", 0x0409},
        {"", 0x0409},
        {"xx_YY.UTF-8", 0x0409},
        {"cs_CZ.UTF-8", 0x0405},
        {"nl_NL.UTF-8", 0x0413},
        {"nl_BE.UTF-8", 0x0413},
        {"pt_BR.UTF-8", 0x0416},
        {"pt_PT.UTF-8", 0x0416},
        {"sv_SE.UTF-8", 0x041D},
        {"hu_HU.UTF-8", 0x0409}, // a known locale without formats of its own
        {"_DE", 0x0409},
        {nullptr, 0x0409},
    };
    for (const auto& C : Cases) {
        // A null name cannot be built into a trace text, so a placeholder is shown for it.
        SCOPED_TRACE(C.Name ? C.Name : "(null)");
        EXPECT_EQ(LocaleOfName(C.Name), C.Locale);
    }
}

// The variables come from a lookup function, so the cases need not change the environment of the
// test process.
TEST(UserLocaleNames, LcAllThenTheKindsVariableThenLang) {
    using TEnv = std::map<std::string, std::string>;
    struct TCase {
        const char* What;
        TEnv Env;
        TUserLocales Locales; // character, time, numeric, monetary
    };
    // With LC_TIME=de_DE and LANG=en_US only the time kind becomes 0x0407. LC_ALL=C counts as set
    // and hides LANG=de_DE, whereas an empty LC_ALL lets the search go on to the next variable.
    const TCase Cases[] = {
        {"nothing set", {}, {0x0409, 0x0409, 0x0409, 0x0409}},
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, {0x0407, 0x0407, 0x0407, 0x0407}},
        {"LC_ALL wins over everything",
         {{"LC_ALL", "ru_RU.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}, {"LC_CTYPE", "fr_FR"}, {"LANG", "pl_PL"}},
         {0x0419, 0x0419, 0x0419, 0x0419}},
        {"each kind's own variable",
         {{"LC_CTYPE", "ru_RU.UTF-8"},
          {"LC_TIME", "de_DE.UTF-8"},
          {"LC_NUMERIC", "fr_FR.UTF-8"},
          {"LC_MONETARY", "en_GB.UTF-8"},
          {"LANG", "it_IT.UTF-8"}},
         {0x0419, 0x0407, 0x040C, 0x0809}},
        {"LANG fills the kinds not named",
         {{"LC_TIME", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}},
         {0x0409, 0x0407, 0x0409, 0x0409}},
        {"an empty variable counts as not set",
         {{"LC_ALL", ""}, {"LC_NUMERIC", ""}, {"LANG", "pl_PL.UTF-8"}},
         {0x0415, 0x0415, 0x0415, 0x0415}},
        {"C and POSIX are the fixed locale",
         {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}},
         {0x0409, 0x0409, 0x0409, 0x0409}},
        {"POSIX time", {{"LC_TIME", "POSIX"}, {"LANG", "ru_RU.UTF-8"}}, {0x0419, 0x0409, 0x0419, 0x0419}},
        {"unknown", {{"LANG", "tlh_QO.UTF-8"}}, {0x0409, 0x0409, 0x0409, 0x0409}},
        {"LC_MESSAGES and LANGUAGE change nothing",
         {{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANGUAGE", "de"}},
         {0x0409, 0x0409, 0x0409, 0x0409}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // Null means not set, while an empty text is passed on as it is. The pointers refer to
        // strings in C.Env, which stay valid throughout the call.
        const TUserLocales Got = UserLocalesFrom([&](const char* Name) -> const char* {
            auto It = C.Env.find(Name);
            return It == C.Env.end() ? nullptr : It->second.c_str();
        });
        EXPECT_EQ(Got.CType, C.Locales.CType);
        EXPECT_EQ(Got.Time, C.Locales.Time);
        EXPECT_EQ(Got.Numeric, C.Locales.Numeric);
        EXPECT_EQ(Got.Monetary, C.Locales.Monetary);
    }
}

// Texts in the locale's ANSI code page: 0x80 is the euro sign in 1252, 0xA0
// the no-break space that groups thousands, 0xA3 the pound sign; 0xB3 is "ł"
// in 1250; in 1251 0xE4.. are Cyrillic small letters.
TEST_F(UserLocaleTest, DatesNumbersAndCurrencyOfEachLocale) {
    struct TCase {
        LCID Locale;
        UINT Ansi, Oem;
        const char* Date;
        const char* LongDate;
        const char* Time;
        const char* Number;
        const char* Money;
        const char* FirstDay; // 0 Monday .. 6 Sunday
    };
    // Some literals are split after a \x escape because the escape would take in any hex digits
    // that follow: "\xA0" directly followed by 234 would be read as one larger number.
    const TCase Cases[] = {
        {0x0409, 1252, 850, "12/15/2026", "Tuesday, December 15, 2026", "9:05:03", "1,234.50", "$1,234.50",
         "6"},
        {0x0407, 1252, 850, "15.12.2026", "Dienstag, 15. Dezember 2026", "09:05:03", "1.234,50",
         "1.234,50 \x80", "0"},
        {0x040C, 1252, 850, "15/12/2026",
         "mardi 15 d\xE9"
         "cembre 2026",
         "09:05:03",
         "1\xA0"
         "234,50",
         "1\xA0"
         "234,50 \x80",
         "0"},
        {0x040A, 1252, 850, "15/12/2026", "martes, 15 de diciembre de 2026", "9:05:03", "1.234,50",
         "1.234,50 \x80", "0"},
        {0x0410, 1252, 850, "15/12/2026", "marted\xEC 15 dicembre 2026", "09:05:03", "1.234,50",
         "\x80 1.234,50", "0"},
        {0x0809, 1252, 850, "15/12/2026", "15 December 2026", "09:05:03", "1,234.50",
         "\xA3"
         "1,234.50",
         "0"},
        {0x0415, 1250, 852, "15.12.2026", "15 grudzie\xF1 2026", "09:05:03",
         "1\xA0"
         "234,50",
         "1\xA0"
         "234,50 z\xB3",
         "0"},
        {0x0405, 1250, 852, "15.12.2026", "\xFAter\xFD 15. prosinec 2026", "9:05:03",
         "1\xA0"
         "234,50",
         "1\xA0"
         "234,50 K\xE8",
         "0"},
        {0x0413, 1252, 850, "15-12-2026", "dinsdag 15 december 2026", "09:05:03", "1.234,50", "\x80 1.234,50",
         "0"},
        {0x0416, 1252, 850, "15/12/2026",
         "ter\xE7"
         "a-feira, 15 de dezembro de 2026",
         "09:05:03", "1.234,50", "R$ 1.234,50", "6"},
        {0x041D, 1252, 850, "2026-12-15", "den 15 december 2026", "09:05:03",
         "1\xA0"
         "234,50",
         "1\xA0"
         "234,50 kr",
         "0"},
        {0x0419, 1251, 866, "15.12.2026", "15 \xE4\xE5\xEA\xE0\xE1\xF0\xFC 2026 \xE3.", "9:05:03",
         "1\xA0"
         "234,50",
         "1\xA0"
         "234,50 \xF0.",
         "0"},
    };
    // The locales are set one after another with no reset between them, so a setting left over
    // from the previous one would show as a mismatch.
    for (const auto& C : Cases) {
        // The flag asks for the locale's own name, whatever user settings the previous case left
        // active.
        SCOPED_TRACE(Info(C.Locale, LOCALE_SNAME | LOCALE_NOUSEROVERRIDE));
        // Without the switch the checks below would test the previous locale, so a refusal ends
        // the test.
        ASSERT_TRUE(UseUserLocales(All(C.Locale)));
        EXPECT_EQ(GetACP(), C.Ansi);
        EXPECT_EQ(GetOEMCP(), C.Oem);
        // The system calls and the run-time layer must report the same page, or texts converted by
        // one would be misread by the other.
        EXPECT_EQ(GetACPValue(), C.Ansi) << "the run-time layer's ANSI code page";
        EXPECT_EQ(GetUserDefaultLCID(), C.Locale);
        EXPECT_EQ(GetThreadLocale(), C.Locale);
        EXPECT_EQ(DateToStr(Tuesday), C.Date);
        // Month names go in unchanged, in their dictionary form, as in the Czech "15. prosinec".
        EXPECT_EQ(FormatDateTime(LongDateFormat, Tuesday), C.LongDate);
        EXPECT_EQ(TimeToStr(Morning), C.Time);
        // The expected text is also read back, so parsing has to follow the same order and
        // separator as formatting.
        EXPECT_EQ(StrToDate(C.Date), Tuesday);
        // 1234.5 needs a thousands separator, a decimal separator and a padded second decimal, so
        // one number covers all three.
        EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2), C.Number);
        EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2), C.Money);
        // The count starts at Monday, so the "6" of 0x0409 and 0x0416 is Sunday.
        EXPECT_EQ(Info(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK), C.FirstDay);
    }
}

TEST_F(UserLocaleTest, TheFixedLocaleGivesTheFixedSettings) {
    // German is set first so that the switch to 0x0409 has something to undo; starting from the
    // defaults, a switch that did nothing would pass too.
    ASSERT_TRUE(UseUserLocales(All(0x0407)));
    ASSERT_TRUE(UseUserLocales(All(0x0409)));
    const TFormatSettings Fixed = DefaultFormatSettings();
    // A reference to the live settings, compared with a separate copy of the defaults.
    const TFormatSettings& Now = FormatSettings;
    EXPECT_EQ(Now.CurrencyFormat, Fixed.CurrencyFormat);
    EXPECT_EQ(Now.NegCurrFormat, Fixed.NegCurrFormat);
    EXPECT_EQ(Now.ThousandSeparator, Fixed.ThousandSeparator);
    EXPECT_EQ(Now.DecimalSeparator, Fixed.DecimalSeparator);
    EXPECT_EQ(Now.CurrencyDecimals, Fixed.CurrencyDecimals);
    EXPECT_EQ(Now.DateSeparator, Fixed.DateSeparator);
    EXPECT_EQ(Now.TimeSeparator, Fixed.TimeSeparator);
    EXPECT_EQ(Now.ListSeparator, Fixed.ListSeparator);
    EXPECT_EQ(Now.CurrencyString, Fixed.CurrencyString);
    EXPECT_EQ(Now.ShortDateFormat, Fixed.ShortDateFormat);
    EXPECT_EQ(Now.LongDateFormat, Fixed.LongDateFormat);
    EXPECT_EQ(Now.TimeAMString, Fixed.TimeAMString);
    EXPECT_EQ(Now.TimePMString, Fixed.TimePMString);
    EXPECT_EQ(Now.ShortTimeFormat, Fixed.ShortTimeFormat);
    EXPECT_EQ(Now.LongTimeFormat, Fixed.LongTimeFormat);
    for (int M = 0; M < 12; ++M) {
        EXPECT_EQ(Now.ShortMonthNames[M], Fixed.ShortMonthNames[M]);
        EXPECT_EQ(Now.LongMonthNames[M], Fixed.LongMonthNames[M]);
    }
    for (int D = 0; D < 7; ++D) {
        EXPECT_EQ(Now.ShortDayNames[D], Fixed.ShortDayNames[D]);
        EXPECT_EQ(Now.LongDayNames[D], Fixed.LongDayNames[D]);
    }
    EXPECT_EQ(Now.TwoDigitYearCenturyWindow, Fixed.TwoDigitYearCenturyWindow);
    // The code pages are not among the format fields compared above, so they are checked on their
    // own.
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 850u);
}

TEST_F(UserLocaleTest, EachKindFromItsOwnLocale) {
    // English letters and numbers, German dates, French currency.
    ASSERT_TRUE(UseUserLocales(TUserLocales{0x0409, 0x0407, 0x0409, 0x040C}));
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    EXPECT_EQ(DateToStr(Tuesday), "15.12.2026");
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2), "1,234.50");
    EXPECT_EQ(CurrencyString, "\x80");
    // Day names count from Sunday at index 0, unlike LOCALE_IFIRSTDAYOFWEEK, where 0 is Monday.
    EXPECT_EQ(ShortDayNames[0], "So");
    // The user's locale answers with the user's settings; asked for its own,
    // and any other locale, with the locale's.
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK), "0");
    // 0x0409 is the user's locale here, so asking for it by number also gives the German date set
    // for the time kind. LOCALE_NOUSEROVERRIDE goes past the user's settings to the locale's own
    // M/d/yyyy.
    EXPECT_EQ(Info(0x0409, LOCALE_SSHORTDATE), "dd.MM.yyyy");
    EXPECT_EQ(Info(0x0409, LOCALE_SSHORTDATE | LOCALE_NOUSEROVERRIDE), "M/d/yyyy");
    // The first day of the week belongs to the time kind: the user gets the German Monday, the
    // bare locale its own Sunday.
    EXPECT_EQ(Info(0x0409, LOCALE_IFIRSTDAYOFWEEK | LOCALE_NOUSEROVERRIDE), "6");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SCURRENCY), "\x80");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), ".");
    // 0x0407 supplies the dates but is not the user's locale, so it answers with its own comma and
    // not with the user's point.
    EXPECT_EQ(Info(0x0407, LOCALE_SDECIMAL), ",");
    // The invariant locale is not touched by the user's German date format.
    EXPECT_EQ(Info(LOCALE_INVARIANT, LOCALE_SSHORTDATE), "M/d/yyyy");
}

TEST_F(UserLocaleTest, TypedLettersFollowTheCharacterLocale) {
    ASSERT_TRUE(UseUserLocales(All(0x0419)));
    // "я" and "Я" in 1251, as the keyboard delivers them.
    EXPECT_EQ(AnsiUpperCase("\xFF"), "\xDF");
    EXPECT_EQ(AnsiLowerCase("\xDF"), "\xFF");
    // Where char is signed this argument is -1, so the check also covers letters with the top bit
    // set.
    EXPECT_TRUE(IsCharAlphaA('\xFF'));
    // Both directions of the conversion use the active page: byte 0xDF is U+042F and byte 0xFF is
    // U+044F.
    EXPECT_EQ(AnsiToWide(AnsiString("\xDF")), WideString(1, static_cast<WideChar>(0x042F)));
    EXPECT_EQ(WideToAnsi(WideString(1, static_cast<WideChar>(0x044F))), "\xFF");
    // The user default has to be resolved at the time of the call; the same check after the switch
    // below expects the other locale's collation.
    EXPECT_EQ(ByteCollationOf(LOCALE_USER_DEFAULT), ByteCollationOf(0x0419));
    // Back on 1252 the same byte is "ÿ".
    ASSERT_TRUE(UseUserLocales(All(0x0409)));
    // Byte 0xFF was U+044F a moment ago and is U+00FF now, so no conversion table may survive the
    // switch.
    EXPECT_EQ(AnsiToWide(AnsiString("\xFF")), WideString(1, static_cast<WideChar>(0x00FF)));
    EXPECT_EQ(AnsiUpperCase("\xE4"), "\xC4");
    EXPECT_EQ(ByteCollationOf(LOCALE_USER_DEFAULT), ByteCollationOf(0x0409));
}

TEST_F(UserLocaleTest, LocalesWithoutFormatsOrSingleBytePagesAreRefused) {
    // A locale other than the default is active first, so a refused call that reset the settings
    // would be noticed: the date would then no longer be 15.12.2026.
    ASSERT_TRUE(UseUserLocales(All(0x0407)));
    // 0x10407 has 0x0407 in its low 16 bits, so the check must look at the whole value and not
    // just at the language part.
    for (LCID Refused : {0x040Eu, 0x0411u, 0x4242u, 0x10407u}) {
        SCOPED_TRACE(Refused);
        EXPECT_FALSE(UseUserLocales(All(Refused)));
        // One unusable kind refuses the whole set, even though the other three are valid; nothing
        // is applied in part.
        EXPECT_FALSE(UseUserLocales(TUserLocales{0x0407, Refused, 0x0407, 0x0407}));
        EXPECT_EQ(GetUserLocales(), All(0x0407));
        EXPECT_EQ(DateToStr(Tuesday), "15.12.2026");
    }
    EXPECT_FALSE(SetActiveCodePages(932, 932)) << "a double-byte page";
    // The two pages are accepted or refused as a pair: a valid ANSI page does not help an unknown
    // OEM one.
    EXPECT_FALSE(SetActiveCodePages(1252, 12345));
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 850u);
}

// A handler of format changes hears of the new locale.
TEST_F(UserLocaleTest, FormatHandlersAreTold) {
    // Copies the decimal separator during the call, which shows whether the new settings are
    // already in place when handlers run.
    struct TListener : TObject {
        int Calls = 0;
        char Decimal = 0;
        void Changed(TObject*) {
            ++Calls;
            Decimal = DecimalSeparator;
        }
    } Listener;
    // The event holds a pointer to the local Listener, and the same value is used later to remove
    // it.
    const TNotifyEvent Handler(&Listener, &TListener::Changed);
    RegisterFormatSettingsChangeHandler(Handler);
    EXPECT_TRUE(UseUserLocales(All(0x040C)));
    // Removed before the checks and before Listener goes out of scope, because the teardown sets
    // the locales again and would otherwise call into a destroyed object. The switch above uses
    // EXPECT, not ASSERT, so this line is reached even if it fails.
    UnregisterFormatSettingsChangeHandler(Handler);
    // All four kinds change in one switch, yet the handler is called once.
    EXPECT_EQ(Listener.Calls, 1);
    EXPECT_EQ(Listener.Decimal, ',');
}

} // namespace
