// The entries behind a column's filter drop-down: special entries first, then
// the distinct values in order, at most the criteria's MaxValueListCount
// entries in all (0: no limit).
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <vector>

class TcxFilterCriteria;
class TcxFilterCriteriaItem;

enum TcxFilterValueItemKind : Byte {
    fviAll,
    fviCustom,
    fviBlanks,
    fviNonBlanks,
    fviUser,
    fviValue,
    fviMRU,
    fviMRUSeparator
};

struct TcxFilterValueItem {
    TcxFilterValueItemKind Kind;
    Variant Value;
    AnsiString DisplayText;
};

class TcxFilterValueList : public TObject {
    K_CLASS(TcxFilterValueList, TObject)
public:
    explicit TcxFilterValueList(TcxFilterCriteria* ACriteria) : FCriteria(ACriteria) {}
    ~TcxFilterValueList() override = default;

    // <0, 0 or >0: the entry at AIndex against the value.
    virtual int Compare(Integer AIndex, const Variant& AValue, const AnsiString& ADisplayText);
    virtual void Add(TcxFilterValueItemKind AKind, const Variant& AValue, const AnsiString& ADisplayText,
                     bool AIsUnsorted = false);
    virtual void Clear() { FItems.clear(); }
    // The same as Add (fviValue, ...) for each entry in order, in
    // O(n log n) when the list has no values and no limit yet.
    void AddValues(std::vector<TcxFilterValueItem>& AEntries);
    // True with the index of an equal entry; false with the insertion position.
    virtual bool Find(const Variant& AValue, const AnsiString& ADisplayText, Integer& AIndex);
    virtual Integer GetIndexByCriteriaItem(TcxFilterCriteriaItem* AItem);

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TcxFilterValueItem& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    Integer IndexOfKind(TcxFilterValueItemKind AKind) const;
    Integer FirstValueIndex() const;
    Integer MaxCount() const;
    TcxFilterCriteria* GetCriteria() const { return FCriteria; }
    bool GetSortByDisplayText() const { return FSortByDisplayText; }
    void SetSortByDisplayText(bool Value) { FSortByDisplayText = Value; }

private:
    // The comparison of Compare on two entries' prepared keys.
    int CompareKeys(const Variant& AKey1, const Variant& AKey2) const;
    Variant KeyOf(const Variant& AValue, const AnsiString& AText) const;
    void Insert(Integer AIndex, TcxFilterValueItemKind AKind, const Variant& AValue, const AnsiString& AText);
    TcxFilterCriteria* FCriteria;
    std::vector<TcxFilterValueItem> FItems;
    bool FSortByDisplayText = false;
};
