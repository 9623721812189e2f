/*
 * Turns typed text into dates and dates into text, and does the month and day arithmetic both
 * sides need. TryParseDateText takes the longest path: it tidies the text, offers it to
 * ParseSmartDateInput, which tries the smart words and then the installed hook, and otherwise
 * falls back on the platform's variant conversion. The loaded words and the hook live in
 * function-local statics shared by all callers, and the words are loaded before they are searched.
 */
#include "ui/editframework/cxDateUtils.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "ui/editframework/cxFormats.h"
#include "ui/foundation/cxClasses.h"

#include <algorithm>
#include <cmath>
#include <vector>

const TResStringRec cxSDateToday = {0, "cxSDateToday", "today"};
const TResStringRec cxSDateYesterday = {0, "cxSDateYesterday", "yesterday"};
const TResStringRec cxSDateTomorrow = {0, "cxSDateTomorrow", "tomorrow"};
const TResStringRec cxSDateSunday = {0, "cxSDateSunday", "Sunday"};
const TResStringRec cxSDateMonday = {0, "cxSDateMonday", "Monday"};
const TResStringRec cxSDateTuesday = {0, "cxSDateTuesday", "Tuesday"};
const TResStringRec cxSDateWednesday = {0, "cxSDateWednesday", "Wednesday"};
const TResStringRec cxSDateThursday = {0, "cxSDateThursday", "Thursday"};
const TResStringRec cxSDateFriday = {0, "cxSDateFriday", "Friday"};
const TResStringRec cxSDateSaturday = {0, "cxSDateSaturday", "Saturday"};
const TResStringRec cxSDateFirst = {0, "cxSDateFirst", "first"};
const TResStringRec cxSDateSecond = {0, "cxSDateSecond", "second"};
const TResStringRec cxSDateThird = {0, "cxSDateThird", "third"};
const TResStringRec cxSDateFourth = {0, "cxSDateFourth", "fourth"};
const TResStringRec cxSDateFifth = {0, "cxSDateFifth", "fifth"};
const TResStringRec cxSDateSixth = {0, "cxSDateSixth", "sixth"};
const TResStringRec cxSDateSeventh = {0, "cxSDateSeventh", "seventh"};
const TResStringRec cxSDateBOM = {0, "cxSDateBOM", "bom"};
const TResStringRec cxSDateEOM = {0, "cxSDateEOM", "eom"};
const TResStringRec cxSDateNow = {0, "cxSDateNow", "now"};

namespace {

// A word's position here is its TcxSmartInputWord value, and ParseSmartDateInput calculates with
// those values. Adding or moving a word means changing the enum, this table and the offsets there
// together.
const TResStringRec* const SmartWordRecs[cxSmartInputWordCount] = {
    &cxSDateToday,    &cxSDateYesterday, &cxSDateTomorrow, &cxSDateSunday,   &cxSDateMonday,
    &cxSDateTuesday,  &cxSDateWednesday, &cxSDateThursday, &cxSDateFriday,   &cxSDateSaturday,
    &cxSDateFirst,    &cxSDateSecond,    &cxSDateThird,    &cxSDateFourth,   &cxSDateFifth,
    &cxSDateSixth,    &cxSDateSeventh,   &cxSDateBOM,      &cxSDateEOM,      &cxSDateNow};

const Integer DaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct TSmartWords {
    bool Loaded = false;
    AnsiString Words[cxSmartInputWordCount];
};

TSmartWords& SmartWords() {
    static TSmartWords Words;
    return Words;
}

TcxSmartInputHook& SmartInputHook() {
    static TcxSmartInputHook Hook;
    return Hook;
}

void EnsureSmartWords() {
    if (!SmartWords().Loaded) LoadSmartInputWords();
}

// Longest first; of equal length, reverse alphabetical without regard to case.
bool CompareWordsLongestFirst(const AnsiString& A, const AnsiString& B) {
    if (A.size() != B.size()) return A.size() > B.size();
    return AnsiCompareText(A, B) > 0;
}

} // namespace

void LoadSmartInputWords() {
    TSmartWords& W = SmartWords();
    for (Integer I = 0; I < cxSmartInputWordCount; ++I) W.Words[I] = LoadLibraryResourceString(SmartWordRecs[I]);
    W.Loaded = true;
}

AnsiString GetSmartInputWord(Integer Index) {
    EnsureSmartWords();
    if (Index < 0 || Index >= cxSmartInputWordCount) return AnsiString();
    return SmartWords().Words[Index];
}

