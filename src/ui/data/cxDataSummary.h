// The summaries of a data controller: footer values over every record that
// passed the filters, and values per group row, each defined by a summary
// item (a column or, for data-set controllers, a field) and a kind. The row
// engine calls Calculate after every rebuild that marked the summary; views
// read the results as formatted texts.
#pragma once

#include "platform/rtl/Collection.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"

#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;
class TcxDataSummary;
class TcxDataSummaryGroup;
class TcxDataSummaryItem;
class TcxDataSummaryItems;

// GetDefaultFormat uses the kind minus skSum as a row number, so a new or moved kind needs the
// same change in its table.
enum TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };
K_ENUM_INFO(TcxSummaryKind, skNone, skSum, skMin, skMax, skCount, skAverage)
enum TcxSummaryPosition { spGroup, spFooter };
K_ENUM_INFO(TcxSummaryPosition, spGroup, spFooter)
enum TcxSummaryOption { soNullIgnore, soSelectedRecords };
K_ENUM_INFO(TcxSummaryOption, soNullIgnore, soSelectedRecords)
using TcxSummaryOptions = TSet<TcxSummaryOption, 2>;
K_SET_INFO(TcxSummaryOptions)

// One entry per summary item during a calculation.
using TcxDataSummaryValues = std::vector<Variant>;
using TcxDataSummaryCountValues = std::vector<Integer>;

// Passed as const: a handler learns which record and item are concerned but cannot redirect the
// calculation to others.
struct TcxSummaryEventArguments {
    Integer RecordIndex;
    TcxDataSummaryItem* SummaryItem;
};
// Passed by plain reference, so what a handler writes here reaches the code that raised the event.
// CountValue and Done have no initialisers and need a value before the event is raised.
struct TcxSummaryEventOutArguments {
    Variant Value;
    Variant SummaryValue;
    Integer CountValue;
    bool Done;
};

using TcxSummaryEvent =
    TMethodPtr<void(TcxDataSummaryItems* ASender, const TcxSummaryEventArguments& Arguments,
                    TcxSummaryEventOutArguments& OutArguments)>;
using TcxDataSummaryItemGetTextEvent =
    TMethodPtr<void(TcxDataSummaryItem* Sender, const Variant& AValue, bool AIsFooter, AnsiString& AText)>;
using TcxAfterSummaryEvent = TMethodPtr<void(TcxDataSummary* ASender)>;

// An item bound to one data field of the controller (nil when unbound).
class TcxCustomDataSummaryItem : public TCollectionItem {
    K_CLASS(TcxCustomDataSummaryItem, TCollectionItem)
public:
    // Without a collection the item finds no controller, and SetItemLink can then only unbind it.
    explicit TcxCustomDataSummaryItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
    // Found through the owning collection at each call, not cached, so the answer follows the
    // item's collection.
    virtual TcxCustomDataController* GetDataController();
    // Called by SetItemLink just before the field changes, inside the collection's update lock.
    // The argument is the new field, null when unbinding; GetField still returns the old one.
    virtual void ItemLinkChanging(TcxCustomDataField*) {}

    // The linked field's item.
    TObject* GetItemLink() const;
    // Takes an item of the controller and stores the field that belongs to it. Setting the link
    // that is already there causes no notification.
    void SetItemLink(TObject* Value);
    TcxCustomDataField* GetField() const { return FField; }
    // Drops the field without any event.
    void UnbindField() { FField = nullptr; }
    // Drops the field when bound to it (it is being freed); true when it was.
    virtual bool ForgetField(TcxCustomDataField* AField) {
        // Raises no change itself. The result tells the caller whether this item was affected, so
        // it can decide what to refresh.
        if (FField != AField) return false;
        FField = nullptr;
        return true;
    }
    void Assign(TPersistent* Source) override;

protected:
    // Not owned. GetItemLink dereferences it, so it has to be cleared through ForgetField or
    // UnbindField before the field is freed.
    TcxCustomDataField* FField = nullptr;
};

