#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>

// One family of battle maps, by the id the server sends.
class MapSetting : public Object {
public:
    uint16_t id { 0 };
    uint16_t width { 50 };
    uint16_t height { 50 };
};
