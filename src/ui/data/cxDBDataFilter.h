// The filter criteria of a data-set controller. Besides dropping rows in the
// row engine it can hand its expression to the data set (AutoDataSetFilter:
// the data set filters, the controller keeps every record it reads) or to
// the application (OnBeforeChange). Expressions name data-set fields by
// their filter names; a query data set writes null tests with "IS".
//
// Setting the data set's filter options touches only the case-insensitive
// option: the others stay as the application left them.
#pragma once

#include "platform/rtl/TypInfo.h"
#include "ui/data/cxDataFilter.h"

class TDataSet;
class TcxDBDataController;

using TcxDBDataFilterBeforeChangeEvent =
    TMethodPtr<void(TObject* Sender, TDataSet* ADataSet, const AnsiString& AFilterText)>;
using TcxDBDataFilterFormatFilterTextValueEvent =
    TMethodPtr<void(TObject* Sender, const Variant& AValue, AnsiString& ADisplayValue)>;

class TcxDBDataFilterCriteriaItem : public TcxDataFilterCriteriaItem {
    K_CLASS(TcxDBDataFilterCriteriaItem, TcxDataFilterCriteriaItem)
public:
    // The base built its operator before this class existed: the data set's
    // adapter gets its say now.
    TcxDBDataFilterCriteriaItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                const AnsiString& ADisplayValue)
        : TcxDataFilterCriteriaItem(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue) {
        RecreateOperator();
    }
    TcxFilterOperatorClass GetFilterOperatorClass() override;
};

class TcxDBDataFilterCriteria : public TcxDataFilterCriteria {
    K_CLASS(TcxDBDataFilterCriteria, TcxDataFilterCriteria)
public:
    explicit TcxDBDataFilterCriteria(TcxDBDataController* ADataController);
    ~TcxDBDataFilterCriteria() override;
    static void Published(TPublisher& P);

    TcxFilterCriteriaItemClass GetItemClass() override;
    void DoChanged() override;
    bool IsFiltering() override;
    void FormatFilterTextValue(TcxFilterCriteriaItem* AItem, const Variant& AValue,
                               AnsiString& AText) override;
    void Assign(TPersistent* Source) override;
    void AssignEvents(TPersistent* Source) override;
    void RestoreDefaults() override;

    bool GetAutoDataSetFilter() const { return FAutoDataSetFilter; }
    void SetAutoDataSetFilter(bool Value);
    bool GetIgnoreOrigin() const { return FIgnoreOrigin; }
    void SetIgnoreOrigin(bool Value);
    TcxDBDataController* GetDBDataController() const;
    // AutoDataSetFilter on and the provider not under smart refresh.
    bool IsDataSetFiltering();

    TcxDBDataFilterBeforeChangeEvent OnBeforeChange;
    TcxDBDataFilterFormatFilterTextValueEvent OnFormatFilterTextValue;

private:
    void ApplyDataSetFilter(TDataSet* ADataSet);

    bool FAutoDataSetFilter = false;
    bool FIgnoreOrigin = true;
    bool FDestroying = false;
};
