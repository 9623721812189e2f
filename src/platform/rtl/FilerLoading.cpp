#include "platform/rtl/Filer.h"

#include <algorithm>
#include <exception>

// --- TLoadingScope -------------------------------------------------------------------------

// Sits among the root's components while the construction runs: the root
// passes every insertion on to it, and it marks the newcomer as loading.
class TLoadingScope::TWatcher : public TComponent {
    K_CLASS(TWatcher, TComponent)
public:
    using TComponent::TComponent;
    ~TWatcher() override {
        if (Scope) Scope->FWatcher = nullptr;
    }
    std::vector<TComponent*>* Loaded = nullptr;
    TLoadingScope* Scope = nullptr;
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (!Loaded || AComponent == this) return;
        if (Operation == opInsert) {
            if (std::find(Loaded->begin(), Loaded->end(), AComponent) == Loaded->end()) {
                AComponent->SetComponentStateFlag(csLoading, true);
                Loaded->push_back(AComponent);
                // Its destruction must reach this list too (owned elsewhere).
                AComponent->FreeNotification(this);
            }
        } else if (Operation == opRemove)
            Loaded->erase(std::remove(Loaded->begin(), Loaded->end(), AComponent), Loaded->end());
    }
};

TLoadingScope::TLoadingScope(TComponent* Root) : FRoot(Root), FUncaught(std::uncaught_exceptions()) {
    FLoaded.push_back(Root);
    Root->SetComponentStateFlag(csLoading, true);
    FWatcher = new TWatcher(nullptr);
    FWatcher->Loaded = &FLoaded;
    FWatcher->Scope = this;
    Root->InsertComponent(FWatcher);
}

TLoadingScope::~TLoadingScope() {
    if (FDone) return;
    if (std::uncaught_exceptions() > FUncaught)
        Cancel();
    else {
        try {
            Finish();
        } catch (...) {
            // A destructor must not throw; Finish has ended the loading.
        }
    }
}

void TLoadingScope::Collect(TComponent* C) {
    // Components created under other owners of the tree were not seen
    // being inserted; they join the protocol now.
    for (Integer I = 0; I < C->GetComponentCount(); ++I) {
        TComponent* Child = C->GetComponent(I);
        if (Child == FWatcher) continue;
        if (std::find(FLoaded.begin(), FLoaded.end(), Child) != FLoaded.end()) {
            Collect(Child);
            continue;
        }
        Child->SetComponentStateFlag(csLoading, true);
        FLoaded.push_back(Child);
        Collect(Child);
    }
}

void TLoadingScope::DropWatcher() {
    if (!FWatcher) return;
    FWatcher->Loaded = nullptr;
    FWatcher->Scope = nullptr;
    TWatcher* W = FWatcher;
    FWatcher = nullptr;
    W->Free();
}

void TLoadingScope::Cancel() {
    if (FDone) return;
    FDone = true;
    DropWatcher();
    for (TComponent* C : FLoaded)
        C->SetComponentStateFlag(csLoading, false);
    FLoaded.clear();
}

void TLoadingScope::Finish() {
    if (FDone) return;
    FDone = true;
    // Gone before anything runs: Loaded sees the tree as it was built.
    DropWatcher();
    if (!FLoaded.empty() && FLoaded.front() == FRoot) Collect(FRoot);
    std::exception_ptr First;
    for (TComponent* C : FLoaded) {
        try {
            C->Loaded();
        } catch (...) {
            if (!First) First = std::current_exception();
            C->SetComponentStateFlag(csLoading, false);
        }
    }
    FLoaded.clear();
    if (First) std::rethrow_exception(First);
}

void ConstructLoaded(TComponent* Root, const std::function<void()>& Build) {
    // An error from Build leaves through the scope, which cancels the loading.
    TLoadingScope Scope(Root);
    Build();
    Scope.Finish();
}
