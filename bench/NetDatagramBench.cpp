// The transport's road for one message (DataGram to frame bytes and back) beside bare zlib with one reused
// state on the same bytes, and the cutting of many small frames that arrive in one buffer.
#include "core/net/DataGram.h"
#include "core/net/NetDatagram.h"
#include "core/net/ReceivedFrames.h"
#include "core/util/file/StreamOperators.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Packs and unpacks generated messages at sizes of 40, 1024 and 16384 bytes, once through the
// transport's functions and once through zlib or a plain copy. Body makes the message; Pack turns
// it into a raw frame for the road, while FrameBytes lays out the matching input for the
// baselines. Compressed decides for the baselines whether zlib runs at all. The last benchmark
// joins many frames from Pack and times only their cutting.
constexpr uint16_t kType = 0x0211;

// A body like the lobby's lists: ids, nicks and levels.
IntrusivePtr<MemoryFile> Body(int32_t size)
{
    // A static switch shared by the streams, so it is set before the first string is written.
    BaseFile::ShortStringLengths = true;
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    // The fixed seed gives the same body for the same size, so road and baseline work on equal
    // content. The uint32_t product wraps modulo 2^32: from 7 the first state is 3429651764, which
    // writes the id 51764.
    uint32_t state = 7;
    while (body->GetSize() < size) {
        state = state * 1103515245u + 12345u;
        *body << int32_t(state % 100000) << ("player-" + std::to_string(state % 977)) << int16_t(state % 60);
    }
    // The loop adds whole records and may overshoot; the cut leaves exactly size bytes, so the
    // last record can be incomplete.
    body->SetSize(size);
    return body;
}

// Wraps in two layers: the type and body become the payload stream, and the frame around that
// payload becomes raw bytes. The payload must be set before the frame is converted.
IntrusivePtr<MemoryFile> Pack(const IntrusivePtr<MemoryFile>& body)
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(kType);
    message->body = body;
    IntrusivePtr<NetDatagram> frame = MakeCounted<NetDatagram>(0);
    frame->payload = DataGramToStream(message);
    return GetRawDataFromDatagram(frame, NetDatagram::kDefaultOptions);
}

// The bytes the road compresses: the type and the body, scrambled.
std::vector<uint8_t> FrameBytes(int32_t size)
{
    IntrusivePtr<MemoryFile> body = Body(size);
    // The type goes low byte first, 0x11 and then 0x02, so a body of 40 bytes gives 42 bytes here.
    std::vector<uint8_t> bytes { static_cast<uint8_t>(kType & 0xFF), static_cast<uint8_t>(kType >> 8) };
    bytes.insert(bytes.end(), body->GetData(), body->GetData() + body->GetSize());
    // XOR with one fixed byte keeps equal bytes equal, so zlib finds the same repeats as in the
    // plain bytes.
    for (uint8_t& byte : bytes)
        byte ^= NetDatagram::KeyByte;
    return bytes;
}

// The size includes the two type bytes, and a size equal to the threshold already counts as
// compressed.
bool Compressed(const std::vector<uint8_t>& bytes)
{
    return static_cast<int32_t>(bytes.size()) >= NetDatagram::kCompressionThreshold;
}

