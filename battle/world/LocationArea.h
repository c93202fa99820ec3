#pragma once

#include "battle/world/BlockpostSettings.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>
#include <vector>

// A map setting offered in an area for one game type.
struct LocationSetting {
    int32_t gametype { 1 };
    int16_t settingid { 0 };
};

// One area of the global map.
class LocationArea : public Object {
public:
    // Reads the children of an "area" element over the defaults.
    void Read(const XMLElement& element);

    int16_t id { 0 };
    int16_t requiredlevel_min { 1 };
    IntrusivePtr<BlockpostSettings> blockpost;
    std::vector<LocationSetting> settings;
    // The clan that tops the area, from the server; 0 is none.
    uint16_t topClanId { 0 };

private:
    void ReadSetting(const XMLElement& element);
};
