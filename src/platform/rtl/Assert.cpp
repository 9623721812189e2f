/*
 * Prints the failed condition or index with its place to standard error and then aborts, in
 * checked builds only; neither function returns to the code that failed.
 */
#include "platform/rtl/Assert.h"
#include "platform/rtl/AssertIndex.h"

#include <cstdio>
#include <cstdlib>

#if defined(KELDRO_CHECKED)
void KeldroAssertFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
  std::abort();
}

void KeldroIndexFailed(const char* index, long long value, long long count, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: index out of range: %s = %lld, count %lld\n", file, line, index, value,
                 count);
    std::abort();
}
#endif
