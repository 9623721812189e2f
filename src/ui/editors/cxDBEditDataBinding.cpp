/*
 * Moves values between an editor and one field of its data source. Loading runs from DataChanged
 * through GetStoredValue, which picks text, key values or the raw value according to the
 * properties' edit value source. Writing runs from UpdateDataFromEdit to UpdateData, which puts
 * the data set into edit mode before it touches the field. SetEditMode and UpdateData hold the
 * refresh lock meanwhile, and DataChanged does nothing while it is held. The text-shaped binding
 * at the end differs only in what it displays, above all without a field.
 */
#include "ui/editors/cxDBEditDataBinding.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"
#include "ui/editors/cxEditFieldDataLink.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxControlScrollBar.h"

namespace {

// Saved form streams copy bound editors as pictures of themselves. Bars
// made later with the window take the style from the editor.
void AddReplicatable(TControl* AControl) {
    // Ends the recursion for a scroll bar or size grip that has not been made.
    if (!AControl) return;
    TControlStyle Style = AControl->GetControlStyle();
    Style.Include(csReplicatable);
    AControl->SetControlStyle(Style);
    if (auto* W = dynamic_cast<TWinControl*>(AControl))
        for (Integer I = 0; I < W->GetControlCount(); ++I)
            AddReplicatable(W->GetControl(I));
    // The bars and the grip are visited by name, so they get the style even if they are not among
    // the child controls.
    auto* C = dynamic_cast<TcxControl*>(AControl);
    if (C && C->NeedsScrollBars()) {
        AddReplicatable(C->GetHScrollBar());
        AddReplicatable(C->GetVScrollBar());
        AddReplicatable(C->GetSizeGrip());
    }
}

} // namespace

// The defaults provider starts without a field; RefreshProvider hands it one. The link is owned
// here and deleted in the destructor.
TcxDBEditDataBinding::TcxDBEditDataBinding(TcxCustomEdit* AEdit)
    : TcxEditDataBinding(AEdit, new TcxCustomDBEditDefaultValuesProvider(nullptr)),
      FDataLink(new TcxEditFieldDataLink(this)) {
    TWinControl* Inner = AEdit->GetInnerControl();
    // The link is tied to the inner control where there is one, otherwise to the editor itself.
    FDataLink->SetControl(Inner ? static_cast<TComponent*>(Inner) : AEdit);
    AddReplicatable(AEdit);
}

TcxDBEditDataBinding::~TcxDBEditDataBinding() {
    delete FDataLink;
}

void TcxDBEditDataBinding::Published(TPublisher& P) {
    P.Prop("DataField", &TcxDBEditDataBinding::GetDataField, &TcxDBEditDataBinding::SetDataField);
    P.Prop("DataSource", &TcxDBEditDataBinding::GetDataSource, &TcxDBEditDataBinding::SetDataSource);
}

void TcxDBEditDataBinding::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxDBEditDataBinding*>(Source)) {
        SetDataField(S->GetDataField());
        SetDataSource(S->GetDataSource());
        // Reloads explicitly once both settings are in place, so the editor shows the new pair
        // together.
        DataChanged();
    } else
        TcxEditDataBinding::Assign(Source);
}

AnsiString TcxDBEditDataBinding::GetDataField() const {
    return FDataLink->GetFieldName();
}

void TcxDBEditDataBinding::SetDataField(const AnsiString& Value) {
    FDataLink->SetFieldName(Value);
}

TDataSource* TcxDBEditDataBinding::GetDataSource() const {
    return FDataLink->GetDataSource();
}

void TcxDBEditDataBinding::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
}

TField* TcxDBEditDataBinding::GetField() const {
    return FDataLink->GetField();
}

// Both parts are needed: an active link may still have no field. The other methods test this
// before they use GetField.
bool TcxDBEditDataBinding::IsDataAvailable() const {
    return FDataLink->GetActive() && FDataLink->GetField();
}

TcxCustomDBEditDefaultValuesProvider* TcxDBEditDataBinding::GetDefaultValuesProvider() const {
    return static_cast<TcxCustomDBEditDefaultValuesProvider*>(TcxEditDataBinding::GetDefaultValuesProvider());
}

