#include "core/log/RepeatedMessage.h"

#include "core/log/LogLine.h"

RepeatedMessage::RepeatedMessage(int64_t shown)
    : m_shown(shown)
{
}

bool RepeatedMessage::Allow()
{
    return ++m_count <= m_shown;
}

void RepeatedMessage::LogHeldBack(LogLevel level, const std::string& what) const
{
    if (int64_t heldBack = GetHeldBack(); heldBack > 0)
        LogLine(level) << what << ": " << heldBack << " more not shown";
}
