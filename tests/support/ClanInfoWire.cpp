/*
 * Builds the bytes of a clan message for tests. The part made by ClanDataWire comes first, then a
 * counted list of members and a counted list of relations. Each member is serialised on its own
 * and appended whole, and both public builders share that tail.
 */
#include "support/ClanInfoWire.h"

#include "support/LobbyWire.h"

namespace {

constexpr uint16_t kFlagOutfit = 0x4000;
constexpr int kUnits = 3;
constexpr int kFaceIds = 13;

}

Bytes ClanMemberWire(const ClanMemberSpec& member)
{
    Wire wire;
    // The outfit bit follows lastOnline, so the flags announce the block written below: flags
    // 0x0001 with a time set go out as 0x4001.
    const auto flags = static_cast<uint16_t>(member.flags | (member.lastOnline ? kFlagOutfit : 0));
    wire << WireText(member.nick) << uint8_t { 5 } << int8_t { 0 } << member.clanId;
    // With a clan id of zero no rank is written and the flags come straight after the id.
    if (member.clanId != 0)
        wire << member.rank;
    wire << flags;
    if (member.lastOnline) {
        // No weapons, no armour, no face elements.
        for (int unit = 0; unit < kUnits; ++unit) {
            // Three values and 13 faces for each of 3 units make 48 zeros before the time.
            wire << int16_t { 0 } << int16_t { 0 } << int16_t { 0 };
            for (int face = 0; face < kFaceIds; ++face)
                wire << int16_t { 0 };
        }
        wire << *member.lastOnline;
    }
    wire << member.away << member.state << uint8_t { 0 } << int16_t { -1 };
    return wire.Get();
}

namespace {

Bytes MembersAndRelations(const std::vector<ClanMemberSpec>& members, const std::vector<ClanRelationSpec>& relations)
{
    Wire wire;
    wire << static_cast<uint16_t>(members.size());
    for (const ClanMemberSpec& member : members)
        wire << ClanMemberWire(member);
    wire << static_cast<uint16_t>(relations.size());
    for (const ClanRelationSpec& relation : relations) {
        wire << relation.clanId << relation.relation;
        if (relation.relation == 2 || relation.relation == 4)
            wire << relation.time;
    }
    return wire.Get();
}

}

Bytes ClanInfoWire(uint16_t clanId, const std::vector<ClanMemberSpec>& members, const std::string& name,
    const std::string& description)
{
    return Concat({ ClanDataWire(false, clanId, name, description), MembersAndRelations(members, { { 3, 3 } }) });
}

Bytes ClanInfoWireWithRelations(uint16_t clanId, const std::vector<ClanMemberSpec>& members,
    const std::vector<ClanRelationSpec>& relations)
{
    return Concat({ ClanDataWire(false, clanId, "Wolves", "Howl"), MembersAndRelations(members, relations) });
}
