/*
 * Holds the settings of text editors and turns edit values into display text and back-checks typed
 * text against them. A setter that sees a real change stores it and calls Changed; length, bounds
 * and display format also carry an assigned flag, and without it their getters fall back to the
 * default values provider. For display, a value goes from GetDisplayText through
 * EditValueToDisplayValue and PrepareDisplayValue to FormatNumber if it is numeric, and then gets
 * its password mask or letter case. Validation tests the numeric bounds first and then hands over
 * to the base class.
 */
#include "ui/editframework/cxTextEditProperties.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditLookupData.h"
#include "ui/editframework/cxTextEditViewInfo.h"

const TResStringRec cxSEditValueOutOfBounds = {65079, "cxSEditValueOutOfBounds", "Value out of bounds"};
const TResStringRec cxSEditNumericValueConvertError = {65076, "cxSEditNumericValueConvertError",
                                                       "Could not convert to numeric value"};

namespace {

// Text editors size to their text, filter, search incrementally, sort and
// compare by display text.
constexpr int cxTextEditSpecialFeatures = 174;

// An FMTBcd value is a custom variant type that VarIsNumeric does not recognise, so it is tested
// by its type. Dates do not count as numbers here.
bool IsNumberVariant(const Variant& V) {
    return VarIsNumeric(V) || VarType(V) == varFMTBcdType;
}

} // namespace

// --- TcxTextEditPropertiesValues ---

void TcxTextEditPropertiesValues::Assign(TPersistent* Source) {
    // Copies just the flags that say which settings were assigned; the values themselves are
    // fields of the properties object.
    if (auto* V = dynamic_cast<TcxTextEditPropertiesValues*>(Source)) {
        DisplayFormat = V->DisplayFormat;
        MaxLength = V->MaxLength;
        MaxValue = V->MaxValue;
        MinValue = V->MinValue;
    }
    TcxCustomEditPropertiesValues::Assign(Source);
}

// Clearing a flag is enough to return to the default: the old value stays in its field, but the
// getters no longer read it.
void TcxTextEditPropertiesValues::ResetAssigned() {
    TcxCustomEditPropertiesValues::ResetAssigned();
    DisplayFormat = MaxLength = MaxValue = MinValue = false;
}

// --- TcxCustomTextEditProperties ---

TcxCustomTextEditProperties::TcxCustomTextEditProperties(TPersistent* AOwner)
    : TcxCustomEditProperties(AOwner) {
    // The list is owned here and freed in the destructor. Its OnChange leads to Changed, so
    // editing the items directly notifies just as a setter does.
    FLookupItems = new TStringList();
    FLookupItems->OnChange = TNotifyEvent(this, &TcxCustomTextEditProperties::LookupItemsChanged);
    GetFormatController()->AddListener(this);
}

TcxCustomTextEditProperties::~TcxCustomTextEditProperties() {
    // The lookup may give null, and then there is no listener list to leave.
    if (TcxFormatController* Controller = FindFormatController()) Controller->RemoveListener(this);
    // Unhooked before the delete, so that the list cannot call back into an object that is being
    // destroyed.
    FLookupItems->OnChange = nullptr;
    delete FLookupItems;
}

void TcxCustomTextEditProperties::LookupItemsChanged(TObject*) {
    Changed();
}

void TcxCustomTextEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomTextEditProperties*>(Source);
    if (!S) {
        TcxCustomEditProperties::Assign(Source);
        return;
    }
    // The setters below would each report a change; the update groups them, and the guard ends it
    // even if one of them throws.
    BeginUpdate();
    ScopeGuard Done([this] { EndUpdate(true); });
    TcxCustomEditProperties::Assign(Source);
    SetCharCase(S->GetCharCase());
    SetEchoMode(S->GetEchoMode());
    SetFixedListSelection(S->GetFixedListSelection());
    SetHideCursor(S->GetHideCursor());
    SetHideSelection(S->GetHideSelection());
    SetMaxLength(S->GetMaxLength());
    FValidChars = S->FValidChars;
    // Cleared first, so that a source without a stored format leaves this object on its default
    // instead of on its own old format.
    GetAssignedValues()->DisplayFormat = false;
    if (S->IsDisplayFormatStored()) SetDisplayFormat(S->GetDisplayFormat());
    // Both bounds are let go before either is copied: each setter keeps
    // itself within the other bound while that is assigned, and the target's
    // old bound would clip the source's (2..9 into a MinValue of 50 gave 2..50).
    GetAssignedValues()->MaxValue = false;
    GetAssignedValues()->MinValue = false;
    if (S->IsMaxValueStored()) SetMaxValue(S->GetMaxValue());
    if (S->IsMinValueStored()) SetMinValue(S->GetMinValue());
    SetOEMConvert(S->GetOEMConvert());
    SetImmediateUpdateText(S->GetImmediateUpdateText());
    // Sorting is off while the items are copied, because a sorted TStringList places added strings
    // itself and by default ignores duplicates. The source's setting is applied once the items are
    // in.
    SetLookupItemsSorted(false);
    FLookupItems->Assign(S->FLookupItems);
    SetLookupItemsSorted(S->GetLookupItemsSorted());
    OnNewLookupDisplayText = S->OnNewLookupDisplayText;
}

// The flag is up just while Changed runs, so code called from there can tell a change of the
// system formats from a change of a property. The guard lowers it even on an exception.
void TcxCustomTextEditProperties::FormatChanged() {
    FFormatChanging = true;
    ScopeGuard Done([this] { FFormatChanging = false; });
    Changed();
}

void TcxCustomTextEditProperties::AlignmentChanged(TObject* Sender) {
    // Keeps whatever the base class reports within one update, which the guard closes on an
    // exception too.
    BeginUpdate();
    ScopeGuard Done([this] { EndUpdate(true); });
    TcxCustomEditProperties::AlignmentChanged(Sender);
}

void TcxCustomTextEditProperties::SetAlignment(TcxEditAlignment* Value) {
    BeginUpdate();
    ScopeGuard Done([this] { EndUpdate(true); });
    TcxCustomEditProperties::SetAlignment(Value);
}

const TComponentMeta* TcxCustomTextEditProperties::GetContainerClass() {
    return TcxTextEdit::ClassRef();
}

TcxCustomTextEditLookupDataClass TcxCustomTextEditProperties::GetLookupDataClass() {
    return TcxCustomTextEditLookupData::ClassRef();
}

TcxCustomTextEditViewData* TcxCustomTextEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                       bool AIsInplace) {
    return new TcxCustomTextEditViewData(this, AStyle, AIsInplace);
}

TcxCustomEditViewData* TcxCustomTextEditProperties::CreateEditViewData(TcxCustomEditStyle* AStyle,
                                                                       bool AIsInplace) {
    return CreateViewData(AStyle, AIsInplace);
}

TClass TcxCustomTextEditProperties::GetViewInfoClass() {
    return TcxCustomTextEditViewInfo::ClassRef();
}

int TcxCustomTextEditProperties::GetSpecialFeatures() {
    // Worked out on every call, so the button feature follows buttons being added or removed.
    return cxTextEditSpecialFeatures | (GetButtons()->GetCount() > 0 ? esfButtons : 0);
}

AnsiString TcxCustomTextEditProperties::ApplyCharCase(const AnsiString& Text) const {
    switch (FCharCase) {
    case ecUpperCase:
        return AnsiUpperCase(Text);
    case ecLowerCase:
        return AnsiLowerCase(Text);
    default:
        return Text;
    }
}

void TcxCustomTextEditProperties::PrepareDisplayText(AnsiString& Text) {
    // One asterisk stands for each byte of the text, so "abc" becomes "***" and empty text stays
    // empty. Letter case no longer matters then.
    if (FEchoMode == eemPassword)
        Text = AnsiString(Text.size(), '*');
    else
        Text = ApplyCharCase(Text);
}

void TcxCustomTextEditProperties::DoNewLookupDisplayText(TObject* AEdit, const AnsiString& AText) {
    if (OnNewLookupDisplayText) OnNewLookupDisplayText(AEdit, AText);
}

