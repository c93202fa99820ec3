#include "support/ForkedTestRunner.h"

#include "platform/AsciiCase.h"
#include "support/DecodedImageCache.h"
#include "support/Fnv1a.h"
#include "support/LargePageMemory.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kDefaultCaseTimeoutSeconds = 120;

volatile sig_atomic_t g_runningChild = 0;

bool MatchesPattern(const char* pattern, const char* name)
{
    for (;;) {
        switch (*pattern) {
        case '\0':
        case ':':
            return *name == '\0';
        case '?':
            if (*name == '\0')
                return false;
            ++pattern;
            ++name;
            break;
        case '*':
            if (MatchesPattern(pattern + 1, name))
                return true;
            if (*name == '\0')
                return false;
            ++name;
            break;
        default:
            if (*pattern != *name)
                return false;
            ++pattern;
            ++name;
        }
    }
}

bool MatchesAnyPattern(const std::string& patterns, const std::string& name)
{
    for (size_t start = 0;;) {
        if (MatchesPattern(patterns.c_str() + start, name.c_str()))
            return true;
        size_t colon = patterns.find(':', start);
        if (colon == std::string::npos)
            return false;
        start = colon + 1;
    }
}

int EnvironmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return (*end == '\0' && value >= 0 && value <= 1000000) ? static_cast<int>(value) : fallback;
}

void ForwardSignal(int signal)
{
    pid_t child = g_runningChild;
    if (child > 0)
        kill(-child, SIGKILL);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEX_LEAK_CHECKED 1
#endif
#endif

#ifdef TARVEX_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>

// The leak check at every child's exit reads each page of the writable segments, most of them never touched
// before (the sanitizers' own tables). Read here once, they are inherited mapped instead of faulted in by every
// child.
__attribute__((no_sanitize("address"))) int ReadWritableSegments(dl_phdr_info* info, size_t, void* sum)
{
    const long page = sysconf(_SC_PAGESIZE);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || !(header.p_flags & PF_W))
            continue;
        auto begin = (info->dlpi_addr + header.p_vaddr + page - 1) / page * page;
        auto end = (info->dlpi_addr + header.p_vaddr + header.p_memsz) / page * page;
        for (auto address = begin; address < end; address += page)
            *static_cast<unsigned char*>(sum) += *reinterpret_cast<const volatile unsigned char*>(address);
    }
    return 0;
}

void MapWritableSegments()
{
    unsigned char sum = 0;
    dl_iterate_phdr(ReadWritableSegments, &sum);
}

// The leak check's own start (its suppressions, the list of loaded objects it reads from /proc, the tags of the
// program's heap) is made once, here, instead of at every case's exit; on the way it checks what the program's start
// left behind. False when that leaks.
bool CheckStartForLeaks()
{
    return __lsan_do_recoverable_leak_check() == 0;
}
#else
void MapWritableSegments() { }
bool CheckStartForLeaks() { return true; }
#endif

std::vector<std::string> DataTreeImages()
{
    std::vector<std::string> images;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(ProjectDataFolder(), error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::string extension = platform::AsciiToLower(it->path().extension().string());
        if (extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp"
            || extension == ".tga")
            images.push_back(it->path().string());
    }
    std::sort(images.begin(), images.end());
    return images;
}

// Names the set of images as it lies on disk, and the program that decodes them: another file, size or time of
// change (of an image or of the program, whose decoder may have changed) makes another key.
uint64_t ImagesKey(const std::vector<std::string>& images, const std::filesystem::path& program)
{
    uint64_t hash = kFnv1aBasis;
    std::vector<std::string> files = images;
    files.push_back(program.string());
    for (const std::string& file : files) {
        std::error_code error;
        const int64_t size = static_cast<int64_t>(std::filesystem::file_size(file, error));
        const int64_t changed = std::filesystem::last_write_time(file, error).time_since_epoch().count();
        hash = Fnv1a(file.data(), file.size() + 1, hash);
        hash = Fnv1a(&size, sizeof size, hash);
        hash = Fnv1a(&changed, sizeof changed, hash);
    }
    return hash;
}

// Programs whose cases start engines find the data tree's images decoded: the first shard of a program to start
// decodes them into a file beside it, which every later shard of this build of the program reads. The decoding
// runs in a child of its own, so that its garbage stays out of the heap that every case inherits (the leak check
// walks all of it).
void KeepDataTreeImages()
{
    if (EnvironmentNumber("TARVEX_TEST_DATA_IMAGES", 0) != 1)
        return;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return;
    const std::vector<std::string> images = DataTreeImages();
    const uint64_t key = ImagesKey(images, program);
    const std::string path = program.string() + ".data-images";
    if (DecodedImageCache::LoadFile(path, key))
        return;
    // One shard decodes while the others wait for its file.
    int lock = open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock >= 0)
        flock(lock, LOCK_EX);
    if (!DecodedImageCache::LoadFile(path, key)) {
        std::fflush(nullptr);
        pid_t writer = fork();
        if (writer == 0)
            std::exit(DecodedImageCache::WriteFile(images, path, key) ? 0 : 1);
        int status = 0;
        while (writer > 0 && waitpid(writer, &status, 0) < 0 && errno == EINTR) { }
        // Where no file can be written beside the program, the images are decoded here, into this process.
        if (!DecodedImageCache::LoadFile(path, key))
            for (const std::string& image : images)
                DecodedImageCache::KeepFile(image);
    }
    if (lock >= 0)
        close(lock);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CaseResult {
    bool passed { false };
    bool timedOut { false };
    int status { 0 };
    long milliseconds { 0 };
    long processorMilliseconds { 0 };
};

