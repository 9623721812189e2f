#include "platform/rtl/Component.h"

#include "platform/rtl/ComponentsStamp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"

#include <algorithm>

namespace {

bool IsIdentStart(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsValidName(const AnsiString& S) {
    if (S.empty() || !IsIdentStart(S[0])) return false;
    for (char C : S)
        if (!IsIdentStart(C) && !(C >= '0' && C <= '9')) return false;
    return true;
}

void Erase(std::vector<TComponent*>& List, TComponent* Item) {
    // Removing from the back first is the common case (last created, first freed).
    for (auto It = List.end(); It != List.begin();) {
        --It;
        if (*It == Item) {
            List.erase(It);
            return;
        }
    }
}

UInt64 ComponentsStamp = 0;

bool Contains(const std::vector<TComponent*>& List, TComponent* Item) {
    return std::find(List.begin(), List.end(), Item) != List.end();
}

} // namespace

UInt64 GetComponentsStamp() {
    return ComponentsStamp;
}

void TComponent::Published(TPublisher& P) {
    P.Prop("Name", &TComponent::GetName, &TComponent::SetName).Stored(false);
    P.Prop("Tag", &TComponent::GetTag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
    // Links made while the owned components went away.
    RemoveFreeNotifications();
}

void TComponent::BeforeDestruction() {
    Destroying();
    // Subscribers hear of the removal while this object is still whole, so
    // that they may still look at its class.
    RemoveFreeNotifications();
}

TComponent* TComponent::GetComponent(Integer Index) const {
    if (Index < 0 || Index >= GetComponentCount()) throw EListError("List index out of bounds (%d)", {Index});
    return FComponents[static_cast<std::size_t>(Index)];
}

Integer TComponent::GetComponentIndex() const {
    if (!FOwner) return -1;
    const auto& L = FOwner->FComponents;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : static_cast<Integer>(It - L.begin());
}

void TComponent::SetComponentIndex(Integer Value) {
    if (!FOwner) return;
    Integer Cur = GetComponentIndex();
    if (Cur < 0) return;
    Integer Count = FOwner->GetComponentCount();
    if (Value < 0) Value = 0;
    if (Value >= Count) Value = Count - 1;
    if (Value == Cur) return;
    auto& L = FOwner->FComponents;
    L.erase(L.begin() + Cur);
    L.insert(L.begin() + Value, this);
    ++ComponentsStamp;
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    ++ComponentsStamp;
}

void TComponent::Remove(TComponent* AComponent) {
    AComponent->FOwner = nullptr;
    Erase(FComponents, AComponent);
    ++ComponentsStamp;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent) return;
    AComponent->ValidateContainer(this);
    ValidateRename(AComponent, "", AComponent->FName);
    // The rename check looks only at components already owned here; a named
    // newcomer must not bring a second component of the same name either.
    if (!AComponent->FName.empty() && AComponent->FOwner != this) {
        TComponent* Found = FindComponent(AComponent->FName);
        if (Found && Found != AComponent)
            throw EComponentError("A component named %s already exists", {AComponent->FName});
    }
    // A component has one owner at a time.
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    ValidateRename(AComponent, AComponent->FName, "");
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* Instance = FComponents.back();
        // Others are told only when they asked to be (or a designer needs it);
        // either way the instance leaves this owner before it is freed.
        if (Instance->FComponentState.Contains(csFreeNotification) ||
            (FComponentState.Contains(csDesigning) && FComponentState.Contains(csInline)))
            RemoveComponent(Instance);
        if (Instance->FOwner == this) Remove(Instance);
        Instance->Free();
    }
}

TComponent* TComponent::FindComponent(const AnsiString& AName) const {
    if (AName.empty()) return nullptr;
    for (TComponent* C : FComponents)
        if (SameText(C->FName, AName)) return C;
    return nullptr;
}

void TComponent::SetName(const TComponentName& NewName) {
    if (FName == NewName) return;
    if (!NewName.empty() && !IsValidName(NewName))
        throw EComponentError("''%s'' is not a valid component name", {NewName});
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    ChangeName(NewName);
}

void TComponent::ChangeName(const TComponentName& NewName) {
    FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const AnsiString& CurName,
                                const AnsiString& NewName) {
    if (AComponent && !SameText(CurName, NewName) && AComponent->FOwner == this) {
        TComponent* Found = FindComponent(NewName);
        // The component itself may sit in the list already (a rename that
        // only changes case is caught above).
        if (Found && Found != AComponent)
            throw EComponentError("A component named %s already exists", {NewName});
    }
    if (FComponentState.Contains(csDesigning) && FOwner) FOwner->ValidateRename(AComponent, CurName, NewName);
}

void TComponent::ValidateContainer(TComponent* AComponent) {
    AComponent->ValidateInsert(this);
}

void TComponent::ValidateInsert(TComponent*) {}

void TComponent::SetComponentStateFlag(TComponentStateFlag Flag, bool Value) {
    if (Value)
        FComponentState.Include(Flag);
    else
        FComponentState.Exclude(Flag);
}

void TComponent::SetSubComponent(bool IsSubComponent) {
    if (IsSubComponent)
        FComponentStyle.Include(csSubComponent);
    else
        FComponentStyle.Exclude(csSubComponent);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // The owned components may come and go while they are told; walk from
    // the end and keep the index inside the list.
    Integer I = GetComponentCount() - 1;
    while (I >= 0) {
        FComponents[static_cast<std::size_t>(I)]->Notification(AComponent, Operation);
        --I;
        if (I >= GetComponentCount()) I = GetComponentCount() - 1;
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Components of one owner hear of each other through the owner.
    if (!FOwner || AComponent->FOwner != FOwner) {
        if (!Contains(FFreeNotifies, AComponent)) {
            FFreeNotifies.push_back(AComponent);
            AComponent->FreeNotification(this);
        }
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    Erase(FFreeNotifies, AComponent);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveFreeNotifications() {
    // Each link is dropped before the other side is told, so an override of
    // Notification that does not call the inherited cannot stall the loop.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Other->RemoveNotification(this);
        Other->Notification(this, opRemove);
    }
}

void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* C : FComponents)
        C->Destroying();
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

void TComponent::ReadState(TReader* Reader) {
    if (ComponentStreamHooks::ReadState) ComponentStreamHooks::ReadState(Reader, this);
}

void TComponent::WriteState(TWriter* Writer) {
    if (ComponentStreamHooks::WriteState) ComponentStreamHooks::WriteState(Writer, this);
}

void TComponent::GetChildren(TGetChildProc, TComponent*) {}

void TComponent::SetChildOrder(TComponent*, Integer) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::Updating() {
    FComponentState.Include(csUpdating);
}

void TComponent::Updated() {
    FComponentState.Exclude(csUpdating);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    SetComponentStateFlag(csDesigning, Value);
    if (SetChildren)
        for (TComponent* C : FComponents)
            C->SetDesigning(Value, true);
}

void TComponent::SetInline(bool Value) {
    SetComponentStateFlag(csInline, Value);
}

void TComponent::SetDesignInstance(bool Value) {
    SetComponentStateFlag(csDesignInstance, Value);
}

void TComponent::SetAncestor(bool Value) {
    SetComponentStateFlag(csAncestor, Value);
    for (TComponent* C : FComponents)
        C->SetAncestor(Value);
}