// Compares whole texts without regard to case: with an item "Red", "red" is found and "re" is not.
// The scan is linear, so its cost grows with the list.
bool TcxCustomTextEditProperties::IsLookupText(const AnsiString& AText) {
    for (Integer I = 0; I < FLookupItems->GetCount(); ++I)
        if (AnsiSameText(FLookupItems->Get(I), AText)) return true;
    return false;
}

int TcxCustomTextEditProperties::GetDefaultMaxLength() {
    TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
    return D ? D->GetDefaultMaxLength() : 0;
}

// --- setters

void TcxCustomTextEditProperties::SetCharCase(TEditCharCase Value) {
    if (FCharCase == Value) return;
    FCharCase = Value;
    Changed();
}

void TcxCustomTextEditProperties::SetEchoMode(TcxEditEchoMode Value) {
    if (FEchoMode == Value) return;
    FEchoMode = Value;
    Changed();
}

void TcxCustomTextEditProperties::SetFixedListSelection(bool Value) {
    if (FFixedListSelection == Value) return;
    FFixedListSelection = Value;
    // The setting is stored in any style but reported just for a fixed list.
    if (GetEditingStyle() == tesFixedList) Changed();
}

void TcxCustomTextEditProperties::SetHideCursor(bool Value) {
    if (FHideCursor == Value) return;
    FHideCursor = Value;
    Changed();
}

void TcxCustomTextEditProperties::SetHideSelection(bool Value) {
    if (FHideSelection == Value) return;
    FHideSelection = Value;
    Changed();
}

void TcxCustomTextEditProperties::SetOEMConvert(bool Value) {
    if (FOEMConvert == Value) return;
    FOEMConvert = Value;
    Changed();
}

void TcxCustomTextEditProperties::SetMaxLength(int Value) {
    if (Value < 0) Value = 0;
    // Equality alone is not enough to return: setting 0 while nothing is assigned must still raise
    // the flag, so that 0 replaces the provider's default. The setters for the bounds and the
    // display format follow the same rule.
    if (GetAssignedValues()->MaxLength && FMaxLength == Value) return;
    GetAssignedValues()->MaxLength = true;
    FMaxLength = Value;
    Changed();
}

int TcxCustomTextEditProperties::GetMaxLength() {
    return GetAssignedValues()->MaxLength ? FMaxLength : GetDefaultMaxLength();
}

// With neither an assigned value nor a provider the result is 0, as for GetMinValue. Two equal
// bounds switch off the range checks further down.
double TcxCustomTextEditProperties::GetMaxValue() {
    if (GetAssignedValues()->MaxValue) return FMaxValue;
    TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
    return D ? static_cast<double>(D->GetDefaultMaxValue()) : 0;
}

double TcxCustomTextEditProperties::GetMinValue() {
    if (GetAssignedValues()->MinValue) return FMinValue;
    TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
    return D ? static_cast<double>(D->GetDefaultMinValue()) : 0;
}

void TcxCustomTextEditProperties::SetMaxValue(double Value) {
    // Keeps the maximum from falling below an assigned minimum: with MinValue 10, setting 5 stores
    // 10. A minimum that comes from the provider does not limit it.
    if (GetAssignedValues()->MinValue && Value < FMinValue) Value = FMinValue;
    if (GetAssignedValues()->MaxValue && FMaxValue == Value) return;
    GetAssignedValues()->MaxValue = true;
    FMaxValue = Value;
    Changed();
}

void TcxCustomTextEditProperties::SetMinValue(double Value) {
    // The mirror of SetMaxValue: with an assigned MaxValue of 10, setting 15 stores 10. The result
    // therefore depends on which bound is set first.
    if (GetAssignedValues()->MaxValue && Value > FMaxValue) Value = FMaxValue;
    if (GetAssignedValues()->MinValue && FMinValue == Value) return;
    GetAssignedValues()->MinValue = true;
    FMinValue = Value;
    Changed();
}

// An assigned format wins even when it is empty, which lets a user switch formatting off. Next
// comes the provider's default if it is not empty, and last the text from GetDisplayFormatText.
AnsiString TcxCustomTextEditProperties::GetDisplayFormat() {
    if (GetAssignedValues()->DisplayFormat) return FDisplayFormat;
    AnsiString Text;
    if (TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider()) {
        D->GetDefaultDisplayFormat(Text);
        if (!Text.empty()) return Text;
    }
    GetDisplayFormatText(Text);
    return Text;
}

