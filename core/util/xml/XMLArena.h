#pragma once

#include "core/util/xml/XMLString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Memory of one parsed document: its elements, their child and attribute lists and their strings, carved
// from a few large blocks. Lives while the loader fills it or any of its elements lives; then it is freed
// at once, so a big document neither makes nor frees its nodes one by one.
class XMLArena {
public:
    // expectedBytes sizes the first block (the document's length is a good guess).
    static XMLArena* Create(size_t expectedBytes);

    // A small number for the arena while it lives, never 0: elements keep it instead of a pointer.
    uint32_t Slot() const { return m_slot; }
    static XMLArena* AtSlot(uint32_t slot);

    void Retain() { ++m_users; }
    void Release();

    void* Allocate(size_t size, size_t alignment = alignof(std::max_align_t));
    XMLString NewString(std::string_view text);
    // Another handle on a string of this arena.
    static XMLString Share(const XMLString& text) { return XMLString(text.data(), XMLString::Borrowed {}); }

private:
    explicit XMLArena(size_t blockSize);
    ~XMLArena();

    struct Block {
        std::byte* start;
        size_t size;
        bool large;
    };

    void AddBlock(size_t atLeast);
    std::byte* NewBlock(size_t size);

    std::vector<Block> m_blocks;
    std::byte* m_next { nullptr };
    std::byte* m_end { nullptr };
    size_t m_blockSize;
    size_t m_users { 1 };
    uint32_t m_slot { 0 };
};
