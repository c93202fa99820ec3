#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz target of the program: its name (the file name without ".cpp") and its entry.
struct FuzzTarget {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