// Couples what is computed, the field and the kind, with how it is shown, the format, position and
// text event. Setting one of the first two reports a change of the whole collection; format and
// position report only the item.
class TcxDataSummaryItem : public TcxCustomDataSummaryItem {
    K_CLASS(TcxDataSummaryItem, TcxCustomDataSummaryItem)
public:
    explicit TcxDataSummaryItem(TCollection* Collection = nullptr) : TcxCustomDataSummaryItem(Collection) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    virtual bool IsPositionStored();
    // The bound field by default; being virtual, it lets a descendant answer with a different one.
    virtual TcxCustomDataField* GetDataField() { return FField; }
    // Overwrites AText. AIsFooter does not alter the value: it picks the default format and is
    // handed on to OnGetText.
    virtual void FormatValue(const Variant& AValue, bool AIsFooter, AnsiString& AText);

    // The format as set. Empty means that FormatValue picks a default by value type and kind each
    // time.
    const AnsiString& GetFormat() const { return FFormat; }
    void SetFormat(const AnsiString& Value);
    TcxSummaryKind GetKind() const { return FKind; }
    void SetKind(TcxSummaryKind Value);
    // Asks the collection, so use this rather than FPosition to learn where the item is shown.
    TcxSummaryPosition GetPosition();
    // Stores the value even in a footer collection, where GetPosition goes on reporting spFooter.
    void SetPosition(TcxSummaryPosition Value);
    TcxDataSummaryItems* GetSummaryItems() const;

    // A plain member: assigning it notifies nobody, unlike the setters above.
    TcxDataSummaryItemGetTextEvent OnGetText;

private:
    // The collection must read FPosition directly. Going through GetPosition would lead back to
    // GetItemPosition and recurse without end.
    friend class TcxDataSummaryItems;
    AnsiString FFormat;
    // With skNone FormatValue converts a value to plain text and ignores the format.
    TcxSummaryKind FKind = skNone;
    // Has to agree with IsItemPositionStored, which treats spGroup as the default and stores only
    // spFooter.
    TcxSummaryPosition FPosition = spGroup;
};

// An item's index is also the index of its value in a result array, so moving, adding or deleting
// items makes values computed earlier line up with the wrong items until the next calculation.
class TcxDataSummaryItems : public TCollection {
    K_CLASS(TcxDataSummaryItems, TCollection)
public:
    // AItemClass must be TcxDataSummaryItem or a descendant, because Add casts new items to that
    // type without a check.
    TcxDataSummaryItems(TcxDataSummary* ASummary, TCollectionItemClass AItemClass);
    static void Published(TPublisher& P);
    TPersistent* GetOwner() override;
    void Update(TCollectionItem* Item) override;
    void Assign(TPersistent* Source) override;

    // This and IsItemPositionStored form a pair: an override that fixes the position should also
    // stop the ignored value from being stored.
    virtual TcxSummaryPosition GetItemPosition(TcxDataSummaryItem* Item) { return Item->FPosition; }
    virtual bool IsItemPositionStored(TcxDataSummaryItem* Item) { return Item->FPosition == spFooter; }
    // Called at the end of Assign. A descendant with further events can extend it and leave the
    // copying of items alone.
    virtual void AssignEvents(TPersistent* Source);
    // AValueType is the type of the computed value, not of the column. AFormat is cleared first
    // and stays empty for skNone.
    virtual void GetDefaultFormat(TVarType AValueType, TcxSummaryKind AKind, bool AIsFooter,
                                  AnsiString& AFormat);
    // Only group items build a joined text; any other collection returns an empty one.
    virtual void GetGroupSummaryText(const Variant&, AnsiString& AText) { AText.clear(); }

