/*
 * Feeds the location's game list and the pre-game room from the server's messages. A list message
 * is read completely into headers of its own and then either replaces the screen's list or is
 * applied to it entry by entry, with chat lines for games that were not listed before. Room
 * messages go to the open room screen, or open one with the same header and slots.
 */
#include "handlers/PreGameMessages.h"

#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "client/config/UserConfig.h"
#include "client/messages/HandlerSupport.h"
#include "gui/TextMarkup.h"
#include "model/lobby/PlayerTag.h"
#include "model/world/GameParamsHeader.h"
#include "model/world/PreGamePlayerSlots.h"
#include "screens/commerce/PreGameScreen.h"
#include "screens/lobby/location/LocationScreen.h"

#include <vector>

namespace {

// A header with the shortest texts and the entry's flag byte.
constexpr int32_t kMinGameListEntrySize = 26;
// Both bits have to be set for a game to count as an attack, so the test compares the masked flags
// with the whole mask.
constexpr uint16_t kFlagAttack = GameParamsHeader::kFlagStarted | GameParamsHeader::kFlagDuel;

using GameHeaders = std::vector<IntrusivePtr<GameParamsHeader>>;

// A change entry without one of its texts takes its game off the list.
bool IsRemoval(const GameParamsHeader& entry)
{
    return entry.creatorNick.empty() || entry.gametitle.empty();
}

std::string NickLink(const std::string& nick)
{
    return PlayerTag(nick).FormatNickLink(false);
}

// An attack is announced even with notifyNewGame off, and its title is linked as a second nick. A
// game that has started without being a duel gives no line. The ignore list silences both kinds
// when that setting is on.
void NotifyNewGame(const GameParamsHeader& game)
{
    const UserSettings& settings = UserConfig::Instance()->settings;
    if (settings.ignore[UserSettings::kIgnoreGameCreate]
        && GameClient::Instance()->IsInPlayerList(GameClient::kListIgnore, game.creatorNick))
        return;
    if ((game.flags & kFlagAttack) == kFlagAttack) {
        PushSystemLine(kChannelActive, "$attack.start|" + NickLink(game.creatorNick) + "|" + NickLink(game.gametitle));
        return;
    }
    // The title is free text from another player, so its markup is escaped before it goes into a
    // chat line.
    if ((game.flags & GameParamsHeader::kFlagStarted) == 0 && settings.notifyNewGame)
        PushSystemLine(
            kChannelActive, "$msg.newgame|" + NickLink(game.creatorNick) + "|" + EscapeMarkup(game.gametitle));
}

// The listed game takes the entry's settings and moves to its place by the list's order.
void MergeInto(GameParamsHeaderList& list, IntrusivePtr<GameParamsHeader> listed, const GameParamsHeader& entry)
{
    // The game leaves the list before its fields change, because its position may depend on them;
    // the pointer held here keeps it alive until it is added back. The listed nick, title and
    // listFlag stay as they were.
    list.Remove(listed->gameId);
    listed->flags = entry.flags;
    listed->gametype = entry.gametype;
    listed->teamCount = entry.teamCount;
    listed->timeout = entry.timeout;
    listed->level_min = entry.level_min;
    listed->level_max = entry.level_max;
    listed->listValue = entry.listValue;
    list.Add(listed);
}

// Only an entry that adds an unlisted game leads to a notice. Removing a game that is not listed
// does nothing.
void ApplyChange(GameParamsHeaderList& list, const IntrusivePtr<GameParamsHeader>& entry)
{
    IntrusivePtr<GameParamsHeader> listed = list.FindGameById(entry->gameId);
    if (listed) {
        if (IsRemoval(*entry))
            list.Remove(listed->gameId);
        else
            MergeInto(list, listed, *entry);
        return;
    }
    if (IsRemoval(*entry))
        return;
    list.Add(entry);
    NotifyNewGame(*entry);
}

// A full list is added without notices, or entering a location would announce every game already
// there.
void ApplyGameList(GameParamsHeaderList& list, bool fullList, const GameHeaders& entries)
{
    if (fullList)
        list.Clear();
    for (const IntrusivePtr<GameParamsHeader>& entry : entries) {
        if (fullList)
            list.Add(entry);
        else
            ApplyChange(list, entry);
    }
}

}

bool HandleGameList(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    // The game list belongs to the location screen, so without that screen there is nothing to
    // fill.
    IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen);
    if (!location || reader.Remaining() == 0) {
        LogLine(LogLevelWarning) << "Recieved game list unprocessed";
        return false;
    }
    bool fullList = false;
    uint16_t count = 0;
    reader >> fullList >> count;
    // Checked once before any header is made: a count of 10 needs at least 260 bytes left.
    if (!reader.CheckCount(count, kMinGameListEntrySize))
        return false;
    GameHeaders entries;
    for (uint16_t index = 0; index < count; ++index) {
        IntrusivePtr<GameParamsHeader> entry = MakeCounted<GameParamsHeader>();
        const bool complete = reader.Record([&](BaseFile& stream) {
            entry->Read(stream);
            stream >> entry->listFlag;
            return true;
        });
        if (!complete)
            return false;
        entries.push_back(entry);
    }
    if (!reader.Finish())
        return false;
    // Reached only when every entry was read, so a broken message cannot leave the list cleared or
    // half changed.
    ApplyGameList(*location->gameList, fullList, entries);
    location->UpdateGameInfo();
    return true;
}

bool HandleGameParams(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (reader.Remaining() == 0)
        return false;
    GameParamsHeader header;
    PreGamePlayerSlots slots;
    reader.Record([&](BaseFile& stream) {
        header.Read(stream);
        slots.Read(stream);
        return true;
    });
    // The room takes no notice of bytes after the slots.
    if (!reader.Finish(false))
        return false;
    if (IntrusivePtr<PreGameScreen> room = FindScreen<PreGameScreen>(kPreGameScreen))
        room->ApplyGameState(header, slots);
    else
        SwitchToPreGameScreen(header, slots);
    return true;
}
