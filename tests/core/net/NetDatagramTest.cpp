/*
 * Checks the wire format of datagrams in both directions. Packing scrambles the payload,
 * compresses it when it is long enough, takes a checksum of the result and puts an 8-byte header
 * in front. GetDatagramFromRawData goes the other way: it cuts whole frames off the front of a
 * buffer, leaves an incomplete one there for the next call and stops at the first broken one. Pack
 * makes inputs with the real packer, NetDatagramFrame writes headers by hand, and CutFrames runs
 * both receiving overloads on the same bytes. The last tests check the zlib wrappers on their own.
 */
#include "core/net/NetDatagram.h"
#include "core/net/ReceivedFrames.h"
#include "core/net/StreamCompression.h"
#include "core/util/file/StreamOperators.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

// Repeats a phrase of 33 characters, so byte 33 is 'n' again like byte 0, and long results
// compress well.
Bytes Text(int32_t size)
{
    Bytes bytes;
    for (int32_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>("nick-and-some-numbers-0123456789 "[i % 33]));
    return bytes;
}

// A linear congruential generator with a fixed seed: the bytes are the same on each run and hardly
// compress. Bits 16 to 23 are taken because the low bits of such a generator repeat quickly; the
// lowest one just alternates.
Bytes Noise(int32_t size)
{
    Bytes bytes;
    uint32_t state = 12345;
    for (int32_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<uint8_t>(state >> 16));
    }
    return bytes;
}

IntrusivePtr<NetDatagram> Datagram(const Bytes& payload)
{
    IntrusivePtr<NetDatagram> datagram = MakeCounted<NetDatagram>();
    datagram->payload->Write(payload.data(), static_cast<int32_t>(payload.size()));
    return datagram;
}

// An empty result means that the packer refused the payload, since an accepted one gives at least
// the 8 header bytes.
Bytes Pack(const Bytes& payload, uint8_t options = NetDatagram::kDefaultOptions)
{
    IntrusivePtr<MemoryFile> raw = GetRawDataFromDatagram(Datagram(payload), options);
    return raw ? Content(raw) : Bytes();
}

