/*
 * Edits a filter as a tree of rows, where groups join their rows with a boolean operator and
 * conditions hold an item, an operator and values. The tree under FRoot owns the rows; FRows is a
 * flat list of borrowed pointers that has to be rebuilt after the tree changes. BuildGroup and
 * BuildCondition turn a criteria into rows, and WriteGroup and WriteCondition turn the rows back
 * into FCriteria, the control's own copy. ApplyFilter then hands that copy to the criteria of the
 * link. Edits end in Changed, which lays out the view, corrects the scroll positions and repaints,
 * unless updates are locked.
 */
#include "ui/editors/cxFilterControl.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "ui/data/cxFilterUtils.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxInplaceEditList.h"
#include "ui/editframework/cxTextEdit.h"
#include "platform/vcl/Menus.h"
#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxTextEditLookupData.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxFilterControlViewInfo.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxControlScrollBar.h"

#include <algorithm>
#include <cstdint>

const TResStringRec cxSFilterErrorBuilding = {0, "cxSFilterErrorBuilding", "Can't build filter from source"};
const TResStringRec cxSFilterRootButtonCaption = {0, "cxSFilterRootButtonCaption", "Filter"};
const TResStringRec cxSFilterRootGroupCaption = {0, "cxSFilterRootGroupCaption", "<root>"};
const TResStringRec cxSFilterGroupCaption = {0, "cxSFilterGroupCaption",
                                             "applies to the following conditions"};
// The default of the NullString property; IsNullStringStored compares against it.
const TResStringRec cxSFilterControlNullString = {0, "cxSFilterControlNullString", "<empty>"};
const TResStringRec cxSFilterFooterAddCondition = {0, "cxSFilterFooterAddCondition",
                                                   "press the button to add a new condition"};
// In this and the next three captions the ampersand marks the letter that works as the menu
// shortcut.
const TResStringRec cxSFilterAddCondition = {0, "cxSFilterAddCondition", "Add &Condition"};
const TResStringRec cxSFilterAddGroup = {0, "cxSFilterAddGroup", "Add &Group"};
const TResStringRec cxSFilterClearAll = {0, "cxSFilterClearAll", "Clear &All"};
const TResStringRec cxSFilterRemoveRow = {0, "cxSFilterRemoveRow", "&Remove Row"};

namespace {

// Does not return, so a caller can use it as a guard and go on as if its test had passed.
[[noreturn]] void RaiseBuildingError() {
    throw EcxFilterControlError(LoadResString(&cxSFilterErrorBuilding));
}

// A plain function with the signature of the item factory, so that GetItemClass can answer its
// address and the criteria makes items that know the control.
TcxFilterCriteriaItem* CreateControlCriteriaItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                                 TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                                 const AnsiString& ADisplayValue) {
    return new TcxFilterControlCriteriaItem(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
}

bool IsBetween(TcxConditionOperator O) {
    return O == coBetween || O == coNotBetween;
}

bool IsInList(TcxConditionOperator O) {
    return O == coInList || O == coNotInList;
}

// The text a value is stored with.
AnsiString ValueText(const TcxValueInfo* AValue) {
    // A null value ignores its own caption and takes the blank caption, so the stored text agrees
    // with the stored value.
    return VarIsNull(AValue->Value) ? cxFilterLoadString(cxSFilterBlankCaption) : AValue->ValueCaption;
}

// In the order boolean operator, item, condition, value. The font arrays in the constructor and in
// IsFontStored use the same order, so a change here must be made there too.
const TColor PartFontColors[4] = {clRed, clGreen, clMaroon, clBlue};

} // namespace

// --- the control's criteria ------------------------------------------------------------------

TcxCustomFilterControl* TcxFilterControlCriteriaItem::GetControl() {
    // A criteria of another class gives null here; LinkIndex then answers -1 and the captions come
    // out empty.
    auto* C = dynamic_cast<TcxFilterControlCriteria*>(GetCriteria());
    return C ? C->GetControl() : nullptr;
}

Integer TcxFilterControlCriteriaItem::LinkIndex() {
    TcxCustomFilterControl* C = GetControl();
    return C ? C->IndexOfItemLink(GetItemLink()) : -1;
}

AnsiString TcxFilterControlCriteriaItem::GetFieldCaption() {
    AnsiString S;
    const Integer I = LinkIndex();
    // An index of 0 or more proves that both the control and its link exist, because
    // IndexOfItemLink answers -1 without a link. That is why neither is tested again.
    if (I >= 0) GetControl()->GetFilterLink()->ItemCaption(I, S);
    return S;
}

AnsiString TcxFilterControlCriteriaItem::GetFieldName() {
    AnsiString S;
    const Integer I = LinkIndex();
    if (I >= 0) GetControl()->GetFilterLink()->ItemFieldName(I, S);
    return S;
}

TcxFilterOperatorClass TcxFilterControlCriteriaItem::GetFilterOperatorClass() {
    TcxFilterOperatorClass Result = TcxFilterCriteriaItem::GetFilterOperatorClass();
    // The base class chooses first; the control may then replace the choice through the reference.
    if (TcxCustomFilterControl* C = GetControl()) C->AdjustOperatorClass(Result);
    return Result;
}

// Links are the link's item identifiers, kept in the pointer as they are.
Integer TcxFilterControlCriteria::GetIDByItemLink(TObject* AItemLink) {
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(AItemLink));
}

TObject* TcxFilterControlCriteria::GetItemLinkByID(Integer AID) {
    // The pointer is just a carrier for the number and must not be dereferenced. The detour
    // through intptr_t keeps the sign: -1 widens to a pointer of all one bits and narrows back to
    // -1.
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(AID));
}

TcxFilterCriteriaItemClass TcxFilterControlCriteria::GetItemClass() {
    return &CreateControlCriteriaItem;
}

// --- rows ------------------------------------------------------------------------------------

TcxCustomRowViewInfo::TcxCustomRowViewInfo(TcxCustomFilterControl* AControl, TcxGroupViewInfo* AParent)
    : FControl(AControl), FParent(AParent) {
    // Construction with a parent is all it takes to insert a row: it goes to the end of the
    // parent's list, and the parent owns it from then on.
    if (FParent) FParent->FRows.push_back(this);
}

