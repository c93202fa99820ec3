#include "lobby/PlayerTag.h"

#include "battle/world/Unit.h"
#include "core/util/file/StreamOperators.h"
#include "gui/TextMarkup.h"

#include <algorithm>

namespace {

constexpr uint16_t kFlagBanned = 0x0001;
constexpr uint16_t kFlagSilenced = 0x0002;
constexpr uint16_t kFlagOutfit = 0x4000;
constexpr int32_t kOutfitUnits = 3;
constexpr int32_t kOutfitFaceIds = 13;

// The outfit that may travel inside a tag; the lobby lists do not show it yet.
void SkipOutfit(BaseFile& stream)
{
    for (int32_t unit = 0; unit < kOutfitUnits && !stream.HasOverrun(); ++unit) {
        ReadOutfitInfo(stream);
        int16_t faceId = 0;
        for (int32_t face = 0; face < kOutfitFaceIds; ++face)
            stream >> faceId;
    }
    int64_t lastOnline = 0;
    stream >> lastOnline;
}

}

void PlayerTag::Read(BaseFile& stream, bool shortForm)
{
    uint8_t level = 0;
    int8_t grade = 0;
    uint16_t clanId = 0;
    uint8_t clanRank = 0;
    uint16_t flags = 0;
    stream >> nick >> level >> grade >> clanId;
    if (clanId != 0)
        stream >> clanRank;
    stream >> flags;
    if (flags & kFlagOutfit)
        SkipOutfit(stream);
    if (shortForm)
        return;
    uint8_t away = 0;
    uint8_t locationState = 0;
    uint8_t country = 0;
    int64_t endTime = 0;
    int16_t areaId = 0;
    stream >> away >> locationState >> country;
    if (flags & kFlagSilenced)
        stream >> endTime;
    if (flags & kFlagBanned)
        stream >> endTime;
    stream >> areaId;
    std::string gameName;
    if (areaId >= 0)
        stream >> gameName;
}

void PlayerTagSortedBlock::Insert(const IntrusivePtr<PlayerTag>& tag)
{
    if (!tag)
        return;
    std::erase_if(m_tags, [&](const IntrusivePtr<PlayerTag>& kept) { return kept->nick == tag->nick; });
    auto place = std::lower_bound(m_tags.begin(), m_tags.end(), tag,
        [](const IntrusivePtr<PlayerTag>& a, const IntrusivePtr<PlayerTag>& b) { return a->nick < b->nick; });
    m_tags.insert(place, tag);
}

IntrusivePtr<PlayerTag> PlayerTagSortedBlock::FindByNick(const std::string& nick) const
{
    const std::string wanted = ToLower(nick);
    for (const IntrusivePtr<PlayerTag>& tag : m_tags) {
        if (ToLower(tag->nick) == wanted)
            return tag;
    }
    return nullptr;
}
