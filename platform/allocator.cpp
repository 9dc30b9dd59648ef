/*
 * Applies the analysis settings to glibc's malloc through mallopt, with the thresholds given in
 * bytes as shifts of a mebibyte.
 */
#include "platform/allocator.h"

#include <malloc.h>

namespace tavo {

void tune_allocator_for_analyses()
{
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    ::mallopt(M_TOP_PAD, 1 << 20);
}

}  // namespace tavo
