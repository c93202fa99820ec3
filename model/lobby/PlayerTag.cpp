/*
 * Reads player tags from the stream, turns them into marked-up text for lists and hints, and keeps
 * lists of them. The text depends on the viewer too: the own player's flags and clan, taken from
 * the session, decide on hidden players, last-seen times, countries and the donater mark. The
 * sorted block keeps its tags in an ordered set, with an index of set iterators by nick beside it,
 * and both must change together. PlayerTagLess gives the order, and its SamePlace must follow the
 * same keys for updates in place to be right.
 */
#include "model/lobby/PlayerTag.h"

#include "core/util/FileTime.h"
#include "core/util/MathHelpers.h"
#include "core/util/TextCase.h"
#include "core/util/file/StreamOperators.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/CountryCodes.h"
#include "model/lobby/NickAlphabet.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

// The index is the location state, and the name completes a text key, so neither the order nor the
// spelling is free to change.
const std::array<const char*, 5> LocationStateNames = { "location", "combat", "shop", "trade", "offline" };

// Indexed by clan rank: ranks 4 to 6 have no icon, and rank 7 has the leader's.
const std::array<const char*, 8> ClanStatusIcons = { "#{clanfighter16}", "#{clancoord16}", "#{clanrecruiter16}",
    "#{clandiplomat16}", "", "", "", "#{clanleader16}" };

