#pragma once

#include "battle/view/Bird.h"
#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"

#include <cstdint>
#include <vector>

// The ambient birds over the battle map, in spawn order. Random cells lie on the map view.
class BirdManager : public Object {
public:
    // Farthest a disturbance or a wounded unit reaches, in cells.
    static constexpr float kReach = 7.0f;
    // Within this a scared bird flees anywhere, beyond it straight away.
    static constexpr float kNearScare = 1.0f;
    static constexpr int32_t kFleeFactor = 5;

    ~BirdManager() override = default;

    // A kind outside the bird kind table spawns nothing.
    void SpawnBirds(int32_t kind, int32_t count);
    // Each bird due for it gets a new target, then flies its step.
    void Update();
    // Birds of a kind scared at that level flee the cell.
    void ScareBirds(const CellPoint& cell, int32_t level);
    // Birds drawn to the wounded may gather around the cell.
    void AttractBirds(const CellPoint& cell);

    const std::vector<IntrusivePtr<Bird>>& GetBirds() const { return m_birds; }

private:
    static CellPoint RandomCell();

    std::vector<IntrusivePtr<Bird>> m_birds;
};
