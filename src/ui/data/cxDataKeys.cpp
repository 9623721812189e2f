/*
 * Carries selection and expanded details across a data reload by remembering records by key value
 * instead of record number. TcxSaveObject drives it: Save collects the keys, and Restore finds the
 * records that now have them. Collect sorts its entries by key so that Apply can search them by
 * halves, and both must therefore use the same comparison. Detail entries own further save
 * objects, so the process repeats down through nested details.
 */
#include "ui/data/cxDataKeys.h"

#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxVariants.h"

#include <algorithm>

TcxKeys::TcxKeys(TcxCustomDataController* ADataController) : FDataController(ADataController) {
    // The key fields are read once here, so collecting and applying with one object build their
    // keys from the same fields.
    ADataController->GetKeyFields(FKeyFields);
}

Variant TcxKeys::KeyOf(Integer RecordIndex) {
    return FDataController->GetFieldsValues(RecordIndex, FKeyFields);
}

void TcxSelectedKeys::Collect() {
    FItems.clear();
    TcxCustomDataControllerInfo* Info = FDataController->GetDataControllerInfo();
    TcxDataSelection* S = Info->GetSelection();
    const Integer Count = FDataController->GetRecordCount();
    for (Integer I = 0; I < S->GetCount(); ++I) {
        const TcxDataSelectionInfo& Item = S->GetItem(I);
        // Entries of level -1, and those whose record number is out of range, get no key.
        if (Item.Level == -1 || Item.RecordIndex >= Count || Item.RecordIndex < 0) continue;
        // The position in the selection is kept with the key, because Apply writes the new record
        // number back to that same entry.
        FItems.push_back({KeyOf(Item.RecordIndex), I});
    }
    // Kept by the next rebuild, whatever the options say.
    Info->SaveExpanding(dcesExpanded | dcesSelected);
    // The stable sort keeps entries with equal keys in selection order, the order in which Apply
    // hands them out.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TcxSelectedKeyInfo& A, const TcxSelectedKeyInfo& B) {
                         return CompareVariants(A.Key, B.Key) < 0;
                     });
}

void TcxSelectedKeys::Apply() {
    TcxCustomDataControllerInfo* Info = FDataController->GetDataControllerInfo();
    TcxDataSelection* S = Info->GetSelection();
    if (S->GetCount() == 0) return;
    // Each saved entry is used at most once. If two selected entries share a key, the first record
    // with that key takes the first entry and the next record the second; a third such record
    // takes none.
    std::vector<bool> Used(FItems.size(), false);
    const Integer Count = FDataController->GetRecordCount();
    for (Integer R = 0; R < Count && !FItems.empty(); ++R) {
        const Variant Key = KeyOf(R);
        // The first entry, in key order, with an equal key still unused.
        auto It = std::lower_bound(
            FItems.begin(), FItems.end(), Key,
            [](const TcxSelectedKeyInfo& A, const Variant& K) { return CompareVariants(A.Key, K) < 0; });
        for (; It != FItems.end() && CompareVariants(It->Key, Key) == 0; ++It) {
            const std::size_t E = static_cast<std::size_t>(It - FItems.begin());
            if (Used[E]) continue;
            Used[E] = true;
            // The selection may have become shorter since Collect, so the saved position is
            // checked before it is used.
            if (It->Index < S->GetCount()) S->GetItem(It->Index).RecordIndex = R;
            break;
        }
    }
    // Keys that no record has any more mark their entries with -1 for the removal below.
    for (std::size_t E = 0; E < FItems.size(); ++E)
        if (!Used[E] && FItems[E].Index < S->GetCount()) S->GetItem(FItems[E].Index).RecordIndex = -1;
    // Deletion waits until all saved positions have been used, since it shifts later entries, and
    // runs backwards so that the indexes still to be visited stay valid. Entries of level -1 are
    // kept.
    for (Integer I = S->GetCount() - 1; I >= 0; --I)
        if (S->GetItem(I).Level != -1 && S->GetItem(I).RecordIndex == -1) S->Delete(I);
    Info->ExpandingChanged();
}

