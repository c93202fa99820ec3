/*
 * Keeps a set of perk ids and an array of skill points, and answers what they add up to, which
 * perks can be learnt and what falls away when one is lost. Ids are resolved through FindPerk with
 * the manager's owner kind, so that kind has to be right before ids are read. ComputeBonus feeds
 * MeetsRequirements, which CanLearnPerk uses; the validity checks, the removal cascade and the
 * list of learnable perks build on that. Removing one perk can lower the totals that others rely
 * on, so removal rescans until nothing fails.
 */
#include "rules/StatManager.h"

#include "core/util/file/StreamOperators.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "rules/GameRules.h"
#include "rules/PrototypeRepository.h"

#include <algorithm>
#include <map>

namespace {

// Indices into StatBonus::stats, in the order of StatNames.
constexpr int32_t kStatHp = 2;
constexpr int32_t kStatMaxStuffWeight = 0;

}

bool ComparePerksByCategory(const IntrusivePtr<PercProto>& left, const IntrusivePtr<PercProto>& right)
{
    if (left->category != right->category)
        return left->category < right->category;
    // The id breaks ties, so distinct perks of one category have a fixed order.
    return left->id < right->id;
}

StatManager::StatManager(int32_t ownerKind)
    : m_ownerKind(ownerKind)
{
    m_perks.insert(0);
}

IntrusivePtr<PercProto> StatManager::FindPerk(int16_t id) const
{
    // Placeholder 0 gives null like an unknown id, so callers need a single null test.
    if (id == 0)
        return nullptr;
    return PrototypeRepository::Instance()->FindPerk(m_ownerKind, id);
}

// Reads into locals first; skills and m_perks change after the last overrun check, so a short
// stream returns false and leaves the manager as it was.
bool StatManager::Read(BaseFile& stream)
{
    std::array<int16_t, kSkillCount> points {};
    for (int16_t& value : points)
        stream >> value;
    uint16_t count = 0;
    stream >> count;
    // The count is tested before it sizes the vector.
    if (stream.HasOverrun())
        return false;
    std::vector<int16_t> ids(count);
    for (int16_t& id : ids)
        stream >> id;
    if (stream.HasOverrun())
        return false;

    skills = points;
    m_perks.clear();
    for (int16_t id : ids) {
        // Ids the repository does not know for this owner kind are dropped without failing the
        // read, and duplicates merge in the set.
        if (id == 0 || FindPerk(id))
            m_perks.insert(id);
    }
    return true;
}

// The layout Read expects: the skills, the number of ids, then the ids in ascending order.
// Placeholder 0 is written and included in the number.
void StatManager::Write(BaseFile& stream) const
{
    for (int16_t value : skills)
        stream << static_cast<uint16_t>(value);
    stream << static_cast<uint16_t>(m_perks.size());
    for (int16_t id : m_perks)
        stream << static_cast<uint16_t>(id);
}

// Copies by writing the other manager to memory and reading it back, so the filtering in Read
// applies here too.
void StatManager::Assign(const StatManager& other)
{
    IntrusivePtr<MemoryFile> file = MakeCounted<MemoryFile>();
    other.Write(*file);
    file->Seek(0, BaseFile::kSeekBegin);
    // Set before Read, which looks the ids up by owner kind; with the old kind it could drop perks
    // that are valid for the new one.
    m_ownerKind = other.m_ownerKind;
    Read(*file);
}

int16_t StatManager::CountPerks() const
{
    int16_t count = 0;
    for (int16_t id : m_perks) {
        IntrusivePtr<PercProto> perk = FindPerk(id);
        // Implants are left out, as are 0 and unknown ids, for which FindPerk gives null.
        if (perk && !perk->implantant)
            ++count;
    }
    return count;
}

int32_t StatManager::CountSkillPoints() const
{
    int32_t sum = 0;
    // A negative value counts as 0: 5, -1 and 3 give 8.
    for (int16_t value : skills)
        sum += std::max<int32_t>(value, 0);
    return sum;
}

// Overwrites out with the perk bonuses plus the distributed skill points; a unit also gets the hp
// and force gains of its level.
void StatManager::ComputeBonus(StatBonus& out, int32_t level) const
{
    out.Clear();
    for (int16_t id : m_perks) {
        if (IntrusivePtr<PercProto> perk = FindPerk(id))
            out.Add(perk->bonus);
    }
    for (int32_t k = 0; k < kSkillCount; ++k)
        out.skills[k] = static_cast<int16_t>(out.skills[k] + skills[k]);
    if (m_ownerKind != kOwnerUnit)
        return;
    LevelEntry gains;
    GameRules::Instance()->SumLevelTable(gains, level, true);
    out.stats[kStatHp] += static_cast<float>(gains.hp);
    out.stats[kStatMaxStuffWeight] += static_cast<float>(gains.force);
}

