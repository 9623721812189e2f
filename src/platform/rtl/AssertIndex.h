#pragma once
// KELDRO_ASSERT_INDEX(index, count) checks 0 <= index < count, for any
// integer types, in the test build (as KELDRO_ASSERT does) and prints both
// when it fails: an index off by one shows at the access, not as a wrong
// record far away. In release the check compiles to nothing.
#include "platform/rtl/Assert.h"

#include <type_traits>

template <class I, class N> constexpr bool KeldroIndexInRange(I Index, N Count) {
    static_assert(std::is_integral_v<I> && std::is_integral_v<N>);
    if constexpr (std::is_signed_v<I>)
        if (Index < 0) return false;
    if constexpr (std::is_signed_v<N>)
        if (Count <= 0) return false;
    return static_cast<unsigned long long>(Index) < static_cast<unsigned long long>(Count);
}

#if defined(KELDRO_CHECKED)
[[noreturn]] void KeldroIndexFailed(const char* index, long long value, long long count, const char* file,
                                    int line);
#define KELDRO_ASSERT_INDEX(index, count)                                                                    \
    (KeldroIndexInRange((index), (count))                                                                    \
         ? static_cast<void>(0)                                                                              \
         : KeldroIndexFailed(#index, static_cast<long long>(index), static_cast<long long>(count), __FILE__, \
                             __LINE__))
#else
#define KELDRO_ASSERT_INDEX(index, count) static_cast<void>(sizeof(KeldroIndexInRange((index), (count))))
#endif