// A row takes itself out of its parent's list, so deleting it directly leaves no stale pointer in
// the group. FRows of the control is not touched and needs RebuildRowList afterwards.
TcxCustomRowViewInfo::~TcxCustomRowViewInfo() {
    if (!FParent) return;
    auto& L = FParent->FRows;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
}

bool TcxCustomRowViewInfo::IsGroup() const {
    return dynamic_cast<const TcxGroupViewInfo*>(this) != nullptr;
}

AnsiString TcxCustomRowViewInfo::GetButtonCaption() const {
    return FParent ? AnsiString("...") : LoadResString(&cxSFilterRootButtonCaption);
}

// Counts the ancestors: the root is at level 0, its direct rows at 1, and a condition inside a
// group under the root at 2.
Integer TcxCustomRowViewInfo::GetLevel() const {
    Integer Level = 0;
    for (const TcxGroupViewInfo* P = FParent; P; P = P->GetParent())
        ++Level;
    return Level;
}

TcxGroupViewInfo::TcxGroupViewInfo(TcxCustomFilterControl* AControl, TcxGroupViewInfo* AParent,
                                   TcxFilterBoolOperatorKind ABoolOperator)
    : TcxCustomRowViewInfo(AControl, AParent), BoolOperator(ABoolOperator),
      GroupText(LoadResString(AParent ? &cxSFilterGroupCaption : &cxSFilterRootGroupCaption)) {}

// The rows have to go in this body, while the group's list still exists, because their destructors
// erase themselves from it.
TcxGroupViewInfo::~TcxGroupViewInfo() {
    ClearRows();
}

// The loop ends because the destructor of the deleted row removes it from FRows. Popping the entry
// here as well would drop a second row without freeing it.
void TcxGroupViewInfo::ClearRows() {
    while (!FRows.empty())
        delete FRows.back();
}

TcxValueInfo::~TcxValueInfo() {
    delete FViewInfo;
}

// Takes ownership of the new view info and frees the one held before; null just drops the old one.
void TcxValueInfo::SetViewInfo(TcxCustomEditViewInfo* Value) {
    delete FViewInfo;
    FViewInfo = Value;
}

// The list owns the value it returns; the pointer holds until that value is removed by Delete,
// Truncate or Clear.
TcxValueInfo* TcxValuesViewInfo::AddValue(const Variant& AValue, const AnsiString& ACaption) {
    auto* V = new TcxValueInfo();
    V->Value = AValue;
    V->ValueCaption = ACaption;
    FValues.push_back(V);
    return V;
}

void TcxValuesViewInfo::Clear() {
    Truncate(0);
}

// An index outside the list is ignored.
void TcxValuesViewInfo::Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) return;
    delete FValues[static_cast<std::size_t>(Index)];
    FValues.erase(FValues.begin() + Index);
}

// Shortens the list from its end and does not lengthen it. A negative count works like 0, and a
// count above the present one changes nothing.
void TcxValuesViewInfo::Truncate(Integer ACount) {
    while (GetCount() > std::max(ACount, 0)) {
        delete FValues.back();
        FValues.pop_back();
    }
}

TcxConditionViewInfo::TcxConditionViewInfo(TcxCustomFilterControl* AControl, TcxGroupViewInfo* AParent)
    : TcxCustomRowViewInfo(AControl, AParent), FValues(std::make_unique<TcxValuesViewInfo>()) {}

TcxConditionViewInfo::~TcxConditionViewInfo() {
    FreeEditorData();
}

// The in-place list must let go of the editor made for these properties before the properties are
// freed. Both pointers end up null, so a second call, as from the destructor after UpdateHelper,
// does no harm.
void TcxConditionViewInfo::FreeEditorData() {
    if (FValueEditorProperties && GetControl()->GetInplaceEditList())
        GetControl()->GetInplaceEditList()->RemoveEdit(FValueEditorProperties);
    FreeAndNil(FValueEditorProperties);
    FreeAndNil(FEditData);
}

// Looks at the title and the operator text and not at the values, so a condition with an empty
// value still counts as complete.
bool TcxConditionViewInfo::IsComplete() {
    return !ItemTitle.empty() && !GetOperatorText().empty();
}

// Blank tests and the relative dates need no value. The dates are tested as one run of the
// enumeration, so an operator that takes a value must not be placed between coYesterday and
// coNextYear.
bool TcxConditionViewInfo::HasValues() const {
    return Operator != coBlank && Operator != coNonBlank &&
           !(Operator >= coYesterday && Operator <= coNextYear);
}

// Falls back to the control's default properties when there is no link, the index is out of range
// or the link has none for the item, so callers need no null test for the first two steps.
TcxCustomEditProperties* TcxConditionViewInfo::GetItemProperties() {
    TcxCustomEditProperties* P = nullptr;
    TcxCustomFilterControl* C = GetControl();
    if (C->HasItems() && ItemIndex >= 0 && ItemIndex < C->GetFilterLink()->ItemCount())
        P = C->GetFilterLink()->ItemProperties(ItemIndex);
    return P ? P : C->GetDefaultProperties();
}

// Rebuilds what depends on the item: helper, editor properties, value type and offered operators.
// ItemIndex must be set before the call; Operator and the values are left alone.
void TcxConditionViewInfo::UpdateHelper() {
    FreeEditorData();
    TcxCustomEditProperties* Source = GetItemProperties();
    Helper = FilterEditsController()->FindHelper(Source->ClassType());
    // An item whose properties class has no registered helper is edited as text.
    if (!Helper) Helper = cxFilterEditHelperClass<TcxFilterTextEditHelper>();
    const TcxCustomEditPropertiesMeta* PropertiesClass = Helper->GetEditPropertiesClass();
    // A helper without a properties class of its own means that the value editor uses the same
    // class as the item.
    if (!PropertiesClass)
        PropertiesClass = static_cast<const TcxCustomEditPropertiesMeta*>(Source->ClassType());
    // Created without an owner, so FreeEditorData is responsible for freeing it.
    FValueEditorProperties = PropertiesClass->Create(nullptr);
    Helper->PrepareProperties(FValueEditorProperties, Source, true);
    OfferedOperators = Helper->GetOperators(Source, true);
    TcxCustomFilterControl* C = GetControl();
    ValueType = C->HasItems() && ItemIndex >= 0 && ItemIndex < C->GetFilterLink()->ItemCount()
                    ? C->GetFilterLink()->ItemValueType(ItemIndex)
                    : nullptr;
    // The helper's set is narrowed twice: first by what the criteria supports, then by the value
    // type. An unknown value type keeps the like operators if the first step left them in.
    C->AdjustOperators(OfferedOperators);
    if (ValueType && !ValueType->IsString()) {
        OfferedOperators.Exclude(coLike);
        OfferedOperators.Exclude(coNotLike);
    }
}

