// Opens a whole table from arbitrary bytes, as a program would find it on
// the disk: the ".dbf", its ".dbt" memo file and its production ".mdx"
// (input: a flags byte, the table's length as two bytes, the table, the memo
// file's length as two bytes, the memo file, then the index file). Opening
// either succeeds or raises an error of the engine; an open table then reads
// every field of every record and walks every tag in both directions,
// without reading outside what the files hold or looping without end.
#include "FuzzTempDir.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Walks stop here: a damaged chain must not keep a run busy.
constexpr int MaxSteps = 4096;

const std::string& WorkDir() {
    static const std::string Dir = MakeFuzzTempDir("keldro-dbf-fuzz-");
    return Dir;
}

bool Take(const std::uint8_t*& Data, std::size_t& Size, std::size_t& Length) {
    if (Size < 2) return false;
    Length = std::min<std::size_t>(Data[0] | (Data[1] << 8), Size - 2);
    Data += 2;
    Size -= 2;
    return true;
}

void Write(const std::string& Path, const std::uint8_t* Data, std::size_t Size) {
    std::FILE* F = std::fopen(Path.c_str(), "wb");
    if (!F) std::abort();
    if (Size) std::fwrite(Data, 1, Size, F);
    std::fclose(F);
}

void ReadEveryField(TDbf& Dbf) {
    for (Integer I = 0; I < Dbf.GetFieldCount(); ++I)
        (void)Dbf.GetField(I)->GetAsString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 1) return 0;
    const std::uint8_t Flags = Data[0];
    ++Data;
    --Size;
    std::size_t TableLength = 0, MemoLength = 0;
    if (!Take(Data, Size, TableLength)) return 0;
    const std::uint8_t* Table = Data;
    Data += TableLength;
    Size -= TableLength;
    if (!Take(Data, Size, MemoLength)) return 0;
    const std::uint8_t* Memo = Data;
    const std::string& Dir = WorkDir();
    Write(Dir + "/t.dbf", Table, TableLength);
    Write(Dir + "/t.dbt", Memo, MemoLength);
    Write(Dir + "/t.mdx", Memo + MemoLength, Size - MemoLength);
    TDbf Dbf;
    Dbf.SetFilePath(PathFromOS(Dir));
    Dbf.SetTableName("t.dbf");
    Dbf.SetOpenMode(omNormal);
    Dbf.SetReadOnly(Flags & 1);
    Dbf.SetExclusive(Flags & 2);
    try {
        Dbf.Open();
        int Steps = 0;
        for (Dbf.First(); !Dbf.Eof() && Steps < MaxSteps; Dbf.Next(), ++Steps)
            ReadEveryField(Dbf);
        TStringList Names;
        if (TDbfFile* File = Dbf.GetDbfFile()) Names.Assign(File->GetIndexNames());
        for (Integer I = 0; I < Names.GetCount() && I < 8; ++I) {
            Dbf.SetIndexName(Names.Get(I));
            Steps = 0;
            for (Dbf.First(); !Dbf.Eof() && Steps < MaxSteps; Dbf.Next(), ++Steps)
                ReadEveryField(Dbf);
            Steps = 0;
            for (Dbf.Last(); !Dbf.Bof() && Steps < MaxSteps; Dbf.Prior(), ++Steps)
                ReadEveryField(Dbf);
        }
        Dbf.Close();
    } catch (const Exception&) {
        // Refusing a damaged table with an error of its own is the answer wanted.
    }
    return 0;
}
