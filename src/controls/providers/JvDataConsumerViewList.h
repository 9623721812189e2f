// The consumer's view list: the provider's item tree flattened into the rows
// a list-like control shows, with expanded branches opened in place. A row
// keeps only its item's ID and a flags word:
//
//   bits 0-23   depth (0 for items of the root list)
//   bit 29      0x20000000  the row is expanded
//   bit 30      0x40000000  the item has a child list
//   bit 31      0x80000000  the item has children
//
// Invariants: a row of depth d+1 follows its parent row of depth d and the
// subtrees of its earlier siblings; an expanded row is followed by its
// visible children; a collapsed row by no deeper rows.
#pragma once

#include "controls/providers/JvDataConsumer.h"
#include "platform/rtl/AssertIndex.h"

constexpr Cardinal vlLevelMask = 0x00FFFFFF;
constexpr Cardinal vlExpanded = 0x20000000;
constexpr Cardinal vlHasChildList = 0x40000000;
constexpr Cardinal vlHasChildren = 0x80000000;

class TJvCustomDataConsumerViewList : public TJvDataConsumerAggregatedObject, public IJvDataConsumerViewList {
    K_CLASS(TJvCustomDataConsumerViewList, TJvDataConsumerAggregatedObject)
public:
    explicit TJvCustomDataConsumerViewList(TExtensibleInterfacedPersistent* AOwner);
    static void Published(TPublisher& P);

    Integer ReadInitialExpandDepth() override { return FExpandDepth; }
    void WriteInitialExpandDepth(Integer Value) override { FExpandDepth = Value; }
    bool ReadRevealNewItems() override { return FRevealNewItems; }
    void WriteRevealNewItems(bool Value) override { FRevealNewItems = Value; }
    Integer ReadLevelIndent() override { return FLevelIndent; }
    void WriteLevelIndent(Integer Value) override;
    void RebuildRows() override;
    // Raises EJvDataConsumer when the rows disagree with the items.
    void RevealItem(IJvDataItem* Item) override;
    TDynIntegerArray RowGuideBits(Integer Row) override;

    virtual void AddItemRow(Integer ParentRow, IJvDataItem* Item, Integer ExpandDepth) = 0;
    virtual void AddItemRows(Integer& Index, IJvDataItems* Items, Integer ExpandDepth) = 0;
    virtual void AppendChildRow(Integer ParentRow, IJvDataItem* Item) = 0;
    virtual void InsertRow(Integer Index, Integer ParentRow, IJvDataItem* Item) = 0;
    virtual void DeleteRow(Integer Row) = 0;
    virtual void CollapseRow(Integer Row) = 0;
    virtual void UpdateRowFlags(Integer Row, Cardinal Value, Cardinal Mask) = 0;
    virtual void ClearRows();

    bool SurvivesProviderChange() override { return true; }
    void ProviderDetaching() override { ClearRows(); }
    void ProviderAttached() override { RebuildRows(); }
    void ContextAttached() override { RebuildRows(); }
    void ViewUpdated(TJvDataConsumerAggregatedObject*) override { RebuildRows(); }
    void ProviderChangePending(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                               IInterface* Source) override;
    void ProviderChangeDone(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                            IInterface* Source) override;

protected:
    // The next sibling of row R at or after Scan (raised beyond R), or -1;
    // Scan stays where the scan stopped.
    Integer SiblingScan(Integer R, Integer& Scan);

private:
    Integer FExpandDepth = 0;
    bool FRevealNewItems = false;
    Integer FLevelIndent = 16;
};

class TJvDataConsumerViewList : public TJvCustomDataConsumerViewList {
    K_CLASS(TJvDataConsumerViewList, TJvCustomDataConsumerViewList)
public:
    explicit TJvDataConsumerViewList(TExtensibleInterfacedPersistent* AOwner);

    void AddItemRow(Integer ParentRow, IJvDataItem* Item, Integer ExpandDepth) override;
    void AddItemRows(Integer& Index, IJvDataItems* Items, Integer ExpandDepth) override;
    void AppendChildRow(Integer ParentRow, IJvDataItem* Item) override;
    void InsertRow(Integer Index, Integer ParentRow, IJvDataItem* Item) override;
    void DeleteRow(Integer Row) override;
    void CollapseRow(Integer Row) override;
    void UpdateRowFlags(Integer Row, Cardinal Value, Cardinal Mask) override;
    void ToggleRow(Integer Row) override;
    Integer RowOfItem(IJvDataItem* Item) override;
    Integer RowOfID(const TJvDataItemID& ID) override;
    Integer ChildPosOfItem(IJvDataItem* Item) override;
    Integer ChildPosOfID(const TJvDataItemID& ID) override;
    TInterfacePtr<IJvDataItem> RowItem(Integer Row) override;
    Integer RowLevel(Integer Row) override {
        KELDRO_ASSERT_INDEX(Row, FRows.size());
        return static_cast<Integer>(FRows[Row].Flags & vlLevelMask);
    }
    bool RowExpanded(Integer Row) override {
        KELDRO_ASSERT_INDEX(Row, FRows.size());
        return (FRows[Row].Flags & vlExpanded) != 0;
    }
    bool RowHasChildren(Integer Row) override {
        KELDRO_ASSERT_INDEX(Row, FRows.size());
        return (FRows[Row].Flags & vlHasChildren) != 0;
    }
    TInterfacePtr<IJvDataItem> RowParent(Integer Row) override;
    Integer RowParentIndex(Integer Row) override;
    TInterfacePtr<IJvDataItem> RowSibling(Integer Row) override;
    Integer RowSiblingIndex(Integer Row) override;
    TInterfacePtr<IJvDataItem> ChildOfItem(IJvDataItem* Parent, Integer N) override;
    TInterfacePtr<IJvDataItem> ChildOfRow(Integer ParentRow, Integer N) override;
    Integer ChildRowOfItem(IJvDataItem* Parent, Integer N) override;
    Integer ChildRowOfRow(Integer ParentRow, Integer N) override;
    Integer RowCount() override { return static_cast<Integer>(FRows.size()); }
    Cardinal RowFlags(Integer Row) const {
        KELDRO_ASSERT_INDEX(Row, FRows.size());
        return FRows[Row].Flags;
    }

private:
    // The first row after Row's subtree.
    Integer EndOfSubtree(Integer Row);
    TViewListItems FRows;
};
