/*
 * Reports a crash through one callback and then lets the process die of the same signal.
 * InstallCrashHandler sets HandleSignal for the fatal signals on a separate stack; HandleSignal
 * fills a CrashInfo, runs the callback and ends in DieOfSignal. The file functions are for that
 * callback: they use plain descriptors and accept a negative one, so a failed CreateCrashFile
 * needs no check.
 */
#include "platform/CrashHandler.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = { SIGSEGV, SIGBUS, SIGFPE };
constexpr size_t kAlternateStackSize = 256 * 1024;
constexpr int kCrashHandlerMaxFrames = 64;

CrashCallback s_callback { nullptr };
volatile sig_atomic_t s_handling { 0 };
// Kept to the very end of the process: a crash during exit still needs it.
char* s_alternateStack { nullptr };

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "";
    }
}

uintptr_t InstructionPointer(void* context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

// Inside HandleSignal the signal is blocked, so raise leaves it pending and the default action
// ends the process when the handler returns. The parent then sees death by that signal, not an
// exit code.
void DieOfSignal(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void HandleSignal(int signal, siginfo_t* info, void* context)
{
    // A division that is not an integer one, or a second crash inside the report: the default course.
    bool reported = signal != SIGFPE || info->si_code == FPE_INTDIV;
    if (!reported || s_handling || !s_callback) {
        DieOfSignal(signal);
        return;
    }
    // Never set back: a later crash, such as one in another thread during the report, takes the
    // default course.
    s_handling = 1;
    CrashInfo crash;
    crash.signal = signal;
    crash.signalName = SignalName(signal);
    crash.instruction = InstructionPointer(context);
    // For SIGFPE the address is that of the instruction, not of memory it touched.
    crash.hasFaultAddress = signal != SIGFPE;
    crash.faultAddress = reinterpret_cast<uintptr_t>(info->si_addr);
    s_callback(crash);
    DieOfSignal(signal);
}

}

bool InstallCrashHandler(CrashCallback callback)
{
    s_callback = callback;
    if (!s_alternateStack) {
        s_alternateStack = new char[kAlternateStackSize];
        // The first backtrace loads the unwinder, which allocates: not inside a handler.
        void* frames[1];
        backtrace(frames, 1);
    }
    stack_t stack {};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = kAlternateStackSize;
    // The alternate stack belongs to the calling thread, so stack overflows in that thread are the
    // ones it covers.
    if (sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action {};
    action.sa_sigaction = &HandleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals) {
        if (sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    return true;
}

void RemoveCrashHandler()
{
    // Cleared first, so a signal that still reaches HandleSignal takes the default course. The
    // alternate stack stays for a later install.
    s_callback = nullptr;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &fallback, nullptr);
}

int CreateCrashFile(const char* path)
{
    int file;
    do {
        file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } while (file < 0 && errno == EINTR);
    return file;
}

void WriteCrashFile(int file, const char* text, size_t length)
{
    while (file >= 0 && length > 0) {
        ssize_t written = ::write(file, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        // A write may take only part: of 100 bytes with 60 written, the next turn sends the last
        // 40.
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteBacktrace(int file)
{
    if (file < 0)
        return;
    void* frames[kCrashHandlerMaxFrames];
    int count = backtrace(frames, kCrashHandlerMaxFrames);
    // Writes straight to the descriptor; backtrace_symbols would allocate, which a handler must
    // not do.
    backtrace_symbols_fd(frames, count, file);
}

void CloseCrashFile(int file)
{
    if (file >= 0)
        ::close(file);
}

}
