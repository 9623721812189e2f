// Feeds arbitrary text to the print dialog's page-list parser: it selects
// pages or raises the conversion error, never hangs, and what it keeps
// stays within the page count (the first byte picks it, up to 255).
#include "report/engine/frPageList.h"

#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const Integer Count = Data[0];
    AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    try {
        TfrPageList L = frParsePageList(Text, Count);
        if (L.Selected.size() > static_cast<std::size_t>(Count)) std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
