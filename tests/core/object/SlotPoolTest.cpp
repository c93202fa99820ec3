/*
 * Checks that SlotPool hands out separate, aligned slots of one size, takes them back for reuse,
 * and serves requests of another size from elsewhere.
 */
#include "core/object/SlotPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(SlotPool, SlotsAreDistinctAlignedAndReusedAndRefillInOrderOnceAllAreFree)
{
    constexpr size_t kSize = 40;
    constexpr int kCount = 1500; // more than one slab
    SlotPool pool(kSize);
    std::vector<void*> slots;
    for (int i = 0; i < kCount; ++i) {
        void* slot = pool.Allocate();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slot) % alignof(std::max_align_t), 0u);
        // The whole slot is filled with its index modulo 256, so a neighbour that overlapped it
        // would change the last byte read back below.
        std::memset(slot, i & 0xFF, kSize);
        slots.push_back(slot);
    }
    EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size());
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(slots[i])[kSize - 1], i & 0xFF) << "slot " << i << " was overwritten";

    pool.Free(slots[7]);
    EXPECT_EQ(pool.Allocate(), slots[7]) << "a freed slot is handed out again";

    for (void* slot : slots)
        pool.Free(slot);
    // With all slots free the pool starts again from the first one, rather than from the slot
    // freed last.
    EXPECT_EQ(pool.Allocate(), slots[0]);
    EXPECT_EQ(pool.Allocate(), slots[1]);
}

TEST(SlotPool, ObjectsOfAnotherSizeTakeTheHeap)
{
    SlotPool pool(40);
    void* pooled = pool.New(40);
    void* larger = pool.New(64);
    std::memset(larger, 1, 64);
    pool.Delete(larger, 64);
    pool.Delete(nullptr, 40);
    pool.Delete(pooled, 40);
    EXPECT_EQ(pool.New(40), pooled) << "the pooled slot came back to the pool";
}

}
