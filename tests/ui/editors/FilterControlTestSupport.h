// A filter control's link for tests: a component over a data controller of a
// memory table, its fields as items (IDX integer, NAME string, QTY integer),
// their identifiers as item links and the controller's filter as the
// criteria. Item identifiers are 11, 12, 13: a view that lacks one is made
// by leaving an item out.
#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Component.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataFilter.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxFilterControl.h"
#include "ui/editors/cxSpinEdit.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TTestFilterDataController : public TcxDBDataController {
public:
    TTestFilterDataController() : TcxDBDataController(nullptr) {}
    TObject* GetItem(Integer Index) override { return Items.at(static_cast<std::size_t>(Index)).get(); }
    Integer GetItemID(TObject* AItem) override {
        for (std::size_t I = 0; I < Items.size(); ++I)
            if (Items[I].get() == AItem) return IDs[I];
        return -1;
    }
    void AddColumn(const AnsiString& FieldName, Integer ID) {
        Items.push_back(std::make_unique<TObject>());
        IDs.push_back(ID);
        AddItem(Items.back().get());
        ChangeFieldName(GetItemCount() - 1, FieldName);
    }
    std::vector<std::unique_ptr<TObject>> Items;
    std::vector<Integer> IDs;
};

struct TTestFilterColumn {
    const char* FieldName;
    Integer ID;
    TcxCustomEditProperties* Properties; // nil: none
};

class TTestFilterLink : public TComponent, public IcxFilterControl {
public:
    TTestFilterLink() : TComponent(nullptr) {}
    ~TTestFilterLink() override { Controller.SetDataSource(nullptr); }
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    void ItemCaption(Integer Index, AnsiString& Caption) override { Caption = Columns.at(Index).FieldName; }
    Integer ItemCount() override { return static_cast<Integer>(Columns.size()); }
    TcxFilterCriteria* FilterCriteria() override { return Controller.GetFilter(); }
    TObject* ItemLink(Integer Index) override {
        return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Columns.at(Index).ID));
    }
    void ItemFieldName(Integer Index, AnsiString& Name) override { Name = Columns.at(Index).FieldName; }
    TcxCustomEditProperties* ItemProperties(Integer Index) override { return Columns.at(Index).Properties; }
    TcxValueTypeClass ItemValueType(Integer Index) override {
        return Controller.GetItemValueTypeClass(Index);
    }

    void AddColumn(const char* FieldName, Integer ID, TcxCustomEditProperties* Properties) {
        Columns.push_back({FieldName, ID, Properties});
        Controller.AddColumn(FieldName, ID);
    }

    TTestFilterDataController Controller;
    std::vector<TTestFilterColumn> Columns;
};

// A table of IDX, NAME, QTY with a link over it.
struct TFilterFixtureData {
    struct TRow {
        int Idx;
        const char* Name; // nil: Null
        int Qty;
    };
    explicit TFilterFixtureData(const std::vector<TRow>& Rows, bool WithQty = true) {
        Table.GetFieldDefs()->Add("IDX", ftInteger);
        Table.GetFieldDefs()->Add("NAME", ftString, 20);
        Table.GetFieldDefs()->Add("QTY", ftInteger);
        Table.Open();
        for (const TRow& R : Rows) {
            Table.Append();
            Table.FieldByName("IDX")->SetAsInteger(R.Idx);
            if (R.Name) Table.FieldByName("NAME")->SetAsString(R.Name);
            Table.FieldByName("QTY")->SetAsInteger(R.Qty);
            Table.Post();
        }
        Table.First();
        Source.SetDataSet(&Table);
        Link.AddColumn("IDX", 11, &IdxProperties);
        Link.AddColumn("NAME", 12, &NameProperties);
        if (WithQty) Link.AddColumn("QTY", 13, &QtyProperties);
        Link.Controller.SetDataSource(&Source);
    }

    // The IDX values of the records the controller keeps.
    std::set<int> KeptByController() {
        std::set<int> S;
        for (Integer R = 0; R < Link.Controller.GetRowCount(); ++R)
            S.insert(Link.Controller.GetValue(Link.Controller.GetRowInfo(R).RecordIndex, 0).AsInteger());
        return S;
    }
    // The IDX values the table keeps under a filter expression.
    std::set<int> KeptByTable(const AnsiString& Expression) {
        std::set<int> S;
        Table.SetFilter(Expression);
        Table.SetFiltered(!Expression.empty());
        for (Table.First(); !Table.GetEof(); Table.Next())
            S.insert(Table.FieldByName("IDX")->GetAsInteger());
        Table.SetFiltered(false);
        return S;
    }

    TkbmMemTable Table{nullptr};
    TDataSource Source;
    TcxSpinEditProperties IdxProperties;
    TcxTextEditProperties NameProperties;
    TcxSpinEditProperties QtyProperties;
    TTestFilterLink Link;
};
