#pragma once

#include <cstddef>

namespace platform {

// The size of a large page; blocks of memory at least this big are worth asking for in large pages.
inline constexpr size_t kLargePageSize = 2 * 1024 * 1024;

// A block of size bytes (rounded up to whole large pages) that the system backs with large pages where it
// can: filling it then costs a page fault per large page instead of one per small page. Null when out of memory.
void* AllocateLargePages(size_t size);
void FreeLargePages(void* block);

}
