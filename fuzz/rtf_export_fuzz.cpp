// Feeds arbitrary text to the RTF filter's rich-text box: the text stands
// for a rich-text object's output record, is spliced into a document whose
// font and colour tables already hold a few entries picked by the first
// byte, and renumbered. No crash, no hang, and the output stays within a
// small multiple of the input: a renumbered control word never grows by
// more than a few digits.
#include "report/objects/PsfrExportText.h"

#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1 || Size > 1 << 20) return 0;
    const AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    TStringList Fonts, Colors;
    for (int I = 0; I < (Data[0] & 15); ++I) Fonts.Add("0 Arial");
    for (int I = 0; I < (Data[0] >> 4); ++I) Colors.Add("000000");
    AnsiString FontTable;
    const AnsiString Out = SpliceRichText(Text, &Fonts, &Colors, FontTable);
    if (Out.size() > 3 * Text.size() + 16) std::abort();
    if (FontTable.size() > 3 * Text.size() + 16) std::abort();
    // Every font and colour taken over stands for an entry of the input.
    if (size_t(Fonts.GetCount()) > 15 + Text.size() / 3) std::abort();
    if (size_t(Colors.GetCount()) > 15 + Text.size() / 4) std::abort();
    return 0;
}