void TcxCustomTextEditProperties::SetDisplayFormat(const AnsiString& Value) {
    if (GetAssignedValues()->DisplayFormat && FDisplayFormat == Value) return;
    GetAssignedValues()->DisplayFormat = true;
    FDisplayFormat = Value;
    Changed();
}

TStrings* TcxCustomTextEditProperties::GetLookupItems() const {
    return FLookupItems;
}

void TcxCustomTextEditProperties::SetLookupItems(TStrings* Value) {
    // Copies the strings into the owned list; the caller keeps Value.
    FLookupItems->Assign(Value);
}

bool TcxCustomTextEditProperties::GetLookupItemsSorted() const {
    return FLookupItems->GetSorted();
}

void TcxCustomTextEditProperties::SetLookupItemsSorted(bool Value) {
    FLookupItems->SetSorted(Value);
}

// --- streaming: an assigned empty display format survives a form stream

void TcxCustomTextEditProperties::DefineProperties(TFiler* Filer) {
    TcxCustomEditProperties::DefineProperties(Filer);
    // The last argument tells whether there is anything to write. It is limited to an assigned but
    // empty format, since the string alone could not tell that from one never assigned.
    Filer->DefineProperty("IsDisplayFormatAssigned",
                          TReaderProc(this, &TcxCustomTextEditProperties::ReadIsDisplayFormatAssigned),
                          TWriterProc(this, &TcxCustomTextEditProperties::WriteIsDisplayFormatAssigned),
                          GetAssignedValues()->DisplayFormat && FDisplayFormat.empty());
}

void TcxCustomTextEditProperties::ReadIsDisplayFormatAssigned(TReader* Reader) {
    // Restores the flag alone; the format text is not touched.
    GetAssignedValues()->DisplayFormat = Reader->ReadBoolean();
    Changed();
}

void TcxCustomTextEditProperties::WriteIsDisplayFormatAssigned(TWriter* Writer) {
    // A constant will do, because the property is written just when the flag is set.
    Writer->WriteBoolean(true);
}

// --- value to text

AnsiString TcxCustomTextEditProperties::FormatNumber(double X, bool Focused) {
    // Without focus the display format decides, and an empty one gives the plain number. The rest
    // of the method produces the text for a focused editor.
    if (!Focused) {
        const AnsiString Format = GetDisplayFormat();
        return Format.empty() ? FloatToStr(X) : FormatFloat(Format, X);
    }
    TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
    const int Precision = D ? D->GetDefaultPrecision() : 15;
    AnsiString Format;
    bool FixedCurrency = false;
    // A provider with a field text handler skips this block, so the number then gets the general
    // form at the end. Otherwise an assigned format comes before the provider's default, and the
    // fixed currency form is considered just when that default is empty.
    if (!D || !D->HasFieldTextHandler()) {
        if (GetAssignedValues()->DisplayFormat)
            Format = GetDisplayFormat();
        else if (D) {
            D->GetDefaultDisplayFormat(Format);
            if (Format.empty())
                FixedCurrency =
                    D->HasDisplayFormat(!(CanUseDefaultDisplayFormat() & cxCurrencyIsNoDisplayFormat));
        }
    }
    // With two currency decimals and a point as separator, 1.5 becomes "1.50" here, while the
    // general form below gives "1.5".
    if (FixedCurrency) return BcdToStrF(DoubleToBcd(X), ffFixed, Precision, CurrencyDecimals);
    if (!Format.empty()) return FormatFloat(Format, X);
    return BcdToStrF(DoubleToBcd(X), ffGeneral, Precision, 0);
}

void TcxCustomTextEditProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                      bool Focused) {
    if (!IsEditValueNumeric()) {
        DisplayValue = Variant(VarToStr(EditValue));
        return;
    }
    // Null and empty text mean no value: they show as empty text, not as 0 and not as an error.
    if (VarIsNull(EditValue) || (VarIsStr(EditValue) && EditValue.AsString().empty())) {
        DisplayValue = Variant(AnsiString());
        return;
    }
    // Types that are neither number nor string, such as a date, are refused. A string passes and
    // is left to AsDouble to convert.
    if (!IsNumberVariant(EditValue) && !VarIsStr(EditValue))
        throw EConvertError(LoadLibraryResourceString(&cxSEditNumericValueConvertError));
    DisplayValue = Variant(FormatNumber(EditValue.AsDouble(), Focused));
}

void TcxCustomTextEditProperties::EditValueToDisplayValue(const Variant& EditValue, bool Focused,
                                                          Variant& DisplayValue) {
    // IsEditValueValid may rewrite its argument in the set letter case, so it gets a copy and the
    // caller's value stays as it was. A value that fails the check is shown as plain text without
    // number formatting.
    Variant Copy = EditValue;
    if (IsEditValueValid(Copy, Focused))
        PrepareDisplayValue(EditValue, DisplayValue, Focused);
    else if (VarType(EditValue) == varDate)
        DisplayValue = Variant(DateTimeToStr(EditValue.AsDouble()));
    else
        DisplayValue = Variant(VarToStr(EditValue));
}

void TcxCustomTextEditProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool) {
    AnsiString Text;
    // With the provider's format in use, the value is shown as it is, without formatting it here.
    // The mask or letter case is applied on both paths.
    if (UseProviderDisplayFormat())
        Text = VarToStr(EditValue);
    else {
        Variant V;
        EditValueToDisplayValue(EditValue, false, V);
        Text = VarToStr(V);
    }
    PrepareDisplayText(Text);
    DisplayText = AnsiToWide(Text);
}

bool TcxCustomTextEditProperties::CompareDisplayValues(const Variant& EditValue1, const Variant& EditValue2) {
    return CompareDisplayValues(EditValue1, this, EditValue2);
}

// Two values count as equal when they look the same, each formatted by its own properties: under a
// format of "0.0", 1.21 and 1.2 both show as 1.2 and match. Properties that are not a text
// editor's never match.
bool TcxCustomTextEditProperties::CompareDisplayValues(const Variant& AValue,
                                                       TcxCustomEditProperties* AOtherProperties,
                                                       const Variant& AOtherValue) {
    auto* Other = dynamic_cast<TcxCustomTextEditProperties*>(AOtherProperties);
    if (!Other) return false;
    WideString A, B;
    GetDisplayText(AValue, A, true);
    Other->GetDisplayText(AOtherValue, B, true);
    return A == B;
}

// --- validation

bool TcxCustomTextEditProperties::IsDisplayValueValid(Variant& DisplayValue, bool) {
    const AnsiString Text = VarToStr(DisplayValue);
    bool Valid = true;
    const TcxTextEditingStyle Style = GetEditingStyle();
    // Just the two list styles demand that the text be one of the lookup items, and empty text
    // passes even there. Valid text is written back in the set letter case; rejected text is left
    // unchanged.
    if (!Text.empty() && (Style == tesEditList || Style == tesFixedList) && UseLookupData())
        Valid = IsLookupText(Text);
    if (Valid) DisplayValue = Variant(ApplyCharCase(Text));
    return Valid;
}

// Null and values that are not strings pass unchecked. A string goes through the display check,
// which may change its letter case in place.
bool TcxCustomTextEditProperties::IsEditValueValid(Variant& EditValue, bool AEditFocused) {
    if (VarIsNull(EditValue) || !VarIsStr(EditValue)) return true;
    return IsDisplayValueValid(EditValue, AEditFocused);
}

void TcxCustomTextEditProperties::ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText,
                                                       bool& Error, TObject* AEdit) {
    // Bounds count just when the maximum is above the minimum, so 0 and 0 mean no limit. The base
    // check follows in either case and receives the error state set here.
    if (IsEditValueNumeric() && GetMaxValue() > GetMinValue())
        ValidateValueBounds(DisplayValue, ErrorText, Error, AEdit);
    TcxCustomEditProperties::ValidateDisplayValue(DisplayValue, ErrorText, Error, AEdit);
}

