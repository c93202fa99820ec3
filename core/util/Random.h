#pragma once

#include <cstdint>
#include <vector>

// The map generator's linear congruential generator; its draws must equal the server's.
class Random {
public:
    // One draw as the generator made it: a whole number or a fraction, and the draw count after it.
    struct Draw {
        enum EKind : int8_t { kNext, kFloat };
        EKind kind { kNext };
        uint32_t value { 0 };
        float fraction { 0.0f };
        int32_t step { 0 };
    };

    Random();

    // A seed of 0 takes the next value of the C runtime's rand. The draw count is kept.
    void SetSeed(uint32_t seed);
    uint32_t Next();
    // 0 to 0.999999; the one draw 0x80000000 gives -0.483648.
    float NextFloat();

    int32_t GetDrawCount() const { return m_drawCount; }
    uint32_t GetState() const { return m_state; }
    // Every later draw is appended to the list, until it is set to null.
    void SetTrace(std::vector<Draw>* trace) { m_trace = trace; }

private:
    uint32_t Step();

    int32_t m_drawCount { 0 };
    uint32_t m_state { 0 };
    std::vector<Draw>* m_trace { nullptr };
};
