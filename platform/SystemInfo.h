/*
 * Declares queries about the host system that return their results by value, and two helpers for
 * errno codes.
 */
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Amounts in bytes. The virtual figures are physical memory plus swap; all four are zero when the
// query fails.
struct MemoryStatus {
    uint64_t totalPhysical { 0 };
    uint64_t availablePhysical { 0 };
    uint64_t totalVirtual { 0 };
    uint64_t availableVirtual { 0 };
};

std::string GetOsDescription();
std::string GetComputerName();
std::string GetSystemLanguageName();
std::string GetProcessorDescription();
MemoryStatus GetMemoryStatus();

// The system's text for an errno value.
std::string DescribeSystemError(int code);
int GetLastSystemError();

}
