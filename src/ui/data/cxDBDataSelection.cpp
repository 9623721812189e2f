/*
 * Keeps a grid-mode selection as a sorted list of data-set bookmarks and keeps the inherited item
 * count equal to it. Single changes arrive through the Internal overrides, which edit both lists
 * together. Whole ranges are built by walking the data set inside Walk, which edits the bookmarks
 * first and then lets SyncCount bring the base items into line. FSyncing marks that second step,
 * so the overrides leave the bookmarks alone during it. Lookups use binary search and therefore
 * depend on the bookmarks staying in data-set order.
 */
#include "ui/data/cxDBDataSelection.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDBDataProvider.h"
#include "ui/data/cxDataControllerInfo.h"

TcxDBDataSelection::TcxDBDataSelection(TcxDBDataController* ADataController)
    : TcxDataSelection(ADataController) {}

TcxDBDataController* TcxDBDataSelection::GetDBDataController() const {
    return static_cast<TcxDBDataController*>(GetDataController());
}

bool TcxDBDataSelection::IsGridMode() const {
    return GetDBDataController()->IsGridMode();
}

Integer TcxDBDataSelection::CompareBookmarks(const TBookmarkStr& A, const TBookmarkStr& B) const {
    return GetDBDataController()->GetDBProvider()->CompareBookmarks(A, B);
}

void TcxDBDataSelection::ClearAnchor() {
    TcxDataSelection::ClearAnchor();
    FAnchorBookmark.clear();
}

void TcxDBDataSelection::InternalAdd(Integer Index, Integer RowIndex, Integer Level, Integer RecordIndex) {
    TcxDataSelection::InternalAdd(Index, RowIndex, Level, RecordIndex);
    // While SyncCount runs, the bookmarks are already final and the base items are catching up, so
    // adding one here would double it.
    if (FSyncing) return;
    const TBookmarkStr B = GetRowBookmark(RowIndex);
    // An index below zero or past the end appends. Outside grid mode the bookmark is empty but
    // still takes a place, so both lists keep the same positions.
    if (Index < 0 || static_cast<std::size_t>(Index) > FBookmarks.size())
        FBookmarks.push_back(B);
    else
        FBookmarks.insert(FBookmarks.begin() + Index, B);
}

void TcxDBDataSelection::InternalClear() {
    TcxDataSelection::InternalClear();
    FBookmarks.clear();
}

void TcxDBDataSelection::InternalDelete(Integer Index) {
    if (!FSyncing && Index >= 0 && static_cast<std::size_t>(Index) < FBookmarks.size()) {
        // Deselecting the anchor's own row drops the anchor too; a later range would otherwise
        // start from a row that is no longer selected.
        if (FBookmarks[static_cast<std::size_t>(Index)] == FAnchorBookmark) ClearAnchor();
        FBookmarks.erase(FBookmarks.begin() + Index);
    }
    TcxDataSelection::InternalDelete(Index);
}

bool TcxDBDataSelection::FindByRowIndex(Integer RowIndex, Integer& Index) const {
    if (!IsGridMode()) return TcxDataSelection::FindByRowIndex(RowIndex, Index);
    // A grid-mode row index is a place in the moving window, so the row is first turned into its
    // bookmark and then searched for.
    return FindBookmark(GetRowBookmark(RowIndex), Index);
}

TBookmarkStr TcxDBDataSelection::GetRowBookmark(Integer RowIndex) const {
    if (!IsGridMode()) return TBookmarkStr();
    TcxDBDataLink* Link = GetDBDataController()->GetDBProvider()->GetDataLink();
    TDataSet* DS = Link->GetDataSet();
    if (!DS) return TBookmarkStr();
    // Reading another row's bookmark means moving the link's active record for a moment. The guard
    // puts the old one back, also when reading the bookmark throws.
    const Integer Saved = Link->GetActiveRecord();
    Link->SetActiveRecord(RowIndex);
    ScopeGuard Restore([Link, Saved] { Link->SetActiveRecord(Saved); });
    return DS->GetBookmarkStr();
}