// Moves the condition to another item and resets its operator and values. Rows built from a
// criteria do not come through here, because they would lose what was loaded.
void TcxConditionViewInfo::SetItemIndex(Integer Index) {
    // A negative index passes this test even when ItemIndex is negative too, so that
    // SetItemIndex(-1) on a new row still picks an item.
    if (Index >= 0 && Index == ItemIndex) return;
    TcxCustomFilterControl* C = GetControl();
    if (!C->HasItems()) return;
    // HasItems has ensured at least one item, so the upper bound is not below the lower one, which
    // std::clamp requires. With 5 items, -1 becomes 0 and 9 becomes 4.
    Index = std::clamp<Integer>(Index, 0, C->GetFilterLink()->ItemCount() - 1);
    ItemIndex = Index;
    ItemLink = C->GetFilterLink()->ItemLink(Index);
    ItemTitle.clear();
    C->GetFilterLink()->ItemCaption(Index, ItemTitle);
    // Must come before the operator is chosen, since it fills OfferedOperators and ValueType.
    UpdateHelper();
    // Text items start with a like condition where it is offered; others take the first offered
    // operator in enumeration order. If none is offered, the operator stays as it was.
    if (OfferedOperators.Contains(coLike) && ValueType && ValueType->IsString()) {
        Operator = coLike;
    } else {
        for (int O = coNone; O <= cxConditionOperatorMax; ++O)
            if (OfferedOperators.Contains(static_cast<TcxConditionOperator>(O))) {
                Operator = static_cast<TcxConditionOperator>(O);
                break;
            }
    }
    // The old values belonged to another item, perhaps of another type, so they are replaced by
    // empty ones.
    EnsureValues(false);
    C->Changed();
}

// Keeps the values that still fit the new operator. Unlike SetItemIndex it does not call Changed,
// so the layout is not refreshed here.
void TcxConditionViewInfo::SetOperator(TcxConditionOperator Value) {
    Operator = Value;
    EnsureValues(true);
}

// Brings the number of values in line with the operator: two for a range, at least one for a list,
// one for the rest. Going from a range to an equality keeps the first value; going back adds an
// empty second one.
void TcxConditionViewInfo::EnsureValues(bool AKeep) {
    if (AKeep && HasValues()) {
        if (IsBetween(Operator))
            FValues->Truncate(2);
        else if (!IsInList(Operator))
            FValues->Truncate(1);
        const Integer Needed = IsBetween(Operator) ? 2 : 1;
        while (FValues->GetCount() < Needed)
            FValues->AddValue();
    } else {
        // Also reached with AKeep set when the operator takes no value: the old values go and one
        // empty value stays as a placeholder.
        FValues->Clear();
        FValues->AddValue();
        if (IsBetween(Operator)) FValues->AddValue();
    }
}

// --- the control -----------------------------------------------------------------------------

TcxCustomFilterControl::TcxCustomFilterControl(TComponent* AOwner)
    : TcxControl(AOwner), FCriteria(nullptr), FRoot(nullptr), FInplaceEditList(new TcxInplaceEditList()),
      FDefaultProperties(new TcxTextEditProperties(nullptr)), FFontBoolOperator(new TFont()),
      FFontItem(new TFont()), FFontCondition(new TFont()), FFontValue(new TFont()),
      FNullString(LoadResString(&cxSFilterControlNullString)) {
    SetBounds(GetLeft(), GetTop(), 300, 200);
    SetParentColor(false);
    SetColor(clBtnFace);
    FCriteria = CreateCriteria();
    FRoot = new TcxGroupViewInfo(this, nullptr, fboAnd);
    FFontBoolOperator->SetStyle(TFontStyles{fsUnderline});
    FFontItem->SetStyle(TFontStyles{fsUnderline});
    FFontCondition->SetStyle(TFontStyles{fsUnderline});
    // Same order as PartFontColors, which is indexed alongside.
    TFont* Fonts[4] = {FFontBoolOperator, FFontItem, FFontCondition, FFontValue};
    for (int I = 0; I < 4; ++I) {
        Fonts[I]->SetColor(PartFontColors[I]);
        // Attached after the colour is set, so the defaults do not set off FontPartChanged.
        Fonts[I]->SetOnChange(TNotifyEvent(this, &TcxCustomFilterControl::FontPartChanged));
    }
    SyncPartFonts();
    RebuildRowList();
    FFocusedRow = FRoot;
    FocusedInfo.Part = rpBoolOperator;
    FocusedInfo.Row = FRoot;
    CreateInternalControls();
    UpdateKeys();
    // Made after the rows, fonts and inner controls. Until then Changed returns at once because
    // there is no view info to calculate.
    FViewInfo = CreateViewInfo();
    GetFormatController()->AddListener(this);
}

TcxCustomFilterControl::~TcxCustomFilterControl() {
    // Done first, so that no format change reaches the control while its members are being freed.
    GetFormatController()->RemoveListener(this);
    EndMouseTracking(this);
    // The editor stays with the in-place list that made it.
    if (FValueEditor) FValueEditor->SetParent(nullptr);
    FValueEditor = nullptr;
    // The rows hand their editors back to the list, so they go first.
    delete FRoot;
    FRoot = nullptr;
    // These pointers were borrowed from the tree just deleted, so the list is emptied without
    // freeing anything.
    FRows.clear();
    delete FViewInfo;
    delete FInplaceEditList;
    delete FDefaultProperties;
    delete FCriteria;
    for (TFont* F : {FFontBoolOperator, FFontItem, FFontCondition, FFontValue})
        delete F;
}

TcxFilterControlCriteria* TcxCustomFilterControl::CreateCriteria() {
    return new TcxFilterControlCriteria(this);
}

TcxFilterControlViewInfo* TcxCustomFilterControl::CreateViewInfo() {
    return new TcxFilterControlViewInfo(this);
}

bool TcxCustomFilterControl::IsHotTrackActive() {
    return GetEnabled() && HasItems() && (FHotTrackOnUnfocused || Focused());
}

