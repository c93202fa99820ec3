#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/xml/XMLElement.h"

// The award settings that the rules preset carries.
class AwardManager {
public:
    virtual ~AwardManager() = default;

    static AwardManager* Instance() { return Singleton<AwardManager>::Instance(); }

    // Reads the preset's "awards" element; a missing or empty one is logged and changes nothing.
    void Parse(const IntrusivePtr<XMLElement>& awards);
};
