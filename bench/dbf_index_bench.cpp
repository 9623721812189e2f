// Figures of the dBase index engine: building a tag over 100 000 records
// (character and numeric keys) at once and by one insert per record,
// seeking and locating through an index, a full scan in index order, each on
// an exclusive and a shared table; and a tag made, and one rebuilt, through
// the table file's production index. Beside the builds, std::sort of the
// same keys read outside the timing, and the honest floor: reading the
// table's bytes, radix-sorting the keys and writing them in pages as plain
// bytes.
#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfIdxFile.h"
#include "storage/dbf/DbfSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr Integer RecordCount = 100000;

// The folder and everything in it goes when the program ends.
struct TScratchDir {
    std::string Dir;
    TScratchDir() {
        char Template[] = "/tmp/keldro-dbf-bench-XXXXXX";
        if (const char* Made = mkdtemp(Template)) Dir = Made;
    }
    ~TScratchDir() {
        std::error_code Ignored;
        if (!Dir.empty()) std::filesystem::remove_all(Dir, Ignored);
    }
};

std::string ScratchDir() {
    static TScratchDir Scratch;
    if (Scratch.Dir.empty()) throw std::runtime_error("cannot make a scratch folder");
    return Scratch.Dir;
}

// A table of RecordCount records with a name and a number, written once.
void MakeTable(const AnsiString& Path) {
    if (std::filesystem::exists(Path)) return;
    TDbfFile File;
    File.SetFileName(Path);
    File.SetMode(pfExclusiveCreate);
    File.Open();
    TDbfFieldDefs Defs;
    Defs.Add("NAME", ftString, 12);
    Defs.Add("N", ftInteger);
    File.CreateTable(&Defs);
    std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
    for (Integer I = 0; I < RecordCount; ++I) {
        File.InitRecord(Rec.data());
        const AnsiString Name =
            Format("K%.8d", {static_cast<Integer>((static_cast<Int64>(I) * 7919) % RecordCount)});
        File.EncodeField(File.FindField("NAME"), ftString, false, Rec.data(), Name.c_str());
        const Integer N = (I * 31) % 100003;
        File.EncodeField(File.FindField("N"), ftInteger, false, Rec.data(), &N);
        File.AppendRecord(Rec.data());
    }
    File.Close();
}

struct TOpened {
    std::unique_ptr<TDbfFile> File;
    std::unique_ptr<TIndexFile> Index;
};

// How a new tag is filled: built at once from every record's key through
// the table file, or one insert per record (as records added later are).
enum TFill { fBuild, fInsertEach };

TOpened OpenWithIndex(bool Shared, const char* IndexName, const char* Expression, bool Create,
                      TFill Fill = fBuild) {
    const AnsiString Table = ScratchDir() + "/bench.dbf";
    MakeTable(Table);
    TOpened O;
    O.File = std::make_unique<TDbfFile>();
    O.File->SetFileName(Table);
    O.File->SetMode(Create || !Shared ? pfExclusiveOpen : pfReadWriteOpen);
    O.File->Open();
    O.Index = std::make_unique<TIndexFile>(O.File.get());
    O.Index->SetFileName(ScratchDir() + "/" + IndexName);
    O.Index->SetMode(Create ? pfExclusiveCreate : (Shared ? pfReadWriteOpen : pfExclusiveOpen));
    O.Index->OpenIndex();
    if (Create) {
        O.Index->CreateTag(Expression, "T", TIndexOptions());
        if (Fill == fBuild) {
            // As the table file fills a tag: its records read in bulk.
            O.File->RebuildIndex(O.Index.get(), "");
            return O;
        }
        std::vector<Byte> Rec(static_cast<std::size_t>(O.File->GetRecordSize()));
        for (Integer R = 1; R <= O.File->GetRecordCount(); ++R) {
            O.File->ReadRecord(R, Rec.data());
            O.Index->InsertKey(R, Rec.data());
        }
        O.Index->Flush();
    }
    return O;
}

void BM_BuildTag(benchmark::State& State, const char* Expression) {
    // The table is written once, outside the timing.
    const AnsiString Table = ScratchDir() + "/bench.dbf";
    MakeTable(Table);
    for (auto _ : State) {
        // Opening the table and making the empty index file, and closing
        // both, are no part of the build.
        State.PauseTiming();
        auto File = std::make_unique<TDbfFile>();
        File->SetFileName(Table);
        File->SetMode(pfExclusiveOpen);
        File->Open();
        auto Index = std::make_unique<TIndexFile>(File.get());
        Index->SetFileName(ScratchDir() + "/build.mdx");
        Index->SetMode(pfExclusiveCreate);
        Index->OpenIndex();
        State.ResumeTiming();
        Index->CreateTag(Expression, "T", TIndexOptions());
        File->RebuildIndex(Index.get(), "");
        benchmark::DoNotOptimize(Index->EstimatedCount());
        State.PauseTiming();
        Index.reset();
        File.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * RecordCount);
}
BENCHMARK_CAPTURE(BM_BuildTag, character, "NAME")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildTag, numeric, "N")->Unit(benchmark::kMillisecond);

