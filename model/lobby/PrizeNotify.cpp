/*
 * Reads prize notices and queues them first in, first out, up to a fixed limit past which the
 * oldest make room.
 */
#include "model/lobby/PrizeNotify.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"

void PrizeNotify::Read(BaseFile& stream)
{
    // The wire holds the kind as 16 bits.
    int16_t readKind = 0;
    stream >> readKind >> id >> value >> itemId >> value2 >> value3 >> value4 >> value5;
    kind = readKind;
}

void PrizeNotifyQueue::Push(const IntrusivePtr<PrizeNotify>& notice)
{
    m_notices.push_back(notice);
    if (m_notices.size() <= kMaxNotices)
        return;
    m_notices.pop_front();
    if (m_overflow.Drop())
        LogLine(LogLevelWarning) << "PrizeNotifyQueue: more than " << kMaxNotices << " notices wait; the oldest are dropped";
}

IntrusivePtr<PrizeNotify> PrizeNotifyQueue::Pop()
{
    if (m_notices.empty())
        return nullptr;
    IntrusivePtr<PrizeNotify> front = m_notices.front();
    m_notices.pop_front();
    // The overflow burst lasts until the queue is empty, not merely until it is back below the
    // limit.
    if (m_notices.empty())
        m_overflow.EndBurst();
    return front;
}

void PrizeNotifyQueue::Clear()
{
    m_notices.clear();
    m_overflow.EndBurst();
}
