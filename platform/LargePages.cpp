/*
 * Allocates memory aligned to large pages, to be released with FreeLargePages.
 */
#include "platform/LargePages.h"

#include <cstdlib>
#include <sys/mman.h>

namespace platform {

namespace {

size_t RoundToLargePages(size_t size)
{
    // 3 MiB becomes 4 MiB: aligned_alloc is given a whole multiple of its alignment.
    return (size + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
}

}

void* AllocateLargePages(size_t size)
{
    size_t rounded = RoundToLargePages(size);
    void* block = std::aligned_alloc(kLargePageSize, rounded);
    if (!block)
        return nullptr;
    // Only advice: without large pages the block works the same.
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void FreeLargePages(void* block)
{
    std::free(block);
}

}
