// Feeds arbitrary bytes to the walker of kernel uevent messages (the
// netlink datagram: "action@path", then NUL-separated KEY=VALUE pairs): it
// reads only the bytes it is given, whatever the separators say, and the
// answer does not depend on bytes past the end.
#include "platform/os/HidBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    char* Copy = static_cast<char*>(std::malloc(Size ? Size : 1));
    std::memcpy(Copy, Data, Size);
    const bool Plain = IsHidrawUevent(Copy, Size);
    std::free(Copy);
    // The same message followed by other bytes in the buffer reads alike.
    char* Padded = static_cast<char*>(std::malloc(Size + 16));
    std::memcpy(Padded, Data, Size);
    std::memset(Padded + Size, 'X', 16);
    const bool Again = IsHidrawUevent(Padded, Size);
    std::free(Padded);
    if (Plain != Again) std::abort();
    return 0;
}
