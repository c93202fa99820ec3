/*
 * Turns one chat or system line into the marked-up lines that a view shows. Format makes the time
 * stamp and hands over to one of two paths, chosen by whether there is a sender. Both wrap the
 * text first and insert colour codes afterwards, line by line, so that continuation lines carry
 * the colour too. The output vector is cleared at the start, so callers may reuse one vector for
 * many messages.
 */
#include "model/lobby/MSGData.h"

#include "core/util/FileTime.h"
#include "gui/LanguageResources.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ChannelCode.h"
#include "model/lobby/ChatLinkHandlers.h"
#include "model/lobby/NickAlphabet.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/lobby/TranslateSystemMessage.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr const char* kOwnTextColor = "#{!0xFFDDDD00}";
constexpr const char* kOtherTextColor = "#{!0xFFFEFEBA}";
constexpr const char* kPrivateTextColor = "#{!0xFF22FFFF}";
constexpr const char* kOwnNickColor = "#{!0xFFFFFF22}";
constexpr const char* kOtherNickColor = "#{!0xFF22FF22}";
constexpr const char* kDirectedTextColor = "#{!0xFFFF8888}";
constexpr const char* kColorReset = "#{!}";
constexpr const char* kColorCodeOpener = "#{!";
constexpr const char* kMSGDataNickLinkOpener = "#{:nick|";
constexpr const char* kHeaderEnd = ": ";
constexpr size_t kPlayerWordLimit = 50;

// "[hh:mm:ss] " of the local file time.
std::string MakeStamp(int64_t time)
{
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    SplitFileTime(time, year, month, day, hour, minute, second, millisecond);
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "[%02d:%02d:%02d] ", hour, minute, second);
    return stamp;
}

// What a directed line says about where it went, without time only.
std::string DirectionPrefix(int32_t code, const std::string& channel)
{
    LanguageResources* language = LanguageResources::Instance();
    switch (code) {
    case kChannelBattleTeam:
        return language->GetText("Message.ToAllies");
    case kChannelModerator:
        return language->GetText("Message.ToModer");
    case kChannelClan:
        return language->GetText("Message.ToClan");
    case kChannelPrivate:
        return language->GetText("Message.To") + EscapeMarkup(channel);
    default:
        return std::string();
    }
}

std::string ShownNick(const std::string& nick)
{
    // A linkable nick goes into the link as it is; another one is escaped, so that markup
    // characters in it show as typed.
    if (IsLinkableNick(nick))
        return kMSGDataNickLinkOpener + nick + "}";
    return EscapeMarkup(nick);
}

}

MSGData::MSGData(std::string lineSender, std::string lineChannel, std::string lineText)
    : sender(std::move(lineSender))
    , channel(std::move(lineChannel))
    , text(std::move(lineText))
    , time(GetFileTimeNow(true))
{
}

void MSGData::Blank()
{
    sender.clear();
    channel.clear();
    text.clear();
    time = 0;
    playSound = true;
}

bool MSGData::IsFromSelf() const
{
    const IntrusivePtr<Player>& own = SessionState::Instance()->GetOwnPlayer();
    // Upper and lower case count here, unlike in MessageManager::IsOwnLine.
    return own && sender == own->GetNick();
}

void MSGData::Format(std::vector<std::string>& lines, float width, const IntrusivePtr<Font>& font, bool withTime,
    size_t systemWordLimit) const
{
    lines.clear();
    // A message without text gives no lines at all, not even its header.
    if (text.empty())
        return;
    // A message with time 0 is formatted as if no time had been asked for, so FormatPlayer may
    // give it a direction prefix.
    const bool stamped = withTime && time != 0;
    const std::string stamp = stamped ? MakeStamp(time) : std::string();
    if (IsSystem())
        FormatSystem(lines, stamp, width, font, systemWordLimit);
    else
        FormatPlayer(lines, stamp, width, font, stamped);
}

void MSGData::FormatSystem(std::vector<std::string>& lines, const std::string& stamp, float width,
    const IntrusivePtr<Font>& font, size_t wordLimit) const
{
    const std::string shown = TranslateSystemMessage(text);
    std::string color;
    // Takes the leading code up to and including its brace: "#{!0xFFDDDD00}Hello" gives
    // "#{!0xFFDDDD00}". Text without such a code, or without a closing brace, leaves the colour
    // empty.
    if (shown.starts_with(kColorCodeOpener)) {
        const size_t end = shown.find('}');
        if (end != std::string::npos)
            color = shown.substr(0, end + 1);
    }
    WordWrap(stamp + shown, width, font, wordLimit, &lines, nullptr);
    // Starts at 1, because the first line still holds the code within its own text, behind the
    // stamp.
    for (size_t i = 1; i < lines.size(); ++i)
        lines[i].insert(0, color);
}

void MSGData::FormatPlayer(std::vector<std::string>& lines, const std::string& stamp, float width,
    const IntrusivePtr<Font>& font, bool withTime) const
{
    const int32_t code = ChannelCodeOf(channel);
    const bool own = IsFromSelf();
    std::string textColor = own ? kOwnTextColor : kOtherTextColor;
    if (code == kChannelPrivate)
        textColor = kPrivateTextColor;
    const std::string nickColor = own ? kOwnNickColor : kOtherNickColor;
    std::string prefix;
    const bool directed = code != kChannelBattleCommon && code != kChannelNone;
    // Without a stamp, a directed line names its target after the nick and takes the directed
    // colour, which also replaces the private one. A code that DirectionPrefix has no case for
    // changes colour but gets no words.
    if (!withTime && directed) {
        textColor = kDirectedTextColor;
        prefix = DirectionPrefix(code, channel);
    }
    // The header is wrapped together with the text, so that the first line leaves room for it.
    const std::string header = stamp + ShownNick(sender) + prefix + kHeaderEnd;
    WordWrap(header + EscapeChatText(text), width, font, kPlayerWordLimit, &lines, nullptr);
    if (lines.empty())
        return;
    // The header is cut off and put back below with its own colour. With the header "Ann: " and
    // the first line "Ann: hello all", five characters go and "hello all" stays. The smaller size
    // is taken in case wrapping left a first line shorter than the header.
    lines.front().erase(0, std::min(header.size(), lines.front().size()));
    for (std::string& line : lines)
        line.insert(0, textColor);
    // Comes after the loop: the first line then reads nick colour, header, reset, text colour,
    // text. The other way round, the reset would stand behind the text colour and end it.
    lines.front().insert(0, nickColor + header + kColorReset);
}
