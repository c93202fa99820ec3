#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"

#include <cstdint>
#include <set>

class GameTurnManager;

// What the battle's records read of the running battle, without reaching its controller. The battle
// controller points this at its fields at start-up; until then there is no battle: team 0, no watcher,
// nothing highlighted, no participants.
class BattleState {
public:
    // The battle controller's fields; a null pointer reads as empty.
    struct Fields {
        const int8_t* ownTeam { nullptr };
        const bool* watcher { nullptr };
        const bool* ownTeamEach { nullptr };
        const std::set<int64_t>* highlightedItems { nullptr };
        const IntrusivePtr<GameTurnManager>* turnManager { nullptr };
    };

    virtual ~BattleState() = default;

    static BattleState* Instance() { return Singleton<BattleState>::Instance(); }

    // Also points the items' highlight marker at the battle's set.
    void Attach(const Fields& fields);
    void Detach();

    // The local player's team.
    int8_t GetOwnTeam() const { return m_fields.ownTeam ? *m_fields.ownTeam : 0; }
    // The local player only watches the battle.
    bool IsWatcher() const { return m_fields.watcher && *m_fields.watcher; }
    // No two participants share a team.
    bool IsOwnTeamEach() const { return m_fields.ownTeamEach && *m_fields.ownTeamEach; }
    // Items marked in the battle's pictures.
    const std::set<int64_t>& GetHighlightedItems() const;
    // The battle's participants; null before the battle has them.
    const IntrusivePtr<GameTurnManager>& GetTurnManager() const;

private:
    Fields m_fields;
};
