#pragma once

#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The built client started as a process of its own: headless, in a copy-free working folder that
// holds the project's data tree, with its own XDG folders, so that clients of parallel tests never meet.
// Another program of the build, such as a tool, starts the same way.
class ClientProcess {
public:
    explicit ClientProcess(const TempFolder& home, std::string program = ClientBinaryPath());
    ~ClientProcess();

    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Set in the process over the headless defaults, at its next start.
    void SetEnvironment(const std::string& name, const std::string& value) { m_environment.emplace_back(name, value); }
    bool Start(const std::vector<std::string>& arguments);
    // Polls the log file until it holds the text; false when the client ended first or it never came.
    bool WaitForLog(const std::string& text) { return WaitForStorageText("log.txt", text); }
    // The same for another file of the storage folder.
    bool WaitForStorageText(const std::string& name, const std::string& text);
    void Signal(int signal);
    // The exit status (a code of -1 reads 255); -1 when the process did not end normally.
    int Wait();
    // Whether the process ends within the time.
    bool EndsWithin(std::chrono::milliseconds limit);

    // What other processes see of its command line, the arguments joined by spaces.
    std::string VisibleCommandLine() const;
    std::string StoragePath() const;
    std::string ReadLog() const { return ReadStorageFile("log.txt"); }
    std::string ReadStorageFile(const std::string& name) const;
    // What it wrote to its standard output and error, in that order.
    std::string ReadOutput() const { return ReadStandardOutput() + ReadStandardError(); }
    std::string ReadStandardOutput() const;
    std::string ReadStandardError() const;

private:
    std::string ReadHomeFile(const char* name) const;

    const TempFolder& m_home;
    std::string m_program;
    std::vector<std::pair<std::string, std::string>> m_environment;
    pid_t m_process { -1 };
    bool m_ended { false };
    int m_status { 0 };
};
