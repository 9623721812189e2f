/*
 * Derives an editor's defaults, such as alignment, limits, length, formats and whether it may be
 * changed, from the field it is bound to. SetField stores the field without owning it and
 * registers for its destruction, so the pointer is cleared when the field goes first. The getters
 * ask IsDataAvailable before they read the field and otherwise return a fixed fallback. Most
 * differences between field types are settled by the data type or by a dynamic_cast to the field
 * class.
 */
#include "ui/editors/cxDBEditDefaultValuesProvider.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Conversions.h"
#include "ui/data/cxDBDataUtils.h"
#include "ui/foundation/cxClasses.h"

TcxCustomDBEditDefaultValuesProvider::TcxCustomDBEditDefaultValuesProvider(TPersistent* AOwner)
    : TcxCustomEditDefaultValuesProvider(AOwner), FFreeNotificator(new TcxFreeNotificator(nullptr)) {
    FFreeNotificator->OnFreeNotification =
        TcxFreeNotificationEvent(this, &TcxCustomDBEditDefaultValuesProvider::FieldFreeNotification);
}

TcxCustomDBEditDefaultValuesProvider::~TcxCustomDBEditDefaultValuesProvider() {
    // The field must forget the notificator before it is deleted, or the field would later notify
    // a freed object.
    SetField(nullptr);
    delete FFreeNotificator;
}

// The order matters: the old field is unregistered while FField still points to it. Setting the
// same field again returns early and so does not register twice.
void TcxCustomDBEditDefaultValuesProvider::SetField(TField* Value) {
    if (FField == Value) return;
    if (FField) FField->RemoveFreeNotification(FFreeNotificator);
    FField = Value;
    if (FField) FField->FreeNotification(FFreeNotificator);
}

void TcxCustomDBEditDefaultValuesProvider::FieldFreeNotification(TObject*, TComponent* AComponent) {
    // Other components are ignored; only the destruction of the current field clears the pointer.
    if (AComponent == FField) SetField(nullptr);
}

// Stricter than having a field: its data set must also be open. A field of a closed data set gives
// the fallbacks.
bool TcxCustomDBEditDefaultValuesProvider::IsDataAvailable() {
    return FField && FField->GetDataSet() && FField->GetDataSet()->GetActive();
}

TAlignment TcxCustomDBEditDefaultValuesProvider::GetDefaultAlignment() {
    return IsDataAvailable() ? FField->GetAlignment() : taLeftJustify;
}

// Memo types give 3, graphics 2 and the two OLE types 4. Any other type gives 0, as does a field
// that is not available.
int TcxCustomDBEditDefaultValuesProvider::GetDefaultBlobKind() {
    if (!IsDataAvailable()) return 0;
    switch (FField->GetDataType()) {
    case ftMemo:
    case ftFmtMemo:
        return 3;
    case ftGraphic:
        return 2;
    case ftParadoxOle:
    case ftDBaseOle:
        return 4;
    default:
        return 0;
    }
}

bool TcxCustomDBEditDefaultValuesProvider::GetDefaultCanModify() {
    if (!IsDataAvailable() || GetDefaultReadOnly()) return false;
    // A lookup field that cannot be modified itself still counts as modifiable when its key fields
    // can be, since an edit may be written to those instead.
    return FField->GetCanModify() || (FField->GetFieldKind() == fkLookup && LookupKeyFieldsCanModify(FField));
}

void TcxCustomDBEditDefaultValuesProvider::GetDefaultDisplayFormat(AnsiString& Text) {
    // Only numeric fields supply a format here; for the others the cast gives null and the text
    // comes back empty.
    auto* F = IsDataAvailable() ? dynamic_cast<TNumericField*>(FField) : nullptr;
    Text = F ? F->GetDisplayFormat() : AnsiString();
}

void TcxCustomDBEditDefaultValuesProvider::GetDefaultEditFormat(AnsiString& Text) {
    auto* F = IsDataAvailable() ? dynamic_cast<TNumericField*>(FField) : nullptr;
    Text = F ? F->GetEditFormat() : AnsiString();
}

void TcxCustomDBEditDefaultValuesProvider::GetDefaultEditMask(AnsiString& Text) {
    Text = IsDataAvailable() ? FField->GetEditMask() : AnsiString();
}

bool TcxCustomDBEditDefaultValuesProvider::IsDefaultFloatValue() {
    if (!IsDataAvailable()) return false;
    const TFieldType T = FField->GetDataType();
    return T == ftFloat || T == ftCurrency || T == ftBCD;
}

