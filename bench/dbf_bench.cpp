// The dBase table file side by side with shapelib's dBase reader and writer
// (libshp, bound at run time so that the build does not need it): append of
// 10^4 and 10^5 records, exclusive and shared; sequential read with every
// field decoded; and the program's shut-down cycle on the backup layout
// (85 fields with pattern memos: empty, refill, reopen). Shapelib has no
// memos, so the cycle has no peer. The data set over the same table
// (TDbf: append and post through fields, a scan reading every field) runs
// beside them, shared and exclusive. Every benchmark works in a directory
// of its own.
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfMemo.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct TShapeLib {
    void* Handle = nullptr;
    decltype(&DBFCreate) Create = nullptr;
    decltype(&DBFOpen) Open = nullptr;
    decltype(&DBFClose) Close = nullptr;
    decltype(&DBFAddField) AddField = nullptr;
    decltype(&DBFGetRecordCount) RecordCount = nullptr;
    decltype(&DBFWriteStringAttribute) WriteString = nullptr;
    decltype(&DBFWriteIntegerAttribute) WriteInteger = nullptr;
    decltype(&DBFWriteDoubleAttribute) WriteDouble = nullptr;
    decltype(&DBFReadStringAttribute) ReadString = nullptr;
    decltype(&DBFReadIntegerAttribute) ReadInteger = nullptr;
    decltype(&DBFReadDoubleAttribute) ReadDouble = nullptr;
    TShapeLib() {
        Handle = ::dlopen("libshp.so.2", RTLD_NOW);
        if (!Handle) return;
        Create = reinterpret_cast<decltype(Create)>(::dlsym(Handle, "DBFCreate"));
        Open = reinterpret_cast<decltype(Open)>(::dlsym(Handle, "DBFOpen"));
        Close = reinterpret_cast<decltype(Close)>(::dlsym(Handle, "DBFClose"));
        AddField = reinterpret_cast<decltype(AddField)>(::dlsym(Handle, "DBFAddField"));
        RecordCount = reinterpret_cast<decltype(RecordCount)>(::dlsym(Handle, "DBFGetRecordCount"));
        WriteString = reinterpret_cast<decltype(WriteString)>(::dlsym(Handle, "DBFWriteStringAttribute"));
        WriteInteger = reinterpret_cast<decltype(WriteInteger)>(::dlsym(Handle, "DBFWriteIntegerAttribute"));
        WriteDouble = reinterpret_cast<decltype(WriteDouble)>(::dlsym(Handle, "DBFWriteDoubleAttribute"));
        ReadString = reinterpret_cast<decltype(ReadString)>(::dlsym(Handle, "DBFReadStringAttribute"));
        ReadInteger = reinterpret_cast<decltype(ReadInteger)>(::dlsym(Handle, "DBFReadIntegerAttribute"));
        ReadDouble = reinterpret_cast<decltype(ReadDouble)>(::dlsym(Handle, "DBFReadDoubleAttribute"));
    }
    ~TShapeLib() {
        if (Handle) ::dlclose(Handle);
    }
    bool Ok() const { return Handle && Create && ReadDouble; }
};

TShapeLib& ShapeLib() {
    static TShapeLib Lib;
    return Lib;
}