void TcxCustomFilterControl::Paint() {
    FViewInfo->Paint(TcxControl::GetCanvas());
}

void TcxCustomFilterControl::BoundsChanged() {
    TcxControl::BoundsChanged();
    Changed();
}

void TcxCustomFilterControl::CreateWnd() {
    TcxControl::CreateWnd();
    FNullString = LoadResString(&cxSFilterControlNullString);
    FRoot->GroupText = LoadResString(&cxSFilterRootGroupCaption);
    // Changed does nothing without a window handle, so calls made earlier had no effect and the
    // layout is made up for here.
    Changed();
}

bool TcxCustomFilterControl::HasItems() {
    IcxFilterControl* L = GetFilterLink();
    return L && L->ItemCount() > 0;
}

// Compares links by identity and answers the first match, or -1 when there is no link or no such
// item.
Integer TcxCustomFilterControl::IndexOfItemLink(TObject* AItemLink) {
    IcxFilterControl* L = GetFilterLink();
    if (!L) return -1;
    for (Integer I = 0; I < L->ItemCount(); ++I)
        if (L->ItemLink(I) == AItemLink) return I;
    return -1;
}

TcxCustomEditProperties* TcxCustomFilterControl::GetDefaultProperties() {
    return FDefaultProperties;
}

// The last of several nested locks brings a single Changed: with two open, the first call goes
// from 2 to 1 silently and the second reaches 0 and refreshes. A call without a matching lock is
// ignored.
void TcxCustomFilterControl::EndUpdate() {
    if (FLockCount > 0 && --FLockCount == 0) Changed();
}

// The common end of edits: recalculates, corrects the scroll positions, then updates the bars and
// repaints. It may be called at any stage, since it returns early while locked, loading, being
// destroyed or without a window.
void TcxCustomFilterControl::Changed() {
    if (FLockCount > 0 || !FViewInfo || !HandleAllocated()) return;
    if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csDestroying)) return;
    // While the combo box list is open the layout stays as it is; a later call has to refresh it.
    if (FComboBox && FComboBox->GetDroppedDown()) return;
    FViewInfo->Calculate();
    const TRect Client = GetClientBounds();
    // Rows scrolled away come back as soon as there is room below the last.
    while (FTopRow > 0 && Client.Bottom - FViewInfo->NewConditionBounds.Bottom >= FViewInfo->RowStep + 2) {
        // The row bounds depend on FTopRow, so they are recalculated after each step. With a
        // client bottom of 200, a row step of 20 and the last line ending at 170, the 30 free
        // pixels exceed 22 and one row comes back.
        --FTopRow;
        FViewInfo->Calculate();
    }
    // The unused width to the right of the widest row. With a right edge of 300, a scroll position
    // of 50 and a widest row of 320, it is 300 + 50 - 320 - 2 = 28, so the position drops to 22.
    const Integer Excess = Client.Right + FLeftPos - FViewInfo->WidestRow - 2;
    if (FLeftPos > 0 && Excess > 0) {
        FLeftPos = std::max<Integer>(FLeftPos - Excess, 0);
        FViewInfo->Calculate();
    }
    // Follows the corrections above, because the bars are set from FTopRow and FLeftPos.
    UpdateScrollBars();
    Invalidate();
}

void TcxCustomFilterControl::SetTopRow(Integer Value) {
    const TRect Client = GetClientBounds();
    // RowStep is 0 until a layout has been calculated; the test avoids dividing by it.
    const Integer Visible = FViewInfo->RowStep > 0 ? (Client.Bottom - Client.Top) / FViewInfo->RowStep : 0;
    // With 15 rows and 10 visible the top row can be at most 15 - 10 + 1 = 6. The lower limit is
    // applied last, so a short list that gives a negative limit ends at 0.
    Value = std::max<Integer>(std::min<Integer>(Value, GetRowCount() - Visible + 1), 0);
    if (Value == FTopRow) return;
    FTopRow = Value;
    Changed();
}

void TcxCustomFilterControl::SetLeftPos(Integer Value) {
    const TRect Client = GetClientBounds();
    // With a widest row of 500 and a client width of 300 the limit is 201; content narrower than
    // the client gives 0.
    Value = std::max<Integer>(
        std::min<Integer>(Value, FViewInfo->WidestRow - (Client.Right - Client.Left) + 1), 0);
    if (Value == FLeftPos) return;
    FLeftPos = Value;
    Changed();
}

void TcxCustomFilterControl::InitScrollBarsParameters() {
    if (FViewInfo->RowStep <= 0) return;
    const TRect Client = GetClientBounds();
    // The page is one row less than fits: a height of 200 with a row step of 20 gives 9. Scroll
    // moves by this page size, so a page step keeps one row of the old view in sight.
    SetScrollBarInfo(sbVertical, 0, GetRowCount() - 1, 1,
                     (Client.Bottom - Client.Top) / FViewInfo->RowStep - 1, FTopRow, true, true);
    SetScrollBarInfo(sbHorizontal, 0, FViewInfo->WidestRow, 1, Client.Right - Client.Left, FLeftPos, true,
                     true);
}

void TcxCustomFilterControl::Scroll(TScrollBarKind AKind, TScrollCode ACode, Integer& APos) {
    const bool Vertical = AKind == sbVertical;
    // Vertical positions count rows and horizontal ones pixels, hence a step of 1 against 8.
    const Integer Line = Vertical ? 1 : 8;
    const Integer Page = Vertical ? GetVScrollBar()->GetPageSize() : GetHScrollBar()->GetPageSize();
    Integer Pos = Vertical ? FTopRow : FLeftPos;
    switch (ACode) {
    case scLineUp:
        Pos -= Line;
        break;
    case scLineDown:
        Pos += Line;
        break;
    case scPageUp:
        Pos -= Page;
        break;
    case scPageDown:
        Pos += Page;
        break;
    case scTrack:
        // Dragging the thumb supplies an absolute position, whereas the other codes move relative
        // to the current one.
        Pos = APos;
        break;
    default:
        // Other scroll codes change neither the view nor APos.
        return;
    }
    if (Vertical)
        SetTopRow(Pos);
    else
        SetLeftPos(Pos);
    // Reports the position after limiting, so the scroll bar shows where the view really is and
    // not where it was asked to go.
    APos = Vertical ? FTopRow : FLeftPos;
}

