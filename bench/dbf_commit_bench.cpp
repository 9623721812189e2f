// What a committed change costs through the data set, on a level-4 table
// with a memo field and a production index of two tags (a character key and
// a numeric id), held alone and shared: appending a record, and editing one
// (key and memo both change). The edit benchmark also counts how much the
// memo file grows per edit ("memo_bytes_per_edit"), since a changed memo is
// written to fresh blocks.
#include "platform/db/BlobField.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "storage/dbf/Dbf.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct TScratch {
    std::string Dir;
    TScratch() {
        char Template[] = "/tmp/keldro-bench-XXXXXX";
        Dir = ::mkdtemp(Template);
    }
    ~TScratch() { std::system(("rm -rf '" + Dir + "'").c_str()); }
};

std::unique_ptr<TDbf> Table(const std::string& Dir, bool Exclusive) {
    auto Dbf = std::make_unique<TDbf>();
    Dbf->SetFilePath(PathFromOS(Dir) + "\\");
    Dbf->SetTableName("bench.dbf");
    Dbf->SetTableLevel(4);
    Dbf->SetOpenMode(omAutoCreate);
    Dbf->SetExclusive(Exclusive);
    auto* Id = new TIntegerField(Dbf.get());
    Id->SetFieldName("ID");
    Id->SetDataSet(Dbf.get());
    auto* Name = new TStringField(Dbf.get());
    Name->SetFieldName("NAME");
    Name->SetSize(20);
    Name->SetDataSet(Dbf.get());
    auto* Notes = new TMemoField(Dbf.get());
    Notes->SetFieldName("NOTES");
    Notes->SetDataSet(Dbf.get());
    return Dbf;
}

std::unique_ptr<TDbf> Prepared(const std::string& Dir, bool Exclusive, int Records) {
    {
        auto Dbf = Table(Dir, true);
        Dbf->Open();
        Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
        Dbf->AddIndex("BYID", "ID", TIndexOptions());
        for (int I = 1; I <= Records; ++I) {
            Dbf->Append();
            Dbf->FieldByName("ID")->SetAsInteger(I);
            Dbf->FieldByName("NAME")->SetAsString(Format("N%.6d", {I}));
            Dbf->FieldByName("NOTES")->SetAsString(AnsiString(300, 'm'));
            Dbf->Post();
        }
        Dbf->Close();
    }
    auto Dbf = Table(Dir, Exclusive);
    Dbf->Open();
    return Dbf;
}

long long FileSize(const std::string& Path) {
    struct stat St {};
    return ::stat(Path.c_str(), &St) == 0 ? static_cast<long long>(St.st_size) : 0;
}

void BM_Append(benchmark::State& State) {
    const bool Exclusive = State.range(0) != 0;
    TScratch Scratch;
    auto Dbf = Prepared(Scratch.Dir, Exclusive, 1000);
    int Next = 1000;
    for (auto _ : State) {
        ++Next;
        Dbf->Append();
        Dbf->FieldByName("ID")->SetAsInteger(Next);
        Dbf->FieldByName("NAME")->SetAsString(Format("N%.6d", {Next}));
        Dbf->FieldByName("NOTES")->SetAsString(AnsiString(300, 'a'));
        Dbf->Post();
    }
    Dbf->Close();
    State.SetLabel(Exclusive ? "exclusive" : "shared");
}

void BM_Edit(benchmark::State& State) {
    const bool Exclusive = State.range(0) != 0;
    TScratch Scratch;
    auto Dbf = Prepared(Scratch.Dir, Exclusive, 1000);
    const std::string Memo = Scratch.Dir + "/bench.dbt";
    const long long Before = FileSize(Memo);
    long long Edits = 0;
    for (auto _ : State) {
        const int Id = 1 + static_cast<int>((Edits * 7919) % 1000);
        Dbf->SetRecNo(Id);
        Dbf->Edit();
        Dbf->FieldByName("NAME")->SetAsString(Format("E%.6d-%d", {Id, static_cast<int>(Edits % 1000)}));
        // The same length each time: an in-place rewrite would fit.
        Dbf->FieldByName("NOTES")->SetAsString(AnsiString(300, static_cast<char>('a' + Edits % 26)));
        Dbf->Post();
        ++Edits;
    }
    Dbf->Close();
    State.counters["memo_bytes_per_edit"] =
        Edits ? static_cast<double>(FileSize(Memo) - Before) / static_cast<double>(Edits) : 0.0;
    State.SetLabel(Exclusive ? "exclusive" : "shared");
}

} // namespace

BENCHMARK(BM_Append)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Edit)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
