#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>

#include <string>
#include <vector>

// The short public record of a player.
class PlayerTag : public Object {
public:
    PlayerTag() = default;
    explicit PlayerTag(const std::string& tagNick) : nick(tagNick) { }

    static constexpr uint16_t kFlagBanned = 0x0001;
    static constexpr uint16_t kFlagSilenced = 0x0002;
    static constexpr uint16_t kFlagOutfit = 0x4000;

    // The wire form; the short form ends after the flags word. Missing bytes read as zero.
    void Read(BaseFile& stream, bool shortForm);

    std::string nick;
    uint8_t level { 0 };
    int8_t ratingGrade { 0 };
    int16_t clanId { 0 };
    uint8_t clanRank { 0 };
    uint8_t away { 0 };
    uint16_t flags { 0 };
    int32_t locationState { 0 };
    int64_t silenceEnd { 0 };
    int64_t banEnd { 0 };
    uint8_t country { 0 };
    int16_t areaId { -1 };
    std::string gameName;
};

// A list of player tags.
class PlayerTagBlock : public Object {
public:
    std::vector<IntrusivePtr<PlayerTag>> tags;
};

// Player tags kept sorted by nick.
class PlayerTagSortedBlock : public Object {
public:
    // Removes a tag of the same nick first.
    void Insert(const IntrusivePtr<PlayerTag>& tag);
    // Compares the nicks with ASCII capitals lowered; null when there is none.
    IntrusivePtr<PlayerTag> FindByNick(const std::string& nick) const;

    const std::vector<IntrusivePtr<PlayerTag>>& GetTags() const { return m_tags; }

private:
    std::vector<IntrusivePtr<PlayerTag>> m_tags;
};
