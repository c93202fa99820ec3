#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/xml/XMLElement.h"
#include "rules/AwardKind.h"
#include "rules/AwardSetting.h"

#include <array>
#include <cstdint>

// The award settings that the rules preset carries, one per award kind.
class AwardManager {
public:
    virtual ~AwardManager() = default;

    static AwardManager* Instance() { return Singleton<AwardManager>::Instance(); }

    // Reads the children "award0" .. "award17" of the preset's "awards" element; a missing or empty element is
    // logged and changes nothing.
    void Parse(const IntrusivePtr<XMLElement>& awards);

    // The defaults for a kind outside the table.
    const AwardSetting& GetSetting(int32_t kind) const;

private:
    std::array<AwardSetting, kAwardKindCount> m_settings {};
    AwardSetting m_defaults {};
};
