/*
 * Flattens a provider's item tree into rows and keeps them in step as items come, go, open and
 * close. The base class decides when rows change: it rebuilds from the view root, answers provider
 * notifications and reveals items, leaving storage to virtual row operations. The derived class
 * holds the rows in one vector and reads the tree back from their depths: a parent is the nearest
 * earlier row of lesser depth, a subtree the run of deeper rows after it. Rows store IDs, so an
 * item is looked up anew through its parents. A row number holds only until the next insertion or
 * removal.
 */
#include "controls/providers/JvDataConsumerViewList.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"

namespace {

TInterfacePtr<IJvDataItems> ChildrenOf(IJvDataItem* Item) {
    TInterfacePtr<IJvDataItems> Children;
    if (Item) Supports(static_cast<IInterface*>(Item), Children);
    return Children;
}

bool IsVisible(IJvDataItem* Item) {
    return ItemVisibilityState(Item) != disFalse;
}

Cardinal FlagsFor(IJvDataItem* Item, Integer Depth) {
    // The mask keeps the depth out of the flag bits. At depth 2, an item with a filled child list
    // gets 0xC0000002, one with an empty list 0x40000002, and one without a list just 2.
    Cardinal Flags = static_cast<Cardinal>(Depth) & vlLevelMask;
    if (TInterfacePtr<IJvDataItems> Children = ChildrenOf(Item)) {
        Flags |= vlHasChildList;
        if (Children->ItemCount() > 0) Flags |= vlHasChildren;
    }
    return Flags;
}

} // namespace

// ---- the shared part

TJvCustomDataConsumerViewList::TJvCustomDataConsumerViewList(TExtensibleInterfacedPersistent* AOwner)
    : TJvDataConsumerAggregatedObject(AOwner) {}

void TJvCustomDataConsumerViewList::Published(TPublisher& P) {
    using T = TJvCustomDataConsumerViewList;
    P.Prop("LevelIndent", &T::ReadLevelIndent, &T::WriteLevelIndent).Default(16);
}

void TJvCustomDataConsumerViewList::WriteLevelIndent(Integer Value) {
    if (Value == FLevelIndent) return;
    FLevelIndent = Value;
    ServiceChanged(DCC_ServiceSetting);
}

void TJvCustomDataConsumerViewList::ClearRows() {
    // DeleteRow collapses row 0 before erasing it, so each pass takes away a whole root branch.
    while (RowCount() > 0)
        DeleteRow(0);
}

void TJvCustomDataConsumerViewList::RebuildRows() {
    ClearRows();
    TJvDataConsumer* Consumer = OwnerConsumerObject();
    if (Consumer->AttachedProvider()) {
        Consumer->BeginAccess();
        // The guard ends the access on an exception too, and its scope closes before the view
        // update is requested.
        ScopeGuard End([&] { Consumer->EndAccess(); });
        // Without a root (a selected item without children) the rows stay empty.
        if (TInterfacePtr<IJvDataItems> Root = ViewRoot()) {
            Integer Index = 0;
            AddItemRows(Index, Root.Get(), FExpandDepth);
        }
    }
    RequestViewUpdate();
}

// Recurses up to the nearest ancestor that has a row, then opens one level on each return. If only
// A has a row and C lies under B under A, the call for C first opens A to show B, then opens B.
void TJvCustomDataConsumerViewList::RevealItem(IJvDataItem* Item) {
    if (!Item || !IsVisible(Item) || RowOfItem(Item) >= 0) return;
    TInterfacePtr<IJvDataItems> List = Item->OwnerList();
    TInterfacePtr<IJvDataItem> Parent = List ? List->ParentItem() : nullptr;
    if (!Parent) return;
    RevealItem(Parent.Get());
    Integer ParentRow = RowOfItem(Parent.Get());
    if (ParentRow < 0) return;
    // An open parent must already list its visible children, so a visible item without a row
    // contradicts the rows. Toggling here would close the branch instead of revealing the item.
    if (RowExpanded(ParentRow)) throw EJvDataConsumer(SViewListOutOfSync);
    ToggleRow(ParentRow);
}

// Skips the deeper rows after R; the row where that stops is either the sibling or lies outside
// the parent's branch. With depths 0, 1, 2, 1, 0, R = 1 gives row 3, while R = 3 stops at row 4,
// whose depth is 0, and gives -1.
Integer TJvCustomDataConsumerViewList::SiblingScan(Integer R, Integer& Scan) {
    Integer Depth = RowLevel(R);
    if (Scan <= R) Scan = R + 1;
    while (Scan < RowCount() && RowLevel(Scan) > Depth)
        ++Scan;
    if (Scan > RowCount()) Scan = RowCount();
    return Scan < RowCount() && RowLevel(Scan) == Depth ? Scan : -1;
}

