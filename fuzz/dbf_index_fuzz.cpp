// Feeds arbitrary bytes to the index-file reader as a whole ".mdx" or
// single-index file (the first byte picks which) over a small in-memory
// table: opening either succeeds or raises an engine error, and every tag
// then walks, seeks and takes and gives back keys without reading outside
// its pages or looping without end.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfIdxFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Builds an eight-record table once per process, then opens the input as an index over it. The
// first input byte picks the index kind in bit 0 and key changes in bit 1; the remaining bytes
// become the index stream. Up to four tags are walked, searched and narrowed to a range before any
// key is changed. Record buffers are kept beside the table because inserting, updating and
// deleting keys all take the record's bytes.
struct TTable {
    TDbfFile File;
    std::vector<std::vector<Byte>> Records;
    TTable() {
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
            // Multiplying by 3 modulo 8 visits each letter from A to H once but out of order: A,
            // D, G, B, E, H, C, F.
            const AnsiString Name = AnsiString(1, static_cast<char>('A' + (I * 3) % 8));
            File.EncodeField(File.FindField("NAME"), ftString, false, Rec.data(), Name.c_str());
            File.EncodeField(File.FindField("CODE"), ftString, false, Rec.data(), Name.c_str());
            const Integer N = I * 7 - 20;
            File.EncodeField(File.FindField("N"), ftInteger, false, Rec.data(), &N);
            const double Price = I / 3.0;
            File.EncodeField(File.FindField("PRICE"), ftFloat, false, Rec.data(), &Price);
            File.AppendRecord(Rec.data());
            Records.push_back(Rec);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TTable* Table = new TTable();
    if (Size < 1) return 0;
    TMemoryStream Stream;
    if (Size > 1) Stream.WriteBuffer(Data + 1, static_cast<LongInt>(Size - 1));
    TIndexFile Index(&Table->File);
    Index.SetFileName(Data[0] & 1 ? "fuzz.mdx" : "fuzz.ndx");
    Index.SetStream(&Stream);
    Index.SetMode(pfMemoryOpen);
    try {
        Index.OpenIndex();
        for (Integer Tag = 0; Tag < Index.GetTagCount() && Tag < 4; ++Tag) {
            Index.SelectTag(Tag);
            Index.First();
            // The step limit ends the walk even if damaged pages link back to each other and Next
            // keeps succeeding.
            for (Integer I = 0; I < 300 && Index.Next(); ++I)
                Index.CurrentRecord();
            Index.Last();
            for (Integer I = 0; I < 300 && Index.Prev(); ++I)
                Index.SequentialNumber();
            Index.GotoSequential(5);
            Index.EstimatedCount();
            const auto Key = Index.KeyFromText("C");
            Index.SearchKey(Key.data(), 1);
            // The same key as both ends narrows the tag to entries equal to it. The range is
            // cancelled after the short walk, before the next tag is selected.
            Index.SetRange(Key.data(), Key.data());
            Index.First();
            Index.Next();
            Index.CancelRange();
        }
        if (Data[0] & 2) {
            // Record numbers start at 1 while Records starts at 0, hence R + 1 here and in the
            // delete loop.
            for (std::size_t R = 0; R < Table->Records.size(); ++R)
                Index.InsertKey(static_cast<Integer>(R + 1), Table->Records[R].data());
            // Moves record 1 from the values of Records[0] to those of Records[1], NAME "A" to "D"
            // for instance. The delete loop then starts by asking for record 1 under the values it
            // was moved away from.
            Index.UpdateKey(1, Table->Records[0].data(), Table->Records[1].data());
            for (std::size_t R = 0; R < Table->Records.size(); ++R)
                Index.DeleteKey(static_cast<Integer>(R + 1), Table->Records[R].data());
        }
        Index.CloseIndex();
    } catch (const Exception&) {
    }
    return 0;
}
