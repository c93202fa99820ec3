#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Blocks of one size carved from slabs that are kept for reuse: objects made and dropped by the hundred
// thousand neither search the heap nor make the system fault their memory in anew. With none left in use,
// the slabs fill again from the start, in order.
class SlotPool {
public:
    explicit SlotPool(size_t objectSize);

    void* Allocate();
    void Free(void* pointer);
    // For a class's own operator new and delete: a derived class of another size takes the heap.
    void* New(size_t size);
    void Delete(void* pointer, size_t size);

private:
    struct FreeSlot {
        FreeSlot* next;
    };

    static constexpr size_t kSlotsPerSlab = 512;

    size_t m_objectSize;
    size_t m_slotSize;
    FreeSlot* m_free { nullptr };
    std::byte* m_next { nullptr };
    size_t m_unused { 0 };
    size_t m_nextSlab { 0 };
    size_t m_live { 0 };
    std::vector<std::unique_ptr<std::byte[]>> m_slabs;
};
