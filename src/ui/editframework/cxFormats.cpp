/*
 * Derives the editors' currency and date formats from the global regional settings and caches them
 * in a controller. GetFormats runs the derivations, and the accessors hand out the stored results
 * until its next run. A settings change arrives either as a window message through WndProc or
 * through the platform's handler list; both paths recompute first and only then tell the
 * listeners. The handler stays registered only while there are listeners. The shared controller
 * registers itself in its constructor and withdraws in its destructor.
 */
#include "ui/editframework/cxFormats.h"

#include "platform/os/Locale.h"
#include "platform/os/UserLocale.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxDateUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Kept apart from the owning pointer because a controller constructed directly is recorded here
// too, without being owned.
TcxFormatController*& SharedController() {
    static TcxFormatController* Controller = nullptr;
    return Controller;
}

// Frees the shared controller when the program ends.
struct TSharedControllerOwner {
    std::unique_ptr<TcxFormatController> Owned;
};
TSharedControllerOwner& SharedOwner() {
    // The controller leaves the settings' handler list when it is freed at
    // exit: that list is made first, so that it is destroyed after the owner.
    static TSharedControllerOwner Owner = [] {
        UnregisterFormatSettingsChangeHandler(TNotifyEvent());
        return TSharedControllerOwner{};
    }();
    return Owner;
}

// Windows numbers these layouts 0 to 3: with "$" and "1" they give $1, 1$, $ 1 and 1 $. An empty
// symbol returns the bare number, so codes 2 and 3 leave no stray space. Other codes give an empty
// string.
AnsiString ApplyPositiveCurrencyFormat(Integer Code, const AnsiString& Symbol, const AnsiString& Number) {
    if (Symbol.empty()) return Number;
    switch (Code) {
    case 0: return Symbol + Number;
    case 1: return Number + Symbol;
    case 2: return Symbol + " " + Number;
    case 3: return Number + " " + Symbol;
    default: return AnsiString();
    }
}

// Codes 0 to 15 follow the Windows numbering of negative currency layouts. With S "$" and N "1",
// code 0 gives ($1), code 8 gives -1 $ and code 12 gives $ -1.
AnsiString ApplyNegativeCurrencyFormat(Integer Code, const AnsiString& S, const AnsiString& N) {
    switch (Code) {
    case 0: return "(" + S + N + ")";
    case 1: return "-" + S + N;
    case 2: return S + "-" + N;
    case 3: return S + N + "-";
    case 4: return "(" + N + S + ")";
    case 5: return "-" + N + S;
    case 6: return N + "-" + S;
    case 7: return N + S + "-";
    case 8: return "-" + N + " " + S;
    case 9: return "-" + S + " " + N;
    case 10: return N + " " + S + "-";
    case 11: return S + " " + N + "-";
    case 12: return S + " " + "-" + N;
    case 13: return N + "-" + " " + S;
    case 14: return "(" + S + " " + N + ")";
    case 15: return "(" + N + " " + S + ")";
    default: return AnsiString();
    }
}

bool IsDateFormatLetter(char C) { return C == 'd' || C == 'e' || C == 'm' || C == 'y'; }

// Removes the run that starts the format, up to the next different date
// letter, and answers the run's first character.
char PopDateFormatLetter(AnsiString& Format) {
    // Format must not be empty. From "dd/mm/yyyy" this answers 'd' and leaves "mm/yyyy": the
    // separator goes with the run before it.
    const char C = Format[0];
    size_t I = 1;
    while (I < Format.size() && !(IsDateFormatLetter(Format[I]) && Format[I] != C)) ++I;
    Format.erase(0, I);
    return C;
}

bool Contains(const AnsiString& S, const char* Part) { return S.find(Part) != AnsiString::npos; }

} // namespace

AnsiString cxRegExprQuote(const AnsiString& Text) {
    AnsiString Result = "'";
    for (char C : Text) {
        if (C == '\'') Result += '\'';
        Result += C;
    }
    return Result + "'";
}

TcxFormatController* GetFormatController() {
    if (!SharedController()) SharedOwner().Owned.reset(new TcxFormatController);
    return SharedController();
}

TcxFormatController* FindFormatController() { return SharedController(); }

TcxFormatController::TcxFormatController() {
    GetFormats();
    // Published only once GetFormats has succeeded: an exception there leaves no shared pointer to
    // a half-built object.
    if (!SharedController()) SharedController() = this;
}

TcxFormatController::~TcxFormatController() {
    // The handler list refers to this object, so the registration has to end before the object
    // does.
    StopWatching();
    if (SharedController() == this) SharedController() = nullptr;
}

