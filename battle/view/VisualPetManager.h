#pragma once

#include "battle/view/VisualPet.h"
#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"

#include <cstdint>
#include <vector>

// The battle's pets beside their owners' units; their behaviour runs from here.
class VisualPetManager : public Object {
public:
    static constexpr int64_t kUpdatePeriod = 50;

    // Pets made from now on count their serials from 1 again.
    VisualPetManager();
    ~VisualPetManager() override = default;

    void Add(const IntrusivePtr<VisualPet>& pet) { m_pets.push_back(pet); }
    std::vector<IntrusivePtr<VisualPet>> GetPets() const { return m_pets; }
    // One behaviour pass of every pet, at most every 50 ms of the game timer and only while the battle runs.
    void Update();

    // The first pet of the owner, or null.
    IntrusivePtr<VisualPet> FindByOwner(int64_t ownerId) const;
    // The first pet standing on the cell, or null.
    IntrusivePtr<VisualPet> FindAtCell(const CellPoint& cell) const;
    // False when the owner has no pet or it finds no way there.
    bool SendPetTo(int64_t ownerId, const CellPoint& cell);
    // The pets on the cell run off; nothing for a cell off the map.
    void ScarePets(const CellPoint& cell);

    int64_t GetLastUpdate() const { return m_lastUpdate; }

private:
    std::vector<IntrusivePtr<VisualPet>> m_pets;
    int64_t m_lastUpdate { 0 };
};
