/*
 * Streams a game's header and forces its editable fields into range. Reading ends in validation
 * without a player level, so out-of-range numbers and overlong texts are corrected before use.
 * With a real player level, validation also adapts the level range to that player. The two text
 * functions turn a game type and a team count into language texts.
 */
#include "model/world/GameParamsHeader.h"

#include "core/util/file/StreamOperators.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"

#include <algorithm>

namespace {

constexpr int8_t kBeginnerLevel = 1;
constexpr int8_t kBeginnerMaxLevel = 2;
constexpr int8_t kVeteranLevel = 3;
constexpr int8_t kVeteranMinLevel = 2;

}

void GameParamsHeader::Write(BaseFile& stream) const
{
    stream << gameId << flags << static_cast<uint8_t>(gametype) << teamCount << timeout << level_min << level_max
           << timeLimit << creatorNick << gametitle << listValue << tailWord;
}

void GameParamsHeader::Read(BaseFile& stream)
{
    uint8_t type = 0;
    stream >> gameId >> flags >> type >> teamCount >> timeout >> level_min >> level_max >> timeLimit >> creatorNick
        >> gametitle >> listValue >> tailWord;
    // The type travels as one byte, so a local takes it before it widens to the 32-bit field.
    gametype = type;
    Validate(0);
}

void GameParamsHeader::Validate(int8_t playerLevel)
{
    if (creatorNick.size() > kMaxNickLength)
        creatorNick.resize(kMaxNickLength);
    if (gametitle.size() > kMaxTitleLength)
        gametitle.resize(kMaxTitleLength);
    gametype = std::clamp(gametype, 0, kMaxGameType);
    timeout = std::clamp(timeout, kMinTimeout, kMaxTimeout);
    // An out-of-range limit is dropped to 0, not moved to the nearest bound: both 5 and 721 become
    // 0.
    if (timeLimit < kMinTimeLimit || timeLimit > kMaxTimeLimit)
        timeLimit = 0;
    level_min = std::clamp(level_min, kMinLevel, kMaxLevel);
    level_max = std::clamp(level_max, kMinLevel, kMaxLevel);
    // A reversed range loses its lower bound: 30 to 10 becomes 1 to 10.
    if (level_min > level_max)
        level_min = kMinLevel;
    if (playerLevel == 0)
        return;
    if (playerLevel == kBeginnerLevel)
        level_max = std::min(level_max, kBeginnerMaxLevel);
    else if (playerLevel >= kVeteranLevel)
        level_min = std::max(level_min, kVeteranMinLevel);
    // Widening comes last so that the range always includes the player: at level 10, a range of 20
    // to 30 becomes 10 to 30. At level 1, the range 1 to 50 has already shrunk to 1 to 2.
    level_min = std::min(level_min, playerLevel);
    level_max = std::max(level_max, playerLevel);
}

std::string GetGameTypeText(int32_t gametype)
{
    return LanguageResources::Instance()->GetText("Screen.NewGame.GameType" + std::to_string(gametype));
}

std::string GetTeamCountText(int8_t teamCount, uint8_t maxPlayers)
{
    LanguageResources* language = LanguageResources::Instance();
    if (teamCount == 0 || static_cast<uint8_t>(teamCount) == maxPlayers)
        return language->GetText("Screen.NewGame.teamcount0");
    return FormatText(language->GetText("Screen.NewGame.teamcount"), { static_cast<int32_t>(teamCount) });
}
