/*
 * Builds the markup texts that describe perks, their bonuses and their unmet requirements.
 * BuildStatBonusText turns a StatBonus into lines, and the other builders pass it either a perk's
 * bonus or a StatBonus filled with missing requirements. BuildPerkText then joins title,
 * description, bonus and requirements, leaving out the heading of an empty section.
 */
#include "rules/StatTexts.h"

#include "gui/LanguageResources.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatManager.h"

namespace {

constexpr const char* kPositiveColour = "#{!0xFF22FF22}";
constexpr const char* kNegativeColour = "#{!0xFFFF2200}";
constexpr const char* kColourEnd = "#{!}";
// The line break leads, so a line can go at either end of the text without a separator.
constexpr const char* kLineStart = "\n   ";
constexpr const char* kSeparator = ": ";
constexpr const char* kGradeSeparator = " x ";
constexpr const char* kBonusHeading = "\n#{!0xFF33FFFF}";
constexpr const char* kRequiredHeading = "\n#{!0xFFFF4422}";
constexpr const char* kTitleColour = "#{!0xFFFFFF22}";
constexpr const char* kWhite = "\n#{!0xFFFFFFFF}";
constexpr float kStatTextsPercentScale = 100.0f;

// 5 with "%" gives "5%" uncoloured and a green "+5%" coloured; the plus sign comes with the
// colour.
std::string ValueText(int32_t value, const char* suffix, bool coloured)
{
    std::string text = std::to_string(value) + suffix;
    if (!coloured)
        return text;
    // The brackets build a std::string first; two plain character pointers cannot be added.
    if (value >= 1)
        return kPositiveColour + ("+" + text) + kColourEnd;
    return kNegativeColour + text + kColourEnd;
}

// Positive lines go in front of the text, negative ones at its end.
void PlaceLine(std::string& text, int32_t value, const std::string& line)
{
    // Inserting in front reverses the order: of two positive stats, the one with the higher index
    // ends up first.
    if (value >= 1)
        text.insert(0, line);
    else
        text += line;
}

}

std::string BuildStatBonusText(const StatBonus& bonus, bool coloured, bool withSkills)
{
    std::string text;
    for (int32_t i = 0; i < kStatCount; ++i) {
        if (bonus.stats[i] == 0.0f)
            continue;
        const bool percent = i >= kFirstPercentStat;
        // A fraction is scaled before rounding, so 0.25 gives 25, where GetStat would give 0.
        const int32_t value = percent ? RoundStatValue(bonus.stats[i] * kStatTextsPercentScale) : bonus.GetStat(i);
        // Tested again after rounding: 0.004 is not zero but comes to 0 percent.
        if (value == 0)
            continue;
        PlaceLine(text, value,
            kLineStart + Text(std::string("Stat.") + StatNames[i]) + kSeparator
                + ValueText(value, percent ? "%" : "", coloured));
    }
    if (!withSkills)
        return text;
    for (int32_t k = 0; k < kSkillCount; ++k) {
        const int32_t value = bonus.skills[k];
        if (value == 0)
            continue;
        PlaceLine(text, value,
            std::string(kLineStart) + "#{s_" + SkillNames[k] + "} " + Text(std::string("Stat.skill_") + SkillNames[k])
                + kSeparator + ValueText(value, "", coloured));
    }
    return text;
}

std::string BuildPerkBonusText(int32_t ownerKind, int16_t id)
{
    IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(ownerKind, id);
    if (!perk)
        return std::string();
    return BuildStatBonusText(perk->bonus, true, perk->unlockskill.empty());
}

// Lists what still stands between the owner and the perk: free point, level, required perks, then
// stats and skills. An empty result means nothing is missing.
std::string StatManager::BuildMissingRequirementsText(int16_t id, int32_t level, bool freePoint) const
{
    IntrusivePtr<PercProto> perk = FindPerk(id);
    if (!perk)
        return std::string();
    std::string text;
    // Implants do not need a free point.
    if (!perk->implantant && !freePoint)
        text += kLineStart + Text("Stat.freefeaturescore");
    if (level < perk->required_level)
        text += kLineStart + Text("Stat.level") + " " + std::to_string(perk->required_level);
    for (int16_t required : perk->required_perc) {
        if (HasPerk(required))
            continue;
        IntrusivePtr<PercProto> requiredPerk = FindPerk(required);
        // A required id that is unknown still gets its line, with an empty title and no grade.
        std::string title = requiredPerk ? requiredPerk->GetTitle() : std::string();
        const int32_t grade = GetPerkGrade(required);
        if (grade > 1)
            title += kGradeSeparator + std::to_string(grade);
        text += kLineStart + Text("Stat.feature") + " " + title;
    }
    // Each unmet stat or skill shows the value required, not the shortfall.
    StatBonus unmet;
    // Holds the current totals first; the loops then overwrite them with the required value or 0,
    // and zeros print no line. Needing 50 with 30 gives 50, with 60 gives 0.
    ComputeBonus(unmet, level);
    for (int32_t i = 0; i < kStatCount; ++i)
        unmet.stats[i] = perk->required_stats[i] > unmet.stats[i] ? perk->required_stats[i] : 0.0f;
    for (int32_t k = 0; k < kSkillCount; ++k)
        unmet.skills[k] = unmet.skills[k] < perk->required_skills[k] ? perk->required_skills[k] : int16_t { 0 };
    // Uncoloured, so the required values carry no plus sign.
    return text + BuildStatBonusText(unmet, false, true);
}

std::string StatManager::BuildPerkText(int16_t id, int32_t level, bool freePoint, bool withTitle) const
{
    IntrusivePtr<PercProto> perk = FindPerk(id);
    if (!perk)
        return std::string();
    std::string bonus = BuildPerkBonusText(m_ownerKind, id);
    // Tested before the heading goes on, as the heading would make the text non-empty.
    if (!bonus.empty())
        bonus = kBonusHeading + Text("Stat.action") + kWhite + bonus;
    std::string missing = BuildMissingRequirementsText(id, level, freePoint);
    if (!missing.empty())
        missing = kRequiredHeading + Text("Stat.required") + kWhite + missing;
    const std::string title = withTitle ? kTitleColour + perk->GetTitle() + kWhite : std::string();
    return title + perk->GetDescription() + bonus + missing;
}
