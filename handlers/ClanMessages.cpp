/*
 * Takes the server's clan messages and keeps the client's clan state: own data, tags, battle
 * records, relations and the rating. A handler reads the body into separate records first, so a
 * refused body changes nothing. Tags, battle records and rating may come in any order, since each
 * of them ends in GameClient::RebuildClanTagBlocks, which derives the ranked lists from what has
 * arrived so far and refreshes the lobby's clan panel.
 */
#include "handlers/ClanMessages.h"

#include "battle/control/BattleController.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "client/messages/HandlerSupport.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "screens/lobby/clan/ClanInfoScreen.h"
#include "screens/lobby/location/LocationScreen.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The mode byte that opens messages 119 to 121. For other values no record is read and both
// pointers stay null.
constexpr uint8_t kModeWhole = 0;
constexpr uint8_t kModeOne = 1;
constexpr size_t kBattleCategory = 1;
constexpr std::array<EScreenName, 3> kClanInfoBlockers = { kApproveScreen, kPopupScreen, kPlayerInfoScreen };

void RefreshClanPanel()
{
    if (BattleController::Instance()->IsRunning())
        return;
    if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
        location->UpdateClanPanel();
}

// Returns the record even when reading it failed; callers must not use it before Finish has
// accepted the body.
template<class Record>
IntrusivePtr<Record> ReadRecord(MessageReader& reader)
{
    auto record = MakeCounted<Record>();
    reader.Record([&](BaseFile& stream) { return record->Read(stream); });
    return record;
}

// Only the top screen counts: a listed screen further down the stack does not block, nor does an
// empty stack.
bool IsClanInfoBlocked()
{
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    if (!top)
        return false;
    return std::ranges::any_of(kClanInfoBlockers, [&](EScreenName name) { return top->name == ScreenNames[name]; });
}

// The relation's number is part of the text key: relation 2 gives "$diplomacy.gotstate2|" and then
// the clan's name. A clan without a tag gets no line, as there is no name to show.
void QueueRelationText(const GameClient& client, const ClanDiplomacyTag& relation)
{
    IntrusivePtr<ClanTag> clan = client.allClans ? client.allClans->FindClan(relation.clanId) : nullptr;
    if (!clan)
        return;
    PushSystemLine(kChannelClan,
        "$diplomacy.gotstate" + std::to_string(relation.relation) + "|" + clan->GetNameMarkup());
}

bool IsPeaceful(int8_t relation)
{
    return relation == ClanDiplomacyTag::kRelationAlliance || relation == ClanDiplomacyTag::kRelationPeace;
}

// Ascending place in the category, unsigned; ties by clan id.
std::vector<IntrusivePtr<ClanRankItem>> RankOrder(const ClanTop& top, size_t category)
{
    std::vector<IntrusivePtr<ClanRankItem>> order;
    order.reserve(top.items.size());
    for (const auto& [id, item] : top.items)
        order.push_back(item);
    std::ranges::sort(order, [category](const IntrusivePtr<ClanRankItem>& a, const IntrusivePtr<ClanRankItem>& b) {
        if (a->places[category] != b->places[category])
            return a->places[category] < b->places[category];
        return a->clanId < b->clanId;
    });
    return order;
}

}

bool HandleClanData(const IntrusivePtr<DataGram>& message)
{
    GameClient* client = GameClient::Instance();
    MessageReader reader(message);
    // Reading goes into a copy of the current data, so fields that Read leaves alone keep their
    // values and a refused body leaves the client's data as it was.
    auto clan = client->clanData ? MakeCounted<ClanData>(*client->clanData) : MakeCounted<ClanData>();
    reader.Record([&](BaseFile& stream) { return clan->Read(stream); });
    if (!reader.Finish(false))
        return false;
    // An existing object is assigned in place, so whoever holds a pointer to it sees the new data.
    if (client->clanData)
        *client->clanData = *clan;
    else
        client->clanData = clan;
    RefreshClanPanel();
    return true;
}

bool HandleClanTagBlock(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    uint8_t mode = 0;
    reader >> mode;
    IntrusivePtr<ClanTagBlock> whole = mode == kModeWhole ? ReadRecord<ClanTagBlock>(reader) : nullptr;
    IntrusivePtr<ClanTag> one = mode == kModeOne ? ReadRecord<ClanTag>(reader) : nullptr;
    if (!reader.Finish(false))
        return false;

    GameClient* client = GameClient::Instance();
    if (!client->allClans)
        client->allClans = MakeCounted<ClanTagBlock>();
    if (whole)
        client->allClans->clans = whole->clans;
    // A single clan replaces its earlier entry; without the removal the block could hold it twice.
    if (one) {
        client->allClans->RemoveClan(one->clanId);
        client->allClans->Add(one);
    }
    client->RebuildClanTagBlocks();
    return true;
}

bool HandleClanBattleTagBlock(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    uint8_t mode = 0;
    reader >> mode;
    IntrusivePtr<ClanBattleTagBlock> whole = mode == kModeWhole ? ReadRecord<ClanBattleTagBlock>(reader) : nullptr;
    IntrusivePtr<ClanBattleTag> one = mode == kModeOne ? ReadRecord<ClanBattleTag>(reader) : nullptr;
    if (!reader.Finish(false))
        return false;

    GameClient* client = GameClient::Instance();
    if (!client->clanBattles)
        client->clanBattles = MakeCounted<ClanBattleTagBlock>();
    if (whole)
        client->clanBattles->tags = whole->tags;
    client->clanBattles->Add(one);
    // A record before the own player changes no rating.
    if (client->clanTop && client->ownPlayer) {
        // Only the points change: a record sum of 300 and an extra value of 20 give 320. The
        // places stay, so the clan keeps its order in the list until a new rating arrives.
        auto entry = client->clanTop->items.find(client->ownPlayer->clanId);
        if (entry != client->clanTop->items.end()) {
            entry->second->points[kBattleCategory]
                = static_cast<uint32_t>(client->clanBattles->SumValues() + entry->second->extraValue);
        }
    }
    client->RebuildClanTagBlocks();
    return true;
}

