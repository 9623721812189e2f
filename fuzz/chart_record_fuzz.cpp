// Feeds arbitrary bytes to the chart object's record in both forms and to
// its number parsing. First byte even: the rest is a chart object record
// (design mode, version 25) that either reads or raises the stream's read
// error, writes back to bytes that read to the same bytes again, and draws.
// First byte odd: the rest is a value text, which parses to a finite number.
#include "report/objects/frChartView.h"

#include "report/engine/frGlobals.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool SameBytes(TMemoryStream& A, TMemoryStream& B) {
    return A.GetSize() == B.GetSize() && std::memcmp(A.GetMemory(), B.GetMemory(), size_t(A.GetSize())) == 0;
}

void Record(const std::uint8_t* Data, size_t Size) {
    TMemoryStream S;
    if (Size) S.WriteBuffer(Data, LongInt(Size));
    S.SetPosition(0);
    frVersion = 25;
    TfrChartView V;
    try {
        V.LoadFromStream(&S);
    } catch (const EReadError&) {
        return;
    }
    V.SetBounds(V.Left % 64, V.Top % 64, V.Width % 160, V.Height % 160);
    // Long lists draw slowly without finding more: a few items are enough.
    while (V.Memo->GetCount() > 4)
        V.Memo->Delete(V.Memo->GetCount() - 1);
    for (Integer I = 0; I < V.Memo->GetCount(); ++I)
        if (V.Memo->Get(I).size() > 64) V.Memo->Put(I, V.Memo->Get(I).substr(0, 64));
    TMemoryStream Once, Twice;
    V.SaveToStream(&Once);
    Once.SetPosition(0);
    TfrChartView W;
    W.LoadFromStream(&Once);
    W.SaveToStream(&Twice);
    if (!SameBytes(Once, Twice)) std::abort();
    TBitmap B;
    B.SetSize(128, 128);
    W.Draw(B.GetCanvas());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    static TfrGlobals* Globals = new TfrGlobals; // the library's world, kept for the process
    (void)Globals;
    if (Data[0] % 2 == 0) {
        Record(Data + 1, Size - 1);
    } else {
        const double V = TfrChartView::ParseNumber(AnsiString(reinterpret_cast<const char*>(Data + 1), Size - 1));
        if (!std::isfinite(V)) std::abort();
    }
    return 0;
}
