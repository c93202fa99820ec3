#pragma once

#include <cstdint>

// The map generator's linear congruential generator; its draws must equal the server's.
class Random {
public:
    Random();

    // A seed of 0 takes the next value of the C runtime's rand. The draw count is kept.
    void SetSeed(uint32_t seed);
    uint32_t Next();
    // 0 to 0.999999; the one draw 0x80000000 gives -0.483648.
    float NextFloat();

    int32_t GetDrawCount() const { return m_drawCount; }
    uint32_t GetState() const { return m_state; }

private:
    int32_t m_drawCount { 0 };
    uint32_t m_state { 0 };
};