bool HandleClanDiplomacy(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    uint8_t mode = 0;
    reader >> mode;
    IntrusivePtr<ClanDiplomacyTagBlock> whole;
    std::vector<uint16_t> hostile;
    if (mode == kModeWhole) {
        whole = ReadRecord<ClanDiplomacyTagBlock>(reader);
        uint16_t count = 0;
        reader >> count;
        // Checked before resizing: 3 ids take 6 bytes. A count that fails leaves the vector empty
        // and the loop below reads nothing.
        if (reader.CheckCount(count, sizeof(uint16_t)))
            hostile.resize(count);
        for (uint16_t& id : hostile)
            reader >> id;
    }
    IntrusivePtr<ClanDiplomacyTag> one = mode == kModeOne ? ReadRecord<ClanDiplomacyTag>(reader) : nullptr;
    if (!reader.Finish(false))
        return false;

    GameClient* client = GameClient::Instance();
    if (!client->clanDiplomacy)
        client->clanDiplomacy = MakeCounted<ClanDiplomacyTagBlock>();
    ClanDiplomacyTagBlock& relations = *client->clanDiplomacy;
    if (whole) {
        relations.tags = whole->tags;
        client->hostileClans.clear();
        // Needs the new relations in place. With hostile ids 4 and 7 and peace with 7, only 4 is
        // kept; an id without a relation stays hostile.
        for (uint16_t id : hostile) {
            IntrusivePtr<ClanDiplomacyTag> relation = relations.Find(id);
            if (!relation || !IsPeaceful(relation->relation))
                client->hostileClans.insert(id);
        }
    }
    // A cleared relation goes without a chat line and leaves the hostile ids alone; only alliance
    // or peace takes a clan off them.
    if (one && one->relation == ClanDiplomacyTag::kRelationNone) {
        relations.Remove(one->clanId);
    } else if (one) {
        relations.Set(one);
        QueueRelationText(*client, *one);
        if (IsPeaceful(one->relation))
            client->hostileClans.erase(one->clanId);
    }
    // The enemies are derived anew as the clans at war plus the hostile ones, so a clan that is
    // neither any more drops out.
    client->enemyClans.clear();
    relations.CollectByRelation(ClanDiplomacyTag::kRelationWar, client->enemyClans);
    client->enemyClans.insert(client->hostileClans.begin(), client->hostileClans.end());
    if (IntrusivePtr<ClanInfoScreen> info = FindScreen<ClanInfoScreen>(kClanInfoScreen))
        info->UpdateDiplomacyCounters();
    return true;
}

bool HandleClanTop(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    int64_t ratingTime = 0;
    reader >> ratingTime;
    IntrusivePtr<ClanTop> top = ReadRecord<ClanTop>(reader);
    if (!reader.Finish(false))
        return false;

    GameClient* client = GameClient::Instance();
    client->clanTopTime = client->ToLocalTime(ratingTime);
    client->clanTop = top;
    client->RebuildClanTagBlocks();
    return true;
}

bool HandleClanInfo(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    IntrusivePtr<ClanData> clan = ReadRecord<ClanData>(reader);
    IntrusivePtr<PlayerTagBlock> members = ReadRecord<PlayerTagBlock>(reader);
    IntrusivePtr<ClanDiplomacyTagBlock> relations = ReadRecord<ClanDiplomacyTagBlock>(reader);
    // A complete body is refused too while a blocking screen is on top.
    if (!reader.Finish() || IsClanInfoBlocked())
        return false;

    IntrusivePtr<ClanInfoScreen> info = FindScreen<ClanInfoScreen>(kClanInfoScreen);
    if (!info) {
        info = MakeCounted<ClanInfoScreen>();
        ScreenManager::Instance()->Push(info, 0, true);
    }
    info->Fill(clan, members, relations);
    return true;
}

// Without a rating nothing happens, not even the panel refresh. Without the tags the lists come
// out empty and are filled when message 119 calls this again.
void GameClient::RebuildClanTagBlocks()
{
    if (!clanTop)
        return;
    for (size_t category = 0; category < kClanTopCount; ++category) {
        auto ranked = MakeCounted<ClanTagBlock>();
        for (const IntrusivePtr<ClanRankItem>& item : RankOrder(*clanTop, category)) {
            IntrusivePtr<ClanTag> clan = allClans ? allClans->FindClan(item->clanId) : nullptr;
            if (!clan)
                continue;
            clan->ratingValues[category] = static_cast<int32_t>(item->points[category]);
            clan->extraValue = item->extraValue;
            // A clan with 0 points is listed only with the flag; 1 point is enough without it. The
            // order comes from the places, not from these points.
            if ((clan->flags & ClanTag::kFlagAlwaysListed) != 0 || clan->ratingValues[category] > 0)
                ranked->Add(clan);
        }
        clanTopLists[category] = ranked;
    }
    RefreshClanPanel();
}
