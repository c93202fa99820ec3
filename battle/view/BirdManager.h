#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/CellPoint.h"

#include <cstdint>
#include <vector>

// The ambient birds over the battle map.
class BirdManager : public Object {
public:
    struct Flock {
        int32_t kind { 0 };
        int32_t count { 0 };
    };

    ~BirdManager() override = default;

    void SpawnBirds(int32_t kind, int32_t count) { m_flocks.push_back({ kind, count }); }
    // What was spawned, one entry a call.
    const std::vector<Flock>& GetFlocks() const { return m_flocks; }
    void AttractBirds(const CellPoint&) { }
    void Update() { }

private:
    std::vector<Flock> m_flocks;
};
