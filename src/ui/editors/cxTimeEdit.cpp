/*
 * Edits a time of day as masked text and holds it as a date-time whose whole days survive the
 * editing. The properties turn values into text and back, with formats and masks from one shared
 * table that is rebuilt when the regional settings change. The control splits an incoming value
 * into FDatePart and a time and joins them again when text is read or a step is made. The spin
 * editor beneath counts in seconds, so GetValue, SetValue and GetIncrement use seconds while edit
 * values are in days. The caret's place decides which field a step or key applies to.
 */
#include "ui/editors/cxTimeEdit.h"

#include "platform/os/Sound.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxFormats.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/foundation/cxClasses.h"

#include <array>
#include <cctype>
#include <cmath>

const TResStringRec cxSEditTimeConvertError = {0, "cxSEditTimeConvertError", "Could not convert to time"};

namespace {

// By TimeFormat, then 12-hour (0) and 24-hour (1).
using TFormatTable = std::array<std::array<TcxTimeEditFormatEntry, 2>, 3>;

// Kept inside a function so that the table exists at its first use, whatever the order in which
// static objects start. RebuildTimeEditMasks overwrites the masks of its 12-hour column.
TFormatTable& FormatTable() {
    static TFormatTable Table = {{
        {{{"hh:nn:ss ampm", "00:00:00 LL;1;0"}, {"hh:nn:ss", "00:00:00;1;0"}}},
        {{{"hh:nn ampm", "00:00 LL;1;0"}, {"hh:nn", "00:00;1;0"}}},
        {{{"hh ampm", "00 LL;1;0"}, {"hh", "00;1;0"}}},
    }};
    return Table;
}

// The designator comes first, one place off from cxtpHour = 0, so GetIncrement adds 1 to the caret
// part before the lookup.
constexpr std::array<int, 4> StepSizes = {43200, 3600, 60, 1};

// Follows the regional formats so that the 12-hour masks hold the locale's designators.
class TcxTimeEditFormatListener : public TcxInterfacedPersistent, public IcxRegionalFormatListener {
    K_CLASS(TcxTimeEditFormatListener, TcxInterfacedPersistent)
public:
    TcxTimeEditFormatListener() {
        GetFormatController()->AddListener(this);
        RebuildTimeEditMasks();
    }
    ~TcxTimeEditFormatListener() override { GetFormatController()->RemoveListener(this); }
    void FormatChanged() override { RebuildTimeEditMasks(); }
};

// One listener for the whole program, made on the first request for a format. Its constructor
// rebuilds the masks, so those written in the table are replaced before a caller reads them.
void EnsureFormatListener() {
    static TcxTimeEditFormatListener Listener;
}

const bool TimeEditRegistered = [] {
    RegisterEditProperties(TcxTimeEditProperties::ClassRef(), &scxSEditRepositoryTimeItem);
    return true;
}();

constexpr double MaxDateTimeDays = 2958466;

AnsiString TrimRightBlanks(AnsiString S) {
    while (!S.empty() && S.back() == ' ')
        S.pop_back();
    return S;
}

// Reads a field of a half-filled mask without failing: a character that is not a digit counts as
// 0, so "1 " gives 10 and " 5" gives 5.
int TwoDigits(const AnsiString& S, std::size_t At) {
    if (At + 2 > S.size()) return 0;
    const char A = S[At], B = S[At + 1];
    const int Hi = std::isdigit(static_cast<unsigned char>(A)) ? A - '0' : 0;
    const int Lo = std::isdigit(static_cast<unsigned char>(B)) ? B - '0' : 0;
    return Hi * 10 + Lo;
}

// An empty tail is no match, so a locale without a PM designator does not turn its texts into PM
// times.
bool EndsWithNoCase(const AnsiString& S, const AnsiString& Tail) {
    if (Tail.empty() || Tail.size() > S.size()) return false;
    return SameText(S.substr(S.size() - Tail.size()), Tail);
}

// Whole days and the time of day of a date-time whose time is its absolute fraction.
double WholeDays(double X) {
    return std::trunc(X);
}

double TimeOfDay(double X) {
    return std::fabs(X - std::trunc(X));
}

// Result may already be written when a number is refused for its range, so callers must test the
// return value before they use it.
bool ReadDateTime(const Variant& Value, double& Result) {
    if (VarIsStr(Value)) {
        TDateTime D = 0;
        if (!TryStrToDateTime(VarToStr(Value), D)) return false;
        Result = D;
        return true;
    }
    if (IsDateTimeVariant(Value) || VarIsNumeric(Value)) {
        Result = Value.AsDouble();
        // Beyond the last day of year 9999 no date can be shown.
        return std::isfinite(Result) && std::fabs(Result) <= MaxDateTimeDays;
    }
    return false;
}

} // namespace

