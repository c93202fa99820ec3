/*
 * Holds chat lines between arrival and display, in arrival order, within limits per channel, in
 * total count and in bytes. Push adds a line and then evicts the oldest until the limits hold
 * again; Pop hands out one line at a time, filtered by the ignore options. Each waiting line
 * carries its byte size and a pointer to its channel's counter, so entries of the counter map must
 * keep their address while lines wait. A dropped line may be kept as a spare for TakeBlankLine to
 * reuse.
 */
#include "model/lobby/MessageQueue.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/TextCase.h"
#include "model/lobby/ChannelCode.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kSystemSound = "/sound/message_system.ogg";
constexpr const char* kPrivateSound = "/sound/message_private.ogg";

// A system line gets the system sound even in a private channel; other channels stay silent.
void PlayNotification(const MSGData& message, int32_t code)
{
    const char* path = nullptr;
    if (message.IsSystem())
        path = kSystemSound;
    else if (code == kChannelPrivate || code == kChannelBattleTeam)
        path = kPrivateSound;
    if (!path)
        return;
    if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(path))
        sound->Play();
}

}

void MessageQueue::Push(const IntrusivePtr<MSGData>& message)
{
    if (!message || message->text.empty())
        return;
    const size_t bytes = message->sender.size() + message->channel.size() + message->text.size();
    ChannelCount& count = CountOf(message->channel);
    m_messages.push_back(Waiting { message, &count, bytes });
    m_bytes += bytes;
    // The new line is already counted, so the channel's own oldest line goes and other channels
    // lose nothing.
    if (++count.second > kMaxLinesPerChannel)
        Drop(std::ranges::find(m_messages, &count, &Waiting::channel), true);
    // A line larger than the byte limit empties the queue, itself included; the byte total is then
    // 0 and the loop ends.
    while (m_messages.size() > kMaxLines || m_bytes > kMaxBytes)
        Drop(m_messages.begin(), false);
}

MessageQueue::ChannelCount& MessageQueue::CountOf(const std::string& channel)
{
    if (m_lastCount && channel == m_lastChannel)
        return *m_lastCount;
    // Spellings that differ in letter case share one counter, while the shortcut above matches
    // only the exact last spelling.
    ChannelCount& count = *m_channelLines.try_emplace(ToLower(channel), 0).first;
    m_lastChannel = channel;
    m_lastCount = &count;
    return count;
}

IntrusivePtr<MSGData> MessageQueue::TakeBlankLine()
{
    if (!m_spare)
        return MakeCounted<MSGData>();
    IntrusivePtr<MSGData> line = std::move(m_spare);
    line->Blank();
    return line;
}

// Null means either an empty queue or an ignored line, which is used up all the same.
IntrusivePtr<MSGData> MessageQueue::Pop()
{
    if (m_messages.empty())
        return nullptr;
    IntrusivePtr<MSGData> message = m_messages.front().line;
    Forget(m_messages.front());
    m_messages.pop_front();
    if (m_messages.empty())
        m_overflow.EndBurst();
    const int32_t code = ChannelCodeOf(message->channel);
    // Checked on the way out, so a changed ignore list also affects lines already waiting.
    if (IsIgnored(*message, code))
        return nullptr;
    if (message->playSound)
        PlayNotification(*message, code);
    return message;
}

bool MessageQueue::IsIgnored(const MSGData& message, int32_t code) const
{
    IgnoreOptions options;
    if (message.IsSystem() || !m_ignoreLookup || !m_ignoreLookup(message.sender, options))
        return false;
    switch (code) {
    case kChannelBattleCommon:
    case kChannelNone:
    case kChannelClan:
        return options.common;
    case kChannelBattleTeam:
        return options.team;
    case kChannelPrivate:
        return options.privateChat;
    default:
        return false;
    }
}

void MessageQueue::Drop(Lines::iterator waiting, bool channelFull)
{
    IntrusivePtr<MSGData> dropped = std::move(waiting->line);
    // Must come before the erase, which destroys the entry it reads.
    Forget(*waiting);
    m_messages.erase(waiting);
    if (m_overflow.Drop()) {
        if (channelFull) {
            LogLine(LogLevelWarning) << "MessageQueue: more than " << kMaxLinesPerChannel
                                     << " lines wait for channel \"" << OutsideText(dropped->channel)
                                     << "\"; the oldest are dropped";
        } else {
            LogLine(LogLevelWarning) << "MessageQueue: more than " << kMaxLines << " lines or " << kMaxBytes
                                     << " bytes wait; the oldest are dropped";
        }
    }
    // A count of 1 means nobody else holds the line, so blanking it later cannot alter a message
    // in use.
    if (dropped->GetRefCount() == 1)
        m_spare = std::move(dropped);
}

void MessageQueue::Forget(const Waiting& waiting)
{
    m_bytes -= waiting.bytes;
    ChannelCount* count = waiting.channel;
    if (--count->second != 0)
        return;
    // The shortcut must not outlive the entry erased below.
    if (count == m_lastCount)
        m_lastCount = nullptr;
    m_channelLines.erase(m_channelLines.find(count->first));
}