    TcxDataSummaryItem* Add() { return static_cast<TcxDataSummaryItem*>(TCollection::Add()); }
    // Null while the item at Index is still being built.
    TcxDataSummaryItem* Items(Integer Index) const {
        return dynamic_cast<TcxDataSummaryItem*>(GetItem(Index));
    }
    // Returns -1 when no item has the link; items still being built are passed over.
    Integer IndexOfItemLink(TObject* AItemLink) const;
    TcxDataSummary* GetSummary() const { return FSummary; }

    TcxSummaryEvent OnSummary;

private:
    TcxDataSummary* FSummary;
};

// Items here belong to the footer by definition, so their own position is neither consulted nor
// stored.
class TcxDataFooterSummaryItems : public TcxDataSummaryItems {
    K_CLASS(TcxDataFooterSummaryItems, TcxDataSummaryItems)
public:
    using TcxDataSummaryItems::TcxDataSummaryItems;
    TcxSummaryPosition GetItemPosition(TcxDataSummaryItem*) override { return spFooter; }
    bool IsItemPositionStored(TcxDataSummaryItem*) override { return false; }
};

// Adds the brackets and separator that turn several item texts into one group row text. The owner
// is kept apart from the summary, since a summary group may own the items while the summary still
// does the calculating.
class TcxDataGroupSummaryItems : public TcxDataSummaryItems {
    K_CLASS(TcxDataGroupSummaryItems, TcxDataSummaryItems)
public:
    // AOwner: the summary group holding the items, else the summary.
    TcxDataGroupSummaryItems(TcxDataSummary* ASummary, TCollectionItemClass AItemClass, TPersistent* AOwner);
    static void Published(TPublisher& P);
    TPersistent* GetOwner() override { return FOwner; }
    void Assign(TPersistent* Source) override;
    // AValues is indexed like the items. An entry it lacks is formatted as Null, which leaves the
    // text empty unless OnGetText fills it.
    void GetGroupSummaryText(const Variant& AValues, AnsiString& AText) override;

    const AnsiString& GetBeginText() const { return FBeginText; }
    // Like the other two text setters, ignores an equal value and otherwise requests a redraw,
    // provided there are items.
    void SetBeginText(const AnsiString& Value);
    const AnsiString& GetEndText() const { return FEndText; }
    void SetEndText(const AnsiString& Value);
    const AnsiString& GetSeparator() const { return FSeparator; }
    void SetSeparator(const AnsiString& Value);

private:
    void TextChanged();
    // The three literals here repeat the initial values of the members below. Change both
    // together, or a default would be stored and a differing text lost on loading.
    bool IsBeginTextStored() const { return FBeginText != "("; }
    bool IsEndTextStored() const { return FEndText != ")"; }
    bool IsSeparatorStored() const { return FSeparator != ","; }
    AnsiString FBeginText = "(";
    AnsiString FEndText = ")";
    AnsiString FSeparator = ",";
    TPersistent* FOwner;
};

// Selects a summary group for a grouping column.
class TcxDataSummaryGroupItemLink : public TcxCustomDataSummaryItem {
    K_CLASS(TcxDataSummaryGroupItemLink, TcxCustomDataSummaryItem)
public:
    explicit TcxDataSummaryGroupItemLink(TCollection* Collection = nullptr)
        : TcxCustomDataSummaryItem(Collection) {}
    // Unbinds every other link to the same field, in this and all other groups, which keeps the
    // choice of a group by field unambiguous.
    void ItemLinkChanging(TcxCustomDataField* AField) override;
};

// The columns that select one summary group. Links reach the controller through this collection,
// its group and the summary, so they can resolve fields only while that chain is complete.
class TcxDataSummaryGroupItemLinks : public TCollection {
    K_CLASS(TcxDataSummaryGroupItemLinks, TCollection)
public:
    TcxDataSummaryGroupItemLinks(TcxDataSummaryGroup* AGroup, TCollectionItemClass AItemClass);
    TPersistent* GetOwner() override;
    // Requests new values for a changed link as well as for a changed list, unlike the summary
    // items, where a single item means a redraw.
    void Update(TCollectionItem* Item) override;

