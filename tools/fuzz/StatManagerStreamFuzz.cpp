/*
 * Reads the same bytes as two kinds of stat manager, queries each one that accepts them, and traps
 * when writing and reading back changes anything. The check goes from manager to first stream, to
 * a copy, to a second stream: the copy must match in perks and skills, and the two streams must
 * match byte for byte. The queries run before the first write and take the manager as const.
 */
#include "DispatchFuzzSupport.h"

#include "rules/StatManager.h"
#include "rules/StatTexts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t kLevel = 12;

IntrusivePtr<MemoryFile> StatManagerStreamWritten(const StatManager& manager)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    manager.Write(*stream);
    return stream;
}

// Every question the screens ask of a manager that read.
void StatManagerStreamAskEverything(const StatManager& manager)
{
    StatBonus bonus;
    manager.ComputeBonus(bonus, kLevel);
    BuildStatBonusText(bonus, true, true);
    manager.CountPerks();
    manager.CountSkillPoints();
    manager.AllPerksValid(kLevel);
    manager.ValidateSkills(kLevel);
    std::vector<PerkEntry> sorted;
    manager.GetSortedPerks(sorted);
    for (int16_t id : manager.ListLearnablePerks(kLevel))
        manager.BuildPerkText(id, kLevel, false, true);
    StatManager lost(manager.GetOwnerKind());
    for (int16_t id : manager.GetPerks()) {
        // The remainder turns the perk id into a skill index below kSkillCount, so different perks
        // are checked against different skills.
        manager.ValidatePerks(id, static_cast<int32_t>(id % kSkillCount), lost);
        manager.GetPerkGrade(id);
    }
    StatManager removed(manager.GetOwnerKind());
    removed.Assign(manager);
    int32_t counts[6] = {};
    // The last perk is taken away so that the two managers differ in the count below; with no
    // perks rbegin would have no element to give, and the managers are compared as equals.
    if (!manager.GetPerks().empty())
        removed.RemovePerk(*manager.GetPerks().rbegin());
    manager.CountChanges(removed, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
}

}

// The bytes as a unit's and as a clan's stat manager with the data tree's perks; a manager that reads writes
// itself back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    for (int32_t kind : { StatManager::kOwnerUnit, StatManager::kOwnerClan }) {
        IntrusivePtr<MemoryFile> input = MakeCounted<MemoryFile>();
        input->Write(data, static_cast<int32_t>(size));
        input->Seek(0, BaseFile::kSeekBegin);
        StatManager manager(kind);
        // A refusal as a unit does not end the run, since the same bytes may still read as a
        // clan's.
        if (!manager.Read(*input))
            continue;
        StatManagerStreamAskEverything(manager);
        IntrusivePtr<MemoryFile> first = StatManagerStreamWritten(manager);
        first->Seek(0, BaseFile::kSeekBegin);
        StatManager copy(kind);
        if (!copy.Read(*first) || copy.GetPerks() != manager.GetPerks() || copy.skills != manager.skills)
            __builtin_trap();
        // Compared with the first writing and not with the input, which may hold bytes the reader
        // does not use.
        IntrusivePtr<MemoryFile> second = StatManagerStreamWritten(copy);
        if (first->GetSize() != second->GetSize()
            || std::memcmp(first->GetData(), second->GetData(), static_cast<size_t>(first->GetSize())) != 0)
            __builtin_trap();
    }
    return 0;
}
