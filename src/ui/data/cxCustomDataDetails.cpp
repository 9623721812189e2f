// Master-detail state of a controller: relations, the detail object of each
// master record and the link objects its owner creates for expanded details.
#include "ui/data/cxCustomData.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataRelations.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxGuards.h"

#include <algorithm>
#include <cstdint>

// Keeps the detail side of each master record in a small object whose address is stored as an
// integer in a storage cell. CheckDetailObject creates, resizes or discards that object to match
// the pattern controller's relations, and much of the other code goes through it.
// GetDetailLinkObject fills the per-relation slots on demand with link objects that lead to detail
// controllers (clones). A clone points back through FMasterRelation and FMasterRecordIndex, so
// inserting, deleting or clearing master records has to keep both ends in step. FRelations is
// created on first request here; code that merely looks tests the field directly and so leaves it
// unset.
TcxCustomDataRelationList* TcxCustomDataController::GetRelations() {
    if (!FRelations) FRelations = std::make_unique<TcxCustomDataRelationList>(this);
    return FRelations.get();
}

TcxCustomDataRelation* TcxCustomDataController::CreateRelation(TcxCustomDataRelationList* AList,
                                                               TObject* AItem) {
    return new TcxCustomDataRelation(AList, AItem);
}

// --- per-record detail objects -------------------------------------------------

TcxDetailObject* TcxCustomDataController::GetDetailObject(Integer RecordIndex) {
    TcxCustomDataField* F = FRelations ? FRelations->GetDetailObjectField() : nullptr;
    // Without a bound detail object field there is no cell to read, so the record counts as having
    // no detail object. The same test in SetDetailObject turns a write into a no-op.
    if (!F || !F->GetValueDef()) return nullptr;
    const Variant V = FDataStorage->GetValue(RecordIndex, F->GetValueDef());
    // Null is a cell that was not written yet. A cell cleared by SetDetailObject holds 0 instead,
    // which the cast below turns into nullptr as well.
    if (VarIsNull(V)) return nullptr;
    return reinterpret_cast<TcxDetailObject*>(static_cast<std::intptr_t>(V.AsInt64()));
}

void TcxCustomDataController::SetDetailObject(Integer RecordIndex, TcxDetailObject* Value) {
    TcxCustomDataField* F = FRelations ? FRelations->GetDetailObjectField() : nullptr;
    if (!F || !F->GetValueDef()) return;
    // The cell holds the bare address, so overwriting it frees nothing. Callers that drop a detail
    // object must call Free on it themselves.
    FDataStorage->SetValue(RecordIndex, F->GetValueDef(),
                           Variant(static_cast<long long>(reinterpret_cast<std::intptr_t>(Value))));
}

bool TcxCustomDataController::HasPatternDetailControllers() {
    // The question is put to the pattern because a clone has a relation list of its own, while
    // detail controllers are registered with the pattern's relations by SetMasterRelation.
    TcxCustomDataController* Pattern = GetPatternDataController();
    if (!Pattern->FRelations) return false;
    for (Integer I = 0; I < Pattern->FRelations->GetCount(); ++I)
        if (Pattern->FRelations->GetItem(I)->GetDetailDataController()) return true;
    return false;
}

