/*
 * Packs datagrams into wire frames and cuts received bytes back into frames. Packing scrambles,
 * compresses and takes the checksum, in that order and as the options ask, and receiving undoes
 * this in reverse. CutFrames walks the buffer, RestoreFrame checks and inflates each payload, and
 * Deliver hands it to a sink, which decides where it is stored: in a stream per frame or in one
 * shared block. The first failed check ends the cutting; its description goes back through
 * failedCheck, and frames cut before it stay delivered.
 */
#include "core/net/NetDatagram.h"

#include "core/log/LogLine.h"
#include "core/net/ReceivedFrames.h"
#include "core/net/StreamCompression.h"
#include "core/util/file/StreamOperators.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr int32_t kPayloadReserve = 4096;

uint16_t Checksum(const uint8_t* bytes, int32_t size)
{
    // The sum wraps at 65536: 258 bytes of 0xFF add up to 65790, which leaves 254 to be
    // multiplied.
    uint16_t sum = 0;
    for (int32_t i = 0; i < size; ++i)
        sum = static_cast<uint16_t>(sum + bytes[i]);
    return static_cast<uint16_t>(sum * NetDatagram::ChecksumMultiplier);
}

// out may be in.
void ScrambleBytes(uint8_t* out, const uint8_t* in, int32_t size, uint8_t key)
{
    // XOR with the same key undoes itself, so this loop both scrambles and unscrambles: 0x41 with
    // key 0x0F gives 0x4E, and 0x4E gives 0x41 again.
    for (int32_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(in[i] ^ key);
}

}

NetDatagram::NetDatagram()
    : NetDatagram(kPayloadReserve)
{
}

NetDatagram::NetDatagram(int32_t payloadCapacity)
    : payload(MakeCounted<MemoryFile>())
{
    payload->Reserve(payloadCapacity);
}

void WriteDatagramHeader(BaseFile& stream, const NetDatagram& header)
{
    // The field order and widths, 1 + 1 + 4 + 2 bytes, are also what HeaderAt reads by offset; the
    // two must change together.
    stream << header.marker << header.flags << header.length << header.checksum;
}

void ReadDatagramHeader(BaseFile& stream, NetDatagram& header)
{
    stream >> header.marker >> header.flags >> header.length >> header.checksum;
}

uint16_t DatagramChecksum(const IntrusivePtr<MemoryFile>& payload)
{
    return payload ? Checksum(payload->GetData(), payload->GetSize()) : 0;
}

void ScrambleStream(const IntrusivePtr<MemoryFile>& payload, uint8_t key)
{
    if (!payload)
        return;
    ScrambleBytes(payload->GetData(), payload->GetData(), payload->GetSize(), key);
}

IntrusivePtr<MemoryFile> GetRawDataFromDatagram(const IntrusivePtr<NetDatagram>& datagram, uint8_t options)
{
    if (!datagram)
        return nullptr;
    // The caller's datagram is changed, not copied: its header fields are overwritten and its
    // payload may be scrambled in place or replaced by the packed one. A second call would start
    // from those changed bytes, so it needs a fresh payload.
    NetDatagram& frame = *datagram;
    frame.marker = NetDatagram::kMarker;
    frame.flags = 0;
    frame.checksum = 0;
    if (!frame.payload)
        frame.payload = MakeCounted<MemoryFile>();

    if ((options & NetDatagram::kFlagScrambled) && frame.payload->GetSize() > 0) {
        frame.flags |= NetDatagram::kFlagScrambled;
        ScrambleStream(frame.payload, NetDatagram::KeyByte);
    }
    // The size is still that of the plain payload, since scrambling keeps it; a constant key also
    // keeps repeats, so the data still packs.
    if ((options & NetDatagram::kFlagCompressed) && frame.payload->GetSize() >= NetDatagram::kCompressionThreshold) {
        IntrusivePtr<MemoryFile> packed = MakeCounted<MemoryFile>();
        // On failure the payload and the flag stay as they were, and the frame goes out
        // uncompressed.
        if (CompressStream(*frame.payload, *packed, Z_DEFAULT_COMPRESSION) != 0) {
            LogLine(LogLevelWarning) << "GetRawDataFromDatagram: cannot pack datagram";
        } else {
            frame.flags |= NetDatagram::kFlagCompressed;
            frame.payload = packed;
        }
    }
    frame.length = static_cast<uint32_t>(frame.payload->GetSize());
    if (options & NetDatagram::kFlagChecksum) {
        // Taken over the bytes as they travel, so the receiver can check them before it inflates
        // anything.
        frame.checksum = DatagramChecksum(frame.payload);
        frame.flags |= NetDatagram::kFlagChecksum;
    }
    if (options & NetDatagram::kFlagKeepAlive)
        frame.flags |= NetDatagram::kFlagKeepAlive;

    // The peer would drop the connection on such a frame.
    if (frame.length > NetDatagram::kMaxPayloadLength) {
        LogLine(LogLevelError) << "GetRawDataFromDatagram: datagram of " << frame.length << " bytes exceeds the limit of "
                               << NetDatagram::kMaxPayloadLength << " bytes; not sent.";
        return nullptr;
    }

    IntrusivePtr<MemoryFile> raw = MakeCounted<MemoryFile>();
    raw->Reserve(NetDatagram::kHeaderSize + static_cast<int32_t>(frame.length));
    WriteDatagramHeader(*raw, frame);
    frame.payload->WriteTo(*raw);
    return raw;
}

