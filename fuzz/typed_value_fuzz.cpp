// Reads arbitrary bytes as a typed value stream (filter criteria files and
// the value types' cell streams are made of it): every input either reads or
// raises EReadError, and what was read writes back in a stable form.
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxVariants.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TMemoryStream S;
    if (Size > 0) S.WriteBuffer(Data, static_cast<LongInt>(Size));
    S.SetPosition(0);
    Variant V;
    try {
        ReadTypedValue(&S, V);
    } catch (const EReadError&) {
        return 0;
    }
    // A value that was read writes in a normal form (integers in their
    // narrowest tag) that reads back and writes again to the same bytes.
    TMemoryStream Out;
    WriteTypedValue(&Out, V);
    Out.SetPosition(0);
    Variant Again;
    ReadTypedValue(&Out, Again);
    if (Out.GetPosition() != Out.GetSize()) std::abort();
    TMemoryStream Out2;
    WriteTypedValue(&Out2, Again);
    if (Out2.GetSize() != Out.GetSize() ||
        std::memcmp(Out.GetMemory(), Out2.GetMemory(), static_cast<std::size_t>(Out.GetSize())) != 0)
        std::abort();
    return 0;
}
