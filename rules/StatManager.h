#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "rules/PercProto.h"
#include "rules/StatBonus.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One row of the sorted perk list: the highest owned grade of a perk name.
struct PerkEntry {
    int32_t grade { 0 };
    int16_t id { 0 };
    std::string name;
};

// Orders perks by category, then by id.
bool ComparePerksByCategory(const IntrusivePtr<PercProto>& left, const IntrusivePtr<PercProto>& right);

// The perks a unit or a clan has learnt and the skill points it has distributed.
// Perk id 0 is a placeholder every manager starts with: it is kept, but never looked up, counted or tested.
class StatManager : public Object {
public:
    static constexpr int32_t kOwnerUnit = 0;
    static constexpr int32_t kOwnerClan = 1;
    // A level that every level requirement meets.
    static constexpr int32_t kAnyLevel = 1000;

    explicit StatManager(int32_t ownerKind);

    // False for a short stream; the ids read so far are kept.
    bool Read(BaseFile& stream);
    void Write(BaseFile& stream) const;
    void Assign(const StatManager& other);

    bool HasPerk(int16_t id) const { return m_perks.count(id) != 0; }
    void AddPerk(int16_t id) { m_perks.insert(id); }
    int16_t CountPerks() const;
    int32_t CountSkillPoints() const;

    void ComputeBonus(StatBonus& out, int32_t level) const;
    bool CanLearnPerk(int16_t id, int32_t level, bool levelOnly) const;
    bool AllPerksValid(int32_t level) const;
    bool ValidateSkills(int32_t level) const;
    // The grade of the perk in its chain of same-named perks; 0 for an unknown perk.
    int32_t GetPerkGrade(int16_t id) const;
    void GetSortedPerks(std::vector<PerkEntry>& out) const;
    std::set<int16_t> ListLearnablePerks(int32_t level) const;
    // How many perks went: the perk and those that needed it.
    int16_t RemovePerk(int16_t id);
    // What else would go with the perk (0 for none) or one point of the skill (-1 for none).
    bool ValidatePerks(int16_t removedId, int32_t skill, StatManager& out) const;
    // This manager is the old state, other the new one; false with all counts 0 when either is invalid.
    bool CountChanges(const StatManager& other, int32_t& skillsAdded, int32_t& perksAdded, int32_t& implantsAdded,
        int32_t& skillsRemoved, int32_t& perksRemoved, int32_t& implantsRemoved) const;

    // Texts of the perk screens.
    std::string BuildMissingRequirementsText(int16_t id, int32_t level, bool freePoint) const;
    std::string BuildPerkText(int16_t id, int32_t level, bool freePoint, bool withTitle) const;

    int32_t GetOwnerKind() const { return m_ownerKind; }
    const std::set<int16_t>& GetPerks() const { return m_perks; }

    std::array<int16_t, kSkillCount> skills {};

private:
    IntrusivePtr<PercProto> FindPerk(int16_t id) const;
    bool MeetsRequirements(const PercProto& perk, int32_t level) const;
    // The first owned id, other than 0, that is the removed one or fails its requirements at any level; 0 for none.
    int16_t FindInvalidPerk(int16_t removedId = 0) const;
    void KeepOneCandidatePerName(std::set<int16_t>& candidates, const std::string& name, int32_t level) const;

    int32_t m_ownerKind { kOwnerUnit };
    std::set<int16_t> m_perks;
};
