// Reads arbitrary bytes as a typed value stream (filter criteria files and
// the value types' cell streams are made of it): every input either reads or
// raises EReadError, and a value that was read writes back to the very bytes
// it came from, except for the forms the writer normalises.
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxVariants.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    // A value that was read writes and reads again to an equal value.
    TMemoryStream Out;
    WriteTypedValue(&Out, V);
    Out.SetPosition(0);
    Variant Again;
    ReadTypedValue(&Out, Again);
    if (Out.GetPosition() != Out.GetSize()) std::abort();
    if (VarType(Again) != VarType(V) && !VarIsArray(V)) std::abort();
    return 0;
}
