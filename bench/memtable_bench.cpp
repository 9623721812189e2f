// The memory table's bulk paths, for N = 10^3, 10^4, 10^5 records: loading
// from another data set, append/post, edit/post of an index key, sorting on
// a string, on a string and an integer, and on an integer field beside
// std::stable_sort of the same keys (the floor: for text the collation's
// sort keys made beforehand and compared with memcmp, strcoll beside it; for
// integers also with the keys read out of the records), Locate with and
// without a fitting index, deleting every record one by one (beside its
// floor: the records' blocks freed in the same order; and with the
// row-order index alone), and RecordCount under a filter (beside its floor:
// the filter's field read once a record by the table's walk). The growth of
// deleting every record and of loading from 10^3 to 10^5 records is
// reported directly (near-linear is 100).
#include "platform/db/DataSetWalk.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/os/ByteCollation.h"
#include "platform/os/Locale.h"
#include "storage/memtable/MemTable.h"
#include "storage/memtable/MemTableCommon.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

AnsiString NameOf(Integer I) {
    // Scattered, so that sorting has work to do.
    const unsigned K = static_cast<unsigned>(I) * 2654435761u;
    return "Name" + std::to_string(K % 1000003u);
}

std::unique_ptr<TkbmMemTable> Filled(Integer N) {
    auto T = std::make_unique<TkbmMemTable>();
    T->GetFieldDefs()->Add("NAME", ftString, 20);
    T->GetFieldDefs()->Add("QTY", ftInteger);
    T->Open();
    TField* Name = T->FieldByName("NAME");
    TField* Qty = T->FieldByName("QTY");
    T->DisableControls();
    for (Integer I = 0; I < N; ++I) {
        T->Append();
        Name->SetAsString(NameOf(I));
        Qty->SetAsInteger(static_cast<Integer>((static_cast<unsigned>(I) * 40503u) % 100000u));
        T->Post();
    }
    T->EnableControls();
    return T;
}

