/*
 * Lets callbacks see a control's messages before and after its own window procedure. The registry
 * finds or creates one record per control; the record swaps in its WindowProc with the first entry
 * and puts the old procedure back when both chains are empty. When a control is removed, its
 * record leaves the registry and passes to the releaser, which frees it on a posted message
 * because a dispatch may still be running in it. TJvWindowHook sits on top and turns its two
 * events into registered callbacks. Shutdown frees the registry before the releaser.
 */
#include "support/JvWndProcHook.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"

#include <algorithm>

// One hooked control: two singly linked chains and, per running dispatch,
// the next entry of each chain. Entries are removed and added under running
// dispatches by moving those cursors, never by restarting a chain.
class TJvHookInfos : public TObject {
    K_CLASS(TJvHookInfos, TObject)
public:
    // Nothing is hooked yet; the first Add attaches.
    TJvHookInfos(TJvWndProcHook* Owner, TControl* AControl) : FOwner(Owner), FControl(AControl) {}
    ~TJvHookInfos() override;

    void Add(THookPhase Phase, const TJvControlHook& Hook);
    void Delete(THookPhase Phase, const TJvControlHook& Hook);
    void ControlDestroyed();
    TControl* GetControl() const { return FControl; }

private:
    struct TEntry {
        TJvControlHook Hook;
        TEntry* Next = nullptr;
    };
    // Holds the entries to run next, indexed by phase, not the one running now. The running entry
    // can therefore be deleted without harm to the walk.
    struct TCursor {
        TEntry* Next[2] = {nullptr, nullptr};
    };

    void Attach();
    void Detach();
    void WindowProc(TMessage& Msg);
    // Runs the chain from the cursor of the current depth; true when a
    // callback handled the message or the control went away.
    bool RunChain(THookPhase Phase, size_t Depth, TMessage& Msg);

    TJvWndProcHook* FOwner;
    TEntry* FFirst[2] = {nullptr, nullptr};
    TEntry* FLast[2] = {nullptr, nullptr};
    // One cursor per dispatch in progress, the innermost last: a callback that sends the same
    // control a message adds a second level.
    std::vector<TCursor> FStack;
    TControl* FControl;
    bool FControlDestroyed = false;
    // The procedure found at Attach. Detach leaves it set, so a dispatch whose callback removed
    // the last hook can still pass its message on.
    TWndMethod FOldWndProc;
    bool FHooked = false;
};

// FOwner is null once the control has been destroyed, as the registry may be gone before the
// releaser frees this record.
TJvHookInfos::~TJvHookInfos() {
    if (FOwner) FOwner->Remove(this);
    Detach();
    for (int P = 0; P < 2; ++P)
        while (TEntry* E = FFirst[P]) {
            FFirst[P] = E->Next;
            delete E;
        }
}

void TJvHookInfos::Attach() {
    if (FHooked || FControlDestroyed) return;
    FOldWndProc = FControl->GetWindowProc();
    FControl->SetWindowProc(TWndMethod(this, &TJvHookInfos::WindowProc));
    FHooked = true;
}

void TJvHookInfos::Detach() {
    if (!FHooked || FControlDestroyed) return;
    FControl->SetWindowProc(FOldWndProc);
    FHooked = false;
}

void TJvHookInfos::Add(THookPhase Phase, const TJvControlHook& Hook) {
    auto* E = new TEntry{Hook, nullptr};
    if (FLast[Phase])
        FLast[Phase]->Next = E;
    else
        FFirst[Phase] = E;
    FLast[Phase] = E;
    // A cursor at the end of this chain is pointed at the new entry, so a callback added by the
    // last running callback still gets the current message.
    for (TCursor& C : FStack)
        if (!C.Next[Phase]) C.Next[Phase] = E;
    Attach();
}

void TJvHookInfos::Delete(THookPhase Phase, const TJvControlHook& Hook) {
    TEntry* Prev = nullptr;
    TEntry* E = FFirst[Phase];
    while (E && !(E->Hook == Hook)) {
        Prev = E;
        E = E->Next;
    }
    if (!E) return;
    (Prev ? Prev->Next : FFirst[Phase]) = E->Next;
    if (FLast[Phase] == E) FLast[Phase] = Prev;
    // In a chain A, B, C with a cursor on B, deleting B moves the cursor to C. This must come
    // before the delete, which would leave the cursor dangling.
    for (TCursor& C : FStack)
        if (C.Next[Phase] == E) C.Next[Phase] = E->Next;
    delete E;
    if (!FFirst[hpBeforeMessage] && !FFirst[hpAfterMessage]) Detach();
}

