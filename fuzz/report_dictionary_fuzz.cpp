// Feeds arbitrary bytes to the data dictionary's reader: the first byte picks
// the stream version the oldest layout's name list is read in (21..25), the
// rest is the block in any of its three layouts. A block either reads or
// raises the stream's read error, never reads or allocates past its bytes,
// and what it read writes back to a block that reads to the same lists.
#include "report/engine/frDataDictionary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameList(TfrVariables* A, TfrVariables* B) {
    if (A->GetCount() != B->GetCount()) return false;
    for (Integer I = 0; I < A->GetCount(); ++I)
        if (A->GetName(I) != B->GetName(I) ||
            VarToStr(A->GetValueByIndex(I)) != VarToStr(B->GetValueByIndex(I)))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    frVersion = 21 + Data[0] % 5;
    TMemoryStream S;
    if (Size > 1) S.WriteBuffer(Data + 1, LongInt(Size - 1));
    S.SetPosition(0);
    TfrDataDictionary D;
    try {
        D.LoadFromStream(&S);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream Back;
    D.SaveToStream(&Back);
    Back.SetPosition(0);
    TfrDataDictionary Again;
    Again.LoadFromStream(&Back);
    if (!SameList(D.Variables, Again.Variables) || !SameList(D.FieldAliases, Again.FieldAliases) ||
        !SameList(D.BandSourceAliases, Again.BandSourceAliases))
        std::abort();
    return 0;
}