void Sizes(benchmark::internal::Benchmark* B) {
    B->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

void BM_LoadFromDataSet(benchmark::State& State) {
    auto Source = Filled(static_cast<Integer>(State.range(0)));
    auto Dest = std::make_unique<TkbmMemTable>();
    Dest->GetFieldDefs()->Add("NAME", ftString, 20);
    Dest->GetFieldDefs()->Add("QTY", ftInteger);
    Dest->Open();
    for (auto _ : State) {
        Dest->LoadFromDataSet(Source.get(), 0);
        benchmark::DoNotOptimize(Dest->GetRecordCount());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_LoadFromDataSet)->Apply(Sizes);

void BM_AppendPost(benchmark::State& State) {
    for (auto _ : State) {
        auto T = Filled(static_cast<Integer>(State.range(0)));
        benchmark::DoNotOptimize(T->GetRecordCount());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_AppendPost)->Apply(Sizes);

void SortIndex(benchmark::State& State, const char* Field) {
    auto T = Filled(static_cast<Integer>(State.range(0)));
    T->SetIndexFieldNames(Field);
    TkbmIndex* Index = T->GetCurrentIndex();
    for (auto _ : State) {
        Index->Rebuild();
        benchmark::DoNotOptimize(Index->GetCount());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SortString(benchmark::State& State) {
    SortIndex(State, "NAME");
    // What the store keeps for the sort: the keys, an offset and a length a slot.
    auto T = Filled(static_cast<Integer>(State.range(0)));
    T->SetIndexFieldNames("NAME");
    if (const TkbmCommon::TTextKeyColumn* Keys =
            T->GetCommon()->TextKeyColumn(T->FieldByName("NAME")->GetFieldNo(), 0))
        State.counters["kept_bytes_per_record"] =
            static_cast<double>(Keys->Bytes.capacity() + 4 * Keys->Offsets.capacity() +
                                4 * Keys->Lengths.capacity() + T->GetCommon()->GetSlotStates().capacity()) /
            static_cast<double>(State.range(0));
}
BENCHMARK(BM_SortString)->Apply(Sizes);

// An index on a text and an integer field (keys joined into one).
void BM_SortTwoFields(benchmark::State& State) {
    SortIndex(State, "NAME:D;QTY");
}
BENCHMARK(BM_SortTwoFields)->Apply(Sizes);

void BM_SortInteger(benchmark::State& State) {
    SortIndex(State, "QTY");
}
BENCHMARK(BM_SortInteger)->Apply(Sizes);

// The floors: the same keys in a plain vector. Text: the collation's sort
// keys, made once before the sort, compared with memcmp; strcoll in
// C.UTF-8 beside it.
// Keys laid end to end; each sort orders (offset, length, record) triples.
struct TKeyRef {
    std::size_t Offset, Length;
    Integer Record;
};

template <class Key, class Less> void FloorStringSort(benchmark::State& State, Key MakeKey, Less Before) {
    const Integer N = static_cast<Integer>(State.range(0));
    std::string Bytes;
    std::vector<TKeyRef> Keys;
    for (Integer I = 0; I < N; ++I) {
        const std::size_t Offset = Bytes.size();
        MakeKey(NameOf(I), Bytes);
        Bytes.push_back('\0'); // for strcoll; not part of the key
        Keys.push_back({Offset, Bytes.size() - 1 - Offset, I});
    }
    std::vector<TKeyRef> Work;
    for (auto _ : State) {
        Work = Keys;
        std::stable_sort(Work.begin(), Work.end(),
                         [&](const TKeyRef& A, const TKeyRef& B) { return Before(Bytes.data(), A, B); });
        benchmark::DoNotOptimize(Work.data());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_FloorStableSortString(benchmark::State& State) {
    FloorStringSort(
        State,
        [](const AnsiString& S, std::string& Bytes) {
            TByteCollation::For(1252)->AppendSortKey(S.data(), S.size(), 0, Bytes);
        },
        [](const char* Bytes, const TKeyRef& A, const TKeyRef& B) {
            const int R = std::memcmp(Bytes + A.Offset, Bytes + B.Offset, std::min(A.Length, B.Length));
            return R < 0 || (R == 0 && A.Length < B.Length);
        });
}
BENCHMARK(BM_FloorStableSortString)->Apply(Sizes);

// Not a floor (it runs the collation's own key making): the keyed sort
// with its keys made inside the timing, once a record, as the index's sort
// makes them; shows what the sort adds.
void BM_ReferenceMakeKeysAndSortString(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    std::vector<AnsiString> Names;
    for (Integer I = 0; I < N; ++I)
        Names.push_back(NameOf(I));
    const TByteCollation* Collation = TByteCollation::For(1252);
    std::string Bytes;
    std::vector<TKeyRef> Keys;
    for (auto _ : State) {
        Bytes.clear();
        Keys.clear();
        for (Integer I = 0; I < N; ++I) {
            const AnsiString& S = Names[static_cast<std::size_t>(I)];
            const std::size_t Offset = Bytes.size();
            Collation->AppendSortKey(S.data(), S.size(), 0, Bytes);
            Keys.push_back({Offset, Bytes.size() - Offset, I});
        }
        std::stable_sort(Keys.begin(), Keys.end(), [&](const TKeyRef& A, const TKeyRef& B) {
            const int R =
                std::memcmp(Bytes.data() + A.Offset, Bytes.data() + B.Offset, std::min(A.Length, B.Length));
            return R < 0 || (R == 0 && A.Length < B.Length);
        });
        benchmark::DoNotOptimize(Keys.data());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReferenceMakeKeysAndSortString)->Apply(Sizes);

void BM_FloorStableSortStringStrcoll(benchmark::State& State) {
    if (!std::setlocale(LC_COLLATE, "C.UTF-8")) State.SkipWithError("no C.UTF-8 locale");
    FloorStringSort(
        State, [](const AnsiString& S, std::string& Bytes) { Bytes += S; },
        [](const char* Bytes, const TKeyRef& A, const TKeyRef& B) {
            return std::strcoll(Bytes + A.Offset, Bytes + B.Offset) < 0;
        });
    std::setlocale(LC_COLLATE, "C");
}
BENCHMARK(BM_FloorStableSortStringStrcoll)->Apply(Sizes);

void BM_FloorStableSortInteger(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    std::vector<std::pair<Integer, Integer>> Keys;
    for (Integer I = 0; I < N; ++I)
        Keys.emplace_back(static_cast<Integer>((static_cast<unsigned>(I) * 40503u) % 100000u), I);
    // The copy reuses its memory: the floor times the sort, not fresh pages.
    std::vector<std::pair<Integer, Integer>> Work;
    for (auto _ : State) {
        Work = Keys;
        std::stable_sort(Work.begin(), Work.end(),
                         [](const auto& A, const auto& B) { return A.first < B.first; });
        benchmark::DoNotOptimize(Work.data());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_FloorStableSortInteger)->Apply(Sizes);

// The sort as it would be with each record's key read where the record
// keeps it (the index reads them from the store's key column instead).
void BM_FloorReadKeysStableSortInteger(benchmark::State& State) {
    auto T = Filled(static_cast<Integer>(State.range(0)));
    TkbmCommon* C = T->GetCommon();
    const Integer Offset = C->GetFieldOffset(T->FieldByName("QTY")->GetFieldNo());
    std::vector<std::pair<std::int32_t, TkbmRecord*>> Keys;
    for (auto _ : State) {
        Keys.clear();
        for (Integer I = 0; I < C->GetRecordCount(); ++I) {
            TkbmRecord* Rec = C->GetRecord(I);
            std::int32_t Key;
            std::memcpy(&Key, Rec->Data + Offset + 1, sizeof Key);
            Keys.emplace_back(Key, Rec);
        }
        std::stable_sort(Keys.begin(), Keys.end(),
                         [](const auto& A, const auto& B) { return A.first < B.first; });
        benchmark::DoNotOptimize(Keys.data());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_FloorReadKeysStableSortInteger)->Apply(Sizes);

// 1000 edits of the key of an integer index that is current: each post
// moves the record in the index and keeps the store's key column.
void BM_EditPostInteger(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    auto T = Filled(N);
    T->SetIndexFieldNames("QTY");
    TField* Qty = T->FieldByName("QTY");
    Integer Step = 0;
    for (auto _ : State) {
        for (Integer K = 0; K < 1000; ++K) {
            T->SetRecNo(1 + (K * 7919) % N);
            T->Edit();
            Qty->SetAsInteger(static_cast<Integer>((static_cast<unsigned>(++Step) * 2654435761u) % 100000u));
            T->Post();
        }
    }
    State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_EditPostInteger)->Apply(Sizes);

// The same for the key of a text index: each post remakes the record's
// collation key in the store.
void BM_EditPostString(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    auto T = Filled(N);
    T->SetIndexFieldNames("NAME");
    TField* Name = T->FieldByName("NAME");
    Integer Step = 0;
    for (auto _ : State) {
        for (Integer K = 0; K < 1000; ++K) {
            T->SetRecNo(1 + (K * 7919) % N);
            T->Edit();
            Name->SetAsString(NameOf(++Step));
            T->Post();
        }
    }
    State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_EditPostString)->Apply(Sizes);

// 100 Locates of keys spread over the table.
void LocateMany(benchmark::State& State, bool WithIndex) {
    const Integer N = static_cast<Integer>(State.range(0));
    auto T = Filled(N);
    if (WithIndex) T->SetIndexFieldNames("NAME");
    for (auto _ : State) {
        for (Integer K = 0; K < 100; ++K)
            benchmark::DoNotOptimize(T->Locate("NAME", Variant(NameOf((K * 7919) % N)), {}));
    }
    State.SetItemsProcessed(State.iterations() * 100);
}

void BM_LocateWithIndex(benchmark::State& State) {
    LocateMany(State, true);
}
BENCHMARK(BM_LocateWithIndex)->Apply(Sizes);

void BM_LocateWithoutIndex(benchmark::State& State) {
    LocateMany(State, false);
}
BENCHMARK(BM_LocateWithoutIndex)->Apply(Sizes);

void BM_DeleteAll(benchmark::State& State) {
    // The emptied table is freed untimed with the next one's filling (its
    // memory going back to the system cost more than the deletes at 10^3).
    std::unique_ptr<TkbmMemTable> T;
    for (auto _ : State) {
        State.PauseTiming();
        T.reset();
        T = Filled(static_cast<Integer>(State.range(0)));
        T->SetIndexFieldNames("QTY"); // a second index to keep up
        T->SetIndexFieldNames("");
        T->First();
        State.ResumeTiming();
        while (!T->IsEmpty())
            T->Delete();
        benchmark::DoNotOptimize(T->GetRecordCount());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_DeleteAll)->Apply(Sizes);

// The floor of deleting every record: as many blocks of the table's record
// size, allocated one after another as posting does, then each freed in
// the same order with the bookkeeping a plain slot vector needs (the slot
// emptied and put on a free list). No table code runs.
struct TFreeFloor {
    std::vector<TkbmRecord*> Slots;
    std::vector<Integer> FreeSlots;
    std::size_t Size = 0;
    explicit TFreeFloor(std::size_t RecordSize) : Size(RecordSize) {}
    void Allocate(Integer N) {
        Slots.clear();
        FreeSlots.clear();
        for (Integer I = 0; I < N; ++I) {
            auto* Rec = static_cast<TkbmRecord*>(std::malloc(Size));
            std::memset(Rec, 0, Size);
            Rec->RecordID = I;
            Slots.push_back(Rec);
        }
    }
    void FreeAll() {
        for (std::size_t I = 0; I < Slots.size(); ++I) {
            TkbmRecord* Rec = Slots[I];
            const Integer Slot = Rec->RecordID;
            Slots[static_cast<std::size_t>(Slot)] = nullptr;
            FreeSlots.push_back(Slot);
            std::free(Rec);
        }
        benchmark::DoNotOptimize(FreeSlots.data());
    }
    // As many records allocated again, each a copy of its source record.
    void CopyFrom(const TFreeFloor& Source) {
        Slots.clear();
        FreeSlots.clear();
        for (TkbmRecord* From : Source.Slots) {
            auto* Rec = static_cast<TkbmRecord*>(std::malloc(Size));
            std::memcpy(Rec, From, Size);
            Slots.push_back(Rec);
        }
        benchmark::DoNotOptimize(Slots.data());
    }
};

// What the table allocates for one record of Filled's layout.
std::size_t TableRecordAllocation() {
    auto T = Filled(0);
    return static_cast<std::size_t>(T->GetCommon()->GetRecordSize()) + sizeof(TkbmRecord);
}

void BM_FloorFreeAll(benchmark::State& State) {
    TFreeFloor Floor(TableRecordAllocation());
    for (auto _ : State) {
        State.PauseTiming();
        Floor.Allocate(static_cast<Integer>(State.range(0)));
        State.ResumeTiming();
        Floor.FreeAll();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_FloorFreeAll)->Apply(Sizes);

// CPU seconds of the best of Runs runs of Step (the machine may be busy);
// Prepare runs untimed before each.
double BestCpuSeconds(Integer Runs, const std::function<void()>& Prepare, const std::function<void()>& Step) {
    double Best = 1e30;
    for (Integer R = 0; R < Runs; ++R) {
        Prepare();
        timespec A{}, B{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &A);
        Step();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &B);
        Best = std::min(Best, double(B.tv_sec - A.tv_sec) + double(B.tv_nsec - A.tv_nsec) * 1e-9);
    }
    return Best;
}

double DeleteAllSeconds(Integer N, Integer Runs) {
    std::unique_ptr<TkbmMemTable> T;
    return BestCpuSeconds(
        Runs,
        [&] {
            T = Filled(N);
            T->SetIndexFieldNames("QTY");
            T->SetIndexFieldNames("");
            T->First();
        },
        [&] {
            while (!T->IsEmpty())
                T->Delete();
        });
}

// Deleting every record with the row-order index alone: what the second
// index adds to the growth shows beside it.
double DeleteAllOneIndexSeconds(Integer N, Integer Runs) {
    std::unique_ptr<TkbmMemTable> T;
    return BestCpuSeconds(
        Runs,
        [&] {
            T = Filled(N);
            T->First();
        },
        [&] {
            while (!T->IsEmpty())
                T->Delete();
        });
}

double FloorFreeAllSeconds(Integer N, Integer Runs) {
    TFreeFloor Floor(TableRecordAllocation());
    return BestCpuSeconds(
        Runs, [&] { Floor.Allocate(N); }, [&] { Floor.FreeAll(); });
}

// The load's floor: the records of the last load freed and as many made
// again from their source records, without the table.
double FloorLoadSeconds(Integer N, Integer Runs) {
    TFreeFloor Source(TableRecordAllocation()), Dest(TableRecordAllocation());
    Source.Allocate(N);
    Dest.Allocate(N);
    const double Seconds = BestCpuSeconds(
        Runs, [] {},
        [&] {
            Dest.FreeAll();
            Dest.CopyFrom(Source);
        });
    Dest.FreeAll();
    Source.FreeAll();
    return Seconds;
}

double LoadSeconds(Integer N, Integer Runs) {
    auto Source = Filled(N);
    auto Dest = std::make_unique<TkbmMemTable>();
    Dest->GetFieldDefs()->Add("NAME", ftString, 20);
    Dest->GetFieldDefs()->Add("QTY", ftInteger);
    Dest->Open();
    return BestCpuSeconds(
        Runs, [] {}, [&] { Dest->LoadFromDataSet(Source.get(), 0); });
}

void BM_GrowthFrom1000To100000(benchmark::State& State) {
    for (auto _ : State) {
        const double DeleteSmall = DeleteAllSeconds(1000, 30), DeleteLarge = DeleteAllSeconds(100000, 3);
        const double LoadSmall = LoadSeconds(1000, 30), LoadLarge = LoadSeconds(100000, 3);
        const double FloorSmall = FloorFreeAllSeconds(1000, 30), FloorLarge = FloorFreeAllSeconds(100000, 3);
        State.counters["delete_all_growth"] = DeleteLarge / DeleteSmall;
        State.counters["delete_all_floor_growth"] = FloorLarge / FloorSmall;
        // Per record, in nanoseconds: the growth's two ends beside the floor's.
        State.counters["delete_ns_1e3"] = DeleteSmall * 1e9 / 1000;
        State.counters["delete_ns_1e5"] = DeleteLarge * 1e9 / 100000;
        State.counters["delete_floor_ns_1e3"] = FloorSmall * 1e9 / 1000;
        State.counters["delete_floor_ns_1e5"] = FloorLarge * 1e9 / 100000;
        const double OneSmall = DeleteAllOneIndexSeconds(1000, 30),
                     OneLarge = DeleteAllOneIndexSeconds(100000, 3);
        State.counters["delete_one_index_growth"] = OneLarge / OneSmall;
        State.counters["delete_one_index_ns_1e3"] = OneSmall * 1e9 / 1000;
        State.counters["delete_one_index_ns_1e5"] = OneLarge * 1e9 / 100000;
        State.counters["load_growth"] = LoadLarge / LoadSmall;
        State.counters["load_floor_growth"] = FloorLoadSeconds(100000, 3) / FloorLoadSeconds(1000, 30);
    }
}
BENCHMARK(BM_GrowthFrom1000To100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RecordCountFiltered(benchmark::State& State) {
    auto T = Filled(static_cast<Integer>(State.range(0)));
    T->SetOnFilterRecord([](TDataSet* D, bool& Accept) { Accept = D->GetField(1)->GetAsInteger() % 2 == 0; });
    T->SetFiltered(true);
    for (auto _ : State)
        benchmark::DoNotOptimize(T->GetRecordCount());
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_RecordCountFiltered)->Apply(Sizes);

// Its floor, a true lower bound: every record visited once by the table's
// walk and the filter's field read typed and tested, which any count of the
// accepted records must do.
void BM_RecordCountFilteredFloor(benchmark::State& State) {
    auto T = Filled(static_cast<Integer>(State.range(0)));
    auto* Qty = static_cast<TIntegerField*>(T->FieldByName("QTY"));
    T->First();
    Integer Count = 0, Visited = 0;
    for (auto _ : State) {
        std::unique_ptr<TDataSetWalk> Walk = static_cast<IDataSetWalkSource&>(*T).CreateWalk();
        if (!Walk) {
            State.SkipWithError("no walk");
            return;
        }
        Count = Visited = 0;
        for (; Walk->Next(); ++Visited) {
            Integer V = 0;
            Qty->GetValue(V);
            Count += V % 2 == 0;
        }
        benchmark::DoNotOptimize(Count);
    }
    if (Visited != State.range(0)) State.SkipWithError("wrong record count");
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_RecordCountFilteredFloor)->Apply(Sizes);

} // namespace
