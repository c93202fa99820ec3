/*
 * Builds marked-up strings about awards for the lobby. The icon, title, hint and tooltip functions
 * share one guard, so an unknown award index or a level outside 1 to the highest yields an empty
 * string before a text or setting is looked up. The tooltip is put together from the other three.
 * The progress bar works from the player's counters instead and measures how far the value has
 * come between two thresholds taken from AwardManager.
 */
#include "screens/lobby/common/AwardTexts.h"

#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "model/lobby/Player.h"
#include "rules/AwardKind.h"
#include "rules/AwardManager.h"
#include "screens/lobby/common/Round.h"

#include <algorithm>
#include <cstdio>

namespace {

// The count includes level 0, so the last usable level is one below it.
constexpr int32_t kHighestLevel = static_cast<int32_t>(AwardSetting::kLevelCount) - 1;
constexpr float kBarWidth = 200.0f;
// The level below which the reward of an award waits, and the level it names.
constexpr int32_t kRewardLevel = 8;
// The lasting award counts seconds and tells minutes.
constexpr int32_t kSecondsPerMinute = 60;

bool IsShownLevel(int32_t index, int32_t level)
{
    return IsAwardKind(index) && level >= 1 && level <= kHighestLevel;
}

// These two hints have a text per level and no threshold, and no bar.
bool HasTextPerLevel(int32_t index)
{
    return index == AWARD_CHAMPION || index == AWARD_ACHIEVER;
}

// Nothing is checked here: the index must have passed IsAwardKind before the call.
int32_t Threshold(int32_t index, int32_t level)
{
    return AwardManager::Instance()->GetSetting(index).levels[static_cast<size_t>(level)].counter;
}

}

std::string AwardIconMarkup(int32_t index, uint8_t level, bool small)
{
    if (!IsShownLevel(index, level))
        return std::string();
    char markup[32];
    std::snprintf(markup, sizeof(markup), small ? "#{award%02d%us}" : "#{award%02d%u}", index, unsigned { level });
    return markup;
}

std::string AwardTitleText(int32_t index, uint8_t level)
{
    if (!IsShownLevel(index, level))
        return std::string();
    const std::string title = Text("awardtitle" + std::to_string(index));
    return FormatText(Text("awardlevel" + std::to_string(level)), { title });
}

std::string AwardHintText(int32_t index, uint8_t level)
{
    if (!IsShownLevel(index, level))
        return std::string();
    std::string key = "awardhint" + std::to_string(index);
    if (HasTextPerLevel(index))
        return Text(key + "-" + std::to_string(level));
    int32_t threshold = Threshold(index, level);
    // The setting holds seconds while the hint speaks of minutes: a threshold of 7200 is shown as
    // 120. The division drops a remainder.
    if (index == AWARD_ETERNAL)
        threshold /= kSecondsPerMinute;
    return FormatText(Text(key), { threshold });
}

std::string AwardTooltipText(int32_t index, uint8_t level, bool withIcon, bool minimumLevelNote)
{
    if (!IsShownLevel(index, level))
        return std::string();
    std::string text = "#[*0]#[@1]" + AwardTitleText(index, level) + "\n#[*0]" + AwardHintText(index, level);
    if (withIcon)
        text = AwardIconMarkup(index, level, false) + "#[*0]\n" + text;
    if (minimumLevelNote)
        text += FormatText(Text("award_minlevelhint"), { kRewardLevel, kRewardLevel });
    return text;
}

std::string AwardProgressText(const IntrusivePtr<Player>& player, int32_t index)
{
    if (!player || !IsAwardKind(index) || HasTextPerLevel(index))
        return std::string();
    const AwardCounters& awards = player->awards;
    const int32_t granted = awards.fresh[static_cast<size_t>(index)];
    // Past the highest level there is no next one to show the way to.
    if (granted >= kHighestLevel)
        return std::string();
    // The bar ends at the level after the granted one but starts at the lower of the granted level
    // and the stage, so a stage that lags behind widens the range downward.
    const int32_t shown = std::min(granted, awards.GetStage(index));
    const int32_t next = granted + 1;
    int32_t value = awards.GetValue(index);
    // For this award the smaller of the two counters decides, so the bar moves only as far as both
    // allow.
    if (index == AWARD_PROMOTER)
        value = std::min(value, player->counters[Player::kCounterReferral2]);
    const bool fromZero = index == AWARD_DANGEROUS_ONE || index == AWARD_DEVOTED;
    const int64_t from = fromZero ? 0 : Threshold(index, shown);
    // With thresholds that do not rise the range is zero or negative; the check below then gives
    // no bar and keeps the division from running on it.
    const int64_t range = Threshold(index, next) - from;
    if (range <= 0)
        return std::string();
    // A value below the start gives 0 and one past the end gives 1. With thresholds 10 and 20, a
    // value of 15 gives 0.5 and thus a width of 100.
    const float share = std::clamp(static_cast<float>(value - from) / static_cast<float>(range), 0.0f, 1.0f);
    const auto width = static_cast<int32_t>(Round(share * kBarWidth));
    return FormatText("\n#[*0]#{pbar}#{<-200}#{pbar_line|%d}", { width });
}