// A directory of the benchmark's own, removed at the end of the run.
class TScratchDir {
public:
    TScratchDir() {
        char Template[] = "/tmp/keldro-dbf-bench-XXXXXX";
        if (::mkdtemp(Template)) FPath = Template;
    }
    ~TScratchDir() {
        std::error_code Ignored;
        if (!FPath.empty()) std::filesystem::remove_all(FPath, Ignored);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

std::string Scratch(const char* Name) {
    static TScratchDir Dir;
    return Dir.Path() + "/" + Name;
}

// name C(20), qty N(9), price N(12,3), day D(8)
void CreateKeldro(const std::string& Path) {
    TDbfFieldDefs Defs;
    Defs.Add("name", ftString, 20);
    Defs.Add("qty", ftInteger);
    Defs.Add("price", ftFloat, 12, 3);
    Defs.Add("day", ftDate);
    TDbfFile File;
    File.SetFileName(PathFromOS(Path));
    File.SetMode(pfExclusiveCreate);
    File.Open();
    File.CreateTable(&Defs);
}

// Run: the appends as one run (BeginAppends .. EndAppends), as a writer
// of many records at once makes them.
void AppendKeldro(const std::string& Path, Integer Count, bool Shared, bool Run = false) {
    CreateKeldro(Path);
    TDbfFile File;
    File.SetFileName(PathFromOS(Path));
    File.SetMode(Shared ? pfReadWriteOpen : pfExclusiveOpen);
    File.Open();
    if (Run) File.BeginAppends();
    TDbfFieldDefs* D = File.GetFieldDefs();
    std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
    const TDateTime Day = EncodeDate(2024, 2, 29);
    for (Integer I = 0; I < Count; ++I) {
        File.InitRecord(Rec.data());
        char Name[24];
        std::snprintf(Name, sizeof(Name), "item %d", I);
        File.EncodeField(D->GetItem(0), ftString, true, Rec.data(), Name);
        File.EncodeField(D->GetItem(1), ftInteger, true, Rec.data(), &I);
        const double Price = I * 0.25;
        File.EncodeField(D->GetItem(2), ftFloat, true, Rec.data(), &Price);
        File.EncodeField(D->GetItem(3), ftDate, false, Rec.data(), &Day);
        File.AppendRecord(Rec.data());
    }
    if (Run) File.EndAppends();
}

void AppendShape(const std::string& Path, Integer Count) {
    TShapeLib& L = ShapeLib();
    DBFHandle H = L.Create(Path.c_str());
    L.AddField(H, "NAME", FTString, 20, 0);
    L.AddField(H, "QTY", FTInteger, 9, 0);
    L.AddField(H, "PRICE", FTDouble, 12, 3);
    L.AddField(H, "DAY", FTString, 8, 0);
    for (Integer I = 0; I < Count; ++I) {
        char Name[24];
        std::snprintf(Name, sizeof(Name), "item %d", I);
        L.WriteString(H, I, 0, Name);
        L.WriteInteger(H, I, 1, I);
        L.WriteDouble(H, I, 2, I * 0.25);
        L.WriteString(H, I, 3, "20240229");
    }
    L.Close(H);
}

// Range 1: 0 exclusive, 1 shared, 2 shared as one run of appends.
void BM_KeldroAppend(benchmark::State& State) {
    const std::string Path = Scratch("append.dbf");
    for (auto _ : State)
        AppendKeldro(Path, static_cast<Integer>(State.range(0)), State.range(1) != 0, State.range(1) == 2);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_KeldroAppend)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

void BM_ShapeLibAppend(benchmark::State& State) {
    if (!ShapeLib().Ok()) {
        State.SkipWithError("libshp.so.2 not found");
        return;
    }
    const std::string Path = Scratch("append-shp.dbf");
    for (auto _ : State)
        AppendShape(Path, static_cast<Integer>(State.range(0)));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ShapeLibAppend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor of a shared append: the system calls the locking protocol needs
// for a record and nothing else, on the same table with one ready-made
// record. Header lock; the count from the file's size; the record's lock;
// the record with the end mark behind it; the header's date and count; both
// locks let go in one call (they are the lock bytes at 0xEFFFFFFE - n, n = 0
// the header). Range 1 = 0: the one positioned write an exclusive append
// needs. Range 1 = 2: a run of shared appends: the header lock once, then
// for every 64 records their locks in one call, each record with its end
// mark in one positioned write, the header's date and count, and the 64
// locks let go in one call.
bool SetLock(int Fd, short Type, off_t Start, off_t Length) {
    struct flock Request {};
    Request.l_type = Type;
    Request.l_whence = SEEK_SET;
    Request.l_start = Start;
    Request.l_len = Length;
    return ::fcntl(Fd, F_OFD_SETLK, &Request) == 0;
}

void BM_FloorAppendCalls(benchmark::State& State) {
    const std::string Path = Scratch("append-floor.dbf");
    const Integer Count = static_cast<Integer>(State.range(0));
    const bool Shared = State.range(1) == 1;
    const bool Run = State.range(1) == 2;
    for (auto _ : State) {
        CreateKeldro(Path);
        const int Fd = ::open(Path.c_str(), O_RDWR);
        unsigned char Head[12] = {};
        if (Fd < 0 || ::pread(Fd, Head, sizeof(Head), 0) != static_cast<ssize_t>(sizeof(Head))) {
            State.SkipWithError("table not created");
            return;
        }
        const off_t HeaderSize = Head[8] | (Head[9] << 8);
        const std::size_t RecordSize = static_cast<std::size_t>(Head[10] | (Head[11] << 8));
        std::vector<unsigned char> Rec(RecordSize + 1, ' ');
        Rec[RecordSize] = 0x1A;
        const off_t HeaderLock = 0xEFFFFFFE;
        off_t End = ::lseek(Fd, -1, SEEK_END);
        if (Run) {
            SetLock(Fd, F_WRLCK, HeaderLock, 1);
            End = ::lseek(Fd, -1, SEEK_END);
            const off_t First = (End - HeaderSize) / static_cast<off_t>(RecordSize) + 1;
            for (off_t RecNo = First; RecNo < First + Count; RecNo += 64) {
                const off_t Last = std::min<off_t>(RecNo + 63, First + Count - 1);
                SetLock(Fd, F_WRLCK, HeaderLock - Last, Last - RecNo + 1);
                for (off_t R = RecNo; R <= Last; ++R) {
                    benchmark::DoNotOptimize(::pwrite(Fd, Rec.data(), Rec.size(),
                                                      HeaderSize + (R - 1) * static_cast<off_t>(RecordSize)));
                    std::memcpy(Head + 4, &R, 4);
                }
                benchmark::DoNotOptimize(::pwrite(Fd, Head, 8, 0));
                SetLock(Fd, F_UNLCK, HeaderLock - Last, Last - RecNo + 1);
            }
            SetLock(Fd, F_UNLCK, HeaderLock, 1);
        }
        for (Integer I = 1; I <= Count && !Run; ++I) {
            if (Shared) {
                SetLock(Fd, F_WRLCK, HeaderLock, 1);
                End = ::lseek(Fd, -1, SEEK_END);
                const off_t RecNo = (End - HeaderSize) / static_cast<off_t>(RecordSize) + 1;
                SetLock(Fd, F_WRLCK, HeaderLock - RecNo, 1);
                benchmark::DoNotOptimize(::write(Fd, Rec.data(), Rec.size()));
                std::memcpy(Head + 4, &RecNo, 4);
                benchmark::DoNotOptimize(::pwrite(Fd, Head, 8, 0));
                SetLock(Fd, F_UNLCK, HeaderLock - RecNo, RecNo + 1);
            } else {
                // Held alone: the record over the end mark, the header at the close.
                benchmark::DoNotOptimize(::pwrite(Fd, Rec.data(), Rec.size(), End));
                End += static_cast<off_t>(RecordSize);
            }
        }
        ::close(Fd);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_FloorAppendCalls)
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

// Read-only is a shared mode (range 1 = 1); range 1 = 0 holds the file alone.
void BM_KeldroRead(benchmark::State& State) {
    const std::string Path = Scratch("read.dbf");
    AppendKeldro(Path, static_cast<Integer>(State.range(0)), false);
    for (auto _ : State) {
        TDbfFile File;
        File.SetFileName(PathFromOS(Path));
        File.SetMode(State.range(1) != 0 ? pfReadOnly : pfExclusiveOpen);
        File.Open();
        TDbfFieldDefs* D = File.GetFieldDefs();
        std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
        double Sum = 0;
        const Integer Count = File.GetRecordCount();
        for (Integer N = 1; N <= Count; ++N) {
            File.ReadRecord(N, Rec.data());
            char Name[24];
            Integer Qty = 0;
            double Price = 0, Day = 0;
            File.DecodeField(D->GetItem(0), ftString, true, Name, Rec.data());
            File.DecodeField(D->GetItem(1), ftInteger, true, &Qty, Rec.data());
            File.DecodeField(D->GetItem(2), ftFloat, true, &Price, Rec.data());
            File.DecodeField(D->GetItem(3), ftDate, false, &Day, Rec.data());
            Sum += Qty + Price + Day + Name[0];
        }
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_KeldroRead)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_ShapeLibRead(benchmark::State& State) {
    if (!ShapeLib().Ok()) {
        State.SkipWithError("libshp.so.2 not found");
        return;
    }
    TShapeLib& L = ShapeLib();
    const std::string Path = Scratch("read-shp.dbf");
    AppendShape(Path, static_cast<Integer>(State.range(0)));
    for (auto _ : State) {
        DBFHandle H = L.Open(Path.c_str(), "rb");
        double Sum = 0;
        const int Count = L.RecordCount(H);
        for (int N = 0; N < Count; ++N) {
            const char* Name = L.ReadString(H, N, 0);
            Sum += L.ReadInteger(H, N, 1) + L.ReadDouble(H, N, 2) + L.ReadString(H, N, 3)[0] + Name[0];
        }
        L.Close(H);
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ShapeLibRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same records through the data set: Append, four fields set, Post.
// Shared (range 1 = 1) is the mode the program opens its tables in.
void AppendDataSet(const std::string& Dir, Integer Count, bool Shared) {
    std::filesystem::remove(Dir + "/dsappend.dbf");
    {
        TDbfFieldDefs Defs;
        Defs.Add("name", ftString, 20);
        Defs.Add("qty", ftInteger);
        Defs.Add("price", ftFloat, 12, 3);
        Defs.Add("day", ftDate);
        TDbf Dbf;
        Dbf.SetFilePath(PathFromOS(Dir));
        Dbf.SetTableName("dsappend.dbf");
        Dbf.CreateTableWithDefs(&Defs);
    }
    TDbf Dbf;
    Dbf.SetFilePath(PathFromOS(Dir));
    Dbf.SetTableName("dsappend.dbf");
    Dbf.SetExclusive(!Shared);
    Dbf.Open();
    TField* Name = Dbf.FieldByName("name");
    TField* Qty = Dbf.FieldByName("qty");
    TField* Price = Dbf.FieldByName("price");
    TField* Day = Dbf.FieldByName("day");
    const TDateTime When = EncodeDate(2024, 2, 29);
    for (Integer I = 0; I < Count; ++I) {
        char Text[24];
        std::snprintf(Text, sizeof(Text), "item %d", I);
        Dbf.Append();
        Name->SetAsString(Text);
        Qty->SetAsInteger(I);
        Price->SetAsFloat(I * 0.25);
        Day->SetAsDateTime(When);
        Dbf.Post();
    }
}

std::string DataSetDir(const char* Name) {
    const std::string Dir = Scratch(Name);
    std::filesystem::create_directories(Dir);
    return Dir;
}

void BM_DataSetAppend(benchmark::State& State) {
    const std::string Dir = DataSetDir("dsappend");
    for (auto _ : State)
        AppendDataSet(Dir, static_cast<Integer>(State.range(0)), State.range(1) != 0);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_DataSetAppend)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);

// Range 1: 0 exclusive, 1 read-only (shared), 2 read-write shared.
void BM_DataSetRead(benchmark::State& State) {
    const std::string Dir = DataSetDir("dsread");
    AppendDataSet(Dir, static_cast<Integer>(State.range(0)), false);
    for (auto _ : State) {
        TDbf Dbf;
        Dbf.SetFilePath(PathFromOS(Dir));
        Dbf.SetTableName("dsappend.dbf");
        Dbf.SetExclusive(State.range(1) == 0);
        Dbf.SetReadOnly(State.range(1) == 1);
        Dbf.Open();
        TField* Name = Dbf.FieldByName("name");
        TField* Qty = Dbf.FieldByName("qty");
        TField* Price = Dbf.FieldByName("price");
        TField* Day = Dbf.FieldByName("day");
        double Sum = 0;
        for (Dbf.First(); !Dbf.GetEof(); Dbf.Next())
            Sum += Qty->GetAsInteger() + Price->GetAsFloat() + Day->GetAsDateTime() +
                   static_cast<Byte>(Name->GetAsString()[0]);
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_DataSetRead)
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

// The backup table at every shut-down: empty, refill 20 records of 85
// fields with their pattern memos, close, reopen.
void BM_KeldroBackupShutdownCycle(benchmark::State& State) {
    const std::string Path = Scratch("backup.dbf");
    TDbfFieldDefs Defs;
    Defs.Add("id", ftAutoInc);
    Defs.Add("name", ftString, 100);
    Defs.Add("date", ftDate);
    Defs.Add("descript", ftMemo);
    for (int I = 0; I < 81; ++I) {
        const TFieldType T =
            I % 4 == 0 ? ftBlob : (I % 4 == 1 ? ftBoolean : (I % 4 == 2 ? ftInteger : ftString));
        AnsiString Name = "f";
        Name += std::to_string(I); // appending keeps g++ 12's false -Wrestrict away
        Defs.Add(Name, T, T == ftString ? 20 : 0);
    }
    {
        TDbfFile File;
        File.SetFileName(PathFromOS(Path));
        File.SetMode(pfExclusiveCreate);
        File.Open();
        File.CreateTable(&Defs);
    }
    const AnsiString Pattern(1750, '1');
    for (auto _ : State) {
        TDbfFile File;
        File.SetFileName(PathFromOS(Path));
        File.SetMode(pfExclusiveOpen);
        File.Open();
        File.DeleteAllRecords();
        std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
        TDbfFieldDefs* D = File.GetFieldDefs();
        for (Integer R = 0; R < 20; ++R) {
            File.InitRecord(Rec.data());
            for (Integer I = 0; I < D->GetCount(); ++I) {
                TDbfFieldDef* F = D->GetItem(I);
                if (F->IsBlob()) {
                    TStringStream S(Pattern);
                    Integer Block = 0;
                    File.GetMemoFile()->WriteMemo(Block, 0, &S);
                    File.EncodeField(F, ftInteger, true, Rec.data(), &Block);
                } else if (F->GetFieldType() == ftString)
                    File.EncodeField(F, ftString, true, Rec.data(), "text");
                else if (F->GetFieldType() == ftBoolean) {
                    const int16_t B = 1;
                    File.EncodeField(F, ftBoolean, true, Rec.data(), &B);
                } else if (F->GetNativeFieldType() == 'N') {
                    File.EncodeField(F, ftInteger, true, Rec.data(), &R);
                }
            }
            File.AppendRecord(Rec.data());
        }
        File.Close();
        File.SetMode(pfExclusiveOpen);
        File.Open();
        benchmark::DoNotOptimize(File.GetRecordCount());
    }
    TFileStream Memo(PathFromOS(Scratch("backup.dbt")), fmOpenRead | fmShareDenyNone);
    State.counters["dbt_bytes"] = static_cast<double>(Memo.GetSize());
}
BENCHMARK(BM_KeldroBackupShutdownCycle)->Unit(benchmark::kMillisecond);

} // namespace
