/*
 * Turns the location, player list, online counter, rating and request messages into client state.
 * Each handler reads its whole body into holders of its own and changes the GameClient, the
 * LocationManager or the request queue only after Finish accepts it, so a broken message leaves
 * the old state standing. Entry puts a new block into the kListLocation slot of playerLists, and
 * the later updates and departures edit that same block. The entry, rating and request handlers
 * also refuse to run without an own player, because they write to it or read from it.
 */
#include "handlers/LocationMessages.h"

#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "client/messages/HandlerSupport.h"
#include "core/app/Application.h"
#include "model/lobby/PlayerRequest.h"
#include "model/world/LocationManager.h"
#include "screens/commerce/MapScreen.h"
#include "screens/lobby/location/LocationScreen.h"

#include <utility>
#include <vector>

namespace {

// Nick, level, grade, clan id, flags, away, state, country and area id of the shortest full tag.
constexpr int32_t kMinTagSize = 13;
// The eight-byte time plus four bytes for the two texts at their shortest.
constexpr int32_t kMinHistoryLineSize = 12;
// Area id, players online and owning clan.
constexpr uint16_t kTopGapPlace = 100;

struct HistoryLine {
    int64_t time { 0 };
    std::string sender;
    std::string text;
};

struct LocationEntryBody {
    uint16_t locationId { 0 };
    IntrusivePtr<PlayerTagSortedBlock> players { MakeCounted<PlayerTagSortedBlock>() };
    std::vector<HistoryLine> history;
};

// The tags of the list update being read; kept for their storage.
std::vector<PlayerTag> s_listUpdateTags;

// The player's own rank and value in one top list; the message carries a pair for each list after
// the shared block.
struct OwnPlace {
    int16_t place { 0 };
    uint32_t value { 0 };
};

IntrusivePtr<LocationScreen> FindLocationScreen()
{
    return FindScreen<LocationScreen>(kLocationScreen);
}

// Server times are converted here, line by line, and the lines are pushed in the order received.
void QueueHistory(const std::vector<HistoryLine>& history)
{
    GameClient* client = GameClient::Instance();
    for (const HistoryLine& line : history) {
        auto message = MakeCounted<MSGData>(line.sender, ChatChannelNames[kChannelNone], line.text);
        message->time = client->ToLocalTime(line.time);
        MessageQueue::Instance()->Push(message);
    }
}

// Needs client.playerTop set first. A tag named by several lists gets a value for each, since
// ratingValues has one slot per list.
void BuildTopLists(GameClient& client)
{
    for (size_t list = 0; list < GameClient::kPlayerTopCount; ++list) {
        auto top = MakeCounted<PlayerTagBlock>();
        for (const PlayerTop::Entry& entry : client.playerTop->lists[list]) {
            // An index naming no tag is shown as a gap.
            IntrusivePtr<PlayerTag> tag = client.playerTop->tags->GetTag(entry.tagIndex);
            if (tag)
                tag->ratingValues[list] = entry.value;
            top->tags.push_back(tag);
        }
        client.topLists[list] = top;
    }
}

}

bool HandleLocationPlayers(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    LocationEntryBody body;
    uint8_t historyCount = 0;
    reader >> body.locationId;
    reader.Record([&](BaseFile& stream) { return body.players->Read(stream); });
    reader >> historyCount;
    // The lines still to come are weighed against the bytes left on every pass, so a large count
    // in a short message stops before another line is added.
    for (uint8_t index = 0; index < historyCount && reader.CheckCount(historyCount - index, kMinHistoryLineSize);
         ++index) {
        HistoryLine& line = body.history.emplace_back();
        reader >> line.time >> line.sender >> line.text;
    }
    // The own player is checked before anything is applied, because SetLocation below dereferences
    // it.
    if (!reader.Finish() || !HasOwnPlayer(reader.GetId()))
        return false;

    GameClient* client = GameClient::Instance();
    client->ownPlayer->SetLocation(body.locationId);
    client->playerLists[GameClient::kListLocation] = body.players;
    client->playerListDirty[GameClient::kListLocation] = true;
    QueueHistory(body.history);
    client->blockpostInfo.Reset();
    // An open location screen stays and picks up the new list through the dirty flag; only without
    // one are the chat's GUI bindings dropped and the screen switched.
    if (FindLocationScreen())
        return true;
    client->messages.BindGui(nullptr, nullptr, nullptr);
    SwitchToLocationScreen();
    return true;
}

