/*
 * Fills a perk from the children of its XML element and serves its translated texts and icon
 * markup. The constructor presets the requirements, then hands each child's name and text to
 * ReadChild, which compares the name with fixed names first and then with names built from the
 * stat, skill and feature tables. Unknown names are ignored.
 */
#include "rules/PercProto.h"

#include "core/log/LogLine.h"
#include "core/util/TextConversion.h"
#include "gui/LanguageResources.h"

namespace {

constexpr const char* kRequiredPrefix = "required_";
constexpr const char* kRequiredSkillPrefix = "required_skill_";
constexpr const char* kPercProtoSkillPrefix = "skill_";
constexpr const char* kFeaturePrefix = "feature_";

}

PercProto::PercProto(const IntrusivePtr<XMLElement>& element)
{
    // These arrays have no initialisers of their own, so they are filled before the early return;
    // an empty perk then also reads as having no requirements.
    required_stats.fill(kNoRequiredStat);
    required_skills.fill(kNoRequiredSkill);
    if (!element || element->children.empty()) {
        LogLine(LogLevelWarning) << "Invalid or empty Perk found";
        return;
    }
    for (const XMLElement::Child& child : element->children)
        ReadChild(child.first, child.second->text);
}

std::string PercProto::GetTitle() const
{
    return name.empty() ? std::string() : LanguageResources::Instance()->GetText(name);
}

std::string PercProto::GetDescription() const
{
    return description.empty() ? std::string() : LanguageResources::Instance()->GetText(description);
}

std::string PercProto::GetIconMarkup(bool variant) const
{
    if (icon.empty())
        return std::string();
    // An icon "abc" gives "#{abc}", or "#{abc_s}" for the variant.
    return "#{" + icon + (variant ? "_s}" : "}");
}

void PercProto::ReadChild(const std::string& childName, const std::string& text)
{
    if (childName == "id")
        id = StringToShort(text);
    else if (childName == "implantant")
        implantant = StringToInt(text) > 0;
    else if (childName == "name")
        name = text;
    else if (childName == "description")
        description = text;
    else if (childName == "icon")
        icon = text;
    else if (childName == "category")
        category = StringToShort(text);
    else if (childName == "required_perc")
        required_perc.insert(StringToShort(text));
    else if (childName == "required_level")
        required_level = StringToShort(text);
    else if (childName == "unlockskill") {
        // The file names the skill and the perk keeps its index; a name not in SkillNames adds
        // nothing.
        for (int32_t skill = 0; skill < kSkillCount; ++skill) {
            if (text == SkillNames[skill]) {
                unlockskill.push_back(static_cast<int16_t>(skill));
                break;
            }
        }
    }

    // The table position becomes the array index. The bare stat name sets the bonus, and the same
    // name after "required_" sets the requirement; a repeated element overwrites the earlier
    // value.
    for (int32_t stat = 0; stat < kStatCount; ++stat) {
        if (childName == StatNames[stat])
            bonus.stats[stat] = ParseFloat(text);
        else if (childName == kRequiredPrefix + std::string(StatNames[stat]))
            required_stats[stat] = ParseFloat(text);
    }
    for (int32_t skill = 0; skill < kSkillCount; ++skill) {
        if (childName == kPercProtoSkillPrefix + std::string(SkillNames[skill]))
            bonus.skills[skill] = StringToShort(text);
        else if (childName == kRequiredSkillPrefix + std::string(SkillNames[skill]))
            required_skills[skill] = StringToShort(text);
    }
    for (int32_t feature = 0; feature < kPerkFeatureCount; ++feature) {
        if (childName == kFeaturePrefix + std::string(PerkFeatureNames[feature]))
            bonus.features[feature] = StringToByte(text);
    }
}
