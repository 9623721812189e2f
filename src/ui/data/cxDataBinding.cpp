/*
 * Passes data events between a bound control and its data through optional callbacks, handing each
 * the bound object. The remaining operations answer as a binding without a data source: edits are
 * allowed, the stored value is Null and storing does nothing. Derived bindings override what they
 * really support.
 */
#include "ui/data/cxDataBinding.h"

#include "platform/rtl/Variant.h"

TcxCustomDataBinding::TcxCustomDataBinding(TPersistent* AOwner, TObject* ABoundObject)
    : FBoundObject(ABoundObject), FOwner(AOwner) {}

void TcxCustomDataBinding::DataChanged() {
    if (OnDataChange) OnDataChange(FBoundObject);
}

void TcxCustomDataBinding::DataSetChanged() {
    if (OnDataSetChange) OnDataSetChange(FBoundObject);
}

bool TcxCustomDataBinding::ExecuteAction(TObject*) {
    return false;
}
bool TcxCustomDataBinding::UpdateAction(TObject*) {
    return false;
}

void TcxCustomDataBinding::UpdateData() {
    if (OnUpdateData) OnUpdateData(FBoundObject);
}

bool TcxCustomDataBinding::CanModify() {
    return true;
}
Variant TcxCustomDataBinding::GetStoredValue() {
    return Null();
}
bool TcxCustomDataBinding::IsDataAvailable() {
    return true;
}
void TcxCustomDataBinding::Reset() {}
bool TcxCustomDataBinding::Modify() {
    return true;
}
void TcxCustomDataBinding::SetStoredValue(const Variant&) {}
void TcxCustomDataBinding::UpdateDataOnExit() {}
