#pragma once

#include "core/net/DataGram.h"
#include "model/lobby/ClanDataStorage.h"
#include "model/world/GameParams.h"
#include "model/world/GameTurnManager.h"
#include "model/world/GameUnitManager.h"

#include <cstdint>
#include <set>

// What the battle-start message carries, read whole before the battle changes.
struct BattleStartBody {
    static constexpr uint16_t kMessageId = 505;

    // False, with a warning, for a body that is cut, malformed or has bytes left over.
    bool Read(const IntrusivePtr<BaseFile>& body);

    GameParams params;
    // The parameters were read whole: a body cut before their end names no map setting.
    bool paramsRead { false };
    IntrusivePtr<ClanDataStorage> clans { MakeCounted<ClanDataStorage>() };
    IntrusivePtr<GameTurnManager> participants { MakeCounted<GameTurnManager>() };
    GameUnitManager::UnitList units;
    std::set<int64_t> hotItemIds;
    int32_t mapCheck { 0 };
    // Milliseconds the battle has run on the server.
    int64_t elapsedMs { 0 };
};
