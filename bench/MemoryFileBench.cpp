// A typical message body written and read back through MemoryFile, beside the same fields copied by raw
// pointers and a bare copy of its bytes.
#include "core/util/file/StreamOperators.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int kIntegers = 40;
constexpr int kStrings = 12;

const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result;
        for (int i = 0; i < kStrings; ++i)
            result.push_back("player-nick-" + std::to_string(i * 7919));
        return result;
    }();
    return texts;
}

void WriteBody(MemoryFile& body)
{
    for (int i = 0; i < kIntegers; ++i)
        body << int32_t(i * 104729);
    for (const std::string& text : Texts())
        body << text;
}

void BM_Stream_Road(benchmark::State& state)
{
    BaseFile::ShortStringLengths = true;
    for (auto _ : state) {
        MemoryFile body;
        WriteBody(body);
        body.Seek(0, BaseFile::kSeekBegin);
        int32_t sum = 0;
        for (int i = 0; i < kIntegers; ++i) {
            int32_t value = 0;
            body >> value;
            sum += value;
        }
        std::string text;
        for (int i = 0; i < kStrings; ++i)
            body >> text;
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Stream_Road);

// The same fields by the plainest means: each value copied to and from a byte buffer of the body's size by
// raw pointers, each text read back into the same string as the road's.
void BM_Stream_Baseline(benchmark::State& state)
{
    BaseFile::ShortStringLengths = true;
    MemoryFile reference;
    WriteBody(reference);
    const auto size = static_cast<size_t>(reference.GetSize());
    for (auto _ : state) {
        std::vector<uint8_t> bytes(size);
        uint8_t* out = bytes.data();
        for (int i = 0; i < kIntegers; ++i) {
            int32_t value = i * 104729;
            std::memcpy(out, &value, sizeof value);
            out += sizeof value;
        }
        for (const std::string& text : Texts()) {
            auto length = static_cast<uint16_t>(text.size());
            std::memcpy(out, &length, sizeof length);
            std::memcpy(out + sizeof length, text.data(), length);
            out += sizeof length + length;
        }
        const uint8_t* in = bytes.data();
        int32_t sum = 0;
        for (int i = 0; i < kIntegers; ++i) {
            int32_t value;
            std::memcpy(&value, in, sizeof value);
            in += sizeof value;
            sum += value;
        }
        std::string text;
        for (int i = 0; i < kStrings; ++i) {
            uint16_t length;
            std::memcpy(&length, in, sizeof length);
            text.assign(reinterpret_cast<const char*>(in + sizeof length), length);
            in += sizeof length + length;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Stream_Baseline);

// Only the body's bytes copied there and back: the floor under any road that makes the same values.
void BM_Stream_Memcpy(benchmark::State& state)
{
    BaseFile::ShortStringLengths = true;
    MemoryFile reference;
    WriteBody(reference);
    std::vector<uint8_t> source(reference.GetData(), reference.GetData() + reference.GetSize());
    for (auto _ : state) {
        std::vector<uint8_t> copy(source.size());
        std::memcpy(copy.data(), source.data(), source.size());
        std::vector<uint8_t> back(copy.size());
        std::memcpy(back.data(), copy.data(), copy.size());
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_Stream_Memcpy);

}
