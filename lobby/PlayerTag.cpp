#include "lobby/PlayerTag.h"

#include "core/util/file/StreamOperators.h"
#include "gui/TextMarkup.h"

#include <algorithm>

void PlayerTag::Read(BaseFile& stream, bool shortForm)
{
    stream >> nick >> level >> ratingGrade >> clanId;
    if (clanId != 0)
        stream >> clanRank;
    stream >> flags;
    if (shortForm)
        return;
    uint8_t state = 0;
    stream >> away >> state >> country;
    locationState = state;
    silenceEnd = 0;
    banEnd = 0;
    if (flags & kFlagSilenced)
        stream >> silenceEnd;
    if (flags & kFlagBanned)
        stream >> banEnd;
    stream >> areaId;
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
