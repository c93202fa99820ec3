#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>

// What one level of an award needs and gives.
struct AwardLevelSetting {
    // Each child's text into its field; a missing or empty element is logged.
    void Parse(const IntrusivePtr<XMLElement>& element);

    int32_t counter { 0 };
    int32_t exp { 0 };
    int32_t artrank { 0 };
    int16_t artmaxlevel { 40 };
    int16_t protoid { 0 };
    int32_t ability { -1 };
    int32_t abilitycnt { 0 };
    int32_t money { 0 };
};
