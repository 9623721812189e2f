/*
 * Finds records by the display text of one item, in two ways: the incremental search, which
 * remembers its field and text and moves the focus, and FindRecordIndexByText, which only returns
 * a record index. Both walk positions in the filtered order and turn them into record indexes at
 * the end. A focus change cancels the incremental search through FocusedRecordChanged, so the
 * search locks itself while it moves the focus. In grid mode the incremental search leaves the
 * walk to the controller.
 */
#include "ui/data/cxDataSearch.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataUtils.h"

// Position counts filtered records, not record indexes. The last argument asks for a partial
// match, so the typed text need not be the whole display text.
bool TcxDataControllerSearch::Matches(Integer Position, const AnsiString& Text) {
    const Integer R = FDataController->GetFilteredRecordIndex(Position);
    return MatchTextCaseInsensitive(FDataController->GetIncrementalSearchText(R, FField->GetIndex()), Text,
                                    true);
}

void TcxDataControllerSearch::FocusMatch(Integer Position) {
    // Locked, so that the focus change does not cancel this search.
    FLocked = true;
    ScopeGuard Unlock([this] { FLocked = false; });
    FDataController->ChangeFocusedRecordIndex(FDataController->GetFilteredRecordIndex(Position));
}

// Text and flag are stored before the change is announced, so whoever reacts to dccSearch reads
// the new state.
void TcxDataControllerSearch::Found(const AnsiString& Text) {
    FSearching = true;
    FSearchText = Text;
    FDataController->Change(dccSearch);
}

// A failed call returns without touching the stored search text or the searching flag, so an
// earlier search stays active.
bool TcxDataControllerSearch::Locate(Integer ItemIndex, const AnsiString& Text) {
    if (Text.empty()) return false;
    FDataController->CheckItemRange(ItemIndex);
    if (FDataController->GetFilteredRecordCount() == 0) return false;
    FField = FDataController->GetItemField(ItemIndex);
    bool Result = false;
    if (FDataController->IsGridMode()) {
        FLocked = true;
        ScopeGuard Unlock([this] { FLocked = false; });
        Result = FDataController->LocateByTextInGridMode(Text, true, false);
    } else {
        const Integer Count = FDataController->GetFilteredRecordCount();
        const Integer Focused = FDataController->GetFocusedRecordIndex();
        Integer Start = Focused >= 0 ? FDataController->GetFilteredIndexByRecordIndex(Focused) : 0;
        // A focused record that has no place in the filtered order gives a negative position; the
        // walk then starts at the first row.
        if (Start < 0) Start = 0;
        Integer Position = -1;
        // The focused row itself is tried first, so typing one more letter keeps the focus where
        // it is while that row still matches. With five rows and the focus at position 3 the order
        // is 3, 4, 0, 1, 2.
        for (Integer P = Start; P < Count && Position < 0; ++P)
            if (Matches(P, Text)) Position = P;
        for (Integer P = 0; P < Start && Position < 0; ++P)
            if (Matches(P, Text)) Position = P;
        if (Position >= 0) {
            FocusMatch(Position);
            FDataController->SyncSelected();
            Result = true;
        }
    }
    if (Result) {
        Found(Text);
        if (!FDataController->IsSingleSelect()) FDataController->SyncSelected();
    }
    return Result;
}

bool TcxDataControllerSearch::LocateNext(bool Forward) {
    if (!FSearching || FSearchText.empty() || !FField || FDataController->GetRecordCount() == 0) return false;
    if (FDataController->IsGridMode()) {
        bool Result;
        {
            // This scope ends the lock before SyncSelected runs; only the locating itself is
            // shielded from Cancel.
            FLocked = true;
            ScopeGuard Unlock([this] { FLocked = false; });
            Result = FDataController->LocateByTextInGridMode(FSearchText, Forward, true);
        }
        if (Result) FDataController->SyncSelected();
        return Result;
    }
    const Integer Count = FDataController->GetFilteredRecordCount();
    const Integer Focused = FDataController->GetFocusedRecordIndex();
    // Unlike Locate, the focused row is skipped: from position 3, forward begins at 4 and backward
    // at 2. Without a focused row, -1 makes forward begin at 0 and leaves backward nothing to
    // visit.
    const Integer Start = Focused >= 0 ? FDataController->GetFilteredIndexByRecordIndex(Focused) : -1;
    Integer Position = -1;
    if (Forward) {
        for (Integer P = Start + 1; P < Count && Position < 0; ++P)
            if (Matches(P, FSearchText)) Position = P;
    } else {
        for (Integer P = Start - 1; P >= 0 && Position < 0; --P)
            if (Matches(P, FSearchText)) Position = P;
    }
    if (Position < 0) return false;
    FocusMatch(Position);
    FDataController->SyncSelected();
    return true;
}

void TcxDataControllerSearch::Cancel() {
    // Returning when no search is active also keeps ordinary focus moves from sending a dccSearch
    // change each time.
    if (FLocked || !FSearching) return;
    FSearchText.clear();
    FSearching = false;
    FDataController->Change(dccSearch);
}

Integer TcxDataControllerSearch::GetItemIndex() const {
    return FField ? FField->GetIndex() : -1;
}

void TcxDataControllerSearch::FieldRemoved(TcxCustomDataField* Field) {
    if (Field != FField) return;
    // Cancel comes first, so its change notice goes out while GetItemIndex can still name the
    // item.
    Cancel();
    FField = nullptr;
}

