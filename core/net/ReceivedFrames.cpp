/*
 * Keeps frame headers and payload bytes in two parallel vectors, with m_first and m_head marking
 * how much of each has been taken. Taking a frame only advances the two marks; the space is
 * reclaimed when the queue empties or when PopFront finds Compact worthwhile. The marks must move
 * together, since a payload's place follows only from the sizes of the frames before it.
 */
#include "core/net/ReceivedFrames.h"

#include <cstring>
#include <utility>

namespace {

// Taken bytes are moved out once they are this many and at least as many as those held.
constexpr size_t kCompactAfter = 4096;

}

void ReceivedFrames::PopFront()
{
    if (Empty())
        return;
    m_head += static_cast<size_t>(m_frames[m_first].size);
    ++m_first;
    // With 10000 bytes in the block, a head at 4096 stays put because 8192 is less than 10000; at
    // 5000 the other half is moved down. A move thus never copies more bytes than were taken.
    if (Empty())
        Clear();
    else if (m_head >= kCompactAfter && m_head * 2 >= m_bytes.size())
        Compact();
}

std::optional<NetDatagram> ReceivedFrames::PopDatagram()
{
    if (Empty())
        return std::nullopt;
    const Frame& front = Front();
    std::optional<NetDatagram> datagram(std::in_place, front.size);
    datagram->flags = front.flags;
    datagram->length = front.length;
    datagram->checksum = front.checksum;
    datagram->payload->Write(FrontPayload(), front.size);
    datagram->payload->Seek(0, BaseFile::kSeekBegin);
    // front refers into m_frames, so this comes last: PopFront may clear or shift the vector.
    PopFront();
    return datagram;
}

// The returned pointer holds only until the next change to the queue, as the block may move when
// it grows.
uint8_t* ReceivedFrames::Add(const Frame& frame)
{
    const size_t at = m_bytes.size();
    m_bytes.resize(at + static_cast<size_t>(frame.size));
    m_frames.push_back(frame);
    return m_bytes.data() + at;
}

void ReceivedFrames::TakeAll(ReceivedFrames& other)
{
    // Swapping copies nothing and hands our emptied vectors to other, which can fill them again.
    if (Empty()) {
        std::swap(m_frames, other.m_frames);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_first, other.m_first);
        std::swap(m_head, other.m_head);
    } else {
        m_frames.insert(m_frames.end(), other.m_frames.begin() + static_cast<std::ptrdiff_t>(other.m_first),
            other.m_frames.end());
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin() + static_cast<std::ptrdiff_t>(other.m_head),
            other.m_bytes.end());
    }
    other.Clear();
}

void ReceivedFrames::Clear()
{
    m_first = 0;
    m_head = 0;
    m_frames.clear();
    m_bytes.clear();
    if (m_bytes.capacity() > kKeptCapacity)
        m_bytes.shrink_to_fit();
    if (m_frames.capacity() * sizeof(Frame) > kKeptCapacity)
        m_frames.shrink_to_fit();
}

void ReceivedFrames::Compact()
{
    m_frames.erase(m_frames.begin(), m_frames.begin() + static_cast<std::ptrdiff_t>(m_first));
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_head));
    m_first = 0;
    m_head = 0;
}