// Runs from the registry's Notification. The record is not deleted here, since WindowProc may be
// further up the call stack and still needs FStack and FControlDestroyed.
void TJvHookInfos::ControlDestroyed() {
    if (FControlDestroyed) return;
    FControlDestroyed = true;
    // The control is going away: its window procedure is not put back.
    FOldWndProc = nullptr;
    if (FOwner) FOwner->Remove(this);
    FOwner = nullptr;
    TJvReleaser::Instance()->ReleaseLater(this);
}

bool TJvHookInfos::RunChain(THookPhase Phase, size_t Depth, TMessage& Msg) {
    while (TEntry* E = FStack[Depth].Next[Phase]) {
        // The cursor moves on before the call, so a callback that deletes its own entry or a later
        // one leaves it valid. FStack is indexed anew each time because a nested dispatch may
        // reallocate it.
        FStack[Depth].Next[Phase] = E->Next;
        // A copy: the callback may unregister itself.
        TJvControlHook Hook = E->Hook;
        if (Hook(Msg) || FControlDestroyed) return true;
    }
    return false;
}

// A before-callback that returns true ends the dispatch: neither the old procedure nor the after
// chain runs. The Result it set, or the 0 from the first line, is the answer.
void TJvHookInfos::WindowProc(TMessage& Msg) {
    Msg.Result = 0;
    const size_t Depth = FStack.size();
    FStack.push_back(TCursor{});
    // Pops the cursor on every way out, exceptions included, so the depth stays in step with the
    // running dispatches.
    ScopeGuard Pop([this] { FStack.pop_back(); });
    FStack[Depth].Next[hpBeforeMessage] = FFirst[hpBeforeMessage];
    if (RunChain(hpBeforeMessage, Depth, Msg)) return;
    if (FOldWndProc) FOldWndProc(Msg);
    // The old procedure may have destroyed the control, for instance while handling its own
    // closing; the after chain is then skipped.
    if (FControlDestroyed) return;
    // Loaded only now, so hooks added or removed by the before chain or by the old procedure are
    // taken into account.
    FStack[Depth].Next[hpAfterMessage] = FFirst[hpAfterMessage];
    RunChain(hpAfterMessage, Depth, Msg);
}

// --- the registry ---

TJvWndProcHook::TJvWndProcHook(TComponent* AOwner) : TComponent(AOwner) {}

TJvWndProcHook::~TJvWndProcHook() {
    // The record's destructor calls Remove, which shortens the list; without that the loop would
    // not end.
    while (!FHookInfos.empty()) {
        TJvHookInfos* I = FHookInfos.back();
        if (I->GetControl()) I->GetControl()->RemoveFreeNotification(this);
        delete I; // leaves the list
    }
}

TJvHookInfos* TJvWndProcHook::Find(TControl* AControl) const {
    for (TJvHookInfos* I : FHookInfos)
        if (I->GetControl() == AControl) return I;
    return nullptr;
}

void TJvWndProcHook::Remove(TJvHookInfos* Infos) {
    FHookInfos.erase(std::remove(FHookInfos.begin(), FHookInfos.end(), Infos), FHookInfos.end());
}

bool TJvWndProcHook::RegisterHook(TControl* AControl, const TJvControlHook& Hook, THookPhase Phase) {
    if (!AControl || AControl->IsDestroying() || !Hook) return false;
    TJvHookInfos* I = Find(AControl);
    if (!I) {
        I = new TJvHookInfos(this, AControl);
        FHookInfos.push_back(I);
        // Asked for once per record. The notice of removal is what leads to ControlDestroyed.
        AControl->FreeNotification(this);
    }
    I->Add(Phase, Hook);
    return true;
}

// The record stays registered even when its chains are empty, until the control or the registry
// goes. So true does not mean that a matching entry was found.
bool TJvWndProcHook::UnregisterHook(TControl* AControl, const TJvControlHook& Hook, THookPhase Phase) {
    if (!AControl || !Hook) return false;
    TJvHookInfos* I = Find(AControl);
    if (I) I->Delete(Phase, Hook);
    return I != nullptr;
}

