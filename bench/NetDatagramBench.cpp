// The transport's road for one message (DataGram to frame bytes and back) beside bare zlib on the
// same body, and the cutting of many small frames that arrive in one buffer.
#include "core/net/DataGram.h"
#include "core/net/NetDatagram.h"
#include "core/util/file/StreamOperators.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

constexpr uint16_t kType = 0x0211;

// A body like the lobby's lists: ids, nicks and levels.
IntrusivePtr<MemoryFile> Body(int32_t size)
{
    BaseFile::ShortStringLengths = true;
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    uint32_t state = 7;
    while (body->GetSize() < size) {
        state = state * 1103515245u + 12345u;
        *body << int32_t(state % 100000) << ("player-" + std::to_string(state % 977)) << int16_t(state % 60);
    }
    body->SetSize(size);
    return body;
}

IntrusivePtr<MemoryFile> Pack(const IntrusivePtr<MemoryFile>& body)
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(kType);
    message->body = body;
    IntrusivePtr<NetDatagram> frame = MakeCounted<NetDatagram>();
    frame->payload = DataGramToStream(message);
    return GetRawDataFromDatagram(frame, NetDatagram::kDefaultOptions);
}

void BM_FramePack(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> body = Body(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        IntrusivePtr<MemoryFile> raw = Pack(body);
        benchmark::DoNotOptimize(raw.Get());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FramePack)->Arg(40)->Arg(1024)->Arg(16384);

void BM_FrameUnpack(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> raw = Pack(Body(static_cast<int32_t>(state.range(0))));
    NetDatagramQueue received;
    // Like a connection's receive buffer, it lives across reads.
    IntrusivePtr<MemoryFile> buffer = MakeCounted<MemoryFile>(8192);
    for (auto _ : state) {
        buffer->Seek(0, BaseFile::kSeekEnd);
        buffer->Write(raw->GetData(), raw->GetSize());
        bool badData = false;
        GetDatagramFromRawData(buffer, received, badData);
        IntrusivePtr<DataGram> message = DataGramFromStream(received.front()->payload);
        received.pop_front();
        benchmark::DoNotOptimize(message.Get());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUnpack)->Arg(40)->Arg(1024)->Arg(16384);

void BM_ZlibDeflate(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> body = Body(static_cast<int32_t>(state.range(0)));
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(body->GetSize())));
    for (auto _ : state) {
        uLongf size = out.size();
        compress2(out.data(), &size, body->GetData(), static_cast<uLong>(body->GetSize()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibDeflate)->Arg(40)->Arg(1024)->Arg(16384);

void BM_ZlibInflate(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> body = Body(static_cast<int32_t>(state.range(0)));
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(body->GetSize())));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, body->GetData(), static_cast<uLong>(body->GetSize()), Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> out(static_cast<size_t>(body->GetSize()));
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(out.data(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibInflate)->Arg(40)->Arg(1024)->Arg(16384);

void BM_CutSmallFrames(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> all = MakeCounted<MemoryFile>();
    IntrusivePtr<MemoryFile> body = Body(20);
    for (int64_t i = 0; i < state.range(0); ++i)
        Pack(body)->WriteTo(*all);
    IntrusivePtr<MemoryFile> buffer = MakeCounted<MemoryFile>(all->GetSize());
    for (auto _ : state) {
        buffer->Seek(0, BaseFile::kSeekEnd);
        buffer->Write(all->GetData(), all->GetSize());
        NetDatagramQueue received;
        bool badData = false;
        benchmark::DoNotOptimize(GetDatagramFromRawData(buffer, received, badData));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CutSmallFrames)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

}
