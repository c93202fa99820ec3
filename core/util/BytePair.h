/*
 * Groups two unsigned bytes, both zero unless set.
 */
#pragma once

#include <cstdint>

struct BytePair {
    uint8_t first { 0 };
    uint8_t second { 0 };
};
