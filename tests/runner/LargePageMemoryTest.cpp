/*
 * Checks how parts of a program are planned for and moved onto large pages. The planning is tried
 * on made-up segment tables and the move on a block that the test maps itself, with
 * /proc/self/maps showing what the system really holds. The last test moves nothing: it plans
 * again from the running program's layout and expects the runner to have moved those ranges before
 * the case began.
 */
#include "support/LargePageMemory.h"

#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

constexpr uintptr_t kLarge = platform::kLargePageSize;

// The mapping of /proc/self/maps that holds the address: its permissions and file ("" for anonymous memory).
struct Mapping {
    uintptr_t begin { 0 };
    uintptr_t end { 0 };
    std::string permissions;
    std::string file;
};

// Ranges in the map are hexadecimal and exclude their end address. An address in no mapping gives
// zeros and empty texts, so a permission check on it fails.
Mapping MappingAt(uintptr_t address)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, file;
        // Anonymous memory has no sixth field, which leaves the file empty.
        fields >> range >> permissions >> offset >> device >> inode >> file;
        const uintptr_t begin = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        if (begin <= address && address < end)
            return { begin, end, permissions, file };
    }
    return {};
}

TEST(LargePageMemory, MovesAreTheWholeLargePagesOfEachReadableSegmentOutsideTheRelocatedPart)
{
    struct Case {
        const char* layout;
        // A segment is a start and a size, followed by readable, writable and executable; a move
        // is a begin and an end with its protection.
        std::vector<LoadSegment> segments;
        // In a segment that holds the relocated part, only what follows that part is planned. With
        // the part at 0x1300000 to 0x1301000, the move starts at the next large page, 0x1400000,
        // and the whole page at 0x1000000 stays out.
        uintptr_t relroStart;
        size_t relroSize;
        std::vector<LargePageMove> moves;
    };
    const int r = PROT_READ;
    const int rx = PROT_READ | PROT_EXEC;
    const int rw = PROT_READ | PROT_WRITE;
    // Starts round up and ends round down to 0x200000. For "unaligned ends", 0x401000 becomes
    // 0x600000, and the end 0x401000 + 0x5fe000 = 0x9ff000 becomes 0x800000, so one page is moved.
    // A segment of 0x3000 bytes across 0x400000 touches two large pages but fills neither. In the
    // last two single-segment rows, start plus size passes the top of the address space, and such
    // a segment must give no move.
    const Case cases[] = {
        { "aligned code", { { 0x400000, 0x600000, true, false, true } }, 0, 0, { { 0x400000, 0xa00000, rx } } },
        { "unaligned ends", { { 0x401000, 0x5fe000, true, false, true } }, 0, 0, { { 0x600000, 0x800000, rx } } },
        { "smaller than a large page", { { 0x200000, 0x1fffff, true, false, false } }, 0, 0, {} },
        { "across one boundary only", { { 0x3ff000, 0x3000, true, true, false } }, 0, 0, {} },
        { "data after its relocated part", { { 0x1000000, 0x800000, true, true, false } }, 0x1000000, 0x200000,
            { { 0x1200000, 0x1800000, rw } } },
        { "relocated part in its middle", { { 0x1000000, 0x800000, true, true, false } }, 0x1300000, 0x1000,
            { { 0x1400000, 0x1800000, rw } } },
        { "relocated part elsewhere", { { 0x1000000, 0x400000, true, false, false } }, 0x2000000, 0x1000,
            { { 0x1000000, 0x1400000, r } } },
        { "all relocated", { { 0x1000000, 0x400000, true, true, false } }, 0xfff000, 0x402000, {} },
        { "execute only", { { 0x400000, 0x600000, false, false, true } }, 0, 0, {} },
        { "empty", { { 0x400000, 0, true, false, false } }, 0, 0, {} },
        { "wraps around", { { UINTPTR_MAX - 0x1fffff, 0x800000, true, false, false } }, 0, 0, {} },
        { "at the top", { { UINTPTR_MAX - 0xfff, 0x1000, true, false, false } }, 0, 0, {} },
        { "three segments",
            { { 0x200000, 0x400000, true, false, false }, { 0x600000, 0x400000, true, false, true },
                { 0xa01000, 0x600000, true, true, false } },
            0xa01000, 0x1000,
            { { 0x200000, 0x600000, r }, { 0x600000, 0xa00000, rx }, { 0xc00000, 0x1000000, rw } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanLargePageMoves({ c.segments, c.relroStart, c.relroSize }), c.moves) << c.layout;
}

TEST(LargePageMemory, AMoveKeepsTheContentsAndTheProtectionAndAFailedOneLeavesTheRangeAsItWas)
{
    auto* block = static_cast<uint8_t*>(MapLargePages(4 * kLarge));
    ASSERT_NE(block, nullptr);
    // i * 7 alone repeats every 256 bytes and would make all small pages equal; adding the page
    // number makes neighbouring ones differ, so swapped pages show.
    for (size_t i = 0; i < 4 * kLarge; ++i)
        block[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    const std::vector<uint8_t> before(block, block + 4 * kLarge);
    const auto begin = reinterpret_cast<uintptr_t>(block);

    // Refused: not whole large pages, an empty range, a protection the system does not know.
    const LargePageMove refused[] = { { begin + 4096, begin + kLarge + 4096, PROT_READ },
        { begin, begin, PROT_READ }, { begin, begin + kLarge, PROT_READ | 0x4000 } };
    // The third move has a proper range and fails on its protection alone, so contents and mapping
    // must survive that as well.
    for (const LargePageMove& move : refused) {
        EXPECT_FALSE(MoveOntoLargePages(move));
        EXPECT_EQ(std::memcmp(block, before.data(), before.size()), 0);
        EXPECT_EQ(MappingAt(begin).permissions, "rw-p");
    }

    // Moves the middle two of the four pages. The first and last byte of the range must be
    // read-only, while the page on either side keeps its write permission.
    ASSERT_TRUE(MoveOntoLargePages({ begin + kLarge, begin + 3 * kLarge, PROT_READ }));
    EXPECT_EQ(std::memcmp(block, before.data(), before.size()), 0);
    EXPECT_EQ(MappingAt(begin + kLarge).permissions, "r--p");
    EXPECT_EQ(MappingAt(begin + 3 * kLarge - 1).permissions, "r--p");
    EXPECT_EQ(MappingAt(begin).permissions, "rw-p");
    EXPECT_EQ(MappingAt(begin + 3 * kLarge).permissions, "rw-p");
    UnmapLargePages(block, 4 * kLarge);
}

// The program's own layout still holds large pages to move, and every case runs on them: a linker that lays the
// program out otherwise shows here instead of only in the suite's time.
TEST(LargePageMemory, EveryCaseRunsOnTheProgramsSegmentsMovedOntoLargePages)
{
    // Without the runner's preparation the program's segments are still mapped from its file, and
    // the checks below would fail.
    if (const char* inProcess = std::getenv("TARVEX_TEST_IN_PROCESS"); inProcess && std::string(inProcess) == "1")
        GTEST_SKIP() << "the cases run in the runner's own process, which moves nothing";
    const ProgramLayout layout = ReadProgramLayout();
    const std::vector<LargePageMove> moves = PlanLargePageMoves(layout);
    // Code of two large pages holds one whole large page wherever it lies.
    const bool largeCode = std::any_of(layout.segments.begin(), layout.segments.end(),
        [](const LoadSegment& segment) { return segment.executable && segment.size >= 2 * kLarge; });
    EXPECT_TRUE(!largeCode || std::any_of(moves.begin(), moves.end(), [](const LargePageMove& move) {
        return (move.protection & PROT_EXEC) != 0;
    })) << "no large page of code to move";
    for (const LargePageMove& move : moves) {
        // A moved range is anonymous memory and so has no file. The system may show neighbouring
        // ranges as one mapping, so it has to enclose the move rather than equal it.
        const Mapping mapping = MappingAt(move.begin);
        EXPECT_EQ(mapping.file, "") << std::hex << move.begin << " is still mapped from " << mapping.file;
        EXPECT_LE(mapping.begin, move.begin);
        EXPECT_GE(mapping.end, move.end);
    }
}

}
