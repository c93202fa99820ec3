#pragma once

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

// The heap's bytes in use, mapped blocks included, as the allocator counts them.
inline size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A value in KiB from the kernel's status file of this process ("VmRSS:", "VmHWM:"), in MiB; 0 when absent.
inline double StatusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    }
    return 0;
}
