// Feeds arbitrary bytes to the HID report-descriptor parser: whatever the
// items claim, it reads only the bytes it is given (the copy ends exactly
// where the input does) and never loops without end.
#include "platform/os/HidBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    // A copy of exactly Size bytes, so that a read past the end is seen.
    std::uint8_t* Copy = static_cast<std::uint8_t*>(std::malloc(Size ? Size : 1));
    for (std::size_t I = 0; I < Size; ++I)
        Copy[I] = Data[I];
    const THidReportInfo Info = ParseHidReportDescriptor(Copy, Size);
    (void)Info;
    std::free(Copy);
    return 0;
}
