// A generated node-and-prototype file of several MiB read through XMLLoader, beside bare expat
// parsing the same bytes in the same chunks with empty handlers. The Cold pair is meant to run first
// in a fresh process each (tools/bench.sh does): one load, with the loaded tree's heap bytes and the
// process's peak memory as counters.
#include "core/util/file/memoryfile/MemoryFile.h"
#include "core/util/xml/XMLLoader.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>

#include <fstream>
#include <string>

namespace {

constexpr int kNodes = 12000;
constexpr int kPrototypes = 6000;

void AppendNode(std::string& xml, int i, int depth)
{
    std::string n = std::to_string(i);
    xml += "<node nodename=\"n" + n + "\">\n";
    xml += "\t<position><x>%0." + std::to_string(i % 10) + "</x><y>" + std::to_string(i % 600) + "</y><z>0.5</z></position>\n";
    xml += "\t<texture>/-gui/textures/button_" + std::to_string(i % 40) + ".png</texture>\n";
    xml += "\t<layer>" + std::to_string(i % 12) + "</layer>\n";
    xml += "\t<mesh width=\"120\" height=\"32\"><textureoffsetx>0</textureoffsetx></mesh>\n";
    xml += "\t<keyframe><time>0</time><color>0xFFFFFFFF</color><time>250</time><color>0x00FFFFFF</color></keyframe>\n";
    if (depth < 2)
        AppendNode(xml, i * 7 + 1, depth + 1);
    xml += "</node>\n";
}

const std::string& Document()
{
    static const std::string document = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data>\n";
        for (int i = 0; i < kNodes; ++i)
            AppendNode(xml, i, 0);
        for (int i = 0; i < kPrototypes; ++i) {
            std::string n = std::to_string(i);
            xml += "<weapon id=\"" + n + "\" type=\"rifle\" slot=\"2\" weight=\"3.5\" price=\"" + std::to_string(i * 13 % 9000) + "\">\n";
            xml += "\t<name>$item_name_" + n + "</name>\n\t<damage min=\"4\" max=\"9\"/>\n";
            xml += "\t<range>12</range><accuracy>0.75</accuracy><ammo>5.56</ammo>\n</weapon>\n";
        }
        xml += "</data>\n";
        return xml;
    }();
    return document;
}

void OnStart(void*, const char*, const char**) { }
void OnEnd(void*, const char*) { }
void OnText(void*, const char*, int) { }

constexpr double kMiB = 1024.0 * 1024.0;

// The process's peak resident memory, from the kernel's status file.
double PeakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    }
    return 0;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void ExpatParse(const std::string& xml)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser, &OnText);
    size_t offset = 0;
    bool ok = true;
    while (ok) {
        size_t chunk = std::min<size_t>(xml.size() - offset, XMLLoader::kChunkSize);
        bool final = chunk < static_cast<size_t>(XMLLoader::kChunkSize);
        ok = XML_Parse(parser, xml.data() + offset, static_cast<int>(chunk), final) == XML_STATUS_OK && !final;
        offset += chunk;
    }
    XML_ParserFree(parser);
}

IntrusivePtr<MemoryFile> StreamOf(const std::string& xml)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    stream->Write(xml.data(), static_cast<int32_t>(xml.size()));
    return stream;
}

void BM_XMLLoader_Baseline(benchmark::State& state)
{
    const std::string& xml = Document();
    for (auto _ : state)
        ExpatParse(xml);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
    state.counters["MiB"] = static_cast<double>(xml.size()) / kMiB;
}
BENCHMARK(BM_XMLLoader_Baseline)->Unit(benchmark::kMillisecond);

void BM_XMLLoader_Road(benchmark::State& state)
{
    const std::string& xml = Document();
    IntrusivePtr<MemoryFile> stream = StreamOf(xml);
    for (auto _ : state) {
        stream->Seek(0, BaseFile::kSeekBegin);
        XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
        IntrusivePtr<XMLElement> root = loader.Execute();
        if (!root)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
    state.counters["MiB"] = static_cast<double>(xml.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_XMLLoader_Road)->Unit(benchmark::kMillisecond);

void BM_XMLLoaderCold_Baseline(benchmark::State& state)
{
    const std::string& xml = Document();
    for (auto _ : state)
        ExpatParse(xml);
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_XMLLoaderCold_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_XMLLoaderCold_Road(benchmark::State& state)
{
    const std::string& xml = Document();
    IntrusivePtr<MemoryFile> stream = StreamOf(xml);
    double tree = 0;
    for (auto _ : state) {
        stream->Seek(0, BaseFile::kSeekBegin);
        size_t before = HeapInUse();
        IntrusivePtr<XMLElement> root = XMLLoader(IntrusivePtr<BaseFile>(stream)).Execute();
        if (!root)
            state.SkipWithError("parse failed");
        tree = static_cast<double>(HeapInUse() - before);
        state.PauseTiming();
        root = nullptr;
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = PeakMiB();
    state.counters["tree_per_file"] = tree / static_cast<double>(xml.size());
}
BENCHMARK(BM_XMLLoaderCold_Road)->Unit(benchmark::kMillisecond)->Iterations(1);

}
