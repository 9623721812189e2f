// The data-set controller over a memory table of N = 10^3, 10^4, 10^5
// records (IDX integer key with an index, NAME 20 characters, GRP one of
// about 100 values): bind and load (beside its floor: every value read once
// by the table's walk); a walk over every record of a
// key-navigated controller; 10 % of the records edited through the
// controller inside one update and outside (outside an update every post
// reloads, or with smart refresh rebuilds the rows, so those stop at 10^4); incremental search of 1-3
// letters; a rebuild that restores ~100 expanded groups.
#include "platform/db/DataSetWalk.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Variant.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDBDataProvider.h"
#include "ui/data/cxDataSearch.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

AnsiString NameOf(int I) {
    static const char* Words[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel"};
    AnsiString S = Words[(static_cast<unsigned>(I) * 2654435761u >> 7) % 8];
    S += std::to_string(I);
    S.resize(20, 'x');
    return S;
}

struct TTable {
    explicit TTable(int N) {
        Table.GetFieldDefs()->Add("IDX", ftInteger);
        Table.GetFieldDefs()->Add("NAME", ftString, 20);
        Table.GetFieldDefs()->Add("GRP", ftInteger);
        Table.GetIndexDefs()->Add("iIDX", "IDX", {});
        Table.Open();
        Table.DisableControls();
        for (int I = 0; I < N; ++I) {
            Table.Append();
            Table.FieldByName("IDX")->SetAsInteger(I);
            Table.FieldByName("NAME")->SetAsString(NameOf(I));
            Table.FieldByName("GRP")->SetAsInteger(
                static_cast<int>((static_cast<unsigned>(I) * 40503u) % 100));
            Table.Post();
        }
        Table.EnableControls();
        Table.First();
        Source.SetDataSet(&Table);
    }
    TkbmMemTable Table;
    TDataSource Source;
};

class TController : public TcxDBDataController {
public:
    explicit TController(TTable& T, bool Bind = true) : TcxDBDataController(nullptr) {
        for (const char* Name : {"IDX", "NAME", "GRP"}) {
            FItems.push_back(std::make_unique<TObject>());
            AddItem(FItems.back().get());
            ChangeFieldName(GetItemCount() - 1, Name);
        }
        SetKeyFieldNames("IDX");
        if (Bind) SetDataSource(&T.Source);
    }
    TObject* GetItem(Integer Index) override { return FItems.at(static_cast<std::size_t>(Index)).get(); }

private:
    std::vector<std::unique_ptr<TObject>> FItems;
};

// One table per size, built once.
TTable& TableOf(int N) {
    static std::vector<std::pair<int, std::unique_ptr<TTable>>> Tables;
    for (auto& [Size, T] : Tables)
        if (Size == N) return *T;
    Tables.emplace_back(N, std::make_unique<TTable>(N));
    return *Tables.back().second;
}

void BM_BindAndLoad(benchmark::State& State) {
    TTable& T = TableOf(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        TController C(T);
        benchmark::DoNotOptimize(C.GetRecordCount());
    }
    State.SetComplexityN(State.range(0));
}

// The floor of binding and loading, a true lower bound: every value of the
// table read once, by the table's walk (the cursor stays) and each field's
// typed read, into arrays of one entry per value kept from run to run,
// which any load of the records into a controller must do.
void BM_BindAndLoadFloor(benchmark::State& State) {
    TTable& T = TableOf(static_cast<int>(State.range(0)));
    auto* Idx = static_cast<TIntegerField*>(T.Table.FieldByName("IDX"));
    auto* Name = static_cast<TStringField*>(T.Table.FieldByName("NAME"));
    auto* Grp = static_cast<TIntegerField*>(T.Table.FieldByName("GRP"));
    const auto N = static_cast<std::size_t>(State.range(0));
    std::vector<Integer> Idxs(N), Grps(N);
    std::vector<AnsiString> Names(N);
    std::size_t Read = 0;
    T.Table.First();
    for (auto _ : State) {
        std::unique_ptr<TDataSetWalk> Walk = static_cast<IDataSetWalkSource&>(T.Table).CreateWalk();
        if (!Walk) {
            State.SkipWithError("no walk");
            return;
        }
        for (Read = 0; Read < N && Walk->Next(); ++Read) {
            Idx->GetValue(Idxs[Read]);
            Name->GetValue(Names[Read]);
            Grp->GetValue(Grps[Read]);
        }
        benchmark::DoNotOptimize(Idxs.data());
        benchmark::DoNotOptimize(Names.data());
        benchmark::DoNotOptimize(Grps.data());
    }
    if (Read != N) State.SkipWithError("wrong record count");
    State.SetComplexityN(State.range(0));
}

void BM_KeyWalk(benchmark::State& State) {
    TTable& T = TableOf(static_cast<int>(State.range(0)));
    TController C(T);
    for (auto _ : State) {
        C.GotoFirst();
        for (Integer I = 1; I < C.GetRowCount(); ++I)
            C.GotoNext();
        benchmark::DoNotOptimize(C.GetFocusedRowIndex());
    }
    State.SetComplexityN(State.range(0));
}

void EditTenPercent(benchmark::State& State, bool InsideUpdate, bool SmartRefresh) {
    const int N = static_cast<int>(State.range(0));
    TTable& T = TableOf(N);
    TController C(T);
    C.GetDataModeController()->SetSmartRefresh(SmartRefresh);
    int Round = 0;
    for (auto _ : State) {
        ++Round;
        if (InsideUpdate) C.BeginUpdate();
        for (int I = 0; I < N; I += 10) {
            C.ChangeFocusedRowIndex(I);
            C.SetEditValue(1, Variant(NameOf(I + Round)), 0);
            C.Post();
        }
        if (InsideUpdate) C.EndUpdate();
    }
    State.SetComplexityN(State.range(0));
}

void BM_EditInsideUpdate(benchmark::State& State) {
    EditTenPercent(State, true, false);
}
void BM_EditOutsideUpdate(benchmark::State& State) {
    EditTenPercent(State, false, false);
}
void BM_EditSmartRefreshInsideUpdate(benchmark::State& State) {
    EditTenPercent(State, true, true);
}
void BM_EditSmartRefreshOutsideUpdate(benchmark::State& State) {
    EditTenPercent(State, false, true);
}

void BM_IncrementalSearch(benchmark::State& State) {
    TTable& T = TableOf(static_cast<int>(State.range(0)));
    TController C(T);
    C.ChangeFocusedRowIndex(0);
    for (auto _ : State) {
        TcxDataControllerSearch* S = C.GetSearch();
        benchmark::DoNotOptimize(S->Locate(1, "H"));
        benchmark::DoNotOptimize(S->Locate(1, "Ho"));
        benchmark::DoNotOptimize(S->Locate(1, "Hot"));
        benchmark::DoNotOptimize(S->Locate(1, "zzz"));
        S->Cancel();
    }
    State.SetComplexityN(State.range(0));
}

void BM_RestoreExpandedGroups(benchmark::State& State) {
    TTable& T = TableOf(static_cast<int>(State.range(0)));
    TController C(T);
    C.ChangeGroupIndex(2, 0);
    for (Integer R = C.GetRowCount() - 1; R >= 0; --R)
        C.ChangeExpanding(R, true, false);
    for (auto _ : State) {
        // A reload: every record marked, the ~100 groups found again.
        C.ReloadData();
        benchmark::DoNotOptimize(C.GetRowCount());
    }
    State.SetComplexityN(State.range(0));
}

} // namespace

BENCHMARK(BM_BindAndLoad)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindAndLoadFloor)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyWalk)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditInsideUpdate)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_EditOutsideUpdate)
    ->RangeMultiplier(10)
    ->Range(1000, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_EditSmartRefreshInsideUpdate)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_EditSmartRefreshOutsideUpdate)
    ->RangeMultiplier(10)
    ->Range(1000, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_IncrementalSearch)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreExpandedGroups)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
