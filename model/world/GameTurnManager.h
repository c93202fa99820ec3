#pragma once

#include "model/lobby/PlayerItem.h"

#include <cstdint>
#include <vector>

// The battle's participants in stream order.
class GameTurnManager : public Object {
public:
    using PlayerList = std::vector<IntrusivePtr<PlayerItem>>;

    GameTurnManager() = default;
    explicit GameTurnManager(BaseFile& stream) { Read(stream); }

    // A 16-bit count, then the participants; a negative count reads none. False for a cut stream.
    bool Read(BaseFile& stream);

    IntrusivePtr<PlayerItem> FindPlayer(int64_t playerId) const;
    IntrusivePtr<PlayerItem> FindPlayerByUnit(int64_t unitId) const;
    IntrusivePtr<PlayerItem> FindPlayerByIndex(int8_t index) const;
    bool IsSingleTeam() const;
    bool ClearTimeLeft(int64_t playerId);
    bool RemovePlayer(int64_t playerId);
    // Appends without clearing; team 0 for every participant.
    void GetTeamPlayers(uint8_t team, PlayerList& out) const;

    const PlayerList& GetPlayers() const { return m_players; }

private:
    PlayerList m_players;
};