bool FindSmartInputWord(const AnsiString& Text, Integer& Index) {
    EnsureSmartWords();
    // Sorts indexes instead of the words themselves, so the answer is still an enum value. Trying
    // longer words first matters when one word is the beginning of another, as can happen in a
    // translation.
    std::vector<Integer> Order(cxSmartInputWordCount);
    for (Integer I = 0; I < cxSmartInputWordCount; ++I) Order[I] = I;
    const AnsiString* Words = SmartWords().Words;
    std::stable_sort(Order.begin(), Order.end(),
                     [Words](Integer A, Integer B) { return CompareWordsLongestFirst(Words[A], Words[B]); });
    for (Integer I : Order) {
        const AnsiString& Word = Words[I];
        // An empty word would match the start of every text, so it is passed over.
        if (Word.empty() || Text.size() < Word.size()) continue;
        if (AnsiCompareText(Text.substr(0, Word.size()), Word) == 0) {
            Index = I;
            return true;
        }
    }
    return false;
}

// Replaces the previous hook; passing an empty one switches the hook off.
void SetSmartInputHook(TcxSmartInputHook Hook) { SmartInputHook() = std::move(Hook); }

bool ParseSmartDateInput(const AnsiString& Text, TDateTime& Date) {
    // Loads the words afresh on each parse, so they follow a change in what the resource loader
    // answers.
    LoadSmartInputWords();
    const AnsiString S = Trim(Text);
    Integer Index = 0;
    if (FindSmartInputWord(S, Index)) {
        const TDateTime Today = ::Date();
        // DayOfWeek counts from 1 for Sunday to 7 for Saturday, the numbering that both weekday
        // branches below rely on.
        const Integer W = DayOfWeek(Today);
        Word Year, Month, Day;
        DecodeDate(Today, Year, Month, Day);
        // The words "first" to "seventh" pick a day of the current week, Sunday being the first:
        // on a Wednesday W is 4, so "first" (index 10) gives Today - (4 - 1), the Sunday just
        // past. "now" is the one word that brings a time of day.
        if (Index == siwToday) Date = Today;
        else if (Index == siwYesterday) Date = Today - 1;
        else if (Index == siwTomorrow) Date = Today + 1;
        else if (Index >= siwSunday && Index <= siwSaturday) {
            // Maps siwSunday (3) to 1 and siwSaturday (9) to 7. A weekday means its next
            // occurrence, today included: on a Wednesday (4) "Friday" (6) gives Today + 2, while
            // "Monday" (2) gives Today + 7 - 2, five days ahead.
            const Integer T = Index - 2;
            Date = T >= W ? Today + (T - W) : Today + 7 + (T - W);
        } else if (Index >= siwFirst && Index <= siwSeventh)
            Date = Today - (W - (Index - 9));
        else if (Index == siwBOM) Date = EncodeDate(Year, Month, 1);
        else if (Index == siwEOM) Date = EncodeDate(Year, Month, static_cast<Word>(GetDaysInMonth(Year, Month)));
        else Date = Now();

        const AnsiString Rest = Trim(S.substr(std::min(S.size(), SmartWords().Words[Index].size())));
        // Blanks around the sign are allowed, so "today + 3" and "today+3" both add three days. If
        // no number follows the sign, the rest is ignored and the word's own date stands.
        if (Rest.size() >= 2 && (Rest[0] == '+' || Rest[0] == '-')) {
            Integer N = 0;
            if (TryStrToInt(Trim(Rest.substr(1)), N)) Date += Rest[0] == '+' ? N : -static_cast<double>(N);
        }
        return true;
    }
    // The hook is asked after the smart words, so it cannot redefine one. It receives Text as
    // passed in, not the trimmed copy.
    if (SmartInputHook()) return SmartInputHook()(Text, Date);
    return false;
}

// Other exception types than these two pass through to the caller, unlike in TryParseDateText.
bool TryStrToDateTimeConverted(const AnsiString& Text, TDateTime& Date) {
    try {
        Date = VarToDateTime(Variant(Text));
        return true;
    } catch (const EVariantError&) {
    } catch (const EConvertError&) {
    }
    Date = NullDate;
    return false;
}

