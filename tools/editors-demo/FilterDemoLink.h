// A filter control's link over a data controller of a memory table: the
// controller's items as items, their identifiers as item links and its
// filter as the criteria. The editors demo filters its table through it and
// the filter tests use it as their view.
#pragma once

#include "platform/rtl/Component.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDataFilter.h"
#include "ui/editors/cxFilterControl.h"

#include <cstdint>
#include <memory>
#include <vector>

// Presents a table's columns to a filter control under identifiers the caller chooses. The link's
// AddColumn records a column, then gives the controller a matching item, so one index serves both
// lists. Index-based calls read the link's list, except the value type, which comes from the
// controller. The controller maps its item objects back to identifiers through GetItemID.
class TFilterDemoDataController : public TcxDBDataController {
public:
    TFilterDemoDataController() : TcxDBDataController(nullptr) {}
    TObject* GetItem(Integer Index) override { return Items.at(static_cast<std::size_t>(Index)).get(); }
    // Searches by address; an unknown item gives -1, so -1 is unusable as a column identifier.
    Integer GetItemID(TObject* AItem) override {
        for (std::size_t I = 0; I < Items.size(); ++I)
            if (Items[I].get() == AItem) return IDs[I];
        return -1;
    }
    void AddColumn(const AnsiString& FieldName, Integer ID) {
        Items.push_back(std::make_unique<TObject>());
        IDs.push_back(ID);
        AddItem(Items.back().get());
        // The new item is the last one, hence count less one.
        ChangeFieldName(GetItemCount() - 1, FieldName);
    }
    std::vector<std::unique_ptr<TObject>> Items;
    std::vector<Integer> IDs;
};

struct TFilterDemoColumn {
    // Only the pointer is kept, so the text must outlive the link.
    const char* FieldName;
    Integer ID;
    TcxCustomEditProperties* Properties; // nil: none
};

class TFilterDemoLink : public TComponent, public IcxFilterControl {
public:
    TFilterDemoLink() : TComponent(nullptr) {}
    // Detaches while the controller and its items still exist; members are destroyed after this
    // body.
    ~TFilterDemoLink() override { Controller.SetDataSource(nullptr); }
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // No counting: releasing an interface never frees the link.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    void ItemCaption(Integer Index, AnsiString& Caption) override { Caption = Columns.at(Index).FieldName; }
    Integer ItemCount() override { return static_cast<Integer>(Columns.size()); }
    TcxFilterCriteria* FilterCriteria() override { return Controller.GetFilter(); }
    TObject* ItemLink(Integer Index) override {
        // The identifier itself becomes the pointer value, 3 giving address 3, so it must never be
        // dereferenced.
        return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Columns.at(Index).ID));
    }
    void ItemFieldName(Integer Index, AnsiString& Name) override { Name = Columns.at(Index).FieldName; }
    TcxCustomEditProperties* ItemProperties(Integer Index) override { return Columns.at(Index).Properties; }
    TcxValueTypeClass ItemValueType(Integer Index) override { return Controller.GetItemValueTypeClass(Index); }

    void AddColumn(const char* FieldName, Integer ID, TcxCustomEditProperties* Properties) {
        Columns.push_back({FieldName, ID, Properties});
        Controller.AddColumn(FieldName, ID);
    }

    TFilterDemoDataController Controller;
    std::vector<TFilterDemoColumn> Columns;
};
