// The filter criteria tree: lists of conditions joined by Boolean operators,
// each condition with an operator object (cxFilterOperators.h) that judges a
// record value and writes its part of the filter text.
//
// Criteria stream (WriteData / ReadData; the "Criteria" form property and
// ".flt" files). All integers little-endian, 32-bit signed:
//
//   offset  size  field
//   0       4     -1, the marker of this layout (the older layout starts
//                 directly with the root's child count: any other value)
//   4       1     root list's Boolean operator kind (0 AND, 1 OR, 2 NOT AND,
//                 3 NOT OR); absent in the older layout (kind AND)
//   5       4     root child count
//   9       ...   each child:
//     list:       1 byte 1; 1 byte Boolean kind; 4 bytes child count;
//                 the children
//     condition:  1 byte 0; 1 byte operator kind (0..23); 4 bytes display
//                 length, the display bytes; 4 bytes item ID; the filter value
//                 as one typed value (cxVariants.h)
//
// A reader never trusts a count or a length: each is checked against the bytes
// that remain, and a bad kind, count, length or nesting raises EReadError
// "Stream read error". The tree read up to the fault stays.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxFilterOperators.h"

#include <vector>

class TStream;
class TcxFilterCriteria;
class TcxFilterCriteriaItemList;
class TcxFilterOperator;
class TcxFilterCriteriaItem;
class TcxFilterValueList;

enum TcxFilterOperatorKind : Byte {
    foEqual,
    foNotEqual,
    foLess,
    foLessEqual,
    foGreater,
    foGreaterEqual,
    foLike,
    foNotLike,
    foBetween,
    foNotBetween,
    foInList,
    foNotInList,
    foYesterday,
    foToday,
    foTomorrow,
    foLastWeek,
    foLastMonth,
    foLastYear,
    foThisWeek,
    foThisMonth,
    foThisYear,
    foNextWeek,
    foNextMonth,
    foNextYear
};
constexpr Byte cxFilterOperatorKindMax = foNextYear;

enum TcxFilterBoolOperatorKind : Byte { fboAnd, fboOr, fboNotAnd, fboNotOr };
constexpr Byte cxFilterBoolOperatorKindMax = fboNotOr;

enum TcxFilterCriteriaOption { fcoCaseInsensitive, fcoShowOperatorDescription, fcoSoftNull, fcoSoftCompare };
K_ENUM_INFO(TcxFilterCriteriaOption, fcoCaseInsensitive, fcoShowOperatorDescription, fcoSoftNull, fcoSoftCompare)
using TcxFilterCriteriaOptions = TSet<TcxFilterCriteriaOption, 4>;

using TcxFilterCriteriaItemClass = TcxFilterCriteriaItem* (*)(TcxFilterCriteriaItemList* AParent,
                                                              TObject* AItemLink,
                                                              TcxFilterOperatorKind AOperatorKind,
                                                              const Variant& AValue,
                                                              const AnsiString& ADisplayValue);

class TcxCustomFilterCriteriaItem : public TObject {
    K_CLASS(TcxCustomFilterCriteriaItem, TObject)
public:
    explicit TcxCustomFilterCriteriaItem(TcxFilterCriteriaItemList* AParent) : FParent(AParent) {}
    // Leaves the parent list (a change).
    ~TcxCustomFilterCriteriaItem() override;
    TcxFilterCriteriaItemList* GetParent() const { return FParent; }

    virtual void Changed();
    virtual TcxFilterCriteria* GetCriteria();
    virtual bool IsItemList() { return false; }
    virtual void ReadExtraData(TStream*) {}
    virtual void WriteData(TStream* Stream);

private:
    friend class TcxFilterCriteriaItemList;
    TcxFilterCriteriaItemList* FParent;
};

class TcxFilterCriteriaItemList : public TcxCustomFilterCriteriaItem {
    K_CLASS(TcxFilterCriteriaItemList, TcxCustomFilterCriteriaItem)
public:
    TcxFilterCriteriaItemList(TcxFilterCriteriaItemList* AParent,
                              TcxFilterBoolOperatorKind ABoolOperatorKind);
    ~TcxFilterCriteriaItemList() override;

