/*
 * Stores a size, a capacity and the entries in one block, so an empty list costs a single null
 * pointer. PlaceInArena sets up a block whose memory the arena keeps; reserve, emplace_back,
 * insert and erase first move such a list to the heap through Reallocate. The top bit of the
 * capacity tells the two kinds apart and decides whether FreeBlock frees anything. Entries are
 * destroyed in both cases.
 */
#pragma once

#include "core/util/xml/XMLArena.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

// A vector-like list of an element's entries in one pointer. A parsed element's list sits in its document's
// arena at its exact size; changing it moves it to a heap block of its own.
template<class T>
class XMLList {
public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    XMLList() = default;
    XMLList(const XMLList& other)
    {
        // Makes the capacity fit the whole copy, so the loop below never reallocates.
        reserve(other.size());
        for (const T& item : other)
            push_back(item);
    }
    XMLList(XMLList&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    ~XMLList()
    {
        clear();
        FreeBlock();
    }

    XMLList& operator=(const XMLList& other)
    {
        // The copy is complete before the old entries go, so a failed allocation leaves this list
        // as it was.
        if (this != &other)
            *this = XMLList(other);
        return *this;
    }
    XMLList& operator=(XMLList&& other) noexcept
    {
        if (this != &other) {
            clear();
            FreeBlock();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }

    // Without a block both ends are null, which is a valid empty range. Pointers into the list
    // last only until a call moves the block.
    T* begin() { return Items(); }
    T* end() { return Items() + size(); }
    const T* begin() const { return Items(); }
    const T* end() const { return Items() + size(); }
    std::reverse_iterator<T*> rbegin() { return std::reverse_iterator<T*>(end()); }
    std::reverse_iterator<T*> rend() { return std::reverse_iterator<T*>(begin()); }
    std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
    std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
    size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    T& operator[](size_t index) { return Items()[index]; }
    const T& operator[](size_t index) const { return Items()[index]; }
    T& front() { return Items()[0]; }
    const T& front() const { return Items()[0]; }
    T& back() { return Items()[size() - 1]; }
    const T& back() const { return Items()[size() - 1]; }

    // Keeps the block for reuse; only its entries are destroyed.
    void clear()
    {
        if (!m_block)
            return;
        // The count drops first: destroying an entry can reach back into this list.
        size_t count = std::exchange(m_block->size, 0);
        std::destroy_n(Items(), count);
    }

    void reserve(size_t count)
    {
        // A block in the arena fails this test even when count fits, so reserve also serves to
        // give the list a heap block.
        if (m_block && Owned() && count <= Capacity())
            return;
        Reallocate(std::max(count, size()));
    }

    template<class... Args>
    T& emplace_back(Args&&... args)
    {
        size_t count = size();
        // Growth doubles from 4 to 8 to 16. An arena list of 3 entries moves to a heap block for
        // 6.
        if (!m_block || !Owned() || count == Capacity())
            Reallocate(std::max<size_t>(count * 2, kFirstCapacity));
        T* item = new (Items() + count) T(std::forward<Args>(args)...);
        // Counted only after construction, so a constructor that throws leaves no half-made entry
        // in the list.
        ++m_block->size;
        return *item;
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }

    T* insert(const T* position, T&& item)
    {
        // Kept as an index because emplace_back may move the block. Inserting b at 1 into a, c
        // first gives a, c, b, and the rotation turns that into a, b, c.
        size_t index = static_cast<size_t>(position - begin());
        emplace_back(std::move(item));
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }

    T* erase(const T* position)
    {
        size_t index = static_cast<size_t>(position - begin());
        // Moves an arena list to the heap before it is changed; an owned block stays where it is.
        reserve(size());
        T* item = begin() + index;
        std::move(item + 1, end(), item);
        // With the count lowered, end() is the old last slot, whose value has moved down. Erasing
        // b from a, b, c leaves a, c and destroys the third slot.
        --m_block->size;
        std::destroy_at(end());
        return item;
    }

    // Room for count entries in the arena, for the caller to construct at once; the list must be empty.
    T* PlaceInArena(XMLArena& arena, size_t count)
    {
        auto* block = static_cast<Block*>(arena.Allocate(sizeof(Block) + count * sizeof(T), alignof(Block)));
        // The size counts the entries before they exist, so the caller must construct them all
        // before the list is read or destroyed.
        block->size = static_cast<uint32_t>(count);
        block->capacity = static_cast<uint32_t>(count);
        m_block = block;
        return Items();
    }

private:
    // The capacity's top bit marks a heap block of the list's own.
    struct alignas(8) Block {
        // The entries start right after this 8-byte header, so their type may need no stricter
        // alignment than the header has.
        uint32_t size;
        uint32_t capacity;
    };
    static constexpr uint32_t kOwned = 0x80000000u;
    static_assert(alignof(T) <= alignof(Block));
    static constexpr size_t kFirstCapacity = 4;

    // Needs a block; callers test m_block first.
    bool Owned() const { return (m_block->capacity & kOwned) != 0; }
    size_t Capacity() const { return m_block->capacity & ~kOwned; }
    T* Items() const { return m_block ? reinterpret_cast<T*>(m_block + 1) : nullptr; }

    // The capacity must be at least the current size. The entries are moved and the old ones
    // destroyed before the old block goes; an arena block is simply left behind.
    void Reallocate(size_t capacity)
    {
        auto* block = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(T)));
        size_t count = size();
        std::uninitialized_move_n(Items(), count, reinterpret_cast<T*>(block + 1));
        std::destroy_n(Items(), count);
        FreeBlock();
        block->size = static_cast<uint32_t>(count);
        block->capacity = static_cast<uint32_t>(capacity) | kOwned;
        m_block = block;
    }

    // Does not destroy entries, so they must be gone or moved out already.
    void FreeBlock()
    {
        if (m_block && Owned())
            ::operator delete(m_block);
        m_block = nullptr;
    }

    Block* m_block { nullptr };
};
