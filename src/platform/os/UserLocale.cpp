/*
 * Turns the locale names in the environment into locale identifiers and loads the run-time layer's
 * format settings and ANSI code page from them. Data flows one way: a name is split into language
 * and country and matched against the table of regional formats, the resulting locales become the
 * user's, and the settings are then read back through locale queries. Those queries answer for the
 * current user locales, so the locales must be set before the settings are built.
 */
#include "platform/os/UserLocale.h"

#include "platform/os/CodePage.h"
#include "platform/os/LocaleFormats.h"
#include "platform/rtl/Unicode.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr LCID FixedLocale = 0x0409;

std::string Lower(std::string S) {
    for (char& C : S)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return S;
}

// A failed query and an empty item both come back as an empty string, so callers need only one
// test.
AnsiString Item(LCID Locale, LCTYPE Type) {
    char Buffer[128] = {};
    const int Got = GetLocaleInfoA(Locale, Type, Buffer, sizeof(Buffer));
    return Got > 0 ? AnsiString(Buffer) : AnsiString();
}

AnsiString UserItem(LCTYPE Type) {
    return Item(LOCALE_USER_DEFAULT, Type);
}

int UserNumber(LCTYPE Type, int Default) {
    DWORD Value = 0;
    // With LOCALE_RETURN_NUMBER the call writes a binary DWORD into the buffer instead of text,
    // hence the cast. Any result other than the full four bytes counts as failure and keeps the
    // default.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, Type | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&Value),
                       sizeof(Value)) != sizeof(Value))
        return Default;
    return static_cast<int>(Value);
}

char FirstOf(const AnsiString& Text, char Default) {
    return Text.empty() ? Default : Text[0];
}

// The run-time layer writes the date separator of a format as "/".
AnsiString WithSeparatorMark(const AnsiString& Format, char Separator) {
    AnsiString Result = Format;
    bool Quoted = false;
    for (char& C : Result) {
        if (C == '\'' || C == '"') Quoted = !Quoted;
        if (!Quoted && C == Separator) C = '/';
    }
    return Result;
}

// The run-time layer's hour is "h" (12-hour only beside an am/pm mark).
AnsiString RuntimeTimeFormat(const char* Format) {
    AnsiString Result = Format;
    for (char& C : Result)
        if (C == 'H') C = 'h';
    return Result;
}

} // namespace

// For "de_DE.UTF-8" the language ends at index 2 and the country at 5, so the country is the 5 - 2
// - 1 = 2 characters from index 3. Both parts are lowered, as are the table's codes, so case does
// not matter. A null name gives the fixed locale.
LCID LocaleOfName(const char* Name) {
    if (!Name) return FixedLocale;
    const std::string Text = Name;
    const std::size_t LanguageEnd = Text.find_first_of("_.@");
    const std::string Language = Lower(Text.substr(0, LanguageEnd));
    std::string Country;
    if (LanguageEnd != std::string::npos && Text[LanguageEnd] == '_') {
        const std::size_t CountryEnd = Text.find_first_of(".@", LanguageEnd + 1);
        Country = Lower(Text.substr(LanguageEnd + 1, CountryEnd == std::string::npos
                                                         ? std::string::npos
                                                         : CountryEnd - LanguageEnd - 1));
    }
    if (Language.empty() || Language == "c" || Language == "posix") return FixedLocale;
    LCID OfLanguage = 0;
    for (const TLocaleFormats* F = LocaleFormatsBegin(); F != LocaleFormatsEnd(); ++F) {
        if (Lower(Item(F->Id, LOCALE_SISO639LANGNAME | LOCALE_NOUSEROVERRIDE)) != Language) continue;
        if (Lower(Item(F->Id, LOCALE_SISO3166CTRYNAME | LOCALE_NOUSEROVERRIDE)) == Country) return F->Id;
        // The first entry of the language is remembered while the search for an exact country goes
        // on, so the table's order decides the fallback.
        if (!OfLanguage) OfLanguage = F->Id;
    }
    return OfLanguage ? OfLanguage : FixedLocale;
}

