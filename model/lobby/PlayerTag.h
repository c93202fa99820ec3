#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "media/SceneNode.h"
#include "model/lobby/NickIndex.h"
#include "model/world/Unit.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Player;

// The player lists' names of the location states, by state.
extern const std::array<const char*, 5> LocationStateNames;
// The clan rank icons, by rank; ranks 4 to 6 have none.
extern const std::array<const char*, 8> ClanStatusIcons;

// Nick colours of the player lists: bright and dim for each gender, and two that warn.
inline constexpr const char* kNickColorMale = "#{!0xFFD9D9FB}";
inline constexpr const char* kNickColorMaleDim = "#{!0xFF9393AA}";
inline constexpr const char* kNickColorFemale = "#{!0xFFFBC3E3}";
inline constexpr const char* kNickColorFemaleDim = "#{!0xFFB0889F}";
// An invisible player as staff see him.
inline constexpr const char* kNickColorInvisible = "#{!0xFFB464FF}";
inline constexpr const char* kNickColorPunished = "#{!0xFFFF5500}";

// What a player's three units wear, and when the player was last online.
class PlayerOutfit : public Object {
public:
    static constexpr size_t kFaceIds = 13;
    static constexpr size_t kUnits = 3;

    struct UnitLook {
        OutfitInfo outfit;
        std::array<int16_t, kFaceIds> faceIds {};
    };

    // One unit's look, drawn into a node of its own; installed by the view that draws unit figures.
    using LookMaker = IntrusivePtr<SceneNode> (*)(const UnitLook& unit, bool male, uint32_t color);

    static void InstallLookMaker(LookMaker maker);

    // The last-online time moves to the local clock.
    void Read(BaseFile& stream);
    // The three units side by side under a new node; an empty node before a look maker is installed.
    IntrusivePtr<SceneNode> CreateTeamNode(bool male, uint32_t color) const;

    std::array<UnitLook, kUnits> units {};
    // Local file time; 0 is unknown.
    int64_t lastOnline { 0 };
};

// The short public record of a player.
class PlayerTag : public Object {
public:
    static constexpr uint16_t kFlagBanned = 0x0001;
    static constexpr uint16_t kFlagSilenced = 0x0002;
    static constexpr uint16_t kFlagDeserter = 0x0004;
    static constexpr uint16_t kFlagHidden = 0x0400;
    static constexpr uint16_t kFlagOutfit = 0x4000;
    static constexpr uint16_t kFlagsStaff = 0x00C8;
    static constexpr int32_t kStateInLocation = 0;
    static constexpr int32_t kStateOffline = 4;
    static constexpr uint8_t kRankLeader = 7;
    static constexpr size_t kRatingCount = 5;
    static constexpr int64_t kBanForever = -1;

    PlayerTag() = default;
    explicit PlayerTag(const std::string& tagNick) : nick(tagNick) { }
    // The tag of a player as others see him, against the local clock now.
    PlayerTag(const Player& player, int32_t state);

    void Clear();
    // The full form or, with shortForm, the fields up to the flag word; false for a short stream.
    bool Read(BaseFile& stream, bool shortForm = false);
    // The same, read in place from a memory stream.
    bool Read(MemoryFile& stream, bool shortForm = false);

    bool IsStaff() const { return (flags & kFlagsStaff) != 0; }
    bool IsClanLeader() const { return clanId != 0 && clanRank == kRankLeader; }
    bool IsBanned() const { return (flags & kFlagBanned) != 0; }
    bool IsSilenced() const { return (flags & kFlagSilenced) != 0; }

    // "#{:nick|" nick, "|" level when asked and not 0, "}"; a nick that no link would show stays plain text.
    std::string FormatNickLink(bool withLevel) const;
    // The nick line of a player list: icons, clan emblem, colour, the nick shortened to the width, the level.
    // The font is measured in pixels; colour mode 0 and 1 leave the colour, 2 dims all but players in the
    // location, 3 only offline players; kind 0 rank icons, 1 friend, 2 ignored, 3 clan member, 4 and 5 the
    // blockpost's sides, -1 no away mark.
    std::string FormatNickLine(int32_t font, float width, int32_t colorMode, int32_t kind) const;
    // The hover text of a player list, as the own player may see it.
    std::string FormatHint() const;

