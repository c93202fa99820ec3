/*
 * Fills a blockpost's state from a stream in one of two layouts, picked by battleTime: with a
 * fight set, a clan id and a tag block for each side; otherwise the registered clans and each
 * side's nicks. Read clears the object first, so the half that was not sent is empty and the
 * lookups find nothing in it.
 */
#include "model/lobby/BlockpostInfo.h"

#include "core/util/file/StreamOperators.h"
#include "model/world/LocationManager.h"

#include <algorithm>

void BlockpostInfo::Clear()
{
    battleTime = 0;
    ownerCount = 0;
    ownerClanId = 0;
    registeredClans.clear();
    for (std::set<std::string>& names : sideNames)
        names.clear();
    sideClanIds = {};
    // New blocks, so that Read can fill them without a null check.
    for (IntrusivePtr<PlayerTagBlock>& side : sides)
        side = MakeCounted<PlayerTagBlock>();
}

bool BlockpostInfo::Read(BaseFile& stream)
{
    Clear();
    stream >> areaId >> ownerClanId >> ownerCount >> battleTime;
    if (battleTime != 0) {
        for (size_t side = 0; side < sides.size(); ++side) {
            stream >> sideClanIds[side];
            sides[side]->Read(stream);
        }
    } else {
        uint16_t count = 0;
        stream >> count;
        // A short stream ends the loop early; the count alone could ask for 65535 reads.
        for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
            uint16_t clanId = 0;
            stream >> clanId;
            registeredClans.push_back(clanId);
        }
        for (std::set<std::string>& names : sideNames) {
            uint16_t nameCount = 0;
            stream >> nameCount;
            for (uint16_t index = 0; index < nameCount && !stream.HasOverrun(); ++index) {
                std::string nick;
                stream >> nick;
                names.insert(nick);
            }
        }
    }
    // The id is read unsigned but looked up signed: 65535 asks for area -1.
    area = LocationManager::Instance()->GetArea(static_cast<int16_t>(areaId));
    return !stream.HasOverrun();
}

int32_t BlockpostInfo::FindSide(const std::string& nick) const
{
    for (size_t side = 0; side < sideNames.size(); ++side) {
        if (sideNames[side].contains(nick))
            return static_cast<int32_t>(side);
    }
    return -1;
}

bool BlockpostInfo::HasId(uint16_t clanId) const
{
    return std::find(registeredClans.begin(), registeredClans.end(), clanId) != registeredClans.end();
}
