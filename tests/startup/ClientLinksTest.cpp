#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What of the tests a program holds, as its line tables and symbol table tell.
struct Machinery {
    bool readable { false };
    std::vector<std::string> names; // every file and folder its line tables name
    std::vector<std::string> sources; // those under a folder "tests"
    std::vector<std::string> symbols; // symbols of GoogleTest, GoogleMock, Google Benchmark or libFuzzer
};

std::vector<std::string> OutputLines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    std::string text;
    char buffer[65536];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    if (pclose(pipe) != 0)
        return {};
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The text after the first count fields separated by one space each, or nothing.
std::string AfterFields(const std::string& line, size_t start, int count)
{
    for (int i = 0; i < count && start != std::string::npos; ++i) {
        start = line.find(' ', start);
        start = start == std::string::npos ? start : start + 1;
    }
    return start == std::string::npos ? std::string() : line.substr(start);
}

Machinery TestMachineryIn(const std::string& program)
{
    Machinery found;
    // The names of the files and folders whose lines the program's code comes from: "  [  offset]  name".
    bool ownSource = false;
    for (const std::string& line : OutputLines("readelf -p .debug_line_str '" + program + "' 2>/dev/null")) {
        const size_t bracket = line.find("]  ");
        if (line.find('[') == std::string::npos || bracket == std::string::npos)
            continue;
        const std::string name = line.substr(bracket + 3);
        found.names.push_back(name);
        ownSource = ownSource || name.ends_with(".cpp");
        if (name.starts_with("tests/") || name.find("/tests/") != std::string::npos || name.ends_with("/tests"))
            found.sources.push_back(name);
    }
    // "address type name", the names demangled.
    const std::vector<std::string> symbols = OutputLines("nm -C --defined-only '" + program + "' 2>/dev/null");
    for (const std::string& line : symbols) {
        const std::string name = AfterFields(line, 0, 2);
        if (name.starts_with("testing::") || name.starts_with("benchmark::") || name.starts_with("fuzzer::"))
            found.symbols.push_back(name);
    }
    found.readable = ownSource && !symbols.empty();
    return found;
}

std::string Describe(const Machinery& machinery)
{
    std::string text;
    for (const std::vector<std::string>* list : { &machinery.sources, &machinery.symbols }) {
        for (size_t i = 0; i < list->size() && i < 10; ++i)
            text += "  " + (*list)[i] + "\n";
    }
    return text;
}

TEST(ClientBinary, HoldsNoTestMachinery)
{
    const Machinery client = TestMachineryIn(ClientBinaryPath());
    ASSERT_TRUE(client.readable) << ClientBinaryPath() << " has no line tables or symbols to read";
    EXPECT_TRUE(client.sources.empty() && client.symbols.empty()) << Describe(client);
}

TEST(ClientBinary, TheCheckFindsTheTestsCodeInTheProgramsThatHoldItAndReadsNoStrippedProgram)
{
    // A test program: the runner, the image cache and GoogleTest. A compiler may name a file and its folder apart.
    const Machinery test = TestMachineryIn(std::filesystem::read_symlink("/proc/self/exe"));
    ASSERT_TRUE(test.readable);
    for (const char* source : { "ForkedTestRunner.cpp", "DecodedImageCache.cpp", "ClientLinksTest.cpp" }) {
        EXPECT_TRUE(std::any_of(test.names.begin(), test.names.end(),
            [&](const std::string& name) { return name.ends_with(source); }))
            << source;
    }
    EXPECT_FALSE(test.sources.empty());
    EXPECT_TRUE(std::any_of(test.symbols.begin(), test.symbols.end(),
        [](const std::string& name) { return name.starts_with("testing::"); }))
        << Describe(test);

    // The road server links the tests' scripted peers without any test framework.
    const Machinery road = TestMachineryIn(RoadServerBinaryPath());
    ASSERT_TRUE(road.readable);
    EXPECT_FALSE(road.sources.empty());
    EXPECT_TRUE(road.symbols.empty()) << Describe(road);

    // A client without its line tables can't be judged: the check says so rather than passing it.
    TempFolder folder;
    const std::string stripped = folder / "tarvex";
    ASSERT_EQ(std::system(("objcopy --strip-debug '" + std::string(ClientBinaryPath()) + "' '" + stripped + "'")
                  .c_str()),
        0);
    EXPECT_FALSE(TestMachineryIn(stripped).readable);
}

}