const TcxTimeEditFormatEntry& GetTimeEditFormat(TcxTimeEditTimeFormat Format, bool Use24Hour) {
    EnsureFormatListener();
    const int F = std::clamp(static_cast<int>(Format), 0, 2);
    return FormatTable()[static_cast<std::size_t>(F)][Use24Hour ? 1 : 0];
}

// Writes to FormatTable directly and not through GetTimeEditFormat: the listener's constructor
// calls this, and EnsureFormatListener would then enter the same static while it is still being
// built.
void RebuildTimeEditMasks() {
    // 1.5 is noon, so the text ends with the PM designator. The first 8 characters are the time; a
    // tail of " PM" becomes " cc" and the mask "00:00:00 cc;1;0". An empty designator leaves a
    // blank that is trimmed, giving "00:00:00;1;0".
    const AnsiString Noon = FormatDateTime("hh:mm:ss AMPM", 1.5);
    AnsiString Part;
    for (std::size_t I = 8; I < Noon.size(); ++I)
        Part += Noon[I] == ' ' ? ' ' : 'c';
    Part = TrimRightBlanks(Part);
    static const char* const Heads[] = {"00:00:00", "00:00", "00"};
    for (std::size_t F = 0; F < 3; ++F)
        FormatTable()[F][0].EditMask = AnsiString(Heads[F]) + Part + ";1;0";
}

int GetTimeEditStepSize(int Part) {
    return Part >= 0 && Part < 4 ? StepSizes[static_cast<std::size_t>(Part)] : 0;
}

// --- properties

TcxCustomTimeEditProperties::TcxCustomTimeEditProperties(TPersistent* AOwner)
    : TcxCustomSpinEditProperties(AOwner) {
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(false); });
    SetValueType(vtFloat);
    SetIgnoreMaskBlank(true);
    SetIncrement(1);
    SetMinValue(0);
    // The last second of a day, 24 * 3600 - 1, since the spin value counts seconds from midnight.
    SetMaxValue(86399);
    SetAlwaysShowBlanksAndLiterals(true);
    UpdateEditMask();
}

void TcxCustomTimeEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomTimeEditProperties*>(Source);
    if (!S) {
        TcxCustomSpinEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomSpinEditProperties::Assign(Source);
    SetShowDate(S->FShowDate);
    SetTimeFormat(S->FTimeFormat);
    SetUse24HourFormat(S->FUse24HourFormat);
}

void TcxCustomTimeEditProperties::SetShowDate(bool Value) {
    if (FShowDate == Value) return;
    FShowDate = Value;
    Changed();
}

void TcxCustomTimeEditProperties::SetTimeFormat(TcxTimeEditTimeFormat Value) {
    if (FTimeFormat == Value) return;
    FTimeFormat = Value;
    // The mask is renewed before Changed, so that whoever is told finds format and mask in
    // agreement.
    UpdateEditMask();
    Changed();
}

void TcxCustomTimeEditProperties::SetUse24HourFormat(bool Value) {
    if (FUse24HourFormat == Value) return;
    FUse24HourFormat = Value;
    UpdateEditMask();
    Changed();
}

void TcxCustomTimeEditProperties::UpdateEditMask() {
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    SetEditMask(GetTimeEditFormat(FTimeFormat, FUse24HourFormat).EditMask);
}

void TcxCustomTimeEditProperties::LookupItemsChanged(TObject* Sender) {
    TcxCustomSpinEditProperties::LookupItemsChanged(Sender);
    UpdateEditMask();
}

void TcxCustomTimeEditProperties::FormatChanged() {
    // Properties told before the table's own listener still get the new designators.
    RebuildTimeEditMasks();
    UpdateEditMask();
    TcxCustomSpinEditProperties::FormatChanged();
}

