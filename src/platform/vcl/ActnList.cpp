/*
 * Implements actions, the links that tie them to client objects, and the lists that group them. A
 * change to an action goes to its registered links first and is then stored and announced through
 * Change. Executing asks the action list, then the application, then the action's own handler, and
 * last sends a message to the application's window; the first to handle it ends the search. Links,
 * actions and lists hold plain pointers to each other without owning them, so each side clears the
 * other's pointer when it goes. Handlers may free or unlink objects while they run, which is why
 * loops that call links walk a copy and look each link up again.
 */
#include "platform/vcl/ActnList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <algorithm>

// ------------------------------------------------------------------ links
namespace {
// One entry for each live link that has a client, so a client with two links appears twice. Being
// a function-local static, the list is built on first use, even by code that runs before main.
std::vector<TObject*>& Clients() {
    static std::vector<TObject*> List;
    return List;
}
} // namespace

TBasicActionLink::TBasicActionLink(TObject* AClient) : FLinkedClient(AClient) {
    if (AClient) Clients().push_back(AClient);
}

TBasicActionLink::~TBasicActionLink() {
    if (FLinkedClient) {
        std::vector<TObject*>& List = Clients();
        // Erases a single entry, so another link to the same client keeps its own.
        if (auto It = std::find(List.begin(), List.end(), FLinkedClient); It != List.end()) List.erase(It);
    }
    // Tells an Execute still on the stack that this link is gone; the flag is a local variable
    // there.
    if (FDestroyed) *FDestroyed = true;
    if (FAction) FAction->UnRegisterChanges(this);
}

const std::vector<TObject*>& TBasicActionLink::LinkedClients() {
    return Clients();
}

// Runs the action with AComponent recorded as its action component, and clears that record on the
// way out. Returns false when no action is linked.
bool TBasicActionLink::Execute(TComponent* AComponent) {
    if (!FAction) return false;
    // Kept in a local because the handler may unlink or free this link, after which FAction can't
    // be read.
    TBasicAction* Action = FAction;
    Action->SetActionComponent(AComponent);
    // The handler may free the client and with it this link, or the action
    // (which unlinks itself): only a link still alive and linked lets go.
    bool Destroyed = false;
    // A handler can execute the same link again. Each level installs its own flag and remembers
    // the outer one, so that the destructor needs to set only the innermost.
    bool* Outer = FDestroyed;
    FDestroyed = &Destroyed;
    auto Done = [&] {
        if (Destroyed) {
            // The link no longer exists, so only locals are touched here. Passing the flag
            // outwards lets the enclosing Execute see the destruction too.
            if (Outer) *Outer = true;
            return;
        }
        FDestroyed = Outer;
        if (FAction) FAction->SetActionComponent(nullptr);
    };
    // Declared after Destroyed and Done, so it runs while both still exist, also when the handler
    // throws.
    ScopeGuard Restore(Done);
    return Action->Execute();
}

bool TBasicActionLink::Update() {
    return FAction && FAction->Update();
}

// FAction is not written here: UnRegisterChanges clears it and RegisterChanges sets it, which
// keeps it in step with the action's client list. Null just unlinks.
void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (Value == FAction) return;
    if (FAction) FAction->UnRegisterChanges(this);
    if (Value) Value->RegisterChanges(this);
}

void TBasicActionLink::Change() {
    if (OnChange) OnChange(FAction);
}

// False for a missing action and for a TBasicAction that is not a TCustomAction, since such an
// action has no caption, hint or similar properties to pass on.
bool TActionLink::IsFullAction() const {
    return dynamic_cast<TCustomAction*>(FAction) != nullptr;
}

// This query and those below it answer from the action's class alone; they compare no value held
// by the client.
bool TActionLink::IsCaptionLinked() {
    return IsFullAction();
}
bool TActionLink::IsCheckedLinked() {
    return IsFullAction();
}
bool TActionLink::IsEnabledLinked() {
    return IsFullAction();
}
bool TActionLink::IsGroupIndexLinked() {
    return IsFullAction();
}
bool TActionLink::IsHelpContextLinked() {
    return IsFullAction();
}
bool TActionLink::IsHelpLinked() {
    return IsFullAction();
}
bool TActionLink::IsHintLinked() {
    return IsFullAction();
}
bool TActionLink::IsImageIndexLinked() {
    return IsFullAction();
}
bool TActionLink::IsShortCutLinked() {
    return IsFullAction();
}
bool TActionLink::IsVisibleLinked() {
    return IsFullAction();
}