// The same tags filled by one insert per record.
void BM_InsertEveryKey(benchmark::State& State, const char* Expression) {
    MakeTable(ScratchDir() + "/bench.dbf");
    for (auto _ : State) {
        auto O = OpenWithIndex(false, "insert.mdx", Expression, true, fInsertEach);
        benchmark::DoNotOptimize(O.Index->EstimatedCount());
    }
    State.SetItemsProcessed(State.iterations() * RecordCount);
}
BENCHMARK_CAPTURE(BM_InsertEveryKey, character, "NAME")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InsertEveryKey, numeric, "N")->Unit(benchmark::kMillisecond);

// The floor of a build: the keys of every record, sorted once.
void BM_SortKeysFloor(benchmark::State& State, bool Character) {
    const AnsiString Table = ScratchDir() + "/bench.dbf";
    MakeTable(Table);
    TDbfFile File;
    File.SetFileName(Table);
    File.SetMode(pfExclusiveOpen);
    File.Open();
    std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
    std::vector<std::string> Names;
    std::vector<double> Numbers;
    for (Integer R = 1; R <= File.GetRecordCount(); ++R) {
        File.ReadRecord(R, Rec.data());
        char Name[16] = {};
        File.DecodeField(File.FindField("NAME"), ftString, false, Name, Rec.data());
        Names.emplace_back(Name, std::strlen(Name));
        Integer N = 0;
        File.DecodeField(File.FindField("N"), ftInteger, false, &N, Rec.data());
        Numbers.push_back(N);
    }
    for (auto _ : State) {
        if (Character) {
            std::vector<std::string> Keys = Names;
            std::sort(Keys.begin(), Keys.end());
            benchmark::DoNotOptimize(Keys.data());
        } else {
            std::vector<double> Keys = Numbers;
            std::sort(Keys.begin(), Keys.end());
            benchmark::DoNotOptimize(Keys.data());
        }
    }
    State.SetItemsProcessed(State.iterations() * RecordCount);
}
BENCHMARK_CAPTURE(BM_SortKeysFloor, character, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortKeysFloor, numeric, false)->Unit(benchmark::kMillisecond);

// Sorts Items (each a key of Words 64-bit digits, most significant first,
// then its record number) by key, equal keys in record order: a stable
// least-significant-digit radix sort in 11-bit digits that skips every
// digit all keys share, counted in one read. No build can sort the same
// keys with less work a key.
template <std::size_t Words> struct TRadixItem {
    std::uint64_t Key[Words];
    Integer Record;
};
template <std::size_t Words>
void RadixSort(std::vector<TRadixItem<Words>>& Items, std::vector<TRadixItem<Words>>& Spare) {
    constexpr int DigitBits = 11, Digits = (64 + DigitBits - 1) / DigitBits;
    constexpr std::size_t Buckets = std::size_t(1) << DigitBits;
    std::vector<std::size_t> Counts(Words * Digits * Buckets, 0);
    for (const auto& Item : Items)
        for (std::size_t W = 0; W < Words; ++W)
            for (int D = 0; D < Digits; ++D)
                ++Counts[(W * Digits + D) * Buckets + ((Item.Key[W] >> (D * DigitBits)) & (Buckets - 1))];
    Spare.resize(Items.size());
    for (std::size_t W = Words; W-- > 0;)
        for (int D = 0; D < Digits; ++D) {
            std::size_t* C = &Counts[(W * Digits + D) * Buckets];
            if (std::count(C, C + Buckets, Items.size()) == 1) continue;
            std::size_t Sum = 0;
            for (std::size_t B = 0; B < Buckets; ++B)
                Sum += std::exchange(C[B], Sum);
            for (const auto& Item : Items)
                Spare[C[(Item.Key[W] >> (D * DigitBits)) & (Buckets - 1)]++] = Item;
            Items.swap(Spare);
        }
}

