/*
 * Runs the battle's pets on a throttled tick and finds them by owner or by cell. Lookups walk the
 * list in the order of Add, so the earliest match wins. Update and ScarePets loop over the copy
 * GetPets returns, so a change to m_pets during a pet's own work does not disturb the loop.
 */
#include "battle/view/VisualPetManager.h"

#include "battle/control/BattleController.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"

VisualPetManager::VisualPetManager()
{
    VisualPet::ResetSerials();
}

void VisualPetManager::Update()
{
    const int64_t now = Application::Instance()->GetGameTimer()->GetTime();
    // After a pass at 1000 the next can run from 1050 on. A call refused here leaves m_lastUpdate
    // alone.
    if (now < m_lastUpdate + kUpdatePeriod || !BattleController::Instance()->IsRunning())
        return;
    m_lastUpdate = now;
    for (const IntrusivePtr<VisualPet>& pet : GetPets())
        pet->Update();
}

IntrusivePtr<VisualPet> VisualPetManager::FindByOwner(int64_t ownerId) const
{
    for (const IntrusivePtr<VisualPet>& pet : m_pets) {
        if (pet->GetOwnerId() == ownerId)
            return pet;
    }
    return nullptr;
}

IntrusivePtr<VisualPet> VisualPetManager::FindAtCell(const CellPoint& cell) const
{
    for (const IntrusivePtr<VisualPet>& pet : m_pets) {
        if (pet->GetCell() == cell)
            return pet;
    }
    return nullptr;
}

bool VisualPetManager::SendPetTo(int64_t ownerId, const CellPoint& cell)
{
    const IntrusivePtr<VisualPet> pet = FindByOwner(ownerId);
    return pet && pet->SetDestination(cell, true);
}

void VisualPetManager::ScarePets(const CellPoint& cell)
{
    const IntrusivePtr<VisualMap>& visualMap = BattleController::Instance()->visualMap;
    if (!visualMap || !visualMap->GetMap() || !visualMap->GetMap()->IsInBounds(cell))
        return;
    for (const IntrusivePtr<VisualPet>& pet : GetPets())
        pet->Flee(cell);
}
