/*
 * Keeps a tab control's tabs as a string list in which each line owns one tab object, together
 * with an ascending list of the visible tabs' indexes. Tab setters store a new value and pass the
 * kind of change through the list to the control. Changes to the list's structure renumber the
 * tabs, rebuild the visible indexes and then notify the control. Both kinds of notification are
 * held back while the list is updating, and ending the update sends a single list notification.
 */
#include "ui/foundation/cxPCTabs.h"

#include "platform/rtl/Format.h"
#include "ui/foundation/cxPC.h"

#include <algorithm>

AnsiString cxPCRemoveAccelChars(const AnsiString& S) {
    AnsiString Result;
    const int N = static_cast<int>(S.size());
    // A mark consumes the character after it, so "&&" yields one "&" and "a&" yields "a_".
    for (int I = 0; I < N; ++I) {
        if (S[I] != '&') {
            Result += S[I];
        } else if (I == N - 1) {
            Result += '_';
        } else {
            ++I;
            Result += S[I];
        }
    }
    return Result;
}

char cxPCGetAccelChar(const AnsiString& S) {
    const int N = static_cast<int>(S.size());
    for (int I = 0; I + 1 < N; ++I) {
        if (S[I] != '&') continue;
        if (S[I + 1] != '&') return S[I + 1];
        // Skips the second half of an "&&" pair so that it cannot start a new mark: "A&&B&C" gives
        // 'C', not 'B'. The loop bound leaves out a trailing lone "&", which gives 0.
        ++I;
    }
    return 0;
}

// ------------------------------------------------------------------ TcxTab

TcxTab::TcxTab(TcxTabs* AOwner, Integer AIndex) : FTabs(AOwner), FIndex(AIndex), FImageIndex(AIndex) {}

TcxTab::~TcxTab() {
    FDestroying = true;
}

AnsiString TcxTab::GetCaption() const {
    return FTabs->Get(FIndex);
}

void TcxTab::SetCaption(const AnsiString& Value) {
    FTabs->Put(FIndex, Value);
}

void TcxTab::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Changed(tpcEnabled);
}

void TcxTab::SetHighlighted(bool Value) {
    if (FHighlighted == Value) return;
    FHighlighted = Value;
    Changed(tpcHighlighted);
}

void TcxTab::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    TcxCustomTabControl* C = FTabs->GetTabControl();
    if (C) {
        // The visible list is brought up to date before the selection changes and before the
        // control is told, so both already see the new visible indexes.
        C->GetVisibleTabs()->TabVisibilityChanged(FIndex, Value);
        // Hiding the main tab clears the selection only where the control treats hidden tabs as
        // unselectable; otherwise it stays the main tab while hidden.
        if (!Value && C->HiddenTabsUnselectable() && C->GetTabIndex() == FIndex) C->SetTabIndex(-1);
    }
    Changed(tpcLayout);
}

void TcxTab::SetSelected(bool Value) {
    if (FSelected == Value) return;
    TcxCustomTabControl* C = FTabs->GetTabControl();
    bool Accept = true;
    // The control can veto the change through Accept. The flag is still the old one during this
    // call and is written only after acceptance.
    if (C) C->TabSelectedChanging(this, Value, Accept);
    if (!Accept) return;
    FSelected = Value;
    Changed(tpcSelected);
}

Integer TcxTab::GetImageIndex() const {
    TcxCustomTabControl* C = FTabs->GetTabControl();
    return C ? C->GetImageIndex(FIndex) : FImageIndex;
}

void TcxTab::SetImageIndex(Integer Value) {
    // All negative values collapse to -1, so going from -1 to -5 counts as no change.
    if (Value < 0) Value = -1;
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Changed(tpcLayout);
}

TObject* TcxTab::GetData() const {
    return FTabs->GetObject(FIndex);
}

Integer TcxTab::GetVisibleIndex() const {
    TcxCustomTabControl* C = FTabs->GetTabControl();
    return C ? C->GetVisibleTabs()->IndexOfTab(FIndex) : -1;
}

bool TcxTab::GetRealEnabled() const {
    TcxCustomTabControl* C = FTabs->GetTabControl();
    // Without a control the tab's own flag decides alone.
    return FEnabled && (!C || C->GetEnabled());
}