// ------------------------------------------------------------------ TBasicAction
TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// Each UnRegisterChanges call erases one entry, which is what ends the loop. The action component
// is told to forget this action so that it won't notify a freed object later.
TBasicAction::~TBasicAction() {
    // The links stay with their clients; they only lose the action.
    while (!FClients.empty())
        UnRegisterChanges(FClients.back());
    if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
}

void TBasicAction::Published(TPublisher& P) {
    P.Prop("OnExecute", &TBasicAction::GetOnExecute, &TBasicAction::SetOnExecute);
    P.Prop("OnUpdate", &TBasicAction::GetOnUpdate, &TBasicAction::SetOnUpdate);
}

// The handlers run from copies: a handler may free the action.
bool TBasicAction::Execute() {
    if (!FOnExecute) return false;
    TNotifyEvent Handler = FOnExecute;
    Handler(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    TNotifyEvent Handler = OnUpdate;
    Handler(this);
    return true;
}

// Keeps the free notification paired with the pointer: it is withdrawn from the old component
// before the new one is asked. Without it, FActionComponent could dangle when the component is
// freed during a handler.
void TBasicAction::SetActionComponent(TComponent* Value) {
    if (FActionComponent == Value) return;
    if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
    FActionComponent = Value;
    if (FActionComponent) FActionComponent->FreeNotification(this);
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FActionComponent) FActionComponent = nullptr;
}

// A link belongs to one action at a time, so it leaves its former action first. Registering the
// same link twice adds no second entry.
void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
    if (!Value) return;
    if (Value->FAction && Value->FAction != this) Value->FAction->UnRegisterChanges(Value);
    Value->FAction = this;
    if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

// A link that is not in this action's list is left untouched, so a stray call can't cut it off
// from another action.
void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
    auto It = std::find(FClients.begin(), FClients.end(), Value);
    if (It == FClients.end()) return;
    Value->FAction = nullptr;
    FClients.erase(It);
}

TBasicActionLink* TBasicAction::GetClient(Integer Index) const {
    if (Index < 0 || Index >= GetClientCount()) throw EListError("List index out of bounds (%d)", {Index});
    return FClients[static_cast<std::size_t>(Index)];
}

void TBasicAction::SetOnExecute(const TNotifyEvent& Value) {
    if (Value == FOnExecute) return;
    // A copy: a client's handler change may unlink it.
    std::vector<TBasicActionLink*> Clients = FClients;
    // The lookup compares pointers only, so a link freed by an earlier one in the loop is skipped
    // without being read.
    for (TBasicActionLink* L : Clients)
        if (std::find(FClients.begin(), FClients.end(), L) != FClients.end()) L->SetOnExecute(Value);
    FOnExecute = Value;
    Change();
}

// Runs the action's own OnChange before the links are told.
void TBasicAction::Change() {
    if (OnChange) OnChange(this);
    std::vector<TBasicActionLink*> Clients = FClients;
    for (TBasicActionLink* L : Clients)
        if (std::find(FClients.begin(), FClients.end(), L) != FClients.end()) L->Change();
}

// ------------------------------------------------------------------ TContainedAction
TContainedAction::~TContainedAction() {
    // Has to happen here: once this destructor has finished, a dynamic_cast to TContainedAction
    // fails, and the list's Notification could no longer recognise the action.
    if (FActionList) FActionList->RemoveAction(this);
}

void TContainedAction::Published(TPublisher& P) {
    P.Prop("Category", &TContainedAction::GetCategory, &TContainedAction::SetCategory);
}

// Each step runs only when those before it returned false. After the action's own handler has run,
// the method returns without touching the object again, as the handler may have freed it.
bool TContainedAction::Execute() {
    if (FActionList && FActionList->ExecuteAction(this)) return true;
    if (Application && Application->ExecuteAction(this)) return true;
    if (TBasicAction::Execute()) return true;
    // An answer of exactly 1 counts as handled. The action travels as a raw pointer in the
    // message, and SendMessage waits for the answer, so the pointer is needed only during the
    // call.
    return Application &&
           SendMessageA(Application->GetHandle(), CM_ACTIONEXECUTE, 0, reinterpret_cast<LPARAM>(this)) == 1;
}

// True in every state but asNormal, so it covers asSuspendedEnabled as well. An action without a
// list is not suspended.
bool TContainedAction::Suspended() const {
    return FActionList && FActionList->GetState() != asNormal;
}

