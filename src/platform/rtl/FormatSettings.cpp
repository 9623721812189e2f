#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <vector>

TFormatSettings FormatSettings;

Byte& CurrencyFormat = FormatSettings.CurrencyFormat;
Byte& NegCurrFormat = FormatSettings.NegCurrFormat;
char& ThousandSeparator = FormatSettings.ThousandSeparator;
char& DecimalSeparator = FormatSettings.DecimalSeparator;
Byte& CurrencyDecimals = FormatSettings.CurrencyDecimals;
char& DateSeparator = FormatSettings.DateSeparator;
char& TimeSeparator = FormatSettings.TimeSeparator;
char& ListSeparator = FormatSettings.ListSeparator;
AnsiString& CurrencyString = FormatSettings.CurrencyString;
AnsiString& ShortDateFormat = FormatSettings.ShortDateFormat;
AnsiString& LongDateFormat = FormatSettings.LongDateFormat;
AnsiString& TimeAMString = FormatSettings.TimeAMString;
AnsiString& TimePMString = FormatSettings.TimePMString;
AnsiString& ShortTimeFormat = FormatSettings.ShortTimeFormat;
AnsiString& LongTimeFormat = FormatSettings.LongTimeFormat;
AnsiString (&ShortMonthNames)[12] = FormatSettings.ShortMonthNames;
AnsiString (&LongMonthNames)[12] = FormatSettings.LongMonthNames;
AnsiString (&ShortDayNames)[7] = FormatSettings.ShortDayNames;
AnsiString (&LongDayNames)[7] = FormatSettings.LongDayNames;
Word& TwoDigitYearCenturyWindow = FormatSettings.TwoDigitYearCenturyWindow;

TFormatSettings DefaultFormatSettings() {
    return TFormatSettings();
}

void RestoreDefaultFormatSettings() {
    FormatSettings = TFormatSettings();
}

void GetLocaleFormatSettings(Integer, TFormatSettings& Settings) {
    Settings = FormatSettings;
}

namespace {

struct THandlerEntry {
    TNotifyEvent Handler;
    bool Removed = false;
};

// Entries are shared so that a round of notification that is running keeps
// valid entries while handlers register or unregister others.
// Never freed: a handler's owner may unregister from its own static
// destructor, after a list of static lifetime would already be gone.
std::vector<std::shared_ptr<THandlerEntry>>& Handlers() {
    static auto* List = new std::vector<std::shared_ptr<THandlerEntry>>();
    return *List;
}

} // namespace

void RegisterFormatSettingsChangeHandler(const TNotifyEvent& Handler) {
    if (!Handler) return;
    auto Entry = std::make_shared<THandlerEntry>();
    Entry->Handler = Handler;
    Handlers().push_back(std::move(Entry));
}

void UnregisterFormatSettingsChangeHandler(const TNotifyEvent& Handler) {
    auto& List = Handlers();
    auto It = std::find_if(List.begin(), List.end(),
                           [&](const std::shared_ptr<THandlerEntry>& E) { return E->Handler == Handler; });
    if (It == List.end()) return;
    (*It)->Removed = true;
    List.erase(It);
}

void NotifyFormatSettingsChanged() {
    // A snapshot: handlers registered during the round wait for the next one.
    const std::vector<std::shared_ptr<THandlerEntry>> Round = Handlers();
    for (const auto& Entry : Round)
        if (!Entry->Removed) Entry->Handler(nullptr);
}
