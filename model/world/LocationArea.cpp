/*
 * Reads one area of the map screen from XML, decides which players may enter it and builds its
 * tooltip. Read hands over the child elements one by one and limits the game sizes only at the
 * end, so their order in the XML doesn't matter. GetHint takes its lock text and colour from the
 * result of IsAccessibleFor and adds clan, bonus and start time from the session and the
 * repositories, so its text can differ between calls.
 */
#include "model/world/LocationArea.h"

#include "core/log/LogLine.h"
#include "core/util/FileTime.h"
#include "core/util/NumberParsing.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/lobby/TimeSynchronizer.h"
#include "model/world/MapRepository.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatTexts.h"

#include <algorithm>

namespace {

constexpr uint16_t kFlagsPrivileged = Player::kFlagsStaff;
constexpr uint16_t kFlagHighest = Player::kFlagDiagnostics;
// File times count units of 100 nanoseconds.
constexpr int64_t kFileTimePerSecond = 10000000;

bool IsPrivileged(const Player& player)
{
    // Any one of the staff flags is enough.
    return (player.flags & kFlagsPrivileged) != 0;
}

int16_t LevelOf(const Player& player)
{
    return static_cast<int16_t>(player.level);
}

}

void LocationArea::Read(const XMLElement& element)
{
    // An empty element leaves the fields as they were; the game sizes aren't clamped either.
    if (element.children.empty()) {
        LogLine(LogLevelWarning) << "Invalid or empty LocationArea found";
        return;
    }
    for (const XMLElement::Child& child : element.children)
        ReadChild(child.first, *child.second);
    ClampGameSizes();
}

void LocationArea::ReadChild(const std::string& name, const XMLElement& value)
{
    if (name == "id") {
        id = StringToShort(value.text);
    } else if (name == "requiredlevel_min") {
        requiredlevel_min = StringToShort(value.text);
    } else if (name == "requiredlevel_max") {
        requiredlevel_max = StringToShort(value.text);
    } else if (name == "expfactor") {
        expfactor = ParseFloat(value.text);
    } else if (name == "rankbonus") {
        rankbonus = StringToInt(value.text);
    } else if (name == "title") {
        title = value.text;
    } else if (name == "max_players_in_game") {
        max_players_in_game = StringToByte(value.text);
    } else if (name == "max_teams_in_game") {
        max_teams_in_game = StringToByte(value.text);
    } else if (name == "blockpost") {
        // The mere presence of this object matters: it limits the area to clan members and
        // switches the tooltip to its other form.
        blockpost = MakeCounted<BlockpostSettings>();
        blockpost->Read(value);
    } else if (name == "music") {
        music = value.text;
    } else if (name == "node") {
        node = NodeTemplateCache::Instance()->CreateFromXml(value, nullptr, std::string());
    } else if (name == "position") {
        position = CellPoint(StringToShort(value.GetAttribute("x")), StringToShort(value.GetAttribute("y")));
    } else if (name == "setting") {
        ReadSetting(value);
    }
}

void LocationArea::ReadSetting(const XMLElement& element)
{
    if (element.children.empty()) {
        LogLine(LogLevelWarning) << "Invalid or empty LocationSetting found";
        return;
    }
    LocationSetting setting;
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "gametype")
            setting.gametype = StringToInt(child.second->text);
        else if (child.first == "settingid")
            setting.settingid = StringToShort(child.second->text);
    }
    // Settings with id 0 are dropped, so the list may end up empty, which closes the area to
    // everyone.
    if (setting.settingid != 0)
        settings.push_back(setting);
}

void LocationArea::ClampGameSizes()
{
    // The player limit is settled first because the team limit is derived from it: if 7 players
    // remain, at most 3 teams are allowed.
    max_players_in_game = std::clamp(max_players_in_game, kMinPlayersInGame, kMaxPlayersInGame);
    if (max_teams_in_game < 1)
        max_teams_in_game = 1;
    else
        max_teams_in_game = std::min(max_teams_in_game, static_cast<int8_t>(max_players_in_game / 2));
}

std::string LocationArea::GetTitle() const
{
    // An area whose required level lies above the shown range keeps its name hidden, even from
    // players who may enter it.
    if (title.empty() || requiredlevel_min > kMaxShownLevel)
        return "???";
    return Text(title);
}