// Brings the record's detail object in line with the current relations and returns it, or nullptr
// when there is nothing to show. It can create or free the object, so a pointer obtained earlier
// from GetDetailObject may be stale after this call.
TcxDetailObject* TcxCustomDataController::CheckDetailObject(Integer RecordIndex) {
    CheckRecordRange(RecordIndex);
    TcxDetailObject* D = GetDetailObject(RecordIndex);
    if (!HasPatternDetailControllers()) {
        if (D) {
            // Clones are detached while the link objects that lead to them still exist. Detaching
            // sets their master index to -1, which makes a later ForgetMasterLink in the clone
            // return early.
            for (auto& Info : D->LinkObjects)
                if (Info && Info->LinkObject)
                    if (TcxCustomDataController* Clone =
                            GetDetailDataControllerByLinkObject(Info->LinkObject))
                        Clone->SetMasterRelation(nullptr, -1);
            // The cell is cleared before the object is freed, so that code running during Free
            // does not find a dangling address.
            SetDetailObject(RecordIndex, nullptr);
            D->Free();
        }
        return nullptr;
    }
    if (!D) {
        if (!FRelations || !FRelations->GetDetailObjectField()) return nullptr;
        D = new TcxDetailObject();
        D->ActiveRelationIndex = GetDefaultActiveRelationIndex();
        SetDetailObject(RecordIndex, D);
    }
    // FRelations of the pattern needs no null test here, since HasPatternDetailControllers has
    // just returned true.
    const Integer Count = GetPatternDataController()->FRelations->GetCount();
    // One slot per relation: new slots start empty, and slots beyond the new count are destroyed
    // with what they own.
    D->LinkObjects.resize(static_cast<std::size_t>(Count));
    // Keeps the active index inside the relation list after it shrank. With two relations a stored
    // 3 becomes 1 and a stored -1 becomes 0. Zero relations are handled apart because std::clamp
    // needs its lower bound not to exceed the upper one.
    D->ActiveRelationIndex = Count == 0 ? -1 : std::clamp(D->ActiveRelationIndex, 0, Count - 1);
    return D;
}

bool TcxCustomDataController::GetDetailExpanding(Integer RecordIndex) {
    TcxDetailObject* D = CheckDetailObject(RecordIndex);
    return D && D->Expanded;
}

// Returns true when the state was really switched, and false for no change, a bad index, no detail
// object or a veto from the event handler.
bool TcxCustomDataController::ChangeDetailExpanding(Integer RecordIndex, bool Expanded) {
    // An unchanged state leaves before CheckBrowseMode, so a redundant call does not disturb an
    // edit in progress. The range is tested first because GetDetailExpanding requires a valid
    // record.
    if (RecordIndex >= 0 && RecordIndex < GetRecordCount() && GetDetailExpanding(RecordIndex) == Expanded)
        return false;
    CheckBrowseMode();
    // Tested again because CheckBrowseMode may have changed the number of records.
    if (RecordIndex < 0 || RecordIndex >= GetRecordCount()) return false;
    TcxDetailObject* D = CheckDetailObject(RecordIndex);
    if (!D || !CanChangeDetailExpanding(RecordIndex, Expanded)) return false;
    D->Expanded = Expanded;
    // The change is announced before the expanded or collapsed event, so handlers run with the new
    // state already in place.
    Change(dccDetail);
    if (Expanded)
        DoDetailExpanded(RecordIndex);
    else
        DoDetailCollapsed(RecordIndex);
    return true;
}

bool TcxCustomDataController::CanChangeDetailExpanding(Integer RecordIndex, bool Expanded) {
    // Starts as true, so the switch is allowed when no handler is assigned.
    bool Allow = true;
    if (Expanded)
        DoDetailExpanding(RecordIndex, Allow);
    else
        DoDetailCollapsing(RecordIndex, Allow);
    return Allow;
}

void TcxCustomDataController::DoDetailExpanding(Integer RecordIndex, bool& Allow) {
    if (OnDetailExpanding) OnDetailExpanding(this, RecordIndex, Allow);
}
void TcxCustomDataController::DoDetailCollapsing(Integer RecordIndex, bool& Allow) {
    if (OnDetailCollapsing) OnDetailCollapsing(this, RecordIndex, Allow);
}
void TcxCustomDataController::DoDetailExpanded(Integer RecordIndex) {
    if (OnDetailExpanded) OnDetailExpanded(this, RecordIndex);
}
void TcxCustomDataController::DoDetailCollapsed(Integer RecordIndex) {
    if (OnDetailCollapsed) OnDetailCollapsed(this, RecordIndex);
}

Integer TcxCustomDataController::GetDetailActiveRelationIndex(Integer RecordIndex) {
    TcxDetailObject* D = CheckDetailObject(RecordIndex);
    return D ? D->ActiveRelationIndex : -1;
}

