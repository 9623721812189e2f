// A data-set controller with items of its own, bound to a memory table.
#pragma once

#include "DataTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDBDataProvider.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

// Items are plain TObject instances owned by the Items vector, and the controller holds raw
// pointers to them. Reports go through OnUpdateControl into Recorder, so tests read them with
// Recorder.TakeLog(). The two overrides that count calls still run the base behaviour.
class TTestDBDataController : public TcxDBDataController {
public:
    TTestDBDataController() : TcxDBDataController(nullptr) {
        // Recorder serves here as a formatter and log: its Record method turns the info into text.
        // The lambda captures this, so a copied controller would still report into the original
        // one.
        OnUpdateControl = [this](TcxUpdateControlInfo* Info) { Recorder.Record(Info); };
    }
    // Members are destroyed before the base class destructor runs, so a report sent from there
    // would reach a dead Recorder. Clearing the handler first prevents that.
    ~TTestDBDataController() override { OnUpdateControl = nullptr; }

    // The at() call throws std::out_of_range for a bad index. A negative index becomes a huge
    // unsigned one and is caught the same way.
    TObject* GetItem(Integer Index) override { return Items.at(static_cast<std::size_t>(Index)).get(); }

    // The object goes into Items before AddItem, so GetItem can already answer for the new index.
    // The new item is the last one, so the first two calls return 0 and 1. The field name comes
    // last because it is set by index.
    Integer AddColumn(const AnsiString& FieldName) {
        Items.push_back(std::make_unique<TObject>());
        AddItem(Items.back().get());
        const Integer Index = GetItemCount() - 1;
        ChangeFieldName(Index, FieldName);
        return Index;
    }

    // The values of one item in row order.
    std::string Column(Integer Item) {
        // Rows are what is shown after sorting, filtering and grouping, so each row is first
        // translated to its record index. With records 10,20,30,40 shown in descending order the
        // result is "40,30,20,10", and a Null gives "?".
        std::string S;
        for (Integer R = 0; R < GetRowCount(); ++R) {
            if (R) S += ",";
            const Variant V = GetValue(GetRowInfo(R).RecordIndex, Item);
            S += VarIsNull(V) ? "?" : VarToStr(V);
        }
        return S;
    }

    // The counter goes up before the base call, so a load that raises is counted too.
    void LoadData() override {
        ++Loads;
        TcxDBDataController::LoadData();
    }
    // Takes the number of loads since the last call.
    int TakeLoads() {
        // Reading resets the counter, so a second call with no load in between returns 0.
        const int N = Loads;
        Loads = 0;
        return N;
    }

    void CheckFocusedRow() override {
        ++FocusChecks;
        TcxDBDataController::CheckFocusedRow();
    }

    // Owns the item objects. Taking an item out of the controller does not shrink this vector, so
    // positions here can differ from item indexes after a removal.
    std::vector<std::unique_ptr<TObject>> Items;
    TTestDataController Recorder;
    int Loads = 0;
    int FocusChecks = 0;
};

// A table of IDX (integer) and NAME (string) with the given rows, open.
struct TTestTable {
    // The field definitions must be there before Open, which builds the table from them. Rows are
    // appended while Source has no data set yet, so nothing bound to Source hears of the filling.
    explicit TTestTable(const std::vector<std::pair<int, const char*>>& Rows) {
        Table.GetFieldDefs()->Add("IDX", ftInteger);
        Table.GetFieldDefs()->Add("NAME", ftString, 20);
        Table.Open();
        for (auto [Idx, Name] : Rows)
            Add(Idx, Name);
        // Appending leaves the cursor on the last row. Going back to the first gives every test
        // the same starting record.
        Table.First();
        Source.SetDataSet(&Table);
    }
    // Also used by tests after a controller is bound: the Post then makes the controller pick up
    // the new record.
    void Add(int Idx, const char* Name) {
        Table.Append();
        Table.FieldByName("IDX")->SetAsInteger(Idx);
        Table.FieldByName("NAME")->SetAsString(Name);
        Table.Post();
    }
    int CurrentIdx() { return Table.FieldByName("IDX")->GetAsInteger(); }
    // Declared before Source, so it is destroyed after it and Source does not outlive its data
    // set.
    TkbmMemTable Table;
    TDataSource Source;
};

// A table of N and "Key Two" (integers) with two lookups into a table of
// names: L on N, L2 on N and "Key Two". Rows (N, Key Two): (1,1), (2,1),
// (2,2); names: (1,1) one, (2,1) two, (2,2) deux.
struct TLookupTables {
    // Names gets its fields from definitions, while Table gets field objects made by hand, because
    // lookup fields need settings that the definitions used here do not carry. All fields are
    // attached before Table opens.
    TLookupTables() {
        Names.GetFieldDefs()->Add("ID", ftInteger);
        Names.GetFieldDefs()->Add("ID2", ftInteger);
        Names.GetFieldDefs()->Add("NAME", ftString, 10);
        Names.Open();
        const std::tuple<int, int, const char*> NameRows[] = {{1, 1, "one"}, {2, 1, "two"}, {2, 2, "deux"}};
        for (auto [Id, Id2, Name] : NameRows) {
            Names.Append();
            Names.FieldByName("ID")->SetAsInteger(Id);
            Names.FieldByName("ID2")->SetAsInteger(Id2);
            Names.FieldByName("NAME")->SetAsString(Name);
            Names.Post();
        }
        AddField(new TIntegerField(&Owner), "N");
        AddField(new TIntegerField(&Owner), "Key Two");
        // L matches on ID alone, and ID 2 occurs twice in Names. The first match wins, so the row
        // (2,2) shows "two" through L but "deux" through L2.
        AddLookup("L", "N", "ID");
        AddLookup("L2", "N;Key Two", "ID;ID2");
        Table.Open();
        for (auto [N, M] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{2, 2}}) {
            Table.Append();
            Table.FieldByName("N")->SetAsInteger(N);
            Table.FieldByName("Key Two")->SetAsInteger(M);
            Table.Post();
        }
        Source.SetDataSet(&Table);
    }
    // Giving the field its data set is the last step, so the table receives a field that already
    // has its name.
    void AddField(TField* F, const char* Name) {
        F->SetFieldName(Name);
        F->SetDataSet(&Table);
    }
    void AddLookup(const char* Name, const char* Keys, const char* LookupKeys) {
        auto* L = new TStringField(&Owner);
        L->SetSize(10);
        L->SetFieldKind(fkLookup);
        L->SetLookupDataSet(&Names);
        // The two key lists are separated by semicolons and pair up by position: "N;Key Two" with
        // "ID;ID2" compares N to ID and Key Two to ID2. They must have the same length.
        L->SetKeyFields(Keys);
        L->SetLookupKeyFields(LookupKeys);
        L->SetLookupResultField("NAME");
        // Attached once the lookup is fully described.
        AddField(L, Name);
    }
    // Passed as the owner of the hand-made fields. Declared first, so it is destroyed after both
    // tables.
    TComponent Owner{nullptr};
    TkbmMemTable Names{nullptr};
    TkbmMemTable Table{nullptr};
    TDataSource Source;
};
