#include "core/util/xml/XMLArena.h"

#include "platform/LargePages.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kSmallestBlock = 1024;
constexpr size_t kLargestBlock = 2 * platform::kLargePageSize;
// Parsed trees take about three times their document.
constexpr size_t kTreePerDocument = 3;
// Largest blocks of dropped documents kept for the next ones, up to this many bytes: a program that loads
// big documents again and again neither asks the system for their memory nor waits while it clears it.
constexpr size_t kKeptBytes = 64 * 1024 * 1024;

std::byte* AlignUp(std::byte* pointer, size_t alignment)
{
    auto address = reinterpret_cast<uintptr_t>(pointer);
    return pointer + ((alignment - address % alignment) % alignment);
}

// Live arenas by slot; slot 0 stays empty.
std::vector<XMLArena*>& Slots()
{
    static std::vector<XMLArena*>* slots = new std::vector<XMLArena*>(1, nullptr);
    return *slots;
}

std::vector<uint32_t>& FreeSlots()
{
    static std::vector<uint32_t>* free = new std::vector<uint32_t>();
    return *free;
}

// Blocks of kLargestBlock bytes in large pages.
std::vector<std::byte*>& KeptBlocks()
{
    static std::vector<std::byte*>* kept = new std::vector<std::byte*>();
    return *kept;
}

}

XMLArena* XMLArena::AtSlot(uint32_t slot)
{
    return Slots()[slot];
}

XMLArena* XMLArena::Create(size_t expectedBytes)
{
    return new XMLArena(std::clamp(expectedBytes * kTreePerDocument / 4, kSmallestBlock, kLargestBlock));
}

XMLArena::XMLArena(size_t blockSize)
    : m_blockSize(blockSize)
{
    if (FreeSlots().empty()) {
        m_slot = static_cast<uint32_t>(Slots().size());
        Slots().push_back(this);
        return;
    }
    m_slot = FreeSlots().back();
    FreeSlots().pop_back();
    Slots()[m_slot] = this;
}

XMLArena::~XMLArena()
{
    Slots()[m_slot] = nullptr;
    FreeSlots().push_back(m_slot);
    for (const Block& block : m_blocks) {
        if (block.large && block.size == kLargestBlock && KeptBlocks().size() < kKeptBytes / kLargestBlock)
            KeptBlocks().push_back(block.start);
        else if (block.large)
            platform::FreeLargePages(block.start);
        else
            ::operator delete(block.start);
    }
}

void XMLArena::Release()
{
    if (--m_users == 0)
        delete this;
}

void* XMLArena::Allocate(size_t size, size_t alignment)
{
    std::byte* start = AlignUp(m_next, alignment);
    if (!m_next || start + size > m_end) {
        // A list bigger than a quarter block gets a block of its own; the current one stays open.
        if (size > m_blockSize / 4)
            return NewBlock(size);
        AddBlock(size + alignment);
        start = AlignUp(m_next, alignment);
    }
    m_next = start + size;
    return start;
}

void XMLArena::AddBlock(size_t atLeast)
{
    if (m_next)
        m_blockSize = std::min(m_blockSize * 2, kLargestBlock);
    size_t size = std::max(m_blockSize, atLeast);
    if (size >= platform::kLargePageSize && size <= kLargestBlock && !KeptBlocks().empty()) {
        size = kLargestBlock;
        m_blocks.push_back({ KeptBlocks().back(), size, true });
        KeptBlocks().pop_back();
        m_next = m_blocks.back().start;
    } else {
        m_next = NewBlock(size);
    }
    m_end = m_next + size;
}

std::byte* XMLArena::NewBlock(size_t size)
{
    // Big blocks take large pages: a fresh process faults a big document's tree in far faster.
    if (size >= platform::kLargePageSize) {
        if (void* large = platform::AllocateLargePages(size)) {
            m_blocks.push_back({ static_cast<std::byte*>(large), size, true });
            return m_blocks.back().start;
        }
    }
    m_blocks.push_back({ static_cast<std::byte*>(::operator new(size)), size, false });
    return m_blocks.back().start;
}

XMLString XMLArena::NewString(std::string_view text)
{
    if (text.empty())
        return XMLString();
    auto* block = static_cast<char*>(Allocate(XMLString::kHeaderSize + text.size() + 1, alignof(uint32_t)));
    auto header = static_cast<uint32_t>(text.size());
    std::memcpy(block, &header, XMLString::kHeaderSize);
    std::memcpy(block + XMLString::kHeaderSize, text.data(), text.size());
    block[XMLString::kHeaderSize + text.size()] = '\0';
    return XMLString(block + XMLString::kHeaderSize, XMLString::Borrowed {});
}
