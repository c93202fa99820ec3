/*
 * Takes chat lines and slash commands through one chain of checks and rewrites and sends what is
 * left as message 204. The public senders all end in SendText, which strips markup, tests length,
 * silence, flood, banned words and the target, then unwraps links in commands and may move a trade
 * offer to another channel. The flood limits rest on lastChatTime and lastChargeTime in
 * GameClient, so they are shared by every caller.
 */
#include "client/ChatSender.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "core/util/FileTime.h"
#include "core/util/TextCase.h"
#include "gui/InputHistory.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ChannelCode.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/lobby/MessageQueue.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr size_t kMaxTextLength = 250;
constexpr int64_t kFloodIntervalMs = 500;
constexpr int64_t kChargeIntervalMs = 5000;
// File time counts units of 100 ns: 60 s * 10,000,000 = 600,000,000.
constexpr int64_t kFileTimePerMinute = 600000000;
constexpr const char* kChargeCommand = "/charge ";
constexpr const char* kNoReplyTarget = "?";
constexpr const char* kNickLinkOpener = "#{:nick|";
constexpr const char* kAddressLinkOpener = "#{:ip|";

// Compared in this order; Cyrillic in Windows-1251 bytes.
constexpr std::array<std::string_view, 21> kTradeWords = {
    "buy", "buying", "sell", "selling", "sel", "trade", "trading", "vende", "vender", "vendo", "compra", "comprar",
    "compro", "troca", "trocar", "troco",
    "\xEF\xF0\xEE\xE4\xE0\xEC",
    "\xEF\xF0\xEE\xE4\xE0\xFE",
    "\xEA\xF3\xEF\xEB\xFE",
    "\xEF\xEE\xEA\xF3\xEF\xE0\xFE",
    "\xEC\xE5\xED\xFF\xFE",
};

// The ASCII lower-case letters, then the Cyrillic ones of Windows-1251 in keyboard order (no yo).
constexpr std::string_view kWordLetters = "qwertyuiopasdfghjklzxcvbnm"
                                          "\xE9\xF6\xF3\xEA\xE5\xED\xE3\xF8\xF9\xE7\xF5\xFA\xF4\xFB\xE2\xE0"
                                          "\xEF\xF0\xEE\xEB\xE4\xE6\xFD\xFF\xF7\xF1\xEC\xE8\xF2\xFC\xE1\xFE";

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Pushes a system line into the selected channel. The result is false in every case, so a check
// can refuse and return in one statement; an argument follows the key after a '|'.
bool Refuse(const std::string& key)
{
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("", ChatChannelNames[kChannelSelected], key));
    return false;
}

int64_t ServerTimeNow()
{
    // The synchronizer is null after a session reset; the local clock stands in until there is
    // one.
    const IntrusivePtr<TimeSynchronizer>& sync = GameClient::Instance()->timeSync;
    return sync ? sync->GetTime() : GetFileTimeNow(true);
}

bool IsWordLetter(char c)
{
    return kWordLetters.find(c) != std::string_view::npos;
}

// Links in a command become their bare argument: "#{:nick|Bob}" is sent as "Bob".
void RemoveLinks(std::string& text, const std::string& opener)
{
    // Works from the last opener to the first, so an erase does not move the openers still to be
    // found. "/w #{:nick|Bob} hi" has its opener at 3 and its brace at 14, and ends as "/w Bob
    // hi".
    size_t from = std::string::npos;
    while (true) {
        const size_t hit = text.rfind(opener, from);
        if (hit == std::string::npos)
            return;
        const size_t close = text.find('}', hit);
        // The brace lies behind the opener, so erasing it first keeps hit valid. An opener without
        // a brace loses just the opener.
        if (close != std::string::npos)
            text.erase(close, 1);
        text.erase(hit, opener.size());
        // hit - 1 would wrap round to npos and search the whole text again.
        if (hit == 0)
            return;
        from = hit - 1;
    }
}

bool StartsWithTradeWord(const std::string& text)
{
    // Only the first run of letters counts, and it must match a list entry whole: "!! Selling axe"
    // gives "selling" and matches, "seller" does not. A text without letters gives an empty word,
    // which is not in the list.
    const std::string lowered = ToLower(text) + " ";
    const std::string_view all(lowered);
    const auto first = std::find_if(all.begin(), all.end(), IsWordLetter);
    const auto end = std::find_if_not(first, all.end(), IsWordLetter);
    const size_t start = static_cast<size_t>(first - all.begin());
    const std::string_view word = all.substr(start, static_cast<size_t>(end - first));
    return std::find(kTradeWords.begin(), kTradeWords.end(), word) != kTradeWords.end();
}

// Trade offers in a common channel go to the trade channel while the player is in a location.
void RedirectTrade(std::string& target, const std::string& text, const Player* player)
{
    const int32_t code = ChannelCodeOf(target);
    if (code > kChannelNone || !StartsWithTradeWord(text) || !player || player->locationId == 0)
        return;
    // The target changes even when no such channel is found; the tab is created just for a channel
    // that exists.
    target = ChatChannelNames[kChannelTrade];
    if (IntrusivePtr<MsgChannelData> trade = GameClient::Instance()->messages.FindChannel(target))
        trade->CreateTab(true);
}

