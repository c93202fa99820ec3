/*
 * Advances one 32-bit state by multiplication and addition, wrapping on overflow. Both public
 * draws take exactly one Step, which counts it, and then append it to the trace list if one is
 * set. One call more or less shifts every later value.
 */
#include "core/util/Random.h"

#include <cstdlib>

namespace {

constexpr uint32_t kMultiplier = 214013;
constexpr uint32_t kIncrement = 2531011;
constexpr int32_t kFloatSteps = 1000000;

}

Random::Random()
{
    SetSeed(0);
}

void Random::SetSeed(uint32_t seed)
{
    m_state = seed != 0 ? seed : static_cast<uint32_t>(std::rand());
}

uint32_t Random::Step()
{
    ++m_drawCount;
    m_state = m_state * kMultiplier + kIncrement;
    // Only the result is mixed with its high bits, not the state: state 1 becomes 2745024 and
    // gives 2744979.
    return m_state ^ (m_state >> 15);
}

uint32_t Random::Next()
{
    uint32_t bits = Step();
    if (m_trace)
        m_trace->push_back({ Draw::kNext, bits, 0.0f, m_drawCount });
    return bits;
}

float Random::NextFloat()
{
    uint32_t bits = Step();
    // The absolute value in two's complement, so that 0x80000000 stays negative.
    uint32_t magnitude = static_cast<int32_t>(bits) < 0 ? 0u - bits : bits;
    int32_t remainder = static_cast<int32_t>(magnitude) % kFloatSteps;
    float fraction = static_cast<float>(remainder / 1000000.0);
    if (m_trace)
        m_trace->push_back({ Draw::kFloat, bits, fraction, m_drawCount });
    return fraction;
}