// Defined where TcxSaveObject is a complete type, which unique_ptr needs in order to delete the
// saved objects.
TcxDetailKeys::~TcxDetailKeys() = default;

void TcxDetailKeys::Collect() {
    FItems.clear();
    TcxCustomDataController* C = FDataController;
    for (Integer R = 0; R < C->GetRecordCount(); ++R) {
        // Collapsed records are not stored, so a record without an entry is simply left as it is
        // by Apply.
        if (!C->GetDetailExpanding(R)) continue;
        TcxDetailKeyInfo Info{KeyOf(R), C->GetDetailActiveRelationIndex(R),
                              std::make_unique<TcxSaveObject>()};
        if (C->IsDetailLinkObjectExist(R, Info.ActiveRelationIndex)) {
            // Expanded details of details are kept too.
            TcxCustomDataController* Detail = C->GetDetailDataController(R, Info.ActiveRelationIndex);
            // Only a detail controller of the same class as the master, or of a descendant, is
            // saved. Its Save collects its own details in turn, down to the level where nothing is
            // expanded.
            if (Detail && Detail->InheritsFrom(C->ClassType())) Info.SaveObject->Save(Detail);
        }
        FItems.push_back(std::move(Info));
    }
    std::stable_sort(FItems.begin(), FItems.end(), [](const TcxDetailKeyInfo& A, const TcxDetailKeyInfo& B) {
        return CompareVariants(A.Key, B.Key) < 0;
    });
}

void TcxDetailKeys::Apply() {
    TcxCustomDataController* C = FDataController;
    if (FItems.empty()) return;
    for (Integer R = 0; R < C->GetRecordCount(); ++R) {
        const Variant Key = KeyOf(R);
        auto It = std::lower_bound(
            FItems.begin(), FItems.end(), Key,
            [](const TcxDetailKeyInfo& A, const Variant& K) { return CompareVariants(A.Key, K) < 0; });
        // Unlike selected entries, a detail entry is not used up: every record with an equal key
        // is expanded from the first entry that matches.
        if (It == FItems.end() || CompareVariants(It->Key, Key) != 0) continue;
        C->ChangeDetailExpanding(R, true);
        // The relation is made active before the detail controller for that relation is fetched
        // and restored.
        C->ChangeDetailActiveRelationIndex(R, It->ActiveRelationIndex);
        if (!It->SaveObject) continue;
        TcxCustomDataController* Detail = C->GetDetailDataController(R, It->ActiveRelationIndex);
        if (Detail && Detail->InheritsFrom(C->ClassType())) It->SaveObject->Restore(Detail);
    }
}

void TcxSaveObject::Save(TcxCustomDataController* ADataController) {
    // When Save returns here, a new object holds no keys, and Restore then takes its path without
    // keys.
    if (ADataController->GetInDetailLink() || ADataController->IsDestroying() ||
        !ADataController->IsKeyNavigation())
        return;
    FDetailKeys = std::make_unique<TcxDetailKeys>(ADataController);
    FDetailKeys->Collect();
    FSelectedKeys = std::make_unique<TcxSelectedKeys>(ADataController);
    FSelectedKeys->Collect();
}

void TcxSaveObject::Restore(TcxCustomDataController* ADataController) {
    if (ADataController->GetInDetailLink()) return;
    // Save creates the two key objects together, details first, so testing FSelectedKeys also
    // covers FDetailKeys.
    if (ADataController->IsKeyNavigation() && FSelectedKeys) {
        FDetailKeys->Apply();
        FDetailKeys->Clear();
        FSelectedKeys->Apply();
        FSelectedKeys->Clear();
        return;
    }
    // Without keys no record can be found again, so the selection and the bookmark are only
    // checked against the present data.
    ADataController->GetDataControllerInfo()->CheckSelection();
    ADataController->CheckBookmark(-1);
}
