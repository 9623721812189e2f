// Master-detail over data sets: the clones of one detail level share the
// pattern's detail data set. A clone positions it on its master's key
// values (locating in a data set ordered by the detail keys, or re-opening a
// parameterised query in SQL mode) and becomes the current detail, the one
// whose rows the data set shows.
#include "ui/data/cxDBDataController.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDBAdapters.h"
#include "ui/data/cxDBDataProvider.h"
#include "ui/data/cxDBDataRelations.h"
#include "ui/data/cxGuards.h"
#include "ui/data/cxVariants.h"

const TResStringRec cxSDBDetailFilterControllerNotFound = {0, "cxSDBDetailFilterControllerNotFound",
                                                           "DetailFilterController not found"};

// --- mode controller ------------------------------------------------------------

void TcxDBDataModeController::DoDetailFirst(const AnsiString& ANames, const Variant& AValues,
                                            bool& AReopened) {
    // Cleared before the event runs, so a handler that never touches the flag reports that nothing
    // was re-opened. An assigned handler replaces the adapter entirely, and the adapter lookup,
    // which can raise, is then not reached.
    AReopened = false;
    TDataSet* DS = FDataController->GetDataSet();
    if (OnDetailFirst) {
        OnDetailFirst(this, DS, ANames, AValues, AReopened);
        return;
    }
    FDataController->GetDetailFilterAdapter()->DetailFirst(DS, ANames, AValues, FDetailInSQLMode, AReopened);
}

// True makes RefreshDetailQuery leave the data set as it is, so a handler that answers true for
// outdated key values keeps the old rows in place.
bool TcxDBDataModeController::DoDetailIsCurrentQuery(const AnsiString& ANames, const Variant& AValues) {
    TDataSet* DS = FDataController->GetDataSet();
    if (OnDetailIsCurrentQuery) return OnDetailIsCurrentQuery(this, DS, ANames, AValues);
    return FDataController->GetDetailFilterAdapter()->IsCurrentQuery(DS, ANames, AValues);
}

// --- controller -----------------------------------------------------------------

TcxDBProviderDetailFilterAdapter* TcxDBDataController::GetDetailFilterAdapter() {
    auto* A =
        dynamic_cast<TcxDBProviderDetailFilterAdapter*>(cxGetDetailFilterAdapters()->FindFor(GetDataSet()));
    // Raised both when no adapter is registered for the data set and when the one found is of
    // another type, so callers can use the result without a null check.
    if (!A) throw EcxInvalidDataControllerOperation(LoadResString(&cxSDBDetailFilterControllerNotFound));
    return A;
}

// An empty result means no positioning. With detail keys "OrderId" and no master keys it is empty,
// and then GetDataSetDetailKeyValues gives an unassigned value, IsDataSetOfOtherMaster answers
// false and SyncMasterPos returns its own controller.
AnsiString TcxDBDataController::GetDetailKeyFieldNamesForPositioning() const {
    return FMasterKeyFieldNames.empty() ? AnsiString() : FDetailKeyFieldNames;
}

Variant TcxDBDataController::GetDataSetDetailKeyValues() {
    TDataSet* DS = GetDataSet();
    const AnsiString Names = GetDetailKeyFieldNamesForPositioning();
    if (!DS || Names.empty()) return Variant();
    return DS->GetFieldValues(Names);
}

// Unknown master values count as no mismatch. With master values of 7, a data set standing on
// detail key 9 gives true and one standing on 7 gives false.
bool TcxDBDataController::IsDataSetOfOtherMaster() {
    if (VarIsEmpty(FMasterKeyValues) || GetDetailKeyFieldNamesForPositioning().empty()) return false;
    return !VariantsEqual(GetDataSetDetailKeyValues(), FMasterKeyValues);
}

void TcxDBDataController::SetDetailKeyFieldNames(const AnsiString& Value) {
    if (FDetailKeyFieldNames == Value) return;
    FDetailKeyFieldNames = Value;
    UpdateRelationKeyFields();
}

void TcxDBDataController::SetMasterKeyFieldNames(const AnsiString& Value) {
    if (FMasterKeyFieldNames == Value) return;
    FMasterKeyFieldNames = Value;
    UpdateRelationKeyFields();
}

void TcxDBDataController::UpdateRelationKeyFields() {
    auto* R = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation());
    // Nothing is rebound without a data-set relation, or when either side is in detail mode 2, the
    // mode RefreshDetailQuery requires.
    if (!R || R->GetDataController()->GetDetailMode() == 2 || GetDetailMode() == 2) return;
    // The master's clones showed the old keys' rows; the master's structure
    // change rebinds its key field to the new names.
    R->GetRelationList()->Changed();
}