// The required perks must be owned, and the totals from ComputeBonus must reach the required stats
// and skills. The bonus of a perk already owned is part of the totals it is tested against.
bool StatManager::MeetsRequirements(const PercProto& perk, int32_t level) const
{
    for (int16_t required : perk.required_perc) {
        if (!HasPerk(required))
            return false;
    }
    StatBonus bonus;
    ComputeBonus(bonus, level);
    for (int32_t i = 0; i < kStatCount; ++i) {
        if (bonus.stats[i] < perk.required_stats[i])
            return false;
    }
    for (int32_t k = 0; k < kSkillCount; ++k) {
        if (bonus.skills[k] < perk.required_skills[k])
            return false;
    }
    return true;
}

bool StatManager::CanLearnPerk(int16_t id, int32_t level, bool levelOnly) const
{
    IntrusivePtr<PercProto> perk = FindPerk(id);
    if (!perk || level < perk->required_level)
        return false;
    // With levelOnly, a known perk passes on its level alone.
    return levelOnly || MeetsRequirements(*perk, level);
}

bool StatManager::AllPerksValid(int32_t level) const
{
    for (int16_t id : m_perks) {
        // 0 is skipped because CanLearnPerk returns false for it; an unknown id makes the whole
        // set invalid.
        if (id != 0 && !CanLearnPerk(id, level, false))
            return false;
    }
    return true;
}

bool StatManager::ValidateSkills(int32_t level) const
{
    const GameRules* rules = GameRules::Instance();
    for (int32_t k = 0; k < kSkillCount; ++k) {
        // Points must lie between 0 and the limit the rules give for this skill at this level.
        if (skills[k] < 0 || skills[k] > rules->GetSkillPercent(k, level))
            return false;
    }
    return true;
}

// Walks down from the perk through the first required perk with the same name and counts the
// steps. If C needs B and B needs A, all of one name, C has grade 3 and A grade 1.
int32_t StatManager::GetPerkGrade(int16_t id) const
{
    IntrusivePtr<PercProto> current = FindPerk(id);
    if (!current)
        return 0;
    // Data may hold a cycle of same-named perks: a perk already seen ends the walk.
    std::set<int16_t> visited { id };
    int32_t count = 1;
    while (true) {
        IntrusivePtr<PercProto> lower;
        for (int16_t required : current->required_perc) {
            IntrusivePtr<PercProto> candidate = FindPerk(required);
            if (candidate && candidate->name == current->name) {
                lower = candidate;
                break;
            }
        }
        // Inserting fails for an id already seen. If A and B need each other, the walk from A
        // counts B and stops on returning to A, with grade 2.
        if (!lower || !visited.insert(lower->id).second)
            return count;
        current = lower;
        ++count;
    }
}

// Lists one entry per perk name. The entry keeps the place of the first perk of that name in
// category order, even when a higher grade found later replaces its id.
void StatManager::GetSortedPerks(std::vector<PerkEntry>& out) const
{
    out.clear();
    std::vector<IntrusivePtr<PercProto>> perks;
    for (int16_t id : m_perks) {
        if (IntrusivePtr<PercProto> perk = FindPerk(id))
            perks.push_back(perk);
    }
    std::stable_sort(perks.begin(), perks.end(), ComparePerksByCategory);
    for (const IntrusivePtr<PercProto>& perk : perks) {
        const int32_t grade = GetPerkGrade(perk->id);
        auto same = std::find_if(
            out.begin(), out.end(), [&perk](const PerkEntry& entry) { return entry.name == perk->name; });
        if (same == out.end()) {
            out.push_back({ grade, perk->id, perk->name });
            continue;
        }
        // At equal grades the perk met first stays.
        if (same->grade < grade) {
            same->grade = grade;
            same->id = perk->id;
        }
    }
}

// Gathers the perks not owned, not implants and within the level, then thins out those that share
// a name. The result can therefore hold perks whose other requirements are still unmet.
std::set<int16_t> StatManager::ListLearnablePerks(int32_t level) const
{
    std::set<int16_t> candidates;
    std::set<std::string> names;
    const PrototypeRepository::PerkMap* perks = PrototypeRepository::Instance()->GetPerkMap(m_ownerKind);
    if (!perks)
        return candidates;
    for (const auto& [id, perk] : *perks) {
        if (id == 0 || HasPerk(id) || perk->implantant || !CanLearnPerk(id, level, true))
            continue;
        candidates.insert(id);
        names.insert(perk->name);
    }
    // Runs over the names, not the candidates, because the call erases from candidates.
    for (const std::string& name : names)
        KeepOneCandidatePerName(candidates, name, level);
    return candidates;
}