bool TcxDBDataSelection::FindBookmark(const TBookmarkStr& ABookmark, Integer& AIndex) const {
    // With bookmarks at 10, 20 and 30, a search for 25 tries 20, then 30, and ends with Low = 2,
    // the place where 25 would be inserted. An empty list skips the loop and gives 0.
    Integer Low = 0, High = static_cast<Integer>(FBookmarks.size()) - 1;
    while (Low <= High) {
        const Integer Middle = (Low + High) / 2;
        const Integer C = CompareBookmarks(FBookmarks[static_cast<std::size_t>(Middle)], ABookmark);
        if (C == 0) {
            AIndex = Middle;
            return true;
        }
        if (C < 0)
            Low = Middle + 1;
        else
            High = Middle - 1;
    }
    AIndex = Low;
    return false;
}

void TcxDBDataSelection::SyncCount() {
    FSyncing = true;
    ScopeGuard Clear([this] { FSyncing = false; });
    SetInternalCount(static_cast<Integer>(FBookmarks.size()));
}

void TcxDBDataSelection::Walk(const std::function<void()>& AWalk) {
    TcxDBDataController* C = GetDBDataController();
    TcxDBDataProvider* P = C->GetDBProvider();
    P->LockNotify();
    // Runs last on both the normal and the failing path. By then the count matches the bookmarks,
    // so what Changed() sets off sees a finished selection, and CheckUpdate can act on the change
    // just marked.
    ScopeGuard Finally([this, P, C] {
        P->UnlockNotify();
        Changed();
        C->GetDataControllerInfo()->CheckUpdate();
    });
    P->SavePos();
    try {
        AWalk();
    } catch (...) {
        // Where the walk failed, the selection cannot be trusted.
        FBookmarks.clear();
        SyncCount();
        throw;
    }
    SyncCount();
    P->RestorePos();
}

void TcxDBDataSelection::SelectAll() {
    TcxDBDataProvider* P = GetDBDataController()->GetDBProvider();
    TDataSet* DS = P->GetDataSet();
    if (!DS) return;
    Walk([&] {
        P->First();
        // The base version is called by name to empty the inherited items; SyncCount fills them
        // again after the walk.
        TcxDataSelection::InternalClear();
        FBookmarks.clear();
        while (!DS->Eof()) {
            FBookmarks.push_back(DS->GetBookmarkStr());
            DS->Next();
        }
    });
}

void TcxDBDataSelection::SelectFromAnchor(const TBookmarkStr& ABookmark, bool AKeepSelection) {
    TcxDBDataProvider* P = GetDBDataController()->GetDBProvider();
    TDataSet* DS = P->GetDataSet();
    if (!DS || (P->IsInserting() && DS->Eof())) return;
    Walk([&] {
        const bool Forward = CompareBookmarks(FAnchorBookmark, ABookmark) < 0;
        // The ends are copies, since ABookmark may refer to an element of FBookmarks and the steps
        // below edit that list.
        const TBookmarkStr From = Forward ? FAnchorBookmark : ABookmark;
        const TBookmarkStr To = Forward ? ABookmark : FAnchorBookmark;
        bool Done = false;
        if (!AKeepSelection && !FBookmarks.empty()) SelectFromAnchorQuickly(From, To, Forward, Done);
        if (Done) return;
        // With AKeepSelection the old bookmarks stay and SelectRange merges the range into them.
        if (!AKeepSelection) FBookmarks.clear();
        SelectRange(From, To);
    });
}

