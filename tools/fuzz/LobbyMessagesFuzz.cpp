#include "DispatchFuzzSupport.h"

#include "core/net/DataGram.h"
#include "lobby/BlockpostInfo.h"
#include "lobby/PlayerTop.h"
#include "lobby/Tournament.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr uint8_t kBattleBit = 0x01;
constexpr uint8_t kOwnPlayerBit = 0x02;
constexpr uint8_t kEventsBit = 0x04;
constexpr size_t kHeaderSize = 2;

// The lobby's messages: clans, tops, location lists, chat, events, tournament and blockposts.
constexpr std::array<uint16_t, 16> kLobbyIds
    = { 117, 119, 120, 121, 122, 123, 124, 201, 202, 203, 204, 205, 207, 208, 210, 211 };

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

}

// First byte: the id among the lobby's; second: battle, own-player and stored-lists flags; the rest: the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    StartHeadlessClient();
    const uint16_t id = kLobbyIds[data[0] % kLobbyIds.size()];
    ResetSession((data[1] & kBattleBit) != 0, (data[1] & kOwnPlayerBit) != 0);
    if ((data[1] & kEventsBit) != 0)
        SeedLists();

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << id;
    payload->Write(data + kHeaderSize, static_cast<int32_t>(size - kHeaderSize));
    GameClient::Instance()->Dispatch(DataGramFromStream(payload));
    FormatStoredTags();
    EndInput();
    return 0;
}
