/*
 * Binds an editor to a field found by name and turns the platform link's notifications into calls
 * on the data binding. Changes of the field name, the activity, the layout or the data set all go
 * through UpdateField, which looks the field up and hands it to SetField. SetField then refreshes
 * the provider, the editing flag and the shown value. An edited value travels the other way in
 * UpdateData, and only while the modified flag is set.
 */
#include "ui/editors/cxEditFieldDataLink.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "ui/data/cxDBDataUtils.h"
#include "ui/editors/cxDBEditDataBinding.h"

TcxEditFieldDataLink::TcxEditFieldDataLink(TcxDBEditDataBinding* ADataBinding) : FDataBinding(ADataBinding) {
    SetVisualControl(true);
}

void TcxEditFieldDataLink::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    // A changed data set may have made its field objects anew.
    if (Event == deDataSetChange) UpdateField();
    TDataLink::DataEvent(Event, Info);
    if (Event == deDataSetChange) FDataBinding->DataSetChange();
}

bool TcxEditFieldDataLink::CanModify() const {
    if (GetReadOnly() || !FField) return false;
    return FField->GetCanModify() || (FField->GetFieldKind() == fkLookup && LookupKeyFieldsCanModify(FField));
}

// The base call's result is not used: the answer is FEditing, which EditingChanged keeps.
bool TcxEditFieldDataLink::Edit() {
    if (CanModify()) TDataLink::Edit();
    return FEditing;
}

void TcxEditFieldDataLink::SetFieldName(const AnsiString& Value) {
    if (FFieldName == Value) return;
    FFieldName = Value;
    UpdateField();
}

void TcxEditFieldDataLink::UpdateField() {
    if (GetActive() && !FFieldName.empty()) {
        // Forgotten first so that SetField sees a difference even when the lookup returns the same
        // address; otherwise its equality test would skip the reload.
        FField = nullptr;
        SetField(LinkedField(GetDataSet(), FControl, FFieldName));
    } else
        SetField(nullptr);
}

void TcxEditFieldDataLink::SetField(TField* Value) {
    if (FField == Value) return;
    // Stored before the calls below, because EditingChanged asks CanModify, which reads it.
    FField = Value;
    FDataBinding->RefreshProvider();
    EditingChanged();
    RecordChanged(nullptr);
    UpdateRightToLeft();
}

void TcxEditFieldDataLink::UpdateRightToLeft() {
    auto* Control = dynamic_cast<TWinControl*>(FControl);
    if (!Control || !Control->UseRightToLeftReading() || !Control->HandleAllocated()) return;
    const bool IsRightAligned = (GetWindowLong(Control->GetHandle(), GWL_EXSTYLE) & WS_EX_RIGHT) != 0;
    if (IsRightAligned != DBUseRightToLeftAlignment(Control->UseRightToLeftAlignment(), FField))
        Control->Perform(CM_RECREATEWND, 0, 0);
}

void TcxEditFieldDataLink::SetEditing(bool Value) {
    if (FEditing == Value) return;
    FEditing = Value;
    ClearModified();
}

void TcxEditFieldDataLink::ClearModified() {
    if (!FDataBinding->IsRefreshDisabled()) FModified = false;
}

void TcxEditFieldDataLink::ActiveChanged() {
    UpdateField();
    FDataBinding->DataSetChange();
}

void TcxEditFieldDataLink::EditingChanged() {
    SetEditing(TDataLink::GetEditing() && CanModify());
}

// Takes the request only for its own field and a control that can take the focus; clearing the
// caller's pointer marks it as served.
void TcxEditFieldDataLink::FocusControl(TField** Field) {
    if (!Field || !*Field || *Field != FField) return;
    auto* Control = dynamic_cast<TWinControl*>(FControl);
    if (!Control || !Control->CanFocus()) return;
    *Field = nullptr;
    Control->SetFocus();
}

void TcxEditFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TcxEditFieldDataLink::RecordChanged(TField* Field) {
    if (!Field || Field == FField) FDataBinding->DataChanged();
    ClearModified();
}

void TcxEditFieldDataLink::UpdateData() {
    if (FModified && FField) FDataBinding->UpdateDataFromEdit();
    ClearModified();
}
