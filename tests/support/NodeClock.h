#pragma once

#include "support/ManualClock.h"

#include <cstdint>

// The system clock that nodes run on, moved by hand.
class NodeClock {
public:
    NodeClock();

    // Moves the manual clock and lets the system timer see it.
    void Advance(int64_t milliseconds);
    int64_t Now() const;

private:
    ManualClock m_clock;
};
