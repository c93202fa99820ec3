#pragma once

#include "core/object/BaseCounted.h"

// The battle map's presentation: the minimap and the see-through terrain. A battle keeps one.
class VisualMap : public Object {
public:
    ~VisualMap() override = default;
};