bool TcxDBEditDataBinding::IsDesignTimeTextSource() {
    return GetEdit()->IsDesigning() && GetEdit()->GetActiveProperties()->GetEditValueSource(false) == 1;
}

bool TcxDBEditDataBinding::CanModify() {
    TDataSource* S = GetDataSource();
    return S && (S->GetAutoEdit() || S->GetState() == dsEdit || S->GetState() == dsInsert);
}

// The provider must know the current field before the base refresh, which would otherwise work
// with the defaults of the previous field.
void TcxDBEditDataBinding::RefreshProvider() {
    GetDefaultValuesProvider()->SetField(GetField());
    TcxEditDataBinding::RefreshProvider();
}

bool TcxDBEditDataBinding::ExecuteAction(TBasicAction* Action) {
    return FDataLink->ExecuteAction(Action);
}

bool TcxDBEditDataBinding::UpdateAction(TBasicAction* Action) {
    return FDataLink->UpdateAction(Action);
}

bool TcxDBEditDataBinding::IsEditModified() {
    return IsDataAvailable() && FDataLink->GetEditing() && FDataLink->GetModified();
}

void TcxDBEditDataBinding::GetStoredValue(Variant& Value) {
    if (!IsDataAvailable()) {
        Value = Null();
        return;
    }
    TField* F = GetField();
    const bool Focused = GetEdit()->IsEditFocused();
    const int Source = GetEdit()->GetActiveProperties()->GetEditValueSource(Focused);
    // A null field ends here unless text is wanted. Source 1 goes on, because the field itself
    // decides which text stands for null.
    if (F->IsNull() && Source != 1) {
        Value = Null();
        return;
    }
    switch (Source) {
    case 1:
        // Text being edited is the field's edit text. When it is not being edited, a blob gives
        // its full string and other fields their formatted display text.
        if (Focused && FDataLink->CanModify())
            Value = Variant(F->GetText());
        else if (F->IsBlob())
            Value = Variant(F->GetAsString());
        else
            Value = Variant(F->GetDisplayText());
        break;
    case 2:
        // A field with key fields, such as a lookup, yields the key values and not its own. With
        // the key fields "A;B" the data set is asked for both at once.
        Value = F->GetKeyFields().empty() ? F->GetAsVariant() : F->GetDataSet()->GetFieldValues(F->GetKeyFields());
        break;
    default:
        Value = F->GetAsVariant();
        break;
    }
}

void TcxDBEditDataBinding::Reset() {
    if (!IsDataAvailable()) return;
    FDataLink->Reset();
    GetEdit()->SelectAll();
}

void TcxDBEditDataBinding::SetDisplayValue(const Variant& Value) {
    if (IsDesignTimeTextSource()) return;
    TcxEditDataBinding::SetDisplayValue(Value);
}

// Refuses when the provider says the field cannot be modified. Otherwise it asks the link for edit
// mode and reports whether that was reached, since the request alone does not guarantee it.
bool TcxDBEditDataBinding::SetEditMode() {
    if (!GetDefaultValuesProvider()->GetDefaultCanModify()) return false;
    DisableRefresh();
    // The guard releases the lock on every way out, including an exception from Edit.
    ScopeGuard Enable([this] { EnableRefresh(); });
    FDataLink->Edit();
    const bool Editing = FDataLink->GetEditing();
    // Marked as modified only once editing has begun; IsEditModified needs both states.
    if (Editing) FDataLink->Modified();
    return Editing;
}

void TcxDBEditDataBinding::AssignFieldValue(TField* AField, const Variant& Value) {
    const TFieldType T = GetField()->GetDataType();
    if (VarIsStr(Value) && VarToStr(Value).empty() && T != ftString && T != ftWideString)
        AField->SetAsVariant(Null());
    else
        AField->SetAsVariant(Value);
}

