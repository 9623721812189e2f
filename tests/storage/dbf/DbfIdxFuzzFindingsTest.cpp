// Inputs the fuzzers found: each fixture is one fuzz input (a flag byte,
// then the bytes of an expression or an index file); the engine must refuse
// or handle each without reading outside its buffers.
#include "storage/dbf/DbfIdxFile.h"

#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Replays stored index images against TIndexFile over a small in-memory table. Load reads a
// fixture whole, and its first byte is test control, so the index stream gets the bytes from
// offset 1 on. The directory test drives every .bin fixture through RunIndexInput, where an engine
// exception counts as a pass. The other two tests name one fixture each and check what the engine
// made of its header: the length and padding of an extracted key, and the bounds on entry count
// and length.
std::vector<Byte> Load(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::vector<Byte>(std::istreambuf_iterator<char>(In), {});
}

struct TMemoryTable {
    TDbfFile File;
    std::vector<std::vector<Byte>> Records;
    TMemoryTable() {
        File.SetMode(pfMemoryCreate);
        File.Open();
        TDbfFieldDefs Defs;
        Defs.Add("NAME", ftString, 10);
        Defs.Add("N", ftInteger);
        Defs.Add("PRICE", ftFloat, 10, 2);
        Defs.Add("CODE", ftString, 4);
        File.CreateTable(&Defs);
        for (Integer I = 0; I < 8; ++I) {
            std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
            File.InitRecord(Rec.data());
            // 3 and 8 share no factor, so the eight names are distinct but arrive out of order: A,
            // D, G, B, E, H, C, F.
            const AnsiString Name(1, static_cast<char>('A' + (I * 3) % 8));
            File.EncodeField(File.FindField("NAME"), ftString, false, Rec.data(), Name.c_str());
            File.EncodeField(File.FindField("CODE"), ftString, false, Rec.data(), Name.c_str());
            const Integer N = I * 7 - 20;
            File.EncodeField(File.FindField("N"), ftInteger, false, Rec.data(), &N);
            File.AppendRecord(Rec.data());
            // The record bytes are kept because InsertKey, DeleteKey and ExtractKey take a raw
            // record buffer; Records[R] belongs to record number R + 1.
            Records.push_back(Rec);
        }
    }
};

// The steps of the index fuzz target.
void RunIndexInput(TMemoryTable& Table, const std::vector<Byte>& Data) {
    // Declared before Index, which keeps a pointer to it, so that on an exception that skips
    // CloseIndex the index is still destroyed first.
    TMemoryStream Stream;
    if (Data.size() > 1) Stream.WriteBuffer(Data.data() + 1, static_cast<LongInt>(Data.size() - 1));
    TIndexFile Index(&Table.File);
    // Reads Data[0], so the caller must pass at least one byte. Bit 0 picks the file name
    // extension and bit 1, below, turns on the key edits: a flag of 3 means "fuzz.mdx" with
    // inserts and deletes.
    Index.SetFileName(Data[0] & 1 ? "fuzz.mdx" : "fuzz.ndx");
    Index.SetStream(&Stream);
    Index.SetMode(pfMemoryOpen);
    try {
        Index.OpenIndex();
        for (Integer Tag = 0; Tag < Index.GetTagCount() && Tag < 4; ++Tag) {
            Index.SelectTag(Tag);
            Index.First();
            // The cap ends the walk even if damaged page links form a loop and Next never returns
            // false.
            for (Integer I = 0; I < 300 && Index.Next(); ++I)
                Index.CurrentRecord();
            Index.Last();
            for (Integer I = 0; I < 300 && Index.Prev(); ++I)
                Index.SequentialNumber();
            Index.GotoSequential(5);
            const auto Key = Index.KeyFromText("C");
            Index.SearchKey(Key.data(), 1);
        }
        if (Data[0] & 2) {
            // Keys go in for all eight records before any is taken out, so the deletes run on a
            // tree the inserts have already changed.
            for (std::size_t R = 0; R < Table.Records.size(); ++R)
                Index.InsertKey(static_cast<Integer>(R + 1), Table.Records[R].data());
            for (std::size_t R = 0; R < Table.Records.size(); ++R)
                Index.DeleteKey(static_cast<Integer>(R + 1), Table.Records[R].data());
        }
        Index.CloseIndex();
    } catch (const Exception&) {
    }
}

