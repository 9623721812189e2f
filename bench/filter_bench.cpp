// Filter criteria for N = 10^3, 10^4, 10^5 records of a controller with a
// string Name and an integer Price: (Price > x) AND (Name LIKE '%ab%'), ten
// ORed equalities, a 50-element in-list; the filter drop-down's value list
// with N distinct values and with 50; and a 100-condition tree written to
// and read from the criteria stream.
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxData.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxValueType.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times criteria filtering, value list loading and criteria streaming over a two-item controller
// held in memory. The filter and value list benchmarks fill the controller and prepare their
// criteria or list before the timed loop, so the loop repeats the operation under test on
// unchanged data. Item 0 is the string and item 1 the integer throughout, and conditions name an
// item by the object GetItem returns.
class TBenchController : public TcxDataController {
public:
    TBenchController() : TcxDataController(nullptr) {
        for (TcxValueTypeClass T :
             {cxValueTypeClass<TcxStringValueType>(), cxValueTypeClass<TcxIntegerValueType>()}) {
            FItems.push_back(std::make_unique<TObject>());
            AddItem(FItems.back().get());
            // The item just added is the last one, so GetItemCount() - 1 is its index.
            ChangeValueTypeClass(GetItemCount() - 1, T);
        }
    }
    TObject* GetItem(Integer Index) override { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    // Any pointer other than the first item's gives 1, null included.
    Integer GetItemID(TObject* AItem) override { return AItem == FItems[0].get() ? 0 : 1; }
    AnsiString GetFilterItemFieldCaption(TObject* AItem) override {
        return GetItemID(AItem) == 0 ? "Name" : "Price";
    }

    // Name cycles through Distinct values when Distinct > 0, else all differ.
    void Fill(Integer N, Integer Distinct) {
        BeginFullUpdate();
        SetRecordCount(N);
        for (Integer R = 0; R < N; ++R) {
            // The unsigned product wraps modulo 2^32 and scatters neighbouring records the same
            // way on every run: R = 1 gives H % 1000 = 761 as its Price.
            unsigned H = static_cast<unsigned>(R) * 2654435761u;
            Integer K = Distinct > 0 ? static_cast<Integer>(H % static_cast<unsigned>(Distinct)) : R;
            static const char* Parts[] = {"ab", "xy", "cd", "ba"};
            // The number at the end keeps the names of different K apart. K = 4 gives "abxy4" and
            // K = 15 gives "baba15"; in each run of 16 successive K from 0, 8 names contain "ab".
            SetValue(R, 0, AnsiString(Parts[K % 4]) + Parts[(K / 4) % 4] + std::to_string(K));
            SetValue(R, 1, static_cast<Integer>(H % 1000));
        }
        EndFullUpdate();
    }

private:
    std::vector<std::unique_ptr<TObject>> FItems;
};

template <class Build> void RunFilter(benchmark::State& State, Build BuildCriteria) {
    const Integer N = static_cast<Integer>(State.range(0));
    TBenchController C;
    C.Fill(N, 0);
    TcxDataFilterCriteria* F = C.GetFilter();
    BuildCriteria(C, F);
    Integer Rows = 0;
    for (auto _ : State) {
        F->SetActive(true); // filters at once
        // Read while the filter is active, since the count is meant to be of the filtered rows.
        // Switching off is timed too and lets the next round filter afresh.
        Rows = C.GetRowCount();
        F->SetActive(false);
    }
    State.counters["rows"] = Rows;
    State.SetComplexityN(N);
}

void BM_FilterPriceAndLike(benchmark::State& State) {
    RunFilter(State, [](TBenchController& C, TcxDataFilterCriteria* F) {
        F->AddItem(nullptr, C.GetItem(1), foGreater, 500, "500");
        F->AddItem(nullptr, C.GetItem(0), foLike, "%ab%", "%ab%");
    });
}

void BM_FilterTenOredEqualities(benchmark::State& State) {
    RunFilter(State, [](TBenchController& C, TcxDataFilterCriteria* F) {
        // A price cannot equal two of the values at once, so ANDed equalities would pass no row.
        F->GetRoot()->SetBoolOperatorKind(fboOr);
        for (int I = 0; I < 10; ++I)
            F->AddItem(nullptr, C.GetItem(1), foEqual, I * 7, "");
    });
}

void BM_FilterInList50(benchmark::State& State) {
    RunFilter(State, [](TBenchController& C, TcxDataFilterCriteria* F) {
        std::vector<Variant> Values;
        // The values are 0, 13, ... 637, all inside the price range of 0 to 999.
        for (int I = 0; I < 50; ++I)
            Values.push_back(I * 13);
        F->AddItem(nullptr, C.GetItem(1), foInList, VarArrayOf(Values), "");
    });
}

void BM_ValueListLoad(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    const Integer Distinct = static_cast<Integer>(State.range(1));
    TBenchController C;
    C.Fill(N, Distinct);
    std::unique_ptr<TcxFilterValueList> L(C.GetFilter()->CreateValueList());
    for (auto _ : State) {
        // The cast is unchecked: it relies on CreateValueList returning this type. One list is
        // reloaded each round, so its creation is not timed.
        static_cast<TcxDataFilterValueList*>(L.get())->Load(0);
        benchmark::DoNotOptimize(L->Count());
    }
    State.counters["entries"] = L->Count();
    State.SetComplexityN(N);
}

void BM_CriteriaStream100(benchmark::State& State) {
    TBenchController C, D;
    TcxDataFilterCriteria* F = C.GetFilter();
    F->BeginUpdate();
    for (int I = 0; I < 100; ++I) {
        // I = 0, 10, ... 90 each open an OR group that receives just that one condition; the other
        // 90 conditions go straight to the root.
        TcxFilterCriteriaItemList* L = I % 10 == 0 ? F->GetRoot()->AddItemList(fboOr) : F->GetRoot();
        L->AddItem(C.GetItem(I % 2), I % 3 == 0 ? foLike : foGreaterEqual,
                   I % 2 == 0 ? Variant(AnsiString("ab%") + std::to_string(I)) : Variant(I), "shown");
    }
    F->EndUpdate();
    for (auto _ : State) {
        TMemoryStream S;
        F->WriteData(&S);
        // Writing leaves the position at the end, so reading needs the rewind.
        S.SetPosition(0);
        D.GetFilter()->ReadData(&S);
        benchmark::DoNotOptimize(D.GetFilter()->GetRoot()->Count());
    }
}

} // namespace

BENCHMARK(BM_FilterPriceAndLike)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTenOredEqualities)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterInList50)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
// Six runs: each N with 0 (all names differ) and with 50 distinct names.
BENCHMARK(BM_ValueListLoad)->ArgsProduct({{1000, 10000, 100000}, {0, 50}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CriteriaStream100)->Unit(benchmark::kMicrosecond);
