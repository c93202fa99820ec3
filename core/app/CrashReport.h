#pragma once

#include "platform/CrashHandler.h"

#include <cstddef>

// Where players send crash reports; named in the question shown after a crash.
inline constexpr const char* kSupportEmail = "support@tarvex.example";

// "\nAddress: 0x" and the instruction's address; for a memory fault ", parameters: 0x" and the
// address touched, followed by ", "; then "\nSignal: " with the signal's number and name.
// Async-signal-safe; returns the length written, the text always ends with a zero byte.
size_t DescribeExceptionRecord(const platform::CrashInfo& crash, char* buffer, size_t size);

// Writes "crash-XXXXXXXX.txt" into the storage folder (the title, the description and a backtrace),
// logs the description at fatal level and, in crash report mode 1, offers to open the folder.
void UnhandledExceptionHandler(const platform::CrashInfo& crash);