void TJvWndProcHook::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    for (TJvHookInfos* I : FHookInfos)
        if (static_cast<TComponent*>(I->GetControl()) == AComponent) {
            I->ControlDestroyed();
            // ControlDestroyed has erased the record from the vector being walked, so the loop
            // must not go on.
            break;
        }
}

namespace {
TJvWndProcHook* GWndProcHook = nullptr;
TJvReleaser* GReleaser = nullptr;
} // namespace

TJvWndProcHook* GetWndProcHook() {
    if (!GWndProcHook) GWndProcHook = new TJvWndProcHook(nullptr);
    return GWndProcHook;
}

bool RegisterWndProcHook(TControl* AControl, const TJvControlHook& Hook, THookPhase Phase) {
    return GetWndProcHook()->RegisterHook(AControl, Hook, Phase);
}

bool UnregisterWndProcHook(TControl* AControl, const TJvControlHook& Hook, THookPhase Phase) {
    // Reads the global directly, so unregistering does not create a registry just to find nothing
    // in it.
    return GWndProcHook && GWndProcHook->UnregisterHook(AControl, Hook, Phase);
}

// Records already handed over wait in the releaser, whose destructor frees them without the
// message loop.
void FinalizeWndProcHooks() {
    if (GWndProcHook) GWndProcHook->Free();
    GWndProcHook = nullptr;
    if (GReleaser) GReleaser->Free();
    GReleaser = nullptr;
}

// --- the releaser ---

TJvReleaser::TJvReleaser() = default;

TJvReleaser::~TJvReleaser() {
    while (!FWaiting.empty()) {
        TObject* Obj = FWaiting.back();
        // Taken off the list before Free, so an object queued by that destructor is picked up by
        // the same loop.
        FWaiting.pop_back();
        Obj->Free();
    }
    if (FHandle) DeallocateHWnd(FHandle);
}

TJvReleaser* TJvReleaser::Instance() {
    if (!GReleaser) GReleaser = new TJvReleaser();
    return GReleaser;
}

bool TJvReleaser::IsWaiting(const TObject* Obj) const {
    return std::find(FWaiting.begin(), FWaiting.end(), Obj) != FWaiting.end();
}

void TJvReleaser::ReleaseLater(TObject* Obj) {
    // A second request for a waiting object is dropped, which keeps one list entry per object.
    if (!Obj || IsWaiting(Obj)) return;
    if (!FHandle) FHandle = AllocateHWnd(&TJvReleaser::WndProc);
    FWaiting.push_back(Obj);
    PostMessageA(FHandle, CM_RELEASE, reinterpret_cast<WPARAM>(Obj), 0);
}

LRESULT TJvReleaser::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    try {
        if (Msg == CM_RELEASE && GReleaser) {
            // Only an object that is still waiting: the id is looked up, never trusted.
            auto* Obj = reinterpret_cast<TObject*>(WParam);
            auto& W = GReleaser->FWaiting;
            auto It = std::find(W.begin(), W.end(), Obj);
            if (It != W.end()) {
                // Erased first: should Free lead to further messages, the object is no longer
                // found here.
                W.erase(It);
                Obj->Free();
            }
            return 0;
        }
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    } catch (...) {
        // Without an application handler the exception goes on to the caller; otherwise it is
        // reported and the message counts as done.
        if (!ApplicationHandleException) throw;
        ApplicationHandleException(nullptr);
        return 0;
    }
}

// --- the component ---

TJvWindowHook::TJvWindowHook(TComponent* AOwner) : TJvComponent(AOwner) {}

TJvWindowHook::~TJvWindowHook() {
    SetActive(false);
    SetControl(nullptr);
}

void TJvWindowHook::Published(TPublisher& P) {
    P.Prop("Active", &TJvWindowHook::GetActive, &TJvWindowHook::SetActive).Default(true);
    P.Prop("Control", &TJvWindowHook::GetControl, &TJvWindowHook::SetControl)
        .Stored(&TJvWindowHook::ControlIsStored);
    P.Prop("BeforeMessage", &TJvWindowHook::GetBeforeMessage, &TJvWindowHook::SetBeforeMessage);
    P.Prop("AfterMessage", &TJvWindowHook::GetAfterMessage, &TJvWindowHook::SetAfterMessage);
}