    TcxDataSummaryGroupItemLink* Add() {
        return static_cast<TcxDataSummaryGroupItemLink*>(TCollection::Add());
    }
    // Null while the item at Index is still being built.
    TcxDataSummaryGroupItemLink* Items(Integer Index) const {
        return dynamic_cast<TcxDataSummaryGroupItemLink*>(GetItem(Index));
    }
    Integer IndexOfItemLink(TObject* AItemLink) const;
    TcxDataSummaryGroup* GetSummaryGroup() const { return FGroup; }

private:
    // A back pointer, not owned: the group creates this collection and frees it in its destructor.
    TcxDataSummaryGroup* FGroup;
};

// Pairs a set of columns with the summary items to use when grouping by one of them. Both
// collections are created with the group and live exactly as long as it does.
class TcxDataSummaryGroup : public TCollectionItem {
    K_CLASS(TcxDataSummaryGroup, TCollectionItem)
public:
    // The item classes are chosen here once, from the controller reached through Collection, and
    // do not follow a later change of collection.
    explicit TcxDataSummaryGroup(TCollection* Collection = nullptr);
    ~TcxDataSummaryGroup() override;
    static void Published(TPublisher& P);
    // Copies the contents; Value stays with the caller and the pointer returned by GetLinks
    // remains the same.
    void SetLinks(TcxDataSummaryGroupItemLinks* Value) { FLinks->Assign(Value); }
    void SetSummaryItems(TcxDataGroupSummaryItems* Value) { FSummaryItems->Assign(Value); }
    void Assign(TPersistent* Source) override;

    TcxDataSummaryGroupItemLinks* GetLinks() const { return FLinks; }
    TcxDataGroupSummaryItems* GetSummaryItems() const { return FSummaryItems; }
    // Null when the group is not held by a TcxDataSummaryGroups collection.
    TcxDataSummary* GetSummary() const;

private:
    TcxDataSummaryGroupItemLinks* FLinks = nullptr;
    TcxDataGroupSummaryItems* FSummaryItems = nullptr;
};

// Order counts here, because FindByField stops at the first group that has a matching link.
class TcxDataSummaryGroups : public TCollection {
    K_CLASS(TcxDataSummaryGroups, TCollection)
public:
    explicit TcxDataSummaryGroups(TcxDataSummary* ASummary);
    TPersistent* GetOwner() override;
    void Update(TCollectionItem* Item) override;

    TcxDataSummaryGroup* Add() { return static_cast<TcxDataSummaryGroup*>(TCollection::Add()); }
    // Null while the item at Index is still being built.
    TcxDataSummaryGroup* Items(Integer Index) const {
        return dynamic_cast<TcxDataSummaryGroup*>(GetItem(Index));
    }
    // The first group whose links hold the field; nil when none does.
    TcxDataSummaryGroup* FindByField(TcxCustomDataField* AField) const;
    TcxDataSummary* GetSummary() const { return FSummary; }

private:
    TcxDataSummary* FSummary;
};

// The meeting point of the collections: each of them sends its changes here through Recalculate,
// and their items find the controller through GetDataController.
class TcxDataSummary : public TPersistent {
    K_CLASS(TcxDataSummary, TPersistent)
public:
    explicit TcxDataSummary(TcxCustomDataController* ADataController);
    ~TcxDataSummary() override;
    static void Published(TPublisher& P);
    void SetDefaultGroupSummaryItems(TcxDataGroupSummaryItems* Value) {
        // The collection object is kept and only its contents replaced, so pointers to it held
        // elsewhere stay valid.
        FDefaultGroupSummaryItems->Assign(Value);
    }
    void SetFooterSummaryItems(TcxDataFooterSummaryItems* Value) { FFooterSummaryItems->Assign(Value); }
    void SetSummaryGroups(TcxDataSummaryGroups* Value) { FSummaryGroups->Assign(Value); }
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;

