/*
 * Counts calls against a limit: Allow passes the first m_shown and adds the rest to m_heldBack,
 * which TakeHeldBack or LogHeldBack later reports.
 */
#include "core/log/RepeatedMessage.h"

#include "core/log/LogLine.h"

RepeatedMessage::RepeatedMessage(int64_t shown)
    : m_shown(shown)
{
}

bool RepeatedMessage::Allow()
{
    if (m_count < m_shown) {
        ++m_count;
        return true;
    }
    ++m_heldBack;
    return false;
}

bool RepeatedMessage::AllowAt(int64_t nowMs)
{
    // The window opens at the first call and again kWindowMs after its start; m_heldBack outlives
    // it, so the sum covers the whole burst.
    if (!m_timed || nowMs - m_windowStart >= kWindowMs) {
        m_timed = true;
        m_windowStart = nowMs;
        m_count = 0;
    }
    m_last = nowMs;
    return Allow();
}

bool RepeatedMessage::HasBurstEnded(int64_t nowMs) const
{
    return m_heldBack > 0 && nowMs - m_last >= kQuietMs;
}

int64_t RepeatedMessage::TakeHeldBack()
{
    int64_t heldBack = m_heldBack;
    m_heldBack = 0;
    return heldBack;
}

void RepeatedMessage::LogHeldBack(LogLevel level, const std::string& what, const std::source_location& where) const
{
    if (m_heldBack > 0)
        LogLine(level, where) << what << ": " << m_heldBack << " more not shown";
}
