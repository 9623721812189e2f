#pragma once
// Pools that carve many records out of one block mark what is not handed out
// as off-limits under the address checker, so that a read or write past a
// record is reported as it would be between separate allocations. Without the
// checker these do nothing. A pool unpoisons the first word of a free slot
// for its free list's link.
#include <cstddef>

// GCC names the address checker one way, clang another.
#if defined(__SANITIZE_ADDRESS__)
#define KELDRO_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELDRO_ADDRESS_CHECKED 1
#endif
#endif

#if defined(KELDRO_ADDRESS_CHECKED)
#include <sanitizer/asan_interface.h>
#endif

inline void PoisonMemory(const void* At, std::size_t Size) {
#if defined(KELDRO_ADDRESS_CHECKED)
    if (Size) __asan_poison_memory_region(At, Size);
#else
    (void)At;
    (void)Size;
#endif
}

inline void UnpoisonMemory(const void* At, std::size_t Size) {
#if defined(KELDRO_ADDRESS_CHECKED)
    if (Size) __asan_unpoison_memory_region(At, Size);
#else
    (void)At;
    (void)Size;
#endif
}
