/*
 * Runs a program as a child process with its own folders under a test's home, and follows it
 * through its files and waitpid. The constructor lays out the folders, Start forks and executes,
 * and the waiting methods poll or block until the child ends. m_ended records that the child was
 * reaped; after that its pid may belong to another process, so it is neither signalled nor waited
 * for again. m_status keeps the raw wait status, which Wait decodes.
 */
#include "support/ClientProcess.h"

#include "support/SourceTree.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace {

constexpr auto kLogWaitLimit = std::chrono::seconds(60);
constexpr auto kLogPollStep = std::chrono::milliseconds(20);
constexpr const char* kOutputFile = "output.txt";
constexpr const char* kErrorFile = "errors.txt";

}

// The home folder is kept by reference and must outlive this object.
ClientProcess::ClientProcess(const TempFolder& home, std::string program)
    : m_home(home)
    , m_program(std::move(program))
{
    std::filesystem::create_directories(home / "work");
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(home / "share");
    std::error_code ignored;
    // The error is dropped because a second client in the same home finds the link already there.
    std::filesystem::create_directory_symlink(ProjectDataFolder(), home / "work/data", ignored);
}

ClientProcess::~ClientProcess()
{
    if (m_process > 0 && !m_ended) {
        kill(m_process, SIGKILL);
        // Reaping after the kill keeps a zombie from staying behind for the rest of the test
        // program.
        waitpid(m_process, nullptr, 0);
    }
}

bool ClientProcess::Start(const std::vector<std::string>& arguments)
{
    std::string work = m_home / "work";
    std::string runtime = m_home / "runtime";
    std::string share = m_home / "share";
    std::string output = m_home / kOutputFile;
    std::string errors = m_home / kErrorFile;
    pid_t process = fork();
    if (process < 0)
        return false;
    if (process == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_DATA_HOME", share.c_str(), 1);
        setenv("LC_ALL", "C", 1);
        // These come after the defaults and replace them; of two entries with one name the later
        // wins.
        for (const auto& [name, value] : m_environment)
            setenv(name.c_str(), value.c_str(), 1);
        // Append mode keeps the output of an earlier start in the same home.
        FILE* error = std::freopen(errors.c_str(), "a", stderr);
        FILE* standard = std::freopen(output.c_str(), "a", stdout);
        (void)error;
        (void)standard;
        if (chdir(work.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv;
        argv.push_back(m_program.data());
        // execv wants writable char pointers, so the arguments are copied; the copies must live
        // until the call.
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(m_program.c_str(), argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and stream buffers
        // inherited from the test; Start has still returned true, and Wait gives 127.
        _exit(127);
    }
    m_process = process;
    m_ended = false;
    return true;
}

bool ClientProcess::WaitForStorageText(const std::string& name, const std::string& text)
{
    auto limit = std::chrono::steady_clock::now() + kLogWaitLimit;
    while (std::chrono::steady_clock::now() < limit) {
        if (ReadStorageFile(name).find(text) != std::string::npos)
            return true;
        int status = 0;
        if (!m_ended && waitpid(m_process, &status, WNOHANG) == m_process) {
            m_ended = true;
            m_status = status;
        }
        // The child may have written the text between the read above and its end, so the file is
        // read once more.
        if (m_ended)
            return ReadStorageFile(name).find(text) != std::string::npos;
        std::this_thread::sleep_for(kLogPollStep);
    }
    return false;
}

void ClientProcess::Signal(int signal)
{
    if (m_process > 0 && !m_ended)
        kill(m_process, signal);
}

int ClientProcess::Wait()
{
    if (!m_ended) {
        waitpid(m_process, &m_status, 0);
        m_ended = true;
    }
    // An exit with code 3 gives 3, while a child killed by a signal gives -1.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

bool ClientProcess::EndsWithin(std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!m_ended) {
        // The status is stored for a later Wait. The child is checked before the clock, so a limit
        // of zero still tests once.
        if (waitpid(m_process, &m_status, WNOHANG) == m_process)
            m_ended = true;
        else if (std::chrono::steady_clock::now() >= end)
            return false;
        else
            std::this_thread::sleep_for(kLogPollStep);
    }
    return true;
}

std::string ClientProcess::StoragePath() const
{
    return m_home / "share/kelvad/tarvex";
}

std::string ClientProcess::ReadStorageFile(const std::string& name) const
{
    // A file that can't be opened reads as empty, so polling can begin before the child creates
    // it.
    std::ifstream in(StoragePath() + "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string ClientProcess::ReadStandardOutput() const
{
    return ReadHomeFile(kOutputFile);
}

std::string ClientProcess::ReadStandardError() const
{
    return ReadHomeFile(kErrorFile);
}

std::string ClientProcess::ReadHomeFile(const char* name) const
{
    std::ifstream in(m_home / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string ClientProcess::VisibleCommandLine() const
{
    std::ifstream in("/proc/" + std::to_string(m_process) + "/cmdline", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    // The kernel ends each argument with a zero byte, so the result also ends with a space.
    for (char& c : text) {
        if (c == '\0')
            c = ' ';
    }
    return text;
}
