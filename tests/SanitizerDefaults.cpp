// The address sanitizer's defaults for every test program (the environment's
// ASAN_OPTIONS still overrides them). Freed memory stays with the process
// instead of going back to the system every few seconds: giving it back and
// faulting it in again flushes the page tables of every thread of a
// multi-threaded process, and what the sanitizer finds does not depend on it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELDRO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELDRO_ASAN 1
#endif

#ifdef KELDRO_ASAN
extern "C" const char* __asan_default_options() {
    return "allocator_release_to_os_interval_ms=-1";
}
#endif
