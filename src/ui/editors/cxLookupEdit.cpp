/*
 * Keeps three things in step: the editor's text, the key of the chosen record and the focused
 * record of a data controller. Text reaches the lookup data through Locate, LocateText or
 * DoSyncWithEditText, which find a record, focus it and store its key; moves and clicks in the
 * list go from the focused record to the key and then raise the select event. PrepareList and
 * ListClosed bracket the time the list is open and must pair, as the first hooks the list's events
 * and locks the data controller and the second undoes both. Locks on the properties keep data
 * changes met on the way from coming back as property changes.
 */
#include "ui/editors/cxLookupEdit.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Windows.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditStyle.h"

#include <algorithm>

namespace {

// Holds the properties' lock for a scope.
struct TLookupLock {
    // Null is accepted, so a caller can pass the result of GetLookupProperties untested. The
    // pointer is kept, so the unlock reaches the same object that was locked.
    explicit TLookupLock(TcxCustomLookupEditProperties* P) : Props(P) {
        if (Props) Props->Lock();
    }
    ~TLookupLock() {
        if (Props) Props->Unlock();
    }
    // A copy would unlock the same properties a second time for one Lock.
    TLookupLock(const TLookupLock&) = delete;
    TLookupLock& operator=(const TLookupLock&) = delete;
    TcxCustomLookupEditProperties* Props;
};

} // namespace

// --- lookup data

TcxCustomLookupEditLookupData::TcxCustomLookupEditLookupData(TPersistent* AOwner)
    : TcxCustomTextEditLookupData(AOwner), FCurrentKey(Null()) {}

TcxCustomLookupEdit* TcxCustomLookupEditLookupData::GetLookupEdit() const {
    return dynamic_cast<TcxCustomLookupEdit*>(GetEdit());
}

// Null when the properties are of another class, which is why the operations below test the result
// before using it.
TcxCustomLookupEditProperties* TcxCustomLookupEditLookupData::GetLookupProperties() {
    return dynamic_cast<TcxCustomLookupEditProperties*>(GetProperties());
}

TcxCustomDataController* TcxCustomLookupEditLookupData::GetDataController() {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    return P ? P->GetDataController() : nullptr;
}

// Changes the key and gives it a new stamp. Keys 5, 7, null and 5 again, starting from null, yield
// stamps 0, 1, -1 and 2, so coming back to an earlier key still shows as a change.
void TcxCustomLookupEditLookupData::SetCurrentKey(const Variant& AKey) {
    // Keys of several fields are arrays and a key may be of another type
    // than the field: the comparison must not raise, it only tells apart.
    const bool Same = VarIsNull(FCurrentKey) == VarIsNull(AKey) && VariantsEqual(FCurrentKey, AKey);
    // Stored even when it compares equal, so the latest form of the key is held; just the stamp
    // and the notification are skipped.
    FCurrentKey = AKey;
    if (Same) return;
    // A stamp per change lets the text editor see that the key moved.
    FKeyStamp = VarIsNull(AKey) ? -1 : FNextStamp++;
    // Comes last so that a handler reads the new key together with its new stamp.
    DoCurrentKeyChanged();
}

int TcxCustomLookupEditLookupData::GetItemCount() {
    TcxCustomDataController* DC = GetDataController();
    return DC ? DC->GetRowCount() : 0;
}

void TcxCustomLookupEditLookupData::SetFoundMark(bool AFound) {
    if (TcxCustomDataController* DC = GetDataController()) DC->SetFocusedSelected(AFound);
}

int TcxCustomLookupEditLookupData::FindByText(int AItemIndex, const AnsiString& AText, bool APartial) {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    return P ? P->FindRecordByText(AItemIndex, AText, APartial) : -1;
}

// Passes the height alone through the properties; the width is left as the caller gave it.
bool TcxCustomLookupEditLookupData::AdjustListSize(TSize& ASize) {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    if (P && P->CanAdjustListHeight()) ASize.cy = P->AdjustListHeight(ASize.cy);
    return true;
}

void TcxCustomLookupEditLookupData::BeforeOwnerDestroy() {
    // The list stays with the properties; it only leaves this editor's popup.
    if (TcxCustomLookupEditProperties* P = GetLookupProperties()) P->ReleaseListControl();
}