void TcxCustomDataController::ChangeDetailActiveRelationIndex(Integer RecordIndex, Integer RelationIndex) {
    if (GetDetailActiveRelationIndex(RecordIndex) == RelationIndex) return;
    CheckBrowseMode();
    if (TcxDetailObject* D = CheckDetailObject(RecordIndex)) {
        // Stored as given; the next CheckDetailObject clamps it to the existing relations.
        D->ActiveRelationIndex = RelationIndex;
        Change(dccDetail);
    }
}

// Returns the link object for one relation of a record, creating it on first use. Creation calls
// out to other code, which may ask for the same link again or remove the record, and the two flags
// and the recheck below deal with that.
TObject* TcxCustomDataController::GetDetailLinkObject(Integer RecordIndex, Integer RelationIndex) {
    TcxDetailObject* D = CheckDetailObject(RecordIndex);
    if (!D) return nullptr;
    if (TcxDetailInfoObject* Info = D->GetInfo(RelationIndex, false); Info && Info->LinkObject)
        return Info->LinkObject;
    TObject* Result = nullptr;
    // A nested request made while a link is being created skips creation; its single retry is also
    // skipped, so it returns nullptr unless the slot has been filled by then.
    if (!FInDetailLink) {
        TcxCustomDataController* Pattern = GetPatternDataController();
        // The pattern is marked busy too, and its former flag is put back afterwards because an
        // outer call may have set it. When this controller is its own pattern the saved value is
        // false, so both assignments agree.
        const bool PatternSaved = Pattern->FInDetailLink;
        FInDetailLink = Pattern->FInDetailLink = true;
        ScopeGuard Clear([this, Pattern, PatternSaved] {
            FInDetailLink = false;
            Pattern->FInDetailLink = PatternSaved;
        });
        TcxCustomDataRelation* Relation = GetRelations()->GetItem(RelationIndex);
        TObject* Link = CreateDetailLinkObject(Relation, RecordIndex);
        // The record may have lost its detail object meanwhile.
        const bool Same =
            RecordIndex >= 0 && RecordIndex < GetRecordCount() && GetDetailObject(RecordIndex) == D;
        // A link made for a detail object that is gone has no slot to live in, so it is freed
        // here.
        if (!Same) {
            if (Link) Link->Free();
        } else if (Link) {
            D->GetInfo(RelationIndex, true)->LinkObject = Link;
            Result = Link;
        }
    }
    // Allows exactly one more attempt, for instance when the detail object was replaced during
    // creation. The guard above has already left its scope, so an outermost call may create again,
    // while FInDetailLinkRetry stops further recursion.
    if (!Result && !FInDetailLinkRetry) {
        FInDetailLinkRetry = true;
        ScopeGuard Clear([this] { FInDetailLinkRetry = false; });
        Result = GetDetailLinkObject(RecordIndex, RelationIndex);
    }
    return Result;
}

// A RelationIndex of -1 asks about any relation. It reads through GetDetailObject, so asking
// creates nothing.
bool TcxCustomDataController::IsDetailLinkObjectExist(Integer RecordIndex, Integer RelationIndex) {
    TcxDetailObject* D = GetDetailObject(RecordIndex);
    if (!D) return false;
    for (Integer I = 0; I < static_cast<Integer>(D->LinkObjects.size()); ++I)
        if ((RelationIndex == -1 || RelationIndex == I) && D->LinkObjects[static_cast<std::size_t>(I)] &&
            D->LinkObjects[static_cast<std::size_t>(I)]->LinkObject)
            return true;
    return false;
}

TcxCustomDataController* TcxCustomDataController::GetDetailDataController(Integer RecordIndex,
                                                                          Integer RelationIndex) {
    return GetDetailDataControllerByLinkObject(GetDetailLinkObject(RecordIndex, RelationIndex));
}

