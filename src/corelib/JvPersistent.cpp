/*
 * Gives option groups their place in the owner's name path and reports their changes through
 * events. Object-level events depend on an update counter that BeginUpdate and EndUpdate move,
 * while the per-property events ignore it.
 */
#include "corelib/JvPersistent.h"

TJvPersistent::TJvPersistent(TPersistent* AOwner)
    : TComponent(dynamic_cast<TComponent*>(AOwner)), FOwner(AOwner) {
    SetSubComponent(true);
}

AnsiString TJvPersistent::GetNamePath() {
    AnsiString Own = TComponent::GetNamePath();
    if (!FOwner) return Own;
    auto* OwnerComponent = dynamic_cast<TComponent*>(FOwner);
    bool OwnerIsSub = OwnerComponent && OwnerComponent->GetComponentStyle().Contains(csSubComponent);
    if (OwnerIsSub || FOwner->GetOwner() != nullptr) {
        AnsiString OwnerPath = FOwner->GetNamePath();
        if (!OwnerPath.empty()) return OwnerPath + "." + Own;
    }
    return Own;
}

void TJvPersistentProperty::Changed() {
    if (FUpdateCount == 0 && FOnChanged) FOnChanged(this);
}

void TJvPersistentProperty::Changing() {
    if (FUpdateCount == 0 && FOnChanging) FOnChanging(this);
}

void TJvPersistentProperty::ChangedProperty(const AnsiString& PropName) {
    if (FOnChangedProperty) FOnChangedProperty(this, PropName);
}

void TJvPersistentProperty::ChangingProperty(const AnsiString& PropName) {
    if (FOnChangingProperty) FOnChangingProperty(this, PropName);
}

void TJvPersistentProperty::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}

void TJvPersistentProperty::BeginUpdate() {
    // Announced before the count rises, because Changing is silent once it is above 0.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TJvPersistentProperty::EndUpdate() {
    --FUpdateCount;
    // Tested after the decrement, so Changed sees 0 and fires; an inner EndUpdate going from 2 to
    // 1 stays silent.
    if (FUpdateCount == 0) SetUpdateState(false);
}
