#include "lobby/MessageQueue.h"

void MessageQueue::Push(const IntrusivePtr<MSGData>& message)
{
    if (message && !message->text.empty())
        m_messages.push_back(message);
}

IntrusivePtr<MSGData> MessageQueue::Pop()
{
    if (m_messages.empty())
        return nullptr;
    IntrusivePtr<MSGData> message = m_messages.front();
    m_messages.pop_front();
    return message;
}