    virtual void BeginCalculate(TcxDataSummaryItems* AItems, TcxDataSummaryCountValues& ACounts,
                                TcxDataSummaryValues& AValues);
    // Accumulates the records at record-list positions AFirst..ALast.
    virtual void CalculateRows(TcxDataSummaryItems* AItems, Integer AFirst,
                               TcxDataSummaryCountValues& ACounts, TcxDataSummaryValues& AValues,
                               Integer ALast);
    // The collections pass true when only the shown text changed, such as a format or a bracket,
    // and false when kinds, fields, links or groups changed and the values no longer hold.
    virtual void Recalculate(bool ARedraw);
    virtual void DoAfterSummary();
    virtual void EndCalculateItem(TcxDataSummaryItem* AItem, Variant& AValue, Integer ACount);
    // ACount and AValue are references, so the running state of one item can be carried from
    // record to record.
    virtual void AccumulateRecord(TcxDataSummaryItem* AItem, Integer ARecordIndex, Integer& ACount,
                                  Variant& AValue);
    virtual void EndCalculate(TcxDataSummaryItems* AItems, TcxDataSummaryCountValues& ACounts,
                              TcxDataSummaryValues& AValues, Variant& AResult);
    // The record at a record-list position; -1 when soSelectedRecords skips it.
    virtual Integer GetRecordIndex(Integer ARowIndex);
    // GetGroupSummaryText relies on this before it reads AValues[AIndex], so an override must
    // return false for any index the array does not have.
    virtual bool IsValueIndex(const Variant& AValues, Integer AIndex);
    virtual void Changed(bool ARedraw);
    virtual void AssignEvents(TPersistent* Source);
    void Calculate();
    void CalculateFooterSummary();
    void CalculateGroupSummaries();

    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();

    AnsiString GetFooterSummaryText(Integer Index);
    Variant GetFooterSummaryValue(Integer Index);
    AnsiString GetGroupSummaryText(Integer RowIndex);
    AnsiString GetGroupFooterSummaryText(Integer RowIndex, Integer Level, Integer Index);
    Integer IndexOfGroupFooterItem(Integer Level, TObject* AItem);
    // The group summary items of a grouping level; nil outside the grouping.
    TcxDataGroupSummaryItems* GetGroupSummaryItems(Integer Level);
    // The group row's values, as kept with its group.
    Variant GetGroupSummaryValues(Integer GroupIndex);
    // Every item and link bound to the field is unbound.
    void RemoveField(TcxCustomDataField* AField);

    TcxCustomDataController* GetDataController() const { return FDataController; }
    TcxDataGroupSummaryItems* GetDefaultGroupSummaryItems() const { return FDefaultGroupSummaryItems; }
    TcxDataFooterSummaryItems* GetFooterSummaryItems() const { return FFooterSummaryItems; }
    TcxDataSummaryGroups* GetSummaryGroups() const { return FSummaryGroups; }
    // Refers to the member itself, not to a copy; take a copy if the values must outlast the next
    // calculation.
    const Variant& GetFooterSummaryValues() const { return FFooterSummaryValues; }
    TcxSummaryOptions GetOptions() const { return FOptions; }
    void SetOptions(const TcxSummaryOptions& Value);
    bool IsDestroying() const { return FDestroying; }

    TcxAfterSummaryEvent OnAfterSummary;

private:
    // The selected records, as a lookup by record index, for one calculation.
    void PrepareSelectedRecords();

    TcxCustomDataController* FDataController;
    TcxDataGroupSummaryItems* FDefaultGroupSummaryItems = nullptr;
    bool FDestroying = false;
    TcxDataFooterSummaryItems* FFooterSummaryItems = nullptr;
    Variant FFooterSummaryValues;
    bool FInAfterSummary = false;
    Integer FLockCount = 0;
    TcxSummaryOptions FOptions;
    TcxDataSummaryGroups* FSummaryGroups = nullptr;
    std::vector<char> FSelectedRecords;
    bool FSelectedOnly = false;
};
