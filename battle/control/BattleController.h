#pragma once

#include "battle/world/GameParams.h"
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

    // The local player's team.
    int8_t ownTeam { 0 };
    // The local player only watches the battle.
    bool watcher { false };
    // No two participants share a team.
    bool ownTeamEach { false };
    // Items marked in the battle's pictures; emptied at battle end.
    std::set<int64_t> highlightedItems;

private:
    bool m_running { false };
    bool m_weaponSwitchCharged { false };
    GameParams m_gameParams;
    std::deque<IntrusivePtr<DataGram>> m_queue;
};
