/*
 * Answers the Win32 calls for locales, string comparison, case mapping and character types. A
 * locale id goes through Resolved, which turns default ids into the user's locale, and FindLocale,
 * which gives its table row; GetLocaleInfoA then picks the row for the kind of item and has
 * ItemText write the text. Narrow comparisons use a byte collation of the locale's code page if
 * there is one, or else wide text. SetUserLocales changes the code pages and the shared locales
 * behind the default ids, then raises a counter that makes per-thread caches look again.
 */
#include "platform/os/Locale.h"

#include "platform/os/ByteCollation.h"
#include "platform/os/CodePage.h"
#include "platform/os/Collation.h"
#include "platform/os/Kernel.h"
#include "platform/os/LocaleFormats.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The formats of the same id live apart, in LocaleFormatsOf; a row may exist without them.
struct TLocaleDef {
    LCID Id;
    UINT AnsiCodePage;
    UINT OemCodePage;
    UINT MacCodePage;
    int FirstDayOfWeek; // 0 Monday .. 6 Sunday
    int CountryCode;
    const char* Language; // ISO 639
    const char* Country;  // ISO 3166
    const char* EnglishLanguage;
    const char* EnglishCountry;
};

// Sorted by id.
const TLocaleDef Locales[] = {
    {0x0401, 1256, 720, 10004, 5, 966, "ar", "SA", "Arabic", "Saudi Arabia"},
    {0x0402, 1251, 866, 10007, 0, 359, "bg", "BG", "Bulgarian", "Bulgaria"},
    {0x0404, 950, 950, 10002, 6, 886, "zh", "TW", "Chinese", "Taiwan"},
    {0x0405, 1250, 852, 10029, 0, 420, "cs", "CZ", "Czech", "Czech Republic"},
    {0x0406, 1252, 850, 10000, 0, 45, "da", "DK", "Danish", "Denmark"},
    {0x0407, 1252, 850, 10000, 0, 49, "de", "DE", "German", "Germany"},
    {0x0408, 1253, 737, 10006, 0, 30, "el", "GR", "Greek", "Greece"},
    {0x0409, 1252, 850, 10000, 6, 1, "en", "US", "English", "United States"},
    {0x040A, 1252, 850, 10000, 0, 34, "es", "ES", "Spanish", "Spain"},
    {0x040B, 1252, 850, 10000, 0, 358, "fi", "FI", "Finnish", "Finland"},
    {0x040C, 1252, 850, 10000, 0, 33, "fr", "FR", "French", "France"},
    {0x040D, 1255, 862, 10005, 6, 972, "he", "IL", "Hebrew", "Israel"},
    {0x040E, 1250, 852, 10029, 0, 36, "hu", "HU", "Hungarian", "Hungary"},
    {0x040F, 1252, 850, 10079, 0, 354, "is", "IS", "Icelandic", "Iceland"},
    {0x0410, 1252, 850, 10000, 0, 39, "it", "IT", "Italian", "Italy"},
    {0x0411, 932, 932, 10001, 6, 81, "ja", "JP", "Japanese", "Japan"},
    {0x0412, 949, 949, 10003, 6, 82, "ko", "KR", "Korean", "Korea"},
    {0x0413, 1252, 850, 10000, 0, 31, "nl", "NL", "Dutch", "Netherlands"},
    {0x0414, 1252, 850, 10000, 0, 47, "nb", "NO", "Norwegian", "Norway"},
    {0x0415, 1250, 852, 10029, 0, 48, "pl", "PL", "Polish", "Poland"},
    {0x0416, 1252, 850, 10000, 6, 55, "pt", "BR", "Portuguese", "Brazil"},
    {0x0419, 1251, 866, 10007, 0, 7, "ru", "RU", "Russian", "Russia"},
    {0x041B, 1250, 852, 10029, 0, 421, "sk", "SK", "Slovak", "Slovakia"},
    {0x041D, 1252, 850, 10000, 0, 46, "sv", "SE", "Swedish", "Sweden"},
    {0x041E, 874, 874, 10021, 0, 66, "th", "TH", "Thai", "Thailand"},
    {0x041F, 1254, 857, 10081, 0, 90, "tr", "TR", "Turkish", "Turkey"},
    {0x0804, 936, 936, 10008, 6, 86, "zh", "CN", "Chinese", "China"},
    {0x0809, 1252, 850, 10000, 0, 44, "en", "GB", "English", "United Kingdom"},
    {0x0C04, 950, 950, 10002, 6, 852, "zh", "HK", "Chinese", "Hong Kong S.A.R."},
    {0x0C0A, 1252, 850, 10000, 0, 34, "es", "ES", "Spanish", "Spain"},
    {0x0C0C, 1252, 850, 10000, 6, 2, "fr", "CA", "French", "Canada"},
    {0x1004, 936, 936, 10008, 6, 65, "zh", "SG", "Chinese", "Singapore"},
};

