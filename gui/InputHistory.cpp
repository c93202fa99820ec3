/*
 * Keeps the sent lines with one cursor shared by both directions: Previous reads and then steps
 * back, Next steps forward and then reads.
 */
#include "gui/InputHistory.h"

void InputHistory::Add(const std::string& text)
{
    if (text.empty())
        return;
    if (m_entries.empty() || m_entries.back() != text)
        m_entries.push_back(text);
    m_cursor = static_cast<int32_t>(m_entries.size()) - 1;
}

bool InputHistory::Previous(std::string& text)
{
    if (m_entries.empty())
        return false;
    if (m_cursor < 0)
        return true;
    // With a, b, c added, two calls give c and b and leave the cursor on a.
    text = m_entries[static_cast<size_t>(m_cursor)];
    if (m_cursor > 0)
        --m_cursor;
    return true;
}

bool InputHistory::Next(std::string& text)
{
    if (m_entries.empty() || m_cursor >= static_cast<int32_t>(m_entries.size()) - 1)
        return false;
    ++m_cursor;
    text = m_entries[static_cast<size_t>(m_cursor)];
    return true;
}