const TComponentMeta* TcxCustomTimeEditProperties::GetContainerClass() {
    return TcxTimeEdit::ClassRef();
}

// The formats have no date fields, so whole days in Value do not show. IsDisplayValueValid and
// PrepareDisplayValue catch what formatting raises and treat the value as unreadable.
AnsiString TcxCustomTimeEditProperties::FormatTime(TDateTime Value) {
    return TrimRightBlanks(FormatDateTime(GetTimeDisplayFormat(), Value));
}

// Hours alone are given minutes before parsing: "15" becomes "15:00". In 12-hour form the tail is
// cut off and put back: "03 PM" becomes "03", "03:00", then "03:00 PM", which reads as 0.625.
// Unreadable text cannot be told from midnight here; IsDisplayValueValid does that.
TDateTime TcxCustomTimeEditProperties::TextToTime(const AnsiString& Text) {
    AnsiString S = Text;
    const std::size_t TimeLength = static_cast<std::size_t>(GetTimePartLength());
    if (!FUse24HourFormat && S.size() > TimeLength) S = S.substr(0, TimeLength);
    if (S.size() == 2) S += ":00";
    if (!FUse24HourFormat && Text.size() > TimeLength) S += Text.substr(TimeLength);
    TDateTime T = 0;
    if (!TryStrToTime(S, T)) return 0;
    return T;
}

// On success the text is replaced by its normal form, which drops a date typed with the time. Text
// that cannot be parsed is left as it was.
bool TcxCustomTimeEditProperties::IsDisplayValueValid(Variant& DisplayValue, bool) {
    TDateTime D = 0;
    if (!TryStrToDateTime(VarToStr(DisplayValue), D)) return false;
    try {
        DisplayValue = Variant(FormatTime(D));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool TcxCustomTimeEditProperties::IsEditValueValid(Variant& EditValue, bool AEditFocused) {
    if (VarIsStr(EditValue)) {
        // Checked on a copy, since the check rewrites its argument and the edit value must keep
        // its date.
        Variant Copy = EditValue;
        return IsDisplayValueValid(Copy, AEditFocused);
    }
    return IsDateTimeVariant(EditValue) || VarIsNumeric(EditValue);
}

void TcxCustomTimeEditProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                      bool Focused) {
    // An unreadable value shows as Null does: no invented time may be posted.
    const auto AsNull = [&] { DisplayValue = Variant(Focused ? FormatTime(0) : AnsiString()); };
    if (VarIsNull(EditValue) || VarIsEmpty(EditValue)) {
        AsNull();
        return;
    }
    if (!VarIsStr(EditValue) && !IsDateTimeVariant(EditValue) && !VarIsNumeric(EditValue))
        throw EConvertError(LoadLibraryResourceString(&cxSEditTimeConvertError));
    double D = 0;
    if (!ReadDateTime(EditValue, D)) {
        AsNull();
        return;
    }
    try {
        AnsiString Text;
        if (Focused)
            Text = FormatTime(D);
        else {
            // A data-bound editor uses the general date and time forms and so ignores TimeFormat
            // and Use24HourFormat. Unbound, the date appears if there is one: with ShowDate on,
            // 0.5 shows the time alone and 1.5 shows the date too.
            TcxCustomEditDefaultValuesProvider* P = GetDefaultValuesProvider();
            if (P && P->IsDataBound())
                Text = FShowDate ? DateTimeToStr(D) : TimeToStr(D);
            else if (FShowDate && D != 0 && WholeDays(D) != 0)
                Text = DateTimeToStr(D);
            else
                Text = FormatTime(D);
        }
        DisplayValue = Variant(TrimRightBlanks(Text));
    } catch (const Exception&) {
        AsNull();
    }
}

void TcxCustomTimeEditProperties::ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText,
                                                       bool& Error, TObject* AEdit) {
    if (!Error && !IsDisplayValueValid(DisplayValue, true)) {
        Error = true;
        if (ErrorText.empty()) ErrorText = LoadLibraryResourceString(&cxSEditTimeConvertError);
    }
    // Calls the text editor's version and passes over the spin editor's, since the text is a time
    // and not a number. If that call sets Error without a text, the message is filled in after it.
    TcxCustomTextEditProperties::ValidateDisplayValue(DisplayValue, ErrorText, Error, AEdit);
    if (Error && ErrorText.empty()) ErrorText = LoadLibraryResourceString(&cxSEditTimeConvertError);
}