// One zlib state for the whole run, reset per message, as the road keeps one per thread.
struct ReusedDeflater {
    // The zero-initialized stream has null allocator fields, which makes zlib use its default
    // allocator.
    ReusedDeflater() { deflateInit(&stream, Z_DEFAULT_COMPRESSION); }
    ~ReusedDeflater() { deflateEnd(&stream); }
    uLong Pack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
    {
        // The reset keeps the allocated state but clears total_out, so the returned count covers
        // this message alone. Without it the finished stream would take no further message.
        deflateReset(&stream);
        stream.next_in = const_cast<uint8_t*>(in.data());
        stream.avail_in = static_cast<uInt>(in.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        // One call with Z_FINISH has to write the whole result, so out needs at least
        // compressBound(in.size()) bytes.
        deflate(&stream, Z_FINISH);
        return stream.total_out;
    }
    z_stream stream {};
};

// Counterpart of ReusedDeflater: the state is made once and reset per message. Unpack inflates in
// a single call, so out must be as large as the unpacked bytes.
struct ReusedInflater {
    ReusedInflater() { inflateInit(&stream); }
    ~ReusedInflater() { inflateEnd(&stream); }
    void Unpack(const uint8_t* in, size_t size, std::vector<uint8_t>& out)
    {
        inflateReset(&stream);
        stream.next_in = const_cast<uint8_t*>(in);
        stream.avail_in = static_cast<uInt>(size);
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        inflate(&stream, Z_FINISH);
    }
    z_stream stream {};
};

void BM_FramePack_Road(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> body = Body(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        IntrusivePtr<MemoryFile> raw = Pack(body);
        benchmark::DoNotOptimize(raw.Get());
    }
    // Counts the body's bytes rather than the frame's, as the baseline does, so the two rates
    // compare directly.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FramePack_Road)->Arg(40)->Arg(1024)->Arg(16384);

// Below the compression threshold the road only copies.
void BM_FramePack_Baseline(benchmark::State& state)
{
    std::vector<uint8_t> bytes = FrameBytes(static_cast<int32_t>(state.range(0)));
    // compressBound exceeds its input's size, so this buffer fits both the compressed form and the
    // plain copy.
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(bytes.size())));
    ReusedDeflater deflater;
    for (auto _ : state) {
        if (Compressed(bytes))
            benchmark::DoNotOptimize(deflater.Pack(bytes, out));
        else
            std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FramePack_Baseline)->Arg(40)->Arg(1024)->Arg(16384);

void BM_FrameUnpack_Road(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> raw = Pack(Body(static_cast<int32_t>(state.range(0))));
    // Like a connection's receive buffer and frames, and the client's payload stream, they live across reads.
    ReceivedFrames received;
    IntrusivePtr<MemoryFile> buffer = MakeCounted<MemoryFile>(8192);
    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    IntrusivePtr<DataGram> spare;
    for (auto _ : state) {
        // Each round appends one frame behind what the buffer holds, cuts it and pops it, so
        // frames do not pile up across rounds.
        buffer->Seek(0, BaseFile::kSeekEnd);
        buffer->Write(raw->GetData(), raw->GetSize());
        bool badData = false;
        GetDatagramFromRawData(buffer, received, badData);
        // The payload is copied out before PopFront gives up the frame it belongs to.
        payload->Assign(received.FrontPayload(), received.Front().size);
        received.PopFront();
        IntrusivePtr<DataGram> message = DataGramFromStream(payload, spare);
        benchmark::DoNotOptimize(message.Get());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUnpack_Road)->Arg(40)->Arg(1024)->Arg(16384);

void BM_FrameUnpack_Baseline(benchmark::State& state)
{
    std::vector<uint8_t> bytes = FrameBytes(static_cast<int32_t>(state.range(0)));
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(bytes.size())));
    ReusedDeflater deflater;
    // The vector keeps its bound size, so the real length is held apart: deflate's total, or the
    // plain size below the threshold.
    size_t packedSize = Compressed(bytes) ? deflater.Pack(bytes, packed) : bytes.size();
    if (!Compressed(bytes))
        std::memcpy(packed.data(), bytes.data(), bytes.size());
    std::vector<uint8_t> out(bytes.size());
    ReusedInflater inflater;
    for (auto _ : state) {
        if (Compressed(bytes))
            inflater.Unpack(packed.data(), packedSize, out);
        else
            std::memcpy(out.data(), packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUnpack_Baseline)->Arg(40)->Arg(1024)->Arg(16384);

// The time per frame (time / n) should not grow with n.
void BM_CutSmallFrames(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> all = MakeCounted<MemoryFile>();
    IntrusivePtr<MemoryFile> body = Body(20);
    // The frames lie end to end and share one 20-byte body, so only their number differs between
    // runs.
    for (int64_t i = 0; i < state.range(0); ++i)
        Pack(body)->WriteTo(*all);
    IntrusivePtr<MemoryFile> buffer = MakeCounted<MemoryFile>(all->GetSize());
    ReceivedFrames received;
    for (auto _ : state) {
        buffer->Seek(0, BaseFile::kSeekEnd);
        buffer->Write(all->GetData(), all->GetSize());
        bool badData = false;
        // Only the cutting lies between the two clock readings. Refilling the buffer stays out of
        // the result because the benchmark is registered with UseManualTime.
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(GetDatagramFromRawData(buffer, received, badData));
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Handling the frames is not cutting them.
        received.Clear();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CutSmallFrames)->RangeMultiplier(10)->Range(10, 100000)->UseManualTime()->Complexity(benchmark::oN);

}
