#pragma once

#include "gui/Screen.h"
#include "lobby/ClanData.h"
#include "lobby/ClanDiplomacyTagBlock.h"
#include "lobby/PlayerTag.h"

#include <cstdint>

// A clan's information: its data, members and relations.
class ClanInfoScreen : public Screen {
public:
    ClanInfoScreen();

    void ProcessInput() override { }
    void Fill(const IntrusivePtr<ClanDiplomacyTagBlock>& relations, const IntrusivePtr<PlayerTagBlock>& members,
        const IntrusivePtr<ClanData>& clan);
    // The diplomacy lines and counters from the session.
    void UpdateDiplomacyCounters() { ++diplomacyUpdates; }

    IntrusivePtr<ClanDiplomacyTagBlock> relations;
    IntrusivePtr<PlayerTagBlock> members;
    IntrusivePtr<ClanData> clan;
    int32_t diplomacyUpdates { 0 };
};
