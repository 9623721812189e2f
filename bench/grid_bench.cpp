// A data change of a table view of 10^3, 10^4 and 10^5 records: the view
// data refresh and the view info cache resize it runs, with no record
// object made (checked after every run), beside
//   - assigning a list of N empty entries: the floor, a true lower bound
//     of a refresh that keeps one entry per row.
//
// The grid's change queue at EndUpdate: 10^2 and 10^3 queued record
// changes over a screen of 20 rows by 5 columns (100 distinct cells, so the
// larger queue repeats each ten times), beside
//   - the pairwise compaction written plainly (every change compared with
//     every earlier survivor, then with every later one): the peer, and
//   - queuing and freeing the same changes with no compaction: the floor,
//     a true lower bound (every change is made, queued and freed).
#include "platform/vcl/Forms.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridRows.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct TApp {
    TApp() { InitApplication(); }
    ~TApp() { DoneApplication(); }
};

// A change of one cell of one record, as the data binding queues them.
class TCellChange : public TcxCustomGridViewChange {
    K_CLASS(TCellChange, TcxCustomGridViewChange)
public:
    TCellChange(TcxCustomGridView* AView, int ARecord, int AItem)
        : TcxCustomGridViewChange(AView), Record(ARecord), Item(AItem) {}
    void Execute() override { benchmark::DoNotOptimize(Record + Item); }
    bool IsCoveredBy(TcxCustomGridChange* ALater) override {
        return (Is<TcxGridLayoutChange>(ALater) || Is<TcxGridSizeChange>(ALater) || Is<TcxGridDataChange>(ALater)) &&
               GetGridView() && static_cast<TcxCustomGridViewChange*>(ALater)->GetGridView() == GetGridView();
    }
    bool SameAs(TcxCustomGridChange* AChange) override {
        if (!TcxCustomGridViewChange::SameAs(AChange)) return false;
        auto* C = static_cast<TCellChange*>(AChange);
        return C->Record == Record && C->Item == Item;
    }
    std::size_t GetMergeKey() override {
        return (TcxCustomGridViewChange::GetMergeKey() * 31 + static_cast<std::size_t>(Record)) * 31 +
               static_cast<std::size_t>(Item);
    }
    bool CanCoverOthers() override { return false; }
    int Record, Item;
};

TcxCustomGridView* const ViewKey = reinterpret_cast<TcxCustomGridView*>(0x1000);

std::vector<TcxCustomGridChange*> MakeChanges(int N) {
    std::vector<TcxCustomGridChange*> Changes;
    for (int I = 0; I < N; ++I) Changes.push_back(new TCellChange(ViewKey, I % 20, (I / 20) % 5));
    return Changes;
}

void GridEndUpdate(benchmark::State& State) {
    TApp App;
    auto* Grid = cxCreateGridComponent<TcxGrid>(nullptr);
    for (auto _ : State) {
        Grid->BeginUpdate();
        for (TcxCustomGridChange* C : MakeChanges(static_cast<int>(State.range(0)))) Grid->AddChange(C);
        Grid->EndUpdate();
    }
    State.SetComplexityN(State.range(0));
    Grid->Free();
}
BENCHMARK(GridEndUpdate)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

// The peer: the compaction as written pair by pair.
void PairwiseCompaction(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<TcxCustomGridChange*> Queue = MakeChanges(static_cast<int>(State.range(0)));
        std::vector<TcxCustomGridChange*> Fresh;
        for (TcxCustomGridChange* C : Queue) {
            bool Duplicate = false;
            if (C->CanMergeDuplicates())
                for (TcxCustomGridChange* F : Fresh)
                    if (F->SameAs(C)) {
                        Duplicate = true;
                        break;
                    }
            if (Duplicate)
                C->Free();
            else
                Fresh.push_back(C);
        }
        for (std::size_t I = 0; I < Fresh.size();) {
            bool Covered = false;
            for (std::size_t J = I + 1; J < Fresh.size() && !Covered; ++J) Covered = Fresh[I]->IsCoveredBy(Fresh[J]);
            if (Covered) {
                Fresh[I]->Free();
                Fresh.erase(Fresh.begin() + static_cast<std::ptrdiff_t>(I));
            } else
                ++I;
        }
        for (TcxCustomGridChange* C : Fresh) {
            C->Execute();
            C->Free();
        }
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(PairwiseCompaction)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

// The floor: making, queuing and freeing the changes.
void QueueAndFree(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<TcxCustomGridChange*> Queue = MakeChanges(static_cast<int>(State.range(0)));
        benchmark::DoNotOptimize(Queue.data());
        for (TcxCustomGridChange* C : Queue) C->Free();
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(QueueAndFree)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

class TBenchItem : public TcxCustomGridTableItem {
    K_CLASS(TBenchItem, TcxCustomGridTableItem)
public:
    explicit TBenchItem(TComponent* AOwner = nullptr) : TcxCustomGridTableItem(AOwner) {}
};

class TBenchRecordsViewInfo : public TcxCustomGridRecordsViewInfo {
    K_CLASS(TBenchRecordsViewInfo, TcxCustomGridRecordsViewInfo)
public:
    explicit TBenchRecordsViewInfo(TcxCustomGridTableViewInfo* AViewInfo) : TcxCustomGridRecordsViewInfo(AViewInfo) {}
    Integer GetItemLeftBound(Integer) override { return 0; }
    Integer GetItemTopBound(Integer AIndex) override { return AIndex * 20; }
    Integer GetItemsOffset(Integer ADelta) override { return -ADelta * 20; }
    void OffsetItem(Integer, Integer) override {}
};

class TBenchTableViewInfo : public TcxCustomGridTableViewInfo {
    K_CLASS(TBenchTableViewInfo, TcxCustomGridTableViewInfo)
public:
    explicit TBenchTableViewInfo(TcxCustomGridView* AView) : TcxCustomGridTableViewInfo(AView) {}
    TcxCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() override { return TBenchRecordsViewInfo::ClassRef(); }
};

class TBenchTableView : public TcxCustomGridTableView {
    K_CLASS(TBenchTableView, TcxCustomGridTableView)
public:
    explicit TBenchTableView(TComponent* AOwner = nullptr) : TcxCustomGridTableView(AOwner) {}
    const TComponentMeta* GetItemClass() override { return TBenchItem::ClassRef(); }
    TcxGridViewHandlerClass GetViewInfoClass() override { return TBenchTableViewInfo::ClassRef(); }
};

void TableViewDataChange(benchmark::State& State) {
    TApp App;
    TComponent Owner(nullptr);
    auto* View = cxCreateGridComponent<TBenchTableView>(&Owner);
    View->CreateItem();
    View->GetDataController()->ChangeValueTypeClass(0, cxValueTypeClass<TcxIntegerValueType>());
    View->GetDataController()->SetRecordCount(static_cast<Integer>(State.range(0)));
    for (auto _ : State) View->DataChanged();
    if (View->GetViewData()->GetCreatedRecordCount() != 0) State.SkipWithError("a record object was made");
    if (View->GetViewData()->GetRecordCount() != State.range(0)) State.SkipWithError("wrong record count");
    State.SetComplexityN(State.range(0));
}
BENCHMARK(TableViewDataChange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

// The floor: one empty entry per row.
void EmptyEntriesFloor(benchmark::State& State) {
    std::vector<void*> List;
    for (auto _ : State) {
        List.assign(static_cast<std::size_t>(State.range(0)), nullptr);
        benchmark::DoNotOptimize(List.data());
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(EmptyEntriesFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