bool TcxTab::IsMainTab() const {
    TcxCustomTabControl* C = FTabs->GetTabControl();
    return C && C->GetTabIndex() == FIndex;
}

void TcxTab::Changed(TcxPCTabPropertyChanged Kind) {
    FTabs->TabChanged(this, Kind);
}

// ----------------------------------------------------------------- TcxTabs

TcxTabs::TcxTabs(TcxCustomTabControl* AControl) : FTabControl(AControl) {}

TcxTabs::~TcxTabs() {
    TcxCustomTabControl* C = FTabControl;
    // Detaching first turns TabChanged and ListChanged into no-ops for the rest of the teardown.
    // The list owns its tabs and deletes them, but leaves the Data objects alone.
    FTabControl = nullptr;
    (void)C;
    for (TItem& It : FItems)
        delete It.Tab;
    FItems.clear();
}

void TcxTabs::Error(const AnsiString& Name, Integer Index) const {
    cxPCRaise("TcxTabs", Name, Format("Tab's index (%d) out of bounds", {Index}));
}

AnsiString TcxTabs::Get(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error("Get", Index);
    return FItems[Index].Caption;
}

TcxTab* TcxTabs::GetTab(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error("GetTab", Index);
    return FItems[Index].Tab;
}

TcxTab* TcxTabs::GetVisibleTab(Integer VisibleIndex) const {
    // Without a control the count is 0, so every index raises.
    const Integer Count = FTabControl ? FTabControl->GetVisibleTabCount() : 0;
    if (VisibleIndex < 0 || VisibleIndex >= Count)
        throw EcxPCError(Format("TcxTabs.GetVisibleTab: TabVisibleIndex (%d) must be between 0 and %d",
                                {VisibleIndex, Count - 1}));
    return FTabControl->GetVisibleTabs()->GetTab(VisibleIndex);
}

void TcxTabs::Put(Integer Index, const AnsiString& S) {
    if (Index < 0 || Index >= GetCount()) Error("Put", Index);
    FItems[Index].Caption = S;
    // The display caption is a cached copy without accelerator marks and must be refreshed with
    // every caption change, before the control is notified.
    FItems[Index].Tab->FDisplayCaption = cxPCRemoveAccelChars(S);
    TabChanged(FItems[Index].Tab, tpcLayout);
}

TObject* TcxTabs::GetObject(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error("GetObject", Index);
    return FItems[Index].Data;
}

void TcxTabs::PutObject(Integer Index, TObject* AObject) {
    if (Index < 0 || Index >= GetCount()) Error("PutObject", Index);
    // Data is stored without any notification to the control.
    FItems[Index].Data = AObject;
}

void TcxTabs::Insert(Integer Index, const AnsiString& S) {
    // Index may equal the count, which appends.
    if (Index < 0 || Index > GetCount()) Error("Insert", Index);
    TItem It;
    It.Caption = S;
    It.Tab = new TcxTab(this, Index);
    It.Tab->FDisplayCaption = cxPCRemoveAccelChars(S);
    FItems.insert(FItems.begin() + Index, It);
    // The new tab was built with its own index, so renumbering starts at the one after it.
    ReindexFrom(Index + 1);
    if (FTabControl && FTabControl->GetTabIndex() >= Index && GetCount() > 1 &&
        FTabControl->GetTabIndex() != -1) {
        // The selected tab keeps its identity when a tab is inserted before it.
    }
    ListChanged();
}

void TcxTabs::Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) Error("Delete", Index);
    // The pointer is saved because erasing the item drops it. The tab is deleted only after the
    // remaining tabs have been renumbered, and the control hears of the change last.
    TcxTab* Tab = FItems[Index].Tab;
    Tab->FDestroying = true;
    FItems.erase(FItems.begin() + Index);
    ReindexFrom(Index);
    delete Tab;
    ListChanged();
}

void TcxTabs::TabDestroyed(Integer Index, bool Flag) {
    (void)Flag;
    // An index out of range is ignored here, whereas Delete raises.
    if (Index < 0 || Index >= GetCount()) return;
    FItems.erase(FItems.begin() + Index);
    ReindexFrom(Index);
    ListChanged();
}

void TcxTabs::Clear() {
    // Clearing an empty list sends no notification.
    if (FItems.empty()) return;
    for (TItem& It : FItems)
        delete It.Tab;
    FItems.clear();
    ListChanged();
}