// Bit K is set when the ancestor at depth K has a later sibling. With depths 0, 1, 2, 1, 0, row 2
// has ancestors at rows 1 and 0, followed by siblings at rows 3 and 4, so the result is one word
// with the value 3.
TDynIntegerArray TJvCustomDataConsumerViewList::RowGuideBits(Integer Row) {
    Integer Level = RowLevel(Row);
    TDynIntegerArray Bits((Level + 31) / 32, 0);
    // The ancestors share Scan: rows deeper than an inner ancestor are also deeper than the outer
    // ones, so the scan never has to go back.
    Integer Scan = Row;
    for (Integer Ancestor = RowParentIndex(Row); Ancestor >= 0; Ancestor = RowParentIndex(Ancestor)) {
        Integer K = RowLevel(Ancestor);
        if (SiblingScan(Ancestor, Scan) >= 0) Bits[K / 32] |= 1u << (K % 32);
    }
    return Bits;
}

void TJvCustomDataConsumerViewList::ProviderChangePending(IJvDataProvider*, TDataProviderChangeReason Reason,
                                                          IInterface* Source) {
    // A deletion is handled before it happens, while the item can still be asked for its ID.
    if (Reason != pcrDelete || !Source) return;
    TJvDataConsumer* Consumer = OwnerConsumerObject();
    Consumer->BeginAccess();
    ScopeGuard End([&] { Consumer->EndAccess(); });
    TInterfacePtr<IJvDataItem> Item;
    if (!Supports(Source, Item)) return;
    Integer Row = RowOfItem(Item.Get());
    if (Row < 0) return;
    DeleteRow(Row);
    RequestViewUpdate();
}

void TJvCustomDataConsumerViewList::ProviderChangeDone(IJvDataProvider*, TDataProviderChangeReason Reason,
                                                       IInterface* Source) {
    if (Reason != pcrAdd || !Source) return;
    TJvDataConsumer* Consumer = OwnerConsumerObject();
    Consumer->BeginAccess();
    ScopeGuard End([&] { Consumer->EndAccess(); });
    TInterfacePtr<IJvDataItem> Item;
    if (!Supports(Source, Item)) return;
    TInterfacePtr<IJvDataItems> List = Item->OwnerList();
    TInterfacePtr<IJvDataItem> Parent = List ? List->ParentItem() : nullptr;
    if (!Parent) {
        AppendChildRow(-1, Item.Get());
        RequestViewUpdate();
        return;
    }
    Integer ParentRow = RowOfItem(Parent.Get());
    if (ParentRow < 0 && FRevealNewItems) {
        RevealItem(Parent.Get());
        ParentRow = RowOfItem(Parent.Get());
    }
    if (ParentRow < 0) return;
    if (RowExpanded(ParentRow)) {
        AppendChildRow(ParentRow, Item.Get());
        RequestViewUpdate();
    } else if (FRevealNewItems) {
        // ToggleRow ignores a row without vlHasChildren, and the flags of a parent that was empty
        // until now predate the new item. ToggleRow requests the view update itself.
        if (!RowHasChildren(ParentRow))
            UpdateRowFlags(ParentRow, vlHasChildList | vlHasChildren, vlHasChildList | vlHasChildren);
        ToggleRow(ParentRow);
    }
}

// ---- the rows

TJvDataConsumerViewList::TJvDataConsumerViewList(TExtensibleInterfacedPersistent* AOwner)
    : TJvCustomDataConsumerViewList(AOwner) {
    WriteLevelIndent(16);
    // Rebuilding calls virtual row operations that the base class leaves pure, so it has to wait
    // for this constructor.
    if (OwnerConsumerObject()->AttachedProvider()) RebuildRows();
}

Integer TJvDataConsumerViewList::EndOfSubtree(Integer Row) {
    Integer Depth = RowLevel(Row);
    Integer R = Row + 1;
    while (R < RowCount() && RowLevel(R) > Depth)
        ++R;
    return R;
}