// Flattens the tree with a group directly before its own rows. RemoveRow relies on this order, and
// focus and hot tracking are moved off rows that have gone.
void TcxCustomFilterControl::RebuildRowList() {
    FRows.clear();
    struct Walker {
        static void Add(std::vector<TcxCustomRowViewInfo*>& L, TcxCustomRowViewInfo* R) {
            L.push_back(R);
            if (auto* G = dynamic_cast<TcxGroupViewInfo*>(R))
                for (Integer I = 0; I < G->GetRowCount(); ++I)
                    Add(L, G->GetRow(I));
        }
    };
    Walker::Add(FRows, FRoot);
    // Compares addresses without dereferencing them, so it can be asked about a row that has
    // already been deleted.
    auto Known = [this](TcxCustomRowViewInfo* R) {
        return std::find(FRows.begin(), FRows.end(), R) != FRows.end();
    };
    if (!Known(FFocusedRow)) FFocusedRow = FRoot;
    if (!Known(FocusedInfo.Row)) FocusedInfo = TcxFilterRowPartInfo{rpBoolOperator, {}, {}, FRoot, -1};
    if (!Known(HotInfo.Row)) HotInfo = TcxFilterRowPartInfo{};
}

void TcxCustomFilterControl::ClearRows() {
    // The edit is dropped without saving before the rows go, because the editor works on one of
    // them.
    if (FValueEditor) EndEdit(false);
    FRoot->ClearRows();
    FRoot->BoolOperator = fboAnd;
    RebuildRowList();
    FFocusedRow = FRoot;
    FocusedInfo = TcxFilterRowPartInfo{rpBoolOperator, {}, {}, FRoot, -1};
    FTopRow = 0;
    FLeftPos = 0;
}

void TcxCustomFilterControl::Clear() {
    BeginUpdate();
    // The guard unlocks on a thrown error too; the control is laid out once, after both rows and
    // criteria are empty.
    ScopeGuard Unlock([this] { EndUpdate(); });
    ClearRows();
    FCriteria->Clear();
}

// Without a parent the condition goes under the root. Answers null when the link offers no items,
// since a condition needs one.
TcxConditionViewInfo* TcxCustomFilterControl::AddCondition(TcxGroupViewInfo* AParent) {
    if (!HasItems()) return nullptr;
    auto* Row = new TcxConditionViewInfo(this, AParent ? AParent : FRoot);
    // A negative index makes the row choose the first item, along with its operator and empty
    // values.
    Row->SetItemIndex(-1);
    RebuildRowList();
    Changed();
    return Row;
}

// A new group gets a condition at once, so it does not start out empty; RemoveRow keeps to the
// same rule. Rebuilding the list and refreshing are left to AddCondition.
TcxGroupViewInfo* TcxCustomFilterControl::AddGroup(TcxGroupViewInfo* AParent) {
    if (!HasItems()) return nullptr;
    auto* Group = new TcxGroupViewInfo(this, AParent ? AParent : FRoot, fboAnd);
    AddCondition(Group);
    return Group;
}

void TcxCustomFilterControl::RemoveRow(TcxCustomRowViewInfo* ARow) {
    if (!ARow || ARow == FRoot) return;
    if (FValueEditor) EndEdit(false);
    // A group the removal would leave empty goes with it (the root stays).
    while (ARow->GetParent() != FRoot && ARow->GetParent()->GetRowCount() == 1)
        ARow = ARow->GetParent();
    // The row before ARow in the flat list gets the focus. Rows inside ARow come after it in that
    // list, so the chosen one survives the deletion.
    const auto It = std::find(FRows.begin(), FRows.end(), ARow);
    TcxCustomRowViewInfo* Prior = It == FRows.end() || It == FRows.begin() ? FRoot : *(It - 1);
    FocusedInfo = TcxFilterRowPartInfo{Prior->IsGroup() ? rpBoolOperator : rpItem, {}, {}, Prior, -1};
    FFocusedRow = Prior;
    delete ARow;
    // Hot tracking may point to ARow or to a row inside it, so it is reset before the list is
    // rebuilt.
    HotInfo = TcxFilterRowPartInfo{};
    RebuildRowList();
    Changed();
    MakeFocusedVisible();
}

// --- building rows from a criteria and back --------------------------------------------------

void TcxCustomFilterControl::BuildGroup(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItemList* AList) {
    // Needed for the root, which exists before the criteria is read; nested groups already get
    // their operator on construction.
    AGroup->BoolOperator = AList->GetBoolOperatorKind();
    for (Integer I = 0; I < AList->Count(); ++I) {
        TcxCustomFilterCriteriaItem* Child = AList->Items(I);
        if (Child->IsItemList()) {
            auto* List = static_cast<TcxFilterCriteriaItemList*>(Child);
            // The new group hangs itself under AGroup, which owns it, so an error deeper down does
            // not leak it.
            BuildGroup(new TcxGroupViewInfo(this, AGroup, List->GetBoolOperatorKind()), List);
        } else {
            BuildCondition(AGroup, static_cast<TcxFilterCriteriaItem*>(Child));
        }
    }
}

void TcxCustomFilterControl::BuildCondition(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItem* AItem) {
    auto* Row = new TcxConditionViewInfo(this, AGroup);
    // The fields are filled directly rather than through SetItemIndex, which would replace the
    // operator and values read from the criteria.
    Row->ItemLink = AItem->GetItemLink();
    Row->ItemIndex = IndexOfItemLink(Row->ItemLink);
    // Raised when the criteria names an item the link does not have. The row already belongs to
    // AGroup and is freed with it.
    if (!HasItems() || Row->ItemIndex < 0) RaiseBuildingError();
    GetFilterLink()->ItemCaption(Row->ItemIndex, Row->ItemTitle);
    const Variant& V = AItem->GetValue();
    // The operator depends on the value as well as on the kind: a null value can lead to another
    // condition than the same kind with a real value.
    Row->Operator = FilterOperatorKindToConditionOperator(AItem->GetOperatorKind(), AItem->IsNullValue(V));
    TcxValuesViewInfo* Values = Row->GetValues();
    if (IsBetween(Row->Operator) || IsInList(Row->Operator)) {
        // One text token per value; a lone value stands for a list of one.
        const AnsiString& Text = AItem->GetDisplayValue();
        // Strings count from 1, and the token routine moves Pos on. An array of 1 and 5 with the
        // text "1;5" gives the values 1 with "1" and 5 with "5".
        Integer Pos = 1;
        const bool Array = VarIsArray(V);
        // The array's own bounds are used, whatever its first index is. A single value gets the
        // range 0 to 0 and so one pass, which takes V itself.
        const Integer Low = Array ? VarArrayLowBound(V, 1) : 0, High = Array ? VarArrayHighBound(V, 1) : 0;
        for (Integer I = Low; I <= High; ++I) {
            AnsiString Token;
            GetNextSemicolonToken(Text, Pos, Token);
            Values->AddValue(Array ? V.GetElement(I) : V, Token);
        }
    } else {
        Values->AddValue(V, AItem->GetDisplayValue());
    }
    // A range or list read with too few values gets empty ones to type into,
    // rather than being written back as a condition on nothing.
    if (Row->HasValues()) Row->EnsureValues(true);
    Row->UpdateHelper();
}

