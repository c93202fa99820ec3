#include "DispatchFuzzSupport.h"

#include "client/FindScreen.h"
#include "core/net/DataGram.h"
#include "model/lobby/BlockpostInfo.h"
#include "model/lobby/ClanDataStorage.h"
#include "model/lobby/PlayerRequest.h"
#include "model/lobby/PlayerTop.h"
#include "model/lobby/Tournament.h"
#include "model/world/LocationManager.h"
#include "screens/commerce/TournamentScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/ApproveScreen.h"
#include "screens/lobby/player/PlayerInfoScreen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr uint8_t kLobbyMessagesBattleBit = 0x01;
constexpr uint8_t kLobbyMessagesOwnPlayerBit = 0x02;
constexpr uint8_t kEventsBit = 0x04;
constexpr uint8_t kClanStorageBit = 0x08;
constexpr uint8_t kLobbyOpenBit = 0x10;
// The data tree's blockpost area, where the lobby stands when it is open.
constexpr uint16_t kLobbyFuzzArea = 3;
constexpr size_t kLobbyMessagesHeaderSize = 2;

// The lobby's messages: clans, tops, location lists, chat, events, tournament, blockposts and a player's profile.
constexpr std::array<uint16_t, 17> kLobbyIds
    = { 117, 119, 120, 121, 122, 123, 124, 201, 202, 203, 204, 205, 207, 208, 210, 211, 107 };

// A list of every kind and the clan stores, so that events and rebuilds meet stored records.
void SeedLists()
{
    GameClient* client = GameClient::Instance();
    for (size_t kind = 0; kind < GameClient::kPlayerListCount; ++kind) {
        auto list = MakeCounted<PlayerTagSortedBlock>();
        list->Insert(MakeCounted<PlayerTag>("Amy"));
        client->playerLists[kind] = list;
    }
    client->allClans = MakeCounted<ClanTagBlock>();
    client->clanTop = MakeCounted<ClanTop>();
}

// Every tag read is also shown, as a nick line of each kind and colour mode and as a hover text.
void FormatTag(const IntrusivePtr<PlayerTag>& tag)
{
    if (!tag)
        return;
    constexpr float kListWidth = 150.0f;
    for (int32_t kind = -1; kind <= 5; ++kind)
        tag->FormatNickLine(0, kListWidth, (kind + 1) % 5, kind);
    tag->FormatHint();
    tag->FormatNickLink(true);
}

void FormatTags(const IntrusivePtr<PlayerTagBlock>& block)
{
    if (!block)
        return;
    for (const IntrusivePtr<PlayerTag>& tag : block->tags)
        FormatTag(tag);
}

void FormatStoredTags()
{
    GameClient* client = GameClient::Instance();
    for (const IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists) {
        if (!list)
            continue;
        for (const IntrusivePtr<PlayerTag>& tag : list->GetTags())
            FormatTag(tag);
    }
    if (client->playerTop)
        FormatTags(client->playerTop->tags);
    for (const IntrusivePtr<PlayerTagBlock>& list : client->topLists)
        FormatTags(list);
    if (client->blockpostInfo) {
        for (const IntrusivePtr<PlayerTagBlock>& side : client->blockpostInfo->sides)
            FormatTags(side);
    }
    if (client->tournament) {
        for (const IntrusivePtr<Competitor>& competitor : client->tournament->competitors)
            FormatTag(competitor->tag);
        for (const IntrusivePtr<PlayerTag>& place : client->tournament->progress.places)
            FormatTag(place);
        FormatTag(client->tournament->matchState.opponent);
    }
}

// The lobby open in the blockpost area with a confirmed mail, so that the tournament and blockpost messages refill
// its pages; only with an own player.
void OpenLobby()
{
    GameClient* client = GameClient::Instance();
    if (!client->ownPlayer)
        return;
    static bool loaded = false;
    if (!loaded) {
        LocationManager::Instance()->Load(kLocationsFileName);
        loaded = true;
    }
    client->ownPlayer->locationId = kLobbyFuzzArea;
    client->account.flags = 0x02;
    auto lobby = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(lobby, 0, true);
    lobby->RefreshLocation(true);
}

