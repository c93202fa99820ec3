/*
 * Puts the running program's own segments on large pages. The loader's program headers give the
 * layout, the plan trims each segment to whole large pages, and each range is copied to an aligned
 * block that is then remapped over the original addresses. Addresses stay the same, so pointers
 * into the moved ranges remain valid. A range that fails is not counted, and the next ones are
 * still tried.
 */
#include "support/LargePageMemory.h"

#include "platform/LargePages.h"

#include <link.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using platform::kLargePageSize;

uintptr_t RoundDown(uintptr_t value)
{
    return value / kLargePageSize * kLargePageSize;
}

// An aligned value stays as it is; one byte more goes up to the next boundary. The sum must not
// overflow, so the planner checks a segment's start before rounding it.
uintptr_t RoundUp(uintptr_t value)
{
    return RoundDown(value + kLargePageSize - 1);
}

// Copies without the sanitizers' eyes: a writable segment holds the redzones between globals.
__attribute__((no_sanitize("address", "undefined"))) void CopyPages(uint8_t* to, const uint8_t* from, size_t size)
{
    // The volatile reads keep the compiler from turning the loop into a memcpy call, which the
    // address sanitizer would intercept. Copying whole words loses no tail, since the caller
    // accepts only multiples of a large page.
    const volatile uint64_t* source = reinterpret_cast<const volatile uint64_t*>(from);
    uint64_t* target = reinterpret_cast<uint64_t*>(to);
    for (size_t i = 0; i < size / sizeof(uint64_t); ++i)
        target[i] = source[i];
}

// The program comes first in the list of loaded objects.
int ReadFirstLayout(dl_phdr_info* info, size_t, void* data)
{
    auto& layout = *static_cast<ProgramLayout*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_GNU_RELRO) {
            layout.relroStart = info->dlpi_addr + header.p_vaddr;
            layout.relroSize = header.p_memsz;
        } else if (header.p_type == PT_LOAD) {
            layout.segments.push_back({ info->dlpi_addr + header.p_vaddr, header.p_memsz, (header.p_flags & PF_R) != 0,
                (header.p_flags & PF_W) != 0, (header.p_flags & PF_X) != 0 });
        }
    }
    // A nonzero result ends dl_iterate_phdr after this first object, so no library's segments join
    // the layout.
    return 1;
}

}

void* MapLargePages(size_t size)
{
    const size_t rounded = RoundUp(size);
    // mmap aligns only to small pages, so one extra large page makes room for an aligned block. A
    // mapping that starts a quarter page past a boundary loses three quarters in front and a
    // quarter behind.
    void* mapped = mmap(nullptr, rounded + kLargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t block = RoundUp(start);
    if (block > start)
        munmap(mapped, block - start);
    // An aligned start leaves the whole extra page to cut here, so this length is never zero.
    munmap(reinterpret_cast<void*>(block + rounded), start + kLargePageSize - block);
    // Only advice: without large pages the block works the same.
    madvise(reinterpret_cast<void*>(block), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(block);
}

void UnmapLargePages(void* block, size_t size)
{
    if (block)
        munmap(block, RoundUp(size));
}

std::vector<LargePageMove> PlanLargePageMoves(const ProgramLayout& layout)
{
    std::vector<LargePageMove> moves;
    const uintptr_t relroEnd = layout.relroStart + layout.relroSize;
    for (const LoadSegment& segment : layout.segments) {
        const uintptr_t segmentEnd = segment.start + segment.size;
        // What can't be read can't be copied; a segment that wraps around the address space is no segment.
        if (!segment.readable || segmentEnd < segment.start || segment.start > UINTPTR_MAX - kLargePageSize)
            continue;
        // Rounding inward leaves out partly filled pages at the ends: a segment from 0.5 to 3.25
        // large pages yields 1 to 3, and one from 0.5 to 1.5 yields nothing.
        uintptr_t begin = RoundUp(segment.start);
        const uintptr_t end = RoundDown(segmentEnd);
        // The part made read-only after relocation keeps its own pages.
        if (layout.relroSize > 0 && layout.relroStart < end && begin < relroEnd)
            begin = RoundUp(relroEnd);
        if (end <= begin)
            continue;
        moves.push_back({ begin, end,
            PROT_READ | (segment.writable ? PROT_WRITE : 0) | (segment.executable ? PROT_EXEC : 0) });
    }
    return moves;
}

bool MoveOntoLargePages(const LargePageMove& move)
{
    if (move.begin % kLargePageSize != 0 || move.end % kLargePageSize != 0 || move.end <= move.begin)
        return false;
    const size_t size = move.end - move.begin;
    auto* block = static_cast<uint8_t*>(MapLargePages(size));
    if (!block)
        return false;
    // The copy must come before mprotect, which may take away the block's write permission.
    CopyPages(block, reinterpret_cast<const uint8_t*>(move.begin), size);
    // Nothing may write the range between the copy and the move: only system calls run here.
    if ((move.protection != (PROT_READ | PROT_WRITE) && mprotect(block, size, move.protection) != 0)
        || syscall(SYS_mremap, block, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, move.begin) == -1) {
        UnmapLargePages(block, size);
        return false;
    }
    // The remap has moved the block away from its first address, so there is nothing to unmap
    // here.
    return true;
}

ProgramLayout ReadProgramLayout()
{
    ProgramLayout layout;
    dl_iterate_phdr(ReadFirstLayout, &layout);
    return layout;
}

size_t MoveProgramOntoLargePages()
{
    size_t moved = 0;
    for (const LargePageMove& move : PlanLargePageMoves(ReadProgramLayout()))
        moved += MoveOntoLargePages(move) ? 1 : 0;
    return moved;
}
