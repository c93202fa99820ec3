#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "rules/StatBonus.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A perk of a unit or a clan: what it adds to its owner and what the owner needs to learn it.
class PercProto : public Object {
public:
    static constexpr float kNoRequiredStat = -1000.0f;
    static constexpr int16_t kNoRequiredSkill = -100;

    explicit PercProto(const IntrusivePtr<XMLElement>& element);

    // Translations of the name and the description; empty for an empty key.
    std::string GetTitle() const;
    std::string GetDescription() const;
    // The icon markup, of the "_s" variant when asked; empty without an icon.
    std::string GetIconMarkup(bool variant) const;

    std::string name;
    std::string description;
    std::string icon;
    int16_t category { 0 };
    int16_t id { -1 };
    bool implantant { false };
    StatBonus bonus;
    std::vector<int16_t> unlockskill;
    int16_t required_level { 0 };
    std::set<int16_t> required_perc;
    std::array<float, kStatCount> required_stats;
    std::array<int16_t, kSkillCount> required_skills;

private:
    void ReadChild(const std::string& childName, const std::string& text);
};