namespace {

// The nick widths of the two columns of fighter rows.
constexpr float kFighterNickWidth = 150.0f;
constexpr float kFighterOpponentWidth = 200.0f;
constexpr uint16_t kFlagHelper = 0x0008;
constexpr uint16_t kFlagDonater = 0x0020;
constexpr uint16_t kFlagModerator = 0x0040;
constexpr uint16_t kFlagAdministrator = 0x0080;
// Includes the administrator bit 0x0080, so an administrator gets the promoter icon as well.
constexpr uint16_t kFlagsPromoter = 0x0280;
constexpr uint16_t kFlagMale = Player::kFlagMale;

// Nick line kinds.
constexpr int32_t kKindNoAway = -1;
constexpr int32_t kKindRank = 0;
constexpr int32_t kKindFriend = 1;
constexpr int32_t kKindIgnored = 2;
constexpr int32_t kKindClanMember = 3;
constexpr int32_t kKindDefender = 4;
constexpr int32_t kKindAttacker = 5;

// Room the line keeps for its icons, and what a shortened nick may overhang it by.
constexpr float kIconRoom = 16.0f;
// With this much room or less the nick is not shortened at all.
constexpr float kShorteningRoom = 20.0f;
constexpr float kNickOverhang = 15.0f;
constexpr const char* kShortened = "...";
constexpr const char* kIconShift = "#{<-18}";
// Marks drawn over the icon before them.
constexpr const char* kEnemyMark = "#{<-18}#{~-1}#{r-enemy}#{~}";
constexpr const char* kAwayMark = "#{<-18}#{afk}";
constexpr const char* kDonaterMark = "#{<-18}#{r-donater}";

// Server file time units.
constexpr int64_t kUnitsPerMinute = 600'000'000;
// A unit is 100 nanoseconds, as in Windows file times: 3600 seconds of 10'000'000 units.
constexpr int64_t kUnitsPerHour = 36'000'000'000;
// A penalty ending sooner than this is not worth a line.
constexpr int64_t kPenaltyShownFrom = 50'000'000;

// Null until InstallLookMaker is called; without it a team node stays empty.
PlayerOutfit::LookMaker s_lookMaker = nullptr;

// Unit places of a team node: the middle unit stands in front.
const std::array<Vector3, PlayerOutfit::kUnits> kTeamPlaces = { Vector3(-35.0f, 0.0f, -1.0f),
    Vector3(0.0f, -12.0f, -0.1f), Vector3(35.0f, 0.0f, -1.0f) };

// The own player's flag word, or none.
uint16_t ViewerFlags()
{
    // While there is no own player the word is 0, which gives the viewer no privilege.
    const IntrusivePtr<Player>& viewer = SessionState::Instance()->GetOwnPlayer();
    return viewer ? viewer->flags : 0;
}

uint16_t ViewerClanId()
{
    const IntrusivePtr<Player>& viewer = SessionState::Instance()->GetOwnPlayer();
    return viewer ? viewer->clanId : 0;
}

// Staff see invisible players of their own level and below.
bool ViewerOutranks(uint16_t flags)
{
    const int32_t viewer = PlayerStatusLevel(ViewerFlags());
    // Level 0 is ruled out first, or a plain player would pass against another plain player, 0
    // against 0.
    return viewer != 0 && viewer >= PlayerStatusLevel(flags);
}

// The grade the rank icon and stage show: a deserter's -2, any lower grade -1.
int32_t ShownGrade(int8_t grade, uint16_t flags)
{
    // The deserter flag decides before the grade does. Without it a grade of -7 shows as -1, and 3
    // as 3.
    if ((flags & PlayerTag::kFlagDeserter) != 0)
        return -2;
    return grade < -1 ? -1 : grade;
}

// The time from the server's now to the end, when the end lies far enough ahead to be shown; else 0.
int64_t TimeLeftUntil(int64_t end, int64_t serverNow)
{
    // Saturating, so that times far apart cannot wrap round into a false span. The limit of
    // 50'000'000 units is 5 seconds, and an end in the past gives 0 as well.
    const int64_t left = SaturatingSub(end, serverNow);
    return left > kPenaltyShownFrom ? left : 0;
}

const char* NickColor(uint16_t flags, bool dim)
{
    if ((flags & kFlagMale) != 0)
        return dim ? kNickColorMaleDim : kNickColorMale;
    return dim ? kNickColorFemaleDim : kNickColorFemale;
}

// Mode 0 and 1 leave the colour; 2 dims all but players in the location, 3 only offline players.
std::string NickColorOfMode(uint16_t flags, int32_t state, int32_t mode)
{
    switch (mode) {
    case 0:
    case 1:
        return std::string();
    case 2:
        return NickColor(flags, state != PlayerTag::kStateInLocation);
    case 3:
        return NickColor(flags, state == PlayerTag::kStateOffline);
    default:
        return NickColor(flags, false);
    }
}

// The nick cut until its width overhangs the room by no more than allowed, marked as shortened.
std::string ShortenToWidth(const std::string& nick, const IntrusivePtr<Font>& font, float room)
{
    if (!font)
        return nick;
    // The width of each beginning of the nick, summed as the font sums a text.
    std::vector<float> widths(nick.size() + 1, 0.0f);
    // The bytes are taken as unsigned, since a char above 127 could otherwise turn negative.
    for (size_t i = 0; i < nick.size(); ++i)
        widths[i + 1] = widths[i] + font->GetCharWidth(static_cast<uint8_t>(nick[i]));
    size_t kept = nick.size();
    // With letters 10 wide and a room of 100, 14 letters shrink to 11: 110 less 15 fits, 120 less
    // 15 does not. The dots come on top and are not measured.
    while (kept > 0 && widths[kept] - kNickOverhang > room)
        --kept;
    return kept < nick.size() ? nick.substr(0, kept) + kShortened : nick;
}

// The icons a kind of player list shows before the nick.
std::string KindIcons(const PlayerTag& tag, int32_t kind)
{
    switch (kind) {
    case kKindRank:
        return "#{~-1}" + FormatRankIcons(tag.ratingGrade, tag.flags) + "#{~}";
    case kKindFriend:
        return "#{friend16}";
    case kKindIgnored:
        return "#{ignore16}";
    // The clan rank is checked against the table, as the byte in the stream can be larger than its
    // last index.
    case kKindClanMember:
        return "#{~-1}" + FormatRankIcons(tag.ratingGrade, tag.flags)
            + (tag.clanRank < ClanStatusIcons.size() ? ClanStatusIcons[tag.clanRank] : "") + "#{~}";
    case kKindDefender:
        return "#{bp_defence16}";
    case kKindAttacker:
        return "#{bp_attack16}";
    default:
        return std::string();
    }
}

// Where the player is: the state, the last time online or away, the area and the battle.
std::string FormatWhereabouts(const PlayerTag& tag, bool seesHidden)
{
    std::string text;
    const int32_t state = tag.locationState;
    // The cast makes a negative state very large, so one test covers both ends of the table. A
    // player in the location gets no state text, only the away note.
    if (state != PlayerTag::kStateInLocation && static_cast<size_t>(state) < LocationStateNames.size()) {
        text += Text(std::string("playerlocationstatus.") + LocationStateNames[static_cast<size_t>(state)]);
        // The last time online is told only to clan mates and administrators. Clan 0 is no clan,
        // so two players without one are not mates.
        const bool sameClan = tag.clanId != 0 && tag.clanId == ViewerClanId();
        const bool told = sameClan || (ViewerFlags() & kFlagAdministrator) != 0;
        if (state == PlayerTag::kStateOffline && tag.outfit && told) {
            const std::string seen = FormatFileTime(tag.outfit->lastOnline, false, false);
            text += FormatText(Text("playerlocationstatus.tilltime"), { seen });
        }
    } else if (state == PlayerTag::kStateInLocation && tag.away != 0) {
        text += Text("playerlocationstatus.afk");
    }
    const bool hidden = (tag.flags & PlayerTag::kFlagHidden) != 0 && !seesHidden;
    // Area and battle are left out for a hidden player unless the viewer's staff level reaches the
    // player's.
    if (tag.areaId < 0 || state == PlayerTag::kStateOffline || hidden)
        return text;
    if (IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(tag.areaId))
        text += FormatText(Text("playerlocationstatus.areaname"), { area->GetTitle() });
    if (!tag.gameName.empty())
        text += FormatText(Text("playerlocationstatus.combatname"), { EscapeMarkup(tag.gameName) });
    return text;
}

// The silence and the ban still to run, on the server's clock.
std::string FormatPenalties(const PlayerTag& tag)
{
    std::string text;
    const int64_t serverNow = SessionState::Instance()->GetServerTime();
    if (tag.IsSilenced()) {
        // Whole minutes, rounded down: 90 seconds left show as 1.
        if (const int64_t left = TimeLeftUntil(tag.silenceEnd, serverNow))
            text += FormatText(Text("playerlocationstatus.silencedfor"), { left / kUnitsPerMinute });
    }
    if (!tag.IsBanned())
        return text;
    // Tested before the time left, since this value is a marker and not a moment to count down to.
    if (tag.banEnd == PlayerTag::kBanForever)
        return text + Text("playerlocationstatus.bannedforever");
    // 90 minutes are 54'000'000'000 units: 1 whole hour, and the remaining 18'000'000'000 units
    // make 30 minutes.
    if (const int64_t left = TimeLeftUntil(tag.banEnd, serverNow)) {
        text += FormatText(Text("playerlocationstatus.bannedfor"),
            { left / kUnitsPerHour, left % kUnitsPerHour / kUnitsPerMinute });
    }
    return text;
}

// The C library's ASCII upper case, compared as unsigned bytes.
unsigned char UpperAscii(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

// Lexicographic in upper case: the first differing letter decides, else the shorter nick comes first. Equal bytes
// are equal in upper case too, so whole words of them are skipped and only a differing byte is raised.
bool NickLess(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < common) {
        uint64_t x = 0;
        uint64_t y = 0;
        // Eight bytes at a time, copied out because a position inside a string need not be aligned
        // for a 64-bit read.
        if (common - i >= sizeof x) {
            std::memcpy(&x, a.data() + i, sizeof x);
            std::memcpy(&y, b.data() + i, sizeof y);
            if (x == y) {
                i += sizeof x;
                continue;
            }
            // In little-endian order the lowest set bit of the difference lies in the first
            // differing byte. If that is byte 6 with g against G, the bit is 53, and 53 / 8 = 6.
            // On other machines the bytes are compared one by one from i.
            if constexpr (std::endian::native == std::endian::little)
                i += static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
        }
        const unsigned char upperA = UpperAscii(a[i]);
        const unsigned char upperB = UpperAscii(b[i]);
        // Letters that differ only in case do not decide, and the search goes on behind them.
        if (upperA != upperB)
            return upperA < upperB;
        ++i;
    }
    // Nicks equal but for case are neither less than the other, so the order cannot tell them
    // apart.
    return a.size() < b.size();
}

}

