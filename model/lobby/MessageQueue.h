#pragma once

#include "core/log/QueueOverflow.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "model/lobby/MSGData.h"

#include <deque>
#include <string>
#include <unordered_map>

// The lines waiting for the chat model, oldest first. Lines keep coming while no chat takes them, so the
// queue is bounded: past a limit the oldest line goes, of the same channel when one channel is over its share.
class MessageQueue {
public:
    // More than one location's history, which comes in one message of at most 255 lines.
    static constexpr size_t kMaxLinesPerChannel = 300;
    static constexpr size_t kMaxLines = 2000;
    static constexpr size_t kMaxBytes = 4 << 20;

    // The user's options that hide lines of ignored players, by the channel they came on.
    struct IgnoreOptions {
        bool common { false };
        bool team { false };
        bool privateChat { false };
    };
    // Whether the nick is on the own ignore list, and the options in force; installed by the game client.
    using IgnoreLookup = bool (*)(const std::string& nick, IgnoreOptions& options);

    MessageQueue() = default;
    virtual ~MessageQueue() = default;

    static MessageQueue* Instance() { return Singleton<MessageQueue>::Instance(); }

    void InstallIgnoreLookup(IgnoreLookup lookup) { m_ignoreLookup = lookup; }

    // Keeps only a line with text.
    void Push(const IntrusivePtr<MSGData>& message);
    // An empty line without time to fill and push: the record of a dropped line that no one else holds, or a new
    // one.
    IntrusivePtr<MSGData> TakeBlankLine();
    bool HasMessages() const { return !m_messages.empty(); }
    // The oldest line, with its notification sound; none when the queue is empty or the line was of an ignored
    // player on a channel the user hides them on (that line is gone).
    IntrusivePtr<MSGData> Pop();
    size_t GetCount() const { return m_messages.size(); }
    // The bytes of the waiting lines' sender, channel and text.
    size_t GetBytes() const { return m_bytes; }
    int64_t GetDropped() const { return m_overflow.GetDropped(); }

private:
    // Waiting lines by channel name in lower case. An entry stays where it is until it is erased.
    using ChannelLines = std::unordered_map<std::string, size_t>;
    using ChannelCount = ChannelLines::value_type;

    // A line with what it was counted as when it came, so that a later change to the line cannot upset the counts.
    struct Waiting {
        IntrusivePtr<MSGData> line;
        // The count of its channel's lines.
        ChannelCount* channel { nullptr };
        size_t bytes { 0 };
    };
    using Lines = std::deque<Waiting>;

    // The count of the channel's lines, made at 0 for a new channel.
    ChannelCount& CountOf(const std::string& channel);
    void Drop(Lines::iterator waiting, bool channelFull);
    void Forget(const Waiting& waiting);
    bool IsIgnored(const MSGData& message, int32_t code) const;

    Lines m_messages;
    ChannelLines m_channelLines;
    // The channel of the last line pushed as it came, and its count: a burst of one channel looks it up once.
    std::string m_lastChannel;
    ChannelCount* m_lastCount { nullptr };
    size_t m_bytes { 0 };
    QueueOverflow m_overflow;
    IgnoreLookup m_ignoreLookup { nullptr };
    IntrusivePtr<MSGData> m_spare;
};
