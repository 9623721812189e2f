/*
 * Connects an editor to the place its value is stored, here the editor itself, by passing each
 * request on to FEdit. It also owns the provider of default values and frees it with itself. Both
 * constructors end in EnsureProvider, so a provider exists from then on.
 */
#include "ui/editframework/cxEditDataBinding.h"

#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"

// A virtual call made during base construction reaches this class's CreateDefaultValuesProvider
// and not an override. A descendant with its own provider class therefore passes one to the other
// constructor, where EnsureProvider leaves it in place.
TcxEditDataBinding::TcxEditDataBinding(TcxCustomEdit* AEdit) : FEdit(AEdit) {
    EnsureProvider();
}

TcxEditDataBinding::TcxEditDataBinding(TcxCustomEdit* AEdit, TcxCustomEditDefaultValuesProvider* AProvider)
    : FEdit(AEdit), FDefaultValuesProvider(AProvider) {
    EnsureProvider();
}

TcxEditDataBinding::~TcxEditDataBinding() {
    delete FDefaultValuesProvider;
}

void TcxEditDataBinding::EnsureProvider() {
    if (!FDefaultValuesProvider) FDefaultValuesProvider = CreateDefaultValuesProvider();
}

TcxCustomEditDefaultValuesProvider* TcxEditDataBinding::CreateDefaultValuesProvider() {
    return new TcxCustomEditDefaultValuesProvider(nullptr);
}

TPersistent* TcxEditDataBinding::GetOwner() {
    return FEdit;
}

bool TcxEditDataBinding::CanCheckEditorValue() {
    return FEdit->IsDesigning();
}

void TcxEditDataBinding::RefreshProvider() {
    FDefaultValuesProvider->DoChanged();
}

void TcxEditDataBinding::GetDisplayValue(Variant& Value) {
    AnsiString Text;
    FEdit->GetDisplayText(Text);
    Value = Variant(Text);
}

bool TcxEditDataBinding::IsEditModified() {
    return FEdit->GetModifiedAfterEnter();
}

void TcxEditDataBinding::GetStoredValue(Variant& Value) {
    Value = FEdit->GetEditValue();
}

void TcxEditDataBinding::Reset() {
    FEdit->RestoreEditValue();
}

void TcxEditDataBinding::NotifyEditDataChanged() {
    FEdit->SynchronizeDisplayValue();
}

void TcxEditDataBinding::SetEditValue(const Variant& Value) {
    FEdit->SetInnerEditDisplayValue(Value);
}