void PlayerOutfit::Read(BaseFile& stream)
{
    *this = PlayerOutfit();
    for (UnitLook& unit : units) {
        unit.outfit = ReadOutfitInfo(stream);
        for (int16_t& face : unit.faceIds)
            stream >> face;
    }
    stream >> lastOnline;
    // 0 is not converted, so it can still be told from a real time.
    if (lastOnline != 0)
        lastOnline = SessionState::Instance()->ToLocalTime(lastOnline);
}

void PlayerOutfit::InstallLookMaker(LookMaker maker)
{
    s_lookMaker = maker;
}

IntrusivePtr<SceneNode> PlayerOutfit::CreateTeamNode(bool male, uint32_t color) const
{
    auto team = MakeCounted<SceneNode>();
    if (!s_lookMaker)
        return team;
    for (size_t unit = 0; unit < kUnits; ++unit) {
        IntrusivePtr<SceneNode> look = s_lookMaker(units[unit], male, color);
        // A unit without a look leaves its place empty; the others do not move up.
        if (!look)
            continue;
        look->SetPositionVec(kTeamPlaces[unit], true);
        team->Attach(look);
    }
    return team;
}

PlayerTag::PlayerTag(const Player& player, int32_t state)
    : nick(player.GetNick())
    , level(static_cast<uint8_t>(player.level))
    , clanId(player.clanId)
    , clanRank(player.clanRank)
    , ratingGrade(player.GetRatingGrade())
    , flags(player.flags)
    , locationState(state)
    , silenceEnd(player.times[Player::kTimeSilenceEnd])
    , banEnd(player.times[Player::kTimeBanEnd])
    , country(player.country)
{
    // The end times count as well as the flags: a penalty still running sets its bit even when the
    // record's flags lack it. Bits the record already has stay.
    const int64_t now = GetFileTimeNow(true);
    if (silenceEnd > now)
        flags |= kFlagSilenced;
    if (player.times[Player::kTimeDeserterEnd] > now)
        flags |= kFlagDeserter;
    // The forever marker is tested by itself and counts whatever the clock says.
    if (banEnd == kBanForever || banEnd > now)
        flags |= kFlagBanned;
}