[[noreturn]] void RunInChild(const std::string& name, const std::filesystem::path& folder,
    const std::filesystem::path& output)
{
    setpgid(0, 0);
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0)
        _exit(126);
    close(fd);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    GTEST_FLAG_SET(filter, name);
    // Through exit, so that singletons are destroyed and the leak check runs as in a program of its own.
    std::exit(RUN_ALL_TESTS());
}

// Waits for the child up to the time-out, then ends its whole process group.
CaseResult WaitForChild(pid_t child, int timeoutSeconds)
{
    CaseResult result;
    auto start = std::chrono::steady_clock::now();
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd entry { pidfd, POLLIN, 0 };
        int ready;
        do
            ready = poll(&entry, 1, timeoutSeconds * 1000);
        while (ready < 0 && errno == EINTR);
        close(pidfd);
        if (ready == 0) {
            result.timedOut = true;
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
        }
    }
    rusage usage {};
    while (wait4(child, &result.status, 0, &usage) < 0 && errno == EINTR) { }
    result.processorMilliseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
    // Anything the case started and left behind goes with it.
    kill(-child, SIGKILL);
    result.milliseconds = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start).count());
    result.passed = !result.timedOut && WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
    return result;
}

std::string DescribeFailure(const CaseResult& result, int timeoutSeconds)
{
    if (result.timedOut)
        return "timed out after " + std::to_string(timeoutSeconds) + " s";
    if (WIFSIGNALED(result.status))
        return std::string("killed by signal ") + strsignal(WTERMSIG(result.status));
    return "exit code " + std::to_string(WEXITSTATUS(result.status));
}

}

bool MatchesTestFilter(const std::string& name, const std::string& filter)
{
    size_t dash = filter.find('-');
    std::string positive = filter.substr(0, dash);
    std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    if (positive.empty())
        positive = "*";
    return MatchesAnyPattern(positive, name) && !(!negative.empty() && MatchesAnyPattern(negative, name));
}

std::vector<std::string> SelectedTestCases()
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const std::string filter = GTEST_FLAG_GET(filter);
    const bool disabledToo = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<std::string> names;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& info = *suite.GetTestInfo(j);
            std::string name = std::string(suite.name()) + "." + info.name();
            bool disabled = std::string(suite.name()).rfind("DISABLED_", 0) == 0
                || std::string(info.name()).rfind("DISABLED_", 0) == 0;
            if ((disabledToo || !disabled) && MatchesTestFilter(name, filter))
                names.push_back(std::move(name));
        }
    }
    return names;
}

int RunTestCasesInChildren()
{
    std::vector<std::string> selected = SelectedTestCases();
    const int shards = EnvironmentNumber("GTEST_TOTAL_SHARDS", 1);
    const int shard = EnvironmentNumber("GTEST_SHARD_INDEX", 0);
    const int timeoutSeconds = EnvironmentNumber("TARVEX_TEST_TIMEOUT", kDefaultCaseTimeoutSeconds);
    std::vector<std::string> cases;
    for (size_t i = 0; i < selected.size(); ++i) {
        if (shards <= 1 || static_cast<int>(i % static_cast<size_t>(shards)) == shard)
            cases.push_back(selected[i]);
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path root = pattern;
    std::signal(SIGINT, ForwardSignal);
    std::signal(SIGTERM, ForwardSignal);

    if (!cases.empty()) {
        KeepDataTreeImages();
        // Each case's fresh process pays for every small page it touches, the leak check's reading of the writable
        // segments included; the program's own segments are moved onto large pages once, here, and every case
        // inherits them so.
        MoveProgramOntoLargePages();
        MapWritableSegments();
    }
    const bool startLeaks = !cases.empty() && !CheckStartForLeaks();
    std::vector<std::string> failed;
    std::printf("[==========] %zu test cases, each in a process of its own\n", cases.size());
    size_t skipped = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& name = cases[i];
        std::filesystem::path folder = root / std::to_string(i);
        std::filesystem::path output = root / (std::to_string(i) + ".out");
        std::error_code error;
        std::filesystem::create_directory(folder, error);
        std::fflush(nullptr);
        pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            failed.push_back(name);
            continue;
        }
        if (child == 0)
            RunInChild(name, folder, output);
        g_runningChild = child;
        CaseResult result = WaitForChild(child, timeoutSeconds);
        g_runningChild = 0;

        std::string text = ReadFile(output);
        if (!result.passed) {
            std::printf("%s[  FAILED  ] %s (%s, %ld ms)\n", text.c_str(), name.c_str(),
                DescribeFailure(result, timeoutSeconds).c_str(), result.milliseconds);
            failed.push_back(name);
        } else if (text.find("[  SKIPPED ]") != std::string::npos) {
            std::printf("%s", text.c_str());
            ++skipped;
        } else {
            std::printf("[       OK ] %s (%ld ms, %ld ms processor)\n", name.c_str(), result.milliseconds,
                result.processorMilliseconds);
        }
        std::filesystem::remove_all(folder, error);
        std::filesystem::remove(output, error);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);

    std::printf("[==========] %zu passed, %zu skipped, %zu failed\n", cases.size() - failed.size() - skipped,
        skipped, failed.size());
    for (const std::string& name : failed)
        std::printf("[  FAILED  ] %s\n", name.c_str());
    if (startLeaks)
        std::printf("[  FAILED  ] the program's start leaks: the leak check's report is above\n");
    return failed.empty() && !startLeaks ? 0 : 1;
}
