// Takes arbitrary bytes as a text object's stored display format (the
// first four bytes, little-endian, the format code; the rest its custom
// text) and opens the format dialog on it. Confirming unchanged gives a
// code of a known category and format, digits within their byte, the text
// unchanged; that code opens and confirms to itself.
#include "report/designer/frFmtForm.h"

#include "report/engine/frGlobals.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct TWorld {
    TWorld() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        Form = std::make_unique<TfrFmtForm>(nullptr);
    }
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TfrFmtForm> Form;
};

TWorld& World() {
    static TWorld W;
    return W;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TfrFmtForm* F = World().Form.get();
    std::uint32_t Stored = 0;
    for (size_t I = 0; I < 4 && I < Size; ++I) Stored |= std::uint32_t(Data[I]) << (8 * I);
    const AnsiString Text = Size > 4 ? AnsiString(reinterpret_cast<const char*>(Data) + 4, Size - 4) : AnsiString();
    F->Show(static_cast<Integer>(Stored), Text);
    const Integer Code = F->ResultCode();
    if (F->ResultText() != Text) std::abort();
    const TfrFormatParts P = frSplitFormat(Code);
    if (P.Category < 0 || P.Category >= frFormatCategories) std::abort();
    if (P.Index < 0 || P.Index >= frFormatsPerCategory || frFormatIndexText(P.Category, P.Index).empty()) std::abort();
    if (P.Category != 1 && (P.Digits != 0 || P.Separator != ',')) std::abort();
    if (static_cast<std::uint32_t>(Code) >> 28) std::abort();
    F->Show(Code, Text);
    if (F->ResultCode() != Code) std::abort();
    return 0;
}
