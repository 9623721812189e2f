// Feeds arbitrary bytes to the report stream decoders: each either reads or
// raises the stream's read error, never reads or allocates past the bytes it
// was given, leaves the list alone when it refuses, and what it read writes
// back to the same bytes.
#include "report/engine/ReportStream.h"

#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Load(TMemoryStream& S, const std::uint8_t* Data, size_t Size) {
    S.Clear();
    if (Size) S.WriteBuffer(Data, LongInt(Size));
    S.SetPosition(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TMemoryStream S;
    Load(S, Data, Size);
    try {
        AnsiString Text = ReadStreamString(&S);
        Int64 Read = S.GetPosition();
        TMemoryStream Back;
        WriteStreamString(&Back, Text);
        // The terminator's value is ignored when read, so compare all but it.
        if (Back.GetSize() != Read || std::memcmp(Back.GetMemory(), Data, size_t(Read - 1)) != 0)
            std::abort();
    } catch (const EReadError&) {
    }

    Load(S, Data, Size);
    TStringList L;
    L.Add("before");
    try {
        ReadStreamStrings(&S, &L);
        TMemoryStream Back;
        WriteStreamStrings(&Back, &L);
        TStringList Again;
        Back.SetPosition(0);
        ReadStreamStrings(&Back, &Again);
        if (!Again.Equals(&L)) std::abort();
    } catch (const EReadError&) {
        // A refused stream changes nothing.
        if (L.GetCount() != 1 || L.Get(0) != "before") std::abort();
    }

    Load(S, Data, Size);
    try {
        ReadStreamStringsLegacy(&S, &L);
    } catch (const EReadError&) {
    }
    Load(S, Data, Size);
    try {
        (void)ReadStreamStringLegacy(&S);
        (void)ReadStreamWord(&S);
        (void)ReadStreamInteger(&S);
    } catch (const EReadError&) {
    }
    return 0;
}