// Undoes PrepareList. The properties stay locked throughout, so a data change caused by dropping
// the filter or releasing the data controller does not reach Changed.
void TcxCustomLookupEditLookupData::ListClosed() {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    if (!P) return;
    TLookupLock L(P);
    ResetIncrementalFilter();
    FVisible = false;
    // Empty events unhook this object, so a list shared through the properties stops calling an
    // editor whose popup is closed.
    P->HookListEvents(TNotifyEvent(), TNotifyEvent(), TcxLookupListCloseUpEvent());
    P->UnlockListMouse();
    P->ListClosed();
    // Pairs with the lock taken in PrepareList.
    P->UnlockDataController();
}

// Readies the list for showing: hooks its events, gives it the editor's look and brings its
// focused row and filter into line with the key and the text.
void TcxCustomLookupEditLookupData::PrepareList() {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    if (!P) return;
    TLookupLock L(P);
    // Held until ListClosed, not just to the end of this method, so DataChangedHandler stays quiet
    // while the list is open.
    P->LockDataController();
    P->BeforePrepareList();
    P->HookListEvents(TNotifyEvent(this, &TcxCustomLookupEditLookupData::ListClick),
                      TNotifyEvent(this, &TcxCustomLookupEditLookupData::ListFocusedRowChanged),
                      TcxLookupListCloseUpEvent(this, &TcxCustomLookupEditLookupData::ListCloseUp));
    if (TcxCustomLookupEdit* E = GetLookupEdit())
        P->SetListAppearance(E->GetPopupControlsLookAndFeel(), E->GetStyle()->GetColor(),
                             E->GetStyle()->GetFont());
    P->LockListMouseMove();
    // Must be set before the text is synchronized, since the filter and the popup height are
    // touched only while this is true.
    FVisible = true;
    // Focusing the key's record first matters when several records share a text:
    // DoSyncWithEditText then finds the focused one matching and keeps it.
    SyncFocusedRowWithKey();
    DoSyncWithEditText();
}

void TcxCustomLookupEditLookupData::DroppedDown(const AnsiString& AText) {
    if (TcxCustomLookupEditProperties* P = GetLookupProperties()) P->DroppedDown(AText);
}

bool TcxCustomLookupEditLookupData::HasItemText(const AnsiString& AText) {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    if (!P) return false;
    const int I = P->GetActiveListFieldIndex();
    return I != -1 && P->GetDataController() && P->FindRecordByText(I, AText, false) != -1;
}

TWinControl* TcxCustomLookupEditLookupData::GetList() {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    return P ? P->GetListControl() : nullptr;
}

AnsiString TcxCustomLookupEditLookupData::GetDisplayText(const Variant& AKey) {
    AnsiString S;
    if (TcxCustomLookupEditProperties* P = GetLookupProperties()) P->GetKeyDisplayText(AKey, S);
    return S;
}

// The row count is the smaller of the drop-down rows and the rows present, but at least one: 20
// rows with a limit of 8 give 8, and an empty list still gets the height of 1.
void TcxCustomLookupEditLookupData::GetListSize(int ARoom, int AWidthLimit, TSize& ASize) {
    (void)ARoom, (void)AWidthLimit;
    ASize = TSize{0, 0};
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    if (!P) return;
    int N = P->GetDropDownRows();
    if (TcxCustomDataController* DC = P->GetDataController()) N = std::min(N, DC->GetRowCount());
    N = std::max(N, 1);
    ASize = TSize{P->GetListWidth(), P->GetListHeight(N)};
}