// Fills in one list from Index on and leaves Index after the last row added. A nonzero Index makes
// the row before it the parent. ExpandDepth 0 opens nothing further, 1 opens one more level, and a
// negative value does not count down to 0, so branches open at any depth.
void TJvDataConsumerViewList::AddItemRows(Integer& Index, IJvDataItems* Items, Integer ExpandDepth) {
    Integer Count = Items->ItemCount();
    // Room is made for hidden items too, and the surplus is erased at the end: three items with
    // one hidden take three slots, fill two and drop one.
    FRows.insert(FRows.begin() + Index, Count, TViewListItem{});
    Integer Depth = 0;
    if (Index > 0) {
        Depth = RowLevel(Index - 1) + 1;
        FRows[Index - 1].Flags |= vlExpanded;
    }
    Integer Hidden = 0;
    for (Integer I = 0; I < Count; ++I) {
        TInterfacePtr<IJvDataItem> Item = Items->ItemAt(I);
        if (!IsVisible(Item.Get())) {
            ++Hidden;
            continue;
        }
        FRows[Index] = TViewListItem{Item->ItemID(), FlagsFor(Item.Get(), Depth)};
        ++Index;
        if ((FRows[Index - 1].Flags & vlHasChildren) && ExpandDepth != 0) {
            TInterfacePtr<IJvDataItems> Children = ChildrenOf(Item.Get());
            // The nested call inserts ahead of the slots still waiting and moves Index past the
            // branch, so the next item lands after it.
            AddItemRows(Index, Children.Get(), ExpandDepth - 1);
        }
    }
    // The slots left by hidden items.
    FRows.erase(FRows.begin() + Index, FRows.begin() + Index + Hidden);
}

void TJvDataConsumerViewList::AddItemRow(Integer ParentRow, IJvDataItem* Item, Integer ExpandDepth) {
    if (!IsVisible(Item)) return;
    Integer At;
    if (ParentRow == -1) {
        At = RowCount();
        FRows.push_back(TViewListItem{Item->ItemID(), FlagsFor(Item, 0)});
    } else {
        if (RowHasChildren(ParentRow) && !RowExpanded(ParentRow)) {
            // Opening the parent shows the new item among the others.
            ToggleRow(ParentRow);
            return;
        }
        At = EndOfSubtree(ParentRow);
        FRows.insert(FRows.begin() + At,
                     TViewListItem{Item->ItemID(), FlagsFor(Item, RowLevel(ParentRow) + 1)});
        FRows[ParentRow].Flags |= vlExpanded | vlHasChildList | vlHasChildren;
    }
    if (ExpandDepth != 0 && (FRows[At].Flags & vlHasChildren)) {
        Integer Index = At + 1;
        TInterfacePtr<IJvDataItems> Children = ChildrenOf(Item);
        AddItemRows(Index, Children.Get(), ExpandDepth - 1);
    }
}

void TJvDataConsumerViewList::AppendChildRow(Integer ParentRow, IJvDataItem* Item) {
    if (!IsVisible(Item)) return;
    if (ParentRow == -1) {
        FRows.push_back(TViewListItem{Item->ItemID(), FlagsFor(Item, 0)});
        return;
    }
    if (!RowExpanded(ParentRow)) {
        if (!RowHasChildren(ParentRow)) FRows[ParentRow].Flags |= vlHasChildList | vlHasChildren;
        ToggleRow(ParentRow);
    }
    // Opening the parent may already have read the new item from its list, so this check prevents
    // a second row.
    if (RowOfItem(Item) < 0) InsertRow(EndOfSubtree(ParentRow), ParentRow, Item);
}

void TJvDataConsumerViewList::InsertRow(Integer Index, Integer ParentRow, IJvDataItem* Item) {
    if (!IsVisible(Item)) return;
    Integer Depth = ParentRow == -1 ? 0 : RowLevel(ParentRow) + 1;
    FRows.insert(FRows.begin() + Index, TViewListItem{Item->ItemID(), FlagsFor(Item, Depth)});
    if (ParentRow >= 0) {
        // A parent at or after Index was pushed down one row by the insertion.
        if (ParentRow >= Index) ++ParentRow;
        FRows[ParentRow].Flags |= vlExpanded | vlHasChildList | vlHasChildren;
    }
}

void TJvDataConsumerViewList::CollapseRow(Integer Row) {
    if (!RowHasChildren(Row) || !RowExpanded(Row)) return;
    // The expansion of deeper branches is lost with their rows; reopening shows just the direct
    // children.
    FRows.erase(FRows.begin() + Row + 1, FRows.begin() + EndOfSubtree(Row));
    FRows[Row].Flags &= ~vlExpanded;
}

void TJvDataConsumerViewList::DeleteRow(Integer Row) {
    CollapseRow(Row);
    Integer Depth = RowLevel(Row);
    // A row one level up directly before this one is its parent. If no row of the same depth then
    // moves into the gap, the parent has lost its last child row: with depths 0, 1, 0, deleting
    // row 1 clears the flags of row 0.
    bool AfterParent = Row > 0 && RowLevel(Row - 1) == Depth - 1;
    FRows.erase(FRows.begin() + Row);
    if (AfterParent && (Row >= RowCount() || RowLevel(Row) != Depth))
        FRows[Row - 1].Flags &= ~(vlExpanded | vlHasChildren);
}

