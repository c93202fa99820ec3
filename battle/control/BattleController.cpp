#include "battle/control/BattleController.h"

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
}

void BattleController::ClosePopups()
{
}