// Moves the focused record, takes its key as current and raises the select event. With no records
// it does nothing and raises nothing.
void TcxCustomLookupEditLookupData::MoveCurrent(TcxEditLookupDataGoDirection ADirection, bool ACircular) {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    TcxCustomDataController* DC = P ? P->GetDataController() : nullptr;
    if (!DC || DC->GetRecordCount() == 0) return;
    TLookupLock L(P);
    // Moves run over the unfiltered records. The row count may grow when the filter goes, so the
    // popup height is adjusted right after.
    ResetIncrementalFilter();
    AdjustDropDownHeight();
    P->LockDataController();
    {
        // Ends the data controller's lock before the focused record is read below, while the
        // properties' lock lasts to the end of the method.
        ScopeGuard Unlock([P] { P->UnlockDataController(); });
        switch (ADirection) {
        case egdBegin:
            DC->GotoFirst();
            break;
        case egdEnd:
            DC->GotoLast();
            break;
        default:
            // Steps count from the current key, not from whatever row happens to be focused. The
            // first and last moves need no starting point.
            SyncFocusedRowWithKey();
            if (ADirection == egdNext || ADirection == egdPageDown) {
                // Wrapping applies to a page move as well, but only when already at the end;
                // otherwise a page is the number of drop-down rows, so 8 rows move by 8.
                if (ACircular && DC->IsEOF())
                    DC->GotoFirst();
                else if (ADirection == egdNext)
                    DC->GotoNext();
                else
                    DC->MoveBy(P->GetDropDownRows());
            } else {
                if (ACircular && DC->IsBOF())
                    DC->GotoLast();
                else if (ADirection == egdPrev)
                    DC->GotoPrev();
                else
                    DC->MoveBy(-P->GetDropDownRows());
            }
        }
    }
    // A result of -1 means no record is focused, and the mark is then cleared.
    const int R = DC->GetFocusedRecordIndex();
    SetCurrentKeyFromRecord(R);
    SetFoundMark(R != -1);
    DoSelectItem();
}

void TcxCustomLookupEditLookupData::DropDown(TWinControl* AParent) {
    if (TWinControl* C = GetList()) C->SetParent(AParent);
}

// Also true when there is no list column to show, as the active field index is then -1.
// CanDropDown relies on this to refuse opening.
bool TcxCustomLookupEditLookupData::IsEmpty() {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    if (!P || P->GetActiveListFieldIndex() == -1) return true;
    TcxCustomDataController* DC = P->GetDataController();
    return !DC || DC->GetRecordCount() == 0;
}

// Takes a screen point. It is converted to the list's client coordinates, which needs a window
// handle, so a list without one counts as not hit.
bool TcxCustomLookupEditLookupData::IsMouseOverList(TPoint P) {
    TWinControl* C = GetList();
    TcxCustomLookupEditProperties* Props = GetLookupProperties();
    if (!C || !Props || !C->HandleAllocated()) return false;
    return Props->IsPointOverRow(C->ScreenToClient(P));
}

// Completes typed text. On success the record is focused, its key becomes current and its text is
// split between AText and ATail; on failure the key and both strings stay as they were and the
// mark is cleared.
bool TcxCustomLookupEditLookupData::Locate(AnsiString& AText, AnsiString& ATail, bool ANext) {
    (void)ANext;
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    if (!P) return false;
    TLookupLock L(P);
    const int I = P->GetActiveListFieldIndex();
    TcxCustomDataController* DC = P->GetDataController();
    if (!DC || I == -1) return false;
    int R;
    if (FVisible && P->IsIncrementalFiltering()) {
        if (!AText.empty()) {
            const AnsiString Previous = DC->GetIncrementalFilterText();
            R = DC->SetIncrementalFilter(I, AText);
            if (R == -1) {
                // Text that matches nothing is refused in the styles other than lsEditList by
                // putting the former filter back, so the list does not go empty. For lsEditList
                // the unmatched filter stays.
                if (P->GetDropDownListStyle() != lsEditList) {
                    if (Previous.empty())
                        DC->ResetIncrementalFilter();
                    else
                        DC->SetIncrementalFilter(I, Previous);
                }
                R = -1;
            }
        } else {
            DC->ResetIncrementalFilter();
            R = FindByText(I, AnsiString(), true);
        }
        // Needed after either branch, as both setting and dropping the filter can change the
        // number of rows.
        AdjustDropDownHeight();
    } else
        R = FindByText(I, AText, true);
    if (R == -1) {
        SetFoundMark(false);
        return false;
    }
    DC->ChangeFocusedRecordIndex(R);
    SetCurrentKeyFromRecord(R);
    const AnsiString S = DC->GetDisplayText(R, I);
    // AText takes the record's own spelling. Typed "ab" with the record "abacus" gives "ab" and
    // the tail "acus"; the minimum keeps the split inside a record text shorter than the typed
    // one.
    const std::size_t N = std::min(AText.size(), S.size());
    AText = S.substr(0, N);
    ATail = S.substr(N);
    SetFoundMark(true);
    return true;
}

