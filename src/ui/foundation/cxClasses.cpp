/*
 * Keeps designer-only links between components in step, frees the items of an owning list, and
 * looks up message texts with a process-wide replacement table in front of the program's
 * resources. A component collects its links through the virtual GetFakeComponentLinks and stores
 * them in three slots, each guarded by a free notification that empties the slot when its target
 * goes away. Replacement texts are keyed by the address of the resource record, so a text set for
 * one record affects later loads of that same record.
 */
#include "ui/foundation/cxClasses.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/WinDefs.h"

#include <map>

void TcxComponent::Published(TPublisher& P) {
    P.Prop("FakeComponentLink1", &TcxComponent::GetLink1, &TcxComponent::SetLink1);
    P.Prop("FakeComponentLink2", &TcxComponent::GetLink2, &TcxComponent::SetLink2);
    P.Prop("FakeComponentLink3", &TcxComponent::GetLink3, &TcxComponent::SetLink3);
}

void TcxComponent::Loaded() {
    TComponent::Loaded();
    UpdateFakeComponentLinks();
}

void TcxComponent::BeforeDestruction() {
    // The flag goes up before the inherited call, so code run from there already sees
    // IsDestroying() and UpdateFakeComponentLinks does nothing.
    if (!IsDestroying()) SetComponentStateFlag(csDestroying, true);
    TComponent::BeforeDestruction();
}

void TcxComponent::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove)
        for (TComponent*& Link : FFakeComponentLinks)
            if (Link == AComponent) Link = nullptr;
}

// Works only at design time for a living component with an owner. Slots beyond the collected list
// are emptied: with one entry, slot 0 takes it and slots 1 and 2 become null.
void TcxComponent::UpdateFakeComponentLinks() {
    if (!IsDesigning() || IsDestroying() || !Owner()) return;
    TList List;
    GetFakeComponentLinks(&List);
    for (Integer I = 0; I < GetFakeComponentLinkCount(); ++I)
        SetFakeComponentLink(I, I < List.GetCount() ? static_cast<TComponent*>(List.Get(I)) : nullptr);
}

void TcxComponent::SetFakeComponentLink(Integer Index, TComponent* Value) {
    TComponent*& Link = FFakeComponentLinks[Index];
    if (Link == Value) return;
    // The old target's notification is withdrawn while Link still points to it.
    if (Link) Link->RemoveFreeNotification(this);
    Link = Value;
    if (Link) Link->FreeNotification(this);
}

TcxObjectList::~TcxObjectList() {
    FreeAllItems();
}

void TcxObjectList::FreeAllItems() {
    for (Integer I = 0; I < GetCount(); ++I) {
        TObject* Item = GetItem(I);
        if (Item) Item->Free();
    }
    // The qualified call matters: Clear is overridden to call FreeAllItems, so a virtual call
    // would recurse without end.
    TList::Clear();
}

Integer MakeSize(Integer A, Integer B, TSize& Result) {
    Result.cx = A;
    Result.cy = B;
    return A;
}

Integer MakeSize(Integer A, Integer B, TPoint& Result) {
    Result.x = A;
    Result.y = B;
    return A;
}

namespace {
std::map<PResStringRec, AnsiString>& Replacements() {
    // A local static is built on first use, so the table exists even when another unit's static
    // initializer asks for a text.
    static std::map<PResStringRec, AnsiString> Table;
    return Table;
}
} // namespace

AnsiString LoadLibraryResourceString(PResStringRec ResStringRec) {
    auto& Table = Replacements();
    auto It = Table.find(ResStringRec);
    if (It != Table.end()) return It->second;
    return LoadResString(ResStringRec);
}

void cxSetResourceStringReplacement(PResStringRec ResStringRec, const AnsiString& Text) {
    Replacements()[ResStringRec] = Text;
}

void cxClearResourceStringReplacements() {
    Replacements().clear();
}

void AddFreeNotificationIfAssigned(TComponent* Receiver, TComponent* Component) {
    if (Component) Component->FreeNotification(Receiver);
}

void RemoveFreeNotificationIfAssigned(TComponent* Receiver, TComponent* Component) {
    if (Component) Component->RemoveFreeNotification(Receiver);
}

bool IsComponentLoading(TComponent* Component) {
    return Component && Component->IsLoading();
}

bool StringsEqual(const AnsiString& S1, const AnsiString& S2, bool CaseSensitive) {
    if (CaseSensitive) return AnsiCompareStr(S1, S2) == 0;
    return AnsiUpperCase(S1) == AnsiUpperCase(S2);
}

void TcxFreeNotificator::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && OnFreeNotification) OnFreeNotification(this, AComponent);
}
