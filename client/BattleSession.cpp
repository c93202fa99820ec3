/*
 * Keeps one process-wide pointer to the installed battle and hands out a do-nothing battle while
 * that pointer is null, so callers use the result without a null test. The pointer does not own
 * its battle: whoever installs one must uninstall it before destroying it.
 */
#include "client/BattleSession.h"

namespace {

class IdleBattle final : public BattleSession {
public:
    void Update() override { }
    bool IsRunning() const override { return false; }
    int16_t GetBattleFlags() const override { return 0; }
    int64_t GetBattleStartTime() const override { return 0; }
    void QueueDatagram(const IntrusivePtr<DataGram>&) override { }
    void EndBattle() override { }
    void ClearQueue() override { }
    void LockActions(int32_t) override { }
    void LockInventory(int32_t) override { }
    void SetWeaponSwitchCharged(bool) override { }
    IntrusivePtr<GameUnit> FindLivingUnit(int64_t) const override { return nullptr; }
    int64_t GetTurnPlayerId() const override { return 0; }
    void EndOwnTurn() override { }
    void CountPetCommand() override { }
};

IdleBattle s_idle;
BattleSession* s_installed = nullptr;

}

BattleSession& BattleSession::Current()
{
    return s_installed ? *s_installed : s_idle;
}

void BattleSession::Install(BattleSession* battle)
{
    s_installed = battle;
}

void BattleSession::Uninstall(BattleSession* battle)
{
    // A battle that a later Install has already replaced must not take the newer one out.
    if (s_installed == battle)
        s_installed = nullptr;
}
