#pragma once

#include "rules/Stuff.h"

#include <cstdint>
#include <string>

class GameContainer;
struct StatBonus;
struct UnitStatusBlock;

// The tooltip of an item: its coloured name, what is missing to use it and the lines of its kind, in markup.
// The owner's bonus is read only; without one nothing about the owner is shown.
std::string BuildStuffHint(const IntrusivePtr<Stuff>& item, const StatBonus* bonus, const UnitStatusBlock* effects,
    int32_t ownerLevel, const GameContainer* container, bool showRequirements, bool skillPenalty);

// Hint lines of the item's kind; empty for an item of another kind.
std::string BuildArmorHint(const Stuff& item, const StatBonus* bonus);
std::string BuildWeaponHint(
    const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects, const GameContainer* container);
std::string BuildMedkitHint(const Stuff& item, const StatBonus* bonus);
std::string BuildTrapHint(
    const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects, const GameContainer* container);
std::string BuildOpticHint(const Stuff& item, const StatBonus* bonus);
std::string BuildSupplyHint(const Stuff& item, const StatBonus* bonus, const GameContainer* container);
std::string BuildUpgradeHint(
    const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects, const GameContainer* container);
std::string BuildSpecialHint(const Stuff& item);

// The requirement block; empty when everything is met.
std::string GetStuffRequirementError(const IntrusivePtr<Stuff>& item, const StatBonus* bonus, int32_t ownerLevel,
    const GameContainer* container, bool skillPenalty);