// Must have a row in Locales and formats of its own: ItemText falls back to those formats without
// testing for null.
constexpr LCID MachineLocale = 0x0409;
// The user's locales (SetUserLocales); all the machine's until then.
std::atomic<LCID> UserCType{MachineLocale};
std::atomic<LCID> UserTime{MachineLocale};
std::atomic<LCID> UserNumeric{MachineLocale};
std::atomic<LCID> UserMonetary{MachineLocale};
// Counts the changes of the user's locales, for the caches that hold an
// answer for a default id.
std::atomic<unsigned> UserGeneration{0};
std::atomic<LCID> ThreadLocaleDefault{MachineLocale};
thread_local LCID ThreadLocale = 0; // 0: not set, the default applies

// The id a default alias stands for; any other id as it is (low 16 bits).
LCID Resolved(LCID Locale) {
    Locale &= 0xFFFF; // the sort id does not change the answers here
    if (Locale == LOCALE_NEUTRAL || Locale == LOCALE_USER_DEFAULT || Locale == LOCALE_SYSTEM_DEFAULT)
        return UserCType.load(std::memory_order_relaxed);
    if (Locale == LOCALE_INVARIANT) return MachineLocale;
    return Locale;
}

// Null for an id that has no row. Default ids are resolved first, so they find the user's CType
// locale. The scan does not need the table's order.
const TLocaleDef* FindLocale(LCID Locale) {
    Locale = Resolved(Locale);
    for (const auto& Def : Locales)
        if (Def.Id == Locale) return &Def;
    return nullptr;
}

// Which of the user's locales answers an item.
enum class TCategory { CType, Time, Numeric, Monetary };

// Chooses which of the user's locales answers. An item added to ItemText needs a case here too if
// it belongs to dates, numbers or money, since whatever is not listed goes to CType.
TCategory CategoryOf(LCTYPE Type) {
    // One range covers the four groups of names, 7 + 7 + 12 + 12 = 38 ids, because Win32 numbers
    // them without gaps: days, short days, months, short months.
    if (Type >= LOCALE_SDAYNAME1 && Type < LOCALE_SABBREVMONTHNAME1 + 12) return TCategory::Time;
    switch (Type) {
    case LOCALE_SDATE:
    case LOCALE_STIME:
    case LOCALE_SSHORTDATE:
    case LOCALE_SLONGDATE:
    case LOCALE_STIMEFORMAT:
    case LOCALE_IDATE:
    case LOCALE_ILDATE:
    case LOCALE_ITIME:
    case LOCALE_ITIMEMARKPOSN:
    case LOCALE_ICENTURY:
    case LOCALE_ITLZERO:
    case LOCALE_IDAYLZERO:
    case LOCALE_IMONLZERO:
    case LOCALE_S1159:
    case LOCALE_S2359:
    case LOCALE_ICALENDARTYPE:
    case LOCALE_IFIRSTDAYOFWEEK:
    case LOCALE_IFIRSTWEEKOFYEAR:
        return TCategory::Time;
    case LOCALE_SLIST:
    case LOCALE_IMEASURE:
    case LOCALE_SDECIMAL:
    case LOCALE_STHOUSAND:
    case LOCALE_SGROUPING:
    case LOCALE_IDIGITS:
    case LOCALE_ILZERO:
    case LOCALE_INEGNUMBER:
    case LOCALE_SNATIVEDIGITS:
    case LOCALE_SPOSITIVESIGN:
    case LOCALE_SNEGATIVESIGN:
        return TCategory::Numeric;
    case LOCALE_SCURRENCY:
    case LOCALE_SINTLSYMBOL:
    case LOCALE_SMONDECIMALSEP:
    case LOCALE_SMONTHOUSANDSEP:
    case LOCALE_SMONGROUPING:
    case LOCALE_ICURRDIGITS:
    case LOCALE_IINTLCURRDIGITS:
    case LOCALE_ICURRENCY:
    case LOCALE_INEGCURR:
        return TCategory::Monetary;
    default:
        return TCategory::CType;
    }
}

// The user's locale answers with the user's settings of each kind (the
// dates of one locale, the numbers of another), as a desktop's own
// customisation would; LOCALE_NOUSEROVERRIDE asks for the locale's own.
const TLocaleDef* AnsweringLocale(LCID Asked, LCTYPE Type, bool UserOverride) {
    const TLocaleDef* Def = FindLocale(Asked);
    if (!Def || !UserOverride) return Def;
    const LCID Low = Asked & 0xFFFF;
    // The user's own id counts as well as the default ones. With CType 0x0409 and Time 0x0407,
    // asking 0x0409 for the short date gives the German format, while 0x040C answers for itself.
    // LOCALE_SYSTEM_DEFAULT is not in the test, so it takes its items from the CType locale.
    const bool IsUser = Low == LOCALE_NEUTRAL || Low == LOCALE_USER_DEFAULT ||
                        Low == UserCType.load(std::memory_order_relaxed);
    if (!IsUser) return Def;
    switch (CategoryOf(Type)) {
    case TCategory::Time:
        return FindLocale(UserTime.load(std::memory_order_relaxed));
    case TCategory::Numeric:
        return FindLocale(UserNumeric.load(std::memory_order_relaxed));
    case TCategory::Monetary:
        return FindLocale(UserMonetary.load(std::memory_order_relaxed));
    case TCategory::CType:
        break;
    }
    return Def;
}

