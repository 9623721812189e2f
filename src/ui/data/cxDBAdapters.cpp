/*
 * Picks an adapter object by data-set class and carries out what the two kinds of adapter do. A
 * list is kept so that a search from its end meets a descendant's adapter before its ancestor's,
 * and registration finds the insertion place with the same search. One kind swaps null-test
 * operators for the "IS" forms on query data sets. The other brings a detail data set to its
 * master's values, by locating or by setting parameters and opening it again.
 */
#include "ui/data/cxDBAdapters.h"

#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDBDataUtils.h"
#include "ui/data/cxFilter.h"
#include "ui/data/cxVariants.h"

#include <memory>

// --- registry ------------------------------------------------------------------

TcxDBAdapterList::~TcxDBAdapterList() {
    Clear();
}

void TcxDBAdapterList::Clear() {
    for (TcxDBAdapterItem* Item : FItems)
        delete Item;
    // The list owns its items, so they are deleted first and the dangling pointers dropped
    // afterwards.
    FItems.clear();
}

// On a false return AIndex may still have changed: it holds the lowest position of a descendant's
// item, or the caller's value if there is none. RegisterAdapter needs that, so it passes -1 in.
bool TcxDBAdapterList::FindAdapter(TClass ADataSetClass, Integer& AIndex) {
    for (Integer I = GetCount() - 1; I >= 0; --I) {
        TClass C = Items(I)->GetDataSetClass();
        if (ADataSetClass->InheritsFrom(C)) {
            AIndex = I;
            return true;
        }
        if (C->InheritsFrom(ADataSetClass)) AIndex = I;
    }
    return false;
}

void TcxDBAdapterList::RegisterAdapter(TClass ADataSetClass, TcxDBAdapterItemClass AAdapterClass) {
    Integer Index = -1;
    const bool Found = FindAdapter(ADataSetClass, Index);
    TcxDBAdapterItem* Item = AAdapterClass(ADataSetClass);
    Item->FAdapterClass = AAdapterClass;
    // The new item goes after the class or ancestor found, else before the first descendant, else
    // at the end. With only TDataSet at 0, a descendant goes to 1. With only a descendant at 0,
    // TDataSet registered later goes to 0 and the descendant moves to 1.
    std::size_t Position = FItems.size();
    if (Found)
        Position = static_cast<std::size_t>(Index) + 1;
    else if (Index >= 0)
        Position = static_cast<std::size_t>(Index);
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(Position), Item);
}

void TcxDBAdapterList::UnregisterAdapter(TClass ADataSetClass, TcxDBAdapterItemClass AAdapterClass) {
    // Going backwards keeps the positions still to be visited unchanged by an erase. Both the
    // class and the factory must match exactly, so adapters of descendants stay.
    for (Integer I = GetCount() - 1; I >= 0; --I) {
        TcxDBAdapterItem* Item = Items(I);
        if (Item->GetDataSetClass() == ADataSetClass && Item->GetAdapterClass() == AAdapterClass) {
            FItems.erase(FItems.begin() + I);
            delete Item;
        }
    }
}

TcxDBAdapterItem* TcxDBAdapterList::FindFor(TDataSet* ADataSet) {
    if (!ADataSet) return nullptr;
    Integer Index = -1;
    return FindAdapter(ADataSet->ClassType(), Index) ? Items(Index) : nullptr;
}

TcxDBAdapterList* cxGetFilterOperatorAdapters() {
    // The list is built on the first call and kept until the program ends. The TDataSet entry
    // answers for data sets that have no more specific adapter.
    static const std::unique_ptr<TcxDBAdapterList> List = [] {
        auto L = std::make_unique<TcxDBAdapterList>();
        L->RegisterAdapter(TDataSet::ClassRef(), cxDBAdapterClass<TcxDBFilterOperatorAdapter>());
        return L;
    }();
    return List.get();
}

TcxDBAdapterList* cxGetDetailFilterAdapters() {
    static const std::unique_ptr<TcxDBAdapterList> List = [] {
        auto L = std::make_unique<TcxDBAdapterList>();
        L->RegisterAdapter(TDataSet::ClassRef(), cxDBAdapterClass<TcxDBProviderDetailFilterAdapter>());
        return L;
    }();
    return List.get();
}

// --- filter operators ------------------------------------------------------------

