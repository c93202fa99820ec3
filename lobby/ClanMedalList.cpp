/*
 * Writes and reads a clan's medals as a 16-bit count followed by the entries. Both directions must
 * keep the same field order.
 */
#include "lobby/ClanMedalList.h"

#include "core/util/file/StreamOperators.h"
#include "lobby/SessionState.h"

#include <algorithm>

namespace {

constexpr size_t kMaxCount = 0xFFFF;

}

void ClanMedal::Write(BaseFile& stream) const
{
    stream << medalId << protoId << position << awardTime;
}

void ClanMedalList::Write(BaseFile& stream) const
{
    // Capped at 65535 so that the count written matches the number of entries that follow; a
    // larger size would wrap in 16 bits.
    const size_t count = std::min<size_t>(medals.size(), kMaxCount);
    stream << static_cast<uint16_t>(count);
    for (size_t index = 0; index < count; ++index)
        medals[index].Write(stream);
}

bool ClanMedal::Read(BaseFile& stream)
{
    stream >> medalId >> protoId >> position >> awardTime;
    return !stream.HasOverrun();
}

bool ClanMedalList::Read(BaseFile& stream)
{
    medals.clear();
    uint16_t count = 0;
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        ClanMedal medal;
        medal.Read(stream);
        // The conversion to local time happens here, so ClanMedal::Read on its own leaves the time
        // as sent.
        medal.awardTime = SessionState::Instance()->ToLocalTime(medal.awardTime);
        medals.push_back(medal);
    }
    return !stream.HasOverrun();
}
