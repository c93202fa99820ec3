// The rules preset read from the bytes, then asked for every derived value.
#include "core/util/file/memoryfile/MemoryFile.h"
#include "rules/GameRules.h"
#include "rules/StatBonus.h"

#include <cstddef>
#include <cstdint>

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
    for (int32_t skill = -1; skill <= kSkillCount; ++skill) {
        for (int32_t action = -1; action <= kSkillActionCount; ++action)
            rules.GetSkillActionValue(action, skill, &bonus);
    }
    return 0;
}
