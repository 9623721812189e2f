#pragma once
// KELDRO_ASSERT checks an invariant that "cannot" break. It is active in the
// test build (KELDRO_CHECKED, set with the sanitizers) and compiles to nothing
// in release, where the condition is not evaluated. A failed check prints the
// condition and its place and aborts, so the sanitizer shows the stack.
#if defined(KELDRO_CHECKED)
[[noreturn]] void KeldroAssertFailed(const char* condition, const char* file, int line);
#define KELDRO_ASSERT(condition)                                                                             \
    ((condition) ? static_cast<void>(0) : KeldroAssertFailed(#condition, __FILE__, __LINE__))
#else
#define KELDRO_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