void TcxCustomFilterControl::LoadFromCriteria() {
    BeginUpdate();
    ScopeGuard Unlock([this] { EndUpdate(); });
    ClearRows();
    // Guards run in reverse order: the row list is rebuilt first, and then the unlock lays it out.
    // This also holds when building fails halfway, so FRows matches the rows that exist.
    ScopeGuard Rebuild([this] { RebuildRowList(); });
    BuildGroup(FRoot, FCriteria->GetRoot());
}

// The operator given to AddItemList is provisional; the recursive call sets the group's real one
// as its first step.
void TcxCustomFilterControl::WriteGroup(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItemList* AList) {
    AList->SetBoolOperatorKind(AGroup->BoolOperator);
    for (Integer I = 0; I < AGroup->GetRowCount(); ++I) {
        TcxCustomRowViewInfo* Row = AGroup->GetRow(I);
        if (auto* G = dynamic_cast<TcxGroupViewInfo*>(Row))
            WriteGroup(G, AList->AddItemList(fboAnd));
        else
            WriteCondition(static_cast<TcxConditionViewInfo*>(Row), AList);
    }
}

// Writes one of four shapes: a null for blank tests, an array of two for a range, an array for a
// list, or a single value. The display text uses semicolons where BuildCondition will split it
// again.
void TcxCustomFilterControl::WriteCondition(TcxConditionViewInfo* ACondition,
                                            TcxFilterCriteriaItemList* AList) {
    const TcxFilterOperatorKind Kind = ConditionOperatorToFilterOperatorKind(ACondition->Operator);
    TcxValuesViewInfo* Values = ACondition->GetValues();
    const TcxConditionOperator O = ACondition->Operator;
    if (O == coBlank || O == coNonBlank) {
        AList->AddItem(ACondition->ItemLink, Kind, Null(), cxFilterLoadString(cxSFilterBlankCaption));
    } else if (IsBetween(O) && Values->GetCount() >= 2) {
        // The pointers are swapped, not the values, so captions move along and the rows on screen
        // keep their order. Bounds of 10 and 5 are written as 5 and 10 with the text "5;10".
        TcxValueInfo* Low = Values->GetValue(0);
        TcxValueInfo* High = Values->GetValue(1);
        // Only bounds that order both ways round are swapped: equal or
        // unordered ones (a NaN) keep their order, so saving twice writes the same.
        if (CompareVariants(Low->Value, High->Value) > 0 && CompareVariants(High->Value, Low->Value) < 0)
            std::swap(Low, High);
        Variant A = VarArrayCreate({0, 1}, varVariant);
        A.PutElement(0, Low->Value);
        A.PutElement(1, High->Value);
        AList->AddItem(ACondition->ItemLink, Kind, A, ValueText(Low) + ";" + ValueText(High));
    } else if (IsInList(O)) {
        // Indexes run from 0 to the count less one. EnsureValues keeps at least one value for a
        // list, so the array has an element.
        Variant A = VarArrayCreate({0, Values->GetCount() - 1}, varVariant);
        AnsiString Text;
        for (Integer I = 0; I < Values->GetCount(); ++I) {
            A.PutElement(I, Values->GetValue(I)->Value);
            if (I > 0) Text += ";";
            Text += ValueText(Values->GetValue(I));
        }
        AList->AddItem(ACondition->ItemLink, Kind, A, Text);
    } else {
        // Also takes the relative dates and a range with fewer than two values. Without any value,
        // a null and the blank caption are written.
        TcxValueInfo* First = Values->GetCount() > 0 ? Values->GetValue(0) : nullptr;
        const Variant V = First ? First->Value : Null();
        AnsiString Text = First ? ValueText(First) : cxFilterLoadString(cxSFilterBlankCaption);
        // An empty string is a value of its own for equal and not equal, which keep its caption;
        // for the other operators here it is shown as blank.
        if (O != coEqual && O != coNotEqual && VarIsStr(V) && VarToStr(V).empty())
            Text = cxFilterLoadString(cxSFilterBlankCaption);
        AList->AddItem(ACondition->ItemLink, Kind, V, Text);
    }
}

// Walks the flat list, so RebuildRowList must have run since the last change to the tree.
bool TcxCustomFilterControl::IsValid() {
    for (TcxCustomRowViewInfo* R : FRows)
        if (!R->IsComplete()) return false;
    return true;
}

void TcxCustomFilterControl::CheckComplete() {
    if (!IsValid()) RaiseBuildingError();
}

void TcxCustomFilterControl::SaveToCriteria() {
    // Accepts the text still being typed, so it is part of what gets written.
    if (FValueEditor) EndEdit(true);
    // With an incomplete row FCriteria silently keeps its earlier contents. Callers that need an
    // error instead use CheckComplete first.
    if (!IsValid()) return;
    FCriteria->BeginUpdate();
    ScopeGuard Unlock([this] { FCriteria->EndUpdate(); });
    FCriteria->Clear();
    WriteGroup(FRoot, FCriteria->GetRoot());
}

void TcxCustomFilterControl::ApplyFilter() {
    IcxFilterControl* L = GetFilterLink();
    if (!L || !L->FilterCriteria()) return;
    // Raises before the criteria is touched, so an incomplete filter does not reach the link.
    CheckComplete();
    SaveToCriteria();
    TcxFilterCriteria* Target = L->FilterCriteria();
    // Runs on leaving, after OnApplyFilter and also after an error, so that the rows show what the
    // target criteria really holds. Nothing needs reloading when the control edits the target
    // itself.
    ScopeGuard Reload([this, Target] {
        if (Target == FCriteria) return;
        FCriteria->Assign(Target);
        LoadFromCriteria();
    });
    if (Target != FCriteria) Target->AssignItems(FCriteria);
    if (OnApplyFilter) OnApplyFilter(this);
}

