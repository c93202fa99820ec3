/*
 * Reads a clan's record and works out what its features and perks give. The feature tables and the
 * title names share one index, so a feature's kind, highest level and name must stand at the same
 * position in each. ClanData::Read takes the parts in stream order and ends with the perks, from
 * which it computes the bonus.
 */
#include "lobby/ClanData.h"

#include "core/util/FileTime.h"
#include "core/util/file/StreamOperators.h"
#include "gui/LanguageResources.h"

namespace {

constexpr std::array<int32_t, ClanFeatures::kCount> kFeatureKinds
    = { 1, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 0, 0 };
constexpr std::array<int32_t, ClanFeatures::kCount> kFeatureMaxLevels
    = { 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 1, 1, 1, 10, 10, 10, 14 };
constexpr int32_t kBaseMembers = 10;
constexpr int16_t kTeleportCost = 6;
constexpr int16_t kVampirismBaseCost = 10;
constexpr size_t kDateCreated = 0;
constexpr size_t kDateMembersChanged = 2;

}

void ClanFeatures::Read(BaseFile& stream)
{
    for (Entry& entry : entries)
        stream >> entry.cap >> entry.level;
}

// An index outside the table gives 0 here and -1 in GetKind, since 0 is a real kind.
int32_t ClanFeatures::GetMaxLevel(size_t index)
{
    return index < kCount ? kFeatureMaxLevels[index] : 0;
}

int32_t ClanFeatures::GetKind(size_t index)
{
    return index < kCount ? kFeatureKinds[index] : -1;
}

int16_t ClanFeatures::GetBonus(size_t index) const
{
    const int8_t level = GetLevel(index);
    if (level <= 0)
        return 0;
    if (index == kTeleport)
        return kTeleportCost;
    if (index == kVampirism)
        return static_cast<int16_t>(kVampirismBaseCost - level);
    return 0;
}

// Appends in index order without clearing the list, so the caller decides whether to start empty.
// Kind 1, for example, can add 0, 3, 4, 15 and 17, each if its level is not 0.
void ClanFeatures::CollectActive(int32_t kind, std::vector<int16_t>& list) const
{
    for (size_t index = 0; index < kCount; ++index) {
        if (entries[index].level != 0 && kFeatureKinds[index] == kind)
            list.push_back(static_cast<int16_t>(index));
    }
}

std::string ClanFeatures::FormatTitle(size_t index, bool highlighted)
{
    // The order is that of the kind and level tables; moving a name would give a feature another
    // one's title.
    static constexpr std::array<const char*, kCount> kNames { "b_lockout", "b_reshuffle", "b_intolerance",
        "b_bleeding", "b_enclave", "b_satellite", "b_teleport", "b_concentration", "b_stunrecovery",
        "b_blindrecovery", "b_poisonrecovery", "b_vampirism", "b_retaliation", "b_gainaction", "b_gainmovement",
        "b_armadillo", "b_marauder", "b_nakedtruth", "b_nobility", "b_extramembers" };
    if (index >= kCount)
        return "";
    const std::string title = LanguageResources::Instance()->GetText(std::string("ClanFeatures.") + kNames[index]);
    return highlighted ? "#[@1]#[*0]#{!0xFF00FFFF}" + title : title;
}

ClanData::ClanData(uint16_t clanId, int64_t leader, const std::string& clanName)
    : id(clanId)
    , leaderId(leader)
    , flag(1)
    , name(clanName)
{
    // One reading of the clock serves both dates, so a new clan starts with them equal.
    const int64_t now = GetFileTimeNow(true);
    dates[kDateCreated] = now;
    dates[kDateMembersChanged] = now;
}

bool ClanData::Read(BaseFile& stream)
{
    bool shortForm = false;
    stream >> shortForm >> id >> flag >> name;
    for (uint16_t& stat : stats)
        stream >> stat;
    for (uint32_t& value : weekly)
        stream >> value;
    for (int64_t& date : dates)
        stream >> date;
    features.Read(stream);
    // The short form carries no leader, description or medals, and those members keep what they
    // held before.
    if (!shortForm) {
        stream >> leaderId >> description;
        medals = MakeCounted<ClanMedalList>();
        medals->Read(stream);
    }
    // Stops before the perks when the stream has run out, so the earlier statManager and bonus
    // stay.
    if (stream.HasOverrun())
        return false;
    auto perks = MakeCounted<StatManager>(StatManager::kOwnerClan);
    const bool perksRead = perks->Read(stream);
    statManager = perks;
    statManager->ComputeBonus(bonus, StatManager::kAnyLevel);
    return perksRead && !stream.HasOverrun();
}

int32_t ClanData::GetMaxMembers() const
{
    // With 5 bought places and a cap of 4 the limit is 5 + 4 + 10 = 19; the feature's cap counts
    // here, not its level.
    return stats[kStatBoughtMembers] + features.entries[ClanFeatures::kExtraMembers].cap + kBaseMembers;
}
