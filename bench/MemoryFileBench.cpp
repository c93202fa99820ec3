// A typical message body written and read back through MemoryFile, beside a plain copy of its bytes.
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

void BM_Stream_Baseline(benchmark::State& state)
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
BENCHMARK(BM_Stream_Baseline);

}