// Both pages refilled from what the message left, the tournament page shown, and a helper click; the session is not
// connected, so nothing is sent.
void ShowLobbyPages()
{
    IntrusivePtr<LocationScreen> lobby = FindScreen<LocationScreen>(kLocationScreen);
    if (!lobby)
        return;
    lobby->SelectPage(LocationScreen::kPageTournament);
    lobby->UpdateBlockpostPanel();
    lobby->OnBlockpostHelp(lobby->GetComponent("bp_helpteam0"));
}

}

// A side of a match is empty or one of the competitors.
void CheckSide(int16_t side, size_t competitors)
{
    if (side < -1 || (side >= 0 && static_cast<size_t>(side) >= competitors))
        std::abort();
}

// The schedule and bracket queries on the stored tournament, then its settings clamped as before a send.
void QueryTournament()
{
    const IntrusivePtr<Tournament>& tournament = GameClient::Instance()->tournament;
    if (!tournament)
        return;
    const TournamentMatchState& status = tournament->matchState;
    const auto mask = static_cast<uint8_t>(status.gameMask);
    GameMaskIsDecided(mask);
    int32_t first = 0;
    int32_t last = 0;
    if (GameMaskRange(mask, first, last) && (first < 1 || last > Match::kLastTimeSlot || first > last))
        std::abort();
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    const std::array<int32_t, 6> rounds = { -kHuge, 0, 1, status.round, tournament->progress.currentRound, kHuge };
    for (int32_t round : rounds) {
        tournament->GetRoundTime(round);
        for (int32_t game : { -kHuge, 0, 1, first, last, Match::kLastTimeSlot + 1, kHuge })
            tournament->GetGameTime(round, game);
    }
    tournament->IsLevelAllowed(tournament->settings.minLevel);
    const size_t competitors = tournament->competitors.size();
    for (const std::vector<IntrusivePtr<Match>>& matches : tournament->rounds) {
        for (const IntrusivePtr<Match>& match : matches) {
            CheckSide(match->sideA, competitors);
            CheckSide(match->sideB, competitors);
            match->HasTimeSlot();
            match->HasAnyResult();
            match->HasBothSides();
        }
    }
    for (int32_t index = -1; index <= static_cast<int32_t>(competitors); ++index) {
        int32_t round = 0;
        int32_t match = 0;
        int32_t side = 0;
        IntrusivePtr<Match> found = tournament->FindCompetitorMatch(static_cast<int16_t>(index), round, match, side);
        if (found && tournament->rounds.at(static_cast<size_t>(round)).at(static_cast<size_t>(match)) != found)
            std::abort();
    }
    std::vector<IntrusivePtr<Match>> open;
    tournament->GetOpenMatches(open);
    TournamentSettings settings = tournament->settings;
    settings.Validate();
    if (settings.minLevel < TournamentSettings::kLowestLevel || settings.maxLevel < settings.minLevel
        || settings.maxLevel > TournamentSettings::kHighestLevel || settings.areaId == 0
        || settings.roundHours < TournamentSettings::kShortestRoundHours
        || settings.roundHours > TournamentSettings::kLongestRoundHours)
        std::abort();
}

// An opened tournament screen shows both tabs, searches and walks the found competitor's matches.
void ShowTournament()
{
    IntrusivePtr<TournamentScreen> screen = FindScreen<TournamentScreen>(kTournamentScreen);
    if (!screen)
        return;
    screen->SelectTab(TournamentScreen::kTabTree);
    screen->Search("a");
    screen->FindNextMatch();
    screen->HighlightMatch(0, 0);
    screen->ClampTreePosition(true);
    screen->SelectTab(TournamentScreen::kTabList);
}

