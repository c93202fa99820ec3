#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <cstdint>
#include <deque>

// One frame of a connection: an 8-byte header and a payload that may be scrambled, compressed
// and checksummed. The wire format is fixed by the servers.
class NetDatagram : public Object {
public:
    static constexpr uint8_t kMarker = 18;
    static constexpr int32_t kHeaderSize = 8;

    static constexpr uint8_t kFlagChecksum = 0x01;
    static constexpr uint8_t kFlagCompressed = 0x02;
    static constexpr uint8_t kFlagScrambled = 0x04;
    static constexpr uint8_t kFlagKeepAlive = 0x80;

    // What both server clients send with: checksum, compression and scrambling.
    static constexpr uint8_t kDefaultOptions = kFlagChecksum | kFlagCompressed | kFlagScrambled;

    static constexpr int32_t kCompressionThreshold = 60;
    static constexpr uint32_t kMaxPayloadLength = 20000;
    static constexpr int64_t kMaxInflatedLength = 1 << 20;

    // Shared with the servers: each must equal the servers' value.
    static inline uint8_t KeyByte { 0x5A };
    static inline uint16_t ChecksumMultiplier { 0x2F1B };

    NetDatagram();
    // A received frame's payload is reserved at exactly its length rather than the usual 4096 bytes.
    explicit NetDatagram(int32_t payloadCapacity);

    uint8_t marker { kMarker };
    uint8_t flags { 0 };
    uint32_t length { 0 };
    uint16_t checksum { 0 };
    IntrusivePtr<MemoryFile> payload;
};

// Received frames are held by value: cutting a frame allocates nothing beyond its payload.
using NetDatagramQueue = std::deque<NetDatagram>;

void WriteDatagramHeader(BaseFile& stream, const NetDatagram& header);
void ReadDatagramHeader(BaseFile& stream, NetDatagram& header);

uint16_t DatagramChecksum(const IntrusivePtr<MemoryFile>& payload);
void ScrambleStream(const IntrusivePtr<MemoryFile>& payload, uint8_t key);

// Packs the datagram in place with the option flags and returns the frame's bytes, positioned at
// their end; null without a datagram or when the frame would exceed what a peer accepts.
IntrusivePtr<MemoryFile> GetRawDataFromDatagram(const IntrusivePtr<NetDatagram>& datagram, uint8_t options);

class ReceivedFrames;

// Cuts every complete frame from the front of buffer, restores it and queues it (keep-alive frames
// are counted, not queued). Returns the number of frames cut; the buffer keeps what follows them.
int GetDatagramFromRawData(IntrusivePtr<MemoryFile>& buffer, NetDatagramQueue& received, bool& badData);
int GetDatagramFromRawData(IntrusivePtr<MemoryFile>& buffer, ReceivedFrames& received, bool& badData);
// The same; a broken frame leaves the check it failed in failedCheck, in words (null when none failed).
int GetDatagramFromRawData(IntrusivePtr<MemoryFile>& buffer, ReceivedFrames& received, const char*& failedCheck);
