/*
 * Handles the short player records shown in lists: reading them from a stream or taking them from
 * a full Player, ordering them and finding them. PlayerTagBlock keeps the stream's order, while
 * PlayerTagSortedBlock keeps a set ordered by PlayerTagLess and an index from nick to place in
 * that set. Set and index have to change together, through Add, RemoveByNick and Clear. A stored
 * tag's nick and the fields PlayerTagLess compares must not change in place; remove the tag,
 * change it and insert it again.
 */
#include "lobby/PlayerTag.h"

#include "core/util/FileTime.h"
#include "core/util/TextCase.h"
#include "core/util/file/StreamOperators.h"
#include "gui/TextMarkup.h"
#include "lobby/Player.h"
#include "lobby/SessionState.h"

#include <algorithm>

namespace {

// Characters that would end or split the nick's link code.
constexpr const char* kLinkBreakers = "{}|#";

// The C library's ASCII upper case, compared as unsigned bytes.
unsigned char UpperAscii(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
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
    // A time of 0 stays 0 instead of being shifted into a seemingly real time.
    if (lastOnline != 0)
        lastOnline = SessionState::Instance()->ToLocalTime(lastOnline);
}

PlayerTag::PlayerTag(const Player& player, int32_t state)
    : nick(player.GetNick())
    , level(static_cast<uint8_t>(player.level))
    , clanId(player.clanId)
    , clanRank(player.clanRank)
    , flags(player.flags)
    , locationState(state)
    , silenceEnd(player.times[Player::kTimeSilenceEnd])
    , banEnd(player.times[0])
    , country(player.country)
{
    // One reading of the clock serves all three checks, so they agree on the moment. The marks are
    // added to the player's own flags; none is cleared here.
    const int64_t now = GetFileTimeNow(true);
    if (silenceEnd > now)
        flags |= kFlagSilenced;
    if (player.times[Player::kTimeDeserterEnd] > now)
        flags |= kFlagDeserter;
    // The permanent ban is a special value, so it is tested apart from the comparison with the
    // present.
    if (banEnd == kBanForever || banEnd > now)
        flags |= kFlagBanned;
}

void PlayerTag::Clear()
{
    *this = PlayerTag();
}

bool PlayerTag::Read(BaseFile& stream, bool shortForm)
{
    stream >> nick >> level >> ratingGrade >> clanId;
    // Earlier fields announce later ones: the rank follows for a clan other than 0, the outfit for
    // its flag. When absent, clanRank and outfit keep their old values, so read into a new or
    // cleared tag.
    if (clanId != 0)
        stream >> clanRank;
    stream >> flags;
    if ((flags & kFlagOutfit) != 0) {
        outfit = MakeCounted<PlayerOutfit>();
        outfit->Read(stream);
    }
    // The short form ends here; the fields below are not in the stream and stay untouched.
    if (shortForm)
        return !stream.HasOverrun();
    uint8_t state = 0;
    stream >> away >> state >> country;
    locationState = state;
    silenceEnd = 0;
    banEnd = 0;
    // The flags just read tell which end times follow. Both were zeroed first, so a missing one
    // reads as 0.
    if ((flags & kFlagSilenced) != 0)
        stream >> silenceEnd;
    if ((flags & kFlagBanned) != 0)
        stream >> banEnd;
    stream >> areaId;
    gameName.clear();
    // A negative area has no game name in the stream; reading one anyway would shift all that
    // follows.
    if (areaId >= 0)
        stream >> gameName;
    return !stream.HasOverrun();
}

std::string PlayerTag::GetNickLink(bool withLevel) const
{
    // Such a nick would break the link code, so it comes back as escaped text without link or
    // level. Otherwise nick Bob at level 12 gives "#{:nick|Bob|12}", and level 0 leaves out the
    // last part.
    if (nick.find_first_of(kLinkBreakers) != std::string::npos)
        return EscapeMarkup(nick);
    std::string link = "#{:nick|" + nick;
    if (withLevel && level != 0)
        link += "|" + std::to_string(level);
    return link + "}";
}

int32_t PlayerStatusLevel(uint16_t flags)
{
    constexpr uint16_t kAdministrator = 0x80;
    constexpr uint16_t kModerator = 0x40;
    constexpr uint16_t kHelper = 0x08;
    // The highest status is tested first, so flags 0x48, moderator and helper together, give 2.
    if ((flags & kAdministrator) != 0)
        return 3;
    if ((flags & kModerator) != 0)
        return 2;
    return (flags & kHelper) != 0 ? 1 : 0;
}

// The first criterion on which the two differ decides: online before offline, banned last within
// each group, then those in the location. Mode 0 next puts staff first, mode 1 clan leaders. The
// nick decides at the end, with ASCII case ignored.
bool PlayerTagLess::operator()(const IntrusivePtr<PlayerTag>& a, const IntrusivePtr<PlayerTag>& b) const
{
    const bool aOffline = a->locationState == PlayerTag::kStateOffline;
    const bool bOffline = b->locationState == PlayerTag::kStateOffline;
    // The two differ here, so b being offline means a is online and comes first.
    if (aOffline != bOffline)
        return bOffline;
    if (a->IsBanned() != b->IsBanned())
        return b->IsBanned();
    const bool aHere = a->locationState == PlayerTag::kStateInLocation;
    const bool bHere = b->locationState == PlayerTag::kStateInLocation;
    if (aHere != bHere)
        return aHere;
    if (mode == 0 && a->IsStaff() != b->IsStaff())
        return a->IsStaff();
    if (mode == 1) {
        if (a->IsClanLeader() != b->IsClanLeader())
            return a->IsClanLeader();
        if (a->outfit && b->outfit && a->outfit->lastOnline != b->outfit->lastOnline)
            return a->outfit->lastOnline > b->outfit->lastOnline;
    }
    return std::lexicographical_compare(a->nick.begin(), a->nick.end(), b->nick.begin(), b->nick.end(),
        [](char x, char y) { return UpperAscii(x) < UpperAscii(y); });
}

bool PlayerTagBlock::Read(BaseFile& stream)
{
    tags.clear();
    uint16_t count = 0;
    stream >> count;
    // The overrun check ends the loop early when the count promises more tags than the stream
    // holds. The tag being read at that point is still kept, and the result is false.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto tag = MakeCounted<PlayerTag>();
        tag->Read(stream);
        tags.push_back(tag);
    }
    return !stream.HasOverrun();
}

