#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "lobby/MSGData.h"

#include <deque>

// The lines waiting for the chat model, oldest first.
class MessageQueue {
public:
    MessageQueue() = default;
    virtual ~MessageQueue() = default;

    static MessageQueue* Instance() { return Singleton<MessageQueue>::Instance(); }

    // Keeps only a line with text.
    void Push(const IntrusivePtr<MSGData>& message);
    IntrusivePtr<MSGData> Pop();
    size_t GetCount() const { return m_messages.size(); }

private:
    std::deque<IntrusivePtr<MSGData>> m_messages;
};