TcxCustomDataRelation* TcxDBDataController::CreateRelation(TcxCustomDataRelationList* AList, TObject* AItem) {
    return new TcxDBDataRelation(AList, AItem);
}

// Each relation rebinds its master key field only after the base class has handled the change.
// During destruction the relations are left alone.
void TcxDBDataController::DoStructureChanged() {
    TcxCustomDataController::DoStructureChanged();
    if (IsDestroying()) return;
    for (Integer I = 0; I < GetRelations()->GetCount(); ++I)
        if (auto* R = dynamic_cast<TcxDBDataRelation*>(GetRelations()->GetItem(I))) R->UpdateMasterKeyField();
}

void TcxDBDataController::SetMasterRelation(TcxCustomDataRelation* Relation, Integer MasterRecordIndex) {
    BeginUpdate();
    // The update stays open until both the key values and the relation are set, on every way out
    // of the method.
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    auto* R = dynamic_cast<TcxDBDataRelation*>(Relation);
    // The key values come first, so that the one load the relation causes
    // already shows this master's rows.
    FMasterKeyValues = (R && MasterRecordIndex != -1) ? R->GetMasterKeyValue(MasterRecordIndex) : Variant();
    TcxCustomDataController::SetMasterRelation(Relation, MasterRecordIndex);
    // Attached to no particular record, the controller has no key values to show, but the relation
    // still needs its key field bound. This follows the base call, which sets up the relation.
    if (R && MasterRecordIndex == -1) R->UpdateMasterKeyField();
}

bool TcxDBDataController::CanFocusOtherRecord() {
    // While MakeCurrentDetail drops the focus the answer is yes at once, so no pending edit is
    // posted from here on either controller.
    if (FDetailClearing) return true;
    auto* R = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation());
    if (!R) return true;
    TcxCustomDataController* Master = R->GetDataController();
    // The question climbs the whole chain, since a master may itself be a detail. One refusal
    // above stops it before this level posts anything.
    if (!Master->CanFocusOtherRecord()) return false;
    // Posting either pending edit may free either controller.
    TcxDataListenerLink SelfLink(this);
    TcxDataListenerLink MasterLink(Master);
    AddListenerLink(&SelfLink);
    Master->AddListenerLink(&MasterLink);
    // Declared after both links, so it runs before they go out of scope. An empty Ref means that
    // controller is gone and must not be touched, not even to remove the link.
    ScopeGuard Remove([this, Master, &SelfLink, &MasterLink] {
        if (SelfLink.Ref) RemoveListenerLink(&SelfLink);
        if (MasterLink.Ref) Master->RemoveListenerLink(&MasterLink);
    });
    Master->CheckBrowseMode();
    if (SelfLink.Ref) CheckBrowseMode();
    // If either controller was freed by the posting, the focus change must not go on.
    return SelfLink.Ref && MasterLink.Ref;
}

void TcxDBDataController::MakeCurrentDetail() {
    TcxDBDataProvider* P = GetDBProvider();
    if (P->GetIsCurrentDetail()) return;
    TcxCustomDataRelation* R = GetMasterRelation();
    auto Clear = [](TcxCustomDataController* C) {
        auto* D = dynamic_cast<TcxDBDataController*>(C);
        if (!D) return;
        // Read before the mark is cleared, so that only a detail that really held it reports the
        // loss.
        const bool Had = D->GetDBProvider()->GetIsCurrentDetail();
        D->GetDBProvider()->SetIsCurrentDetail(false);
        D->FDetailClearing = true;
        ScopeGuard Reset([D] { D->FDetailClearing = false; });
        if (D->GetFocusedRowIndex() != -1) D->ChangeFocusedRowIndex(-1);
        if (Had) D->DoCurrentDetailChanged(false);
    };
    if (R) R->GetDataController()->ForEachDetailController(R, Clear);
    // Covers a controller without a master relation. If the walk above already reached this one,
    // the second pass finds no mark and reports nothing again.
    Clear(this);
    // Set only after the other details have lost theirs, so two clones of one relation don't hold
    // the mark together.
    P->SetIsCurrentDetail(true);
    DoCurrentDetailChanged(true);
}

void TcxDBDataController::SyncDetailToMaster() {
    if (GetDataModeController()->GetSyncDetails()) RefreshDetailQuery();
}