// The queue's offers, their dialog texts and answers on the stored requests; the session is not connected, so
// nothing is sent.
void AnswerRequests()
{
    PlayerRequestQueue* queue = PlayerRequestQueue::Instance();
    queue->HasPending();
    while (IntrusivePtr<PlayerRequest> next = queue->Next()) {
        if (queue->FindById(next->requestId) == nullptr)
            std::abort();
        // The approve dialog's message of any kind from the wire; an unknown kind has none.
        const bool known = next->kind >= 0 && next->kind < ApproveScreen::kKindCount;
        if (!known && !ApproveScreen::FormatRequestText(*next).empty())
            std::abort();
        queue->Answer(next->requestId, PlayerRequestQueue::kAnswerAccept);
    }
    queue->Clear();
}

// Every text of every feature, in whatever state the stream left it; the indices past the table give nothing.
void FormatClanFeatures(const ClanFeatures& features)
{
    for (size_t index = 0; index <= ClanFeatures::kCount; ++index) {
        features.GetBonus(index);
        features.FormatButton(index, index % 2 == 0);
        features.FormatHint(index);
        if (index >= ClanFeatures::kCount && !features.FormatEffect(index).empty())
            std::abort();
    }
    for (int32_t limit = 0; limit <= 5; ++limit)
        features.CanRaiseAny(limit);
    std::vector<int16_t> active;
    for (int32_t kind = 0; kind <= 2; ++kind)
        features.CollectActive(kind, active);
    for (int16_t index : active) {
        if (index < 0 || static_cast<size_t>(index) >= ClanFeatures::kCount)
            std::abort();
    }
}

// A profile the message opened keeps its eighteen award places and at most two rows of shown icons.
void CheckProfile()
{
    IntrusivePtr<PlayerInfoScreen> screen = FindScreen<PlayerInfoScreen>(kPlayerInfoScreen);
    if (!screen || !screen->awardRoot)
        return;
    const GUIComponent::List& icons = screen->awardRoot->GetChildren();
    if (icons.size() != AwardCounters::kCount)
        std::abort();
    for (const IntrusivePtr<GUIComponent>& icon : icons) {
        if (icon->IsOwnVisible() && (icon->GetCaption().empty() || icon->GetPosition().y > 32.0f))
            std::abort();
    }
}

// The body also as the clan records of a battle; a refused one leaves the stored list as it was.
void ReadClanStorage(const uint8_t* data, size_t size)
{
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    body->Write(data, static_cast<int32_t>(size));
    body->Seek(0, BaseFile::kSeekBegin);
    auto storage = MakeCounted<ClanDataStorage>();
    const bool read = storage->Read(*body);
    if (!read && !storage->GetClans().empty())
        std::abort();
    for (const IntrusivePtr<ClanData>& clan : storage->GetClans()) {
        if (clan->GetId() != 0 && storage->FindClan(clan->GetId()) == nullptr)
            std::abort();
        FormatClanFeatures(clan->features);
        clan->GetMaxMembers();
        clan->GetEnlargePrice();
    }
    if (storage->FindClan(0))
        std::abort();
}

// First byte: the id among the lobby's; second: battle, own-player, stored-lists, clan-storage and open-lobby flags;
// the rest: the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kLobbyMessagesHeaderSize)
        return 0;
    StartHeadlessClient();
    const uint16_t id = kLobbyIds[data[0] % kLobbyIds.size()];
    ResetSession((data[1] & kLobbyMessagesBattleBit) != 0, (data[1] & kLobbyMessagesOwnPlayerBit) != 0);
    if ((data[1] & kEventsBit) != 0)
        SeedLists();
    if ((data[1] & kLobbyOpenBit) != 0)
        OpenLobby();

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << id;
    payload->Write(data + kLobbyMessagesHeaderSize, static_cast<int32_t>(size - kLobbyMessagesHeaderSize));
    GameClient::Instance()->Dispatch(DataGramFromStream(payload));
    if ((data[1] & kClanStorageBit) != 0)
        ReadClanStorage(data + kLobbyMessagesHeaderSize, size - kLobbyMessagesHeaderSize);
    if (GameClient::Instance()->clanData)
        FormatClanFeatures(GameClient::Instance()->clanData->features);
    FormatStoredTags();
    CheckProfile();
    QueryTournament();
    ShowTournament();
    ShowLobbyPages();
    AnswerRequests();
    EndInput();
    return 0;
}
