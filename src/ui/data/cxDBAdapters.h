// Behaviour chosen per data-set class: a registry maps a data-set class to
// an adapter object. Two registries are in use: filter operators (query data
// sets write null tests with "IS") and detail positioning (locating in an
// ordered detail data set, or re-opening a parameterised query).
#pragma once

#include "platform/rtl/Object.h"
#include "ui/data/cxFilterOperators.h"

#include <vector>

class TDataSet;
class Variant;
class TcxDBAdapterItem;
class TcxFilterCriteriaItem;

using TcxDBAdapterItemClass = TcxDBAdapterItem* (*)(TClass ADataSetClass);

class TcxDBAdapterItem : public TObject {
    K_CLASS(TcxDBAdapterItem, TObject)
public:
    explicit TcxDBAdapterItem(TClass ADataSetClass) : FDataSetClass(ADataSetClass) {}
    TClass GetDataSetClass() const { return FDataSetClass; }
    TcxDBAdapterItemClass GetAdapterClass() const { return FAdapterClass; }

private:
    friend class TcxDBAdapterList;
    TClass FDataSetClass;
    TcxDBAdapterItemClass FAdapterClass = nullptr;
};

// The adapter class of T: creates a T for a data-set class.
template <class T> TcxDBAdapterItemClass cxDBAdapterClass() {
    return [](TClass ADataSetClass) -> TcxDBAdapterItem* { return new T(ADataSetClass); };
}

class TcxDBAdapterList : public TObject {
    K_CLASS(TcxDBAdapterList, TObject)
public:
    ~TcxDBAdapterList() override;
    // Searched from the last item: the first for the class or an ancestor.
    // An item for a descendant leaves its index in AIndex while the search
    // goes on.
    virtual bool FindAdapter(TClass ADataSetClass, Integer& AIndex);
    // More specific classes go later, so they are found first.
    virtual void RegisterAdapter(TClass ADataSetClass, TcxDBAdapterItemClass AAdapterClass);
    virtual void UnregisterAdapter(TClass ADataSetClass, TcxDBAdapterItemClass AAdapterClass);
    void Clear();
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxDBAdapterItem* Items(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    // The adapter for the data set's class; nil for none.
    TcxDBAdapterItem* FindFor(TDataSet* ADataSet);

private:
    std::vector<TcxDBAdapterItem*> FItems; // owned
};

class TcxDBFilterOperatorAdapter : public TcxDBAdapterItem {
    K_CLASS(TcxDBFilterOperatorAdapter, TcxDBAdapterItem)
public:
    using TcxDBAdapterItem::TcxDBAdapterItem;
    // A query data set tests for null with "IS" and "IS NOT".
    virtual void PrepareOperatorClass(TcxFilterCriteriaItem* ASender, TDataSet* ADataSet,
                                      TcxFilterOperatorClass& AOperatorClass);
};

class TcxDBProviderDetailFilterAdapter : public TcxDBAdapterItem {
    K_CLASS(TcxDBProviderDetailFilterAdapter, TcxDBAdapterItem)
public:
    using TcxDBAdapterItem::TcxDBAdapterItem;
    // Whether the data set's published Params hold the values.
    virtual bool IsCurrentQuery(TDataSet* ADataSet, const AnsiString& AParamNames, const Variant& AValues);
    virtual void SetQueryParams(TDataSet* ADataSet, const AnsiString& AParamNames, const Variant& AValues,
                                bool& AReopened);
    virtual void DetailFirst(TDataSet* ADataSet, const AnsiString& AKeyFieldNames, const Variant& AValues,
                             bool AInSQLMode, bool& AReopened);
};

// The two registries; TDataSet is registered in both.
TcxDBAdapterList* cxGetFilterOperatorAdapters();
TcxDBAdapterList* cxGetDetailFilterAdapters();

// A null test written with "IS" / "IS NOT".
class TcxFilterSQLNullOperator : public TcxFilterNullOperator {
    K_CLASS(TcxFilterSQLNullOperator, TcxFilterNullOperator)
public:
    using TcxFilterNullOperator::TcxFilterNullOperator;
    AnsiString GetOperatorText() override { return "IS"; }
};

class TcxFilterSQLNotNullOperator : public TcxFilterNotNullOperator {
    K_CLASS(TcxFilterSQLNotNullOperator, TcxFilterNotNullOperator)
public:
    using TcxFilterNotNullOperator::TcxFilterNotNullOperator;
    AnsiString GetOperatorText() override { return "IS NOT"; }
};
