// The table view the program places on its forms: columns bound to the
// fields of a data source's data set by name, default captions, widths and
// editors taken from the fields, and summaries that name their column.
#pragma once

#include "ui/grid/cxGridDBDataController.h"
#include "ui/grid/cxGridTableView.h"

class TcxGridDBColumn : public TcxGridColumn {
    K_CLASS(TcxGridDBColumn, TcxGridColumn)
public:
    explicit TcxGridDBColumn(TComponent* AOwner = nullptr) : TcxGridColumn(AOwner) {}
    static void Published(TPublisher& P);

    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;

    TcxGridItemDBDataBinding* GetDataBinding() const;
    // Takes the given binding's field name and value type.
    void SetDataBinding(TcxGridItemDBDataBinding* Value);
};

class TcxGridDBTableSummaryItem : public TcxDBDataSummaryItem, public IcxLayoutStorable {
    K_CLASS(TcxGridDBTableSummaryItem, TcxDBDataSummaryItem)
public:
    explicit TcxGridDBTableSummaryItem(TCollection* Collection = nullptr) : TcxDBDataSummaryItem(Collection) {}
    static void Published(TPublisher& P);
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void GetStoredObjectName(AnsiString& AObjectName) override;
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    TcxGridDBColumn* GetColumn() const;
    void SetColumn(TcxGridDBColumn* Value);
    TcxGridTableView* GetGridView() const;
};

class TcxGridDBTableView : public TcxGridTableView {
    K_CLASS(TcxGridDBTableView, TcxGridTableView)
public:
    explicit TcxGridDBTableView(TComponent* AOwner = nullptr) : TcxGridTableView(AOwner) {}
    static void Published(TPublisher& P);

    const TComponentMeta* GetItemClass() override;
    TcxCustomDataControllerClass GetDataControllerClass() override;
    TCollectionItemClass GetSummaryItemClass() override;

    TcxGridDBColumn* GetColumn(Integer AIndex) const;
    TcxGridDBDataController* GetDataController() const;
    // Takes the given controller's settings.
    void SetDataController(TcxGridDBDataController* Value);
};