bool SendChatMessage(const std::string& target, const std::string& text)
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(kMessageChatText);
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    *body << target << text;
    message->body = body;
    return GameClient::Instance()->Send(message);
}

// A text that is not rewritten keeps its markup and its links: a typed secret in a command goes out unchanged.
bool SendText(const std::string& chatTarget, const std::string& chatText, bool& blocked, bool floodCheck, bool rewrite)
{
    // Cleared before the first return, so a refusal never leaves the caller's old value standing.
    blocked = false;
    GameClient* client = GameClient::Instance();
    const Player* player = client->ownPlayer.Get();
    std::string target = chatTarget;
    std::string text = chatText;
    // Runs before the length test, so stripped markup does not count towards the limit. Links stay
    // for now: a command has them unwrapped below, a chat line keeps them.
    if (rewrite && (!player || (player->flags & Player::kFlagKeepsMarkup) == 0))
        text = StripMarkup(text, kStripAllButLinks);
    if (text.empty() || text.size() > kMaxTextLength)
        return false;
    const bool command = text.front() == '/';
    if (player && !command) {
        // Commands stay possible during a silence. The division drops the rest of a minute: 90 s
        // left is shown as 1, 40 s as 0.
        const int64_t remaining = player->times[Player::kTimeSilenceEnd] - ServerTimeNow();
        if (remaining > 0)
            return Refuse("$msg.yousilenced|" + std::to_string(remaining / kFileTimePerMinute));
    }
    const int64_t now = Application::Instance()->GetGameTimer()->GetTime();
    if (floodCheck && now - client->lastChatTime < kFloodIntervalMs)
        return Refuse("$msg.antiflood");
    // The blank at the end of the prefix keeps longer command words out. The time is noted here,
    // so a charge that a later check refuses still starts the 5 s wait.
    if (StartsWith(ToLower(text), kChargeCommand)) {
        if (now - client->lastChargeTime < kChargeIntervalMs)
            return Refuse("$msg.antiflood");
        client->lastChargeTime = now;
    }
    if (!command && ContainsBannedWord(text)) {
        Refuse("$msg.antibrutal");
        blocked = true;
        return true;
    }
    if (target == kNoReplyTarget)
        return Refuse("$msg.noonetoreply");
    if (client->IsInPlayerList(GameClient::kListIgnore, target)
        && UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreMessagePrivate])
        return Refuse("$msg.ignorelist_added");
    if (command && rewrite) {
        RemoveLinks(text, kNickLinkOpener);
        RemoveLinks(text, kAddressLinkOpener);
    }
    RedirectTrade(target, text, player);
    // Set only once all checks have passed, so refused attempts do not lengthen the flood wait. It
    // is set before sending, so a failed send counts too.
    client->lastChatTime = now;
    return SendChatMessage(target, text);
}

}

bool SendChatText(const std::string& target, const std::string& text, bool& blocked, bool floodCheck)
{
    return SendText(target, text, blocked, floodCheck, true);
}

bool SendChatText(const std::string& target, const std::string& text, bool floodCheck)
{
    bool blocked = false;
    return SendChatText(target, text, blocked, floodCheck);
}

bool SendCommandAsTyped(const std::string& command, bool floodCheck)
{
    if (command.empty() || command.front() != '/')
        return false;
    bool blocked = false;
    return SendText("", command, blocked, floodCheck, false);
}

bool SendTypedChat(const std::string& typed)
{
    std::string target;
    std::string body;
    GameClient::Instance()->messages.ParseChatTarget(typed, target, body, true);
    bool blocked = false;
    if (!SendChatText(target, body, blocked, true))
        return false;
    // The line is stored as typed, with its target prefix, not as the parsed body.
    if (!blocked)
        InputHistory::Instance()->Add(typed);
    return true;
}

bool IsCommandWord(const std::string& text)
{
    // Without the cast a Cyrillic byte is negative where char is signed and would pass for a
    // control character.
    const auto outsideWord = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7F'; };
    return !text.empty() && std::none_of(text.begin(), text.end(), outsideWord);
}

bool SendWhois(const std::string& nick)
{
    // Another player's nick as it came: one word, or the command would carry more than the nick.
    if (!IsCommandWord(nick))
        return false;
    return SendChatText("", "/whois " + nick, true);
}

bool SendClanInfo(uint16_t clanId)
{
    if (clanId == 0)
        return false;
    return SendChatText("", "/claninfo " + std::to_string(clanId), true);
}

std::string MakeQuotedArgument(const std::string& text)
{
    constexpr unsigned char kFirstPrintable = 0x20;
    constexpr unsigned char kDelete = 0x7F;
    std::string argument;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kFirstPrintable || byte == kDelete)
            continue;
        // A typed "say "hi"" between blanks comes out as: say 'hi'.
        argument += c == '"' ? '\'' : c;
    }
    const size_t first = argument.find_first_not_of(' ');
    // Nothing but blanks was left. Past this point find_last_not_of is sure to find a character.
    if (first == std::string::npos)
        return std::string();
    return argument.substr(first, argument.find_last_not_of(' ') - first + 1);
}
