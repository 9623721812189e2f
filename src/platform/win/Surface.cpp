// Pixel buffers. A large one is placed on large-page boundaries and asks
// for large pages, so that a picture of tens of megabytes comes in through
// a few dozen page faults instead of thousands.
#include "platform/win/Surface.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {
constexpr std::size_t LargePage = std::size_t(2) << 20;
} // namespace

void TSurface::TFreePixels::operator()(std::uint32_t* Pixels) const noexcept {
    std::free(Pixels);
}

TSurface::TPixels TSurface::NewPixels(std::size_t Count) {
    const std::size_t Bytes = Count * sizeof(std::uint32_t);
    void* Memory = nullptr;
    if (Bytes >= 2 * LargePage) {
        const std::size_t Rounded = (Bytes + LargePage - 1) / LargePage * LargePage;
        Memory = std::aligned_alloc(LargePage, Rounded);
        // Only advice: without large pages the memory is as good.
        if (Memory) ::madvise(Memory, Rounded, MADV_HUGEPAGE);
    } else {
        Memory = std::malloc(Bytes);
    }
    if (!Memory) throw std::bad_alloc();
    return TPixels(static_cast<std::uint32_t*>(Memory));
}