// The bounds and the window handle come first, because which rows are visible depends on the
// list's final height.
void TcxCustomLookupEditLookupData::PositionList(const TRect& R) {
    TWinControl* C = GetList();
    if (!C) return;
    C->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    C->HandleNeeded();
    if (TcxCustomLookupEditProperties* P = GetLookupProperties()) P->MakeFocusedRowVisible();
}

// Does nothing unless the focused row is the one selected row. That test also fails without a data
// controller, so the next line can use it directly.
void TcxCustomLookupEditLookupData::SelectFromList() {
    if (!IsFocusedRowSelected()) return;
    SetCurrentKeyFromRecord(GetDataController()->GetFocusedRecordIndex());
    DoSelectItem();
}

// Sets the key from outside and lets the list follow. It does not raise the select event, so the
// editor can call it while synchronizing without this counting as a choice.
void TcxCustomLookupEditLookupData::SelectItem(const Variant& AKey) {
    SetCurrentKey(AKey);
    SyncFocusedRowWithKey();
}

void TcxCustomLookupEditLookupData::SyncWithEditText() {
    TLookupLock L(GetLookupProperties());
    DoSyncWithEditText();
}

void TcxCustomLookupEditLookupData::DoCurrentKeyChanged() {
    if (TNotifyEvent E = GetOnCurrentKeyChanged()) E(this);
}

void TcxCustomLookupEditLookupData::DoSelectItem() {
    if (TNotifyEvent E = GetOnSelectItem()) E(this);
}

// Here the key is the record index itself. SyncFocusedRecord reads it back the same way, so a
// descendant with other keys has to override both.
void TcxCustomLookupEditLookupData::SetCurrentKeyFromRecord(int ARecordIndex) {
    SetCurrentKey(Variant(ARecordIndex));
}

void TcxCustomLookupEditLookupData::SyncFocusedRecord() {
    TcxCustomDataController* DC = GetDataController();
    if (!DC) return;
    const int R = VarIsNull(FCurrentKey) ? -1 : FCurrentKey.AsInteger();
    // A null key becomes -1 and is passed on as no record. With 5 records, 0 to 4 are accepted and
    // an outdated 5 leaves the focus where it is.
    if (R >= -1 && R < DC->GetRecordCount()) DC->ChangeFocusedRecordIndex(R);
}

void TcxCustomLookupEditLookupData::ListClick(TObject*) {
    SelectFromList();
}

void TcxCustomLookupEditLookupData::ListCloseUp(TObject*, bool AAccept) {
    if (TcxCustomLookupEdit* E = GetLookupEdit()) E->CloseUp(AAccept);
}

// Requires exactly one selected row and that it be the focused one; a focused row alone is not a
// choice.
bool TcxCustomLookupEditLookupData::IsFocusedRowSelected() {
    TcxCustomDataController* DC = GetDataController();
    return DC && DC->GetSelectedCount() == 1 && DC->GetSelectedRowIndex(0) == DC->GetFocusedRowIndex();
}

// Searches for the whole text, without filtering or completing. When it fails the current key is
// left unchanged, so callers must look at the result before reading the key.
bool TcxCustomLookupEditLookupData::LocateText(const AnsiString& AText) {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    TcxCustomDataController* DC = P ? P->GetDataController() : nullptr;
    const int I = P ? P->GetActiveListFieldIndex() : -1;
    if (!DC || I == -1) return false;
    const int R = P->FindRecordByText(I, AText, false);
    if (R == -1) {
        SetFoundMark(false);
        return false;
    }
    DC->ChangeFocusedRecordIndex(R);
    SetCurrentKeyFromRecord(R);
    SetFoundMark(true);
    return true;
}

void TcxCustomLookupEditLookupData::ResetIncrementalFilter() {
    if (TcxCustomDataController* DC = GetDataController()) DC->ResetIncrementalFilter();
}

void TcxCustomLookupEditLookupData::SyncFocusedRowWithKey() {
    SyncFocusedRecord();
    if (TcxCustomLookupEditProperties* P = GetLookupProperties()) P->MakeFocusedRowVisible();
}

