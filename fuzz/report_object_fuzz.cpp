// Feeds arbitrary bytes to the object records of report and prepared-page
// streams. The first byte picks the object kind (0..4), the stream version
// (21..25) and the stream mode (design or prepared); the rest is the record.
// A kind whose class is not linked here reads the common record alone. A
// record either reads or raises the stream's read error (a picture whose
// graphic data does not load raises the graphic's error), never reads or
// allocates past its bytes, and what it read writes back at version 25 to a
// record that reads to the same bytes again.
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frView.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<TfrView> Make(Byte Kind) {
    static const bool Registered = (RegisterStandardObjects(), true);
    (void)Registered;
    std::unique_ptr<TfrView> V(CreateReportObject(Kind, ""));
    if (!V) V = std::make_unique<TfrView>();
    return V;
}

bool SameBytes(TMemoryStream& A, TMemoryStream& B) {
    return A.GetSize() == B.GetSize() && std::memcmp(A.GetMemory(), B.GetMemory(), size_t(A.GetSize())) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    const Byte Kind = Byte(Data[0] % 5);
    const Integer Version = 21 + (Data[0] / 5) % 5;
    const Byte Mode = Byte((Data[0] / 25) % 2);
    TMemoryStream S;
    if (Size > 1) S.WriteBuffer(Data + 1, LongInt(Size - 1));
    S.SetPosition(0);
    std::unique_ptr<TfrView> V = Make(Kind);
    V->StreamMode = Mode;
    frVersion = Version;
    try {
        V->LoadFromStream(&S);
    } catch (const EReadError&) {
        return 0;
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    // What was read into the design lines is what a prepared record writes.
    V->ExpandedMemo->Assign(V->Memo);
    frVersion = 25;
    TMemoryStream Once, Twice;
    V->SaveToStream(&Once);
    Once.SetPosition(0);
    std::unique_ptr<TfrView> W = Make(Kind);
    W->StreamMode = Mode;
    W->LoadFromStream(&Once);
    W->ExpandedMemo->Assign(W->Memo);
    W->SaveToStream(&Twice);
    if (!SameBytes(Once, Twice)) std::abort();
    return 0;
}