// The honest floor of a build: every iteration reads the table file's bytes
// with one system call, takes each record's key straight from its bytes,
// radix-sorts (key, record) pairs and writes them as plain bytes in
// 512-byte pages to a new file with one more (no tree, no header): what
// any build must at least do, done without the engine's own code.
void BM_BuildFloor(benchmark::State& State, bool Character) {
    const AnsiString Table = ScratchDir() + "/bench.dbf";
    MakeTable(Table);
    const std::string Out = ScratchDir() + "/floor.bin";
    // Where the records and the key field lie, learnt once from the header.
    std::size_t HeaderSize = 0, RecordSize = 0, Records = 0, KeyOffset = 0, KeySize = 0;
    char KeyType = 0;
    {
        TDbfFile File;
        File.SetFileName(Table);
        File.SetMode(pfExclusiveOpen);
        File.Open();
        const TDbfFieldDef* Field = File.FindField(Character ? "NAME" : "N");
        HeaderSize = static_cast<std::size_t>(File.GetHeaderSize());
        RecordSize = static_cast<std::size_t>(File.GetRecordSize());
        Records = static_cast<std::size_t>(File.GetRecordCount());
        KeyOffset = static_cast<std::size_t>(Field->GetOffset());
        KeySize = static_cast<std::size_t>(Field->GetSize());
        KeyType = Field->GetNativeFieldType();
    }
    if (Character ? KeyType != 'C' || KeySize > 16 : KeyType != 'N') {
        State.SkipWithError("the key field is not of the kind this floor reads");
        return;
    }
    const std::size_t FileSize = HeaderSize + Records * RecordSize;
    std::vector<Byte> Bytes(FileSize);
    const std::size_t EntrySize = (Character ? KeySize : sizeof(double)) + sizeof(Integer);
    const std::size_t PerPage = 512 / EntrySize;
    std::vector<Byte> Pages((Records + PerPage - 1) / PerPage * 512);
    std::vector<TRadixItem<2>> Items(Records), Spare(Records);
    for (auto _ : State) {
        const int In = ::open(Table.c_str(), O_RDONLY);
        if (In < 0 || ::read(In, Bytes.data(), FileSize) != static_cast<ssize_t>(FileSize)) {
            State.SkipWithError("cannot read the table");
            if (In >= 0) ::close(In);
            break;
        }
        ::close(In);
        for (std::size_t R = 0; R < Records; ++R) {
            const Byte* Key = Bytes.data() + HeaderSize + R * RecordSize + KeyOffset;
            TRadixItem<2>& Item = Items[R];
            Item.Record = static_cast<Integer>(R + 1);
            if (Character) {
                // Big-endian words: their order is the bytes' order.
                Byte Padded[16] = {};
                std::memcpy(Padded, Key, KeySize);
                std::uint64_t High = 0, Low = 0;
                for (int I = 0; I < 8; ++I) {
                    High = High << 8 | Padded[I];
                    Low = Low << 8 | Padded[8 + I];
                }
                Item.Key[0] = High;
                Item.Key[1] = Low;
            } else {
                // A right-aligned decimal: the value, sign bit flipped so
                // that the unsigned order is the numeric one.
                std::int64_t Value = 0;
                bool Negative = false;
                for (std::size_t I = 0; I < KeySize; ++I)
                    if (Key[I] == '-')
                        Negative = true;
                    else if (Key[I] >= '0' && Key[I] <= '9')
                        Value = Value * 10 + (Key[I] - '0');
                Item.Key[0] = static_cast<std::uint64_t>(Negative ? -Value : Value) ^ (std::uint64_t(1) << 63);
                Item.Key[1] = 0;
            }
        }
        RadixSort(Items, Spare);
        Byte* Page = Pages.data();
        std::size_t Used = 0;
        for (const TRadixItem<2>& Item : Items) {
            if (Used == PerPage) {
                Page += 512;
                Used = 0;
            }
            Byte* Entry = Page + Used++ * EntrySize;
            if (Character) {
                std::memcpy(Entry, Bytes.data() + HeaderSize + static_cast<std::size_t>(Item.Record - 1) * RecordSize +
                                       KeyOffset,
                            KeySize);
            } else {
                const double Number = static_cast<double>(static_cast<std::int64_t>(Item.Key[0] ^ (std::uint64_t(1) << 63)));
                std::memcpy(Entry, &Number, sizeof Number);
            }
            std::memcpy(Entry + EntrySize - sizeof(Integer), &Item.Record, sizeof(Integer));
        }
        const int Written = ::open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (Written < 0 || ::write(Written, Pages.data(), Pages.size()) != static_cast<ssize_t>(Pages.size())) {
            State.SkipWithError("cannot write the floor's file");
            if (Written >= 0) ::close(Written);
            break;
        }
        ::close(Written);
        benchmark::DoNotOptimize(Pages.data());
    }
    // A floor that sorted wrongly would be no floor.
    if (!std::is_sorted(Items.begin(), Items.end(), [](const TRadixItem<2>& A, const TRadixItem<2>& B) {
            return std::tie(A.Key[0], A.Key[1], A.Record) < std::tie(B.Key[0], B.Key[1], B.Record);
        }))
        State.SkipWithError("the floor's keys are out of order");
    State.SetItemsProcessed(State.iterations() * RecordCount);
}
BENCHMARK_CAPTURE(BM_BuildFloor, character, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildFloor, numeric, false)->Unit(benchmark::kMillisecond);