// --- the controller's text search ------------------------------------------

AnsiString TcxCustomDataController::GetIncrementalSearchText(Integer RecordIndex, Integer ItemIndex) {
    return GetFieldDisplayText(RecordIndex, GetItemField(ItemIndex));
}

// Decides whether FindRecordIndexByText may use a binary search. A wrong true would make it miss
// matches, while a wrong false only costs a linear walk, so each doubtful case answers false.
bool TcxCustomDataController::AreRowsInTextOrderOf(TcxCustomDataField* Field) {
    // The rows must stand as the last rebuild sorted them, ascending on the
    // field first, compared as upper-cased byte strings (the matching's own
    // case folding), and the compared value must be the text matched.
    if (IsGridMode() || IsProviderMode() || OnCompare || GetGroupingItemCount() != 0) return false;
    if (!FOptions.Contains(dcoCaseInsensitive) || FOptions.Contains(dcoAnsiSort)) return false;
    // Pending focus or selection changes leave the order as it is.
    const Word Reordering = dcicRecords | dcicGrouping | dcicSorting | dcicRecordCount;
    if (GetSortingChanged() || (FDataControllerInfo->GetChanges() & Reordering) != 0) return false;
    // A record edited in place keeps its row whatever its text.
    const TcxCustomDataProvider* Provider = GetProvider();
    if (Provider->GetEditingRecordIndex() != cxNoRecordIndex &&
        (Provider->GetPrevNeighbour() != cxNoRecordIndex || Provider->GetNextNeighbour() != cxNoRecordIndex))
        return false;
    const TcxSortingFieldList& Sorting = FDataControllerInfo->GetTotalSortingFieldList();
    if (Sorting.GetCount() == 0 || Sorting.GetItem(0).Field != Field ||
        Sorting.GetItem(0).SortOrder != soAscending)
        return false;
    // Rows sorted by display text were compared on the very text that is matched. Otherwise the
    // value must be a string with no separately stored text for the item.
    if (IsFieldSortByDisplayText(Field)) return true;
    TcxValueTypeClass T = Field->GetValueTypeClass();
    return T && T->IsStringType() && !Field->IsInternal() && !GetItemTextStored(Field->GetIndex());
}

// Takes a filtered position but returns a record index, or -1. The start row is included, and a
// start outside the filtered rows finds nothing, even with Wrap.
Integer TcxCustomDataController::FindRecordIndexByText(Integer StartPosition, Integer ItemIndex,
                                                       const AnsiString& Text, bool Partial, bool Wrap,
                                                       bool Forward) {
    TcxCustomDataField* F = GetItemField(ItemIndex);
    const Integer Count = GetFilteredRecordCount();
    if (StartPosition < 0 || StartPosition >= Count) return -1;
    auto Matches = [&](Integer P) {
        return MatchTextCaseInsensitive(GetFieldDisplayText(GetFilteredRecordIndex(P), F), Text, Partial);
    };
    if (Forward && AreRowsInTextOrderOf(F)) {
        // The matching texts are one run that starts where the text would
        // sort: the first row not below it, when that row matches.
        const AnsiString Key = AnsiUpperCase(Text);
        // Searches the half-open range From to To. For rows Adam, Bea, Ben, Carl and the text
        // "be", the key is BE: the middles 2, 1 and 0 narrow the range to position 1, Bea. From
        // start 3, Carl fails, and with Wrap the second call over 0 to 3 finds Bea.
        auto FirstMatch = [&](Integer From, Integer To) -> Integer {
            Integer Low = From, High = To;
            while (Low < High) {
                const Integer Mid = Low + (High - Low) / 2;
                if (AnsiUpperCase(GetFieldDisplayText(GetFilteredRecordIndex(Mid), F)) < Key)
                    Low = Mid + 1;
                else
                    High = Mid;
            }
            return Low < To && Matches(Low) ? Low : -1;
        };
        Integer Position = FirstMatch(StartPosition, Count);
        if (Position < 0 && StartPosition > 0 && Wrap) Position = FirstMatch(0, StartPosition);
        return Position < 0 ? -1 : GetFilteredRecordIndex(Position);
    }
    Integer Position = -1;
    if (Forward) {
        for (Integer P = StartPosition; P < Count && Position < 0; ++P)
            if (Matches(P)) Position = P;
    } else {
        for (Integer P = StartPosition; P >= 0 && Position < 0; --P)
            if (Matches(P)) Position = P;
    }
    // The second leg covers just the rows the first one left out. Backward from 2 of five rows
    // visits 2, 1, 0, then 4, 3.
    if (Position < 0 && StartPosition > 0 && Wrap) {
        if (Forward) {
            for (Integer P = 0; P < StartPosition && Position < 0; ++P)
                if (Matches(P)) Position = P;
        } else {
            for (Integer P = Count - 1; P > StartPosition && Position < 0; --P)
                if (Matches(P)) Position = P;
        }
    }
    return Position < 0 ? -1 : GetFilteredRecordIndex(Position);
}

TcxDataControllerSearch* TcxCustomDataController::GetSearch() {
    if (!FSearch) FSearch = std::make_unique<TcxDataControllerSearch>(this);
    return FSearch.get();
}

void TcxCustomDataController::FocusedRecordChanged() {
    // Tests the pointer instead of calling GetSearch, so a focus change does not create a search
    // object.
    if (FSearch) FSearch->Cancel();
}
