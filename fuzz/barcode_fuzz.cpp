// Feeds arbitrary bytes to the bar-code object's record and to the encoder.
// First byte even: the rest is a bar-code object record (design mode,
// version 25), which either reads or raises the stream's read error, writes
// back to bytes that read to the same bytes again, and draws without
// raising. First byte odd: the second byte picks the symbology (any value,
// so ordinals above 22 too), the third the check-sum settings and angle, the
// rest is the text; encoding raises only the encoder's own errors.
#include "report/objects/frBarCodeView.h"

#include "report/engine/frGlobals.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool ListedError(const AnsiString& M) {
    static const char* const Starts[] = {"Barcode must be numeric", "TfrBarcode: wrong BarcodeType",
                                         "TfrBarcode:Code93 bad Data <", "TfrBarcode:Code39 bad Data <",
                                         "TfrBarcode:Code128 bad Data <", "TfrBarcode:Codabar bad Data <",
                                         "Invalid Text len (EAN8)", "Invalid Text len (EAN13)"};
    for (const char* S : Starts)
        if (M.rfind(S, 0) == 0) return true;
    return false;
}

bool SameBytes(TMemoryStream& A, TMemoryStream& B) {
    return A.GetSize() == B.GetSize() && std::memcmp(A.GetMemory(), B.GetMemory(), size_t(A.GetSize())) == 0;
}

void Record(const std::uint8_t* Data, size_t Size) {
    TMemoryStream S;
    if (Size) S.WriteBuffer(Data, LongInt(Size));
    S.SetPosition(0);
    frVersion = 25;
    TfrBarCodeView V;
    try {
        V.LoadFromStream(&S);
    } catch (const EReadError&) {
        return;
    }
    TMemoryStream Once, Twice;
    V.SaveToStream(&Once);
    Once.SetPosition(0);
    TfrBarCodeView W;
    W.LoadFromStream(&Once);
    W.SaveToStream(&Twice);
    if (!SameBytes(Once, Twice)) std::abort();
    // Drawing is bounded: a small object on a small sheet.
    W.SetBounds(W.Left % 64, W.Top % 64, W.Width % 128, W.Height % 128);
    if (!(W.Zoom >= 0 && W.Zoom <= 4)) W.Zoom = 1;
    if (W.Memo->GetCount() && W.Memo->Get(0).size() > 40) W.Memo->Put(0, W.Memo->Get(0).substr(0, 40));
    TBitmap B;
    B.SetSize(96, 96);
    W.Draw(B.GetCanvas());
}

void Encode(const std::uint8_t* Data, size_t Size) {
    if (Size < 2) return;
    TfrBarcode B;
    B.SetTyp(TfrBarcodeType(Data[0] % 32));
    B.SetChecksum(Data[1] & 1);
    B.SetCheckSumMethod(TfrCheckSumMethod((Data[1] >> 1) & 1));
    B.SetAngle((Data[1] >> 2) * 6.0);
    B.SetRatio(1.5 + (Data[1] >> 6) * 0.5);
    B.SetText(AnsiString(reinterpret_cast<const char*>(Data + 2), Size - 2));
    try {
        const Integer W = B.GetWidth();
        if (W < 0) std::abort();
        if (Size < 40) {
            TBitmap Bmp;
            Bmp.SetSize(64, 64);
            B.SetHeight(20);
            B.DrawBarcode(Bmp.GetCanvas());
        }
    } catch (const Exception& E) {
        if (!ListedError(E.GetMessage())) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    static TfrGlobals* Globals = new TfrGlobals; // the library's world, kept for the process
    (void)Globals;
    if (Data[0] % 2 == 0)
        Record(Data + 1, Size - 1);
    else
        Encode(Data + 1, Size - 1);
    return 0;
}