bool TryParseDateText(const AnsiString& Text, TDateTime& Date) {
    AnsiString S = Trim(Text);
    if (S.empty()) return false;
    try {
        // Turns the first two dots into blanks, the ones between day, month and year. Later dots
        // stay: "12.05.2024 10.30" becomes "12 05 2024 10.30".
        if (DateSeparator == '.') {
            Integer Replaced = 0;
            for (char& C : S)
                if (C == '.' && Replaced < 2) {
                    C = ' ';
                    ++Replaced;
                }
        }
        if (!ParseSmartDateInput(S, Date)) Date = VarToDateTime(Variant(S));
        // The day number must lie within the 32-bit integer range before DecodeDate is called on
        // it.
        bool Result = Date > -2147483648.0 && Date < 2147483647.0;
        if (Result) {
            Word Year, Month, Day;
            DecodeDate(Date, Year, Month, Day);
            Result = Day != 0 && Year < 10000;
        }
        if (!Result) Date = NullDate;
        return Result;
    } catch (const Exception&) {
        Date = NullDate;
        return false;
    }
}

void DateToLocaleText(TDateTime Date, AnsiString& Text) {
    Text.clear();
    if (Date == NullDate) return;
    Word Year, Month, Day;
    DecodeDate(Date, Year, Month, Day);
    // The system date structure holds years 1601 to 30827 only.
    if (Year >= 1601) {
        Text = FormatDateTime(ShortDateFormat, Date);
        if (GetTimePart(Date) != 0) Text += " " + FormatDateTime(LongTimeFormat, Date);
        return;
    }
    // Earlier years go through the variant conversion instead; if that fails too, the text stays
    // empty.
    try {
        Text = VarToStr(Variant::MakeDate(Date));
    } catch (const EVariantError&) {
        Text.clear();
    }
}

void DateToDisplayText(bool MaskMode, AnsiString& Text, TDateTime Date) {
    if (Date == NullDate) {
        Text.clear();
        return;
    }
    if (MaskMode) {
        Text = FormatDateTime(GetFormatController()->EditDateFormatForMask(), Date);
    } else
        DateToLocaleText(Date, Text);
}

void DecrementYearMonth(Word& Year, Word& Month) {
    if (Month == 1) {
        --Year;
        Month = 12;
    } else
        --Month;
}

void IncrementYearMonth(Word& Year, Word& Month) {
    if (Month == 12) {
        ++Year;
        Month = 1;
    } else
        ++Month;
}

void AddMonthsToYearMonth(Word& Year, Word& Month, Integer Delta) {
    // Division and remainder both truncate toward zero, so M ends up between -10 and 23 and one
    // correction by 12 is enough. January 2024 with Delta -14 gives Y 2023 and M -1, which becomes
    // November 2022.
    Integer Y = Year + Delta / 12;
    Integer M = Month + Delta % 12;
    if (M <= 0) {
        M += 12;
        --Y;
    } else if (M > 12) {
        M -= 12;
        ++Y;
    }
    Year = static_cast<Word>(Y);
    Month = static_cast<Word>(M);
}

Word GetDatePart(Integer Kind, TDateTime Date) {
    Word Year, Month, Day;
    DecodeDate(Date, Year, Month, Day);
    if (Kind == 0) return Year;
    if (Kind == 1) return Month;
    return Day;
}

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool IsGregorianLeapYear(Integer Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

Integer GetDaysInMonth(Integer Year, Integer Month) {
    // An invalid month gives 0 days and is never used as an index.
    if (Month < 1 || Month > 12) return 0;
    Integer Result = DaysPerMonth[Month - 1];
    if (Month == 2 && IsGregorianLeapYear(Year)) ++Result;
    return Result;
}

// Keeps a day usable after a change of month: 31 in February 2024 becomes 29, and zero or a
// negative day becomes 1.
Integer ClampDayToMonth(Integer Year, Integer Month, Integer Day) {
    if (Day <= 0) return 1;
    const Integer Last = GetDaysInMonth(Year, Month);
    return Day > Last ? Last : Day;
}

TDateTime TruncDateTime(TDateTime DateTime) {
    // The nudge of 1e-11 day, under a microsecond, goes away from zero on both sides, so
    // 2.999999999995 gives 3 and -2.999999999995 gives -3.
    const double V = DateTime >= 0 ? DateTime + 1e-11 : DateTime - 1e-11;
    return std::trunc(V);
}

TDateTime GetTimePart(TDateTime DateTime) {
    // Splitting and re-encoding drops the day and anything finer than a millisecond, so a rounding
    // remainder does not count as a time in DateToLocaleText.
    Word Hour, Min, Sec, MSec;
    DecodeTime(DateTime, Hour, Min, Sec, MSec);
    return EncodeTime(Hour, Min, Sec, MSec);
}
