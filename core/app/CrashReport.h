#pragma once

#include "platform/CrashHandler.h"

#include <cstddef>
#include <string>
#include <vector>

// Where players send crash reports; named in the question shown after a crash.
inline constexpr const char* kSupportEmail = "support@tarvex.example";

// "\nAddress: 0x" and the instruction's address; for a memory fault ", parameters: 0x" and the
// address touched, followed by ", "; then "\nSignal: " with the signal's number and name.
// Async-signal-safe; returns the length written, the text always ends with a zero byte.
size_t DescribeExceptionRecord(const platform::CrashInfo& crash, char* buffer, size_t size);

// The question shown after a crash, or when the engine cannot start: the description, then which files of the
// storage folder to send, where they are and where to send them. On Yes it opens the storage folder and thanks the
// player.
void AskToSendReport(const std::string& description, const std::vector<std::string>& files);

// Left in the storage folder by a crash until the next start has reported it.
inline constexpr const char* kPendingCrashFileName = "crash.pending";

// Runs inside the signal handler, so it only writes files: "crash-XXXXXXXX.txt" in the storage folder
// (the title, the description and a backtrace) and the pending crash file for the next start.
void UnhandledExceptionHandler(const platform::CrashInfo& crash);

// At the start after a crash: logs its description at fatal level and, when the crashed run was in
// crash report mode 1, asks for its report and its log (which this start has moved to the old log).
// Called whenever the crash handler is installed.
void ReportPendingCrash();
