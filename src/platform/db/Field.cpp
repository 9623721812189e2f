/*
 * Ties fields to a data set and gives them their default value access, text conversion, lookup and
 * streaming behaviour. Membership is held twice, as the field's FDataSet pointer and as an entry
 * in the TFields list, and Add and Remove keep the two in step. A field stores no value of its
 * own: GetData and SetData go through the data set, except that reads made during Validate see the
 * value about to be stored. Most typed accessors here only raise an access error, leaving real
 * conversions to derived classes. Changes to the list or to the look are announced through the
 * data set's DataEvent.
 */
#include "platform/db/Field.h"

#include "platform/db/DBTypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/VariantFmtBcd.h"

#include <algorithm>
#include <cstring>

// --- TField -------------------------------------------------------------

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// Finds nothing to do when BeforeDestruction has already detached the field. Otherwise it takes
// the field off the list, which would be left with a dangling pointer, but doesn't close the data
// set.
TField::~TField() {
    if (FDataSet) {
        TDataSet* DS = FDataSet;
        FDataSet = nullptr;
        DS->GetFields()->Remove(this);
    }
}

// Detaching belongs here and not in the destructor: closing the data set can call the field's
// virtual methods, and inside ~TField those would no longer reach the derived class.
void TField::BeforeDestruction() {
    if (FDataSet) {
        // A field leaving an open data set closes it first: the buffers are
        // laid out for the fields as they were.
        if (FDataSet->GetActive()) FDataSet->Close();
        TDataSet* DS = FDataSet;
        FDataSet = nullptr;
        DS->GetFields()->Remove(this);
    }
    TComponent::BeforeDestruction();
}

void TField::CheckInactive() {
    if (FDataSet) FDataSet->CheckInactive();
}

// All checks come before the first change, so a refused move leaves the field in its old list.
// Null just detaches it. FDataSet itself is set by Remove and Add.
void TField::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet) return;
    if (FDataSet) FDataSet->CheckInactive();
    if (ADataSet) {
        ADataSet->CheckInactive();
        ADataSet->GetFields()->CheckFieldName(FFieldName);
    }
    // Add appends, so a moved field becomes the last one in its new list.
    if (FDataSet) FDataSet->GetFields()->Remove(this);
    if (ADataSet) ADataSet->GetFields()->Add(this);
}

