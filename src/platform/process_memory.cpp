#include "platform/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ordivo::ProcessMemory {

void returnLargeBlocks() {
#if defined(__GLIBC__)
    // A fixed threshold: by default it rises to the size of each mapped
    // block freed, up to 32 MB, after which pictures are carved from the
    // pools and stay there.
    mallopt(M_MMAP_THRESHOLD, int(largeBlock));
    mallopt(M_TRIM_THRESHOLD, int(largeBlock) * 2);
#endif
}

void trim() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace ordivo::ProcessMemory
