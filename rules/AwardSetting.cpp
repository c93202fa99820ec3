/*
 * Reads one award's scalars and passes its level children on to AwardLevelSetting, with the number
 * in the tag as the array index.
 */
#include "rules/AwardSetting.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"

#include <string>

namespace {

constexpr const char* kAwardLevelPrefix = "level";

}

void AwardSetting::Parse(const IntrusivePtr<XMLElement>& element)
{
    if (!element || element->children.empty()) {
        LogLine(LogLevelWarning) << "AwardSetting::Parse() failed";
        return;
    }
    for (const XMLElement::Child& child : element->children) {
        if (child.first == "factor") {
            factor = ParseFloat(child.second->text);
            continue;
        }
        if (child.first == "calctype") {
            calctype = StringToInt(child.second->text);
            continue;
        }
        // Starts at 1 and stops before 5, so "level3" fills levels[3], while "level0" and "level5"
        // match nothing.
        for (size_t level = 1; level < kLevelCount; ++level) {
            if (child.first == kAwardLevelPrefix + std::to_string(level))
                levels[level].Parse(child.second);
        }
    }
}