// Does nothing if there is no field or the link cannot enter edit mode. The value then goes out by
// the same source numbers that GetStoredValue uses: 1 as text, 2 to the key fields, otherwise
// straight to the field.
void TcxDBEditDataBinding::UpdateData(const Variant& Value) {
    if (!IsDataAvailable()) return;
    DisableRefresh();
    ScopeGuard Enable([this] { EnableRefresh(); });
    if (!FDataLink->Edit()) return;
    TField* F = GetField();
    // Asked as if focused, because a value being written comes from editing even if the focus has
    // already moved.
    const int Source = GetEdit()->GetActiveProperties()->GetEditValueSource(true);
    const AnsiString& KeyFields = F->GetKeyFields();
    if (Source == 1)
        F->SetText(VarToStr(Value));
    else if (Source == 2 && !KeyFields.empty()) {
        TDataSet* DS = F->GetDataSet();
        if (KeyFields.find(';') != AnsiString::npos) {
            Integer Pos = 1, I = 0;
            // Counting starts at the array's own lower bound: an array of 1 to 2 is read at 1 and
            // 2, one of 0 to 1 at 0 and 1.
            const Integer Low = VarArrayDimCount(Value) > 0 ? VarArrayLowBound(Value, 1) : 0;
            // ExtractFieldName moves Pos past the name it returns. For "A;B" Pos goes from 1 to 3
            // to 4, which is past the length of 3 and ends the loop after two names.
            while (Pos <= static_cast<Integer>(KeyFields.size()))
                AssignFieldValue(DS->FieldByName(ExtractFieldName(KeyFields, Pos)), Value.GetElement(Low + I++));
            DS->SetFieldValues(KeyFields, Value);
        } else
            AssignFieldValue(DS->FieldByName(KeyFields), Value);
    } else
        AssignFieldValue(F, Value);
}

void TcxDBEditDataBinding::UpdateDataFromEdit() {
    // A value that fails validation is not written; the field keeps what it had.
    if (IsDataAvailable() && GetEdit()->ValidateEdit(false)) UpdateData(GetEdit()->GetEditValue());
}

void TcxDBEditDataBinding::NotifyEditDataChanged() {
    // Reloading changes the editor's value, which must not look like a click by the user. The
    // guard lifts the lock even after an exception.
    GetEdit()->LockClickEvent(true);
    ScopeGuard Unlock([this] { GetEdit()->LockClickEvent(false); });
    if (IsDataAvailable())
        FDataLink->Reset();
    else
        TcxEditDataBinding::NotifyEditDataChanged();
}

void TcxDBEditDataBinding::UpdateNotConnected() {
    if (!IsDataAvailable()) GetEdit()->SetEditValue(Null());
}

void TcxDBEditDataBinding::DataChanged() {
    // A notification that arrives under the lock is dropped, not postponed: releasing the lock
    // does not reload.
    if (IsRefreshDisabled()) return;
    TcxCustomEdit* Edit = GetEdit();
    if (IsDesignTimeTextSource() && !IsDataAvailable()) {
        UpdateNotConnected();
        return;
    }
    // A focused editor, or one that formats for itself, takes the stored value as its edit value
    // and does its own display.
    if (Edit->IsEditFocused() || !Edit->GetActiveProperties()->UseProviderDisplayFormat()) {
        Variant V;
        GetStoredValue(V);
        Edit->SetEditValue(V);
        return;
    }
    // Unfocused and formatted: the raw value is kept, the field's text shown.
    Edit->StoreEditValue(IsDataAvailable() && !GetField()->IsNull() ? GetField()->GetAsVariant() : Null());
    Edit->LockClickEvent(true);
    ScopeGuard Unlock([Edit] { Edit->LockClickEvent(false); });
    Variant V;
    GetStoredValue(V);
    Edit->SetInnerEditDisplayValue(V);
}

// Without a field in the designer the given value is ignored and the control's name is shown. This
// replaces the base method completely, including its test for a design-time text source.
void TcxDBTextEditDataBinding::SetDisplayValue(const Variant& Value) {
    TcxCustomEdit* Edit = GetEdit();
    if (Edit->IsDesigning() && !IsDataAvailable())
        Edit->SetInnerEditDisplayValue(Variant(AnsiString(Edit->GetName())));
    else
        Edit->SetInnerEditDisplayValue(Value);
}

void TcxDBTextEditDataBinding::UpdateNotConnected() {
    if (IsDataAvailable()) return;
    GetEdit()->LockClickEvent(true);
    ScopeGuard Unlock([this] { GetEdit()->LockClickEvent(false); });
    // The empty text goes through SetDisplayValue so that the designer shows the name instead.
    // Unlike the base method, this leaves the edit value alone.
    SetDisplayValue(Variant(AnsiString()));
}
