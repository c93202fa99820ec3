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
};