bool TcxCustomDataController::GetDetailHasChildren(Integer RecordIndex, Integer RelationIndex) {
    const bool Default = IsProviderMode() || FProvider->IsDataSetActive();
    // An existing detail controller gives the live answer from its record count, which takes
    // precedence over the cached one.
    if (IsDetailLinkObjectExist(RecordIndex, RelationIndex)) {
        TObject* Link = GetDetailObject(RecordIndex)->GetInfo(RelationIndex, false)->LinkObject;
        TcxCustomDataController* Detail = GetDetailDataControllerByLinkObject(Link);
        return Detail && Detail->GetRecordCount() != 0;
    }
    if (!Default) return false;
    TcxDetailObject* D = CheckDetailObject(RecordIndex);
    if (!D) return Default;
    TcxDetailInfoObject* Info = D->GetInfo(RelationIndex, true);
    if (!Info) return Default;
    // The provider is asked once per record and relation; the answer stays cached until
    // ResetRelationDetailFlags or the removal of the slot.
    if (!Info->HasChildrenAssigned) {
        Info->HasChildren = FProvider->GetDetailHasChildren(RecordIndex, RelationIndex);
        Info->HasChildrenAssigned = true;
    }
    return Info->HasChildren;
}

void TcxCustomDataController::ClearDetailLinkObject(Integer RecordIndex, Integer RelationIndex) {
    TcxDetailObject* D = GetDetailObject(RecordIndex);
    if (!D) return;
    // Resetting a slot drops the cached children answer along with the link but keeps the vector's
    // size, the expanded state and the active relation. An index of -1 empties the whole list.
    for (Integer I = 0; I < static_cast<Integer>(D->LinkObjects.size()); ++I)
        if (RelationIndex == -1 || RelationIndex == I) D->LinkObjects[static_cast<std::size_t>(I)].reset();
    Change(dccDetail);
}

void TcxCustomDataController::ClearDetailObjects() {
    if (!FRelations || !FRelations->GetDetailObjectField()) return;
    // Groups the notifications of the loop into one update; the guard ends it when the scope is
    // left.
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    for (Integer R = 0; R < GetRecordCount(); ++R) {
        TcxDetailObject* D = GetDetailObject(R);
        if (!D) continue;
        for (auto& Info : D->LinkObjects)
            if (Info && Info->LinkObject)
                if (TcxCustomDataController* Clone = GetDetailDataControllerByLinkObject(Info->LinkObject))
                    Clone->SetMasterRelation(nullptr, -1);
        SetDetailObject(R, nullptr);
        D->Free();
        Change(dccDetail);
    }
}

void TcxCustomDataController::ClearDetailLinkObjects() {
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    for (Integer R = 0; R < GetRecordCount(); ++R)
        ClearDetailLinkObject(R, -1);
}

void TcxCustomDataController::CollapseDetails() {
    CheckBrowseMode();
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    for (Integer R = 0; R < GetRecordCount(); ++R)
        if (TcxDetailObject* D = GetDetailObject(R)) {
            // Slots are emptied but the detail object stays, so the record remembers its active
            // relation. Expanded is cleared directly, without the collapsing and collapsed events
            // or their veto.
            for (auto& Info : D->LinkObjects)
                Info.reset();
            D->Expanded = false;
            Change(dccDetail);
        }
}

void TcxCustomDataController::ClearDetails(TObject* AItem) {
    // The item may belong to a relation at a deeper level. If it is not found here, the request is
    // passed down through existing clones until a controller owns a relation for it.
    if (FRelations && FRelations->FindByItem(AItem)) {
        ClearDetailLinkObjects();
        return;
    }
    for (Integer R = 0; R < GetRecordCount(); ++R)
        if (TcxDetailObject* D = GetDetailObject(R))
            for (auto& Info : D->LinkObjects)
                if (Info && Info->LinkObject)
                    if (TcxCustomDataController* Clone =
                            GetDetailDataControllerByLinkObject(Info->LinkObject))
                        Clone->ClearDetails(AItem);
}

void TcxCustomDataController::ResetRelationDetailFlags() {
    bool Known = false;
    for (Integer R = 0; R < GetRecordCount(); ++R)
        if (TcxDetailObject* D = GetDetailObject(R))
            for (auto& Info : D->LinkObjects)
                if (Info) {
                    // Layout is notified at the end if at least one cached answer was dropped, so
                    // a call that finds nothing cached stays silent.
                    Known = Known || Info->HasChildrenAssigned;
                    Info->HasChildrenAssigned = false;
                }
    if (Known) Change(dccLayout);
}