// The same through the table file: the production index gets the tag, which
// is filled from every record as the table reads them.
void BM_AttachIndex(benchmark::State& State, const char* Expression) {
    const AnsiString Table = ScratchDir() + "/attach.dbf";
    const AnsiString Mdx = ScratchDir() + "/attach.mdx";
    MakeTable(Table);
    for (auto _ : State) {
        State.PauseTiming();
        std::filesystem::remove(Mdx);
        auto File = std::make_unique<TDbfFile>();
        File->SetFileName(Table);
        File->SetMode(pfExclusiveOpen);
        File->Open();
        State.ResumeTiming();
        File->AttachIndex("T", Expression, TIndexOptions(), true);
        benchmark::DoNotOptimize(File->GetMdxFile()->EstimatedCount());
        // Closing the table and its index is no part of the build.
        State.PauseTiming();
        File.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * RecordCount);
}
BENCHMARK_CAPTURE(BM_AttachIndex, character, "NAME")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AttachIndex, numeric, "N")->Unit(benchmark::kMillisecond);

// An existing tag of the production index rebuilt through the table file,
// the table and its index open throughout.
void BM_RebuildTag(benchmark::State& State, const char* Expression) {
    const AnsiString Table = ScratchDir() + "/rebuild.dbf";
    MakeTable(Table);
    std::filesystem::remove(ScratchDir() + "/rebuild.mdx");
    TDbfFile File;
    File.SetFileName(Table);
    File.SetMode(pfExclusiveOpen);
    File.Open();
    File.AttachIndex("T", Expression, TIndexOptions(), true);
    TIndexFile* Mdx = File.GetMdxFile();
    for (auto _ : State) {
        File.RebuildIndex(Mdx, "T");
        benchmark::DoNotOptimize(Mdx->EstimatedCount());
    }
    State.SetItemsProcessed(State.iterations() * RecordCount);
}
BENCHMARK_CAPTURE(BM_RebuildTag, character, "NAME")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RebuildTag, numeric, "N")->Unit(benchmark::kMillisecond);

void EnsureIndex() {
    static bool Done = false;
    if (Done) return;
    OpenWithIndex(false, "seek.mdx", "NAME", true);
    // Dated back, as an index a program opens was mostly written long before:
    // a shared reader trusts its pages only once the file's time stamp is
    // older than any a new write could get.
    std::filesystem::last_write_time(ScratchDir() + "/seek.mdx",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    Done = true;
}

void BM_Seek(benchmark::State& State, bool Shared) {
    EnsureIndex();
    auto O = OpenWithIndex(Shared, "seek.mdx", "NAME", false);
    Integer I = 0;
    for (auto _ : State) {
        const auto Key = O.Index->KeyFromText(Format("K%.8d", {(I++ * 104729) % RecordCount}));
        benchmark::DoNotOptimize(O.Index->SearchKey(Key.data(), 0));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK_CAPTURE(BM_Seek, exclusive, false);
BENCHMARK_CAPTURE(BM_Seek, shared, true);

void BM_Locate(benchmark::State& State, bool Shared) {
    EnsureIndex();
    auto O = OpenWithIndex(Shared, "seek.mdx", "NAME", false);
    Integer I = 0;
    for (auto _ : State) {
        const Variant Value(Format("K%.8d", {(I++ * 104729) % RecordCount}));
        benchmark::DoNotOptimize(DbfIndexLocate(O.Index.get(), O.File.get(), Value, false, false));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK_CAPTURE(BM_Locate, exclusive, false);
BENCHMARK_CAPTURE(BM_Locate, shared, true);

// Both modes warm: one scan before the timed ones has read the pages in.
void BM_ScanInIndexOrder(benchmark::State& State, bool Shared) {
    EnsureIndex();
    auto O = OpenWithIndex(Shared, "seek.mdx", "NAME", false);
    auto Scan = [&O] {
        Integer Count = 0;
        O.Index->First();
        while (O.Index->Next())
            ++Count;
        return Count;
    };
    Scan();
    for (auto _ : State)
        benchmark::DoNotOptimize(Scan());
    State.SetItemsProcessed(State.iterations() * RecordCount);
}
BENCHMARK_CAPTURE(BM_ScanInIndexOrder, exclusive, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanInIndexOrder, shared, true)->Unit(benchmark::kMillisecond);

} // namespace