void TcxFormatController::StartWatching() {
    if (FWatching) return;
    RegisterFormatSettingsChangeHandler(TNotifyEvent(this, &TcxFormatController::FormatSettingsChanged));
    FWatching = true;
}

void TcxFormatController::StopWatching() {
    if (!FWatching) return;
    UnregisterFormatSettingsChangeHandler(TNotifyEvent(this, &TcxFormatController::FormatSettingsChanged));
    FWatching = false;
}

namespace {

bool FollowsRegionalChanges() {
    return !Application || Application->GetUpdateFormatSettings();
}

} // namespace

void TcxFormatController::FormatSettingsChanged(TObject*) {
    if (!FollowsRegionalChanges()) return;
    GetFormats();
    NotifyListeners();
}

void TcxFormatController::WndProc(TMessage& Message) {
    // The null test guards the strcmp, since this message can come without a section name.
    if (Message.Msg == WM_WININICHANGE && Message.WParam == 0 && Message.LParam != 0 &&
        std::strcmp(reinterpret_cast<const char*>(Message.LParam), "intl") == 0) {
        if (FollowsRegionalChanges()) {
            // The platform's own settings first: the formats derive from them.
            FormatSettings = UserFormatSettings();
            GetFormats();
            NotifyListeners();
        }
        Message.Result = 0;
        return;
    }
    Message.Result = DefWindowProcA(nullptr, Message.Msg, Message.WParam, Message.LParam);
}

void TcxFormatController::MainWndProc(TMessage& Message) {
    try {
        WndProc(Message);
    } catch (...) {
        // The application's handler shows it; a notification must not unwind
        // into whoever broadcast the change.
        if (Application) Application->HandleException(this);
    }
}

void TcxFormatController::AddListener(IcxRegionalFormatListener* Listener) {
    if (!Listener || std::find(FListeners.begin(), FListeners.end(), Listener) != FListeners.end()) return;
    FListeners.push_back(Listener);
    StartWatching();
}

void TcxFormatController::RemoveListener(IcxRegionalFormatListener* Listener) {
    auto It = std::find(FListeners.begin(), FListeners.end(), Listener);
    if (It != FListeners.end()) FListeners.erase(It);
    if (FListeners.empty()) StopWatching();
}

void TcxFormatController::NotifyListeners() {
    // A listener may unregister (itself or another) while being told.
    const std::vector<IcxRegionalFormatListener*> Listeners = FListeners;
    // Walks the copy but checks each entry against the live list: a listener removed during this
    // round is not called, and one added during it waits for the next change.
    for (IcxRegionalFormatListener* L : Listeners)
        if (std::find(FListeners.begin(), FListeners.end(), L) != FListeners.end()) L->FormatChanged();
}

void TcxFormatController::GetFormats() {
    GetCurrencyFormat(FCurrencyFormat);
    FFirstWeekDay = GetFirstWeekDay();
    GetDateEditMask(FDateEditMask);
    GetEditDateFormat(false, FEditDateFormat);
    GetEditDateFormat(true, FEditDateFormatForMask);
    BuildRegExprDateMask(true, FRegExprDateEditMask);
}

void TcxFormatController::GetCurrencyFormat(AnsiString& Format) {
    // With two decimals, the symbol "$" and both layout codes 0, the result is $,0.00;($,0.00),
    // one section for positive and one for negative amounts.
    const AnsiString Number = ",0." + AnsiString(CurrencyDecimals, '0');
    AnsiString Symbol;
    for (char C : CurrencyString) {
        // Comma and point are format specifiers, so inside the symbol they are quoted to appear
        // literally: kr. becomes kr'.'
        if (C == ',' || C == '.') Symbol += AnsiString("'") + C + "'";
        else Symbol += C;
    }
    Format = ApplyPositiveCurrencyFormat(FormatSettings.CurrencyFormat, Symbol, Number) + ";" +
             ApplyNegativeCurrencyFormat(NegCurrFormat, Symbol, Number);
}

void TcxFormatController::GetEditDateFormat(bool ForMask, AnsiString& Format) {
    const AnsiString& S = ShortDateFormat;
    Format.clear();
    for (size_t I = 0; I < S.size(); ++I) {
        const char C = S[I];
        // A letter standing alone is doubled, so "d/M/yyyy" becomes "dd/MM/yyyy". Neighbours are
        // looked up in the source and not in the growing result, so an existing "dd" stays as it
        // is.
        const bool Alone = (I == 0 || S[I - 1] != C) && (I + 1 >= S.size() || S[I + 1] != C);
        if ((C == 'd' || C == 'M') && Alone) Format += AnsiString(2, C);
        else Format += C;
    }
    if (!ForMask) return;
    // The first run of month letters longer than three is cut to three.
    for (size_t I = 0; I < Format.size();) {
        if (Format[I] != 'M') {
            ++I;
            continue;
        }
        size_t E = I;
        while (E < Format.size() && Format[E] == 'M') ++E;
        // The edit mask gives a month name three letters, so "dd MMMM yyyy" has to become "dd MMM
        // yyyy" to match it.
        if (E - I > 3) {
            Format.erase(I + 3, E - I - 3);
            break;
        }
        I = E;
    }
}

