/*
 * Pairs editors with the properties they serve in one vector, searched from the front, with
 * properties matched by address alone. A request that finds no match builds an editor and appends
 * it, so the next request with the same key gets it back. Removal and destruction free the editors
 * but leave the properties alone.
 */
#include "ui/editframework/cxInplaceEditList.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/editframework/cxEdit.h"

#include <memory>

TcxInplaceEditList::~TcxInplaceEditList() {
    RemoveAllEdits();
}

TcxCustomEdit* TcxInplaceEditList::CreateEdit(TcxCustomEditProperties* AProperties) {
    TcxCustomEdit* E = TcxCustomEdit::CreateInplace(AProperties->GetContainerClass(), nullptr);
    E->SetVisible(false);
    return E;
}

TcxCustomEdit* TcxInplaceEditList::FindEdit(TcxCustomEditProperties* AProperties) const {
    for (const TItem& I : FItems)
        if (I.Properties == AProperties) return I.Edit;
    return nullptr;
}

TcxCustomEdit* TcxInplaceEditList::GetEdit(TcxCustomEditProperties* AProperties) {
    TcxCustomEdit* E = FindEdit(AProperties);
    if (!E) {
        E = CreateEdit(AProperties);
        FItems.push_back(TItem{E, AProperties});
    }
    E->LockChangeEvents(true, true);
    ScopeGuard Unlock([E] { E->LockChangeEvents(false, false); });
    // An editor that has a repository item keeps that item's properties. For the others the
    // assignment is repeated on every request, also when the editor was found.
    if (!E->GetRepositoryItem()) E->SetProperties(AProperties);
    return E;
}

TcxCustomEdit*
TcxInplaceEditList::GetEditByPropertiesClass(const TcxCustomEditPropertiesMeta* APropertiesClass) {
    for (const TItem& I : FItems)
        if (I.Edit->GetActiveProperties()->ClassType() == APropertiesClass) return I.Edit;
    // The probe lives only to tell which editor class suits these properties; the entry is then
    // keyed by the new editor's own active properties.
    std::unique_ptr<TcxCustomEditProperties> Probe(APropertiesClass->Create(nullptr));
    TcxCustomEdit* E = TcxCustomEdit::CreateInplace(Probe->GetContainerClass(), nullptr);
    FItems.push_back(TItem{E, E->GetActiveProperties()});
    return E;
}

void TcxInplaceEditList::RemoveEdit(TcxCustomEditProperties* AProperties) {
    for (auto It = FItems.begin(); It != FItems.end(); ++It)
        if (It->Properties == AProperties) {
            TcxCustomEdit* E = It->Edit;
            // The entry goes before the editor is freed, so the list never holds a dead pointer.
            FItems.erase(It);
            E->Free();
            return;
        }
}

void TcxInplaceEditList::RemoveAllEdits() {
    while (!FItems.empty())
        RemoveEdit(FItems.back().Properties);
}