TEST(DbfIdxFuzzFindings, IndexInputsAreHandled) {
    TMemoryTable Table;
    const std::filesystem::path Dir = std::filesystem::path(KELDRO_FIXTURES) / "dbf-index";
    Integer Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
        if (Entry.path().extension() != ".bin") continue;
        SCOPED_TRACE(Entry.path().filename().string());
        const auto Data = Load(Entry.path());
        // RunIndexInput reads the flag byte unconditionally, so an empty file has to stop the test
        // here.
        ASSERT_FALSE(Data.empty());
        RunIndexInput(Table, Data);
        ++Count;
    }
    // Without this, a directory holding no .bin files would pass with nothing run.
    EXPECT_GT(Count, 0);
}

TEST(DbfIdxFuzzFindings, ForeignKeyLengthLongerThanTheFieldStaysInsideIt) {
    // A single-index header promising 100-byte keys over a 10-byte field.
    TMemoryTable Table;
    const auto Data =
        Load(std::filesystem::path(KELDRO_FIXTURES) / "dbf-index" / "key-longer-than-field.bin");
    TMemoryStream Stream;
    Stream.WriteBuffer(Data.data() + 1, static_cast<LongInt>(Data.size() - 1));
    TIndexFile Index(&Table.File);
    Index.SetFileName("fuzz.ndx");
    Index.SetStream(&Stream);
    Index.SetMode(pfMemoryOpen);
    Index.OpenIndex();
    // Proves the long key length survived opening. Together with the size check below it also
    // makes reading 10 bytes and starting at begin() + 10 valid.
    ASSERT_GT(Index.GetKeyLen(), 10);
    const auto Key = Index.ExtractKey(Table.Records[0].data());
    ASSERT_EQ(static_cast<Integer>(Key.size()), Index.GetKeyLen());
    // The field's bytes, then blanks.
    EXPECT_EQ(AnsiString(reinterpret_cast<const char*>(Key.data()), 10), "A         ");
    EXPECT_TRUE(std::all_of(Key.begin() + 10, Key.end(), [](Byte B) { return B == ' '; }));
}

TEST(DbfIdxFuzzFindings, HugeEntryCountsAreRepairedWithoutOverflow) {
    // Maximum entries and entry length both 65535: their product overflows 32 bits.
    TMemoryTable Table;
    const auto Data =
        Load(std::filesystem::path(KELDRO_FIXTURES) / "dbf-index" / "entry-length-overflow.bin");
    TMemoryStream Stream;
    Stream.WriteBuffer(Data.data() + 1, static_cast<LongInt>(Data.size() - 1));
    TIndexFile Index(&Table.File);
    Index.SetFileName("fuzz.ndx");
    Index.SetStream(&Stream);
    Index.SetMode(pfMemoryOpen);
    try {
        Index.OpenIndex();
    } catch (const EDbfError&) {
        // Refusing the file is as good an outcome as repairing it; the checks below apply when the
        // open succeeds.
        return;
    }
    const Byte* H = Index.GetTagHeader();
    ASSERT_NE(H, nullptr);
    // 65535 * 65535 is 4294836225, above the signed 32-bit limit of 2147483647, so a bound tested
    // on a wrapped product could let the pair through.
    const Integer EntryLen = GetWordLE(H + 18), Max = GetWordLE(H + 14);
    EXPECT_LE(EntryLen, 508);
    // With an entry length of 20, for example, 25 entries pass (500) and 26 do not (520).
    EXPECT_LE(Max * EntryLen, 508);
    // The repaired header must also be good enough to take a real key.
    EXPECT_TRUE(Index.InsertKey(1, Table.Records[0].data()));
}

} // namespace