bool HandlePlayerListUpdate(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    uint16_t count = 0;
    reader >> count;
    std::vector<PlayerTag>& tags = s_listUpdateTags;
    // Clearing drops the moved-from tags of the last message but keeps the vector's capacity.
    tags.clear();
    for (uint16_t index = 0; index < count && reader.CheckCount(count - index, kMinTagSize); ++index) {
        PlayerTag& tag = tags.emplace_back();
        reader.Record([&](auto& stream) { return tag.Read(stream); });
    }
    if (!reader.Finish())
        return false;

    GameClient* client = GameClient::Instance();
    IntrusivePtr<PlayerTagSortedBlock>& list = client->playerLists[GameClient::kListLocation];
    // An update can arrive before any entry message has made the list, so it starts an empty one.
    if (!list)
        list = MakeCounted<PlayerTagSortedBlock>();
    for (PlayerTag& tag : tags) {
        // The nick is compared and the silence end copied before Insert, because the move may
        // leave the tag without its contents.
        const bool own = client->ownPlayer && tag.nick == client->ownPlayer->GetNick();
        const int64_t silenceEnd = tag.silenceEnd;
        list->Insert(std::move(tag));
        if (own)
            client->ownPlayer->SetTableValue(Player::kTimeSilenceEnd, silenceEnd);
    }
    client->playerListDirty[GameClient::kListLocation] = true;
    return true;
}

bool HandlePlayerLeft(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    std::string nick;
    reader >> nick;
    if (!reader.Finish())
        return false;

    GameClient* client = GameClient::Instance();
    IntrusivePtr<PlayerTagSortedBlock>& list = client->playerLists[GameClient::kListLocation];
    // A missing list or an UpdateTag that returns false only skips the dirty flag; the message
    // still counts as handled.
    if (list && list->UpdateTag(nick))
        client->playerListDirty[GameClient::kListLocation] = true;
    return true;
}

bool HandleOnlineInfo(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    std::vector<AreaOnlineRecord> records;
    reader.Record([&records](BaseFile& stream) { return ReadAreaOnlineRecords(stream, records); });
    if (!reader.Finish())
        return false;

    LocationManager::Instance()->ApplyOnlineInfo(records);
    if (IntrusivePtr<LocationScreen> location = FindLocationScreen())
        location->UpdateOnlineCounter();
    if (IntrusivePtr<MapScreen> map = FindScreen<MapScreen>(kMapScreen))
        map->Fill();
    return true;
}

bool HandlePlayerTop(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    int64_t ratingTime = 0;
    auto top = MakeCounted<PlayerTop>();
    std::array<OwnPlace, GameClient::kPlayerTopCount> places {};
    reader >> ratingTime;
    reader.Record([&](BaseFile& stream) { return top->Read(stream); });
    for (OwnPlace& place : places)
        reader >> place.place >> place.value;
    // Bytes after the own places are tolerated here, unlike in the other handlers of this group.
    if (!reader.Finish(false) || !HasOwnPlayer(reader.GetId()))
        return false;

    GameClient* client = GameClient::Instance();
    client->playerTopTime = client->ToLocalTime(ratingTime);
    client->playerTop = top;
    // The lists must be rebuilt before the loop below, which appends the own row to them.
    BuildTopLists(*client);
    auto own = MakeCounted<PlayerTag>(*client->ownPlayer, PlayerTag::kStateInLocation);
    for (size_t list = 0; list < GameClient::kPlayerTopCount; ++list) {
        client->topPlaces[list] = places[list].place;
        own->ratingValues[list] = static_cast<int32_t>(places[list].value);
        // The cast sends negative places to the far end: 57 and 100 add no row, while 101 does,
        // and so does -1, which becomes 65535.
        if (static_cast<uint16_t>(places[list].place) <= kTopGapPlace)
            continue;
        // A null tag is the gap row, the same mark BuildTopLists leaves for an index without a
        // tag.
        client->topLists[list]->tags.push_back(nullptr);
        client->topLists[list]->tags.push_back(own);
    }
    return true;
}

bool HandlePlayerRequest(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    auto request = MakeCounted<PlayerRequest>(0, -1);
    reader.Record([&](BaseFile& stream) { return request->Read(stream); });
    if (!reader.Finish() || !HasOwnPlayer(reader.GetId()))
        return false;

    // The creation time and addressee are filled in on this side, the time from the application's
    // own timer.
    request->created = Application::Instance()->GetTimer()->GetTime();
    request->addresseeId = GameClient::Instance()->ownPlayer->id;
    PlayerRequestQueue::Instance()->Add(request);
    return true;
}
