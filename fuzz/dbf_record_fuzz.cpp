// Feeds arbitrary record bytes to the field decoder of tables at each level
// that hold every native field type: each field decodes under its own and
// the common requested types without a fault, and writing the decoded value
// back either succeeds or is refused with EDbfError.
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct TTable {
    TMemoryStream Stream;
    TDbfFile File;
};

std::unique_ptr<TTable> MakeTable(TXBaseVersion Level) {
    auto T = std::make_unique<TTable>();
    TDbfFieldDefs Defs;
    Defs.SetDbfVersion(Level);
    Defs.Add("s", ftString, 12);
    Defs.Add("i", ftInteger);
    Defs.Add("sm", ftSmallint);
    Defs.Add("l", ftLargeint);
    Defs.Add("f", ftFloat, 10, 3);
    Defs.Add("b", ftBoolean);
    Defs.Add("d", ftDate);
    Defs.Add("t", ftDateTime);
    Defs.Add("m", ftMemo);
    Defs.Add("a", ftAutoInc);
    if (Level == xFoxPro) Defs.Add("y", ftCurrency);
    T->File.SetStream(&T->Stream);
    T->File.SetMode(pfMemoryCreate);
    T->File.SetDbfVersion(Level);
    T->File.Open();
    T->File.CreateTable(&Defs);
    return T;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static std::unique_ptr<TTable> Tables[4] = {MakeTable(xBaseIII), MakeTable(xBaseIV), MakeTable(xBaseVII),
                                                MakeTable(xFoxPro)};
    if (Size < 1) return 0;
    TDbfFile& File = Tables[Data[0] % 4]->File;
    std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()), ' ');
    std::memcpy(Rec.data(), Data + 1, std::min(Size - 1, Rec.size()));
    std::vector<Byte> Copy = Rec;
    TDbfFieldDefs* Defs = File.GetFieldDefs();
    alignas(8) char Out[64];
    for (Integer I = 0; I < Defs->GetCount(); ++I) {
        TDbfFieldDef* D = Defs->GetItem(I);
        for (TFieldType T :
             {D->GetFieldType(), ftString, ftInteger, ftLargeint, ftFloat, ftDate, ftDateTime}) {
            for (bool Native : {true, false}) {
                std::memset(Out, 0, sizeof(Out));
                if (!File.DecodeField(D, T, Native, Out, Rec.data())) continue;
                try {
                    File.EncodeField(D, T, Native, Copy.data(), Out);
                } catch (EDbfError&) {
                }
            }
        }
    }
    return 0;
}
