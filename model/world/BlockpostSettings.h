#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>

// The daily battle of a blockpost area.
class BlockpostSettings : public Object {
public:
    static constexpr int32_t kSecondsPerDay = 86400;

    // Reads the children of a "blockpost" element over the defaults.
    void Read(const XMLElement& element);
    // Seconds from a server file time to the next daily start.
    int64_t GetSecondsToTime(int64_t fileTime) const;

    int16_t mainareaid { 0 };
    // Minutes after midnight, server clock.
    int32_t time { 0 };
    int16_t levelmin { 20 };
    int16_t levelmax { 40 };
    // A clan perk: the top clan's bonus.
    int16_t bonusid { 0 };
    int32_t score_win { 5000 };
    int32_t score_lose { 1000 };
    int32_t score_skip { 1000 };
};