void TJvDataConsumerViewList::UpdateRowFlags(Integer Row, Cardinal Value, Cardinal Mask) {
    FRows[Row].Flags = (FRows[Row].Flags & ~Mask) | (Value & Mask);
}

void TJvDataConsumerViewList::ToggleRow(Integer Row) {
    if (!RowHasChildren(Row)) return;
    if (RowExpanded(Row)) {
        CollapseRow(Row);
    } else {
        TInterfacePtr<IJvDataItems> Children = ChildrenOf(RowItem(Row).Get());
        Integer Index = Row + 1;
        if (Children) AddItemRows(Index, Children.Get(), 0);
    }
    RequestViewUpdate();
}

Integer TJvDataConsumerViewList::RowOfItem(IJvDataItem* Item) {
    return Item ? RowOfID(Item->ItemID()) : -1;
}

Integer TJvDataConsumerViewList::RowOfID(const TJvDataItemID& ID) {
    for (Integer R = RowCount() - 1; R >= 0; --R)
        if (SameText(FRows[R].ItemID, ID)) return R;
    return -1;
}

Integer TJvDataConsumerViewList::ChildPosOfItem(IJvDataItem* Item) {
    return Item ? ChildPosOfID(Item->ItemID()) : -1;
}

Integer TJvDataConsumerViewList::ChildPosOfID(const TJvDataItemID& ID) {
    Integer Row = RowOfID(ID);
    if (Row <= 0) return Row;
    Integer Depth = RowLevel(Row);
    Integer Pos = 0;
    // Counts earlier rows of the same depth and stops at the parent. With depths 0, 1, 2, 1, row 3
    // passes the deeper row 2, counts row 1 and stops at row 0, giving position 1.
    for (Integer R = Row - 1; R >= 0 && RowLevel(R) >= Depth; --R)
        if (RowLevel(R) == Depth) ++Pos;
    return Pos;
}

// Finds the parent's item first, recursively up to the view root, then looks the ID up in that
// item's child list. The result is null when a list on the way is missing or offers no ID lookup.
TInterfacePtr<IJvDataItem> TJvDataConsumerViewList::RowItem(Integer Row) {
    TInterfacePtr<IJvDataItems> List;
    Integer Parent = RowParentIndex(Row);
    if (Parent < 0)
        List = ViewRoot();
    else
        List = ChildrenOf(RowItem(Parent).Get());
    TInterfacePtr<IJvDataItemIDLookup> Lookup;
    if (!List || !Supports(List, Lookup)) return nullptr;
    return Lookup->LocateByID(FRows[Row].ItemID, false);
}

TInterfacePtr<IJvDataItem> TJvDataConsumerViewList::RowParent(Integer Row) {
    Integer Parent = RowParentIndex(Row);
    return Parent < 0 ? nullptr : RowItem(Parent);
}

Integer TJvDataConsumerViewList::RowParentIndex(Integer Row) {
    Integer Depth = RowLevel(Row);
    for (Integer R = Row - 1; R >= 0; --R)
        if (RowLevel(R) < Depth) return R;
    return -1;
}

TInterfacePtr<IJvDataItem> TJvDataConsumerViewList::RowSibling(Integer Row) {
    Integer Sibling = RowSiblingIndex(Row);
    return Sibling < 0 ? nullptr : RowItem(Sibling);
}

Integer TJvDataConsumerViewList::RowSiblingIndex(Integer Row) {
    Integer Scan = Row;
    return SiblingScan(Row, Scan);
}

TInterfacePtr<IJvDataItem> TJvDataConsumerViewList::ChildOfItem(IJvDataItem* Parent, Integer N) {
    return ChildOfRow(RowOfItem(Parent), N);
}

TInterfacePtr<IJvDataItem> TJvDataConsumerViewList::ChildOfRow(Integer ParentRow, Integer N) {
    Integer Row = ChildRowOfRow(ParentRow, N);
    return Row < 0 ? nullptr : RowItem(Row);
}

Integer TJvDataConsumerViewList::ChildRowOfItem(IJvDataItem* Parent, Integer N) {
    return ChildRowOfRow(RowOfItem(Parent), N);
}

Integer TJvDataConsumerViewList::ChildRowOfRow(Integer ParentRow, Integer N) {
    Integer Row = ParentRow + 1;
    if (Row >= RowCount()) return -1;
    for (Integer I = 0; I < N && Row >= 0; ++I)
        Row = RowSiblingIndex(Row);
    return Row;
}