// A UTF-8 text of the formats in the ANSI code page.
AnsiString InAnsi(const char* Utf8, std::size_t Length) {
    const WideString Wide = Utf8ToWide(Utf8, Length);
    if (Wide.empty()) return AnsiString();
    // Two bytes for each UTF-16 unit suffice for the single-byte and double-byte ANSI pages of the
    // table: three units get six bytes. The real length replaces this below.
    AnsiString Text(Wide.size() * 2, '\0');
    const int Got =
        WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(Wide.data()), static_cast<int>(Wide.size()),
                            Text.data(), static_cast<int>(Text.size()), nullptr, nullptr);
    Text.resize(Got > 0 ? static_cast<std::size_t>(Got) : 0);
    return Text;
}

AnsiString InAnsi(const char* Utf8) {
    return InAnsi(Utf8, std::strlen(Utf8));
}

// Name Index (from 0) of a "|"-separated list.
AnsiString NameAt(const char* Names, int Index) {
    // With "Mon|Tue|Wed" and Index 1, P moves past the first bar and the text ends at the second,
    // giving "Tue". The last name has no bar after it and runs to the end; an Index past the list
    // gives an empty text.
    const char* P = Names;
    for (int I = 0; I < Index && P; ++I) {
        P = std::strchr(P, '|');
        if (P) ++P;
    }
    if (!P) return AnsiString();
    const char* End = std::strchr(P, '|');
    return InAnsi(P, End ? static_cast<std::size_t>(End - P) : std::strlen(P));
}

// The first character of a format that is no letter, blank or quote: the
// separator it writes.
AnsiString SeparatorOf(const char* Format) {
    // "dd.MM.yyyy" gives "." and "HH:mm:ss" gives ":". The cast matters because isalpha is
    // undefined for negative char values.
    for (const char* P = Format; *P; ++P)
        if (!std::isalpha(static_cast<unsigned char>(*P)) && *P != ' ' && *P != '\'')
            return AnsiString(1, *P);
    return AnsiString();
}

// Order of a date format: 0 month-day-year, 1 day-month-year, 2 year-month-day.
int DateOrder(const char* Format) {
    // Compares where each letter first occurs: "yyyy-MM-dd" gives 2, "dd.MM.yyyy" gives 1 and
    // "M/d/yyyy" gives 0, which is also what remains when neither test holds.
    const char* D = std::strchr(Format, 'd');
    const char* M = std::strchr(Format, 'M');
    const char* Y = std::strchr(Format, 'y');
    if (Y && (!M || Y < M) && (!D || Y < D)) return 2;
    if (D && M && D < M) return 1;
    return 0;
}

