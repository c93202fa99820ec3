#include "core/net/NetDatagram.h"

#include "core/log/LogLine.h"
#include "core/net/StreamCompression.h"
#include "core/util/file/StreamOperators.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr int32_t kPayloadReserve = 4096;

// Checks, inflates and unscrambles a frame whose payload has been read; false on broken data.
bool RestoreFrame(NetDatagram& frame, bool& badData)
{
    if ((frame.flags & NetDatagram::kFlagChecksum) && DatagramChecksum(frame.payload) != frame.checksum) {
        badData = true;
        LogLine(LogLevelWarning) << "GetDatagramFromRawData: invalid datagram CRC detected.";
        return false;
    }
    if (frame.flags & NetDatagram::kFlagCompressed) {
        IntrusivePtr<MemoryFile> inflated = MakeCounted<MemoryFile>();
        if (DecompressStream(*frame.payload, *inflated, NetDatagram::kMaxInflatedLength) != 0) {
            badData = true;
            LogLine(LogLevelWarning) << "GetDatagramFromRawData: cannot unpack datagram.";
            return false;
        }
        frame.flags &= ~NetDatagram::kFlagCompressed;
        frame.payload = inflated;
    }
    if (frame.flags & NetDatagram::kFlagScrambled) {
        frame.flags &= ~NetDatagram::kFlagScrambled;
        ScrambleStream(frame.payload, NetDatagram::KeyByte);
    }
    return true;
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
    stream << header.marker << header.flags << header.length << header.checksum;
}

void ReadDatagramHeader(BaseFile& stream, NetDatagram& header)
{
    stream >> header.marker >> header.flags >> header.length >> header.checksum;
}

uint16_t DatagramChecksum(const IntrusivePtr<MemoryFile>& payload)
{
    if (!payload)
        return 0;
    const uint8_t* bytes = payload->GetData();
    const int32_t size = payload->GetSize();
    uint16_t sum = 0;
    for (int32_t i = 0; i < size; ++i)
        sum = static_cast<uint16_t>(sum + bytes[i]);
    return static_cast<uint16_t>(sum * NetDatagram::ChecksumMultiplier);
}

void ScrambleStream(const IntrusivePtr<MemoryFile>& payload, uint8_t key)
{
    if (!payload)
        return;
    uint8_t* bytes = payload->GetData();
    const int32_t size = payload->GetSize();
    for (int32_t i = 0; i < size; ++i)
        bytes[i] ^= key;
}

IntrusivePtr<MemoryFile> GetRawDataFromDatagram(const IntrusivePtr<NetDatagram>& datagram, uint8_t options)
{
    if (!datagram)
        return nullptr;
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
    if ((options & NetDatagram::kFlagCompressed) && frame.payload->GetSize() >= NetDatagram::kCompressionThreshold) {
        IntrusivePtr<MemoryFile> packed = MakeCounted<MemoryFile>();
        if (CompressStream(*frame.payload, *packed, Z_DEFAULT_COMPRESSION) != 0) {
            LogLine(LogLevelWarning) << "GetRawDataFromDatagram: cannot pack datagram";
        } else {
            frame.flags |= NetDatagram::kFlagCompressed;
            frame.payload = packed;
        }
    }
    frame.length = static_cast<uint32_t>(frame.payload->GetSize());
    if (options & NetDatagram::kFlagChecksum) {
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
    FrameHeader header {};
    header.marker = bytes[0];
    header.flags = bytes[1];
    for (int i = 0; i < 4; ++i)
        header.length |= static_cast<uint32_t>(bytes[2 + i]) << (8 * i);
    header.checksum = static_cast<uint16_t>(bytes[6] | (bytes[7] << 8));
    return header;
}

}

int GetDatagramFromRawData(IntrusivePtr<MemoryFile>& buffer, NetDatagramQueue& received, bool& badData)
{
    badData = false;
    if (!buffer)
        return 0;
    int count = 0;
    const int32_t size = buffer->GetSize();
    int32_t offset = 0;
    // Frames are cut by offset and the rest moved to the front once, so that n frames cost O(n).
    while (size - offset >= NetDatagram::kHeaderSize) {
        const FrameHeader header = HeaderAt(buffer->GetData() + offset);
        if (header.marker != NetDatagram::kMarker || header.length > NetDatagram::kMaxPayloadLength) {
            badData = true;
            LogLine(LogLevelWarning) << "GetDatagramFromRawData: incorrect datagram format detected!";
            break;
        }
        const int32_t length = static_cast<int32_t>(header.length);
        if (size - offset - NetDatagram::kHeaderSize < length)
            break;
        // Built in its place in the queue and taken back when it is broken or a keep-alive.
        NetDatagram& frame = received.emplace_back(length);
        frame.flags = header.flags;
        frame.length = header.length;
        frame.checksum = header.checksum;
        frame.payload->WriteInline(buffer->GetData() + offset + NetDatagram::kHeaderSize, length);
        offset += NetDatagram::kHeaderSize + length;
        const bool restored = RestoreFrame(frame, badData);
        if (!restored || (frame.flags & NetDatagram::kFlagKeepAlive))
            received.pop_back();
        if (!restored)
            break;
        ++count;
    }
    if (offset > 0) {
        std::memmove(buffer->GetData(), buffer->GetData() + offset, static_cast<size_t>(size - offset));
        buffer->SetSize(size - offset);
    }
    buffer->Seek(0, BaseFile::kSeekEnd);
    return count;
}