void TcxCustomDataController::ForEachDetailController(
    TcxCustomDataRelation* Relation, const std::function<void(TcxCustomDataController*)>& Proc) {
    // Collects relation indexes from the given relation up to the top controller, then reverses
    // them into a downward path. If the relation has index 0 and its controller hangs below
    // relation 1 of the top one, {0, 1} becomes {1, 0}: slot 1 is followed first, then slot 0.
    std::vector<Integer> Chain{Relation->GetIndex()};
    TcxCustomDataController* Top = Relation->GetDataController();
    while (TcxCustomDataRelation* M = Top->GetMasterRelation()) {
        Chain.push_back(M->GetIndex());
        Top = M->GetDataController();
    }
    std::reverse(Chain.begin(), Chain.end());
    std::function<void(TcxCustomDataController*, std::size_t)> Visit = [&](TcxCustomDataController* C,
                                                                           std::size_t Level) {
        for (Integer R = 0; R < C->GetRecordCount(); ++R) {
            TcxDetailObject* D = C->GetDetailObject(R);
            TcxDetailInfoObject* Info = D ? D->GetInfo(Chain[Level], false) : nullptr;
            // Details not yet created are skipped, so the walk visits existing clones without
            // creating more.
            if (!Info || !Info->LinkObject) continue;
            TcxCustomDataController* Clone = C->GetDetailDataControllerByLinkObject(Info->LinkObject);
            if (!Clone) continue;
            // Proc receives clones at the end of the path; those on the way down are just walked
            // through.
            if (Level + 1 == Chain.size())
                Proc(Clone);
            else
                Visit(Clone, Level + 1);
        }
    };
    Visit(Top, 0);
}

void TcxCustomDataController::RecordInserted(Integer RecordIndex) {
    if (!FRelations || !FRelations->GetDetailObjectField()) return;
    // Expects the new record to be in place already, so later records have moved up by one. After
    // an insert at 2, the details formerly at 2 are found at 3 and their clones' index goes from 2
    // to 3.
    for (Integer R = RecordIndex + 1; R < GetRecordCount(); ++R)
        if (TcxDetailObject* D = GetDetailObject(R))
            for (auto& Info : D->LinkObjects)
                if (Info && Info->LinkObject)
                    if (TcxCustomDataController* Clone =
                            GetDetailDataControllerByLinkObject(Info->LinkObject))
                        ++Clone->FMasterRecordIndex;
}

void TcxCustomDataController::RecordDeleted(Integer RecordIndex) {
    if (RecordIndex < 0) return;
    // Comes before the relation test because the editing index needs adjusting in controllers
    // without details too.
    UpdateEditingRecordIndex(RecordIndex);
    if (!FRelations || !FRelations->GetDetailObjectField()) return;
    // Expects the record to be gone already, so the scan starts at RecordIndex itself. After
    // deleting 2, the former record 3 sits at 2 and its clones' index drops from 3 to 2.
    for (Integer R = RecordIndex; R < GetRecordCount(); ++R)
        if (TcxDetailObject* D = GetDetailObject(R))
            for (auto& Info : D->LinkObjects)
                if (Info && Info->LinkObject)
                    if (TcxCustomDataController* Clone =
                            GetDetailDataControllerByLinkObject(Info->LinkObject))
                        --Clone->FMasterRecordIndex;
}

// --- detail side -----------------------------------------------------------------

