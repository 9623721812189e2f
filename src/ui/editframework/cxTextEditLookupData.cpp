/*
 * Keeps a text editor's lookup items, its highlighted item and its selected key in step, and draws
 * them in a drop-down list box. FItemIndex is the highlight and FCurrentKey the selected key; both
 * are indexes into the lookup items, with -1 for none. Typed text goes through Locate, which
 * matches by prefix, while navigation goes through Go, which either moves the highlight or selects
 * through SelectItem. The list box is made by the first DropDown that gets a list class, and its
 * selection events write the highlight back. Its rows are empty strings that only give the count,
 * and DrawItem fetches each text when it paints.
 */
#include "ui/editframework/cxTextEditLookupData.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxTextEdit.h"

#include <algorithm>

// --- TcxCustomTextEditLookupData ---

TcxCustomTextEditLookupData::TcxCustomTextEditLookupData(TPersistent* AOwner)
    : TcxInterfacedPersistent(AOwner), FOwner(AOwner) {}

TcxCustomTextEditLookupData::~TcxCustomTextEditLookupData() = default;

// Null when the owner is not a text editor, so callers test the result.
TcxCustomTextEdit* TcxCustomTextEditLookupData::GetEdit() const {
    return dynamic_cast<TcxCustomTextEdit*>(FOwner);
}

TcxCustomTextEditProperties* TcxCustomTextEditLookupData::GetProperties() {
    TcxCustomTextEdit* E = GetEdit();
    return E ? E->GetProperties() : nullptr;
}

AnsiString TcxCustomTextEditLookupData::OwnerText() {
    AnsiString Text;
    if (TcxCustomTextEdit* E = GetEdit()) E->GetDisplayText(Text);
    return Text;
}

// AIndex must lie within GetItemCount, which is 0 when there are no properties; loops bounded by
// it therefore never reach this dereference.
void TcxCustomTextEditLookupData::GetItem(int AIndex, AnsiString& AText) {
    AText = GetProperties()->GetLookupItems()->Get(AIndex);
}

int TcxCustomTextEditLookupData::GetItemCount() {
    TcxCustomTextEditProperties* P = GetProperties();
    return P ? P->GetLookupItems()->GetCount() : 0;
}

TWinControl* TcxCustomTextEditLookupData::GetList() {
    return FList;
}

// Runs for selections made in code as well as by click, because the list's SetItemIndex raises the
// same event.
void TcxCustomTextEditLookupData::HandleListSelectionChange(TObject*) {
    if (FList) FItemIndex = FList->GetItemIndex();
}

void TcxCustomTextEditLookupData::SyncListItemCount() {
    if (FList) FList->SetItemCount(GetItemCount());
}

bool TcxCustomTextEditLookupData::HasItemText(const AnsiString& AText) {
    AnsiString S;
    for (int I = 0; I < GetItemCount(); ++I) {
        GetItem(I, S);
        if (AnsiSameText(S, AText)) return true;
    }
    return false;
}

// Keys are item indexes here; a null, non-ordinal or out-of-range key gives empty text.
AnsiString TcxCustomTextEditLookupData::GetItemText(const Variant& AKey) {
    if (VarIsNull(AKey) || !VarIsOrdinal(AKey)) return AnsiString();
    const int Key = AKey.AsInteger();
    AnsiString S;
    if (Key >= 0 && Key < GetItemCount()) GetItem(Key, S);
    return S;
}

// A key outside -1 to count - 1 changes neither the key nor the highlight.
void TcxCustomTextEditLookupData::SetCurrentKey(int AKey) {
    if (AKey < -1 || AKey >= GetItemCount()) return;
    FCurrentKey = AKey;
    SetListItemIndex(AKey);
}

void TcxCustomTextEditLookupData::SetListItemIndex(int AIndex) {
    const int Count = GetItemCount();
    if (AIndex < -1 || AIndex >= Count) return;
    // -1 is let through even when already current, so that clearing again still scrolls the list
    // to the top.
    if (AIndex == FItemIndex && AIndex != -1) return;
    if (FList && Count > 0) {
        // Clearing the highlight scrolls the list back to the top first.
        if (AIndex == -1) FList->SetItemIndex(0);
        FList->SetItemIndex(AIndex);
    }
    // Needed when there is no list or no items, since no selection event then stores the index.
    FItemIndex = AIndex;
}

