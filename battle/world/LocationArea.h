#pragma once

#include "battle/world/BlockpostSettings.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>
#include <string>
#include <vector>

// A map setting offered in an area for one game type.
struct LocationSetting {
    int32_t gametype { 1 };
    int16_t settingid { 0 };
};

// One area of the global map.
class LocationArea : public Object {
public:
    static constexpr int16_t kMaxTitledLevel = 50;

    // Reads the children of an "area" element over the defaults.
    void Read(const XMLElement& element);
    // The translated title; "???" without one or above the levels players reach.
    std::string GetTitle() const;

    int16_t id { 0 };
    int16_t requiredlevel_min { 1 };
    // Language key of the area's name.
    std::string title;
    IntrusivePtr<BlockpostSettings> blockpost;
    std::vector<LocationSetting> settings;
    // The online counters from the server: players online, the owning clan (0 is none) and a count
    // sent only while an owning clan is set.
    uint16_t playersOnline { 0 };
    uint16_t topClanId { 0 };
    int16_t ownerCount { 0 };

private:
    void ReadSetting(const XMLElement& element);
};