void PlayerTag::Clear()
{
    *this = PlayerTag();
}

template<class Stream>
bool PlayerTag::ReadFrom(Stream& stream, bool shortForm)
{
    // What follows depends on values read before it: the clan rank on the clan id, the outfit and
    // the penalty ends on the flags, the battle name on the area. A read moved or left out puts
    // everything after it out of step.
    stream >> nick >> level >> ratingGrade >> clanId;
    if (clanId != 0)
        stream >> clanRank;
    stream >> flags;
    if ((flags & kFlagOutfit) != 0) {
        outfit = MakeCounted<PlayerOutfit>();
        outfit->Read(stream);
    }
    // The short form ends here and leaves the later fields as they were.
    if (shortForm)
        return !stream.HasOverrun();
    uint8_t state = 0;
    stream >> away >> state >> country;
    locationState = state;
    // Cleared first, since each end is in the stream only with its flag, and a reused tag would
    // otherwise keep an old one.
    silenceEnd = 0;
    banEnd = 0;
    if ((flags & kFlagSilenced) != 0)
        stream >> silenceEnd;
    if ((flags & kFlagBanned) != 0)
        stream >> banEnd;
    stream >> areaId;
    gameName.clear();
    if (areaId >= 0)
        stream >> gameName;
    return !stream.HasOverrun();
}

