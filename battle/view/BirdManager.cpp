/*
 * Keeps the ambient birds moving. They start at random cells, and Update gives a new random target
 * to those whose retarget time has passed before stepping them. ScareBirds and AttractBirds
 * replace that target from outside; both go through FlyTo, which restarts the retarget clock, so
 * the next random target waits.
 */
#include "battle/view/BirdManager.h"

#include "battle/view/MapView.h"
#include "core/log/LogLine.h"

#include <algorithm>
#include <cstdlib>

CellPoint BirdManager::RandomCell()
{
    const MapView* view = MapView::Instance();
    // At least 1, because the modulo below would divide by zero on an empty map.
    const int32_t width = std::max(view->GetWidth(), 1);
    const int32_t height = std::max(view->GetHeight(), 1);
    const int32_t x = std::rand() % width;
    const int32_t y = std::rand() % height;
    return CellPoint(x, y);
}

void BirdManager::SpawnBirds(int32_t kind, int32_t count)
{
    if (!GetBirdKind(kind)) {
        LogLine(LogLevelWarning) << "BirdManager: no bird kind " << kind;
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto bird = MakeCounted<Bird>(kind, RandomCell());
        bird->FlyTo(RandomCell(), false);
        m_birds.push_back(bird);
    }
}

void BirdManager::Update()
{
    for (const IntrusivePtr<Bird>& bird : m_birds) {
        if (bird->IsRetargetDue())
            bird->FlyTo(RandomCell(), false);
        bird->Update();
    }
}

void BirdManager::ScareBirds(const CellPoint& cell, int32_t level)
{
    for (const IntrusivePtr<Bird>& bird : m_birds) {
        const CellPoint from = bird->GetCell();
        const CellPoint away = from - cell;
        const float distance = away.Length();
        if (distance > kReach || level < bird->GetKindRecord().scareLevel)
            continue;
        // Fleeing extends the line from the cell through the bird. At kNearScare or closer that
        // line is too short to give a useful direction, so a random cell is used.
        bird->FlyTo(distance > kNearScare ? from + away * kFleeFactor : RandomCell(), true);
    }
}

void BirdManager::AttractBirds(const CellPoint& cell)
{
    for (const IntrusivePtr<Bird>& bird : m_birds) {
        if (!bird->GetKindRecord().drawnToWounded)
            continue;
        if ((bird->GetCell() - cell).Length() > kReach || std::rand() % 3 == 0)
            continue;
        const int32_t dx = std::rand() % 3 - 1;
        // Offsets of -1 to 1 spread the birds over the 3 by 3 cells around the target.
        const int32_t dy = std::rand() % 3 - 1;
        bird->FlyTo(cell + CellPoint(dx, dy), false);
    }
}
