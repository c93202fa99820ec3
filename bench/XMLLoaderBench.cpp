// A generated node-and-prototype file of about 12 MiB read through XMLLoader, beside bare expat parsing the
// same bytes in the same chunks with empty handlers and one reused parser (XML_ParserReset).
// Warm pair: repeated loads in this process. Cold pair: every iteration is a forked child that loads once and
// reports its own load time (processor time, user and system, so page faults count and other processes on
// the machine do not), its peak resident memory above what it started with and the heap bytes the loaded
// tree holds. The parent hands back its free heap memory (malloc_trim) before each fork, so a child starts
// without heap pages left by earlier loads and faults in everything it uses, as a fresh process does.
#include "core/util/file/memoryfile/MemoryFile.h"
#include "ProcessMemory.h"
#include "core/util/xml/XMLLoader.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>

namespace {

constexpr int kNodes = 12000;
constexpr int kPrototypes = 6000;
constexpr int kColdRuns = 7;
constexpr double kMiB = 1024.0 * 1024.0;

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

bool ExpatParse(XML_Parser parser, const std::string& xml)
{
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser, &OnText);
    size_t offset = 0;
    while (true) {
        size_t chunk = std::min<size_t>(xml.size() - offset, XMLLoader::kChunkSize);
        bool final = chunk < static_cast<size_t>(XMLLoader::kChunkSize);
        if (XML_Parse(parser, xml.data() + offset, static_cast<int>(chunk), final) != XML_STATUS_OK)
            return false;
        if (final)
            return true;
        offset += chunk;
    }
}

IntrusivePtr<MemoryFile> StreamOf(const std::string& xml)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    stream->Write(xml.data(), static_cast<int32_t>(xml.size()));
    return stream;
}

IntrusivePtr<XMLElement> Load(MemoryFile& stream)
{
    stream.Seek(0, BaseFile::kSeekBegin);
    return XMLLoader(IntrusivePtr<BaseFile>(&stream)).Execute();
}

void BM_XMLLoader_Baseline(benchmark::State& state)
{
    const std::string& xml = Document();
    XML_Parser parser = XML_ParserCreate(nullptr);
    for (auto _ : state) {
        XML_ParserReset(parser, nullptr);
        if (!ExpatParse(parser, xml))
            state.SkipWithError("parse failed");
    }
    XML_ParserFree(parser);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
    state.counters["MiB"] = static_cast<double>(xml.size()) / kMiB;
}
BENCHMARK(BM_XMLLoader_Baseline)->Unit(benchmark::kMillisecond);

void BM_XMLLoader_Road(benchmark::State& state)
{
    const std::string& xml = Document();
    IntrusivePtr<MemoryFile> stream = StreamOf(xml);
    for (auto _ : state) {
        IntrusivePtr<XMLElement> root = Load(*stream);
        if (!root)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
    state.counters["MiB"] = static_cast<double>(xml.size()) / kMiB;
}
BENCHMARK(BM_XMLLoader_Road)->Unit(benchmark::kMillisecond);

// What a child reports: the load's seconds, its peak memory growth and the heap the result holds.
struct ColdRun {
    double seconds { 0 };
    double peakMiB { 0 };
    double heapBytes { 0 };
    bool ok { false };
};

template<class LoadOnce>
ColdRun RunInChild(LoadOnce load)
{
    malloc_trim(0);
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        double startMiB = StatusMiB("VmRSS:");
        size_t heapBefore = HeapInUse();
        std::clock_t start = std::clock();
        bool ok = load();
        std::clock_t end = std::clock();
        ColdRun run { static_cast<double>(end - start) / CLOCKS_PER_SEC, StatusMiB("VmHWM:") - startMiB,
            static_cast<double>(HeapInUse() - heapBefore), ok };
        bool written = write(channel[1], &run, sizeof(run)) == static_cast<ssize_t>(sizeof(run));
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    ColdRun run;
    if (read(channel[0], &run, sizeof(run)) != static_cast<ssize_t>(sizeof(run)))
        run.ok = false;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return run;
}

template<class LoadOnce>
void TimeColdLoads(benchmark::State& state, LoadOnce load)
{
    const std::string& xml = Document();
    ColdRun last;
    for (auto _ : state) {
        last = RunInChild(load);
        if (!last.ok)
            state.SkipWithError("the load failed");
        state.SetIterationTime(last.seconds);
    }
    state.counters["peak_MiB"] = last.peakMiB;
    state.counters["peak_per_file"] = last.peakMiB * kMiB / static_cast<double>(xml.size());
    state.counters["tree_per_file"] = last.heapBytes / static_cast<double>(xml.size());
}

void BM_XMLLoaderCold_Baseline(benchmark::State& state)
{
    const std::string& xml = Document();
    TimeColdLoads(state, [&xml] {
        XML_Parser parser = XML_ParserCreate(nullptr);
        bool ok = ExpatParse(parser, xml);
        XML_ParserFree(parser);
        return ok;
    });
}
BENCHMARK(BM_XMLLoaderCold_Baseline)->UseManualTime()->Iterations(kColdRuns)->Unit(benchmark::kMillisecond);

void BM_XMLLoaderCold_Road(benchmark::State& state)
{
    IntrusivePtr<MemoryFile> stream = StreamOf(Document());
    TimeColdLoads(state, [&stream] {
        // Kept until the child ends, so the heap counter sees the tree.
        static IntrusivePtr<XMLElement> root;
        root = Load(*stream);
        return static_cast<bool>(root);
    });
}
BENCHMARK(BM_XMLLoaderCold_Road)->UseManualTime()->Iterations(kColdRuns)->Unit(benchmark::kMillisecond);

}