// Tries to change one bookmark at the moving end while the anchor's end stays put. With 3, 4, 5
// selected and the anchor at 3, a target of 4 drops 5, and a target of 6 is appended because the
// record before it is 5. Backward works the same way at the front of the list. When ADone stays
// false the bookmarks are unchanged, though the data set may have moved; SelectRange positions it
// again.
void TcxDBDataSelection::SelectFromAnchorQuickly(const TBookmarkStr& AFrom, const TBookmarkStr& ATo,
                                                 bool AForward, bool& ADone) {
    TDataSet* DS = GetDBDataController()->GetDataSet();
    const std::size_t N = FBookmarks.size();
    if (CompareBookmarks(AFrom, ATo) == 0) {
        FBookmarks.assign(1, AFrom);
        ADone = true;
    } else if (AForward) {
        if (N >= 2 && FBookmarks[N - 2] == ATo && FBookmarks.front() == AFrom) {
            FBookmarks.pop_back();
            ADone = true;
        } else {
            DS->SetBookmarkStr(ATo);
            DS->Prior();
            if (DS->GetBookmarkStr() == FBookmarks.back() && FBookmarks.front() == AFrom) {
                FBookmarks.push_back(ATo);
                ADone = true;
            }
        }
    } else {
        if (N >= 2 && FBookmarks[1] == AFrom && FBookmarks.back() == ATo) {
            FBookmarks.erase(FBookmarks.begin());
            ADone = true;
        } else {
            DS->SetBookmarkStr(AFrom);
            DS->Next();
            if (DS->GetBookmarkStr() == FBookmarks.front() && FBookmarks.back() == ATo) {
                FBookmarks.insert(FBookmarks.begin(), AFrom);
                ADone = true;
            }
        }
    }
}

void TcxDBDataSelection::SelectRange(const TBookmarkStr& AFrom, const TBookmarkStr& ATo) {
    TDataSet* DS = GetDBDataController()->GetDataSet();
    Integer Pos = 0, ToPos = 0;
    bool Merge = false;
    if (!FBookmarks.empty()) {
        FindBookmark(AFrom, Pos);
        FindBookmark(ATo, ToPos);
        // When AFrom belongs past the last bookmark there is nothing to merge with, and the
        // records are simply appended.
        Merge = static_cast<std::size_t>(Pos) < FBookmarks.size();
    }
    DS->SetBookmarkStr(AFrom);
    while (!DS->Eof()) {
        const TBookmarkStr B = DS->GetBookmarkStr();
        bool Placed = false;
        // Pos moves along the old bookmarks as the data set moves along the records. Merging 4 to
        // 6 into 2, 5, 9 starts at Pos = 1: 4 goes in before 5, 5 is found present, 6 goes in
        // before 9. ToPos grows with each insertion so that it keeps pointing at the same old
        // entry.
        while (Merge && Pos <= ToPos && static_cast<std::size_t>(Pos) < FBookmarks.size()) {
            const Integer Order = CompareBookmarks(FBookmarks[static_cast<std::size_t>(Pos)], B);
            if (Order > 0) {
                FBookmarks.insert(FBookmarks.begin() + Pos, B);
                ++Pos;
                ++ToPos;
                Placed = true;
                break;
            }
            ++Pos;
            if (Order == 0) {
                Placed = true;
                break;
            }
        }
        if (!Placed) FBookmarks.push_back(B);
        if (B == ATo) break;
        DS->Next();
    }
}

bool TcxDBDataSelection::RemoveInvalidBookmarks() {
    TcxDBDataProvider* P = GetDBDataController()->GetDBProvider();
    if (!IsGridMode() || !P->GetDataSet()) return false;
    bool Any = false;
    // Going from the end keeps the positions still to be visited unchanged. B refers into the list
    // and must not be read after Delete.
    for (Integer I = static_cast<Integer>(FBookmarks.size()) - 1; I >= 0; --I) {
        const TBookmarkStr& B = FBookmarks[static_cast<std::size_t>(I)];
        if (B.empty() || !P->BookmarkValid(B)) {
            Delete(I);
            Any = true;
        }
    }
    return Any;
}