int TcxCustomTimeEditProperties::GetEditValueSource(bool Focused) {
    if (Focused) return 0;
    return IsDefaultDisplayFormatDefined(false) ? 1 : 0;
}

void TcxCustomTimeEditProperties::GetEmptyEditValue(Variant& EditValue) {
    EditValue = Variant(FormatTime(0));
}

void TcxTimeEditProperties::Published(TPublisher& P) {
    using T = TcxTimeEditProperties;
    using S = TcxCustomSpinEditProperties;
    PublishTextEditProperties(
        P,
        tpAlignment | tpAutoSelect | tpBeepOnError | tpHideSelection | tpImmediatePost | tpUseLeftAlignment,
        false, [](TPublisher& P) {
            // The defaults must match the initial values of the fields: a property equal to its
            // default is left out of a saved form, and loading then leaves the field as
            // constructed.
            P.Prop("ShowDate", &T::GetShowDate, &T::SetShowDate).Default(false);
            P.Prop("TimeFormat", &T::GetTimeFormat, &T::SetTimeFormat).Default(tfHourMinSec);
            P.Prop("Use24HourFormat", &T::GetUse24HourFormat, &T::SetUse24HourFormat).Default(true);
            P.Prop("UseCtrlIncrement", &S::GetUseCtrlIncrement, &S::SetUseCtrlIncrement).Default(false);
        });
}

// --- the control

TcxCustomTimeEdit::TcxCustomTimeEdit(TComponent* AOwner)
    : TcxCustomSpinEdit(AOwner, TcxTimeEditProperties::ClassRef()) {
    (void)TimeEditRegistered;
}

Variant TcxCustomTimeEdit::Compose(TDateTime Time) {
    const double T = TimeOfDay(Time);
    const double V = FDatePart < 0 ? FDatePart - T : FDatePart + T;
    return VarFromDateTime(V);
}

TDateTime TcxCustomTimeEdit::GetTime() {
    double X = 0;
    // While focused the text counts, so typing not yet posted is included. Either path may carry
    // the date part, which TimeOfDay removes.
    if (IsEditFocused()) {
        AnsiString Text;
        GetDisplayText(Text);
        Variant V;
        ConvertDisplayToEditValue(Variant(Text), V, true);
        X = VarIsNumeric(V) || IsDateTimeVariant(V) ? V.AsDouble() : 0;
    } else if (!ReadDateTime(GetEditValue(), X))
        X = 0;
    return TimeOfDay(X);
}

void TcxCustomTimeEdit::SetTime(TDateTime Value) {
    SetInternalEditValue(Compose(Value));
}

// Joins the time to the kept day, so editing 3.25 to 12:00 gives 3.5. Text that cannot be read
// becomes midnight of that day.
void TcxCustomTimeEdit::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool) {
    const TDateTime T = GetProperties()->TextToTime(VarToStr(DisplayValue));
    const double V = FDatePart < 0 ? FDatePart - T : FDatePart + T;
    AEditValue = V != 0 ? VarFromDateTime(V) : Variant(0.0);
}

void TcxCustomTimeEdit::InternalSetEditValue(const Variant& Value, bool AValidateEditValue) {
    Variant V = Value;
    const bool Valid = !AValidateEditValue || GetProperties()->IsEditValueValid(V, IsEditFocused());
    double X = 0;
    // The day is settled before the base call, so that text converted while the value is being
    // stored is joined to the new day. Null, invalid and unreadable values reset it to 0.
    if (VarIsNull(V) || !Valid || !ReadDateTime(V, X))
        FDatePart = 0;
    else
        FDatePart = WholeDays(X);
    TcxCustomSpinEdit::InternalSetEditValue(Value, AValidateEditValue);
}

void TcxCustomTimeEdit::InternalSetDisplayValue(const Variant& Value) {
    if (!GetProperties()->GetUse24HourFormat() && VarToStr(Value).empty()) {
        // The mask would fill the empty text with its blanks.
        if (GetInnerEdit()) GetInnerEdit()->SetEditValue(Variant(AnsiString()));
        return;
    }
    TcxCustomSpinEdit::InternalSetDisplayValue(Value);
}