// Finds the first item that starts with AText, ignoring case, and splits it. Typing "ab" with an
// item "Abacus" turns AText into "Ab", sets ATail to "acus" and selects that key. With ANext the
// search starts after the highlight and does not wrap: from item 2 it begins at 3.
bool TcxCustomTextEditLookupData::Locate(AnsiString& AText, AnsiString& ATail, bool ANext,
                                         bool AResetOnMismatch) {
    const int Count = GetItemCount();
    if (Count == 0) return false;
    const std::size_t L = AText.size();
    if (L > 0) {
        const AnsiString Wanted = AnsiUpperCase(AText);
        AnsiString S;
        for (int I = (ANext ? FItemIndex : -1) + 1; I < Count; ++I) {
            GetItem(I, S);
            if (S.size() < L || AnsiUpperCase(S.substr(0, L)) != Wanted) continue;
            AText = S.substr(0, L);
            ATail = S.substr(L);
            SetCurrentKey(I);
            return true;
        }
    }
    // After a miss, free-text styles drop the selection, and so does an owner that is no text
    // editor. tesEditList drops it only for empty text that no item matches; other styles keep it
    // unless the caller asks for a reset.
    bool Reset = AResetOnMismatch;
    if (!Reset) {
        TcxCustomTextEditProperties* P = GetProperties();
        switch (P ? P->GetEditingStyle() : tesEdit) {
        case tesEdit:
        case tesNoEdit:
            Reset = true;
            break;
        case tesEditList:
            if (AText.empty()) {
                Reset = true;
                AnsiString S;
                for (int I = 0; I < Count && Reset; ++I) {
                    GetItem(I, S);
                    if (S.empty()) Reset = false;
                }
            }
            break;
        default:
            break;
        }
    }
    if (Reset) SetCurrentKey(-1);
    return false;
}

// The highlighted item is compared first, so among items with equal text the current one stays
// highlighted instead of the first. With no highlight S stays empty and matches empty text.
void TcxCustomTextEditLookupData::SyncWithEditText() {
    const AnsiString Text = OwnerText();
    if (FItemIndex < GetItemCount()) {
        AnsiString S;
        if (FItemIndex >= 0) GetItem(FItemIndex, S);
        if (AnsiSameText(S, Text)) return;
    }
    AnsiString Located = Text, Tail;
    Locate(Located, Tail, false, true);
}

void TcxCustomTextEditLookupData::Go(TcxEditLookupDataGoDirection ADirection, bool ACircular) {
    const int N = GetItemCount();
    if (N == 0) return;
    TcxCustomTextEditProperties* P = GetProperties();
    const int R = P ? P->GetDropDownRows() : 8;
    // The highlight may have moved ahead of the selected key while the list is open, so stepping
    // starts from it.
    const int I = FItemIndex != -1 ? FItemIndex : FCurrentKey;
    int Target = I;
    switch (ADirection) {
    case egdBegin:
        Target = 0;
        break;
    case egdEnd:
        Target = N - 1;
        break;
    case egdNext:
        Target = I + 1;
        if (Target >= N) Target = ACircular ? 0 : I;
        break;
    case egdPrev:
        Target = I - 1;
        if (Target < 0) Target = ACircular ? N - 1 : I;
        break;
    case egdPageUp:
        if (I == -1)
            Target = ACircular ? N - 1 : -1;
        else {
            // A page moves R - 1 rows, keeping one row in common: with 8 rows, item 10 goes up to
            // 3. Only a step from the very first item wraps.
            Target = I - R + 1;
            if (Target < 0) Target = (ACircular && I == 0) ? N - 1 : 0;
        }
        break;
    case egdPageDown:
        if (I == -1)
            Target = R - 1;
        else
            Target = I + R - 1;
        if (Target >= N) Target = (ACircular && I == N - 1) ? 0 : N - 1;
        break;
    }
    // An open list only moves its highlight, leaving the key for SelectListItem, unless the
    // properties ask for immediate text updates.
    if (FList && FList->IsVisible() && !(P && P->GetImmediateUpdateText()))
        SetListItemIndex(Target);
    else
        SelectItem(Variant(Target));
}

void TcxCustomTextEditLookupData::SelectItem(const Variant& AKey) {
    const int Key = VarIsNull(AKey) ? -1 : AKey.AsInteger();
    const int Old = FCurrentKey;
    SetCurrentKey(Key);
    TcxCustomTextEdit* E = GetEdit();
    const bool SavedLock = E ? E->GetLookupTextChangeLock() : false;
    if (E) E->SetLookupTextChangeLock(true);
    // Puts back the earlier lock value instead of false, so a nested call does not release the
    // outer lock.
    ScopeGuard Restore([&] {
        if (E) E->SetLookupTextChangeLock(SavedLock);
    });
    if (FCurrentKey != Old)
        DoSelectItem();
    else if (Key >= 0 && Key < GetItemCount()) {
        AnsiString S;
        GetItem(Key, S);
        // The same key is applied again if the editor's text differs, even only in case.
        if (S != OwnerText()) DoSelectItem();
    }
}

void TcxCustomTextEditLookupData::SelectListItem() {
    if (FItemIndex == -1) return;
    const int Old = FCurrentKey;
    SelectItem(Variant(FItemIndex));
    // Picking the item that is already selected must still count as a selection, though the key
    // did not change.
    if (FCurrentKey == Old) DoSelectItem();
}

