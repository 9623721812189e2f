// Feeds arbitrary bytes to the dBase table reader as a whole ".dbf" file: the
// header and descriptors must either be refused with EDbfError or describe
// fields that lie inside the record, and every record must then decode
// under every requested type without reading outside it.
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TMemoryStream Stream;
    if (Size) Stream.WriteBuffer(Data, static_cast<LongInt>(Size));
    TDbfFile File;
    File.SetStream(&Stream);
    File.SetMode(pfMemoryOpen);
    try {
        File.Open();
    } catch (EDbfError&) {
        return 0;
    }
    if (File.GetHeaderUnusable()) return 0;
    const Integer RecSize = File.GetRecordSize();
    TDbfFieldDefs* Defs = File.GetFieldDefs();
    for (Integer I = 0; I < Defs->GetCount(); ++I) {
        TDbfFieldDef* D = Defs->GetItem(I);
        if (D->GetOffset() < 1 || D->GetOffset() + D->GetSize() > RecSize) abort();
    }
    std::vector<Byte> Rec(static_cast<std::size_t>(RecSize));
    const Integer Count = std::min(File.GetRecordCount(), 64);
    alignas(8) char Out[65536 + 8];
    for (Integer N = 1; N <= Count; ++N) {
        File.ReadRecord(N, Rec.data());
        for (Integer I = 0; I < Defs->GetCount(); ++I) {
            TDbfFieldDef* D = Defs->GetItem(I);
            for (TFieldType T :
                 {D->GetFieldType(), ftString, ftInteger, ftFloat, ftDate, ftDateTime, ftBoolean}) {
                if (T == ftString && D->GetSize() > 65536) continue;
                File.DecodeField(D, T, true, Out, Rec.data());
                File.DecodeField(D, T, false, Out, Rec.data());
                File.DecodeField(D, T, true, nullptr, Rec.data());
            }
        }
    }
    File.Close();
    return 0;
}