bool PlayerTag::Read(BaseFile& stream, bool shortForm)
{
    // Both overloads run the same template, so the format is the same for the two stream types.
    return ReadFrom(stream, shortForm);
}

bool PlayerTag::Read(MemoryFile& stream, bool shortForm)
{
    return ReadFrom(stream, shortForm);
}

std::string PlayerTag::FormatNickLink(bool withLevel) const
{
    // A linkable nick has only letters, digits, _ and -, so it cannot break the | and } of the
    // link. Axe_1 of level 7 gives #{:nick|Axe_1|7}. Any other nick is escaped and gets no link.
    if (!IsLinkableNick(nick))
        return EscapeMarkup(nick);
    std::string link = "#{:nick|" + nick;
    if (withLevel && level != 0)
        link += "|" + std::to_string(level);
    return link + "}";
}

std::string PlayerTag::FormatNickLine(int32_t font, float width, int32_t colorMode, int32_t kind) const
{
    IntrusivePtr<Font> measure = LanguageResources::Instance()->GetFont(font);
    std::string levelText = " [" + std::to_string(level) + "]";
    // The level is measured before colour marks are added to it below. At a width of 150 and a
    // level text 30 wide, 104 remain beside the icon room, and 88 with a clan icon or any flag.
    float room = width - (measure ? measure->GetTextWidth(levelText) : 0.0f) - kIconRoom;
    if ((clanId != 0 && kind != kKindClanMember) || flags != 0)
        room -= kIconRoom;
    if (locationState == kStateInLocation && colorMode != 0)
        levelText = "#{!0xFFFFFFFF}" + levelText + "#{!}";

    const std::string shown = room > kShorteningRoom ? ShortenToWidth(nick, measure, room) : nick;

    // The order of the parts matters from here on, as a mark is drawn over what stands just before
    // it: kind icon, enemy mark, away mark, then the clan icon.
    std::string line = (IsBanned() ? "#{warning16}" : "") + KindIcons(*this, kind);
    const IntrusivePtr<ClanDiplomacyTagBlock>& relations = SessionState::Instance()->GetClanDiplomacy();
    // Marked only on lines of these two kinds, and only for another clan that the diplomacy list
    // contains.
    if (clanId != 0 && clanId != ViewerClanId() && relations && relations->Find(clanId)
        && (kind == kKindRank || kind == kKindIgnored))
        line += kEnemyMark;
    // kKindNoAway has no kind icon for the mark to cover.
    if (kind != kKindNoAway && away != 0)
        line += kAwayMark;
    if (clanId != 0 && kind != kKindClanMember)
        line += "#{clan" + std::to_string(clanId) + "} ";

    line += NickColorOfMode(flags, locationState, colorMode);
    if (IsStaff())
        line += "*";
    // This colour follows the one of the mode and so holds for the nick, while the star before it
    // keeps the mode's. The punished colour needs a colour mode; the one for hidden players does
    // not, but it gives way to the punished one.
    if (colorMode != 0 && (flags & (kFlagBanned | kFlagSilenced)) != 0)
        line += kNickColorPunished;
    else if ((flags & kFlagHidden) != 0 && ViewerOutranks(flags))
        line += kNickColorInvisible;
    return line + EscapeMarkup(shown) + levelText;
}

