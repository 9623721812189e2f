// Regional settings: separators, currency and date/time formats, month and
// day names, used by Format, the float and date conversions and the controls
// that show numbers and dates.
//
// The settings start as the fixed English-speaking (en-US) defaults below.
// The program replaces them at its start with those of the user's regional
// settings (UserLocale.h, UseEnvironmentLocale); tests and tools keep the
// defaults, so that they read the same whatever the machine's locale is:
//   DecimalSeparator '.'   ThousandSeparator ','   ListSeparator ','
//   CurrencyString "$"     CurrencyFormat 0 ("$1")  NegCurrFormat 0 ("($1)")
//   CurrencyDecimals 2
//   DateSeparator '/'      TimeSeparator ':'
//   ShortDateFormat "M/d/yyyy"        LongDateFormat "dddd, MMMM d, yyyy"
//   ShortTimeFormat "h:mm"            LongTimeFormat "h:mm:ss"
//   (24-hour times without a leading hour zero: the connection clock shows
//   a duration through the long time format as "0:05:23")
//   TimeAMString "AM"      TimePMString "PM"
//   month and day names in English ("Jan".."Dec", "January".."December",
//   "Sun".."Sat", "Sunday".."Saturday"); TwoDigitYearCenturyWindow 50.
//
// The settings live in one global instance, `FormatSettings`; the classic
// global names (`DecimalSeparator`, `ShortDateFormat`, ...) are references to
// its fields, so code may read and assign either. Code that changes them
// for a while (a report printing with a comma) restores them itself; tests
// call RestoreDefaultFormatSettings(). The GUI thread owns the settings.
#pragma once

#include "platform/rtl/Object.h"

struct TFormatSettings {
    // Positive currency: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    Byte CurrencyFormat = 0;
    // Negative currency, 0..15: 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-",
    // 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-",
    // 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
    Byte NegCurrFormat = 0;
    char ThousandSeparator = ',';
    char DecimalSeparator = '.';
    Byte CurrencyDecimals = 2;
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char ListSeparator = ',';
    AnsiString CurrencyString = "$";
    AnsiString ShortDateFormat = "M/d/yyyy";
    AnsiString LongDateFormat = "dddd, MMMM d, yyyy";
    AnsiString TimeAMString = "AM";
    AnsiString TimePMString = "PM";
    AnsiString ShortTimeFormat = "h:mm";
    AnsiString LongTimeFormat = "h:mm:ss";
    AnsiString ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    AnsiString LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
    AnsiString ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    AnsiString LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
    // A two-digit year is taken within this many years before now and
    // 100 - this many after (0: always the current century).
    Word TwoDigitYearCenturyWindow = 50;
};

// The settings every conversion uses unless it is given its own.
extern TFormatSettings FormatSettings;

// The classic global names, bound to the fields of FormatSettings.
extern Byte& CurrencyFormat;
extern Byte& NegCurrFormat;
extern char& ThousandSeparator;
extern char& DecimalSeparator;
extern Byte& CurrencyDecimals;
extern char& DateSeparator;
extern char& TimeSeparator;
extern char& ListSeparator;
extern AnsiString& CurrencyString;
extern AnsiString& ShortDateFormat;
extern AnsiString& LongDateFormat;
extern AnsiString& TimeAMString;
extern AnsiString& TimePMString;
extern AnsiString& ShortTimeFormat;
extern AnsiString& LongTimeFormat;
extern AnsiString (&ShortMonthNames)[12];
extern AnsiString (&LongMonthNames)[12];
extern AnsiString (&ShortDayNames)[7];
extern AnsiString (&LongDayNames)[7];
extern Word& TwoDigitYearCenturyWindow;

// The fixed defaults described above (en-US).
TFormatSettings DefaultFormatSettings();
// Puts the fixed defaults back into FormatSettings (no notification).
void RestoreDefaultFormatSettings();
// The same as FormatSettings, for code that asks for a locale's settings.
void GetLocaleFormatSettings(Integer LCID, TFormatSettings& Settings);

// Change notification for controls that re-read the settings. A handler is
// called with a null Sender by NotifyFormatSettingsChanged, in registration
// order; handlers may register or unregister others while being called
// (a handler removed during the round is not called after its removal).
void RegisterFormatSettingsChangeHandler(const TNotifyEvent& Handler);
void UnregisterFormatSettingsChangeHandler(const TNotifyEvent& Handler);
void NotifyFormatSettingsChanged();
