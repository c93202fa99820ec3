#pragma once

#include "core/object/BaseCounted.h"

// The battle's pets beside their owners' units.
class VisualPetManager : public Object {
public:
    ~VisualPetManager() override = default;
};