Variant TcxCustomTimeEdit::GetValue() {
    TcxCustomTimeEditProperties* P = GetProperties();
    AnsiString Text;
    GetDisplayText(Text);
    const bool H12 = !P->GetUse24HourFormat();
    // Fields have two digits, so they start at 0, 3 and 6. In 12-hour form 12 counts as 0 before
    // the half day is added: "12:30:00 PM" gives 0 + 1800 + 43200 = 45000, and "12:30:00 AM" gives
    // 1800.
    int Seconds = TwoDigits(Text, 0);
    if (H12) Seconds %= 12;
    Seconds *= 3600;
    if (P->GetTimeFormat() != tfHour) Seconds += TwoDigits(Text, 3) * 60;
    if (P->GetTimeFormat() == tfHourMinSec) Seconds += TwoDigits(Text, 6);
    if (H12 && EndsWithNoCase(TrimRightBlanks(Text), TimePMString)) Seconds += 43200;
    return Variant(static_cast<double>(Seconds));
}

void TcxCustomTimeEdit::SetValue(const Variant& Value) {
    if (!VarIsNumeric(Value)) return;
    // Seconds to days: 45000 * 1000 / 86400000 is about 0.5208, or 12:30. SetTime keeps the
    // fraction, so 90000 seconds comes out as 01:00.
    SetTime(Value.AsDouble() * 1000 / 86400000.0);
}

AnsiString TcxCustomTimeEdit::ValueToText(const Variant& Value) {
    const double Days = VarIsNumeric(Value) ? Value.AsDouble() * 1000 / 86400000.0 : 0;
    Variant D;
    GetProperties()->PrepareDisplayValue(VarFromDateTime(Days), D, IsEditFocused());
    return VarToStr(D);
}

int TcxCustomTimeEdit::GetCursorPart() {
    TcxCustomTimeEditProperties* P = GetProperties();
    // The end of the selection counts, and the character left of it names the field. In "HH:NN:SS"
    // an end at 4 finds N, minutes; an end at 3 finds the colon and looks one further back, giving
    // hours.
    int A = GetSelStart() + GetSelLength();
    const int MaxLength = GetMaxLength();
    if (MaxLength > 0) A = std::min(A, MaxLength);
    if (A > P->GetTimePartLength()) return cxtpDesignator;
    const AnsiString Format = UpperCase(P->GetTimeDisplayFormat());
    const auto PartOf = [](char C) {
        return C == 'H' ? cxtpHour : C == 'N' ? cxtpMinute : C == 'S' ? cxtpSecond : -1;
    };
    int Part =
        A >= 1 && A <= static_cast<int>(Format.size()) ? PartOf(Format[static_cast<std::size_t>(A - 1)]) : -1;
    if (Part >= 0) return Part;
    const std::size_t Before = A < 2 ? 0 : static_cast<std::size_t>(A - 2);
    Part = Before < Format.size() ? PartOf(Format[Before]) : -1;
    return Part >= 0 ? Part : cxtpHour;
}

double TcxCustomTimeEdit::GetIncrement(int AKind) {
    const bool Up = AKind == cxSpinUp || AKind == cxSpinFastUp;
    const bool Large = AKind == cxSpinFastDown || AKind == cxSpinFastUp;
    const int Part = GetCursorPart();
    // Either direction flips the half day: 09:00 AM goes up to 09:00 PM, and PM goes back down, so
    // the time stays within one day.
    if (Part == cxtpDesignator) return GetValue().AsDouble() < 43200 ? 43200 : -43200;
    double D = GetTimeEditStepSize(Part + 1);
    if (Large && Part != cxtpHour) D *= 10;
    return Up ? D : -D;
}

void TcxCustomTimeEdit::SelectStepField() {
    if (!HandleAllocated()) return;
    AnsiString Text;
    GetDisplayText(Text);
    if (GetCursorPart() == cxtpDesignator) {
        std::size_t Start = static_cast<std::size_t>(GetProperties()->GetTimePartLength());
        while (Start < Text.size() && Text[Start] == ' ')
            ++Start;
        // The min keeps the length at 0 if the text is shorter than the time part; the unsigned
        // subtraction would otherwise wrap around.
        SetSelection(static_cast<int>(Start), static_cast<int>(Text.size() - std::min(Start, Text.size())));
        return;
    }
    const int A = GetSelStart() + GetSelLength();
    // Selects the last digit of a field. The selection then ends at 2, 5 or 8, where GetCursorPart
    // finds a field letter at once.
    SetSelection(A < 3 ? 1 : A < 6 ? 4 : 7, 1);
}

