#pragma once

#include "core/log/RepeatedMessage.h"

#include <cstdint>

// The log side of a queue that outside input fills and a limit bounds: of the entries dropped in one burst
// only the first is logged, the rest are counted. The queue says when a burst is over.
class QueueOverflow {
public:
    // Counts one dropped entry; true when it begins a burst, and the queue logs why.
    bool Drop()
    {
        ++m_dropped;
        return m_burst.Allow();
    }
    void EndBurst() { m_burst = RepeatedMessage(1); }
    // Every entry dropped so far.
    int64_t GetDropped() const { return m_dropped; }

private:
    RepeatedMessage m_burst { 1 };
    int64_t m_dropped { 0 };
};
