#include "core/util/xml/XMLArena.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kSmallestBlock = 1024;
constexpr size_t kLargestBlock = 4 * 1024 * 1024;
// Parsed trees take about three times their document.
constexpr size_t kTreePerDocument = 3;

std::byte* AlignUp(std::byte* pointer, size_t alignment)
{
    auto address = reinterpret_cast<uintptr_t>(pointer);
    return pointer + ((alignment - address % alignment) % alignment);
}

}

XMLArena* XMLArena::Create(size_t expectedBytes)
{
    return new XMLArena(std::clamp(expectedBytes * kTreePerDocument / 4, kSmallestBlock, kLargestBlock));
}

XMLArena::XMLArena(size_t blockSize)
    : m_blockSize(blockSize)
{
}

XMLArena::~XMLArena()
{
    for (std::byte* block : m_blocks)
        ::operator delete(block);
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
        if (size > m_blockSize / 4) {
            auto* own = static_cast<std::byte*>(::operator new(size));
            m_blocks.push_back(own);
            return own;
        }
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
    m_next = static_cast<std::byte*>(::operator new(size));
    m_end = m_next + size;
    m_blocks.push_back(m_next);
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
