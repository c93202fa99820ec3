#pragma once

#include "battle/world/GameParams.h"
#include "battle/world/GameTurnManager.h"
#include "battle/world/GameUnitManager.h"
#include "core/net/DataGram.h"
#include "core/object/Singleton.h"

#include <cstdint>
#include <deque>
#include <set>

// The battle's driver: the running flag and the queue of battle messages replayed one per frame.
class BattleController {
public:
    BattleController() = default;
    virtual ~BattleController() = default;

    static BattleController* Instance() { return Singleton<BattleController>::Instance(); }

    void Update();
    void QueueDatagram(const IntrusivePtr<DataGram>& message);
    void EndBattle();
    void ClearQueue() { m_queue.clear(); }
    // Resets the action mode in a battle and closes the battle-side popups.
    void ClosePopups();

    bool IsRunning() const { return m_running; }
    bool IsWeaponSwitchCharged() const { return m_weaponSwitchCharged; }
    void SetWeaponSwitchCharged(bool charged) { m_weaponSwitchCharged = charged; }
    void SetRunning(bool running) { m_running = running; }
    size_t GetQueueSize() const { return m_queue.size(); }
    const std::deque<IntrusivePtr<DataGram>>& GetQueue() const { return m_queue; }
    // The running battle's game id and flags word, from its game parameters.
    int64_t GetGameId() const { return m_gameParams.header.gameId; }
    int16_t GetBattleFlags() const { return static_cast<int16_t>(m_gameParams.header.flags); }
    const GameParams& GetGameParams() const { return m_gameParams; }
    // The pre-game room's header; the map setting and the seed stay.
    void SetGameHeader(const GameParamsHeader& header) { m_gameParams.header.CopyFrom(header); }
    // At battle start: the received parameters replace the own ones.
    void SetGameParams(const GameParams& params) { m_gameParams = params; }

    // Input locks: deadlines on the core clock; a new lock replaces the old deadline.
    void LockActions(int32_t milliseconds);
    bool AreActionsLocked() const;
    void LockInventory(int32_t milliseconds);
    bool IsInventoryLocked() const;
    int64_t GetActionLockUntil() const { return m_actionLockUntil; }
    int64_t GetInventoryLockUntil() const { return m_inventoryLockUntil; }

    // The local player's team.
    int8_t ownTeam { 0 };
    // The local player only watches the battle.
    bool watcher { false };
    // No two participants share a team.
    bool ownTeamEach { false };
    // Items marked in the battle's pictures; emptied at battle end.
    std::set<int64_t> highlightedItems;
    // Core-clock time at which the battle began.
    int64_t battleStartTime { 0 };
    int64_t selectedUnitId { 0 };
    // The participant whose turn it is; 0 once the local player has ended the turn.
    int64_t turnPlayerId { 0 };
    // Width in cells of the dangerous border zone; 0 when there is none.
    int16_t dangerZoneMargin { 0 };
    // -1 none; any other value: a clan feature was used in this turn.
    int32_t usedClanFeature { -1 };
    IntrusivePtr<GameUnitManager> unitManager;
    IntrusivePtr<GameTurnManager> turnManager;

    // Battle requests: an end of turn waits for the item screens; map marks sent in this battle.
    bool endTurnPending { false };
    int32_t petCommandCount { 0 };

private:
    bool m_running { false };
    bool m_weaponSwitchCharged { false };
    GameParams m_gameParams;
    int64_t m_actionLockUntil { 0 };
    int64_t m_inventoryLockUntil { 0 };
    std::deque<IntrusivePtr<DataGram>> m_queue;
};