TUserLocales UserLocalesFrom(const TEnvironmentReader& Environment) {
    auto Named = [&](const char* Category) {
        // The first non-empty variable ends the search even when its name is unknown: LocaleOfName
        // then answers with the fixed locale, and the later variables are not tried.
        for (const char* Variable : {"LC_ALL", Category, "LANG"}) {
            const char* Value = Environment(Variable);
            if (Value && *Value) return LocaleOfName(Value);
        }
        return FixedLocale;
    };
    TUserLocales Locales;
    Locales.CType = Named("LC_CTYPE");
    Locales.Time = Named("LC_TIME");
    Locales.Numeric = Named("LC_NUMERIC");
    Locales.Monetary = Named("LC_MONETARY");
    return Locales;
}

TFormatSettings UserFormatSettings() {
    // Starting from the defaults gives each number and separator a value to keep when its query
    // yields nothing.
    TFormatSettings S = DefaultFormatSettings();
    S.CurrencyFormat = static_cast<Byte>(UserNumber(LOCALE_ICURRENCY, S.CurrencyFormat));
    S.NegCurrFormat = static_cast<Byte>(UserNumber(LOCALE_INEGCURR, S.NegCurrFormat));
    S.CurrencyDecimals = static_cast<Byte>(UserNumber(LOCALE_ICURRDIGITS, S.CurrencyDecimals));
    S.ThousandSeparator = FirstOf(UserItem(LOCALE_STHOUSAND), S.ThousandSeparator);
    S.DecimalSeparator = FirstOf(UserItem(LOCALE_SDECIMAL), S.DecimalSeparator);
    S.DateSeparator = FirstOf(UserItem(LOCALE_SDATE), S.DateSeparator);
    S.TimeSeparator = FirstOf(UserItem(LOCALE_STIME), S.TimeSeparator);
    S.ListSeparator = FirstOf(UserItem(LOCALE_SLIST), S.ListSeparator);
    S.CurrencyString = UserItem(LOCALE_SCURRENCY);
    // Needs S.DateSeparator from above: the mark replaces exactly the character that was stored
    // there.
    S.ShortDateFormat = WithSeparatorMark(UserItem(LOCALE_SSHORTDATE), S.DateSeparator);
    S.LongDateFormat = UserItem(LOCALE_SLONGDATE);
    S.TimeAMString = UserItem(LOCALE_S1159);
    S.TimePMString = UserItem(LOCALE_S2359);
    // The time formats come straight from the table entry of the time locale; without an entry the
    // defaults stay.
    if (const TLocaleFormats* Time = LocaleFormatsOf(GetUserLocales().Time)) {
        S.ShortTimeFormat = RuntimeTimeFormat(Time->ShortTime);
        S.LongTimeFormat = RuntimeTimeFormat(Time->LongTime);
    }
    for (int M = 0; M < 12; ++M) {
        S.ShortMonthNames[M] = UserItem(LOCALE_SABBREVMONTHNAME1 + M);
        S.LongMonthNames[M] = UserItem(LOCALE_SMONTHNAME1 + M);
    }
    // The run-time layer counts days from Sunday, the locale items from Monday.
    for (int D = 0; D < 7; ++D) {
        // Sunday, D = 0, gives offset 6, the seventh day item; Monday, D = 1, gives offset 0.
        const LCTYPE Offset = static_cast<LCTYPE>((D + 6) % 7);
        S.ShortDayNames[D] = UserItem(LOCALE_SABBREVDAYNAME1 + Offset);
        S.LongDayNames[D] = UserItem(LOCALE_SDAYNAME1 + Offset);
    }
    return S;
}

// Both conversions ask for the code page at each call, but Page.CodePage is a snapshot, so this
// must run again after the active code page changes.
void InstallActiveAnsiCodePage() {
    TAnsiCodePage Page;
    Page.CodePage = static_cast<Word>(GetACP());
    Page.ToWide = [](Byte B) { return SingleByteToWide(GetACP(), B); };
    Page.FromWide = [](WideChar C, Byte& B) { return WideToSingleByte(GetACP(), C, B); };
    SetAnsiCodePage(Page);
}

bool UseUserLocales(const TUserLocales& Locales) {
    if (!SetUserLocales(Locales)) return false;
    InstallActiveAnsiCodePage();
    // The order matters: the settings are read from the locales just set, and the handlers are
    // told last so that they find the new values in FormatSettings.
    FormatSettings = UserFormatSettings();
    NotifyFormatSettingsChanged();
    return true;
}

void UseEnvironmentLocale() {
    UseUserLocales(UserLocalesFrom([](const char* Name) -> const char* { return std::getenv(Name); }));
}
