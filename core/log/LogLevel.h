/*
 * Orders log severities as plain numbers, with section headers below them all so that a minimum
 * level drops headers too.
 */
#pragma once

#include <cstdint>

struct LogLevel {
    int32_t value { 0 };
};

inline constexpr int32_t kLogLevelSectionHeader = -1;

inline constexpr LogLevel LogLevelInfo { 1 };
inline constexpr LogLevel LogLevelWarning { 2 };
inline constexpr LogLevel LogLevelError { 3 };
inline constexpr LogLevel LogLevelFatal { 4 };
