// The cross-tab engine's Build over a memory table of N records (two row
// levels with subtotals on the outer one, one column level, two cell fields)
// beside the floor: a std::map pivot of the same data cells, reading the same
// field values from the same table, without totals or headers.
#include "report/objects/frCross.h"

#include "storage/memtable/MemTable.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

std::unique_ptr<TkbmMemTable> MakeTable(Integer Records) {
    auto Table = std::make_unique<TkbmMemTable>(nullptr);
    Table->GetFieldDefs()->Add("REGION", ftString, 20);
    Table->GetFieldDefs()->Add("CITY", ftInteger);
    Table->GetFieldDefs()->Add("MONTH", ftInteger);
    Table->GetFieldDefs()->Add("AMOUNT", ftFloat);
    Table->GetFieldDefs()->Add("QTY", ftInteger);
    Table->Open();
    TField* Region = Table->FieldByName("REGION");
    TField* City = Table->FieldByName("CITY");
    TField* Month = Table->FieldByName("MONTH");
    TField* Amount = Table->FieldByName("AMOUNT");
    TField* Qty = Table->FieldByName("QTY");
    // 20 regions x 50 cities x 12 months: the key space fills at 10^4.
    for (Integer I = 0; I < Records; ++I) {
        Table->Append();
        Region->SetAsString("Region " + std::to_string(I % 20));
        City->SetAsInteger((I / 20) % 50);
        Month->SetAsInteger(1 + (I * 7) % 12);
        Amount->SetAsFloat((I % 97) * 1.25);
        Qty->SetAsInteger(I % 13);
        Table->Post();
    }
    return Table;
}

void BM_CrossBuild(benchmark::State& State) {
    auto Table = MakeTable(static_cast<Integer>(State.range(0)));
    for (auto _ : State) {
        TfrCross Cross(Table.get(), "AMOUNT+;QTY+max;", "MONTH;", "REGION+;CITY;");
        Cross.Build();
        benchmark::DoNotOptimize(Cross.RowCount());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_MapPivotFloor(benchmark::State& State) {
    auto Table = MakeTable(static_cast<Integer>(State.range(0)));
    TField* Region = Table->FieldByName("REGION");
    TField* City = Table->FieldByName("CITY");
    TField* Month = Table->FieldByName("MONTH");
    TField* Amount = Table->FieldByName("AMOUNT");
    TField* Qty = Table->FieldByName("QTY");
    for (auto _ : State) {
        std::map<std::tuple<std::string, Integer, Integer>, std::pair<double, Integer>> Cells;
        for (Table->First(); !Table->GetEof(); Table->Next()) {
            auto& C = Cells[{Region->GetAsString(), City->GetAsInteger(), Month->GetAsInteger()}];
            C.first += Amount->GetAsFloat();
            C.second = std::max(C.second, Qty->GetAsInteger());
        }
        benchmark::DoNotOptimize(Cells.size());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

} // namespace

BENCHMARK(BM_CrossBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPivotFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
