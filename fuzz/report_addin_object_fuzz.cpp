// Feeds arbitrary bytes to the records of the shape, rounded-rectangle,
// check-box and embedded-document objects, after a valid common record. The
// first byte picks the object and, for the check box, the stream version (23
// or 25); the rest follows the common record. A record either loads or
// raises the stream's read error, what loaded writes back to a record that
// reads to the same bytes again, and draws at design and print time.
#include "report/objects/frCheckBoxView.h"
#include "report/objects/frOleView.h"
#include "report/objects/frRoundRectView.h"
#include "report/objects/frShapeView.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"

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
    switch (Kind) {
    case 0:
        return std::make_unique<TfrShapeView>();
    case 1:
        return std::make_unique<TfrRoundRectView>();
    case 2:
        return std::make_unique<TfrCheckBoxView>();
    default:
        return std::make_unique<TfrOLEView>();
    }
}

// The common record of a fresh object: version 25 as written, or the
// version-23 design form (no versions, no alignment byte).
void WriteCommon(TfrView* V, TStream* S, bool Old) {
    if (!Old) {
        // The class's own part follows its base's: write the base alone.
        if (auto* Memo = dynamic_cast<TfrMemoView*>(V))
            Memo->TfrMemoView::SaveToStream(S);
        else
            V->TfrView::SaveToStream(S);
        return;
    }
    WriteStreamString(S, "Check1");
    for (Integer N : {0, 0, 20, 20})
        WriteStreamInteger(S, N);
    WriteStreamWord(S, 1);
    WriteStreamWord(S, 15);
    WriteStreamInteger(S, 2);
    WriteStreamInteger(S, 0);
    WriteStreamWord(S, 0);
    WriteStreamInteger(S, Integer(clNoColor));
    WriteStreamInteger(S, 0);
    WriteStreamString(S, "");
    TStringList Lines;
    WriteStreamStrings(S, &Lines);
    WriteStreamStrings(S, &Lines);
    WriteStreamWord(S, Word(0xFFFF));
}

bool SameBytes(TMemoryStream& A, TMemoryStream& B) {
    return A.GetSize() == B.GetSize() && std::memcmp(A.GetMemory(), B.GetMemory(), size_t(A.GetSize())) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    const Byte Kind = Byte(Data[0] % 4);
    const bool Old = Kind == 2 && (Data[0] / 4) % 2 == 1;
    TMemoryStream S;
    {
        std::unique_ptr<TfrView> Fresh = Make(Kind);
        frVersion = 25;
        WriteCommon(Fresh.get(), &S, Old);
    }
    if (Size > 1) S.WriteBuffer(Data + 1, LongInt(Size - 1));
    S.SetPosition(0);
    std::unique_ptr<TfrView> V = Make(Kind);
    frVersion = Old ? 23 : 25;
    try {
        V->LoadFromStream(&S);
    } catch (const EReadError&) {
        return 0;
    }
    frVersion = 25;
    TMemoryStream Once, Twice;
    V->SaveToStream(&Once);
    Once.SetPosition(0);
    std::unique_ptr<TfrView> W = Make(Kind);
    W->LoadFromStream(&Once);
    W->SaveToStream(&Twice);
    if (!SameBytes(Once, Twice)) std::abort();
    // Whatever sizes and kinds the record held, drawing stays in range.
    TBitmap Sheet;
    Sheet.SetWidth(64);
    Sheet.SetHeight(48);
    V->SetBounds(4, 4, 40, 30);
    const Integer SavedMode = DocMode;
    for (Integer Mode : {0, 1}) {
        DocMode = Mode;
        V->Draw(Sheet.GetCanvas());
    }
    DocMode = SavedMode;
    return 0;
}