    std::string nick;
    uint8_t level { 0 };
    uint16_t clanId { 0 };
    uint8_t clanRank { 0 };
    int8_t ratingGrade { 0 };
    uint8_t away { 0 };
    uint16_t flags { 0 };
    // 0 in the location, 1 combat, 2 shop, 3 trade, 4 offline.
    int32_t locationState { 0 };
    int64_t silenceEnd { 0 };
    int64_t banEnd { 0 };
    uint8_t country { 0 };
    // -1 is none.
    int16_t areaId { -1 };
    std::string gameName;
    IntrusivePtr<PlayerOutfit> outfit;
    // The values in the player rating's lists; not on the tag's own wire form.
    std::array<int32_t, kRatingCount> ratingValues {};

private:
    template<class Stream>
    bool ReadFrom(Stream& stream, bool shortForm);
};

// 3 for flag 0x80, else 2 for 0x40, else 1 for 0x08, else 0.
int32_t PlayerStatusLevel(uint16_t flags);

// The rank icons of a grade and flag word: a deserter, promoter or ranked mark, the grade's icon, a donater's mark
// for staff.
std::string FormatRankIcons(int8_t grade, uint16_t flags);
// The language text of the grade's rank stage.
std::string FormatRankStage(int8_t grade, uint16_t flags);

// The lobby's order of player lists (sort mode 0 staff first, 1 clan leader and latest outfit first).
struct PlayerTagLess {
    int32_t mode { 0 };
    bool operator()(const PlayerTag& a, const PlayerTag& b) const;
    bool operator()(const IntrusivePtr<PlayerTag>& a, const IntrusivePtr<PlayerTag>& b) const { return (*this)(*a, *b); }
    // Tags of one nick whose fields the order reads are alike: every other tag sorts against both the same way.
    bool SamePlace(const PlayerTag& a, const PlayerTag& b) const;
};

// Player tags in wire order.
class PlayerTagBlock : public Object {
public:
    // Count and tags in the full form; false for a short stream.
    bool Read(BaseFile& stream);
    // Null outside the list.
    IntrusivePtr<PlayerTag> GetTag(int32_t index) const;
    // Exact comparison.
    IntrusivePtr<PlayerTag> FindByNick(const std::string& nick) const;

    std::vector<IntrusivePtr<PlayerTag>> tags;
};

// The players of two sides side by side, a row each on a translucent green band, at most the count of rows; a side
// with fewer players leaves its column empty in the later rows.
std::string FormatFighterRows(const std::array<IntrusivePtr<PlayerTagBlock>, 2>& sides, int32_t rows);

// Player tags in the lobby's order; of two tags the order finds equivalent only the first is kept.
class PlayerTagSortedBlock : public Object {
public:
    explicit PlayerTagSortedBlock(int32_t sortMode = 0) : m_tags(PlayerTagLess { sortMode }) { }

    // Empties the block, then the count and tags in the full form; false for a short stream.
    bool Read(BaseFile& stream);
    // Removes a tag of exactly the same nick first.
    void Insert(const IntrusivePtr<PlayerTag>& tag);
    // As Insert of a new tag with these values; the one tag of exactly that nick takes them in place when only the
    // block holds it and the order keeps its place, so that updating a listed player makes nothing new.
    void Insert(PlayerTag&& values);
    // True when a tag of exactly that nick was there and is removed.
    bool RemoveByNick(const std::string& nick);
    bool UpdateTag(const std::string& nick) { return RemoveByNick(nick); }
    // Compares the nicks with ASCII capitals lowered; null when there is none.
    IntrusivePtr<PlayerTag> FindByNick(const std::string& nick) const;
    // Null outside the order.
    IntrusivePtr<PlayerTag> GetTag(int32_t index) const;
    IntrusivePtr<PlayerTag> FindClanLeader() const;
    void Clear();
    size_t GetCount() const { return m_tags.size(); }

    const std::set<IntrusivePtr<PlayerTag>, PlayerTagLess>& GetTags() const { return m_tags; }

private:
    using TagSet = std::set<IntrusivePtr<PlayerTag>, PlayerTagLess>;

    void Add(const IntrusivePtr<PlayerTag>& tag);
    // The values would sort where the tag stands, apart from its neighbours, and no one else sees the tag change.
    bool CanTakeInPlace(TagSet::const_iterator place, const PlayerTag& values) const;

    TagSet m_tags;
    // The tags by exact nick, so that a replacement needs no walk through the list.
    NickIndex<TagSet::iterator> m_byNick;
};
