#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Memory on large pages for the test programs: blocks outside the heap, and the program's own segments moved onto
// them before the cases fork, so that no case pays a page fault per small page of the code it runs.

// A block of size bytes, rounded up to whole large pages, mapped apart from the heap and aligned to a large page,
// for memory that holds no pointers and that a process keeps (a leak checker neither reads nor counts it); the
// system backs it with large pages where it can. Null when out of memory.
void* MapLargePages(size_t size);
void UnmapLargePages(void* block, size_t size);

// A loadable segment of the program as its program header gives it, at its address in memory.
struct LoadSegment {
    uintptr_t start { 0 };
    size_t size { 0 };
    bool readable { false };
    bool writable { false };
    bool executable { false };
};

// The loadable segments and the range made read-only after relocation (relroSize 0 for none).
struct ProgramLayout {
    std::vector<LoadSegment> segments;
    uintptr_t relroStart { 0 };
    size_t relroSize { 0 };
};

// A range of whole large pages inside one segment, and the protection it keeps.
struct LargePageMove {
    uintptr_t begin { 0 };
    uintptr_t end { 0 };
    int protection { 0 };

    bool operator==(const LargePageMove&) const = default;
};

// The whole large pages inside each readable segment, less those that hold any part of the range made read-only
// after relocation, and none of a segment that wraps around the address space.
std::vector<LargePageMove> PlanLargePageMoves(const ProgramLayout& layout);

// Puts anonymous memory on large pages with the same contents and the move's protection in the place of its range;
// false, with the range left as it was, where the range is not whole large pages or anything fails. Nothing may write
// the range meanwhile: call it while the process runs one thread.
bool MoveOntoLargePages(const LargePageMove& move);

// The program's own layout (not its libraries', too small for large pages), as the loader gives it.
ProgramLayout ReadProgramLayout();
// Makes the program's planned moves; the number that were made.
size_t MoveProgramOntoLargePages();
