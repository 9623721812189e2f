// The grid's change queue at EndUpdate: 10^2 and 10^3 queued record
// changes over a screen of 20 rows by 5 columns (100 distinct cells, so the
// larger queue repeats each ten times), beside
//   - the pairwise compaction written plainly (every change compared with
//     every earlier survivor, then with every later one): the peer, and
//   - queuing and freeing the same changes with no compaction: the floor,
//     a true lower bound (every change is made, queued and freed).
#include "platform/vcl/Forms.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxGrid.h"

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

} // namespace
