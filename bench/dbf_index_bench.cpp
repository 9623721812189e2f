// Figures of the dBase index engine: building a tag over 100 000 records
// (character and numeric keys) at once and by one insert per record,
// seeking and locating through an index, a full scan in index order, each on
// an exclusive and a shared table; and a tag made through the table file's
// production index. Beside the builds, std::sort of the same keys read
// outside the timing, and the honest floor: reading the records, sorting
// the keys and writing them in pages as plain bytes.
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

// How a new tag is filled: built at once from every record's key, or one
// insert per record (as records added later are).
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
        std::vector<Byte> Rec(static_cast<std::size_t>(O.File->GetRecordSize()));
        if (Fill == fBuild) O.Index->BeginBuild(O.File->GetRecordCount());
        for (Integer R = 1; R <= O.File->GetRecordCount(); ++R) {
            O.File->ReadRecord(R, Rec.data());
            O.Index->InsertKey(R, Rec.data());
        }
        if (Fill == fBuild) O.Index->EndBuild();
        O.Index->Flush();
    }
    return O;
}

void BM_BuildTag(benchmark::State& State, const char* Expression) {
    // The table is written once, outside the timing.
    MakeTable(ScratchDir() + "/bench.dbf");
    for (auto _ : State) {
        auto O = OpenWithIndex(false, "build.mdx", Expression, true);
        benchmark::DoNotOptimize(O.Index->EstimatedCount());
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

// The honest floor of a build: every iteration reads the records through
// the table file, decodes the keys, sorts (key, record) pairs and writes
// them as plain bytes in 512-byte pages to a new file (no tree, no
// header): what any build must at least do.
void BM_BuildFloor(benchmark::State& State, bool Character) {
    const AnsiString Table = ScratchDir() + "/bench.dbf";
    MakeTable(Table);
    const std::string Out = ScratchDir() + "/floor.bin";
    struct TKey {
        char Name[12];
        double Number;
        Integer Record;
    };
    for (auto _ : State) {
        TDbfFile File;
        File.SetFileName(Table);
        File.SetMode(pfExclusiveOpen);
        File.Open();
        std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
        std::vector<TKey> Keys(static_cast<std::size_t>(File.GetRecordCount()));
        TDbfFieldDef* NameField = File.FindField("NAME");
        TDbfFieldDef* NumberField = File.FindField("N");
        for (Integer R = 1; R <= File.GetRecordCount(); ++R) {
            File.ReadRecord(R, Rec.data());
            TKey& K = Keys[static_cast<std::size_t>(R - 1)];
            K.Record = R;
            if (Character) {
                char Name[16] = {};
                File.DecodeField(NameField, ftString, false, Name, Rec.data());
                std::memcpy(K.Name, Name, sizeof K.Name);
            } else {
                Integer N = 0;
                File.DecodeField(NumberField, ftInteger, false, &N, Rec.data());
                K.Number = N;
            }
        }
        if (Character)
            std::sort(Keys.begin(), Keys.end(), [](const TKey& A, const TKey& B) {
                const int C = std::memcmp(A.Name, B.Name, sizeof A.Name);
                return C < 0 || (C == 0 && A.Record < B.Record);
            });
        else
            std::sort(Keys.begin(), Keys.end(), [](const TKey& A, const TKey& B) {
                return A.Number < B.Number || (A.Number == B.Number && A.Record < B.Record);
            });
        std::FILE* F = std::fopen(Out.c_str(), "wb");
        if (!F) {
            State.SkipWithError("cannot write the floor's file");
            break;
        }
        std::vector<Byte> Page(512);
        const std::size_t KeySize = (Character ? sizeof(TKey::Name) : sizeof(double)) + sizeof(Integer);
        std::size_t Used = 0;
        for (const TKey& K : Keys) {
            if (Used + KeySize > Page.size()) {
                std::fwrite(Page.data(), 1, Page.size(), F);
                Used = 0;
            }
            std::memcpy(Page.data() + Used, Character ? static_cast<const void*>(K.Name) : &K.Number,
                        KeySize - sizeof(Integer));
            std::memcpy(Page.data() + Used + KeySize - sizeof(Integer), &K.Record, sizeof(Integer));
            Used += KeySize;
        }
        std::fwrite(Page.data(), 1, Page.size(), F);
        std::fclose(F);
    }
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
        TDbfFile File;
        File.SetFileName(Table);
        File.SetMode(pfExclusiveOpen);
        File.Open();
        State.ResumeTiming();
        File.AttachIndex("T", Expression, TIndexOptions(), true);
        benchmark::DoNotOptimize(File.GetMdxFile()->EstimatedCount());
    }
    State.SetItemsProcessed(State.iterations() * RecordCount);
}
BENCHMARK_CAPTURE(BM_AttachIndex, character, "NAME")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AttachIndex, numeric, "N")->Unit(benchmark::kMillisecond);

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