void TcxCustomTextEditProperties::ValidateValueBounds(Variant& DisplayValue, AnsiString& ErrorText,
                                                      bool& Error, TObject* AEdit) {
    // Given a text editor, the typed text is first converted to its edit value. Without one the
    // display value is tested as it stands, so text passes here without an error.
    Variant Value = DisplayValue;
    if (auto* E = dynamic_cast<TcxCustomTextEdit*>(AEdit))
        E->ConvertDisplayToEditValue(DisplayValue, Value, E->IsEditFocused());
    // Dates are compared through their floating-point value. Both bounds are inclusive: with 1 to
    // 10, the value 10 passes and 12 is an error. Error is only ever set here, so one raised
    // earlier stays.
    if (!IsNumberVariant(Value) && VarType(Value) != varDate) return;
    const double X = Value.AsDouble();
    if (X < GetMinValue() || X > GetMaxValue()) {
        Error = true;
        ErrorText = LoadLibraryResourceString(&cxSEditValueOutOfBounds);
    }
}

// Corrects a number silently where ValidateValueBounds reports it: with bounds 1 to 10, 12 becomes
// 10 and 0 becomes 1. A value within range keeps its variant type, while a replaced one becomes a
// double. Dates, text and null come back unchanged.
void TcxCustomTextEditProperties::ClampToValueBounds(const Variant& Value, Variant& Result) {
    Result = Value;
    if (!IsNumberVariant(Result) || !(GetMaxValue() > GetMinValue())) return;
    const double X = Result.AsDouble();
    if (X < GetMinValue())
        Result = Variant(GetMinValue());
    else if (X > GetMaxValue())
        Result = Variant(GetMaxValue());
}

// --- TcxTextEditProperties ---

void TcxTextEditProperties::Published(TPublisher& P) {
    PublishTextProperties(P);
}

// The defaults given here must agree with the initial values of the fields, since a value equal to
// its default is normally left out of a form stream. Settings that can fall back to a provider use
// a Stored test instead of a fixed default.
void TcxCustomTextEditProperties::PublishTextProperties(TPublisher& P) {
    using C = TcxCustomTextEditProperties;
    P.Prop("Alignment", &C::GetAlignment, &C::SetAlignment).Stored(&C::IsAlignmentStored);
    P.Prop("AutoSelect", &C::GetAutoSelect, &C::SetAutoSelect).Default(true);
    P.Prop("BeepOnError", &C::BeepOnError, &C::BeepOnError).Default(false);
    P.Prop("CharCase", &C::GetCharCase, &C::SetCharCase).Default(ecNormal);
    P.Prop("EchoMode", &C::GetEchoMode, &C::SetEchoMode).Default(eemNormal);
    P.Prop("HideSelection", &C::GetHideSelection, &C::SetHideSelection).Default(true);
    P.Prop("LookupItems", &C::GetLookupItems, &C::SetLookupItems);
    P.Prop("LookupItemsSorted", &C::GetLookupItemsSorted, &C::SetLookupItemsSorted).Default(false);
    P.Prop("MaxLength", &C::GetMaxLength, &C::SetMaxLength).Stored(&C::IsMaxLengthStored);
    P.Prop("OEMConvert", &C::GetOEMConvert, &C::SetOEMConvert).Default(false);
    P.Prop("ReadOnly", &C::GetReadOnly, &C::SetReadOnly).Stored(&C::IsReadOnlyStored);
    P.Prop("UseLeftAlignmentOnEditing", &C::GetUseLeftAlignmentOnEditing, &C::SetUseLeftAlignmentOnEditing)
        .Stored(&C::IsUseLeftAlignmentOnEditingStored);
    P.Prop("ValidateOnEnter", &C::ValidateOnEnter, &C::ValidateOnEnter).Default(false);
    P.Prop("OnChange", &C::OnChange, &C::OnChange);
    P.Prop("OnEditValueChanged", &C::OnEditValueChanged, &C::OnEditValueChanged);
    P.Prop("OnNewLookupDisplayText", &C::OnNewLookupDisplayText, &C::OnNewLookupDisplayText);
    P.Prop("OnValidate", &C::OnValidate, &C::OnValidate);
}