std::string PlayerTag::FormatHint() const
{
    const bool seesHidden = ViewerOutranks(flags);
    std::string rank = FormatRankIcons(ratingGrade, flags) + " " + FormatRankStage(ratingGrade, flags);
    if (clanId != 0) {
        const IntrusivePtr<ClanTagBlock>& clans = SessionState::Instance()->GetAllClans();
        // The clan list may be absent or lack the clan; its line is then left out, while the clan
        // rank below is still given.
        if (IntrusivePtr<ClanTag> clan = clans ? clans->FindClan(clanId) : nullptr)
            rank += "\n#[*0]" + clan->GetIconMarkup() + "#{!0xFF33FFFF} " + EscapeMarkup(clan->name);
        if (clanRank != 0)
            rank += "#{!} (" + Text("clan.clanstatus" + std::to_string(clanRank)) + ")";
    }

    std::string name = ((flags & kFlagMale) != 0 ? "#{g-male} " : "#{g-female} ") + EscapeMarkup(nick);
    // Only an administrator sees the country, and 0 or a code past the table shows none.
    if ((ViewerFlags() & kFlagAdministrator) != 0 && country != 0 && country < CountryCodes.size())
        name += std::string(" #{!0xFF00FF00}") + CountryCodes[country] + "#{!}";

    std::string hint = FormatText(Text("playerhint"), { name, int32_t { level }, rank });
    // Strongest bit first, so a player with several of them gets one text only.
    if ((flags & kFlagAdministrator) != 0)
        hint += Text("playerhintmoderator3");
    else if ((flags & kFlagModerator) != 0)
        hint += Text("playerhintmoderator2");
    else if ((flags & kFlagHelper) != 0)
        hint += Text("playerhintmoderator1");
    if ((flags & kFlagHidden) != 0 && seesHidden)
        hint += Text("playerhintinvisible");

    return hint + FormatWhereabouts(*this, seesHidden) + FormatPenalties(*this);
}

int32_t PlayerStatusLevel(uint16_t flags)
{
    constexpr uint16_t kAdministrator = 0x80;
    constexpr uint16_t kModerator = 0x40;
    constexpr uint16_t kHelper = 0x08;
    // The highest bit wins: 0x88 gives 3, not 1.
    if ((flags & kAdministrator) != 0)
        return 3;
    if ((flags & kModerator) != 0)
        return 2;
    return (flags & kHelper) != 0 ? 1 : 0;
}

std::string FormatRankIcons(int8_t grade, uint16_t flags)
{
    std::string icons;
    // A negative grade outweighs the promoter bits, and grade 0 without them gets no icon
    // underneath. Grade 4 without flags gives #{r-normal}#{<-18}#{r4}, grade 0 just #{r0}.
    if (grade < 0 || (flags & PlayerTag::kFlagDeserter) != 0)
        icons = "#{r-deserter}";
    else if ((flags & kFlagsPromoter) != 0)
        icons = "#{r-promoter}";
    else if (grade > 0)
        icons = "#{r-normal}";
    if (!icons.empty())
        icons += kIconShift;
    icons += "#{r" + std::to_string(ShownGrade(grade, flags)) + "}";
    if ((flags & kFlagDonater) != 0 && (ViewerFlags() & kFlagAdministrator) != 0)
        icons += kDonaterMark;
    return icons;
}

std::string FormatRankStage(int8_t grade, uint16_t flags)
{
    return Text("rank.stage" + std::to_string(ShownGrade(grade, flags)));
}

