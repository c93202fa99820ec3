#pragma once

#include <cstdint>
#include <vector>

// The account's lock list.
struct PlayerLockList {
    int32_t value { 0 };
    std::vector<int64_t> locks;
};
