#pragma once

#include "core/net/DataGram.h"
#include "core/util/CellPoint.h"
#include "model/world/GameResult.h"
#include "model/world/Map.h"
#include "model/world/UnitStatusBlock.h"
#include "rules/StatBonus.h"
#include "support/RoadAccount.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

// The road server's battle: the own team against the rival's on the yard, in the own turn. It answers the player
// as a game server would, in the simplest valid way: a walk moves the soldier cell by cell for a point a step, a shot
// costs the weapon's points and cartridges and hits or misses by the weapon's accuracy, and the battle ends with its
// result when the turn ends or the rival's last soldier falls (won) or when the player leaves (lost).
class RoadBattle {
public:
    using Messages = std::vector<IntrusivePtr<DataGram>>;

    RoadBattle(const RoadAccount::Character& own, const RoadAccount::Character& rival);

    // The battle's start (505), the soldiers' outfits (506) and places (511), the own team's items (518) and action
    // points (507), and the own turn (512).
    Messages Start();
    // The answer to a walk (509), a shot (520), the end of the turn (513) or leaving (501); nothing for the other
    // requests and for any once the battle is over.
    Messages Answer(const IntrusivePtr<DataGram>& request);

    bool IsOver() const { return m_over; }
    // The own player's result, once the battle is over.
    const GameResult& GetResult() const { return m_result; }

private:
    struct Fighter {
        RoadAccount::Soldier soldier;
        int64_t ownerId { 0 };
        int16_t level { 0 };
        uint8_t team { 0 };
        CellPoint cell;
        int8_t direction { 0 };
        UnitStatusBlock status;
        StatBonus bonus;
    };

    Fighter* FindFighter(int64_t unitId);
    Fighter* FighterAt(const CellPoint& cell);
    // A living soldier of the own team.
    Fighter* OwnFighter(int64_t unitId);
    bool IsFree(const CellPoint& cell);

    Messages Walk(const IntrusivePtr<DataGram>& request);
    Messages Shoot(const IntrusivePtr<DataGram>& request);
    Messages Finish(int32_t outcome);

    IntrusivePtr<DataGram> PlaceMessage(const Fighter& fighter) const;
    IntrusivePtr<DataGram> PointsMessage(const Fighter& fighter) const;

    RoadAccount::Character m_own;
    RoadAccount::Character m_rival;
    std::vector<Fighter> m_fighters;
    IntrusivePtr<Map> m_map;
    IntrusivePtr<Matrix<int32_t>> m_passability;
    std::mt19937 m_random;
    std::chrono::steady_clock::time_point m_started;
    int32_t m_damageGiven { 0 };
    bool m_over { false };
    GameResult m_result;
};
