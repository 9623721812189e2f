// Feeds arbitrary bytes to the version-resource reader: it must either
// refuse them with its own error or give entries and languages read from
// inside them, and never read past their end.
#include "corelib/JclErrors.h"
#include "corelib/JclFileVersionInfo.h"
#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    // The raw resource lives in its own heap block, so the sanitizer sees
    // every read past the input.
    AnsiString Raw(reinterpret_cast<const char*>(Data), Size);
    Raw.shrink_to_fit();
    try {
        auto Info = TJclFileVersionInfo::FromResource(Raw);
        // Every table that gave entries has its language.
        for (Integer I = 0; I < Info->GetItemList()->GetCount(); ++I) {
            auto Table = reinterpret_cast<std::intptr_t>(Info->GetItemList()->GetObject(I));
            if (Table < 0 || static_cast<std::size_t>(Table) >= Info->GetLanguages().size()) abort();
        }
        if (Info->GetTranslations().size() * 4 > Size) abort();
        for (Integer K = 1; K <= 12; ++K)
            (void)Info->GetKeyValue(K);
    } catch (const EJclFileVersionInfoError&) {
    }
    return 0;
}