// A frame written by hand, for the broken ones.
Bytes NetDatagramFrame(uint8_t marker, uint8_t flags, uint32_t length, uint16_t checksum, const Bytes& payload)
{
    MemoryFile stream;
    // The argument types set the field widths, 1 + 1 + 4 + 2 = 8 bytes. Nothing is checked against
    // the payload, so the length or checksum can be wrong on purpose.
    stream << marker << flags << length << checksum;
    stream.Write(payload.data(), static_cast<int32_t>(payload.size()));
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The outcome of one cutting call. The buffer holds the bytes not consumed, so a test can append
// to it and cut again into the same queue.
struct Cut {
    int count { 0 };
    bool badData { false };
    NetDatagramQueue received;
    IntrusivePtr<MemoryFile> buffer;
};

Cut CutFrames(const Bytes& bytes)
{
    Cut cut;
    cut.buffer = Stream(bytes);
    cut.count = GetDatagramFromRawData(cut.buffer, cut.received, cut.badData);

    // A connection cuts the same frames into one block of payloads.
    IntrusivePtr<MemoryFile> buffer = Stream(bytes);
    ReceivedFrames block;
    bool badData = false;
    EXPECT_EQ(GetDatagramFromRawData(buffer, block, badData), cut.count);
    EXPECT_EQ(badData, cut.badData);
    // The leftover bytes have to agree too, or the two overloads would continue differently when
    // more data arrives.
    EXPECT_EQ(Content(buffer), Content(cut.buffer));
    EXPECT_EQ(block.Size(), cut.received.size());
    for (const NetDatagram& frame : cut.received) {
        std::optional<NetDatagram> same = block.PopDatagram();
        if (!same) {
            // ASSERT_TRUE cannot be used in this function: it returns without a value, and a Cut
            // has to be returned.
            ADD_FAILURE() << "the block holds fewer frames";
            break;
        }
        EXPECT_EQ(Content(same->payload), Content(frame.payload));
        EXPECT_EQ(same->flags, frame.flags);
        EXPECT_EQ(same->length, frame.length);
        EXPECT_EQ(same->checksum, frame.checksum);
    }
    return cut;
}

uint16_t Checksum(const Bytes& bytes)
{
    return DatagramChecksum(Stream(bytes));
}

TEST(NetDatagram, HeaderIsMarkerFlagsLengthAndChecksumLittleEndian)
{
    NetDatagram header;
    EXPECT_EQ(header.marker, 18);
    EXPECT_EQ(header.payload->GetSize(), 0);
    // The header bytes differ from one another, so a swapped order shows up: 0x04030201 has to be
    // written as 1, 2, 3, 4.
    header.flags = 0x85;
    header.length = 0x04030201;
    header.checksum = 0xBEEF;
    MemoryFile stream;
    WriteDatagramHeader(stream, header);
    ASSERT_EQ(stream.GetSize(), 8);
    EXPECT_EQ(Bytes(stream.GetData(), stream.GetData() + 8), (Bytes { 18, 0x85, 1, 2, 3, 4, 0xEF, 0xBE }));

    NetDatagram read;
    // Writing left the position behind the header, so it has to go back before the same bytes can
    // be read.
    stream.Seek(0, BaseFile::kSeekBegin);
    ReadDatagramHeader(stream, read);
    EXPECT_EQ(read.marker, 18);
    EXPECT_EQ(read.flags, 0x85);
    EXPECT_EQ(read.length, 0x04030201u);
    EXPECT_EQ(read.checksum, 0xBEEF);
}

TEST(NetDatagram, ChecksumIsTheWrappingByteSumTimesTheMultiplier)
{
    EXPECT_EQ(Checksum({}), 0);
    EXPECT_EQ(Checksum({ 1, 2, 3 }), static_cast<uint16_t>(6 * NetDatagram::ChecksumMultiplier));
    // 300 bytes of 0xFF sum to 76500, which wraps to 10964.
    EXPECT_EQ(Checksum(Bytes(300, 0xFF)), static_cast<uint16_t>(10964 * NetDatagram::ChecksumMultiplier));

    IntrusivePtr<MemoryFile> stream = Stream({ 200, 100 });
    // The position must not matter: the sum is 200 + 100 = 300, not the 100 that lies ahead of it.
    stream->Seek(1, BaseFile::kSeekBegin);
    EXPECT_EQ(DatagramChecksum(stream), static_cast<uint16_t>(300 * NetDatagram::ChecksumMultiplier));
}

TEST(NetDatagram, ScramblingTwiceRestoresTheBytes)
{
    IntrusivePtr<MemoryFile> stream = Stream({ 0x00, 0x0F, 0xFF });
    // Each byte is XORed with the key, for example 0x0F ^ 0x3C = 0x33. A second pass with the same
    // key cancels the first.
    ScrambleStream(stream, 0x3C);
    EXPECT_EQ(Content(stream), (Bytes { 0x3C, 0x33, 0xC3 }));
    ScrambleStream(stream, 0x3C);
    EXPECT_EQ(Content(stream), (Bytes { 0x00, 0x0F, 0xFF }));
}

TEST(NetDatagram, PackingChoosesFlagsBySizeAndOptions)
{
    // The flag bits are 0x01 checksum, 0x02 compressed, 0x04 scrambled and 0x80 keep-alive. The
    // options are a request, and the flags say what was done: the default options give 0x01 for an
    // empty payload, 0x05 from 1 to 59 bytes and 0x07 from 60 on.
    struct Case {
        int32_t size;
        uint8_t options;
        uint8_t flags;
    };
    const Case cases[] = {
        { 0, NetDatagram::kDefaultOptions, 0x01 },
        { 1, NetDatagram::kDefaultOptions, 0x05 },
        { 59, NetDatagram::kDefaultOptions, 0x05 },
        { 60, NetDatagram::kDefaultOptions, 0x07 },
        { 5000, NetDatagram::kDefaultOptions, 0x07 },
        { 100, 0x00, 0x00 },
        { 100, NetDatagram::kFlagCompressed, 0x02 },
        { 0, NetDatagram::kFlagKeepAlive, 0x80 },
        { 0, NetDatagram::kDefaultOptions | NetDatagram::kFlagKeepAlive, 0x81 },
    };
    for (const Case& c : cases) {
        IntrusivePtr<NetDatagram> datagram = Datagram(Text(c.size));
        IntrusivePtr<MemoryFile> raw = GetRawDataFromDatagram(datagram, c.options);
        ASSERT_TRUE(raw) << c.size;
        EXPECT_EQ(raw->GetPosition(), raw->GetSize());
        // Packing writes the flags and the length into the datagram it was given, so the object
        // describes its frame afterwards.
        EXPECT_EQ(datagram->flags, c.flags) << c.size << " " << int(c.options);
        EXPECT_EQ(raw->GetData()[1], c.flags);
        EXPECT_EQ(raw->GetSize(), 8 + static_cast<int32_t>(datagram->length));
        // The length counts payload bytes as sent. For a compressed frame that depends on zlib, so
        // the plain ones alone have a value known beforehand.
        if (!(c.flags & NetDatagram::kFlagCompressed)) {
            EXPECT_EQ(datagram->length, static_cast<uint32_t>(c.size));
        }
    }
    EXPECT_EQ(Pack({}), (Bytes { 18, 0x01, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(GetRawDataFromDatagram(nullptr, NetDatagram::kDefaultOptions), nullptr);
}

TEST(NetDatagram, ShortPayloadIsScrambledAndChecksummedByteForByte)
{
    // With the default options 59 bytes is the longest payload left uncompressed, so the expected
    // frame can be built here without zlib.
    const Bytes payload = Text(59);
    Bytes scrambled = payload;
    for (uint8_t& byte : scrambled)
        byte ^= NetDatagram::KeyByte;
    // The checksum covers the bytes as sent, after scrambling, so a receiver can compare it before
    // undoing anything.
    const uint16_t checksum = Checksum(scrambled);
    const Bytes expected = NetDatagramFrame(18, 0x05, 59, checksum, scrambled);
    EXPECT_EQ(Pack(payload), expected);
}

TEST(NetDatagram, LongPayloadIsScrambledThenCompressedAsOneZlibStream)
{
    const Bytes payload = Text(3000);
    const Bytes raw = Pack(payload);
    ASSERT_GT(raw.size(), 8u);
    const Bytes sent(raw.begin() + 8, raw.end());
    EXPECT_LT(sent.size(), payload.size());
    // Bytes 6 and 7 hold the checksum, low byte first; it is taken over the compressed bytes, not
    // over the text.
    EXPECT_EQ(raw[6] | raw[7] << 8, Checksum(sent));

    // The ten spare bytes leave room for a stream that unpacks to slightly too much, which then
    // fails in the comparison at the end.
    Bytes inflated(payload.size() + 10);
    uLongf size = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &size, sent.data(), sent.size()), Z_OK);
    inflated.resize(size);
    // Scrambling came before compression, so it is undone after inflating.
    for (uint8_t& byte : inflated)
        byte ^= NetDatagram::KeyByte;
    EXPECT_EQ(inflated, payload);
}

TEST(NetDatagram, FrameAboveTheReceiveLimitIsRefusedWithALogLine)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // Noise does not shrink, so even with compression on this payload stays above the 20000 bytes
    // that a receiver accepts.
    EXPECT_EQ(GetRawDataFromDatagram(Datagram(Noise(20001)), NetDatagram::kDefaultOptions), nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("GetRawDataFromDatagram: datagram of ", LogLevelError.value));
    // What compresses below the limit goes.
    EXPECT_NE(GetRawDataFromDatagram(Datagram(Text(100000)), NetDatagram::kDefaultOptions), nullptr);
    EXPECT_NE(GetRawDataFromDatagram(Datagram(Noise(20000)), 0), nullptr);
}

TEST(NetDatagram, PackedFramesComeBackAsTheyWere)
{
    const uint8_t allOptions[] = { 0, 1, 2, 4, NetDatagram::kDefaultOptions };
    // The sizes 59, 60 and 61 lie around the point where compression sets in, and 200000 is ten
    // times the frame limit.
    for (int32_t size : { 0, 1, 59, 60, 61, 4096, 19000, 200000 }) {
        for (uint8_t options : allOptions) {
            // Only compression brings the largest one under the limit.
            if (size > 20000 && !(options & NetDatagram::kFlagCompressed))
                continue;
            Cut cut = CutFrames(Pack(Text(size), options));
            EXPECT_FALSE(cut.badData) << size;
            ASSERT_EQ(cut.received.size(), 1u) << size << " " << int(options);
            EXPECT_EQ(Content(cut.received.front().payload), Text(size));
            // Unpacking clears the compressed and scrambled bits once it has undone them, so the
            // flags match the plain payload; the checksum bit may stay.
            EXPECT_EQ(cut.received.front().flags & ~NetDatagram::kFlagChecksum, 0);
            EXPECT_EQ(cut.buffer->GetSize(), 0);
        }
    }
}

TEST(NetDatagram, CuttingKeepsIncompleteFramesForTheNextCall)
{
    const Bytes first = Pack(Text(10));
    const Bytes second = Pack(Text(500));
    const Bytes third = Pack(Text(70));

    // Seven bytes are one short of a header, so not even the length can be read and the buffer has
    // to stay untouched.
    Cut seven = CutFrames(Bytes(first.begin(), first.begin() + 7));
    EXPECT_EQ(seven.count, 0);
    EXPECT_EQ(seven.buffer->GetSize(), 7);

    Bytes halfThird(third.begin(), third.begin() + third.size() / 2);
    Cut cut = CutFrames(Concat({ first, second, halfThird }));
    EXPECT_EQ(cut.count, 2);
    EXPECT_FALSE(cut.badData);
    ASSERT_EQ(cut.received.size(), 2u);
    EXPECT_EQ(Content(cut.received[0].payload), Text(10));
    EXPECT_EQ(Content(cut.received[1].payload), Text(500));
    EXPECT_EQ(Content(cut.buffer), halfThird);

    // New data belongs behind the kept half; written anywhere else it would overwrite bytes of the
    // unfinished frame.
    cut.buffer->Seek(0, BaseFile::kSeekEnd);
    cut.buffer->Write(third.data() + halfThird.size(), static_cast<int32_t>(third.size() - halfThird.size()));
    // The return value counts the frames of this call alone, while the queue still holds the two
    // cut before.
    EXPECT_EQ(GetDatagramFromRawData(cut.buffer, cut.received, cut.badData), 1);
    ASSERT_EQ(cut.received.size(), 3u);
    EXPECT_EQ(Content(cut.received[2].payload), Text(70));
    EXPECT_EQ(cut.buffer->GetSize(), 0);
}

TEST(NetDatagram, KeepAliveFramesAreCountedButNotQueued)
{
    // Two of the three frames are keep-alives, so the returned count must not be taken for the
    // number of queued datagrams.
    Cut cut = CutFrames(Concat({ Pack({}, NetDatagram::kFlagKeepAlive), Pack(Text(5)), NetDatagramFrame(18, 0x80, 0, 0, {}) }));
    EXPECT_EQ(cut.count, 3);
    ASSERT_EQ(cut.received.size(), 1u);
    EXPECT_EQ(Content(cut.received[0].payload), Text(5));
}

TEST(NetDatagram, LengthLimitIsInclusive)
{
    Cut limit = CutFrames(Pack(Noise(20000), 0));
    EXPECT_FALSE(limit.badData);
    EXPECT_EQ(limit.count, 1);

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // The header comes without any payload: a length of 20001 is refused at once instead of
    // waiting for the bytes it announces.
    Cut over = CutFrames(NetDatagramFrame(18, 0, 20001, 0, {}));
    EXPECT_TRUE(over.badData);
    EXPECT_EQ(over.count, 0);
    EXPECT_TRUE(capture->ContainsAtLevel("GetDatagramFromRawData: incorrect datagram format detected!", LogLevelWarning.value));
}

TEST(NetDatagram, BrokenFramesSetBadDataAfterTheGoodOnes)
{
    const Bytes good = Pack(Text(20));
    const Bytes payload = Text(8);
    Bytes badDeflate = Text(100);
    // 0x78 is the usual first byte of a zlib stream, but 'i' (0x69) follows, and 0x7869 = 30825 is
    // not a multiple of 31 as a zlib header has to be.
    badDeflate[0] = 0x78;
    // 2 MiB of zeros pack into a few kilobytes. The assertion on the packed size makes sure that
    // the frame passes the length limit, so the refusal has to come from unpacking.
    Bytes bomb(2 << 20, 0);
    uLongf bombSize = compressBound(bomb.size());
    Bytes packedBomb(bombSize);
    ASSERT_EQ(compress(packedBomb.data(), &bombSize, bomb.data(), bomb.size()), Z_OK);
    packedBomb.resize(bombSize);
    ASSERT_LE(packedBomb.size(), 20000u);

    struct Case {
        const char* name;
        Bytes frame;
        const char* warning;
    };
    const Case cases[] = {
        { "bad marker", NetDatagramFrame(17, 0, 8, 0, payload), "GetDatagramFromRawData: incorrect datagram format detected!" },
        { "wrong checksum", NetDatagramFrame(18, 0x01, 8, static_cast<uint16_t>(Checksum(payload) + 1), payload), "GetDatagramFromRawData: invalid datagram CRC detected." },
        { "not zlib", NetDatagramFrame(18, 0x02, 100, 0, badDeflate), "GetDatagramFromRawData: cannot unpack datagram." },
        { "inflates past 1 MiB", NetDatagramFrame(18, 0x02, static_cast<uint32_t>(packedBomb.size()), 0, packedBomb), "GetDatagramFromRawData: cannot unpack datagram." },
    };
    for (const Case& c : cases) {
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        // A good frame stands on both sides of the broken one. A count of 1 shows that the first
        // is kept and that cutting does not resume behind the damage.
        Cut cut = CutFrames(Concat({ good, c.frame, good }));
        EXPECT_TRUE(cut.badData) << c.name;
        EXPECT_EQ(cut.count, 1) << c.name;
        ASSERT_EQ(cut.received.size(), 1u) << c.name;
        EXPECT_EQ(Content(cut.received[0].payload), Text(20));
        EXPECT_TRUE(capture->ContainsAtLevel(c.warning, LogLevelWarning.value)) << c.name;
    }

    // Without the checksum flag the field is not looked at.
    Cut unchecked = CutFrames(NetDatagramFrame(18, 0, 8, 0x1234, payload));
    EXPECT_FALSE(unchecked.badData);
    EXPECT_EQ(unchecked.received.size(), 1u);
}

TEST(NetDatagram, BadMarkerLeavesTheBufferAtTheBrokenFrame)
{
    const Bytes broken = NetDatagramFrame(0x13, 0, 0, 0, {});
    Cut cut = CutFrames(Concat({ Pack(Text(3)), broken }));
    EXPECT_TRUE(cut.badData);
    // The good frame in front has been removed, so the buffer starts with the broken marker.
    EXPECT_EQ(Content(cut.buffer), broken);
}

TEST(StreamCompression, RoundTripsAcrossSeveralBufferFulls)
{
    // The noise stays long when packed, and the text grows a lot when unpacked, so the output is
    // large in both directions.
    const Bytes original = Concat({ Noise(70000), Text(150000) });
    IntrusivePtr<MemoryFile> source = Stream(original);
    MemoryFile packed;
    MemoryFile unpacked;
    ASSERT_EQ(CompressStream(*source, packed, Z_DEFAULT_COMPRESSION), 0);
    // The packed stream is handed on as CompressStream left it; no seek is needed between the two
    // calls.
    ASSERT_EQ(DecompressStream(packed, unpacked), 0);
    EXPECT_EQ(Bytes(unpacked.GetData(), unpacked.GetData() + unpacked.GetSize()), original);

    MemoryFile empty;
    MemoryFile packedEmpty;
    MemoryFile unpackedEmpty;
    // Empty input still packs into a complete zlib stream, which unpacks to nothing. Having no
    // bytes at all is an error, as the next test shows.
    ASSERT_EQ(CompressStream(empty, packedEmpty, Z_DEFAULT_COMPRESSION), 0);
    EXPECT_EQ(DecompressStream(packedEmpty, unpackedEmpty), 0);
    EXPECT_EQ(unpackedEmpty.GetSize(), 0);
}

TEST(StreamCompression, DecompressionEndsAtTheStreamEndAndFailsOnTruncation)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<MemoryFile> source = Stream(Text(1000));
    MemoryFile packed;
    ASSERT_EQ(CompressStream(*source, packed, 9), 0);
    Bytes zlib(packed.GetData(), packed.GetData() + packed.GetSize());

    MemoryFile out;
    EXPECT_EQ(DecompressStream(*Stream(Concat({ zlib, { 1, 2, 3 } })), out), 0);
    EXPECT_EQ(out.GetSize(), 1000);

    MemoryFile truncatedOut;
    // A zlib stream ends with a 4-byte Adler-32 checksum, so cutting 5 bytes also takes one byte
    // of the compressed data.
    EXPECT_EQ(DecompressStream(*Stream(Bytes(zlib.begin(), zlib.end() - 5)), truncatedOut), Z_DATA_ERROR);
    MemoryFile emptyOut;
    EXPECT_EQ(DecompressStream(*Stream({}), emptyOut), Z_DATA_ERROR);
    MemoryFile boundedOut;
    // The third argument limits the unpacked size: 1000 bytes do not fit into 999, and the result
    // differs from that for damaged data.
    EXPECT_EQ(DecompressStream(*Stream(zlib), boundedOut, 999), -1);
    // Reading past the end of a MemoryFile logs this warning, so its absence shows that the
    // truncated and empty inputs were not read beyond their size.
    EXPECT_FALSE(capture->Contains("Trying to read data out file bounds."));

    // The states kept between messages start clean after a failure and after a change of level.
    MemoryFile again;
    EXPECT_EQ(DecompressStream(*Stream(zlib), again), 0);
    EXPECT_EQ(again.GetSize(), 1000);
    MemoryFile repacked;
    // The level changes from 9 to the default, and source has been compressed once already without
    // being rewound here; all 1000 bytes still have to come out.
    ASSERT_EQ(CompressStream(*source, repacked, Z_DEFAULT_COMPRESSION), 0);
    MemoryFile repackedOut;
    EXPECT_EQ(DecompressStream(repacked, repackedOut), 0);
    EXPECT_EQ(repackedOut.GetSize(), 1000);
}

}