void TField::SetFieldName(const AnsiString& Value) {
    if (Value == FFieldName) return;
    // A change of case only, such as Name to NAME, must skip the check: the search ignores case,
    // would find this very field and report a duplicate.
    if (FDataSet && !SameText(Value, FFieldName)) FDataSet->GetFields()->CheckFieldName(Value);
    FFieldName = Value;
    if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

void TField::SetFieldKind(TFieldKind Value) {
    if (Value == FFieldKind) return;
    CheckInactive();
    FFieldKind = Value;
}

// Unlike SetFieldKind, this demands a closed data set even when the size stays the same.
void TField::SetSize(Integer Value) {
    CheckInactive();
    FSize = Value;
}

void TField::SetFieldType(TFieldType Value) {
    (void)Value;
}

Integer TField::GetIndex() const {
    return FDataSet ? FDataSet->GetFields()->IndexOf(const_cast<TField*>(this)) : -1;
}

void TField::SetIndex(Integer Value) {
    if (FDataSet) FDataSet->GetFields()->SetFieldIndex(this, Value);
}

void TField::SetDisplayLabel(const AnsiString& Value) {
    if (Value == FDisplayLabel) return;
    // A label equal to the field name is held as empty, so it follows later renames and stays out
    // of the stream. With the name CITY and the label CITY, renaming to TOWN also shows TOWN.
    FDisplayLabel = Value == FFieldName ? AnsiString() : Value;
    NotifyLayoutChange();
}

void TField::NotifyLayoutChange() {
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

// Zero or a negative width brings back the class's default width, since GetDisplayWidth accepts
// only positive values.
void TField::SetDisplayWidth(Integer Value) {
    SetLayoutProp(FDisplayWidth, Value);
}

void TField::SetAlignment(TAlignment Value) {
    SetLayoutProp(FAlignment, Value);
}

void TField::SetVisible(bool Value) {
    SetLayoutProp(FVisible, Value);
}

// The lookup data set may be freed before this field. The free notification lets Notification
// clear the pointer then, so the registration has to move along with the pointer.
void TField::SetLookupDataSet(TDataSet* Value) {
    if (Value == FLookupDataSet) return;
    if (Value && Value == FDataSet) DatabaseError(SCircularDataLink, this);
    if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = Value;
    if (FLookupDataSet) FLookupDataSet->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

// Without an open lookup data set the value becomes null quietly, but an incomplete lookup
// definition raises an error.
void TField::CalcLookupValue() {
    if (!FLookupDataSet || !FLookupDataSet->GetActive() || !FDataSet) {
        SetData(nullptr);
        return;
    }
    if (FKeyFields.empty() || FLookupKeyFields.empty() || FLookupResultField.empty())
        DatabaseErrorFmt(SLookupInfoError, {GetDisplayName()});
    // Goes through SetAsVariant so that a Null or Empty result clears the field.
    SetAsVariant(
        FLookupDataSet->Lookup(FLookupKeyFields, FDataSet->GetFieldValues(FKeyFields), FLookupResultField));
}

bool TField::GetData(void* Buffer, bool NativeFormat) {
    if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {GetDisplayName()});
    if (FValidating) {
        // While OnValidate runs the field shows the value being stored.
        if (!FValueBuffer) return false;
        if (Buffer) {
            // The value under validation is in native form, so only a non-native request needs
            // converting.
            if (NativeFormat)
                std::memcpy(Buffer, FValueBuffer, static_cast<std::size_t>(GetDataSize()));
            else
                FDataSet->DataConvert(this, FValueBuffer, Buffer, false);
        }
        return true;
    }
    return FDataSet->GetFieldData(this, Buffer, NativeFormat);
}

void TField::SetData(const void* Buffer, bool NativeFormat) {
    if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {GetDisplayName()});
    FDataSet->SetFieldData(this, Buffer, NativeFormat);
}

// Both members are saved, not just reset, because a handler may set off another validation of the
// same field. The guard restores them even when the handler raises an exception.
void TField::Validate(const void* Buffer) {
    if (!OnValidate) return;
    const void* Saved = FValueBuffer;
    const bool SavedValidating = FValidating;
    FValueBuffer = Buffer;
    FValidating = true;
    ScopeGuard Restore([&] {
        FValidating = SavedValidating;
        FValueBuffer = Saved;
    });
    OnValidate(this);
}

bool TField::GetIsNull() {
    return !GetData(nullptr);
}

void TField::Clear() {
    SetData(nullptr);
}

bool TField::GetCanModify() {
    if (FReadOnly || !FDataSet) return false;
    // Calculated and lookup values are computed, so they can be edited only while a search key is
    // being entered.
    if (FFieldKind == fkCalculated || FFieldKind == fkLookup) return FDataSet->GetState() == dsSetKey;
    return FDataSet->CanModify();
}

void TField::Change() {
    if (OnChange) OnChange(this);
}

void TField::FocusControl() {
    if (!FDataSet) return;
    TField* Field = this;
    // Passes the address of a local pointer, so receivers get a TField** that is valid only during
    // this call.
    FDataSet->DataEvent(deFocusControl, reinterpret_cast<TDataEventInfo>(&Field));
}

void TField::AccessError(const AnsiString& TypeName) {
    DatabaseErrorFmt(SFieldAccessError, {GetDisplayName(), TypeName});
}

AnsiString TField::GetAsString() {
    // Fields without a text form show their kind in parentheses: "(Blob)".
    AnsiString Name = ClassName();
    if (!Name.empty() && Name[0] == 'T') Name.erase(0, 1);
    // TBlobField becomes BlobField and then (Blob). The length test keeps TField itself from
    // ending up with an empty name: it gives (Field).
    if (Name.size() > 5 && Name.compare(Name.size() - 5, 5, "Field") == 0) Name.resize(Name.size() - 5);
    return "(" + Name + ")";
}
void TField::SetAsString(const AnsiString& Value) {
    (void)Value;
    AccessError("String");
}
// The wide accessors go through the ANSI ones, so a class that overrides only those gets both,
// limited to characters the ANSI form can hold.
WideString TField::GetAsWideString() {
    return AnsiToWide(GetAsString());
}
void TField::SetAsWideString(const WideString& Value) {
    SetAsString(WideToAnsi(Value));
}
// AccessError never returns, which is why the getters built on it have no return statement.
Integer TField::GetAsInteger() {
    AccessError("Integer");
}
void TField::SetAsInteger(Integer Value) {
    (void)Value;
    AccessError("Integer");
}
Int64 TField::GetAsLargeInt() {
    AccessError("LargeInt");
}
void TField::SetAsLargeInt(Int64 Value) {
    (void)Value;
    AccessError("LargeInt");
}
double TField::GetAsFloat() {
    AccessError("Float");
}
void TField::SetAsFloat(double Value) {
    (void)Value;
    AccessError("Float");
}
bool TField::GetAsBoolean() {
    AccessError("Boolean");
}
void TField::SetAsBoolean(bool Value) {
    (void)Value;
    AccessError("Boolean");
}
TDateTime TField::GetAsDateTime() {
    AccessError("DateTime");
}
void TField::SetAsDateTime(TDateTime Value) {
    (void)Value;
    AccessError("DateTime");
}
// Works for a class that supports only floating point. A double carries about 15 significant
// digits, so a class that needs exact large amounts must override both currency methods.
Currency TField::GetAsCurrency() {
    return Currency(GetAsFloat());
}
void TField::SetAsCurrency(const Currency& Value) {
    SetAsFloat(Value.ToDouble());
}
TBcd TField::GetAsBCD() {
    AccessError("BCD");
}
void TField::SetAsBCD(const TBcd& Value) {
    (void)Value;
    AccessError("BCD");
}
Variant TField::GetAsVariant() {
    AccessError("Variant");
}

void TField::SetAsVariant(const Variant& Value) {
    // Filtered here so that SetVarValue overrides need not handle Null or Empty.
    if (VarIsNull(Value) || VarIsEmpty(Value))
        Clear();
    else
        SetVarValue(Value);
}

void TField::SetVarValue(const Variant& Value) {
    (void)Value;
    AccessError("Variant");
}

// The temporary state makes the ordinary read path deliver the old value. It must be restored even
// if GetAsVariant raises, or later reads would keep returning old values.
Variant TField::GetOldValue() {
    if (!FDataSet) return Null();
    const TDataSetState Saved = FDataSet->SetTempState(dsOldValue);
    ScopeGuard Restore([&] { FDataSet->RestoreState(Saved); });
    return GetAsVariant();
}

void TField::GetText(AnsiString& Text, bool DisplayText) {
    (void)DisplayText;
    Text = GetAsString();
}

AnsiString TField::GetText() {
    AnsiString Result;
    // A handler replaces the class's formatting entirely; if it leaves the text alone, the result
    // is empty.
    if (OnGetText)
        OnGetText(this, Result, false);
    else
        GetText(Result, false);
    return Result;
}

AnsiString TField::GetDisplayText() {
    AnsiString Result;
    if (OnGetText)
        OnGetText(this, Result, true);
    else
        GetText(Result, true);
    return Result;
}

void TField::SetText(const AnsiString& Value) {
    if (OnSetText)
        OnSetText(this, Value);
    else
        SetAsString(Value);
}

bool TField::IsValidChar(char InputChar) {
    return InputChar != '\0';
}

// Copies the members directly, so no layout event is raised. Name, kind, size, lookup settings and
// event handlers keep their values in the target.
void TField::Assign(TPersistent* Source) {
    auto* F = dynamic_cast<TField*>(Source);
    if (!F) {
        TComponent::Assign(Source);
        return;
    }
    FDisplayLabel = F->FDisplayLabel;
    FDisplayWidth = F->FDisplayWidth;
    FAlignment = F->FAlignment;
    FVisible = F->FVisible;
    FReadOnly = F->FReadOnly;
    FRequired = F->FRequired;
    FEditMask = F->FEditMask;
    FDefaultExpression = F->FDefaultExpression;
    FProviderFlags = F->FProviderFlags;
}

// --- TFields -------------------------------------------------------------

TFields::~TFields() {
    // Fields that outlive the list must forget the data set, or their destructors would call
    // Remove on a list that is gone.
    for (TField* F : FList)
        F->FDataSet = nullptr;
}

TField* TFields::GetField(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) DatabaseError(SFieldIndexError, FDataSet);
    return FList[static_cast<std::size_t>(Index)];
}

