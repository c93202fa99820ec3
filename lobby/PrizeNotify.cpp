/*
 * Decodes a prize notice from the stream and hands out notices from the front of their queue, null
 * when it is empty.
 */
#include "lobby/PrizeNotify.h"

#include "core/util/file/StreamOperators.h"

void PrizeNotify::Read(BaseFile& stream)
{
    int16_t readKind = 0;
    stream >> readKind >> id >> value >> itemId >> value2 >> value3 >> value4 >> value5;
    kind = readKind;
}

IntrusivePtr<PrizeNotify> PrizeNotifyQueue::Pop()
{
    if (m_notices.empty())
        return nullptr;
    IntrusivePtr<PrizeNotify> front = m_notices.front();
    m_notices.pop_front();
    return front;
}
