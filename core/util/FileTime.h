#pragma once

#include <cstdint>
#include <string>

// File times: 100-nanosecond intervals since 1601-01-01, the program's form of wall-clock instants.

int64_t GetFileTimeNow(bool local);
// To the system clock's tick: enough for a stamp shown to the second, and cheaper to read.
int64_t GetCoarseFileTimeNow(bool local);
int64_t ToLocalFileTime(int64_t utc);

// The file time of that instant, or 0 for a date that does not exist.
int64_t MakeFileTime(int year, int month, int day, int hour, int minute, int second);

void SplitFileTime(int64_t fileTime, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour, uint16_t& minute,
    uint16_t& second, uint16_t& millisecond);

// "dd/mm/yyyy hh:mm:ss", with ".mmm" when asked; date only drops a time of 00:00:00.
std::string FormatFileTime(int64_t fileTime, bool dateOnly, bool withMilliseconds);