// The item's text; false for an item not offered. Number says whether the
// item is a number (for LOCALE_RETURN_NUMBER) and Base its text's base.
bool ItemText(const TLocaleDef& L, LCTYPE Type, AnsiString& Text, bool& Number, int& Base) {
    Number = false;
    Base = 10;
    auto Num = [&](long Value) {
        Text = Format("%d", {static_cast<Integer>(Value)});
        Number = true;
    };
    // Locales without formats of their own write as the machine's.
    const TLocaleFormats* Own = LocaleFormatsOf(L.Id);
    const TLocaleFormats& F = Own ? *Own : *LocaleFormatsOf(MachineLocale);
    // Name items are matched by range before the switch, which has no case for them. The offset is
    // the index in the list, so LOCALE_SDAYNAME1 + 2 takes the third name; Win32 counts days from
    // Monday, so the lists must too.
    if (Type >= LOCALE_SDAYNAME1 && Type < LOCALE_SDAYNAME1 + 7) {
        Text = NameAt(F.LongDays, static_cast<int>(Type - LOCALE_SDAYNAME1));
        return true;
    }
    if (Type >= LOCALE_SABBREVDAYNAME1 && Type < LOCALE_SABBREVDAYNAME1 + 7) {
        Text = NameAt(F.ShortDays, static_cast<int>(Type - LOCALE_SABBREVDAYNAME1));
        return true;
    }
    if (Type >= LOCALE_SMONTHNAME1 && Type < LOCALE_SMONTHNAME1 + 12) {
        Text = NameAt(F.LongMonths, static_cast<int>(Type - LOCALE_SMONTHNAME1));
        return true;
    }
    if (Type >= LOCALE_SABBREVMONTHNAME1 && Type < LOCALE_SABBREVMONTHNAME1 + 12) {
        Text = NameAt(F.ShortMonths, static_cast<int>(Type - LOCALE_SABBREVMONTHNAME1));
        return true;
    }
    switch (Type) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE:
        // Four hex digits, as "0409". Base 16 lets GetLocaleInfoA turn that text into 1033; read
        // as decimal it would give 409.
        Text = Format("%.4x", {static_cast<Integer>(L.Id)});
        Number = true;
        Base = 16;
        return true;
    case LOCALE_SLANGUAGE:
        Text = AnsiString(L.EnglishLanguage) + " (" + L.EnglishCountry + ")";
        return true;
    case LOCALE_SENGLANGUAGE:
        Text = L.EnglishLanguage;
        return true;
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY:
        Num(L.CountryCode);
        return true;
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY:
        Text = L.EnglishCountry;
        return true;
    case LOCALE_IDEFAULTCODEPAGE:
        Num(L.OemCodePage);
        return true;
    case LOCALE_IDEFAULTANSICODEPAGE:
        Num(L.AnsiCodePage);
        return true;
    case LOCALE_IDEFAULTMACCODEPAGE:
        Num(L.MacCodePage);
        return true;
    case LOCALE_SLIST:
        Text = InAnsi(F.List);
        return true;
    case LOCALE_IMEASURE:
        Num(F.Measure);
        return true;
    case LOCALE_SDECIMAL:
    // Numbers and money share one separator within a locale, but CategoryOf sends the two items to
    // different user locales, so their answers can differ.
    case LOCALE_SMONDECIMALSEP:
        Text = InAnsi(F.Decimal);
        return true;
    case LOCALE_STHOUSAND:
    case LOCALE_SMONTHOUSANDSEP:
        Text = InAnsi(F.Thousand);
        return true;
    case LOCALE_SGROUPING:
    case LOCALE_SMONGROUPING:
        Text = F.Grouping;
        return true;
    case LOCALE_IDIGITS:
        Num(2);
        return true;
    case LOCALE_ICURRDIGITS:
    case LOCALE_IINTLCURRDIGITS:
        Num(F.CurrencyDigits);
        return true;
    case LOCALE_ILZERO:
    case LOCALE_INEGNUMBER:
    case LOCALE_ICENTURY:
    case LOCALE_ICALENDARTYPE:
        Num(1);
        return true;
    case LOCALE_SNATIVEDIGITS:
        Text = "0123456789";
        return true;
    case LOCALE_SCURRENCY:
        Text = InAnsi(F.Currency);
        return true;
    case LOCALE_SINTLSYMBOL:
        Text = F.IntlSymbol;
        return true;
    case LOCALE_ICURRENCY:
        Num(F.CurrencyFormat);
        return true;
    case LOCALE_INEGCURR:
        Num(F.NegCurrFormat);
        return true;
    case LOCALE_IDATE:
        Num(DateOrder(F.ShortDate));
        return true;
    case LOCALE_ILDATE:
        Num(DateOrder(F.LongDate));
        return true;
    case LOCALE_ITIME:
        // The search is case-sensitive: "HH:mm:ss" has the H of a 24-hour clock and gives 1,
        // "h:mm:ss tt" gives 0.
        Num(std::strchr(F.LongTime, 'H') ? 1 : 0);
        return true;
    case LOCALE_ITLZERO:
        Num(std::strstr(F.LongTime, "HH") || std::strstr(F.LongTime, "hh") ? 1 : 0);
        return true;
    case LOCALE_IDAYLZERO:
        Num(std::strstr(F.ShortDate, "dd") ? 1 : 0);
        return true;
    case LOCALE_IMONLZERO:
        Num(std::strstr(F.ShortDate, "MM") ? 1 : 0);
        return true;
    case LOCALE_ITIMEMARKPOSN:
    case LOCALE_IFIRSTWEEKOFYEAR:
        Num(0);
        return true;
    case LOCALE_SDATE:
        Text = SeparatorOf(F.ShortDate);
        return true;
    case LOCALE_STIME:
        Text = SeparatorOf(F.LongTime);
        return true;
    case LOCALE_SSHORTDATE:
        Text = InAnsi(F.ShortDate);
        return true;
    case LOCALE_SLONGDATE:
        Text = InAnsi(F.LongDate);
        return true;
    case LOCALE_STIMEFORMAT:
        Text = F.LongTime;
        return true;
    case LOCALE_S1159:
        Text = InAnsi(F.AM);
        return true;
    case LOCALE_S2359:
        Text = InAnsi(F.PM);
        return true;
    case LOCALE_IFIRSTDAYOFWEEK:
        Num(L.FirstDayOfWeek);
        return true;
    case LOCALE_SPOSITIVESIGN:
        // An empty text is still an answer: GetLocaleInfoA then returns 1, for the terminating
        // zero.
        Text = "";
        return true;
    case LOCALE_SNEGATIVESIGN:
        Text = "-";
        return true;
    case LOCALE_SISO639LANGNAME:
        Text = L.Language;
        return true;
    case LOCALE_SISO3166CTRYNAME:
        Text = L.Country;
        return true;
    case LOCALE_SNAME:
        Text = AnsiString(L.Language) + "-" + L.Country;
        return true;
    default:
        return false;
    }
}

