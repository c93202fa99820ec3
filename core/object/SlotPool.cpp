/*
 * Serves slots from the free list first, then from the rest of the current slab, then from the
 * next slab, allocating one only when no kept slab remains. A freed slot holds the list's link in
 * its own bytes.
 */
#include "core/object/SlotPool.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);

}

// Rounds up to the alignment: where that is 16, a 40-byte object gets (40 + 15) / 16 * 16 = 48
// bytes.
SlotPool::SlotPool(size_t objectSize)
    : m_objectSize(objectSize)
    , m_slotSize((std::max(objectSize, sizeof(FreeSlot)) + kAlignment - 1) / kAlignment * kAlignment)
{
}

void* SlotPool::Allocate()
{
    ++m_live;
    if (m_free) {
        FreeSlot* slot = m_free;
        m_free = slot->next;
        return slot;
    }
    if (m_unused == 0) {
        if (m_nextSlab == m_slabs.size())
            m_slabs.push_back(std::make_unique_for_overwrite<std::byte[]>(m_slotSize * kSlotsPerSlab));
        m_next = m_slabs[m_nextSlab++].get();
        m_unused = kSlotsPerSlab;
    }
    void* slot = m_next;
    m_next += m_slotSize;
    --m_unused;
    return slot;
}

void SlotPool::Free(void* pointer)
{
    // With the last slot returned, the list is dropped whole and the next Allocate starts again at
    // the first slab.
    if (--m_live == 0) {
        m_free = nullptr;
        m_nextSlab = 0;
        m_unused = 0;
        return;
    }
    auto* slot = static_cast<FreeSlot*>(pointer);
    slot->next = m_free;
    m_free = slot;
}

void* SlotPool::New(size_t size)
{
    if (size != m_objectSize)
        return ::operator new(size);
    return Allocate();
}

void SlotPool::Delete(void* pointer, size_t size)
{
    if (!pointer)
        return;
    if (size != m_objectSize) {
        ::operator delete(pointer);
        return;
    }
    Free(pointer);
}
