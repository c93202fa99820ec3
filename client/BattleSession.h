#pragma once

#include "core/net/DataGram.h"
#include "model/world/GameUnit.h"

#include <cstdint>

// The battle as the session and the requests reach it. BattleController implements it and installs itself when it
// is made; the battle's state and input locks stay the controller's.
class BattleSession {
public:
    virtual ~BattleSession() = default;

    // The installed battle, or an idle one that never runs and keeps nothing while none is installed.
    static BattleSession& Current();
    static void Install(BattleSession* battle);
    // Only the installed battle is taken out.
    static void Uninstall(BattleSession* battle);

    // One run of the session's task.
    virtual void Update() = 0;
    virtual bool IsRunning() const = 0;
    virtual int16_t GetBattleFlags() const = 0;
    // Core-clock time at which the battle began.
    virtual int64_t GetBattleStartTime() const = 0;
    virtual void QueueDatagram(const IntrusivePtr<DataGram>& message) = 0;
    virtual void EndBattle() = 0;
    virtual void ClearQueue() = 0;

    // What the battle requests set before they go out.
    virtual void LockActions(int32_t milliseconds) = 0;
    virtual void LockInventory(int32_t milliseconds) = 0;
    virtual void SetWeaponSwitchCharged(bool charged) = 0;
    // A living unit of the battle, or null.
    virtual IntrusivePtr<GameUnit> FindLivingUnit(int64_t unitId) const = 0;
    // The participant whose turn it is; 0 once the local player has ended the turn.
    virtual int64_t GetTurnPlayerId() const = 0;
    // The local player ends the turn: a pending end closes the battle popups, and the turn is no one's.
    virtual void EndOwnTurn() = 0;
    // A map mark went out in this battle.
    virtual void CountPetCommand() = 0;
};
