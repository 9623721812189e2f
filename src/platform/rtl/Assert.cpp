#include "platform/rtl/Assert.h"

#include <cstdio>
#include <cstdlib>

#if defined(KELDRO_CHECKED)
void KeldroAssertFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
  std::abort();
}
#endif