// Same order as Execute. A suspended list answers true at the first step, so no later handler
// runs.
bool TContainedAction::Update() {
    if (FActionList && FActionList->UpdateAction(this)) return true;
    if (Application && Application->UpdateAction(this)) return true;
    if (TBasicAction::Update()) return true;
    return Application &&
           SendMessageA(Application->GetHandle(), CM_ACTIONUPDATE, 0, reinterpret_cast<LPARAM>(this)) == 1;
}

void TContainedAction::SetActionList(TCustomActionList* Value) {
    if (Value == FActionList) return;
    if (FActionList) FActionList->RemoveAction(this);
    if (Value) Value->AddAction(this);
}

void TContainedAction::SetCategory(const AnsiString& Value) {
    if (Value == FCategory) return;
    FCategory = Value;
    if (FActionList) FActionList->Change();
}

Integer TContainedAction::GetIndex() const {
    return FActionList ? FActionList->IndexOf(const_cast<TContainedAction*>(this)) : -1;
}

void TContainedAction::SetIndex(Integer Value) {
    if (FActionList) FActionList->SetChildOrder(this, Value);
}

TComponent* TContainedAction::GetParentComponent() {
    return FActionList;
}

// A parent that is not an action list, null included, is ignored and the action stays where it is.
void TContainedAction::SetParentComponent(TComponent* Value) {
    if (auto* L = dynamic_cast<TCustomActionList*>(Value)) SetActionList(L);
}

// ------------------------------------------------------------------ TCustomAction
TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

void TCustomAction::Published(TPublisher& P) {
    P.Prop("AutoCheck", &TCustomAction::GetAutoCheck, &TCustomAction::SetAutoCheck).Default(false);
    P.Prop("Caption", &TCustomAction::GetCaption, &TCustomAction::SetCaption);
    P.Prop("Checked", &TCustomAction::GetChecked, &TCustomAction::SetChecked).Default(false);
    P.Prop("Enabled", &TCustomAction::GetEnabled, &TCustomAction::SetEnabled).Default(true);
    P.Prop("GroupIndex", &TCustomAction::GetGroupIndex, &TCustomAction::SetGroupIndex).Default(0);
    P.Prop("HelpContext", &TCustomAction::GetHelpContext, &TCustomAction::SetHelpContext).Default(0);
    P.Prop("HelpKeyword", &TCustomAction::GetHelpKeyword, &TCustomAction::SetHelpKeyword);
    P.Prop("HelpType", &TCustomAction::GetHelpType, &TCustomAction::SetHelpType).Default(htContext);
    P.Prop("Hint", &TCustomAction::GetHint, &TCustomAction::SetHint);
    P.Prop("ImageIndex", &TCustomAction::GetImageIndex, &TCustomAction::SetImageIndex).Default(-1);
    P.Prop("ShortCut", &TCustomAction::GetShortCut, &TCustomAction::SetShortCut).Default(0);
    P.Prop("Visible", &TCustomAction::GetVisible, &TCustomAction::SetVisible).Default(true);
}

// Calls Fn for each link that is a TActionLink; plain basic links are passed over because they
// lack the property setters.
template <class F> void TCustomAction::ForEachLink(F&& Fn) {
    // A copy: a client may unlink itself while it takes the change.
    std::vector<TBasicActionLink*> Clients = FClients;
    for (TBasicActionLink* L : Clients)
        if (std::find(FClients.begin(), FClients.end(), L) != FClients.end())
            if (auto* AL = dynamic_cast<TActionLink*>(L)) Fn(AL);
}

bool TCustomAction::Execute() {
    if (Suspended()) return false;
    // Gives the update handlers the chance to enable or disable the action before FEnabled is
    // tested.
    Update();
    // With group index 0 a checked action toggles off again. With group index 2, say, an unchecked
    // action becomes checked but a checked one stays so, and executing it twice doesn't leave the
    // group empty.
    if (FEnabled && FAutoCheck && (!FChecked || FGroupIndex == 0)) SetChecked(!FChecked);
    // FEnabled is read again because handlers run by SetChecked may have changed it.
    return FEnabled && TContainedAction::Execute();
}

// Without a handler the hint is shown as it is; a handler may rewrite the text, or suppress it by
// clearing CanShow.
bool TCustomAction::DoHint(AnsiString& HintStr) {
    bool CanShow = true;
    if (OnHint) OnHint(HintStr, CanShow);
    return CanShow;
}

