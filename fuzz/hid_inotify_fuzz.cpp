// Feeds arbitrary bytes to the walker of inotify event buffers: it reads
// only the bytes it is given, and the answer does not depend on bytes past
// the end.
#include "platform/os/HidBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    char* Copy = static_cast<char*>(std::malloc(Size ? Size : 1));
    std::memcpy(Copy, Data, Size);
    const bool Plain = InotifyNamesHidraw(Copy, Size);
    std::free(Copy);
    char* Padded = static_cast<char*>(std::malloc(Size + 64));
    std::memcpy(Padded, Data, Size);
    std::memset(Padded + Size, 'h', 64);
    const bool Again = InotifyNamesHidraw(Padded, Size);
    std::free(Padded);
    if (Plain != Again) std::abort();
    return 0;
}