void TcxTabs::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    if (CurIndex < 0 || CurIndex >= GetCount()) Error("Move", CurIndex);
    if (NewIndex < 0 || NewIndex >= GetCount()) Error("Move", NewIndex);
    // The tab is re-created by the move: delete and insert.
    const AnsiString Caption = FItems[CurIndex].Caption;
    TObject* Data = FItems[CurIndex].Data;
    const bool Updating = FUpdating;
    // Holds back the notifications of the delete and the insert, so the control gets one at the
    // end, or none if an outer update is still running.
    FUpdating = true;
    Delete(CurIndex);
    // NewIndex counts positions after the removal, so it is the tab's final index: moving 0 to 2
    // in A, B, C, D gives B, C, A, D.
    InsertObject(NewIndex, Caption, Data);
    FUpdating = Updating;
    ListChanged();
}

void TcxTabs::SetUpdateState(bool Updating) {
    FUpdating = Updating;
    if (!Updating) ListChanged();
}

void TcxTabs::ReindexFrom(Integer Index) {
    for (Integer I = Index; I < GetCount(); ++I) {
        TcxTab* T = FItems[I].Tab;
        // An image index equal to the tab's index follows the tab, while a different one stays. A
        // tab moving from 2 to 3 turns image 2 into 3 but keeps image 7. The comparison needs the
        // old FIndex, so it must come before the assignment below.
        if (T->FImageIndex == T->FIndex) T->FImageIndex = I;
        T->FIndex = I;
    }
}

void TcxTabs::TabChanged(TcxTab* Tab, TcxPCTabPropertyChanged Kind) {
    if (FTabControl && !FUpdating) FTabControl->TabChanged(Tab->FIndex, Kind);
}

void TcxTabs::ListChanged() {
    if (!FTabControl) return;
    // The visible list is rebuilt even during an update, so lookups by visible index stay correct;
    // only the notification waits.
    FTabControl->GetVisibleTabs()->Rebuild();
    if (!FUpdating) FTabControl->TabsListChanged();
}

// ------------------------------------------------------- TcxVisibleTabList

void TcxVisibleTabList::Rebuild() {
    FIndexes.clear();
    for (Integer I = 0; I < FTabs->GetCount(); ++I)
        if (FTabs->GetTab(I)->GetVisible()) FIndexes.push_back(I);
}

void TcxVisibleTabList::TabVisibilityChanged(Integer TabIndex, bool Visible) {
    // The binary search relies on ascending order, and inserting at the found position keeps it:
    // showing tab 1 in {0, 2, 3} gives {0, 1, 2, 3}. Repeating a call with the same state changes
    // nothing.
    auto It = std::lower_bound(FIndexes.begin(), FIndexes.end(), TabIndex);
    const bool Present = It != FIndexes.end() && *It == TabIndex;
    if (Visible && !Present) FIndexes.insert(It, TabIndex);
    if (!Visible && Present) FIndexes.erase(It);
}

Integer TcxVisibleTabList::IndexOfTab(Integer TabIndex) const {
    // With {0, 2, 3}, tab 2 is at visible index 1, and hidden tab 1 gives -1.
    auto It = std::lower_bound(FIndexes.begin(), FIndexes.end(), TabIndex);
    if (It == FIndexes.end() || *It != TabIndex) return -1;
    return static_cast<Integer>(It - FIndexes.begin());
}

Integer TcxVisibleTabList::TabIndexOf(Integer VisibleIndex) const {
    // Returns -1 for a bad index, where GetTab raises.
    if (VisibleIndex < 0 || VisibleIndex >= GetCount()) return -1;
    return FIndexes[VisibleIndex];
}

TcxTab* TcxVisibleTabList::GetTab(Integer VisibleIndex) const {
    // Handled separately because the range message below would otherwise read "between 0 and -1".
    if (FIndexes.empty()) cxPCRaise("TcxVisibleTabList", "GetTab", "There are no visible tabs");
    if (VisibleIndex < 0 || VisibleIndex >= GetCount())
        cxPCRaise("TcxVisibleTabList", "GetTab",
                  Format("TabVisibleIndex (%d) must be between 0 and %d", {VisibleIndex, GetCount() - 1}));
    return FTabs->GetTab(FIndexes[VisibleIndex]);
}
