#include "platform/LargePages.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace platform {

namespace {

size_t RoundToLargePages(size_t size)
{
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

void* MapLargePages(size_t size)
{
    const size_t rounded = RoundToLargePages(size);
    void* mapped = mmap(nullptr, rounded + kLargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t block = (start + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
    if (block > start)
        munmap(mapped, block - start);
    munmap(reinterpret_cast<void*>(block + rounded), start + kLargePageSize - block);
    madvise(reinterpret_cast<void*>(block), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(block);
}

void UnmapLargePages(void* block, size_t size)
{
    if (block)
        munmap(block, RoundToLargePages(size));
}

}