namespace {

struct FrameHeader {
    uint8_t marker;
    uint8_t flags;
    uint32_t length;
    uint16_t checksum;
};

// The header read in place: marker, flags, then the little-endian length and checksum.
FrameHeader HeaderAt(const uint8_t* bytes)
{
    // Starts at zero because the length is built up with OR. Reading byte by byte works at any
    // alignment and on any byte order: 34 12 at offset 6 is the checksum 0x1234.
    FrameHeader header {};
    header.marker = bytes[0];
    header.flags = bytes[1];
    for (int i = 0; i < 4; ++i)
        header.length |= static_cast<uint32_t>(bytes[2 + i]) << (8 * i);
    header.checksum = static_cast<uint16_t>(bytes[6] | (bytes[7] << 8));
    return header;
}

}

namespace {

// Frames cut into a queue, each with a payload stream of its own.
class QueueSink {
public:
    explicit QueueSink(NetDatagramQueue& frames)
        : m_frames(frames)
    {
    }

    uint8_t* Add(const FrameHeader& header, uint8_t flags, int32_t size)
    {
        // The payload is allocated for size, the restored length, while frame.length keeps the
        // length from the wire; they may differ for a compressed frame.
        NetDatagram& frame = m_frames.emplace_back(size);
        frame.flags = flags;
        frame.length = header.length;
        frame.checksum = header.checksum;
        return frame.payload->WriteSpan(size);
    }

private:
    NetDatagramQueue& m_frames;
};

// Frames cut into one block of payloads.
class BlockSink {
public:
    explicit BlockSink(ReceivedFrames& frames)
        : m_frames(frames)
    {
    }