void TCustomAction::SetCaption(const AnsiString& Value) {
    if (Value == FCaption) return;
    // The property setters share this order. While the links take the new value the field still
    // holds the old one, and by the time Change runs the new one is in place.
    ForEachLink([&](TActionLink* L) { L->SetCaption(Value); });
    FCaption = Value;
    Change();
}

// Makes this the only checked action of its group in the list. It does nothing without a list, for
// group index 0 or below, or when this action is unchecked. The last condition also ends the
// recursion: each SetChecked(false) below comes back here and returns at once.
void TCustomAction::UncheckGroup() {
    TCustomActionList* List = GetActionList();
    if (!List || FGroupIndex <= 0 || !FChecked) return;
    // The count is read on each pass, because handlers run by SetChecked may remove actions from
    // the list.
    for (Integer I = 0; I < List->GetActionCount(); ++I) {
        auto* A = dynamic_cast<TCustomAction*>(List->GetAction(I));
        if (A && A != this && A->FGroupIndex == FGroupIndex) A->SetChecked(false);
    }
}

void TCustomAction::SetChecked(bool Value) {
    if (FChecking || Value == FChecked) return;
    // A client told to change its check mark may write it back to the action while FChecked is
    // still old, and would otherwise start the whole round again. Until this method returns,
    // further calls on the same action are dropped, also those made from OnChange.
    FChecking = true;
    ScopeGuard Reset([this] { FChecking = false; });
    ForEachLink([&](TActionLink* L) { L->SetChecked(Value); });
    FChecked = Value;
    // Must follow the assignment, as UncheckGroup acts only when FChecked is already true.
    UncheckGroup();
    Change();
}

void TCustomAction::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    ForEachLink([&](TActionLink* L) { L->SetEnabled(Value); });
    FEnabled = Value;
    Change();
}

void TCustomAction::SetVisible(bool Value) {
    if (Value == FVisible) return;
    ForEachLink([&](TActionLink* L) { L->SetVisible(Value); });
    FVisible = Value;
    Change();
}

void TCustomAction::SetHint(const AnsiString& Value) {
    if (Value == FHint) return;
    ForEachLink([&](TActionLink* L) { L->SetHint(Value); });
    FHint = Value;
    Change();
}

void TCustomAction::SetHelpContext(Integer Value) {
    if (Value == FHelpContext) return;
    ForEachLink([&](TActionLink* L) { L->SetHelpContext(Value); });
    FHelpContext = Value;
    Change();
}

void TCustomAction::SetHelpKeyword(const AnsiString& Value) {
    if (Value == FHelpKeyword) return;
    ForEachLink([&](TActionLink* L) { L->SetHelpKeyword(Value); });
    FHelpKeyword = Value;
    Change();
}

void TCustomAction::SetHelpType(THelpType Value) {
    if (Value == FHelpType) return;
    ForEachLink([&](TActionLink* L) { L->SetHelpType(Value); });
    FHelpType = Value;
    Change();
}

void TCustomAction::SetImageIndex(TImageIndex Value) {
    if (Value == FImageIndex) return;
    ForEachLink([&](TActionLink* L) { L->SetImageIndex(Value); });
    FImageIndex = Value;
    Change();
}

void TCustomAction::SetShortCut(TShortCut Value) {
    if (Value == FShortCut) return;
    ForEachLink([&](TActionLink* L) { L->SetShortCut(Value); });
    FShortCut = Value;
    Change();
}

void TCustomAction::SetGroupIndex(Integer Value) {
    if (Value == FGroupIndex) return;
    ForEachLink([&](TActionLink* L) { L->SetGroupIndex(Value); });
    FGroupIndex = Value;
    // A checked action that moves into a group wins: going from 0 to 2 unchecks the other actions
    // of group 2.
    UncheckGroup();
    Change();
}

void TCustomAction::SetAutoCheck(bool Value) {
    if (Value == FAutoCheck) return;
    ForEachLink([&](TActionLink* L) { L->SetAutoCheck(Value); });
    FAutoCheck = Value;
    Change();
}

TComponent* TCustomAction::GetImages() const {
    return GetActionList() ? GetActionList()->GetImages() : nullptr;
}

TAction::TAction(TComponent* AOwner) : TCustomAction(AOwner) {
    SetDisableIfNoHandler(true);
}

// ------------------------------------------------------------------ lists
TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}

// SetImages comes first and withdraws the free notification; if there were images, OnChange still
// fires here, while the actions are still in the list.
TCustomActionList::~TCustomActionList() {
    SetImages(nullptr);
    // The actions stay with their owner; they only leave the list.
    while (!FActions.empty())
        RemoveAction(FActions.back());
}