// If any candidate of the name passes its full requirements, those that pass stay and the failing
// ones go. If none passes, the lowest failing one stays: of grade 2 and a grade 3 that needs it,
// grade 2 is kept.
void StatManager::KeepOneCandidatePerName(std::set<int16_t>& candidates, const std::string& name, int32_t level) const
{
    std::vector<IntrusivePtr<PercProto>> failing;
    bool anyPasses = false;
    for (int16_t id : candidates) {
        // Not null: the ids in candidates have already been found by CanLearnPerk.
        IntrusivePtr<PercProto> perk = FindPerk(id);
        if (perk->name != name)
            continue;
        if (CanLearnPerk(id, level, false))
            anyPasses = true;
        else
            failing.push_back(perk);
    }
    if (anyPasses) {
        for (const IntrusivePtr<PercProto>& perk : failing)
            candidates.erase(perk->id);
        return;
    }
    if (failing.size() <= 1)
        return;
    // The lowest grade not yet reachable: the first that needs no other member of its line.
    auto lowest = std::find_if(failing.begin(), failing.end(), [&failing](const IntrusivePtr<PercProto>& perk) {
        return std::none_of(failing.begin(), failing.end(), [&perk](const IntrusivePtr<PercProto>& other) {
            return perk->required_perc.count(other->id) != 0;
        });
    });
    for (const IntrusivePtr<PercProto>& perk : failing) {
        // When the failing perks all need one another there is no lowest, and the whole name drops
        // out.
        if (lowest == failing.end() || perk != *lowest)
            candidates.erase(perk->id);
    }
}

int16_t StatManager::FindInvalidPerk(int16_t removedId) const
{
    for (int16_t id : m_perks) {
        if (id != 0 && (id == removedId || !CanLearnPerk(id, kAnyLevel, false)))
            return id;
    }
    return 0;
}

// Returns 0 if the perk is not owned. With B needing A and C needing B, removing A returns 3.
int16_t StatManager::RemovePerk(int16_t id)
{
    if (m_perks.erase(id) == 0)
        return 0;
    int16_t count = 1;
    // Scans from the start each time, because a removal can make a perk with a smaller id fail.
    for (int16_t invalid = FindInvalidPerk(); invalid != 0; invalid = FindInvalidPerk()) {
        m_perks.erase(invalid);
        ++count;
    }
    return count;
}

// Plays the loss through on a copy and collects in out what else would go; this manager stays
// unchanged. Out must be a different manager, as it is cleared before the copy is made.
bool StatManager::ValidatePerks(int16_t removedId, int32_t skill, StatManager& out) const
{
    out.skills.fill(0);
    out.m_perks.clear();
    bool result = false;
    StatManager copy(m_ownerKind);
    copy.Assign(*this);
    if (IsSkill(skill) && copy.skills[skill] > 0)
        --copy.skills[skill];

    while (true) {
        const int16_t picked = copy.FindInvalidPerk(removedId);
        if (picked == 0)
            break;
        // The perk the caller asked about is not reported, just what falls with it.
        if (picked != removedId) {
            out.m_perks.insert(picked);
            result = true;
        }
        if (IntrusivePtr<PercProto> perk = copy.FindPerk(picked)) {
            for (int16_t unlocked : perk->unlockskill) {
                if (IsSkill(unlocked) && copy.skills[unlocked] > 0)
                    copy.skills[unlocked] = -1;
            }
        }
        // One perk leaves the copy per pass, which is what ends the loop.
        copy.m_perks.erase(picked);
    }

    for (int32_t k = 0; k < kSkillCount; ++k) {
        if (skills[k] > 0 && copy.skills[k] < 0) {
            // Reports the full points from before the loss: 12 points in a skill that gets locked
            // give 12.
            out.skills[k] = skills[k];
            result = true;
        }
    }
    return result;
}

bool StatManager::CountChanges(const StatManager& other, int32_t& skillsAdded, int32_t& perksAdded,
    int32_t& implantsAdded, int32_t& skillsRemoved, int32_t& perksRemoved, int32_t& implantsRemoved) const
{
    skillsAdded = perksAdded = implantsAdded = skillsRemoved = perksRemoved = implantsRemoved = 0;
    if (!AllPerksValid(kAnyLevel) || !ValidateSkills(kAnyLevel) || !other.AllPerksValid(kAnyLevel)
        || !other.ValidateSkills(kAnyLevel))
        return false;
    // Counts what one set holds and the other lacks, so swapping the arguments turns removed into
    // added.
    auto countMissing = [this](const StatManager& from, const StatManager& in, int32_t& perks, int32_t& implants) {
        for (int16_t id : from.m_perks) {
            if (id == 0 || in.HasPerk(id))
                continue;
            IntrusivePtr<PercProto> perk = FindPerk(id);
            ++(perk && perk->implantant ? implants : perks);
        }
    };
    countMissing(*this, other, perksRemoved, implantsRemoved);
    countMissing(other, *this, perksAdded, implantsAdded);
    // Old points 5 and 3 against new points 2 and 7 give 3 removed and 4 added; the two sums do
    // not cancel out.
    for (int32_t k = 0; k < kSkillCount; ++k) {
        if (other.skills[k] < skills[k])
            skillsRemoved += skills[k] - other.skills[k];
        else
            skillsAdded += other.skills[k] - skills[k];
    }
    return true;
}
