/*
 * Loads award counters from a stream and turns them into scaled values and stages using the award
 * settings. GetStage builds on GetValue, so both share its rounding and limits.
 */
#include "model/lobby/AwardCounters.h"

#include "core/util/file/StreamOperators.h"
#include "rules/AwardManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 2^31, the first float above the int range.
constexpr float kIntRangeEnd = 2147483648.0f;

}

void AwardCounters::Read(BaseFile& stream)
{
    for (uint16_t& counter : counters)
        stream >> counter;
    uint8_t hasMarks = 0;
    stream >> hasMarks;
    // Without marks the stream ends here for this object, and the fresh levels keep their values.
    if (hasMarks == 0)
        return;
    for (uint8_t& level : fresh)
        stream >> level;
}

bool AwardCounters::HasNew() const
{
    return std::ranges::any_of(fresh, [](uint8_t level) { return level != 0; });
}

int32_t AwardCounters::GetValue(int32_t kind) const
{
    if (!IsAwardKind(kind))
        return 0;
    const float factor = AwardManager::Instance()->GetSetting(kind).factor;
    // NaN would fail both range comparisons below and reach the cast.
    if (!std::isfinite(factor))
        return 0;
    // A finite factor whose product overflows saturates with the rest.
    const float value = std::floor(factor * static_cast<float>(counters[static_cast<size_t>(kind)]) + 0.5f);
    // Casting a float outside the int range is undefined, so the limits come first. The lower test
    // is strict because -2^31 itself fits.
    if (value >= kIntRangeEnd)
        return std::numeric_limits<int32_t>::max();
    if (value < -kIntRangeEnd)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t AwardCounters::GetStage(int32_t kind) const
{
    const int32_t value = GetValue(kind);
    // Also stops an unknown kind, whose value is 0, before its setting is looked up.
    if (value < 1)
        return 0;
    const AwardSetting& setting = AwardManager::Instance()->GetSetting(kind);
    // From the top down, so the highest threshold reached wins.
    for (size_t level = AwardSetting::kLevelCount - 1; level >= 1; --level) {
        if (value >= setting.levels[level].counter)
            return static_cast<int32_t>(level);
    }
    return 0;
}