// Handled starts as false, so a list without a handler passes the action on to the next step of
// TContainedAction::Execute.
bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
    bool Handled = false;
    if (OnExecute) OnExecute(Action, Handled);
    return Handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
    // A suspended list updates nothing (and so leaves every action as it is).
    if (FState != asNormal) return true;
    bool Handled = false;
    if (OnUpdate) OnUpdate(Action, Handled);
    return Handled;
}

// Shortcut 0 means none and matches nothing, so actions without a shortcut are never run from
// here. True means the key was used up.
bool TCustomActionList::IsShortCut(TShortCut ShortCut) {
    if (ShortCut == 0 || FState == asSuspended) return false;
    std::vector<TContainedAction*> Actions = FActions;
    for (TContainedAction* A : Actions) {
        auto* CA = dynamic_cast<TCustomAction*>(A);
        if (!CA || CA->GetShortCut() != ShortCut) continue;
        // The first action with the shortcut answers for it; a disabled one
        // lets the key go on.
        return CA->Execute();
    }
    return false;
}

TContainedAction* TCustomActionList::GetAction(Integer Index) const {
    if (Index < 0 || Index >= GetActionCount()) throw EListError("List index out of bounds (%d)", {Index});
    return FActions[static_cast<std::size_t>(Index)];
}

Integer TCustomActionList::IndexOf(TContainedAction* Action) const {
    auto It = std::find(FActions.begin(), FActions.end(), Action);
    return It == FActions.end() ? -1 : static_cast<Integer>(It - FActions.begin());
}

// An action is in one list at a time, and adding it again to the same list changes nothing, so
// FActions holds neither duplicates nor nulls.
void TCustomActionList::AddAction(TContainedAction* Action) {
    if (!Action || Action->FActionList == this) return;
    if (Action->FActionList) Action->FActionList->RemoveAction(Action);
    FActions.push_back(Action);
    Action->FActionList = this;
    Action->FreeNotification(this);
}

// An action that is not in the list is ignored, so a second removal, such as one from Notification
// after the destructor's, does no harm.
void TCustomActionList::RemoveAction(TContainedAction* Action) {
    auto It = std::find(FActions.begin(), FActions.end(), Action);
    if (It == FActions.end()) return;
    FActions.erase(It);
    Action->FActionList = nullptr;
    Action->RemoveFreeNotification(this);
}

void TCustomActionList::SetImages(TComponent* Value) {
    if (Value == FImages) return;
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages) FImages->FreeNotification(this);
    Change();
}

// The former enabled values are not kept: after asSuspendedEnabled, a return to asNormal leaves
// the actions enabled until something sets them again.
void TCustomActionList::SetState(TActionListState Value) {
    if (Value == FState) return;
    FState = Value;
    // Suspended with enabled actions: every action shows as usable.
    if (FState == asSuspendedEnabled)
        for (TContainedAction* A : std::vector<TContainedAction*>(FActions))
            if (auto* CA = dynamic_cast<TCustomAction*>(A)) CA->SetEnabled(true);
}

void TCustomActionList::Change() {
    if (OnChange) OnChange(this);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) {
        // The image component is already being destroyed, so the pointer is simply dropped, and
        // listeners are told not to draw from it.
        FImages = nullptr;
        Change();
    }
    if (auto* A = dynamic_cast<TContainedAction*>(AComponent)) RemoveAction(A);
}

// Reports only the actions owned by Root. The loop walks FActions itself, so Proc must not add,
// remove or reorder actions.
void TCustomActionList::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (TContainedAction* A : FActions)
        if (A->Owner() == Root) Proc(A);
}

void TCustomActionList::SetChildOrder(TComponent* Child, Integer Order) {
    auto* A = dynamic_cast<TContainedAction*>(Child);
    auto It = std::find(FActions.begin(), FActions.end(), A);
    if (It == FActions.end()) return;
    FActions.erase(It);
    // The range is taken after the erase. With A, B, C and A moved to 9, two actions remain, 9
    // becomes 2 and the result is B, C, A; a negative order puts the action first.
    Order = std::clamp<Integer>(Order, 0, static_cast<Integer>(FActions.size()));
    FActions.insert(FActions.begin() + Order, A);
}

void TActionList::Published(TPublisher& P) {
    P.Prop("State", &TCustomActionList::GetState, &TCustomActionList::SetState).Default(asNormal);
}