    TcxFilterCriteria* GetCriteria() override;
    bool IsItemList() override { return true; }
    void WriteData(TStream* Stream) override;
    virtual void RemoveItem(TcxCustomFilterCriteriaItem* AItem);

    TcxFilterCriteriaItem* AddItem(TObject* AItemLink, TcxFilterOperatorKind AOperatorKind,
                                   const Variant& AValue, const AnsiString& ADisplayValue);
    TcxFilterCriteriaItemList* AddItemList(TcxFilterBoolOperatorKind ABoolOperatorKind);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    // Nothing for an index outside the list.
    TcxCustomFilterCriteriaItem* Items(Integer Index) const;
    TcxFilterBoolOperatorKind GetBoolOperatorKind() const { return FBoolOperatorKind; }
    void SetBoolOperatorKind(TcxFilterBoolOperatorKind Value);
    void Clear();
    // Whether the record passes this list (every child is evaluated).
    bool Evaluate(Integer RecordIndex);

private:
    friend class TcxFilterCriteria;
    friend class TcxCustomFilterCriteriaItem;
    void AppendItem(TcxCustomFilterCriteriaItem* AItem);
    TcxFilterBoolOperatorKind FBoolOperatorKind;
    // Owned children, in order.
    std::vector<TcxCustomFilterCriteriaItem*> FItems;
    TcxFilterCriteria* FCriteria = nullptr; // the root's only
};

class TcxFilterCriteriaItem : public TcxCustomFilterCriteriaItem {
    K_CLASS(TcxFilterCriteriaItem, TcxCustomFilterCriteriaItem)
public:
    TcxFilterCriteriaItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                          TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                          const AnsiString& ADisplayValue);
    ~TcxFilterCriteriaItem() override;

    virtual Variant GetDataValue(Integer RecordIndex);
    virtual AnsiString GetDisplayValueText();
    virtual AnsiString GetValueText(bool AForDisplay);
    virtual AnsiString GetFieldCaption();
    virtual AnsiString GetFieldName();
    virtual TcxFilterOperatorClass GetFilterOperatorClass();
    virtual TObject* GetItemLink() { return FItemLink; }
    // The link as stored, which finding and streaming go by.
    TObject* GetStoredItemLink() const { return FItemLink; }
    virtual void RecreateOperator();
    virtual bool IsNullValue(const Variant& AValue);

    const AnsiString& GetDisplayValue() const { return FDisplayValue; }
    void SetDisplayValue(const AnsiString& Value);
    TcxFilterOperator* GetOperator() const { return FOperator; }
    TcxFilterOperatorKind GetOperatorKind() const { return FOperatorKind; }
    void SetOperatorKind(TcxFilterOperatorKind Value);
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& Value);
    void SetItemLink(TObject* Value) { FItemLink = Value; }
    void WriteData(TStream* Stream) override;
    bool Evaluate(Integer RecordIndex);

private:
    AnsiString FDisplayValue;
    TObject* FItemLink;
    TcxFilterOperator* FOperator = nullptr; // owned
    TcxFilterOperatorKind FOperatorKind;
    Variant FValue;
    // The filter value as PrepareValue gives it, valid while the criteria's
    // change count is FPreparedGeneration.
    Variant FPreparedValue;
    UInt64 FPreparedGeneration = 0;
};

class TcxFilterCriteria : public TPersistent {
    K_CLASS(TcxFilterCriteria, TPersistent)
public:
    TcxFilterCriteria();
    ~TcxFilterCriteria() override;
    static void Published(TPublisher& P);

