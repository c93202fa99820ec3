#pragma once

#include "model/lobby/Player.h"
#include "model/world/GameParams.h"
#include "model/world/Map.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceSet.h"
#include "support/Bytes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A battle-start message (505) as the server writes it.
struct BattleStartSpec {
    struct Participant {
        int64_t playerId { 0 };
        std::string nick;
        uint8_t team { 1 };
        int8_t index { 0 };
        // 3: only watching.
        int8_t state { 0 };
        uint16_t flags { 0 };
        int16_t level { 1 };
    };
    struct BattleUnit {
        int64_t ownerId { 0 };
        int64_t unitId { 0 };
        int8_t team { 1 };
        int16_t clanId { 0 };
        int16_t hp { 40 };
        // The level decides the most hit points; level 1 has none in the data tree's rules.
        uint16_t level { 1 };
        // All zero: the unit comes without a look.
        UnitFaceSet face {};
        // With its owner's record the unit comes as the record has it (name, worn items, look, skills and perks);
        // without one it is named after its id, wears the look above and has no skills.
        IntrusivePtr<Unit> record {};
    };

    GameParams params;
    Bytes clans { 0, 0 };
    std::vector<Participant> participants;
    std::vector<BattleUnit> units;
    std::vector<int64_t> hotItemIds;
    int32_t mapCheck { 0 };
    int64_t elapsedMs { 0 };
};

// One element worn over a look: its slot (its category) and its id.
struct WornElement {
    size_t slot;
    uint16_t id;
};

// A soldier's look as a server sends it, of the data tree's face elements: the elements that a new team of the
// gender starts with, the hair style in the hair slot and the further elements worn over them for a month. Made
// from the ids alone, without the face repository, so that a scripted server loads no data for it.
UnitFaceSet SoldierLook(bool male, uint16_t hair, std::initializer_list<WornElement> worn = {});

Bytes BattleStartWire(const BattleStartSpec& spec);
// The same as a stream read from its start, as the controller keeps the body.
IntrusivePtr<MemoryFile> BattleStartStream(const BattleStartSpec& spec);

// The map the generator makes of a setting of the data tree, a seed and a flags word; null for an unknown setting.
IntrusivePtr<Map> GeneratedMap(uint16_t settingId, uint32_t seed, uint16_t flags);
// The check value the generator ends with for them.
int32_t GeneratedMapCheck(uint16_t settingId, uint32_t seed, uint16_t flags);