void TcxFormatController::GetDateEditMask(AnsiString& Mask) {
    const AnsiString& S = ShortDateFormat;
    Mask.clear();
    if (Contains(S, "g")) return;
    Mask = "!";
    for (size_t I = 0; I < S.size();) {
        const char C = S[I];
        if (C == 'M' || C == 'd' || C == 'e' || C == 'y') {
            size_t E = I;
            while (E < S.size() && S[E] == C) ++E;
            // "dd/MM/yyyy" gives !99/99/9999 before the closing fields are added. A run of one
            // letter still takes two digits, and "MMM" takes three letters.
            if (E - I <= 2) Mask += "99";
            else if (C == 'e') Mask += "99";
            else if (C == 'y') Mask += "9999";
            else Mask += "lll";
            I = E;
        } else {
            Mask += C;
            ++I;
        }
    }
    Mask += ";1; ";
}

Byte TcxFormatController::GetFirstWeekDay() {
    char Buffer[8] = "0";
    if (GetLocaleInfoA(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK, Buffer, sizeof(Buffer)) == 0) {
        Buffer[0] = '0';
        Buffer[1] = 0;
    }
    // Windows counts from Monday as 0, this class from Sunday as 0: "0" becomes 1, and "6" becomes
    // 7, which wraps to 0. A failed or unreadable value counts as "0", hence Monday.
    Integer Day = StrToIntDef(Buffer, 0) + 1;
    if (Day == 7) Day = 0;
    return static_cast<Byte>(Day);
}

void TcxFormatController::BuildRegExprDateMask(bool WithSmartWords, AnsiString& Mask) {
    AnsiString Edit;
    // Passing false keeps a month run of four letters whole; the choice between long and short
    // month names below depends on it.
    GetEditDateFormat(false, Edit);
    Edit = LowerCase(Edit);
    Mask.clear();
    if (Contains(Edit, "g")) return;
    const bool LongYear = Contains(Edit, "yyyy");
    const AnsiString Separator = cxRegExprQuote(AnsiString(1, DateSeparator));
    // Day and month take any one or two digits. A part that took only the
    // numbers that can be a day or a month would end itself after a digit
    // that cannot be followed (a month's "3"), and the extended mask mode
    // would then carry the next typed digit past the separator it inserts:
    // "31/31/2026" would become 3/1/3120. Taken as typed, a date that is
    // none is refused when the text is validated.
    const AnsiString DayOrMonth = "(\\d\\d?)";
    // For "d/M/yyyy", separator "/" and English names the loop builds
    // (\d\d?)'/'((\d\d?)|('Jan'|...|'Dec'))'/'\d\d\d\d. The format's own separators are lost with
    // the popped runs, so DateSeparator is put between the parts instead.
    AnsiString Format = Edit;
    while (!Format.empty()) {
        const char C = PopDateFormatLetter(Format);
        if (!IsDateFormatLetter(C)) break;
        if (!Mask.empty()) Mask += Separator;
        switch (C) {
        case 'd': Mask += DayOrMonth; break;
        case 'e':
            if (LongYear) Mask += "\\d\\d\\d\\d";
            else if (Contains(ShortDateFormat, "ee")) Mask += "\\d\\d";
            else Mask += "([1-9]?\\d)";
            break;
        case 'm': {
            Mask += "(" + DayOrMonth + "|(";
            const bool Long = Contains(Edit, "mmmm");
            for (Integer I = 0; I < 12; ++I) {
                if (I > 0) Mask += "|";
                Mask += cxRegExprQuote(Long ? LongMonthNames[I] : ShortMonthNames[I]);
            }
            Mask += "))";
            break;
        }
        default: Mask += LongYear ? "\\d\\d\\d\\d" : "\\d\\d"; break;
        }
    }
    if (!WithSmartWords) return;
    AnsiString Words;
    for (Integer I = 0; I < cxSmartInputWordCount; ++I) {
        if (I > 0) Words += "|";
        Words += cxRegExprQuote(GetSmartInputWord(I));
    }
    // A smart word may stand alone or be followed by a sign and one to four digits, such as +14.
    // An era format has returned above, so its mask stays empty without the words too.
    Mask = "(" + Mask + ")|((" + Words + ")((\\+|-)\\d(\\d(\\d(\\d?)?)?)?))";
}
