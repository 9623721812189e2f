// Feeds arbitrary bytes to the readers of sysfs attribute files: the
// "uevent" lines, a first line (USB strings) and hex numbers.
#include "platform/os/HidBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    const auto Pairs = ParseSysfsUevent(Text);
    for (const auto& [Key, Value] : Pairs)
        if (Key.find('\n') != std::string::npos || Value.find('\n') != std::string::npos) std::abort();
    const AnsiString Line = SysfsFirstLine(Text);
    if (Line.size() > Size || Line.find('\n') != std::string::npos) std::abort();
    std::uint32_t Value = 0;
    if (ParseSysfsHex(Line, Value) && Line.size() > 8) std::abort();
    return 0;
}