namespace {

TcxFilterOperator* CreateSQLNullOperator(TcxFilterCriteriaItem* AItem) {
    return new TcxFilterSQLNullOperator(AItem);
}

TcxFilterOperator* CreateSQLNotNullOperator(TcxFilterCriteriaItem* AItem) {
    return new TcxFilterSQLNotNullOperator(AItem);
}

} // namespace

void TcxDBFilterOperatorAdapter::PrepareOperatorClass(TcxFilterCriteriaItem* ASender, TDataSet* ADataSet,
                                                      TcxFilterOperatorClass& AOperatorClass) {
    if (!ADataSet || !AOperatorClass) return;
    // The class name decides: one like TQuery passes, whatever its letter case, while TTable keeps
    // the operator class it came with.
    if (AnsiUpperCase(ADataSet->ClassName()).find("QUERY") == AnsiString::npos) return;
    // The operator classes are factories: one probe tells the family.
    std::unique_ptr<TcxFilterOperator> Probe(AOperatorClass(ASender));
    if (dynamic_cast<TcxFilterNotNullOperator*>(Probe.get()))
        AOperatorClass = &CreateSQLNotNullOperator;
    else if (dynamic_cast<TcxFilterNullOperator*>(Probe.get()))
        AOperatorClass = &CreateSQLNullOperator;
}

// --- detail positioning ----------------------------------------------------------

namespace {

TParams* PublishedParams(TDataSet* ADataSet) {
    if (!ADataSet) return nullptr;
    // Params is looked up as a published property, so data-set classes that share no ancestor with
    // parameters can be handled alike. A missing property gives null.
    PPropInfo Info = GetPropInfo(ADataSet, "Params", {tkClass});
    if (!Info) return nullptr;
    return dynamic_cast<TParams*>(GetObjectProp(ADataSet, Info));
}

Variant ParamValues(TParams* AParams, const AnsiString& ANames) {
    std::vector<AnsiString> Names;
    SplitFieldNames(ANames, Names);
    // One name gives the bare value and several give an array in name order, which is the form
    // AValues must have to compare equal.
    if (Names.size() == 1) return AParams->GetParamValues(Names[0]);
    std::vector<Variant> Values;
    for (const AnsiString& N : Names)
        Values.push_back(AParams->GetParamValues(N));
    return VarArrayOf(Values);
}

} // namespace

bool TcxDBProviderDetailFilterAdapter::IsCurrentQuery(TDataSet* ADataSet, const AnsiString& AParamNames,
                                                      const Variant& AValues) {
    TParams* Params = PublishedParams(ADataSet);
    return Params && VariantsEqual(ParamValues(Params, AParamNames), AValues);
}

void TcxDBProviderDetailFilterAdapter::SetQueryParams(TDataSet* ADataSet, const AnsiString& AParamNames,
                                                      const Variant& AValues, bool& AReopened) {
    AReopened = false;
    TParams* Params = PublishedParams(ADataSet);
    if (!Params) return;
    // The query already holds these values, so going to the first record is enough, and AReopened
    // stays false.
    if (VariantsEqual(ParamValues(Params, AParamNames), AValues)) {
        ADataSet->First();
        return;
    }
    ADataSet->DisableControls();
    // The guard turns the controls on again even when closing or opening throws.
    ScopeGuard Enable([ADataSet] { ADataSet->EnableControls(); });
    ADataSet->Close();
    std::vector<AnsiString> Names;
    SplitFieldNames(AParamNames, Names);
    if (Names.size() == 1) {
        Params->SetParamValues(Names[0], AValues);
    } else {
        // The array may start at any bound: with bounds 1 to 2, the first name takes element 1 and
        // the second element 2.
        const Integer Low = VarIsArray(AValues) ? VarArrayLowBound(AValues, 1) : 0;
        for (std::size_t I = 0; I < Names.size(); ++I)
            Params->SetParamValues(Names[I], AValues[Low + static_cast<Integer>(I)]);
    }
    // The data set was closed before the parameters changed, so this open runs with the new
    // values. The flag is set after it and so stays false if opening fails.
    ADataSet->Open();
    AReopened = true;
}

void TcxDBProviderDetailFilterAdapter::DetailFirst(TDataSet* ADataSet, const AnsiString& AKeyFieldNames,
                                                   const Variant& AValues, bool AInSQLMode, bool& AReopened) {
    // Locating leaves the data set open, so only SQL mode can turn this to true.
    AReopened = false;
    if (AInSQLMode)
        SetQueryParams(ADataSet, AKeyFieldNames, AValues, AReopened);
    else
        ADataSet->Locate(AKeyFieldNames, AValues, {});
}