    virtual void Changed();
    virtual void CheckChanges();
    virtual AnsiString GetValueText(const Variant& AValue);
    virtual AnsiString GetDateTimeText(const Variant& AValue);
    virtual void FormatFilterTextValue(TcxFilterCriteriaItem* AItem, const Variant& AValue,
                                       AnsiString& AText);
    virtual AnsiString GetFilterCaption();
    virtual AnsiString BuildFilterText(bool AForDisplay);
    virtual AnsiString GetFilterText();
    virtual Integer GetIDByItemLink(TObject* AItemLink);
    virtual TcxFilterCriteriaItemClass GetItemClass();
    virtual AnsiString BuildItemText(TcxFilterCriteriaItem* AItem, bool AForDisplay);
    virtual AnsiString GetItemFieldText(TcxFilterCriteriaItem* AItem, bool AForDisplay);
    virtual AnsiString GetItemOperatorText(TcxFilterCriteriaItem* AItem, bool AForDisplay);
    virtual AnsiString GetItemValueText(TcxFilterCriteriaItem* AItem, bool AForDisplay);
    virtual TObject* GetItemLinkByID(Integer AID);
    virtual TcxFilterValueList* CreateValueList();
    virtual void PrepareOperators();
    virtual Variant PrepareValue(const Variant& AValue);
    virtual void ReadData(TStream* Stream);
    virtual void DoChanged();
    virtual void WriteData(TStream* Stream);
    virtual void AssignEvents(TPersistent* Source);
    virtual void AssignItems(TcxFilterCriteria* Source);
    virtual TcxFilterCriteriaItem* AddItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                           TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                           const AnsiString& ADisplayValue);
    virtual TcxFilterCriteriaItem* FindItemByItemLink(TObject* AItemLink);
    virtual bool IsEmpty();
    virtual void RestoreDefaults();
    virtual bool IsNullValue(const Variant& AValue);

    void Assign(TPersistent* Source) override;
    void BeginUpdate() { ++FLockCount; }
    void EndUpdate();
    void CancelUpdate();
    void Clear();
    // The criteria with its published settings, as a component stream.
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    void RemoveItemByItemLink(TObject* AItemLink);
    bool HasCriteriaData();
    bool AcceptsRecord(Integer RecordIndex);
    bool IsLocked() const { return FLockCount > 0; }
    // Grows with every change; 0 is never current.
    UInt64 GetChangeGeneration() const { return FChangeGeneration; }

    TcxFilterCriteriaItemList* GetRoot() const { return FRoot; }
    Integer GetMaxValueListCount() const { return FMaxValueListCount; }
    void SetMaxValueListCount(Integer Value) { FMaxValueListCount = Value; }
    TcxFilterCriteriaOptions GetOptions() const { return FOptions; }
    void SetOptions(TcxFilterCriteriaOptions Value);
    char GetPercentWildcard() const { return FPercentWildcard; }
    void SetPercentWildcard(char Value);
    char GetUnderscoreWildcard() const { return FUnderscoreWildcard; }
    void SetUnderscoreWildcard(char Value);
    const AnsiString& GetDateTimeFormat() const { return FDateTimeFormat; }
    void SetDateTimeFormat(const AnsiString& Value);
    bool GetSupportedLike() const { return FSupportedLike; }
    void SetSupportedLike(bool Value) { FSupportedLike = Value; }
    bool GetTranslateBetween() const { return FTranslateBetween; }
    void SetTranslateBetween(bool Value) { FTranslateBetween = Value; }
    bool GetTranslateIn() const { return FTranslateIn; }
    void SetTranslateIn(bool Value) { FTranslateIn = Value; }
    TNotifyEvent OnChanged;

private:
    AnsiString BuildListText(TcxFilterCriteriaItemList* AList, bool AForDisplay);
    void ReadList(TStream* Stream, TcxFilterCriteriaItemList* AList, Integer ACount, Integer ADepth);
    Integer ReadCount(TStream* Stream, Integer AMinItemSize);

    Integer FMaxValueListCount = 0;
    TcxFilterCriteriaOptions FOptions;
    char FPercentWildcard = '%';
    char FUnderscoreWildcard = '_';
    AnsiString FDateTimeFormat;
    bool FSupportedLike = true;
    bool FTranslateBetween = false;
    bool FTranslateIn = false;
    bool FChanged = false;
    UInt64 FChangeGeneration = 1;
    Integer FLockCount = 0;
    TcxFilterCriteriaItemList* FRoot; // owned
};