// A clone's view has an owner of its own besides the master record that
// links it; when that owner frees it first, the master record must not keep
// (and later free or visit) the link.
void TcxCustomDataController::ForgetMasterLink() {
    // A pattern has a master relation but index -1, so no record holds a link to it.
    if (!FMasterRelation || FMasterRecordIndex < 0) return;
    TcxCustomDataController* Master = FMasterRelation->GetDataController();
    if (!Master || Master->FDestroying || FMasterRecordIndex >= Master->GetRecordCount()) return;
    // The slot survives with its cached children answer; the next GetDetailLinkObject finds no
    // link in it and creates a new one.
    if (TcxDetailObject* D = Master->GetDetailObject(FMasterRecordIndex))
        if (TcxDetailInfoObject* Info = D->GetInfo(FMasterRelation->GetIndex(), false)) Info->LinkObject = nullptr;
}

TcxCustomDataController* TcxCustomDataController::GetMasterDataController() {
    return FMasterRelation ? FMasterRelation->GetDataController() : nullptr;
}

Integer TcxCustomDataController::GetDetailMode() const {
    // Returns 2 when bound to a master record, 1 when attached to a relation without a record or
    // flagged as a pattern, and 0 otherwise.
    if (FMasterRelation) return FMasterRecordIndex == -1 ? 1 : 2;
    return FIsPatternFlag ? 1 : 0;
}

// Climbs to the top controller, then descends through the patterns' own relations. Relations are
// matched by their item, since a clone's list holds different relation objects. A controller
// without a master, or one whose path cannot be followed, is its own pattern.
TcxCustomDataController* TcxCustomDataController::GetPatternDataController() {
    if (!FMasterRelation) return this;
    std::vector<TcxCustomDataRelation*> Chain;
    TcxCustomDataController* Top = this;
    while (TcxCustomDataRelation* M = Top->FMasterRelation) {
        Chain.push_back(M);
        Top = M->GetDataController();
    }
    TcxCustomDataController* C = Top;
    // The chain was filled from the bottom up, so it is read backwards to go down from the top.
    for (auto It = Chain.rbegin(); It != Chain.rend() && C; ++It) {
        TcxCustomDataRelation* R = C->FRelations ? C->FRelations->FindByItem((*It)->GetItem()) : nullptr;
        C = R ? R->GetDetailDataController() : nullptr;
    }
    return C ? C : this;
}

// A record index of -1 attaches this controller to the relation as its pattern; another index
// binds it as the clone for that record. A null relation with -1 detaches it.
void TcxCustomDataController::SetMasterRelation(TcxCustomDataRelation* Relation, Integer MasterRecordIndex) {
    if (!Relation && !FMasterRelation && MasterRecordIndex == -1 && FMasterRecordIndex == -1) return;
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    if (FMasterRelation) {
        // A pattern takes itself off the old relation, whereas a clone releases the record source
        // it was given.
        if (FMasterRelation->GetDetailDataController() == this && MasterRecordIndex == -1)
            FMasterRelation->SetDetailDataController(nullptr);
        else
            FProvider->SetRecordSource(nullptr);
        if (FRelations) FRelations->Changed();
    }
    // Must be set before the pattern lookup below, which climbs through this field; with it still
    // null the controller would be taken as its own pattern.
    FMasterRelation = Relation;
    if (Relation && MasterRecordIndex == -1) {
        Relation->SetDetailDataController(this);
        Relation->GetRelationList()->Changed();
    }
    if (Relation && MasterRecordIndex != -1)
        FProvider->SetRecordSource(GetPatternDataController()->GetProvider()->GetRecordSource());
    FMasterRecordIndex = MasterRecordIndex;
    // Comes last so that loading sees the new relation, record source and master index together.
    ReloadData();
}

void TcxCustomDataController::SetIsPatternFlag(bool Value) {
    const bool Was = IsPattern();
    FIsPatternFlag = Value;
    // Compares the result of IsPattern() rather than the raw flag, so storage is reset when the
    // effective role changes, and not during destruction.
    if (IsPattern() != Was && !IsDestroying()) ResetStorage();
}

void TcxCustomDataController::SetMasterMode(TcxCustomDataRelation* Relation, bool IsPatternValue) {
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    // Passing -1 means this route attaches a pattern or detaches, but does not bind to a master
    // record. The outer update encloses both steps.
    SetMasterRelation(Relation, -1);
    SetIsPatternFlag(IsPatternValue);
}
