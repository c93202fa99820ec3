#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>

// A clan award prototype, read from a "medal" element.
class ClanMedalProto : public Object {
public:
    explicit ClanMedalProto(const XMLElement& element);

    // 0 for an invalid award.
    int32_t id { 0 };
};
