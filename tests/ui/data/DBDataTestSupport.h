// A data-set controller with items of its own, bound to a memory table.
#pragma once

#include "DataTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDBDataProvider.h"

#include <memory>
#include <string>
#include <vector>

class TTestDBDataController : public TcxDBDataController {
public:
    TTestDBDataController() : TcxDBDataController(nullptr) {
        OnUpdateControl = [this](TcxUpdateControlInfo* Info) { Recorder.Record(Info); };
    }
    ~TTestDBDataController() override { OnUpdateControl = nullptr; }

    TObject* GetItem(Integer Index) override { return Items.at(static_cast<std::size_t>(Index)).get(); }

    Integer AddColumn(const AnsiString& FieldName) {
        Items.push_back(std::make_unique<TObject>());
        AddItem(Items.back().get());
        const Integer Index = GetItemCount() - 1;
        ChangeFieldName(Index, FieldName);
        return Index;
    }

    // The values of one item in row order.
    std::string Column(Integer Item) {
        std::string S;
        for (Integer R = 0; R < GetRowCount(); ++R) {
            if (R) S += ",";
            const Variant V = GetValue(GetRowInfo(R).RecordIndex, Item);
            S += VarIsNull(V) ? "?" : VarToStr(V);
        }
        return S;
    }

    void LoadData() override {
        ++Loads;
        TcxDBDataController::LoadData();
    }
    // Takes the number of loads since the last call.
    int TakeLoads() {
        const int N = Loads;
        Loads = 0;
        return N;
    }

    std::vector<std::unique_ptr<TObject>> Items;
    TTestDataController Recorder;
    int Loads = 0;
};

// A table of IDX (integer) and NAME (string) with the given rows, open.
struct TTestTable {
    explicit TTestTable(const std::vector<std::pair<int, const char*>>& Rows) {
        Table.GetFieldDefs()->Add("IDX", ftInteger);
        Table.GetFieldDefs()->Add("NAME", ftString, 20);
        Table.Open();
        for (auto [Idx, Name] : Rows)
            Add(Idx, Name);
        Table.First();
        Source.SetDataSet(&Table);
    }
    void Add(int Idx, const char* Name) {
        Table.Append();
        Table.FieldByName("IDX")->SetAsInteger(Idx);
        Table.FieldByName("NAME")->SetAsString(Name);
        Table.Post();
    }
    int CurrentIdx() { return Table.FieldByName("IDX")->GetAsInteger(); }
    TkbmMemTable Table;
    TDataSource Source;
};