AnsiString TcxCustomFilterControl::FilterCaption() {
    // Asking for the caption therefore ends an open edit and rewrites FCriteria; with an
    // incomplete row the answer describes the criteria last saved.
    SaveToCriteria();
    return FCriteria->GetRoot()->Count() == 0 ? AnsiString() : FCriteria->GetFilterCaption();
}

AnsiString TcxCustomFilterControl::FilterText() {
    SaveToCriteria();
    return FCriteria->GetRoot()->Count() == 0 ? AnsiString() : FCriteria->GetFilterText();
}

void TcxCustomFilterControl::LoadFromFile(const AnsiString& AFileName) {
    TFileStream Stream(AFileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TcxCustomFilterControl::LoadFromStream(TStream* AStream) {
    // Conditions are matched to items of the link, so nothing can be built without them.
    if (!HasItems()) RaiseBuildingError();
    // Read and built aside, so that a refused stream leaves everything as it was.
    std::unique_ptr<TcxFilterControlCriteria> Scratch(CreateCriteria());
    Scratch->ReadData(AStream);
    std::unique_ptr<TcxGroupViewInfo> Root(new TcxGroupViewInfo(this, nullptr, fboAnd));
    // The tree grows under a root of its own; if an item is unknown, the error frees that tree and
    // the current one stays in use.
    BuildGroup(Root.get(), Scratch->GetRoot());
    BeginUpdate();
    ScopeGuard Unlock([this] { EndUpdate(); });
    FCriteria->AssignItems(Scratch.get());
    delete FRoot;
    // The control takes over the finished tree. The old root has just been deleted, so the focus
    // and hot information below must be reset before anything reads them.
    FRoot = Root.release();
    // As after clearing: the focus on the root, the view back at the start.
    HotInfo = TcxFilterRowPartInfo{};
    FocusedInfo = TcxFilterRowPartInfo{rpBoolOperator, {}, {}, FRoot, -1};
    FFocusedRow = FRoot;
    FTopRow = 0;
    FLeftPos = 0;
    // Comes before the guard unlocks, since the layout that follows needs the new rows.
    RebuildRowList();
}

void TcxCustomFilterControl::SaveToFile(const AnsiString& AFileName) {
    // Checked before the file is opened, because fmCreate empties an existing file and an
    // incomplete filter would cost the user its contents.
    CheckComplete();
    TFileStream Stream(AFileName, fmCreate);
    SaveToStream(&Stream);
}

void TcxCustomFilterControl::SaveToStream(TStream* AStream) {
    // SaveToCriteria would skip an incomplete filter without a word and old contents would be
    // written, so the error is raised here.
    CheckComplete();
    SaveToCriteria();
    FCriteria->WriteData(AStream);
}

// --- lists -----------------------------------------------------------------------------------

void TcxCustomFilterControl::FillItemList(TStrings* AStrings) {
    AStrings->BeginUpdate();
    ScopeGuard Unlock([AStrings] { AStrings->EndUpdate(); });
    AStrings->Clear();
    if (!HasItems()) return;
    IcxFilterControl* L = GetFilterLink();
    for (Integer I = 0; I < L->ItemCount(); ++I) {
        TcxCustomEditProperties* P = L->ItemProperties(I);
        // Items without editor properties, or whose properties do not support filtering, are left
        // out.
        if (!P || (P->GetSpecialFeatures() & esfFiltering) == 0) continue;
        AnsiString Caption;
        L->ItemCaption(I, Caption);
        // Stores the link's index with the caption, since positions shift when items are skipped:
        // if item 1 of 0 to 2 is left out, the second entry carries 2.
        AStrings->AddObject(Caption, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(I)));
    }
}

void TcxCustomFilterControl::FillOperatorList(TStrings* AStrings) {
    auto* Condition = dynamic_cast<TcxConditionViewInfo*>(FFocusedRow);
    if (!Condition) return;
    // Works on the row's own set, so operators taken out here stay out until UpdateHelper fills
    // the set again.
    AdjustOperators(Condition->OfferedOperators);
    // Starts at coEqual, so coNone is not listed. The strings are added to what the list already
    // holds, and the operator's number travels as the object.
    for (int O = coEqual; O <= coNextYear; ++O)
        if (Condition->OfferedOperators.Contains(static_cast<TcxConditionOperator>(O)))
            AStrings->AddObject(GetConditionOperatorText(static_cast<TcxConditionOperator>(O)),
                                reinterpret_cast<TObject*>(static_cast<std::intptr_t>(O)));
}

void TcxCustomFilterControl::AdjustOperators(TcxConditionOperators& AOperators) {
    if (FCriteria->GetSupportedLike()) return;
    AOperators.Exclude(coLike);
    AOperators.Exclude(coNotLike);
}

// --- fonts and settings ----------------------------------------------------------------------

void TcxCustomFilterControl::SyncPartFonts() {
    for (TFont* F : {FFontBoolOperator, FFontItem, FFontCondition, FFontValue}) {
        // The handler is detached so that the three setters do not cause a layout each; callers
        // refresh once themselves. Colour and style are left as they are.
        TNotifyEvent Saved = F->GetOnChange();
        F->SetOnChange(nullptr);
        F->SetName(GetFont()->GetName());
        F->SetHeight(GetFont()->GetHeight());
        F->SetCharset(GetFont()->GetCharset());
        F->SetOnChange(Saved);
    }
}

void TcxCustomFilterControl::FontChanged() {
    TcxControl::FontChanged();
    // The part fonts follow the control's font except while loading without reading. In that phase
    // they keep the names, heights and character sets they have.
    if (!GetComponentState().Contains(csLoading) || GetComponentState().Contains(csReading)) SyncPartFonts();
    Changed();
}

void TcxCustomFilterControl::FontPartChanged(TObject*) {
    Changed();
}

bool TcxCustomFilterControl::IsFontStored(TFont* AFont) const {
    TFont* C = const_cast<TcxCustomFilterControl*>(this)->GetFont();
    const TFont* Fonts[4] = {FFontBoolOperator, FFontItem, FFontCondition, FFontValue};
    const int Index = static_cast<int>(std::find(Fonts, Fonts + 4, AFont) - Fonts);
    // A font that is not one of the four parts is reported as stored.
    if (Index >= 4) return true;
    // Must match the styles set in the constructor: the first three are underlined, the value font
    // is plain. Otherwise untouched fonts would count as changed.
    const TFontStyles DefaultStyle = Index < 3 ? TFontStyles{fsUnderline} : TFontStyles{};
    return !SameText(AFont->GetName(), C->GetName()) || AFont->GetHeight() != C->GetHeight() ||
           AFont->GetColor() != PartFontColors[Index] || AFont->GetCharset() != C->GetCharset() ||
           AFont->GetStyle() != DefaultStyle;
}

void TcxCustomFilterControl::SetFontBoolOperator(TFont* Value) {
    // Copies into the control's own font, so the caller keeps Value; the font's change handler
    // then refreshes the view. The three setters below work the same way.
    FFontBoolOperator->Assign(Value);
}
void TcxCustomFilterControl::SetFontItem(TFont* Value) {
    FFontItem->Assign(Value);
}
void TcxCustomFilterControl::SetFontCondition(TFont* Value) {
    FFontCondition->Assign(Value);
}
void TcxCustomFilterControl::SetFontValue(TFont* Value) {
    FFontValue->Assign(Value);
}

void TcxCustomFilterControl::SetNullString(const AnsiString& Value) {
    if (FNullString == Value) return;
    FNullString = Value;
    Changed();
}

bool TcxCustomFilterControl::IsNullStringStored() const {
    return FNullString != LoadResString(&cxSFilterControlNullString);
}

void TcxCustomFilterControl::SetShowLevelLines(bool Value) {
    if (FShowLevelLines == Value) return;
    FShowLevelLines = Value;
    Changed();
}

// --- the linked control ----------------------------------------------------------------------

TcxFilterControl::~TcxFilterControl() {
    RemoveFreeNotificationIfAssigned(this, FLinkComponent);
}

void TcxFilterControl::SetLinkComponent(TComponent* Value) {
    if (Value == FLinkComponent) return;
    TInterfacePtr<IcxFilterControl> Link;
    // A component without the filter interface is ignored and the present link stays in place.
    if (Value && !Supports(static_cast<TObject*>(Value), Link)) return;
    // The old component is released before the field changes, as its address is needed to withdraw
    // the notification.
    RemoveFreeNotificationIfAssigned(this, FLinkComponent);
    FLinkComponent = Value;
    // Components do not count references: the link lives as long as its owner says.
    FLink = Link.Get();
    // A freed link clears itself rather than being left dangling.
    AddFreeNotificationIfAssigned(this, FLinkComponent);
    if (FLinkComponent)
        LinkChanged();
    else
        Clear();
}

// Reloads the rows from the link's criteria. A link without one empties the control, so rows of an
// earlier source do not linger.
void TcxFilterControl::LinkChanged() {
    TcxFilterCriteria* Source = FLink ? FLink->FilterCriteria() : nullptr;
    if (!Source) {
        Clear();
        return;
    }
    // Skipped when the link already uses the control's criteria, which then needs no copy.
    if (Source != GetCriteria()) GetCriteria()->Assign(Source);
    LoadFromCriteria();
}

void TcxFilterControl::Notification(TComponent* AComponent, TOperation Operation) {
    TcxCustomFilterControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLinkComponent) {
        // Both pointers are dropped before Clear, so the refresh it causes does not go through a
        // component being destroyed.
        FLinkComponent = nullptr;
        FLink = nullptr;
        Clear();
    }
}