// Makes the list follow the editor's text. If no record has that text, the mark is cleared but the
// key stays.
void TcxCustomLookupEditLookupData::DoSyncWithEditText() {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    // While DataChangedHandler is reporting a change the synchronization is skipped, so the report
    // does not move the key.
    if (!P || P->GetInDataChange()) return;
    TcxCustomDataController* DC = P->GetDataController();
    AnsiString Text;
    if (TcxCustomTextEdit* E = GetEdit()) E->GetDisplayText(Text);
    if (FVisible && P->IsIncrementalFiltering() && DC && DC->SetIncrementalFilterText(Text))
        AdjustDropDownHeight();
    bool Found = false;
    const int I = P->GetActiveListFieldIndex();
    if (DC && I != -1) {
        const int R = DC->GetFocusedRecordIndex();
        if (R != -1) Found = AnsiSameText(DC->GetDisplayText(R, I), Text);
        // With the list open, a focused record that already has the text is kept, even if an
        // earlier record has the same one. With the list closed the search is always made.
        if (!Found || !FVisible) {
            const int F = P->FindRecordByText(I, Text, false);
            if (F != -1) {
                DC->ChangeFocusedRecordIndex(F);
                SetCurrentKeyFromRecord(F);
                Found = true;
            }
        }
    }
    SetFoundMark(Found);
}

// Refits an open popup after the number of rows changed. It does nothing before PrepareList or
// after ListClosed, or when the list already has the wanted height.
void TcxCustomLookupEditLookupData::AdjustDropDownHeight() {
    TcxCustomLookupEdit* E = GetLookupEdit();
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    TcxCustomDataController* DC = P ? P->GetDataController() : nullptr;
    if (!FVisible || !E || !E->HasPopupWindow() || !DC) return;
    const int N = std::max(std::min(DC->GetRowCount(), P->GetDropDownRows()), 1);
    const int H = P->GetListHeight(N);
    TWinControl* C = P->GetListControl();
    if (!C || H == C->GetClientHeight()) return;
    // A popup whose size was changed keeps its height; otherwise the stored height is dropped so
    // that the setup computes a new one.
    if (!E->GetPopupSizeChanged()) E->ResetPopupHeight();
    E->SetupPopupWindow();
}

// --- properties

TcxCustomLookupEditProperties::TcxCustomLookupEditProperties(TPersistent* AOwner)
    : TcxCustomComboBoxProperties(AOwner) {
    FIncrementalFiltering = true;
    SetDropDownHeight(0);
    SetDropDownWidth(0);
    SetDropDownListStyle(lsEditFixedList);
    SetDropDownAutoSize(false);
    SetDropDownSizeable(false);
    SetFixedListSelection(true);
}

TcxCustomLookupEditProperties::~TcxCustomLookupEditProperties() = default;

// Copies inside one update, ended by the guard on leaving. A source of another class gets just the
// inherited copying.
void TcxCustomLookupEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomLookupEditProperties*>(Source);
    if (!S) {
        TcxCustomComboBoxProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomComboBoxProperties::Assign(Source);
    // The index is limited to this object's own columns, so a source index of 2 arrives as 0 when
    // there is one column here.
    if (!IsDefinedByLookup()) SetListFieldIndex(S->GetListFieldIndex());
    FIncrementalFiltering = S->FIncrementalFiltering;
}

const TComponentMeta* TcxCustomLookupEditProperties::GetContainerClass() {
    return TcxCustomLookupEdit::ClassRef();
}

TcxCustomTextEditLookupDataClass TcxCustomLookupEditProperties::GetLookupDataClass() {
    return TcxCustomLookupEditLookupData::ClassRef();
}

int TcxCustomLookupEditProperties::GetSpecialFeatures() {
    int F = TcxCustomComboBoxProperties::GetSpecialFeatures();
    // The extra flag is set when the value does not come from the text, which here means that the
    // list field is not the key.
    if (GetEditValueSource(false) == 0) F |= 0x100;
    return F;
}

void TcxCustomLookupEditProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                        bool Focused) {
    // If the text is itself the value, or a lookup field is shown without focus, the value is
    // formatted by the mask edit's rule and no key is looked up.
    if (IsListFieldKey() || (HasLookupField() && !Focused)) {
        TcxCustomMaskEditProperties::PrepareDisplayValue(EditValue, DisplayValue, Focused);
        return;
    }
    AnsiString S;
    GetKeyDisplayText(EditValue, S);
    DisplayValue = Variant(S);
}

bool TcxCustomLookupEditProperties::IsLookupText(const AnsiString& AText) {
    const int I = GetActiveListFieldIndex();
    return I != -1 && GetDataController() && FindRecordByText(I, AText, false) != -1;
}

// Tells which keys move through the records. Home and End count only with Ctrl, which leaves the
// plain keys to the caret in the text, and Alt rules out all of them.
bool TcxCustomLookupEditProperties::IsNavigationKey(Word Key, TShiftState Shift) {
    if (Shift.Contains(ssAlt)) return false;
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        return true;
    case VK_HOME:
    case VK_END:
        return Shift.Contains(ssCtrl);
    default:
        return false;
    }
}

TWinControl* TcxCustomLookupEditProperties::GetListControl() {
    return GetLookupGrid();
}

// Must run while GetDataController still returns the controller the listener was added to; the
// method pointer has to be the same as in AddDataChangedListener.
void TcxCustomLookupEditProperties::RemoveDataChangedListener() {
    if (TcxCustomDataController* DC = GetDataController())
        DC->RemoveDataChangedListener(TNotifyEvent(this, &TcxCustomLookupEditProperties::DataChangedHandler));
}

void TcxCustomLookupEditProperties::AddDataChangedListener() {
    if (TcxCustomDataController* DC = GetDataController())
        DC->AddDataChangedListener(TNotifyEvent(this, &TcxCustomLookupEditProperties::DataChangedHandler));
}

// Returns -1 for a missing controller and for an item index out of range as well as for no match,
// so callers have one value to test.
int TcxCustomLookupEditProperties::FindRecordByText(int AItemIndex, const AnsiString& AText, bool APartial) {
    TcxCustomDataController* DC = GetDataController();
    if (!DC || AItemIndex < 0 || AItemIndex >= DC->GetItemCount()) return -1;
    return DC->FindRecordIndexByText(0, AItemIndex, AText, APartial, false, true);
}

// Falls back to the last column when the stored index is too high: index 2 with 2 columns gives 1.
// Without columns the result is -1, which callers take as no list field.
int TcxCustomLookupEditProperties::GetActiveListFieldIndex() {
    const int I = GetListFieldIndex();
    const int N = GetListColumnCount();
    return I < N ? I : N - 1;
}

void TcxCustomLookupEditProperties::DataChangedHandler(TObject*) {
    // Changes are dropped while one is being reported, while the properties are locked and while
    // the data controller is locked, so an operation of the editor's own does not trigger itself
    // again.
    if (FInDataChange || IsLocked() || IsDataControllerLocked()) return;
    FInDataChange = true;
    ScopeGuard Clear([this] { FInDataChange = false; });
    Changed();
}

bool TcxCustomLookupEditProperties::IsDataControllerLocked() {
    TcxCustomDataController* DC = GetDataController();
    return DC && DC->IsExternallyLocked();
}

void TcxCustomLookupEditProperties::LockDataController() {
    if (TcxCustomDataController* DC = GetDataController()) DC->BeginExternalLock();
}

void TcxCustomLookupEditProperties::UnlockDataController() {
    // The test makes an unmatched call harmless, such as a ListClosed with no PrepareList before
    // it.
    if (TcxCustomDataController* DC = GetDataController(); DC && DC->IsExternallyLocked())
        DC->EndExternalLock();
}

void TcxCustomLookupEditProperties::SetListFieldIndex(int Value) {
    // The lower limit is applied last, so without columns the result is 0 and not -1. With 3
    // columns a value of 5 becomes 2.
    Value = std::max(std::min(Value, GetListColumnCount() - 1), 0);
    if (Value == FListFieldIndex) return;
    FListFieldIndex = Value;
    Changed();
}

void TcxCustomLookupEditProperties::CheckListFieldIndex() {
    // Passing the index to its own setter is enough, since the setter limits it to the columns and
    // calls Changed if it moved.
    if (FListFieldIndex >= GetListColumnCount()) SetListFieldIndex(FListFieldIndex);
}