// Case maps of the ANSI code page, built the first time each page is the
// active one and kept (another thread may still be mapping with them).
struct TAnsiCase {
    UINT CodePage;
    char Upper[256];
    char Lower[256];
};

// The maps used last, so that AnsiCase can answer without its mutex while the code page stays the
// same. The release store and the acquire load belong together: a thread that sees the pointer
// also sees the filled tables.
std::atomic<const TAnsiCase*> LastCase{nullptr};

const TAnsiCase& AnsiCase() {
    const UINT Acp = GetACP();
    const TAnsiCase* Last = LastCase.load(std::memory_order_acquire);
    if (Last && Last->CodePage == Acp) return *Last;
    static std::mutex Guard;
    // Never freed: a static destructor may still map case.
    static auto* Built = new std::vector<const TAnsiCase*>();
    // Another thread may have built this page's maps while this one waited, so the list is
    // searched under the lock; without that a page could be built twice.
    std::lock_guard<std::mutex> Lock(Guard);
    for (const TAnsiCase* Maps : *Built)
        if (Maps->CodePage == Acp) {
            LastCase.store(Maps, std::memory_order_release);
            return *Maps;
        }
    auto* M = new TAnsiCase;
    M->CodePage = Acp;
    for (int B = 0; B < 256; ++B) {
        // The byte goes to wide, changes case there and comes back: on page 1252, 0xE4 gives 0xC4.
        // A character whose other case has no byte on the page maps to itself.
        WideChar W = SingleByteToWide(Acp, static_cast<Byte>(B));
        Byte Up = static_cast<Byte>(B), Low = static_cast<Byte>(B);
        if (!WideToSingleByte(Acp, WideUpperChar(W), Up)) Up = static_cast<Byte>(B);
        if (!WideToSingleByte(Acp, WideLowerChar(W), Low)) Low = static_cast<Byte>(B);
        M->Upper[B] = static_cast<char>(Up);
        M->Lower[B] = static_cast<char>(Low);
    }
    Built->push_back(M);
    LastCase.store(M, std::memory_order_release);
    return *M;
}

// Converts Count bytes, or up to the terminating zero when Count is negative. False means a null
// Text or a failed conversion; Out then holds nothing to use.
bool ToWideIn(UINT CodePage, const char* Text, int Count, WideString& Out) {
    if (!Text) return false;
    std::size_t Length = Count < 0 ? std::strlen(Text) : static_cast<std::size_t>(Count);
    // Has to be caught here: MultiByteToWideChar returns 0 for no input, and the code below takes
    // 0 as failure.
    if (Length == 0) {
        Out.clear();
        return true;
    }
    if (IsSingleByteCodePage(CodePage)) {
        Out.resize(Length);
        for (std::size_t I = 0; I < Length; ++I)
            Out[I] = SingleByteToWide(CodePage, static_cast<Byte>(Text[I]));
        return true;
    }
    int Needed = MultiByteToWideChar(CodePage, 0, Text, static_cast<int>(Length), nullptr, 0);
    Out.resize(static_cast<std::size_t>(Needed));
    return Needed > 0 &&
           MultiByteToWideChar(CodePage, 0, Text, static_cast<int>(Length), Out.data(), Needed) == Needed;
}

constexpr DWORD CompareFlagsAllowed = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS |
                                      NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | SORT_STRINGSORT;

// Win32's three results are 1, 2 and 3, which leaves 0 free to mean failure; a caller subtracts 2
// to get the usual sign.
int Result(int Compare) {
    return Compare < 0 ? CSTR_LESS_THAN : Compare > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

} // namespace

LCID GetUserDefaultLCID() {
    return UserCType.load(std::memory_order_relaxed);
}
LCID GetSystemDefaultLCID() {
    return UserCType.load(std::memory_order_relaxed);
}
LANGID GetUserDefaultLangID() {
    return static_cast<LANGID>(GetUserDefaultLCID());
}
LANGID GetSystemDefaultLangID() {
    return static_cast<LANGID>(GetSystemDefaultLCID());
}

