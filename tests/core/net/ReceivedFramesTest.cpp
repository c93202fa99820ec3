/*
 * Drives the ReceivedFrames queue through adding, popping and handing over frames, and compares
 * the results with payloads built afresh by the test. Payloads are runs of consecutive byte
 * values, so a shifted or misplaced byte fails a comparison. Frame count and byte total are
 * checked next to the contents, since both must stay right while the storage behind them moves.
 */
#include "core/net/ReceivedFrames.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

Bytes Payload(uint8_t first, int32_t size)
{
    Bytes bytes;
    for (int32_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(first + i));
    return bytes;
}

void Add(ReceivedFrames& frames, const Bytes& payload)
{
    const int32_t size = static_cast<int32_t>(payload.size());
    // The frame is queued before its bytes are there: Add returns the room to fill.
    uint8_t* room = frames.Add(ReceivedFrames::Frame { 0, static_cast<uint32_t>(size), 0, size });
    if (size > 0)
        std::memcpy(room, payload.data(), payload.size());
}

Bytes PopFront(ReceivedFrames& frames)
{
    if (frames.Empty()) {
        ADD_FAILURE() << "no frame";
        return {};
    }
    // Copied before the pop, because the pointer leads into the queue's own storage.
    Bytes payload(frames.FrontPayload(), frames.FrontPayload() + frames.Front().size);
    frames.PopFront();
    return payload;
}

// A reader that always leaves frames behind still gets each in order, whole, as the taken bytes are moved out.
TEST(ReceivedFrames, AQueueNeverEmptiedKeepsOrderAndBytesAcrossCompaction)
{
    ReceivedFrames frames;
    int64_t held = 0;
    int32_t added = 0;
    int32_t taken = 0;
    // Sizes 3, 10 and 17 are 0, others run from 100 to 149 (4 gives 104). Three in and two out a
    // round leave 1200 - 800 = 400 frames to drain.
    const auto size = [](int32_t n) { return n % 7 == 3 ? 0 : 100 + n % 50; };
    for (int32_t round = 0; round < 400; ++round) {
        for (int32_t i = 0; i < 3; ++i, ++added) {
            Add(frames, Payload(static_cast<uint8_t>(added), size(added)));
            held += size(added);
        }
        for (int32_t i = 0; i < 2; ++i, ++taken) {
            ASSERT_EQ(PopFront(frames), Payload(static_cast<uint8_t>(taken), size(taken))) << taken;
            held -= size(taken);
        }
        ASSERT_EQ(frames.GetBytes(), held);
        ASSERT_EQ(frames.Size(), static_cast<size_t>(added - taken));
    }
    for (; !frames.Empty(); ++taken)
        ASSERT_EQ(PopFront(frames), Payload(static_cast<uint8_t>(taken), size(taken)));
    EXPECT_EQ(taken, added);
    EXPECT_EQ(frames.GetBytes(), 0);
    frames.PopFront();
    EXPECT_TRUE(frames.Empty());
}

TEST(ReceivedFrames, TakeAllPutsTheOtherFramesAfterThoseHeld)
{
    ReceivedFrames source;
    Add(source, Payload(1, 3));
    Add(source, Payload(10, 2));
    Add(source, Payload(20, 4));
    // Leaves taken bytes at the front, so the hand-over has to start at the second payload.
    EXPECT_EQ(PopFront(source), Payload(1, 3));

    ReceivedFrames into;
    into.TakeAll(source);
    EXPECT_TRUE(source.Empty());
    EXPECT_EQ(source.GetBytes(), 0);
    EXPECT_EQ(into.Size(), 2u);

    Add(source, Payload(30, 1));
    Add(source, Payload(40, 5));
    EXPECT_EQ(PopFront(source), Payload(30, 1));
    EXPECT_EQ(PopFront(into), Payload(10, 2));
    into.TakeAll(source);
    EXPECT_TRUE(source.Empty());
    EXPECT_EQ(into.GetBytes(), 4 + 5);
    EXPECT_EQ(PopFront(into), Payload(20, 4));
    EXPECT_EQ(PopFront(into), Payload(40, 5));
    EXPECT_TRUE(into.Empty());

    // What source holds next is its own again.
    Add(source, Payload(50, 2));
    std::optional<NetDatagram> datagram = source.PopDatagram();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(Content(datagram->payload), Payload(50, 2));
    EXPECT_EQ(datagram->payload->GetPosition(), 0);
    EXPECT_FALSE(source.PopDatagram());
}

}
