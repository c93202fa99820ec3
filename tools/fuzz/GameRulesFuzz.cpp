// The rules preset read from the bytes, then asked for every derived value and every award grade.
#include "core/util/file/memoryfile/MemoryFile.h"
#include "model/lobby/AwardCounters.h"
#include "rules/AwardManager.h"
#include "rules/GameRules.h"
#include "rules/StatBonus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The stage must be the highest level whose counter the value reaches, none below a value of 1.
void CheckStage(const AwardCounters& counters, int32_t kind)
{
    const int32_t value = counters.GetValue(kind);
    const int32_t stage = counters.GetStage(kind);
    if (!IsAwardKind(kind)) {
        // A kind that is no award must give zero for both value and stage. Returning here also
        // keeps such a kind away from GetSetting.
        if (value != 0 || stage != 0)
            std::abort();
        return;
    }
    const AwardSetting& setting = AwardManager::Instance()->GetSetting(kind);
    // The stage indexes the levels below, so its range is checked first. A value under 1 must stay
    // at stage 0.
    if (stage < 0 || stage >= static_cast<int32_t>(AwardSetting::kLevelCount) || (value < 1 && stage != 0))
        std::abort();
    if (stage > 0 && value < setting.levels[static_cast<size_t>(stage)].counter)
        std::abort();
    // No level above the stage may already be reached. With counters of 10 at level 1 and 20 at
    // level 2, a value of 15 passes only as stage 1: stage 0 aborts here because 15 reaches 10,
    // and stage 2 aborts above because 15 is below 20.
    for (size_t level = static_cast<size_t>(stage) + 1; value >= 1 && level < AwardSetting::kLevelCount; ++level) {
        if (value >= setting.levels[level].counter)
            std::abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(data, static_cast<int32_t>(size));
    stream->Seek(0, BaseFile::kSeekBegin);
    GameRules rules { IntrusivePtr<BaseFile>(stream) };

    StatBonus bonus;
    bonus.skills.fill(20);
    LevelEntry sum;
    for (int32_t level : { -1, 0, 1, 2, 50, 100, 101, 40000 }) {
        rules.SumLevelTable(sum, level, true);
        rules.SumLevelTable(sum, level, false);
        for (int32_t skill = -1; skill <= kSkillCount; ++skill)
            rules.GetSkillPercent(skill, level);
    }
    // Both loops start at -1 and include the count itself, so the rules are also asked for indices
    // just outside each end.
    for (int32_t skill = -1; skill <= kSkillCount; ++skill) {
        for (int32_t action = -1; action <= kSkillActionCount; ++action)
            rules.GetSkillActionValue(action, skill, &bonus);
    }
    AwardCounters counters;
    // The loop variable is 32 bits wide because a 16-bit one could never exceed 0xFFFF and end the
    // loop. Steps are 1 up to 64, then 251.
    for (uint32_t counter = 0; counter <= 0xFFFF; counter += counter < 64 ? 1 : 251) {
        counters.counters.fill(static_cast<uint16_t>(counter));
        for (int32_t kind = -1; kind <= static_cast<int32_t>(kAwardKindCount); ++kind)
            CheckStage(counters, kind);
    }
    // The coarse steps end at 65324 (64 + 260 * 251), so the largest 16-bit counter needs its own
    // check.
    counters.counters.fill(0xFFFF);
    for (int32_t kind = 0; kind < static_cast<int32_t>(kAwardKindCount); ++kind)
        CheckStage(counters, kind);
    return 0;
}
