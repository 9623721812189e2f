// Data fields: one per item of the controller's owner, plus the controller's
// own internal fields. A field binds its item to a value type and to a value
// definition of the controller's storage.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxValueType.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TComponent;
class TcxCustomDataController;
class TcxCustomDataFieldList;
class TcxValueDef;

// How the row engine compares a field during one sort.
enum TcxDataFieldCompareMode : Integer {
    fcmNotPrepared = 0,
    fcmRawValue = -1,
    fcmValue = 1,
    fcmDisplayText = 2
};

// One record's raw value of a field, copied out of its buffer for one sort
// so that comparisons read one compact array.
struct TcxFieldSortKey {
    union {
        Int64 I;
        Double D;
        // Other types: the cell.
        const void* P;
        // Strings: their first eight bytes, big-endian and zero-padded, so
        // that most comparisons need not reach the string itself (it is in
        // SortKeyHeld).
        UInt64 Prefix;
    };
    // 0 no buffer, 1 Null (or a value that is not kept), 2 a value.
    Byte State;
};

// How the keys of a field compare (by its value type).
enum TcxFieldSortKeyKind : Byte { fskNone, fskDifference, fskSignedInt, fskFloat, fskString, fskCells };

class TcxCustomDataField : public TObject {
    K_CLASS(TcxCustomDataField, TObject)
public:
    explicit TcxCustomDataField(TcxCustomDataFieldList* AFieldList);
    // Reports the removal to the controller, leaves the list and frees its
    // value definition.
    ~TcxCustomDataField() override;

    // Takes the source's value definition (its link becomes this field) and
    // value type; the source keeps neither, and this field's reference goes.
    virtual void TakeOver(TcxCustomDataField* Source);
    virtual void RemoveNotification(TComponent*) {}
    virtual bool CanValueBeHeld(Integer ValueSource);
    virtual bool IsInternal() const { return FInternal; }

    void SetInternal(bool Value);
    // The flag as set: where the field stands in its list. A descendant's
    // IsInternal may answer otherwise (a data-set field without its field).
    bool GetInternalFlag() const { return FInternal; }
    TObject* GetItem() const { return FItem; }
    void SetItem(TObject* Value) { FItem = Value; }
    // The position in the list, which is the item index for item fields.
    Integer GetIndex() const;
    TcxCustomDataController* GetDataController() const;
    // A field that refers to another reads these from the field that holds
    // the data.
    TcxValueDef* GetValueDef() const { return FReferenceField ? FReferenceField->GetValueDef() : FValueDef; }
    TcxValueTypeClass GetValueTypeClass() const {
        return FReferenceField ? FReferenceField->GetValueTypeClass() : FValueTypeClass;
    }
    void SetValueTypeClass(TcxValueTypeClass Value);
    bool GetTextStored() const { return FReferenceField ? FReferenceField->GetTextStored() : FTextStored; }
    void SetTextStored(bool Value);
    // The field whose data this one shares; nil when it holds its own.
    TcxCustomDataField* GetReferenceField() const { return FReferenceField; }
    // Refers to the end of the given field's reference chain; a chain that
    // ends at this field is refused (no cycles) and changes nothing.
    void SetReferenceField(TcxCustomDataField* Value);
    // Whether a field of the list refers to this one.
    bool IsReferenced() const;

    bool ValueCompareFlag = false;
    TcxDataFieldCompareMode CompareMode = fcmNotPrepared;
    // Filled while a sort or a grouping runs, indexed by record: the raw
    // keys (raw-value mode) or the compared values (value modes).
    std::vector<TcxFieldSortKey> SortKeys;
    std::vector<const void*> SortKeyHeld;
    TcxFieldSortKeyKind SortKeyKind = fskNone;
    std::vector<Variant> SortValues;
    // With the locale's text order: the collation sort key of each compared
    // value that is an ANSI string, as offset and length in
    // CollationKeyBytes (length NoCollationKey for other values).
    static constexpr std::size_t NoCollationKey = ~std::size_t(0);
    std::vector<std::pair<std::size_t, std::size_t>> CollationKeys;
    std::string CollationKeyBytes;
    // The storage's record comparison read from the raw keys; both records
    // must have one.
    int CompareSortKeys(Integer R1, Integer R2) const;
    // The order of two records' collation keys; false when either has none.
    bool CompareCollationKeys(Integer R1, Integer R2, int& Result) const;
    bool Updated = false;

private:
    void BeginRecreateData();
    void EndRecreateData();

    TcxCustomDataFieldList* FFieldList;
    TcxCustomDataField* FReferenceField = nullptr;
    bool FInternal = false;
    TObject* FItem = nullptr;
    Integer FRecreateLockCount = 0;
    bool FTextStored = false;
    TcxValueDef* FValueDef = nullptr;
    TcxValueTypeClass FValueTypeClass = nullptr;
};

class TcxCustomDataFieldList : public TObject {
    K_CLASS(TcxCustomDataFieldList, TObject)
public:
    explicit TcxCustomDataFieldList(TcxCustomDataController* ADataController)
        : FDataController(ADataController) {}
    ~TcxCustomDataFieldList() override;

    virtual void RemoveNotification(TComponent* AComponent);

    // Internal fields go last, every other before the first internal one.
    void Add(TcxCustomDataField* Field);
    void Remove(TcxCustomDataField* Field);
    void Move(Integer CurIndex, Integer NewIndex);
    Integer IndexOf(const TcxCustomDataField* Field) const;
    TcxCustomDataField* FieldByItem(const TObject* Item) const;
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    Integer GetItemCount() const { return GetCount() - FInternalCount; }
    TcxCustomDataField* GetField(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    void Clear();
    void RecountInternal();
    TcxCustomDataController* GetDataController() const { return FDataController; }

    // Set whenever a field leaves the list.
    bool FieldDestroyed = false;

private:
    TcxCustomDataController* FDataController;
    Integer FInternalCount = 0;
    std::vector<TcxCustomDataField*> FItems;
};