IntrusivePtr<PlayerTag> PlayerTagBlock::GetTag(int32_t index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= tags.size())
        return nullptr;
    return tags[static_cast<size_t>(index)];
}

IntrusivePtr<PlayerTag> PlayerTagBlock::FindByNick(const std::string& nick) const
{
    for (const IntrusivePtr<PlayerTag>& tag : tags) {
        // This match is exact, unlike the one in PlayerTagSortedBlock, which ignores letter case.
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
    auto [place, added] = m_tags.insert(tag);
    // The set refuses a tag that ranks equal to a stored one, and the index then gets no entry, so
    // its entries point at stored tags.
    if (added)
        m_byNick.emplace(tag->nick, place);
}

void PlayerTagSortedBlock::Insert(const IntrusivePtr<PlayerTag>& tag)
{
    if (!tag)
        return;
    // Removing first lets a tag replace the one of the same nick even when its new state sorts
    // elsewhere.
    RemoveByNick(tag->nick);
    Add(tag);
}

bool PlayerTagSortedBlock::RemoveByNick(const std::string& nick)
{
    auto [first, last] = m_byNick.equal_range(nick);
    if (first == last)
        return false;
    // The first of that nick in the list's order.
    auto earliest = first;
    // Read adds tags without removing namesakes, so a nick can have several entries; the set's own
    // comparison picks the one listed first.
    for (auto entry = first; entry != last; ++entry) {
        if (m_tags.key_comp()(*entry->second, *earliest->second))
            earliest = entry;
    }
    // The set entry goes first because its place is read from the index entry, which has to exist
    // until then.
    m_tags.erase(earliest->second);
    m_byNick.erase(earliest);
    return true;
}

void PlayerTagSortedBlock::Clear()
{
    m_tags.clear();
    m_byNick.clear();
}

IntrusivePtr<PlayerTag> PlayerTagSortedBlock::FindByNick(const std::string& nick) const
{
    // Case is ignored here but not in RemoveByNick: "bob" finds Bob yet does not remove him.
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
    // The set has no direct access by index, so this steps from the start and costs more the
    // larger the index.
    return *std::next(m_tags.begin(), index);
}

IntrusivePtr<PlayerTag> PlayerTagSortedBlock::FindClanLeader() const
{
    for (const IntrusivePtr<PlayerTag>& tag : m_tags) {
        // With several leaders the first in list order is returned.
        if (tag->clanRank == PlayerTag::kRankLeader)
            return tag;
    }
    return nullptr;
}