// Either all of the settings change or none: the four ids are checked, then the code pages are
// set, and only then are the locales stored. A locale must have formats of its own here, although
// the table alone would be enough for GetLocaleInfoA.
bool SetUserLocales(const TUserLocales& Locales) {
    // The mask test refuses ids with sort bits, because AnsweringLocale compares the stored id
    // with one cut to 16 bits.
    for (LCID Id : {Locales.CType, Locales.Time, Locales.Numeric, Locales.Monetary})
        if (Id != (Id & 0xFFFF) || !LocaleFormatsOf(Id) || !FindLocale(Id)) return false;
    const TLocaleDef* CType = FindLocale(Locales.CType);
    // The last step that can fail, so it comes before the stores. The code pages follow CType
    // alone.
    if (!SetActiveCodePages(CType->AnsiCodePage, CType->OemCodePage)) return false;
    UserCType.store(Locales.CType);
    UserTime.store(Locales.Time);
    UserNumeric.store(Locales.Numeric);
    UserMonetary.store(Locales.Monetary);
    ThreadLocaleDefault.store(Locales.CType);
    // Raised after the stores: a cache that met the new number before the new locales could keep
    // an old answer under it.
    UserGeneration.fetch_add(1);
    return true;
}

TUserLocales GetUserLocales() {
    return {UserCType.load(), UserTime.load(), UserNumeric.load(), UserMonetary.load()};
}

LCID GetThreadLocale() {
    return ThreadLocale ? ThreadLocale : ThreadLocaleDefault.load();
}

BOOL SetThreadLocale(LCID Locale) {
    const TLocaleDef* Def = FindLocale(Locale);
    if (!Def) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The resolved id is stored, so passing LOCALE_USER_DEFAULT fixes the thread to the user's
    // present locale; later changes by SetUserLocales no longer reach it. A row's id is never 0,
    // the mark for not set.
    ThreadLocale = Def->Id;
    return TRUE;
}

// Default ids count as valid, since they resolve to a row. A bare language such as 0x0009 has none
// and is refused.
BOOL IsValidLocale(LCID Locale, DWORD) {
    return FindLocale(Locale) ? TRUE : FALSE;
}

std::vector<LCID> GetKnownLocales() {
    std::vector<LCID> Result;
    for (const auto& Def : Locales)
        Result.push_back(Def.Id);
    return Result;
}

