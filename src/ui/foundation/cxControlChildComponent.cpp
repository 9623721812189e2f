/*
 * Links a component to its control through a stored pointer, which the destructor uses to
 * unregister it.
 */
#include "ui/foundation/cxControlChildComponent.h"

#include "ui/foundation/cxControl.h"

TcxControlChildComponent::TcxControlChildComponent(TcxControl* AControl, bool AssignOwner)
    : TcxComponent(AssignOwner && AControl ? dynamic_cast<TComponent*>(AControl->GetOwner()) : nullptr) {
    // Virtual dispatch stops at this class during construction, so a descendant's SetControl
    // override does not run here.
    SetControl(AControl);
}

TcxControlChildComponent::~TcxControlChildComponent() {
    if (FControl) FControl->RemoveChildComponent(this);
}

TComponent* TcxControlChildComponent::GetParentComponent() {
    return FControl;
}

void TcxControlChildComponent::SetParentComponent(TComponent* Value) {
    if (auto* Control = dynamic_cast<TcxControl*>(Value)) Control->AddChildComponent(this);
}
