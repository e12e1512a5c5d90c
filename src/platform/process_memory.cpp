#include "platform/process_memory.h"

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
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

void preferLargePages(void* data, qsizetype bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole large pages inside the block.
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t end = (start + std::uintptr_t(bytes)) & ~(kLarge - 1);
    if (data && bytes > 0 && end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

void returnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace ordivo::ProcessMemory