bool PlayerTagLess::operator()(const PlayerTag& a, const PlayerTag& b) const
{
    const bool aOffline = a.locationState == PlayerTag::kStateOffline;
    const bool bOffline = b.locationState == PlayerTag::kStateOffline;
    // Offline players go last. Within each of the two groups banned players follow the others, and
    // then those in the location come first. A key is looked at only when the earlier ones tie, so
    // moving a test changes the list.
    if (aOffline != bOffline)
        return bOffline;
    if (a.IsBanned() != b.IsBanned())
        return b.IsBanned();
    const bool aHere = a.locationState == PlayerTag::kStateInLocation;
    const bool bHere = b.locationState == PlayerTag::kStateInLocation;
    if (aHere != bHere)
        return aHere;
    if (mode == 0 && a.IsStaff() != b.IsStaff())
        return a.IsStaff();
    if (mode == 1) {
        if (a.IsClanLeader() != b.IsClanLeader())
            return a.IsClanLeader();
        // The latest seen comes first. This needs an outfit on both sides, as the time is kept
        // there; otherwise the nick decides.
        if (a.outfit && b.outfit && a.outfit->lastOnline != b.outfit->lastOnline)
            return a.outfit->lastOnline > b.outfit->lastOnline;
    }
    return NickLess(a.nick, b.nick);
}

bool PlayerTagLess::SamePlace(const PlayerTag& a, const PlayerTag& b) const
{
    const auto offline = [](const PlayerTag& tag) { return tag.locationState == PlayerTag::kStateOffline; };
    const auto here = [](const PlayerTag& tag) { return tag.locationState == PlayerTag::kStateInLocation; };
    // The nick must match byte for byte, which is stricter than the order's comparison in upper
    // case. A key added to the order has to be added here too.
    if (a.nick != b.nick || offline(a) != offline(b) || a.IsBanned() != b.IsBanned() || here(a) != here(b))
        return false;
    if (mode == 0)
        return a.IsStaff() == b.IsStaff();
    if (mode == 1) {
        // The order compares times only when both tags have an outfit, so gaining or losing one
        // can move a tag even if nothing else differs.
        if (a.IsClanLeader() != b.IsClanLeader() || !a.outfit != !b.outfit)
            return false;
        return !a.outfit || a.outfit->lastOnline == b.outfit->lastOnline;
    }
    return true;
}

bool PlayerTagBlock::Read(BaseFile& stream)
{
    tags.clear();
    uint16_t count = 0;
    stream >> count;
    // A cut stream ends the loop. The tag it broke off in is still kept, and the false result
    // tells the caller.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto tag = MakeCounted<PlayerTag>();
        tag->Read(stream);
        tags.push_back(tag);
    }
    return !stream.HasOverrun();
}

IntrusivePtr<PlayerTag> PlayerTagBlock::GetTag(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= tags.size())
        return nullptr;
    return tags[static_cast<size_t>(index)];
}

std::string FormatFighterRows(const std::array<IntrusivePtr<PlayerTagBlock>, 2>& sides, int32_t rows)
{
    std::string lines;
    for (int32_t row = 0; row < rows; ++row) {
        IntrusivePtr<PlayerTag> own = sides[0] ? sides[0]->GetTag(row) : nullptr;
        IntrusivePtr<PlayerTag> other = sides[1] ? sides[1]->GetTag(row) : nullptr;
        // The sides may differ in length or be null; the rows end at the first one where neither
        // has a tag.
        if (!own && !other)
            break;
        std::string line = own ? own->FormatNickLine(0, kFighterNickWidth, 0, 0) : "";
        // The 150 in the markup has to agree with kFighterNickWidth, the width given to the first
        // column.
        if (other)
            line += "#{!}#{^150}" + other->FormatNickLine(0, kFighterOpponentWidth, 0, 0);
        lines += "\n#[!0x33008800]" + line;
    }
    return lines;
}

IntrusivePtr<PlayerTag> PlayerTagBlock::FindByNick(const std::string& nick) const
{
    for (const IntrusivePtr<PlayerTag>& tag : tags) {
        if (tag && tag->nick == nick)
            return tag;
    }
    return nullptr;
}

bool PlayerTagSortedBlock::Read(BaseFile& stream)
{
    Clear();
    uint16_t count = 0;
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto tag = MakeCounted<PlayerTag>();
        tag->Read(stream);
        Add(tag);
    }
    return !stream.HasOverrun();
}