void TcxCustomTextEditLookupData::DropDown(TWinControl* AParent) {
    if (!FList && GetListBoxClass())
        FList = dynamic_cast<TcxCustomEditListBox*>(GetListBoxClass()->Create(AParent));
    if (!FList) return;
    if (TcxCustomTextEdit* E = GetEdit()) {
        FList->SetColor(E->GetStyle()->GetColor());
        FList->GetFont()->Assign(E->GetStyle()->GetFont());
        FList->GetCanvas()->GetFont()->Assign(E->GetStyle()->GetFont());
    }
    FList->SetParent(AParent);
    // The handler is attached and the rows are added before the index is set, because SetItemIndex
    // reports back into FItemIndex.
    FList->OnSelectionChanged = TNotifyEvent(this, &TcxCustomTextEditLookupData::HandleListSelectionChange);
    FList->SetItemCount(GetItemCount());
    FList->SetItemIndex(FItemIndex);
    FList->RecreateWindowIfNeeded();
    SyncWithEditText();
}

bool TcxCustomTextEditLookupData::IsMouseOverList(TPoint P) {
    if (!FList || !FList->HandleAllocated()) return false;
    const TPoint C = FList->ScreenToClient(P);
    return C.X >= 0 && C.Y >= 0 && C.X < FList->GetWidth() && C.Y < FList->GetHeight();
}

void TcxCustomTextEditLookupData::PositionList(const TRect& R) {
    if (FList) FList->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

// --- TcxCustomEditListBox ---

TcxCustomEditListBox::TcxCustomEditListBox(TComponent* AOwner) : TcxCustomInnerListBox(AOwner) {
    SetStyle(lbOwnerDrawVariable);
    SetBorderStyle(bsNone);
}

bool TcxCustomEditListBox::DoDrawItem(Integer, const TRect&, TOwnerDrawState) {
    return false;
}

// The index is unused, so all rows get the same height, measured in the list's own font.
int TcxCustomEditListBox::GetItemHeight(int) {
    TCanvas* C = GetCanvas();
    C->GetFont()->Assign(GetFont());
    return C->TextHeight("Wg");
}

bool TcxCustomEditListBox::IsVisible() {
    // HandleAllocated comes first because GetHandle would create the window.
    return HandleAllocated() && IsWindowVisible(GetHandle());
}

void TcxCustomEditListBox::SetItemCount(int N) {
    TStrings* Items = GetItems();
    if (Items->GetCount() == N) return;
    Items->BeginUpdate();
    ScopeGuard End([Items] { Items->EndUpdate(); });
    while (Items->GetCount() < N)
        Items->Add("");
    while (Items->GetCount() > N)
        Items->Delete(Items->GetCount() - 1);
}

void TcxCustomEditListBox::SetItemIndex(Integer Value) {
    TcxCustomInnerListBox::SetItemIndex(Value);
    UpdateScrollBars();
    // Windows sends no selection notice for a change made in code, so it is raised here.
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TcxCustomEditListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    if (DoDrawItem(Index, Rect, State)) return;
    TCanvas* C = GetCanvas();
    // Filled before the index check, so a call without a valid item still clears its rectangle.
    C->FillRect(Rect);
    if (Index < 0 || Index >= GetItems()->GetCount()) return;
    AnsiString Text;
    GetItem(Index, Text);
    TRect R = Rect;
    UINT Flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (IsRightToLeft()) {
        R.Right -= 2;
        Flags |= DT_RIGHT | DT_RTLREADING;
    } else
        R.Left += 2;
    // The canvas must have its font and brush selected into the handle before the direct GDI calls
    // below.
    C->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
    SetBkMode(C->GetHandle(), TRANSPARENT);
    ::DrawText(C->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
}

void TcxCustomEditListBox::MeasureItem(Integer, Integer& Height) {
    Height = GetItemHeight(-1);
}

void TcxCustomEditListBox::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomInnerListBox::MouseMove(Shift, X, Y);
    // Hot tracking pauses while the list holds the mouse capture, as during a drag.
    if (!HotTrack || (HandleAllocated() && GetCapture() == GetHandle())) return;
    const Integer I = ItemAtPos(TPoint{X, Y}, true);
    if (I >= 0 && I != GetItemIndex()) SetItemIndex(I);
}

bool TcxCustomEditListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TcxCustomInnerListBox::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (!HandleAllocated()) return false;
    UINT Lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    // Starts nonzero, so a setting of 0 lines reports the wheel as unhandled.
    LRESULT Last = 1;
    for (UINT I = 0; I < Lines; ++I)
        Last = SendMessage(GetHandle(), WM_VSCROLL, WheelDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return Last == 0;
}

void TcxCustomEditListBox::Click() {
    TcxCustomInnerListBox::Click();
    UpdateScrollBars();
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TcxCustomEditListBox::CMShowingChanged(TMessage& M) {
    TcxCustomInnerListBox::CMShowingChanged(M);
    if (!HandleAllocated()) return;
    // Handing the focus message straight to the default handler makes the list box act as focused
    // while the real keyboard focus stays where it is.
    TMessage Focus{};
    Focus.Msg = WM_SETFOCUS;
    TCustomListBox::DefaultHandler(Focus);
}
