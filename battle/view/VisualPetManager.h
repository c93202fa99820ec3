#pragma once

#include "battle/view/VisualPet.h"
#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"

#include <cstdint>
#include <vector>

// The battle's pets beside their owners' units.
class VisualPetManager : public Object {
public:
    ~VisualPetManager() override = default;

    void Add(const IntrusivePtr<VisualPet>& pet) { m_pets.push_back(pet); }
    std::vector<IntrusivePtr<VisualPet>> GetPets() const { return m_pets; }
    void Update() { }
    // Something happened on the cell: the pets there run off. They stay put until they can walk.
    void ScarePets(const CellPoint& cell) { static_cast<void>(cell); }

    // The first pet of the owner, or null.
    IntrusivePtr<VisualPet> FindByOwner(int64_t ownerId) const
    {
        for (const IntrusivePtr<VisualPet>& pet : m_pets) {
            if (pet->GetOwnerId() == ownerId)
                return pet;
        }
        return nullptr;
    }
    // The first pet standing on the cell (or on its way there), or null.
    IntrusivePtr<VisualPet> FindAtCell(const CellPoint& cell) const
    {
        for (const IntrusivePtr<VisualPet>& pet : m_pets) {
            if (pet->GetDestination() == cell)
                return pet;
        }
        return nullptr;
    }
    // False when the owner has no pet.
    bool SendPetTo(int64_t ownerId, const CellPoint& cell)
    {
        IntrusivePtr<VisualPet> pet = FindByOwner(ownerId);
        if (!pet)
            return false;
        pet->SetDestination(cell);
        return true;
    }

private:
    std::vector<IntrusivePtr<VisualPet>> m_pets;
};