void PlayerTagSortedBlock::Add(const IntrusivePtr<PlayerTag>& tag)
{
    // The set refuses a tag that the order cannot tell from one it holds, and place then points at
    // that older tag. Indexing it regardless would list the older one twice.
    auto [place, added] = m_tags.insert(tag);
    if (added)
        m_byNick.Add(place);
}

void PlayerTagSortedBlock::Insert(const IntrusivePtr<PlayerTag>& tag)
{
    if (!tag)
        return;
    // The former tag goes first: with a changed state the new one may sort elsewhere, and the set
    // would then hold both.
    RemoveByNick(tag->nick);
    Add(tag);
}

void PlayerTagSortedBlock::Insert(PlayerTag&& values)
{
    TagSet::iterator only;
    int32_t count = 0;
    // A sole tag of that nick may take the new values without leaving the set, which saves an
    // allocation and a new place. With none or several the values go the usual way of removing and
    // adding.
    m_byNick.ForEach(values.nick, [&](TagSet::iterator place) {
        only = place;
        ++count;
    });
    if (count == 1 && CanTakeInPlace(only, values)) {
        **only = std::move(values);
        return;
    }
    Insert(MakeCounted<PlayerTag>(std::move(values)));
}

bool PlayerTagSortedBlock::CanTakeInPlace(TagSet::const_iterator place, const PlayerTag& values) const
{
    // Another holder would see the tag change under it, so only a tag held by the set alone is
    // reused.
    if ((*place)->GetRefCount() != 1)
        return false;
    const PlayerTagLess less = m_tags.key_comp();
    // Alike for the order, the values keep every comparison with the neighbours as it was.
    if (less.SamePlace(**place, values))
        return true;
    // The neighbours must stay strictly on either side. If the new values tied with one or passed
    // it, the set would be out of order and its searches would go wrong.
    if (place != m_tags.begin() && !less(**std::prev(place), values))
        return false;
    const auto next = std::next(place);
    return next == m_tags.end() || less(values, **next);
}

bool PlayerTagSortedBlock::RemoveByNick(const std::string& nick)
{
    TagSet::iterator earliest = m_tags.end();
    // The first of that nick in the list's order.
    m_byNick.ForEach(nick, [&](TagSet::iterator place) {
        // The index visits tags of one nick in table order, so the set's own comparison has to
        // find the earliest.
        if (earliest == m_tags.end() || m_tags.key_comp()(*place, *earliest))
            earliest = place;
    });
    if (earliest == m_tags.end())
        return false;
    // The index goes first: its Erase reads the nick through the iterator, which the set's erase
    // makes invalid.
    m_byNick.Erase(earliest);
    m_tags.erase(earliest);
    return true;
}

void PlayerTagSortedBlock::Clear()
{
    m_tags.clear();
    // This does not look through the stored iterators, so it may come after the set is emptied.
    m_byNick.Clear();
}

IntrusivePtr<PlayerTag> PlayerTagSortedBlock::FindByNick(const std::string& nick) const
{
    // Case is ignored here, which the index by exact nick cannot do, so the list is walked and the
    // first match in its order returned.
    const std::string wanted = ToLower(nick);
    for (const IntrusivePtr<PlayerTag>& tag : m_tags) {
        if (ToLower(tag->nick) == wanted)
            return tag;
    }
    return nullptr;
}

IntrusivePtr<PlayerTag> PlayerTagSortedBlock::GetTag(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_tags.size())
        return nullptr;
    // A set has no random access, so this takes index steps from the start; going through a long
    // list by index gets slow.
    return *std::next(m_tags.begin(), index);
}

IntrusivePtr<PlayerTag> PlayerTagSortedBlock::FindClanLeader() const
{
    for (const IntrusivePtr<PlayerTag>& tag : m_tags) {
        if (tag->clanRank == PlayerTag::kRankLeader)
            return tag;
    }
    return nullptr;
}