// Checks neither the name nor an existing membership; SetDataSet does that first. Adding a field
// directly while it is in another list would leave it in both.
void TFields::Add(TField* Field) {
    FList.push_back(Field);
    Field->FDataSet = FDataSet;
    if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

// Removing a field that isn't listed does nothing, so repeated calls do no harm. No event goes to
// a data set that is being destroyed.
void TFields::Remove(TField* Field) {
    auto It = std::find(FList.begin(), FList.end(), Field);
    if (It == FList.end()) return;
    FList.erase(It);
    Field->FDataSet = nullptr;
    if (FDataSet && !FDataSet->IsDestroying()) FDataSet->DataEvent(deFieldListChange, 0);
}

void TFields::Clear() {
    while (!FList.empty()) {
        TField* F = FList.back();
        FList.pop_back();
        // Unlinked before Free, so that BeforeDestruction finds no data set to close and doesn't
        // call back into this list. Listeners get a single event after the loop instead of one per
        // field.
        F->FDataSet = nullptr;
        F->Free();
    }
    if (FDataSet && !FDataSet->IsDestroying()) FDataSet->DataEvent(deFieldListChange, 0);
}

Integer TFields::IndexOf(TField* Field) const {
    auto It = std::find(FList.begin(), FList.end(), Field);
    return It == FList.end() ? -1 : static_cast<Integer>(It - FList.begin());
}

TField* TFields::FindField(const AnsiString& FieldName) const {
    for (TField* F : FList)
        if (AnsiSameText(F->GetFieldName(), FieldName)) return F;
    return nullptr;
}

TField* TFields::FieldByName(const AnsiString& FieldName) const {
    TField* F = FindField(FieldName);
    if (!F) DatabaseErrorFmt(SFieldNotFound, {FieldName}, FDataSet);
    return F;
}

// Only positive numbers identify a field. Calculated and lookup fields share -1 and unbound ones
// share 0, so those would give just the first match.
TField* TFields::FieldByNumber(Integer FieldNo) const {
    for (TField* F : FList)
        if (F->GetFieldNo() == FieldNo) return F;
    return nullptr;
}

// Looks through the whole list, so a listed field can't be checked against its own current name
// without failing.
void TFields::CheckFieldName(const AnsiString& FieldName) const {
    if (FieldName.empty()) DatabaseError(SFieldNameMissing, FDataSet);
    if (FindField(FieldName)) DatabaseErrorFmt(SDuplicateFieldName, {FieldName}, FDataSet);
}

void TFields::GetFieldNames(std::vector<AnsiString>& List) const {
    List.clear();
    List.reserve(FList.size());
    for (TField* F : FList)
        List.push_back(F->GetFieldName());
}

void TFields::SetFieldIndex(TField* Field, Integer Value) {
    const Integer Cur = IndexOf(Field);
    if (Cur < 0) return;
    const Integer Count = GetCount();
    // Field was found, so Count is at least 1 and the range is valid.
    Value = std::clamp(Value, 0, Count - 1);
    if (Value == Cur) return;
    FList.erase(FList.begin() + Cur);
    // Value is the final position and needs no correction for the erased entry: moving A to 2 in
    // A, B, C leaves B, C and then gives B, C, A.
    FList.insert(FList.begin() + Value, Field);
    if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

// --- published properties ---------------------------------------------------------

void TField::Published(TPublisher& P) {
    P.Prop("Alignment", &TField::GetAlignment, &TField::SetAlignment).NoDefault();
    // The defaults given here must match the initial values in Field.h. A value equal to its
    // default can be left out of the stream, and reading then relies on the initial value.
    P.Prop("AutoGenerateValue", &TField::GetAutoGenerateValue, &TField::SetAutoGenerateValue).Default(arNone);
    P.Prop("DefaultExpression", &TField::GetDefaultExpression, &TField::SetDefaultExpression);
    P.Prop("DisplayLabel", &TField::GetDisplayLabel, &TField::SetDisplayLabel)
        .Stored(&TField::IsDisplayLabelStored);
    // The getter returns the class's default when no width is set, so the stored test looks at the
    // member itself and keeps that default from being written as an explicit width.
    P.Prop("DisplayWidth", &TField::GetDisplayWidth, &TField::SetDisplayWidth)
        .Stored(&TField::IsDisplayWidthStored);
    P.Prop("EditMask", &TField::GetEditMask, &TField::SetEditMask);
    P.Prop("FieldKind", &TField::GetFieldKind, &TField::SetFieldKind).Default(fkData);
    P.Prop("FieldName", &TField::GetFieldName, &TField::SetFieldName);
    P.Prop("KeyFields", &TField::GetKeyFields, &TField::SetKeyFields);
    P.Prop("LookupDataSet", &TField::GetLookupDataSet, &TField::SetLookupDataSet);
    P.Prop("LookupKeyFields", &TField::GetLookupKeyFields, &TField::SetLookupKeyFields);
    P.Prop("LookupResultField", &TField::GetLookupResultField, &TField::SetLookupResultField);
    P.Prop("Origin", &TField::GetOrigin, &TField::SetOrigin);
    P.Prop("ProviderFlags", &TField::GetProviderFlags, &TField::SetProviderFlags)
        .Default(TProviderFlags{pfInUpdate, pfInWhere});
    P.Prop("ReadOnly", &TField::GetReadOnly, &TField::SetReadOnly).Default(false);
    P.Prop("Required", &TField::GetRequired, &TField::SetRequired).Default(false);
    P.Prop("Visible", &TField::GetVisible, &TField::SetVisible).Default(true);
    P.Prop("OnChange", &TField::OnChange, &TField::OnChange);
    P.Prop("OnGetText", &TField::OnGetText, &TField::OnGetText);
    P.Prop("OnSetText", &TField::OnSetText, &TField::OnSetText);
    P.Prop("OnValidate", &TField::OnValidate, &TField::OnValidate);
}

TComponent* TField::GetParentComponent() {
    return FDataSet;
}

void TField::SetParentComponent(TComponent* Value) {
    // While it is read the field joins its data set in ReadState, once its
    // name is in: the data set refuses a field without one.
    if (IsReading()) return;
    if (auto* DS = dynamic_cast<TDataSet*>(Value)) SetDataSet(DS);
}

void TField::ReadState(TReader* Reader) {
    TComponent::ReadState(Reader);
    // Must follow the inherited call, which reads the properties: SetDataSet checks the field
    // name, and an empty one raises an error.
    if (auto* DS = dynamic_cast<TDataSet*>(Reader->GetParent())) SetDataSet(DS);
}