bool TcxCustomTimeEdit::DoSpin(int AKind) {
    // Must come before the base steps, as GetIncrement takes the field from the selection.
    SelectStepField();
    return TcxCustomSpinEdit::DoSpin(AKind);
}

void TcxCustomTimeEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    if (GetCursorPart() == cxtpDesignator) {
        if (Key == VK_DELETE) {
            Key = 0;
            return;
        }
        // Past the designator's first character, backspace turns into a move left. Windows still
        // sends a backspace character after the key, and FSkipBackspace lets DoEditKeyPress drop
        // it.
        if (Key == VK_BACK) {
            AnsiString Text;
            GetDisplayText(Text);
            std::size_t Start = static_cast<std::size_t>(GetProperties()->GetTimePartLength());
            while (Start < Text.size() && Text[Start] == ' ')
                ++Start;
            if (GetSelStart() != static_cast<int>(Start)) {
                Key = VK_LEFT;
                FSkipBackspace = true;
            }
        }
    }
    TcxCustomSpinEdit::DoEditKeyDown(Key, Shift);
}

void TcxCustomTimeEdit::DoEditKeyPress(char& Key) {
    if (Key == '\b' && FSkipBackspace) {
        FSkipBackspace = false;
        Key = 0;
        return;
    }
    FSkipBackspace = false;
    if (static_cast<unsigned char>(Key) >= 32 && !IsValidChar(Key)) {
        Key = 0;
        if (GetProperties()->BeepOnError) MessageBeep(0);
        return;
    }
    TcxCustomMaskEdit::DoEditKeyPress(Key);
}

bool TcxCustomTimeEdit::IsValidChar(char Key) {
    if (Key == '\b' || Key == '.') return true;
    const bool Digit = Key >= '0' && Key <= '9';
    const int SelStart = GetSelStart();
    switch (GetCursorPart()) {
    case cxtpHour: {
        if (!Digit) return false;
        // A digit typed after the second hour digit stands for the first digit of the next field.
        if (SelStart > 1) return true;
        AnsiString Text;
        GetDisplayText(Text);
        while (Text.size() < 2)
            Text += '0';
        // The hour is judged as it would be after the key. With "13", a 2 at the first place gives
        // 23, allowed in 24-hour form; with "23", a 5 at the second gives 25 and is refused. The
        // padding above makes sure both places exist.
        Text[static_cast<std::size_t>(SelStart)] = Key;
        const int Hour = TwoDigits(Text, 0);
        return GetProperties()->GetUse24HourFormat() ? Hour <= 23 : Hour >= 1 && Hour <= 12;
    }
    case cxtpMinute:
    case cxtpSecond:
        // Places 3 and 6 hold the tens of minutes and seconds. Other places are left to the mask.
        if (SelStart == 3 || SelStart == 6) return Key >= '0' && Key <= '5';
        return true;
    default:
        // Printable characters are refused on the designator; it changes by stepping.
        return static_cast<unsigned char>(Key) < 32;
    }
}

void TcxCustomTimeEdit::PropertiesChanged(TObject* Sender) {
    if (!IsEditFocused() && !IsLoading()) GetDataBinding()->NotifyEditDataChanged();
    if (HandleAllocated()) {
        AnsiString Text;
        GetDisplayText(Text);
        SetSelection(static_cast<int>(Text.size()), 0);
    }
    TcxCustomSpinEdit::PropertiesChanged(Sender);
}

void TcxCustomTimeEdit::PublishTimeProperties(TPublisher& P) {
    P.Prop("EditValue", &TcxCustomEdit::GetEditValue, &TcxCustomEdit::SetEditValue);
    P.Prop("Properties", &TcxCustomTimeEdit::GetTimeEditProperties,
           &TcxCustomTimeEdit::SetTimeEditProperties);
    P.Prop("Time", &TcxCustomTimeEdit::GetTime, &TcxCustomTimeEdit::SetTime);
}

void TcxTimeEdit::Published(TPublisher& P) {
    PublishEditor(P, &TcxCustomTimeEdit::PublishTimeProperties);
}