// Takes the list out of its parent without destroying it, so the next popup can adopt it through
// DropDown.
void TcxCustomLookupEditProperties::ReleaseListControl() {
    if (TWinControl* C = GetListControl()) C->SetParent(nullptr);
}

// --- the editor

TcxCustomLookupEdit::TcxCustomLookupEdit(TComponent* AOwner)
    : TcxCustomLookupEdit(AOwner, TcxCustomLookupEditProperties::ClassRef()) {}

TcxCustomLookupEdit::TcxCustomLookupEdit(TComponent* AOwner,
                                         const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomComboBox(AOwner, APropertiesClass) {
    SetWidth(145);
}

TcxCustomLookupEditLookupData* TcxCustomLookupEdit::GetLookupEditData() const {
    return dynamic_cast<TcxCustomLookupEditLookupData*>(GetLookupData());
}

// The lock goes on before the inherited work and comes off after it in EndPostEditValue, so data
// changes during posting are ignored. The two calls must pair.
void TcxCustomLookupEdit::BeginPostEditValue() {
    GetLookupProperties()->Lock();
    TcxCustomComboBox::BeginPostEditValue();
}

void TcxCustomLookupEdit::EndPostEditValue() {
    TcxCustomComboBox::EndPostEditValue();
    GetLookupProperties()->Unlock();
}

// Turns text into a key. This may move the focused record and the current key, because LocateText
// does so when it finds a match.
void TcxCustomLookupEdit::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool) {
    TcxCustomLookupEditProperties* P = GetLookupProperties();
    if (P->IsListFieldKey()) {
        AEditValue = DisplayValue;
        return;
    }
    TcxCustomLookupEditLookupData* L = GetLookupEditData();
    const AnsiString Text = VarIsNull(DisplayValue) ? AnsiString() : VarToStr(DisplayValue);
    // The current key is tried first, so that among records with equal text the chosen one is kept
    // and not replaced by the first match.
    if (L && L->GetDisplayText(L->GetCurrentKey()) == Text)
        AEditValue = L->GetCurrentKey();
    else if (L && L->LocateText(Text))
        AEditValue = L->GetCurrentKey();
    else
        P->GetNullKey(AEditValue);
}

// The inherited step runs first, as the text of the key then replaces the display value it set,
// unless the list field is the key.
void TcxCustomLookupEdit::SynchronizeDisplayValue() {
    TcxCustomComboBox::SynchronizeDisplayValue();
    TcxCustomLookupEditLookupData* L = GetLookupEditData();
    if (!L) return;
    if (HasPopupWindow()) L->SelectItem(GetEditValue());
    if (!GetLookupProperties()->IsListFieldKey())
        SetInnerEditDisplayValue(Variant(L->GetDisplayText(GetEditValue())));
}

void TcxCustomLookupEdit::PropertiesChanged(TObject* Sender) {
    // Text the user is still typing must not be overwritten by the text of the old value.
    if (!(Focused() && GetModifiedAfterEnter())) SynchronizeDisplayValue();
    TcxCustomComboBox::PropertiesChanged(Sender);
}

// The list control belongs to the properties, so it is taken out of this editor's popup while they
// are still the active ones.
void TcxCustomLookupEdit::RepositoryItemChanging() {
    GetLookupProperties()->ReleaseListControl();
}

void TcxCustomLookupEdit::DropDown() {
    TcxCustomComboBox::DropDown();
    // The list starts from the editor's value and not from a key left by earlier typing; there is
    // nothing to set if no popup window came up.
    if (TcxCustomLookupEditLookupData* L = GetLookupEditData(); L && HasPopupWindow())
        L->SelectItem(GetEditValue());
}

void TcxCustomLookupEdit::LookupItemToEditValue(int, Variant& AEditValue) {
    TcxCustomLookupEditLookupData* L = GetLookupEditData();
    AEditValue = L ? L->GetCurrentKey() : Null();
}

bool TcxCustomLookupEdit::CanDropDown() {
    TcxCustomLookupEditLookupData* L = GetLookupEditData();
    return L && !L->IsEmpty();
}