// Returns the bytes written, with the terminating zero, or 0 on failure. DataLength 0 only asks
// for the size, and a buffer too small gets nothing rather than a cut text.
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR Data, int DataLength) {
    const TLocaleDef* Def = FindLocale(Locale);
    if (!Def || DataLength < 0 || (DataLength > 0 && !Data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool ReturnNumber = LCType & LOCALE_RETURN_NUMBER;
    const bool UserOverride = !(LCType & LOCALE_NOUSEROVERRIDE);
    // The modifier bits must go once they have been read: CategoryOf and ItemText compare against
    // bare item ids.
    LCType &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    Def = AnsweringLocale(Locale, LCType, UserOverride);
    AnsiString Text;
    bool Number = false;
    int Base = 10;
    if (!Def || !ItemText(*Def, LCType, Text, Number, Base) || (ReturnNumber && !Number)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (ReturnNumber) {
        const int Needed = static_cast<int>(sizeof(DWORD));
        if (DataLength == 0) return Needed;
        if (DataLength < Needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // The item's text is read back in the base ItemText gave. memcpy is used since Data is a
        // char buffer that need not be aligned for a DWORD.
        DWORD Value = static_cast<DWORD>(std::strtoul(Text.c_str(), nullptr, Base));
        std::memcpy(Data, &Value, sizeof(Value));
        return Needed;
    }
    const int Needed = static_cast<int>(Text.size() + 1);
    if (DataLength == 0) return Needed;
    if (DataLength < Needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(Data, Text.c_str(), Text.size() + 1);
    return Needed;
}

BOOL EnumSystemLocalesA(LOCALE_ENUMPROCA Proc, DWORD Flags) {
    if (!Proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Flags != LCID_INSTALLED && Flags != LCID_SUPPORTED) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    for (const auto& Def : Locales) {
        char Text[16];
        // Eight hex digits, as "00000409". The buffer lives for one round of the loop, so Proc has
        // to copy the text if it keeps it.
        std::snprintf(Text, sizeof(Text), "%08X", static_cast<unsigned>(Def.Id));
        if (!Proc(Text)) break;
    }
    return TRUE;
}

// Compares by bytes where the code page has a TByteCollation and otherwise through wide text.
// Counts are in bytes, and -1 means up to the terminating zero.
int CompareStringA(LCID Locale, DWORD Flags, LPCSTR String1, int Count1, LPCSTR String2, int Count2) {
    if (Flags & ~CompareFlagsAllowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (String1 && String2 && Count1 >= -1 && Count2 >= -1)
        if (const TByteCollation* Bytes = ByteCollationOf(Locale)) {
            const std::size_t Length1 = Count1 < 0 ? std::strlen(String1) : static_cast<std::size_t>(Count1);
            const std::size_t Length2 = Count2 < 0 ? std::strlen(String2) : static_cast<std::size_t>(Count2);
            return Result(Bytes->Compare(String1, Length1, String2, Length2, Flags));
        }
    const TLocaleDef* Def = FindLocale(Locale);
    WideString W1, W2;
    if (!Def || !String1 || !String2 || Count1 < -1 || Count2 < -1 ||
        !ToWideIn(Def->AnsiCodePage, String1, Count1, W1) ||
        !ToWideIn(Def->AnsiCodePage, String2, Count2, W2)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Result(WordSortCompare(W1.data(), W1.size(), W2.data(), W2.size(), Flags));
}

// Null for an unknown id, or when TByteCollation::For gives none; that answer is cached as well.
// The cache is per thread, so it needs no lock.
const TByteCollation* ByteCollationOf(LCID Locale) {
    // The last answer stands while the locale asked and the user's locales
    // (which the default ids stand for) do.
    thread_local LCID LastLocale = 0xFFFFFFFF;
    thread_local unsigned LastGeneration = 0;
    thread_local const TByteCollation* Last = nullptr;
    const unsigned Generation = UserGeneration.load(std::memory_order_relaxed);
    if (Locale != LastLocale || Generation != LastGeneration) {
        const TLocaleDef* Def = FindLocale(Locale);
        Last = Def ? TByteCollation::For(Def->AnsiCodePage) : nullptr;
        LastLocale = Locale;
        LastGeneration = Generation;
    }
    return Last;
}

// The locale has to be a known one, but the order does not depend on it: WordSortCompare is given
// only texts and flags.
int CompareStringW(LCID Locale, DWORD Flags, LPCWSTR String1, int Count1, LPCWSTR String2, int Count2) {
    if (Flags & ~CompareFlagsAllowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!FindLocale(Locale) || !String1 || !String2 || Count1 < -1 || Count2 < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto Length = [](LPCWSTR S, int Count) {
        if (Count >= 0) return static_cast<std::size_t>(Count);
        std::size_t N = 0;
        while (S[N])
            ++N;
        return N;
    };
    return Result(WordSortCompare(String1, Length(String1, Count1), String2, Length(String2, Count2), Flags));
}

// Maps in place, byte by byte, on the active ANSI page rather than that of a locale. Length rules
// alone: a zero byte does not end the work.
DWORD CharUpperBuffA(LPSTR Text, DWORD Length) {
    if (!Text) return 0;
    const auto& Maps = AnsiCase();
    for (DWORD I = 0; I < Length; ++I)
        Text[I] = Maps.Upper[static_cast<Byte>(Text[I])];
    return Length;
}

DWORD CharLowerBuffA(LPSTR Text, DWORD Length) {
    if (!Text) return 0;
    const auto& Maps = AnsiCase();
    for (DWORD I = 0; I < Length; ++I)
        Text[I] = Maps.Lower[static_cast<Byte>(Text[I])];
    return Length;
}

DWORD CharUpperBuffW(LPWSTR Text, DWORD Length) {
    if (!Text) return 0;
    for (DWORD I = 0; I < Length; ++I)
        Text[I] = WideUpperChar(Text[I]);
    return Length;
}

DWORD CharLowerBuffW(LPWSTR Text, DWORD Length) {
    if (!Text) return 0;
    for (DWORD I = 0; I < Length; ++I)
        Text[I] = WideLowerChar(Text[I]);
    return Length;
}

// As in Win32, a value up to 0xFFFF is no pointer but a character in its low byte: 0x61 gives
// 0x41. A null pointer goes this way as well, so strlen never sees it.
LPSTR CharUpperA(LPSTR Text) {
    auto Value = reinterpret_cast<std::uintptr_t>(Text);
    if (Value <= 0xFFFF) {
        char C = static_cast<char>(Value & 0xFF);
        CharUpperBuffA(&C, 1);
        // The cast to Byte keeps a negative char, such as 0xC4, from being sign-extended into a
        // large pointer value.
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<Byte>(C)));
    }
    CharUpperBuffA(Text, static_cast<DWORD>(std::strlen(Text)));
    return Text;
}

LPSTR CharLowerA(LPSTR Text) {
    auto Value = reinterpret_cast<std::uintptr_t>(Text);
    if (Value <= 0xFFFF) {
        char C = static_cast<char>(Value & 0xFF);
        CharLowerBuffA(&C, 1);
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<Byte>(C)));
    }
    CharLowerBuffA(Text, static_cast<DWORD>(std::strlen(Text)));
    return Text;
}

// The CT_CTYPE1 bits of one UTF-16 unit. The tests run from special to general and the first that
// fits returns, so what reaches the last line is neither control, blank, digit, letter nor
// surrogate and counts as punctuation.
WORD CharType1(WideChar C) {
    WORD Type = C1_DEFINED;
    if (C < 0x20 || (C >= 0x7F && C <= 0x9F)) {
        Type |= C1_CNTRL;
        if (C == u'\t') Type |= C1_SPACE | C1_BLANK;
        if (C >= 0x0A && C <= 0x0D) Type |= C1_SPACE;
        return Type;
    }
    if (C == u' ' || C == 0xA0 || (C >= 0x2000 && C <= 0x200A) || C == 0x3000)
        return Type | C1_SPACE | C1_BLANK;
    if (C >= u'0' && C <= u'9') return Type | C1_DIGIT | C1_XDIGIT;
    if (C == 0xB2 || C == 0xB3 || C == 0xB9) return Type | C1_DIGIT | C1_PUNCT;
    if (IsLetterChar(C)) {
        Type |= C1_ALPHA;
        if ((C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F')) Type |= C1_XDIGIT;
        // Upper is decided first, by having a different lower-case form. The characters listed
        // below count as lower case even if WideUpperChar leaves them as they are, such as 0xDF
        // (sharp s). A letter that changes in neither direction and is not listed gets C1_ALPHA
        // alone.
        if (WideLowerChar(C) != C)
            Type |= C1_UPPER;
        else if (WideUpperChar(C) != C || C == 0xDF || C == 0xAA || C == 0xBA || C == 0xB5 || C == 0x0138 ||
                 C == 0x0149)
            Type |= C1_LOWER;
        return Type;
    }
    // Half of a surrogate pair is no character by itself, so it gets not even C1_DEFINED.
    if (C >= 0xD800 && C <= 0xDFFF) return 0;
    return Type | C1_PUNCT;
}

// The locale is not used, since the types depend on the character alone. Only CT_CTYPE1 is
// offered.
BOOL GetStringTypeExW(LCID, DWORD InfoType, LPCWSTR Text, int Count, LPWORD CharType) {
    if (InfoType != CT_CTYPE1) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    if (!Text || !CharType || Count == 0 || Count < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::size_t Length = 0;
    if (Count < 0) {
        while (Text[Length])
            ++Length;
        // With Count -1 the terminating zero is typed too, so "ab" fills three entries and
        // CharType needs room for them.
        ++Length;
    } else {
        Length = static_cast<std::size_t>(Count);
    }
    for (std::size_t I = 0; I < Length; ++I)
        CharType[I] = CharType1(Text[I]);
    return TRUE;
}

BOOL GetStringTypeW(DWORD InfoType, LPCWSTR Text, int Count, LPWORD CharType) {
    return GetStringTypeExW(LOCALE_USER_DEFAULT, InfoType, Text, Count, CharType);
}

BOOL GetStringTypeExA(LCID Locale, DWORD InfoType, LPCSTR Text, int Count, LPWORD CharType) {
    const TLocaleDef* Def = FindLocale(Locale);
    if (InfoType != CT_CTYPE1) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    if (!Def || !Text || !CharType || Count == 0 || Count < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::size_t Length = Count < 0 ? std::strlen(Text) + 1 : static_cast<std::size_t>(Count);
    if (IsSingleByteCodePage(Def->AnsiCodePage)) {
        for (std::size_t I = 0; I < Length; ++I)
            CharType[I] = CharType1(SingleByteToWide(Def->AnsiCodePage, static_cast<Byte>(Text[I])));
        return TRUE;
    }
    // Double-byte pages: each byte of a two-byte character gets the type of
    // the character.
    for (std::size_t I = 0; I < Length; ++I) {
        // A lead byte at the very end has no second byte to pair with and goes to the other
        // branch, where it is typed as u'?'.
        if (IsDBCSLeadByteEx(Def->AnsiCodePage, static_cast<Byte>(Text[I])) && I + 1 < Length) {
            WideChar W = u'?';
            MultiByteToWideChar(Def->AnsiCodePage, 0, Text + I, 2, &W, 1);
            CharType[I] = CharType[I + 1] = CharType1(W);
            ++I;
        } else {
            CharType[I] =
                CharType1(static_cast<Byte>(Text[I]) < 0x80 ? static_cast<WideChar>(Text[I]) : u'?');
        }
    }
    return TRUE;
}

// Type starts at 0, so a failed call reads as FALSE. On a double-byte page a lone lead byte is
// typed as u'?' and is no letter.
BOOL IsCharAlphaA(CHAR Ch) {
    WORD Type = 0;
    GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &Ch, 1, &Type);
    return (Type & C1_ALPHA) ? TRUE : FALSE;
}
// Superscripts count through C1_DIGIT: on page 1252 the byte 0xB2 gives TRUE.
BOOL IsCharAlphaNumericA(CHAR Ch) {
    WORD Type = 0;
    GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &Ch, 1, &Type);
    return (Type & (C1_ALPHA | C1_DIGIT)) ? TRUE : FALSE;
}
BOOL IsCharUpperA(CHAR Ch) {
    WORD Type = 0;
    GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &Ch, 1, &Type);
    return (Type & C1_UPPER) ? TRUE : FALSE;
}
// Not the opposite of IsCharUpperA: digits, blanks and letters without case give FALSE in both.
BOOL IsCharLowerA(CHAR Ch) {
    WORD Type = 0;
    GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &Ch, 1, &Type);
    return (Type & C1_LOWER) ? TRUE : FALSE;
}