// True when the hooked control is the form that owns this component. That case is streamed as the
// IsForm flag, and ControlIsStored keeps the Control property out of the stream.
bool TJvWindowHook::IsFormControl() const {
    TComponent* Owner = dynamic_cast<TComponent*>(const_cast<TJvWindowHook*>(this)->GetOwner());
    return FControl && static_cast<TComponent*>(FControl) == Owner && dynamic_cast<TCustomForm*>(Owner);
}

void TJvWindowHook::DefineProperties(TFiler* Filer) {
    TJvComponent::DefineProperties(Filer);
    Filer->DefineProperty("IsForm", TReaderProc(this, &TJvWindowHook::ReadIsForm),
                          TWriterProc(this, &TJvWindowHook::WriteIsForm), IsFormControl());
}

void TJvWindowHook::ReadIsForm(TReader* Reader) {
    // False changes nothing; true looks the form up as the owner, so no reference by name is
    // needed.
    if (!Reader->ReadBoolean()) return;
    if (auto* F = dynamic_cast<TCustomForm*>(GetOwner())) SetControl(F);
}

void TJvWindowHook::WriteIsForm(TWriter* Writer) {
    Writer->WriteBoolean(IsFormControl());
}

bool TJvWindowHook::FireBeforeMessage(TMessage& Msg) {
    bool Handled = false;
    if (FBeforeMessage) FBeforeMessage(this, Msg, Handled);
    return Handled;
}

bool TJvWindowHook::FireAfterMessage(TMessage& Msg) {
    bool Handled = false;
    if (FAfterMessage) FAfterMessage(this, Msg, Handled);
    return Handled;
}

void TJvWindowHook::Hook(THookPhase Phase, bool On) {
    // Built afresh on each call. Unregistering finds the entry by comparison, so both directions
    // must name the same object and method.
    TJvControlHook Callback = Phase == hpBeforeMessage
                                  ? TJvControlHook(this, &TJvWindowHook::FireBeforeMessage)
                                  : TJvControlHook(this, &TJvWindowHook::FireAfterMessage);
    if (On)
        RegisterWndProcHook(FControl, Callback, Phase);
    else
        UnregisterWndProcHook(FControl, Callback, Phase);
}

void TJvWindowHook::SetActive(bool Value) {
    if (Value == FActive) return;
    // At design time only the flag changes and no control is hooked.
    if (!IsDesigning()) {
        if (FAfterMessage) Hook(hpAfterMessage, Value);
        if (FBeforeMessage) Hook(hpBeforeMessage, Value);
    }
    FActive = Value;
}

void TJvWindowHook::SetBeforeMessage(const TJvHookMessageEvent& Value) {
    // Registers or unregisters only when a handler appears or disappears. Swapping one handler for
    // another needs no new hook, since FireBeforeMessage reads the field at each message.
    if (FActive && !IsDesigning() && static_cast<bool>(FBeforeMessage) != static_cast<bool>(Value))
        Hook(hpBeforeMessage, static_cast<bool>(Value));
    FBeforeMessage = Value;
}

void TJvWindowHook::SetAfterMessage(const TJvHookMessageEvent& Value) {
    if (FActive && !IsDesigning() && static_cast<bool>(FAfterMessage) != static_cast<bool>(Value))
        Hook(hpAfterMessage, static_cast<bool>(Value));
    FAfterMessage = Value;
}

void TJvWindowHook::SetControl(TControl* Value) {
    if (Value == FControl) return;
    const bool WasActive = FActive;
    // Unhooks from the old control while FControl still points to it. Turning Active on again
    // below registers whatever handlers are set, so handlers assigned before the control are
    // hooked as well.
    SetActive(false);
    if (FControl) FControl->RemoveFreeNotification(this);
    // A control already being destroyed is not taken: the component ends up without a control and
    // with Active false.
    if (Value && Value->IsDestroying()) {
        FControl = nullptr;
        return;
    }
    FControl = Value;
    if (FControl) FControl->FreeNotification(this);
    SetActive(WasActive);
}

void TJvWindowHook::Notification(TComponent* AComponent, TOperation Operation) {
    TJvComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    TComponent* Owner = dynamic_cast<TComponent*>(GetOwner());
    // The control may be half destroyed: it is not touched again. Its hooks
    // went with its record.
    if (FControl && AComponent == static_cast<TComponent*>(FControl))
        FControl = nullptr;
    else if (!Owner || AComponent == Owner)
        SetControl(nullptr);
}
