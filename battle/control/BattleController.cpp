#include "battle/control/BattleController.h"

#include "core/app/Application.h"

namespace {

int64_t CoreNow()
{
    return Application::Instance()->GetTimer()->GetTime();
}

} // namespace

void BattleController::Update()
{
}

void BattleController::QueueDatagram(const IntrusivePtr<DataGram>& message)
{
    if (message)
        m_queue.push_back(message);
}

void BattleController::EndBattle()
{
    m_running = false;
    highlightedItems.clear();
    m_actionLockUntil = 0;
    m_inventoryLockUntil = 0;
    selectedUnitId = 0;
    turnPlayerId = 0;
    dangerZoneMargin = 0;
    usedClanFeature = -1;
    unitManager = nullptr;
    turnManager = nullptr;
}

void BattleController::LockActions(int32_t milliseconds)
{
    m_actionLockUntil = CoreNow() + milliseconds;
}

bool BattleController::AreActionsLocked() const
{
    return m_actionLockUntil > CoreNow();
}

void BattleController::LockInventory(int32_t milliseconds)
{
    m_inventoryLockUntil = CoreNow() + milliseconds;
}

bool BattleController::IsInventoryLocked() const
{
    return m_inventoryLockUntil > CoreNow();
}

void BattleController::ClosePopups()
{
}
