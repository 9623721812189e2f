/*
 * Sets two malloc thresholds once per process, through a static's initialiser.
 */
#include "platform/os/HeapPolicy.h"

#include <malloc.h>

void KeepFreedHeap() {
    static const bool Kept =
        mallopt(M_MMAP_THRESHOLD, 32 << 20) != 0 && mallopt(M_TRIM_THRESHOLD, 64 << 20) != 0;
    (void)Kept;
}
