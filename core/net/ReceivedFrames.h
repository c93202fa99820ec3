#pragma once

#include "core/net/NetDatagram.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Received frames in order, their payloads one after another in one block: cutting frames and taking them all
// allocate nothing per frame once the block has grown, and a reader walks the payloads in place.
class ReceivedFrames {
public:
    // A frame's header as it came, and the size of its restored payload.
    struct Frame {
        uint8_t flags { 0 };
        uint32_t length { 0 };
        uint16_t checksum { 0 };
        int32_t size { 0 };
    };

    // An emptied block larger than this is let go, so that one burst does not keep its memory; a connection stops
    // reading at about this much.
    static constexpr size_t kKeptCapacity = 1 << 20;

    bool Empty() const { return m_first == m_frames.size(); }
    size_t Size() const { return m_frames.size() - m_first; }
    // The payload bytes of the frames held.
    int64_t GetBytes() const { return static_cast<int64_t>(m_bytes.size() - m_head); }

    // The oldest frame and its payload; only while not empty.
    const Frame& Front() const { return m_frames[m_first]; }
    const uint8_t* FrontPayload() const { return m_bytes.data() + m_head; }
    void PopFront();
    // The oldest frame with a payload stream of its own; none when empty.
    std::optional<NetDatagram> PopDatagram();

    // Queues a frame and returns the room for its payload of frame.size bytes, to be filled by the caller.
    uint8_t* Add(const Frame& frame);
    // Moves every frame of other, in order, after those held; other is left empty.
    void TakeAll(ReceivedFrames& other);
    void Clear();

private:
    void Compact();

    std::vector<Frame> m_frames;
    std::vector<uint8_t> m_bytes;
    // The first frame held and its first payload byte: those before are taken.
    size_t m_first { 0 };
    size_t m_head { 0 };
};
