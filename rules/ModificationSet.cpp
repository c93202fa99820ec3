/*
 * Turns an item's modification ids into levels, words and a translated name, and streams them.
 * Each id is an index into one constant table, which GetWord and GetLevelOf read with a bounds
 * check; GetLevel and GetNameText build their results from those two. Read and Write pass the raw
 * ids in array order, so the table's order gives stored ids their meaning.
 */
#include "rules/ModificationSet.h"

#include "core/util/file/StreamOperators.h"
#include "gui/LanguageResources.h"

namespace {

struct ModificationEntry {
    const char* word;
    int16_t level;
};

// The position of an entry is its id, so new words belong at the end together with a higher
// kLastId. One entry too few still compiles and leaves a null word at the end.
constexpr std::array<ModificationEntry, ModificationSet::kLastId + 1> kModifications = { {
    { "", 0 },
    { "durable", 1 },
    { "ageless", 2 },
    { "accurate", 1 },
    { "sureshot", 5 },
    { "dangerous", 2 },
    { "deadly", 4 },
    { "lightened", 1 },
    { "weightless", 2 },
    { "cleaving", 1 },
    { "critical", 1 },
    { "stacked", 1 },
    { "sinister", 5 },
    { "blessed", 3 },
    { "holy", 3 },
    { "sacred", 4 },
    { "godly", 5 },
    { "personal", 5 },
    { "flashing", 3 },
    { "stunning", 4 },
    { "accessible", 1 },
    { "forgiving", 2 },
    { "casual", 3 },
    { "legendary", 5 },
    { "dazzling", 4 },
    { "stoned", 5 },
    { "poisoned", 3 },
    { "noxious", 4 },
    { "hardened", 3 },
    { "solid", 4 },
    { "stoneskin", 5 },
    { "eagle", 2 },
    { "sunset", 3 },
    { "sunrise", 4 },
    { "snake", 1 },
    { "spider", 2 },
    { "scorpion", 3 },
    { "unrestrained", 3 },
    { "free", 4 },
    { "unstoppable", 5 },
    { "lucky", 1 },
    { "ironwill", 3 },
    { "fated", 5 },
    { "bronze", 1 },
    { "copper", 2 },
    { "silver", 3 },
    { "golden", 4 },
    { "platinum", 5 },
    { "piercing", 1 },
    { "corrosive", 2 },
    { "weakening", 2 },
    { "paralyzing", 4 },
    { "disarming", 5 },
    { "epic", 4 },
    { "healthy", 1 },
    { "recovering", 2 },
    { "regenerating", 3 },
} };

constexpr const char* kKeyPrefix = "stuff.modification_";
constexpr const char* kSuffixKey = "stuff.modification_suffix";

}

const char* ModificationSet::GetWord(uint8_t id)
{
    return id <= kLastId ? kModifications[id].word : "";
}

int16_t ModificationSet::GetLevelOf(uint8_t id)
{
    return id <= kLastId ? kModifications[id].level : 0;
}

int16_t ModificationSet::GetLevel() const
{
    // Ids 1, 6 and 0 give 1 + 4 + 0 = 5; an id held twice counts twice.
    int16_t level = 0;
    for (uint8_t id : ids)
        level = static_cast<int16_t>(level + GetLevelOf(id));
    return level;
}

std::string ModificationSet::GetNameText() const
{
    std::string text;
    LanguageResources* language = LanguageResources::Instance();
    for (uint8_t id : ids) {
        // Id 1 asks for the key "stuff.modification_durable"; empty places and unknown ids add
        // neither a word nor a space.
        if (id != 0 && id <= kLastId)
            text += language->GetText(std::string(kKeyPrefix) + GetWord(id)) + " ";
    }
    if (!text.empty())
        text += language->GetText(kSuffixKey);
    return text;
}

void ModificationSet::Read(BaseFile& stream)
{
    for (uint8_t& id : ids)
        stream >> id;
}

void ModificationSet::Write(BaseFile& stream) const
{
    for (uint8_t id : ids)
        stream << id;
}
