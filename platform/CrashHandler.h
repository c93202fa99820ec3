#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct CrashInfo {
    int signal { 0 };
    const char* signalName { "" };
    uintptr_t instruction { 0 };  // where the program was when it crashed
    uintptr_t faultAddress { 0 }; // the memory it touched, for SIGSEGV and SIGBUS
    bool hasFaultAddress { false };
};

// Runs on an alternate signal stack, so a stack overflow is reported too. Everything it calls
// before its last steps must be async-signal-safe.
using CrashCallback = void (*)(const CrashInfo& crash);

// Catches SIGSEGV (access violation, stack overflow), SIGBUS (page error) and SIGFPE from an
// integer division. The callback runs once; the process then dies of the signal.
bool InstallCrashHandler(CrashCallback callback);
void RemoveCrashHandler();

// Async-signal-safe pieces for the callback.
int CreateCrashFile(const char* path);
void WriteCrashFile(int file, const char* text, size_t length);
void WriteBacktrace(int file);
void CloseCrashFile(int file);

}
