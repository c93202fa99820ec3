#pragma once

#include "battle/view/GameScreen.h"
#include "battle/world/GameParams.h"
#include "battle/world/GameTurnManager.h"
#include "battle/world/GameUnitManager.h"
#include "battle/world/MapDynamicObject.h"
#include "battle/world/Unit.h"
#include "battle/world/UnitStatusBlock.h"
#include "client/BattleSession.h"
#include "core/log/QueueOverflow.h"
#include "core/net/DataGram.h"
#include "core/object/Singleton.h"
#include "core/util/CellPoint.h"
#include "rules/Stuff.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The battle's driver: the running flag and the queue of battle messages replayed one per frame.
class BattleController : public BattleSession {
public:
    // Far more than a battle's replay ever holds back; past either limit the oldest message goes.
    static constexpr size_t kMaxQueuedMessages = 5000;
    static constexpr int64_t kMaxQueuedBytes = 16 << 20;

    // Installs itself as the session's battle and its state as the world's battle state for its lifetime.
    BattleController();
    ~BattleController() override;

    static BattleController* Instance() { return Singleton<BattleController>::Instance(); }

    void Update() override;
    void QueueDatagram(const IntrusivePtr<DataGram>& message) override;
    void EndBattle() override;
    void ClearQueue() override;
    // Resets the action mode in a battle and closes the battle-side popups.
    void ClosePopups();

    // Replay: with id 0 whether anything is queued, else whether a message of that id is.
    bool HasQueuedDatagram(int32_t id) const;
    // Hands the oldest queued message to its handler once the hold has passed; one per call.
    void DispatchNextDatagram();
    // The replay takes nothing before the game timer reaches this.
    int64_t GetHoldUntil() const { return m_holdUntil; }
    // Holds the replay for the milliseconds from now, also when a later hold was pending.
    void HoldReplay(int64_t milliseconds);
    // Holds the replay at least that long; a later pending hold stays.
    void ExtendReplayHold(int64_t milliseconds);

    // Run at the switch point of the transition to the battle screen: builds the battle from the start body.
    void StartBattle();

    // What the server's battle messages change. False where the message names no such participant or unit.
    bool OnPlayerQuit(int64_t playerId);
    bool SetPlayerByte(int64_t playerId, int8_t flags);
    bool SetPlayerValue(int64_t playerId, uint32_t value);
    bool UpdateUnitState(int64_t unitId, const OutfitInfo& outfit);
    // An event of -1 shows nothing.
    bool OnUnitEvent(int64_t unitId, uint8_t mainPoints, uint8_t bonusPoints, int8_t event);
    bool OnDamage(int64_t unitId, const UnitStatusBlock& status, int32_t value, int8_t first, uint8_t second);
    bool OnShotResult(const ShotRecord& shot);
    bool OnMapItemsUpdate(const std::vector<IntrusivePtr<MapDynamicObject>>& objects);
    bool OnNextTurn(int64_t playerId, uint32_t turnTime, uint16_t zoneStage);
    bool OnWeaponSwitched(int64_t unitId);
    bool OnViewZoneUpdate(int64_t unitId, const CellPoint& cell, int16_t protoId);
    bool OnItemConsumed(int64_t unitId, int64_t itemId);
    bool OnMapMarks(int64_t id, const CellPoint& centre, uint16_t value, const std::vector<CellPoint>& cells);
    bool OnTrapPlaced(int64_t ownerId, uint16_t team, int16_t protoId, int64_t trapId, uint16_t value);
    void AddMarkObject(const IntrusivePtr<PlayerItem>& participant);
    void OnDangerZone(const IntrusivePtr<GameUnit>& unit);
    void DropPathPreview();
    void UpdatePathPreview(int32_t actionPoints);
    void UpdateTutorialInventory(const IntrusivePtr<GameUnit>& unit);
    void UpdateTutorialEquip(const IntrusivePtr<GameUnit>& unit);
    // Shows the open unit inventory's unit again.
    void RefreshItemScreen();
    // Asked by RefreshItemScreen; the handlers install it at start-up.
    std::function<void()> onItemScreenRefreshRequested;
    void SetActionMode(int32_t mode, int32_t itemId);

    // Test hook: told each event operation's name and its arguments as numbers.
    using EventProbe = std::function<void(const std::string& operation, const std::vector<int64_t>& arguments)>;
    void SetEventProbe(EventProbe probe) { m_eventProbe = std::move(probe); }

    // Body of the battle-start message until the battle start has read it.
    IntrusivePtr<BaseFile> startMessage;
    IntrusivePtr<GameScreen> gameScreen;

    bool IsRunning() const override { return m_running; }
    bool IsWeaponSwitchCharged() const { return m_weaponSwitchCharged; }
    void SetWeaponSwitchCharged(bool charged) override { m_weaponSwitchCharged = charged; }
    void SetRunning(bool running) { m_running = running; }
    size_t GetQueueSize() const { return m_queue.size(); }
    // The bodies' bytes of the queued messages.
    int64_t GetQueuedBytes() const { return m_queuedBytes; }
    int64_t GetDroppedMessages() const { return m_overflow.GetDropped(); }
    const std::deque<IntrusivePtr<DataGram>>& GetQueue() const { return m_queue; }
    // The running battle's game id and flags word, from its game parameters.
    int64_t GetGameId() const { return m_gameParams.header.gameId; }
    int16_t GetBattleFlags() const override { return static_cast<int16_t>(m_gameParams.header.flags); }
    const GameParams& GetGameParams() const { return m_gameParams; }
    // The pre-game room's header; the map setting and the seed stay.
    void SetGameHeader(const GameParamsHeader& header) { m_gameParams.header.CopyFrom(header); }
    // At battle start: the received parameters replace the own ones.
    void SetGameParams(const GameParams& params) { m_gameParams = params; }

    // Input locks: deadlines on the core clock; a new lock replaces the old deadline.
    void LockActions(int32_t milliseconds) override;
    bool AreActionsLocked() const;
    void LockInventory(int32_t milliseconds) override;
    bool IsInventoryLocked() const;
    int64_t GetActionLockUntil() const { return m_actionLockUntil; }
    int64_t GetInventoryLockUntil() const { return m_inventoryLockUntil; }

    int64_t GetBattleStartTime() const override { return battleStartTime; }
    IntrusivePtr<GameUnit> FindLivingUnit(int64_t unitId) const override;
    int64_t GetTurnPlayerId() const override { return turnPlayerId; }
    void EndOwnTurn() override;
    void CountPetCommand() override { ++petCommandCount; }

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
    void Probe(const char* operation, const std::vector<int64_t>& arguments) const;

    int64_t m_holdUntil { 0 };
    EventProbe m_eventProbe;

    bool m_running { false };
    bool m_weaponSwitchCharged { false };
    GameParams m_gameParams;
    int64_t m_actionLockUntil { 0 };
    int64_t m_inventoryLockUntil { 0 };
    std::deque<IntrusivePtr<DataGram>> m_queue;
    int64_t m_queuedBytes { 0 };
    QueueOverflow m_overflow;
};