void TcxDBDataController::RefreshDetailQuery() {
    if (!GetDataModeController()->GetDetailInSQLMode() || GetDetailMode() != 2) return;
    const AnsiString Names = GetDetailKeyFieldNamesForPositioning();
    if (GetDataModeController()->DoDetailIsCurrentQuery(Names, FMasterKeyValues)) return;
    TcxDBDataProvider* P = GetDBProvider();
    P->LockNotify();
    ScopeGuard Unlock([P] { P->UnlockNotify(); });
    // Up while the provider moves to the first record, and readable through GetDetailFirst. The
    // guards unwind in reverse order, so it is down again before notifications are unlocked.
    FDetailFirst = true;
    ScopeGuard Clear([this] { FDetailFirst = false; });
    P->First();
    P->SavePos();
    P->RestorePos();
    P->SetCurrentRecordIndex(0);
}

// One level that is out of sync mode, lacks key navigation or is editing blocks the whole chain: a
// detail two levels down cannot move its master while the topmost controller is being edited.
bool TcxDBDataController::CanMasterFollow() {
    for (TcxDBDataController* C = this; C;) {
        if (!C->GetDBProvider()->IsSyncMode() || !C->IsKeyNavigation() || C->IsEditing()) return false;
        auto* R = dynamic_cast<TcxDBDataRelation*>(C->GetMasterRelation());
        C = R ? dynamic_cast<TcxDBDataController*>(R->GetDataController()) : nullptr;
    }
    return true;
}

// Works from the top down by recursion. If the detail data set moved to key 9 while the master
// stands on 7, the master data set is located on 9, the master's own masters are synchronised, and
// the focused master record is expanded on this relation. Its detail controller is returned;
// whenever a step cannot be done, the result is this controller.
TcxDBDataController* TcxDBDataController::SyncMasterPos() {
    auto* R = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation());
    auto* Master = R ? dynamic_cast<TcxDBDataController*>(R->GetDataController()) : nullptr;
    if (!Master || GetDetailKeyFieldNamesForPositioning().empty()) return this;
    FSyncingMasterPos = true;
    ScopeGuard Done([this] { FSyncingMasterPos = false; });
    TDataSet* MasterDS = Master->GetDataSet();
    // When one of these conditions fails, the master data set stays where it is and the steps
    // below use the record the master has focused.
    if (GetDBProvider()->IsSyncMode() && Master->CanMasterFollow() && !Master->GetInDetailLink() &&
        MasterDS) {
        Master->FInMasterSync = true;
        ScopeGuard Clear([Master] { Master->FInMasterSync = false; });
        const Variant DetailValue = GetDataSetDetailKeyValues();
        if (!VariantsEqual(DetailValue, MasterDS->GetFieldValues(FMasterKeyFieldNames))) {
            TcxDBDataProvider* MP = Master->GetDBProvider();
            MP->BeginLocate();
            ScopeGuard End([MP] { MP->EndLocate(); });
            if (!MasterDS->Locate(FMasterKeyFieldNames, DetailValue, {})) return this;
        }
    }
    // A master that is itself a detail may answer with another clone, so the record and its
    // expansion are taken from the returned controller, not from Master.
    TcxDBDataController* Owner = Master->SyncMasterPos();
    const Integer Record = Owner->GetFocusedRecordIndex();
    if (Record < 0) return this;
    Owner->ChangeDetailExpanding(Record, true);
    // Expanding can be refused, so the state is read back before a detail is asked for.
    if (!Owner->GetDetailExpanding(Record)) return this;
    Owner->ChangeDetailActiveRelationIndex(Record, R->GetIndex());
    auto* Detail = dynamic_cast<TcxDBDataController*>(Owner->GetDetailDataController(Record, R->GetIndex()));
    return Detail ? Detail : this;
}

// --- provider ---------------------------------------------------------------------

bool TcxDBDataProvider::IsDetailPositionOwner() {
    TcxDBDataController* C = GetDBDataController();
    // Here the current-detail mark alone decides; the checks below apply only in sync mode outside
    // SQL mode.
    if (C->GetDataModeController()->GetDetailInSQLMode() || !IsSyncMode()) return FIsCurrentDetail;
    // The order sets the priority: this provider's own edit start wins, then another's on the same
    // data set refuses, and only then does an append of its own count.
    if (FInCanInitEditing) return true;
    TDataSet* DS = GetDataSet();
    for (TcxDBDataProvider* P : Providers())
        if (P != this && P->GetDataSet() == DS && P->FInCanInitEditing) return false;
    if (FInAppend) return true;
    bool OtherAppending = false;
    for (TcxDBDataProvider* P : Providers())
        if (P != this && P->GetDataSet() == DS && P->FInAppend) OtherAppending = true;
    // While another provider appends to the shared data set, even a focused detail is refused
    // unless its new item row is focused and it is inserting. The same test applies to a detail
    // with neither a focused row nor the mark.
    if ((C->GetFocusedRowIndex() == -1 && !FIsCurrentDetail) || OtherAppending)
        return C->GetNewItemRowFocused() && IsInserting();
    return true;
}
