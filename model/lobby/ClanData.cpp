/*
 * Keeps the rules and texts of the clan features and reads a clan's record from a stream. Fixed
 * facts about a feature come from constant tables, while its level and cap come from the entries
 * the stream fills. A positive level is a real level; a negative one is a state that the
 * formatting methods turn into an overlay or a message. ClanData::Read takes the fields in wire
 * order and works out the stat bonus last, from the stat manager it has just read.
 */
#include "model/lobby/ClanData.h"

#include "core/util/FileTime.h"
#include "core/util/file/StreamOperators.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"

#include <algorithm>

namespace {

// The rows of all four tables stand in feature index order. An initializer that is too short is
// filled up with zeros without an error, so a new feature needs its own value in each table.
constexpr std::array<int32_t, ClanFeatures::kCount> kFeatureKinds
    = { 1, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 0, 0 };
constexpr std::array<int32_t, ClanFeatures::kCount> kFeatureMaxLevels
    = { 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 1, 1, 1, 10, 10, 10, 14 };
constexpr std::array<int32_t, ClanFeatures::kCount> kFeatureRequiredUnits
    = { 0, 0, 0, 0, 0, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 0, 1, 0, 0, 0 };

// The effect text of a level L: prefix, then factor x L + offset, then suffix; no text for a factor of 0.
struct EffectForm {
    const char* prefix;
    int32_t factor;
    int32_t offset;
    const char* suffix;
};
constexpr std::array<EffectForm, ClanFeatures::kCount> kEffectForms = { {
    { "", 0, 0, "" },
    { "", 0, 0, "" },
    { "+", 1, 0, "" },
    { "-", 5, 0, "%" },
    { "-", 3, 0, "%" },
    { "", 0, 0, "" }, // satellite: an area, below
    { "", 0, 0, "" },
    { "", 5, 50, "%" },
    { "-", 8, 0, "%" },
    { "-", 10, 0, "%" },
    { "-", 10, 0, "%" },
    { "", 0, 0, "" },
    { "-", 10, 0, "%" },
    { "", 0, 0, "" },
    { "", 0, 0, "" },
    { "", 0, 0, "" },
    { "", 10, 0, "%" },
    { "+", 10, 0, "%" },
    { "-", 2, 0, "%" },
    { "+", 1, 0, "" },
} };

constexpr int8_t kLevelReadyToApply = -1;
// ClanFeatures::kLevelUnusable has the same value in a battle's copy, so the number alone does not
// tell the two states apart.
constexpr int8_t kLevelToDiscard = -2;
constexpr const char* kHighlightedTitle = "#[@1]#[*0]#{!0xFF00FFFF}";
constexpr const char* kEffectLine = "\n#[*0]#[@2]#{!0xFFFFFF00!0xFFFFFF00!0xFFFFFFFF!0xFFFFFFFF}";
constexpr int32_t kBaseMembers = 10;
constexpr int32_t kEnlargePriceStep = 10000;
constexpr int16_t kTeleportCost = 6;
constexpr int16_t kVampirismBaseCost = 10;
constexpr size_t kDateCreated = 0;
constexpr size_t kDateMembersChanged = 2;

std::string FeatureText(const std::string& key, std::initializer_list<FormatArgument> arguments)
{
    return FormatText(LanguageResources::Instance()->GetText("ClanFeatures." + key), arguments);
}

}

void ClanFeatures::Read(BaseFile& stream)
{
    for (Entry& entry : entries)
        stream >> entry.cap >> entry.level;
}

int32_t ClanFeatures::GetMaxLevel(size_t index)
{
    return index < kCount ? kFeatureMaxLevels[index] : 0;
}

int32_t ClanFeatures::GetKind(size_t index)
{
    return index < kCount ? kFeatureKinds[index] : -1;
}

// Teleport costs 6 at whatever level is owned, vampirism 10 minus the level: 7 at level 3 and 0 at
// level 10. The negative states give 0, like a feature that is not owned.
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

void ClanFeatures::CollectActive(int32_t kind, std::vector<int16_t>& list) const
{
    for (size_t index = 0; index < kCount; ++index) {
        // Testing for not 0 lets the states -1 and -2 through along with the owned levels, so a
        // listed feature need not be usable.
        if (entries[index].level != 0 && kFeatureKinds[index] == kind)
            list.push_back(static_cast<int16_t>(index));
    }
}

int32_t ClanFeatures::GetRequiredUnits(size_t index)
{
    return index < kCount ? kFeatureRequiredUnits[index] : 0;
}

bool ClanFeatures::CanRaiseAny(int32_t limit) const
{
    // Extra members is the last index, so ending here leaves out just that feature. Level 3 with
    // cap 5, maximum 10 and limit 4 counts, since 3 is below 4; with limit 3 it does not.
    for (size_t index = 0; index < kExtraMembers; ++index) {
        const Entry& entry = entries[index];
        if (entry.level < std::min({ int32_t { entry.cap }, kFeatureMaxLevels[index], limit }))
            return true;
    }
    return false;
}