    uint8_t* Add(const FrameHeader& header, uint8_t flags, int32_t size)
    {
        return m_frames.Add(ReceivedFrames::Frame { flags, header.length, header.checksum, size });
    }

private:
    ReceivedFrames& m_frames;
};

// Gives the sink a restored frame's payload, unscrambled on the way; a keep-alive is not queued.
template<class Sink>
void Deliver(const FrameHeader& header, uint8_t flags, const uint8_t* payload, int32_t size, Sink& sink)
{
    // Tested only after RestoreFrame has checked the payload, and CutFrames still counts the
    // frame, so a keep-alive shows that the peer is there.
    if (flags & NetDatagram::kFlagKeepAlive)
        return;
    const bool scrambled = (flags & NetDatagram::kFlagScrambled) != 0;
    flags &= ~NetDatagram::kFlagScrambled;
    // Called for an empty payload too, so that a frame without one still reaches the reader; only
    // the copying is skipped.
    uint8_t* room = sink.Add(header, flags, size);
    if (size <= 0)
        return;
    if (scrambled)
        ScrambleBytes(room, payload, size, NetDatagram::KeyByte);
    else
        std::memcpy(room, payload, static_cast<size_t>(size));
}

// Checks, inflates and unscrambles a frame's payload as it came on the wire; false on broken data.
template<class Sink>
bool RestoreFrame(const FrameHeader& header, const uint8_t* wire, Sink& sink, const char*& failedCheck)
{
    const int32_t length = static_cast<int32_t>(header.length);
    if ((header.flags & NetDatagram::kFlagChecksum) && Checksum(wire, length) != header.checksum) {
        failedCheck = "a wrong checksum";
        LogLine(LogLevelWarning) << "GetDatagramFromRawData: invalid datagram CRC detected.";
        return false;
    }
    if (!(header.flags & NetDatagram::kFlagCompressed)) {
        Deliver(header, header.flags, wire, length, sink);
        return true;
    }
    MemoryFile packed(length);
    packed.Write(wire, length);
    MemoryFile inflated;
    if (DecompressStream(packed, inflated, NetDatagram::kMaxInflatedLength) != 0) {
        failedCheck = "a payload that does not unpack";
        LogLine(LogLevelWarning) << "GetDatagramFromRawData: cannot unpack datagram.";
        return false;
    }
    Deliver(header, static_cast<uint8_t>(header.flags & ~NetDatagram::kFlagCompressed), inflated.GetData(),
        inflated.GetSize(), sink);
    return true;
}

template<class Sink>
int CutFrames(IntrusivePtr<MemoryFile>& buffer, Sink sink, const char*& failedCheck)
{
    failedCheck = nullptr;
    if (!buffer)
        return 0;
    int count = 0;
    const int32_t size = buffer->GetSize();
    int32_t offset = 0;
    // Frames are cut by offset and the rest moved to the front once, so that n frames cost O(n).
    while (size - offset >= NetDatagram::kHeaderSize) {
        const FrameHeader header = HeaderAt(buffer->GetData() + offset);
        // The length is compared while still unsigned; 0xFFFFFFFF would become -1 in the cast
        // below.
        if (header.marker != NetDatagram::kMarker || header.length > NetDatagram::kMaxPayloadLength) {
            failedCheck = header.marker != NetDatagram::kMarker ? "a wrong frame marker" : "a frame length over the limit";
            LogLine(LogLevelWarning) << "GetDatagramFromRawData: incorrect datagram format detected!";
            break;
        }
        const int32_t length = static_cast<int32_t>(header.length);
        // The payload is not all here: with 10 of 12 bytes come, the frame stays in the buffer,
        // header included, for a later call.
        if (size - offset - NetDatagram::kHeaderSize < length)
            break;
        const uint8_t* wire = buffer->GetData() + offset + NetDatagram::kHeaderSize;
        // Moved past the frame before its payload is checked, so a frame with a bad payload leaves
        // the buffer, while one with a bad header stays at the front.
        offset += NetDatagram::kHeaderSize + length;
        if (!RestoreFrame(header, wire, sink, failedCheck))
            break;
        ++count;
    }
    if (offset > 0) {
        // The ranges may overlap, which memcpy does not allow. By now the payloads have been
        // copied out, so no wire pointer is still in use.
        std::memmove(buffer->GetData(), buffer->GetData() + offset, static_cast<size_t>(size - offset));
        buffer->SetSize(size - offset);
    }
    buffer->Seek(0, BaseFile::kSeekEnd);
    return count;
}

}

int GetDatagramFromRawData(IntrusivePtr<MemoryFile>& buffer, NetDatagramQueue& received, bool& badData)
{
    const char* failedCheck = nullptr;
    // A positive count can come with badData set: two good frames before a broken one give 2 and
    // true.
    const int count = CutFrames(buffer, QueueSink(received), failedCheck);
    badData = failedCheck != nullptr;
    return count;
}

int GetDatagramFromRawData(IntrusivePtr<MemoryFile>& buffer, ReceivedFrames& received, bool& badData)
{
    const char* failedCheck = nullptr;
    const int count = GetDatagramFromRawData(buffer, received, failedCheck);
    badData = failedCheck != nullptr;
    return count;
}

int GetDatagramFromRawData(IntrusivePtr<MemoryFile>& buffer, ReceivedFrames& received, const char*& failedCheck)
{
    // The sink goes by value but holds a reference, so the frames land in the caller's received.
    return CutFrames(buffer, BlockSink(received), failedCheck);
}
