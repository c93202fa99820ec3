#pragma once

#include "battle/view/VisualPet.h"
#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"

#include <vector>

// The battle's pets beside their owners' units.
class VisualPetManager : public Object {
public:
    ~VisualPetManager() override = default;

    void Add(const IntrusivePtr<VisualPet>& pet) { m_pets.push_back(pet); }
    std::vector<IntrusivePtr<VisualPet>> GetPets() const { return m_pets; }
    void Update() { }

private:
    std::vector<IntrusivePtr<VisualPet>> m_pets;
};
