/*
 * Queues chat lines under three limits: lines per channel, lines in total and bytes in total. Push
 * adds the new line first and then drops old ones until the limits hold. The byte sum and the
 * per-channel counts mirror the queue, so a removal has to call Forget while the entry still
 * exists. The overflow state decides whether a drop is logged, and its burst ends once Pop empties
 * the queue.
 */
#include "lobby/MessageQueue.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/TextCase.h"

#include <algorithm>

void MessageQueue::Push(const IntrusivePtr<MSGData>& message)
{
    if (!message || message->text.empty())
        return;
    const size_t bytes = message->sender.size() + message->channel.size() + message->text.size();
    // The lowered name makes different spellings of a channel share one count, and the stored size
    // lets Forget subtract exactly what was added.
    const Waiting& added = m_messages.emplace_back(Waiting { message, ToLower(message->channel), bytes });
    m_bytes += bytes;
    if (++m_channelLines[added.channel] > kMaxLinesPerChannel) {
        const std::string channel = added.channel;
        // One line came in, so dropping one restores the limit; the search starts at the oldest.
        Drop(std::ranges::find(m_messages, channel, &Waiting::channel), true);
    }
    // A line larger than kMaxBytes pushes out the whole queue, itself included; the loop then ends
    // at 0 bytes.
    while (m_messages.size() > kMaxLines || m_bytes > kMaxBytes)
        Drop(m_messages.begin(), false);
}

IntrusivePtr<MSGData> MessageQueue::Pop()
{
    if (m_messages.empty())
        return nullptr;
    IntrusivePtr<MSGData> message = m_messages.front().line;
    Forget(m_messages.front());
    m_messages.pop_front();
    if (m_messages.empty())
        m_overflow.EndBurst();
    return message;
}

void MessageQueue::Drop(Lines::iterator waiting, bool channelFull)
{
    // This reference keeps the line alive for the log text after its entry is erased.
    const IntrusivePtr<MSGData> dropped = waiting->line;
    Forget(*waiting);
    m_messages.erase(waiting);
    if (!m_overflow.Drop())
        return;
    if (channelFull) {
        LogLine(LogLevelWarning) << "MessageQueue: more than " << kMaxLinesPerChannel << " lines wait for channel \""
                                 << OutsideText(dropped->channel) << "\"; the oldest are dropped";
    } else {
        LogLine(LogLevelWarning) << "MessageQueue: more than " << kMaxLines << " lines or " << kMaxBytes
                                 << " bytes wait; the oldest are dropped";
    }
}

void MessageQueue::Forget(const Waiting& waiting)
{
    m_bytes -= waiting.bytes;
    auto count = m_channelLines.find(waiting.channel);
    // Channels with no waiting line leave the map, so it does not grow with old names.
    if (count != m_channelLines.end() && --count->second == 0)
        m_channelLines.erase(count);
}