bool LocationArea::IsAccessibleFor(const Player& player) const
{
    if (settings.empty())
        return false;
    // Checked before the level, so that no level opens a blockpost to a player without a clan.
    // Privileged players are exempt.
    if (blockpost && !IsPrivileged(player) && player.clanId == 0)
        return false;
    if (LevelOf(player) >= requiredlevel_min)
        return true;
    // Privileged players may ignore the level only up to the shown range; beyond it, a player
    // whose level is too low needs the highest flag.
    if (IsPrivileged(player) && requiredlevel_min <= kMaxShownLevel)
        return true;
    return (player.flags & kFlagHighest) != 0;
}

void LocationArea::GetGameTypes(std::set<int64_t>& types) const
{
    types.clear();
    for (const LocationSetting& setting : settings)
        types.insert(setting.gametype);
}

std::string LocationArea::GetHint(const Player& player) const
{
    const bool accessible = IsAccessibleFor(player);
    // A locked area beyond the shown levels gives no tooltip at all, so that its existence isn't
    // explained.
    if (!accessible && requiredlevel_min > kMaxShownLevel)
        return std::string();
    std::string lockText;
    // A player who lacks both the level and a clan is told about the level.
    if (!accessible && LevelOf(player) < requiredlevel_min)
        lockText = FormatText(Text("Screen.Map.locked"), { static_cast<int32_t>(requiredlevel_min) });
    else if (!accessible)
        lockText = Text("Screen.Map.clanonly");
    // Being locked takes precedence over the blockpost colour.
    const uint32_t color = !accessible ? kColorLocked : (blockpost ? kColorBlockpost : kColorOpen);
    // An unknown first setting shows its size as 0 x 0.
    IntrusivePtr<MapSetting> setting = MapRepository::Instance()->GetMapSetting(
        static_cast<uint16_t>(settings.empty() ? 0 : settings.front().settingid));
    std::string hint;
    if (blockpost) {
        hint = FormatText(Text("Screen.Map.hintbp"),
            { color, GetTitle(), lockText, static_cast<int32_t>(onlineCount), GetStartTimeText(),
                static_cast<int32_t>(blockpost->levelmin), static_cast<int32_t>(blockpost->levelmax) });
    } else {
        hint = FormatText(Text("Screen.Map.hint"),
            { color, GetTitle(), lockText, static_cast<int32_t>(onlineCount),
                static_cast<int32_t>(setting ? setting->width : 0), static_cast<int32_t>(setting ? setting->height : 0),
                static_cast<int32_t>(max_players_in_game) });
    }
    hint += GetTopClanText() + GetBonusText();
    if (player.flags & kFlagHighest)
        hint += "\nid: " + std::to_string(id);
    return hint;
}

// Needs a blockpost; GetHint calls it only in the branch that has one.
std::string LocationArea::GetStartTimeText() const
{
    const IntrusivePtr<TimeSynchronizer>& sync = SessionState::Instance()->GetTimeSync();
    const int64_t localNow = GetFileTimeNow(true);
    const int64_t serverNow = sync ? localNow + sync->offset : localNow;
    // The server's clock serves only to measure the time left, which is then added to the local
    // clock. With 600 seconds to go at 14:00 local time the text shows 14:10, even if the server's
    // clock reads 15:00. Without a synchronizer the local clock stands in for the server's.
    const int64_t start = localNow + blockpost->GetSecondsToTime(serverNow) * kFileTimePerSecond;
    return FormatFileTime(start, false, false);
}

std::string LocationArea::GetTopClanText() const
{
    const IntrusivePtr<ClanTagBlock>& clans = SessionState::Instance()->GetAllClans();
    IntrusivePtr<ClanTag> clan = clans ? clans->FindClan(topClanId) : nullptr;
    if (!clan)
        return std::string();
    std::string text = Text("Screen.Map.topclan") + clan->GetNameMarkup();
    // The count is added from 2 upwards; a single one shows the clan name alone.
    if (topClanCount > 1)
        text += " (x" + std::to_string(topClanCount) + ")";
    return text;
}

std::string LocationArea::GetBonusText() const
{
    if (!blockpost || blockpost->bonusid == 0)
        return std::string();
    IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(PrototypeRepository::kClanPerks,
        blockpost->bonusid);
    // A bonus id that the repository doesn't know simply adds no line.
    if (!perk)
        return std::string();
    return FormatText(Text("Screen.Map.topclanbonus"),
        { perk->GetIconMarkup(true), BuildPerkBonusText(PrototypeRepository::kClanPerks, blockpost->bonusid) });
}
