/*
 * Routes each numbered child of the awards element to the setting with that index and hands
 * settings out by kind. Kinds outside the table get a separate object that Parse doesn't touch.
 */
#include "rules/AwardManager.h"

#include "core/log/LogLine.h"

#include <string>

namespace {

constexpr const char* kAwardPrefix = "award";

}

void AwardManager::Parse(const IntrusivePtr<XMLElement>& awards)
{
    if (!awards || awards->children.empty()) {
        LogLine(LogLevelWarning) << "AwardManager::Parse() failed";
        return;
    }
    for (const XMLElement::Child& child : awards->children) {
        for (size_t kind = 0; kind < kAwardKindCount; ++kind) {
            // The whole name is compared, so "award17" can't land in slot 1.
            if (child.first == kAwardPrefix + std::to_string(kind))
                m_settings[kind].Parse(child.second);
        }
    }
}

const AwardSetting& AwardManager::GetSetting(int32_t kind) const
{
    if (!IsAwardKind(kind))
        return m_defaults;
    return m_settings[static_cast<size_t>(kind)];
}