int TcxCustomDBEditDefaultValuesProvider::GetDefaultMaxLength() {
    if (!IsDataAvailable()) return 0;
    const TFieldType T = FField->GetDataType();
    // Only string fields limit the length: a string field of size 20 gives 20, an integer field 0.
    return T == ftString || T == ftWideString ? FField->GetSize() : 0;
}

// Serves both limits so that the maximum and minimum are converted alike. Without data, or for a
// field class not handled below, both are 0.
long double TcxCustomDBEditDefaultValuesProvider::LimitValue(bool AMax) {
    if (!IsDataAvailable()) return 0;
    if (auto* F = dynamic_cast<TIntegerField*>(FField)) return AMax ? F->GetMaxValue() : F->GetMinValue();
    if (auto* F = dynamic_cast<TFloatField*>(FField)) {
        // Only the field's significant digits count as the limit.
        const double V = AMax ? F->GetMaxValue() : F->GetMinValue();
        // Going through text rounds to the field's precision: with a precision of 4, a limit of
        // 1234.56 becomes 1235.
        return StrToFloat(FloatToStrF(V, ffGeneral, F->GetPrecision(), F->GetPrecision()));
    }
    if (auto* F = dynamic_cast<TBCDField*>(FField)) {
        const Currency V = AMax ? F->GetMaxValue() : F->GetMinValue();
        // Currency keeps its value as an integer scaled by 10000, so a raw 125000 is 12.5. The
        // cast comes before the division, as an integer division would drop the decimals.
        return static_cast<long double>(V.GetRaw()) / 10000;
    }
    return 0;
}

long double TcxCustomDBEditDefaultValuesProvider::GetDefaultMaxValue() {
    return LimitValue(true);
}

long double TcxCustomDBEditDefaultValuesProvider::GetDefaultMinValue() {
    return LimitValue(false);
}

// Falls back to 15 both without data and for fields that have no precision of their own, such as
// integers or strings.
int TcxCustomDBEditDefaultValuesProvider::GetDefaultPrecision() {
    if (!IsDataAvailable()) return 15;
    if (auto* F = dynamic_cast<TFloatField*>(FField)) return F->GetPrecision();
    if (auto* F = dynamic_cast<TBCDField*>(FField)) return F->GetPrecision();
    if (auto* F = dynamic_cast<TFMTBCDField*>(FField)) return F->GetPrecision();
    return 15;
}

bool TcxCustomDBEditDefaultValuesProvider::GetDefaultReadOnly() {
    // Without data the answer is True, so an unbound editor counts as read-only.
    return IsDataAvailable() ? FField->GetReadOnly() : true;
}

bool TcxCustomDBEditDefaultValuesProvider::GetDefaultRequired() {
    return IsDataAvailable() && FField->GetRequired();
}

bool TcxCustomDBEditDefaultValuesProvider::IsBlob() {
    return IsDataAvailable() && FField->IsBlob();
}

// Tells whether the field shapes its own text. A text handler decides first, then the currency
// flag, then a display format that is not empty.
bool TcxCustomDBEditDefaultValuesProvider::HasDisplayFormat(bool AIsInplace) {
    if (!IsDataAvailable()) return false;
    if (FField->OnGetText) return true;
    bool Currency = false;
    if (auto* F = dynamic_cast<TFloatField*>(FField)) Currency = F->GetCurrency();
    if (auto* F = dynamic_cast<TBCDField*>(FField)) Currency = F->GetCurrency();
    if (auto* F = dynamic_cast<TFMTBCDField*>(FField)) Currency = F->GetCurrency();
    // The currency flag alone is enough only in place. Elsewhere a currency field goes on to the
    // tests below and needs a display format.
    if (Currency && AIsInplace) return true;
    if (auto* F = dynamic_cast<TDateTimeField*>(FField)) return !F->GetDisplayFormat().empty();
    // An SQL time stamp is no date-time field here, but formats as one.
    if (auto* F = dynamic_cast<TSQLTimeStampField*>(FField)) return !F->GetDisplayFormat().empty();
    if (auto* F = dynamic_cast<TNumericField*>(FField)) return !F->GetDisplayFormat().empty();
    return false;
}

bool TcxCustomDBEditDefaultValuesProvider::HasFieldTextHandler() {
    return IsDataAvailable() && static_cast<bool>(FField->OnGetText);
}

bool TcxCustomDBEditDefaultValuesProvider::IsValidChar(char C) {
    if (!IsDataAvailable()) return false;
    // With a text handler any character is accepted, because the text need not follow the field's
    // own character set. Without data none is.
    return FField->OnGetText ? true : FField->IsValidChar(C);
}
