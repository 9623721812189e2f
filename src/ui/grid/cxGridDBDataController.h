// The data controller of a data-set-bound view: the data engine's data-set
// controller with the grid's answers about its view, each item bound to a
// field by name, and scrolling by the data set's record numbers in grid mode.
#pragma once

#include "ui/data/cxDBDataController.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"
#include "ui/grid/cxGridDataController.h"

class TField;

class TcxGridDBDataController : public TcxGridDataControllerAnswers<TcxDBDataController> {
    K_CLASS(TcxGridDBDataController, TcxDBDataController)
public:
    explicit TcxGridDBDataController(TComponent* AOwner);
    static void Published(TPublisher& P);
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }

    // IcxGridDataControllerServices
    void UpdateGridModeBufferCount() override { TcxDBDataController::UpdateGridModeBufferCount(); }
    bool ScrollByRecord(bool AForward) override;
    bool ScrollByPage(bool AForward) override;
    TcxGridItemDataBindingClass GetItemDataBindingClass() override;
    TcxInterfacedPersistentClass GetItemDefaultValuesProviderClass() override;
    bool IsFirstRecordFocused() override;
    bool IsLastRecordFocused() override;
    bool GetStoredFilterValue(const AnsiString& AName, Variant& AValue) override;
    Integer GetScrollPosition() override;
    Integer GetScrollRecordCount() override;
    bool SetStoredFilterValue(const AnsiString& AName, const Variant& AValue) override;
    bool SetScrollPosition(Integer APosition) override;
    // IcxGridOwnedDataController
    void GetFakeComponentLinks(TList* AList) override;

    // Grid mode over a data set that numbers its records, in a view whose
    // records all have one height.
    virtual bool IsDataSetScrolling();

    // The data engine's data-set hooks.
    void DoDataSourceChanged() override;
    void DoInsertOperationChanged() override;
    Integer GetDefaultGridModeBufferCount() override;
    void DoGridModeDataScrolled() override;

    Integer GetLastScrollPosition() const { return FLastScrollPosition; }

private:
    Integer FLastScrollPosition = -1;
};

class TcxGridItemDBDataBinding : public TcxGridItemDataBinding {
    K_CLASS(TcxGridItemDBDataBinding, TcxGridItemDataBinding)
public:
    explicit TcxGridItemDBDataBinding(TcxCustomGridTableItem* AItem) : TcxGridItemDataBinding(AItem) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    void DataChanged() override;
    void GetDefaultCaption(AnsiString& ACaption) override;
    TcxEditRepositoryItem* GetDefaultRepositoryItem() override;
    Integer GetDefaultWidth() override;

    TcxGridDBDataController* GetDBDataController() const;
    AnsiString GetFieldName() const;
    void SetFieldName(const AnsiString& Value);
    // Nil when the name matches no field of an open data set.
    TField* GetField() const;
};

class TcxGridDBDefaultValuesProvider : public TcxCustomDBEditDefaultValuesProvider {
    K_CLASS(TcxGridDBDefaultValuesProvider, TcxCustomDBEditDefaultValuesProvider)
public:
    explicit TcxGridDBDefaultValuesProvider(TPersistent* AOwner) : TcxCustomDBEditDefaultValuesProvider(AOwner) {}
    // A field's own display format never counts: the item's does.
    bool HasDisplayFormat(bool AIsInplace) override;
    TcxGridItemDBDataBinding* GetDataBinding() { return static_cast<TcxGridItemDBDataBinding*>(GetOwner()); }
};