// --- published properties --------------------------------------------------------------------

bool TcxCustomFilterControl::IsFontBoolOperatorStored() const {
    return IsFontStored(FFontBoolOperator);
}
bool TcxCustomFilterControl::IsFontItemStored() const {
    return IsFontStored(FFontItem);
}
bool TcxCustomFilterControl::IsFontConditionStored() const {
    return IsFontStored(FFontCondition);
}
bool TcxCustomFilterControl::IsFontValueStored() const {
    return IsFontStored(FFontValue);
}

void TcxFilterControl::Published(TPublisher& P) {
    using C = TcxFilterControl;
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    // Listed ahead of the part fonts on purpose: setting it while reading runs SyncPartFonts,
    // which would overwrite the name, height and character set of part fonts read earlier.
    P.Prop("Font", &TControl::GetFont, &TControl::SetFont);
    P.Prop("HelpContext", &TControl::GetHelpContext, &TControl::SetHelpContext).Default(0);
    P.Prop("HelpKeyword", &TControl::GetHelpKeyword, &TControl::SetHelpKeyword);
    P.Prop("HelpType", &TControl::GetHelpType, &TControl::SetHelpType).Default(htContext);
    P.Prop("PopupMenu", &TcxControl::GetPopupMenu, &TcxControl::SetPopupMenu);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    // The part fonts have no constant default, since they follow the control's font, so a test
    // decides whether they are written.
    P.Prop("FontBoolOperator", &C::GetFontBoolOperator, &C::SetFontBoolOperator)
        .Stored(&C::IsFontBoolOperatorStored);
    P.Prop("FontItem", &C::GetFontItem, &C::SetFontItem).Stored(&C::IsFontItemStored);
    P.Prop("FontCondition", &C::GetFontCondition, &C::SetFontCondition).Stored(&C::IsFontConditionStored);
    P.Prop("FontValue", &C::GetFontValue, &C::SetFontValue).Stored(&C::IsFontValueStored);
    P.Prop("HotTrackOnUnfocused", &C::GetHotTrackOnUnfocused, &C::SetHotTrackOnUnfocused).Default(true);
    P.Prop("LinkComponent", &C::GetLinkComponent, &C::SetLinkComponent);
    P.Prop("LookAndFeel", &TcxControl::GetLookAndFeel, &TcxControl::SetLookAndFeel);
    P.Prop("NullString", &C::GetNullString, &C::SetNullString).Stored(&C::IsNullStringStored);
    P.Prop("ShowLevelLines", &C::GetShowLevelLines, &C::SetShowLevelLines).Default(true);
    P.Prop("WantTabs", &C::GetWantTabs, &C::SetWantTabs).Default(false);
    P.Prop("OnApplyFilter", &C::OnApplyFilter, &C::OnApplyFilter);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    P.Prop("OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
}