int32_t ClanFeatures::FindByName(const std::string& name)
{
    return FindClanBonus(name);
}

std::string ClanFeatures::FormatIcon(size_t index, bool large)
{
    if (index >= kCount)
        return "";
    return std::string("#{") + ClanBonusNames[index] + (large ? "}" : "_s}");
}

std::string ClanFeatures::FormatButton(size_t index, bool large) const
{
    if (index >= kCount)
        return "";
    const std::string tab = large ? "#{<-48}" : "#{<-32}";
    const int8_t level = entries[index].level;
    // Discard is tested first, so it wins over the passive kind. A passive feature gets the apply
    // overlay at every other level, 0 included.
    if (level == kLevelToDiscard)
        return FormatIcon(index, large) + tab + "#{btn_discard}";
    if (level == kLevelReadyToApply || kFeatureKinds[index] == kKindPassive)
        return FormatIcon(index, large) + tab + "#{btn_apply}";
    return FormatIcon(index, large);
}

std::string ClanFeatures::FormatEffect(size_t index) const
{
    const int32_t level = GetLevel(index);
    if (level <= 0)
        return "";
    if (index == kSatellite) {
        // The side grows every second level, rounded up: levels 1 and 2 give 1x1, level 3 gives
        // 2x2 and level 10 gives 5x5.
        const std::string side = std::to_string((level + 1) / 2);
        return side + "x" + side;
    }
    const EffectForm& form = kEffectForms[index];
    if (form.factor == 0)
        return "";
    return form.prefix + std::to_string(form.factor * level + form.offset) + form.suffix;
}

std::string ClanFeatures::FormatHint(size_t index) const
{
    if (index >= kCount)
        return "";
    const Entry& entry = entries[index];
    std::string hint = "#[*0]" + FormatIcon(index, true) + "\n#[*0]" + FormatTitle(index, true);
    if (entry.level > 0 && kFeatureMaxLevels[index] > 1)
        hint += "\n" + FeatureText("clanbonuslevel", { int32_t { entry.level }, int32_t { entry.cap } });
    if (const int16_t cost = GetBonus(index); cost > 0)
        hint += "\n" + FeatureText("clanbonusap", { int32_t { cost } });
    hint += "\n" + FeatureText(std::string("hint_") + ClanBonusNames[index], {});
    if (const std::string effect = FormatEffect(index); !effect.empty())
        hint += kEffectLine + effect;
    // A pending state takes the place of the kind's message; a battle feature without such a state
    // gets no closing line.
    if (entry.level == kLevelToDiscard)
        hint += "\n" + FeatureText("clanbonusmsg2", {});
    else if (entry.level == kLevelReadyToApply)
        hint += "\n" + FeatureText("clanbonusmsg1", {});
    else if (kFeatureKinds[index] == kKindClanWide || kFeatureKinds[index] == kKindPassive)
        hint += "\n" + FeatureText("clanbonusmsg4", {});
    return hint;
}

std::string ClanFeatures::FormatTitle(size_t index, bool highlighted)
{
    if (index >= kCount)
        return "";
    const std::string title = FeatureText(ClanBonusNames[index], {});
    return highlighted ? kHighlightedTitle + title : title;
}

ClanData::ClanData(uint16_t clanId, int64_t leader, const std::string& clanName)
    : id(clanId)
    , leaderId(leader)
    , flag(1)
    , name(clanName)
{
    const int64_t now = GetFileTimeNow(true);
    dates[kDateCreated] = now;
    dates[kDateMembersChanged] = now;
}

// Values go straight into the members, so a false result leaves the record partly overwritten.
// ClanDataStorage::Read drops such a record.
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
    if (!shortForm) {
        stream >> leaderId >> description;
        // A new list is made instead of refilling the old one, so other holders of the old pointer
        // keep what they had.
        medals = MakeCounted<ClanMedalList>();
        if (!medals->Read(stream))
            return false;
    }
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
    // The cap counts here, not the level: 2 bought places and a cap of 3 give 2 + 3 + 10 = 15.
    return stats[kStatBoughtMembers] + features.entries[ClanFeatures::kExtraMembers].cap + kBaseMembers;
}

int32_t ClanData::GetEnlargePrice() const
{
    // The price is 20000 with nothing bought and rises by 10000 a place, so 3 bought places make
    // it 50000.
    return (stats[kStatBoughtMembers] + 2) * kEnlargePriceStep;
}

void ClanData::SetDate(size_t index, int64_t value)
{
    if (index >= kDateCount || dates[index] == value)
        return;
    dates[index] = value;
    changed = true;
}
