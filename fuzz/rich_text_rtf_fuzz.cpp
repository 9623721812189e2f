// Feeds arbitrary bytes to the rich-text engine's RTF reader. Whatever loads
// is laid out at a width the first byte picks, and written: the RTF written
// reads back to a document that writes the same RTF again. Deep nesting,
// huge numbers and unbalanced groups load without crashing, hanging or
// growing without bound.
#include "platform/vcl/RichText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1 || Size > 1 << 20) return 0;
    const Integer Width = 100 + Integer(Data[0]) * 40;
    const AnsiString Rtf(reinterpret_cast<const char*>(Data + 1), Size - 1);
    TRichDocument Doc;
    Doc.LoadRtf(Rtf);
    TRichRender R;
    R.Twips = TRect{0, 0, Width, 20000};
    Integer Start = 0;
    for (int Pass = 0; Pass < 4 && Start < Doc.Length(); ++Pass) {
        const Integer Next = Doc.FormatRange(Start, R);
        if (Next < Start || Next > Doc.Length()) std::abort();
        if (Next == Start) break;
        Start = Next;
    }
    const AnsiString Once = Doc.SaveRtf();
    TRichDocument Back;
    Back.LoadRtf(Once);
    if (Back.Text() != Doc.Text()) std::abort();
    if (Back.SaveRtf() != Once) std::abort();
    return 0;
}
