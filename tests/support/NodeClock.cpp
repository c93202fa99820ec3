#include "support/NodeClock.h"

#include "core/app/Application.h"

// Starts the clock at 1000 ms: a time of 0 means "never" to a node.
NodeClock::NodeClock()
{
    Application::Instance()->GetTimer()->Execute();
    Advance(1000);
}

void NodeClock::Advance(int64_t milliseconds)
{
    m_clock.AdvanceMilliseconds(milliseconds);
    Application::Instance()->GetTimer()->Execute();
}

int64_t NodeClock::Now() const
{
    return Application::Instance()->GetTimer()->GetTime();
}
