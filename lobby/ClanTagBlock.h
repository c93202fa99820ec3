#pragma once

#include "core/object/IntrusivePtr.h"

#include <cstdint>
#include <string>
#include <vector>

// A clan known to the client.
class ClanTag : public Object {
public:
    // The clan's emblem.
    std::string GetIconMarkup() const { return "#{clan" + std::to_string(id) + "}"; }

    uint16_t id { 0 };
    uint8_t flags { 0 };
    std::string name;
};

// The clans known to the lobby.
class ClanTagBlock : public Object {
public:
    // The first clan of the id in list order; null for id 0.
    IntrusivePtr<ClanTag> FindClan(uint16_t id) const
    {
        if (id == 0)
            return nullptr;
        for (const IntrusivePtr<ClanTag>& clan : clans) {
            if (clan->id == id)
                return clan;
        }
        return nullptr;
    }

    std::vector<IntrusivePtr<ClanTag>> clans;
};

// Clan battle records.
class ClanBattleTagBlock : public Object {
};

// The own clan's relations to other clans.
class ClanDiplomacyTagBlock : public Object {
};

// The clan rating.
class ClanTop : public Object {
};
