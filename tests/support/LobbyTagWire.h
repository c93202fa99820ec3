#pragma once

#include "client/GameClient.h"
#include "support/Bytes.h"
#include "support/LobbyWire.h"

#include <cstdint>
#include <string>
#include <vector>

// A player tag as the server writes it, in its full form.
struct TagSpec {
    std::string nick {};
    uint8_t level { 5 };
    uint16_t clanId { 0 };
    uint8_t clanRank { 0 };
    uint16_t flags { 0 };
    uint8_t state { 0 };
    int16_t areaId { -1 };
    std::string game {};
    int64_t silenceEnd { 0 };
    int64_t banEnd { 0 };
    int8_t grade { 0 };
    uint8_t away { 0 };
};

inline Bytes TagWire(const TagSpec& tag)
{
    Wire wire;
    wire << WireText(tag.nick) << tag.level << tag.grade << tag.clanId;
    if (tag.clanId != 0)
        wire << tag.clanRank;
    wire << tag.flags << tag.away << tag.state << uint8_t { 0 };
    if ((tag.flags & 0x0002) != 0)
        wire << tag.silenceEnd;
    if ((tag.flags & 0x0001) != 0)
        wire << tag.banEnd;
    wire << tag.areaId;
    if (tag.areaId >= 0)
        wire << WireText(tag.game);
    return wire.Get();
}

// A 16-bit count, then the tags.
inline Bytes TagsWire(const std::vector<TagSpec>& tags)
{
    Wire wire;
    wire << static_cast<uint16_t>(tags.size());
    for (const TagSpec& tag : tags)
        wire << TagWire(tag);
    return wire.Get();
}

// The nicks of the session's player list of a kind, in its order.
inline std::vector<std::string> ListedNicks(const GameClient& client, int32_t kind)
{
    std::vector<std::string> nicks;
    if (client.playerLists[kind]) {
        for (const IntrusivePtr<PlayerTag>& tag : client.playerLists[kind]->GetTags())
            nicks.push_back(tag->nick);
    }
    return nicks;
}
