/*
 * Drives the battle controller's damage handling on a small prepared battle and checks what it
 * shows, how long it holds the replay and what it writes into the units. An event probe collects
 * the damage and death events into one list. HoldOf empties that list, makes the call and turns
 * the resulting hold into a number, so a test reads the list straight after it. Conditions are
 * built with fixed action points, which leaves hit points, shock and blindness as the values that
 * vary.
 */
#include "ActionBattle.h"

#include "support/DataItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using DamageCalls = std::vector<std::pair<std::string, std::vector<int64_t>>>;

// The id the vest gets in both the container and the armour slot, which is how the slot refers to
// the item.
constexpr int64_t kDamageVest = 131;
// An id that belongs to neither a unit nor a map item of this battle, so OnDamage has to answer
// false for it.
constexpr int64_t kDamageStranger = 9876;

class Damage : public ActionBattle {
protected:
    Damage()
    {
        // The probe passes on more operations than these tests care about. Keeping those that
        // begin with "Damage", plus the death, lets the tests compare whole lists exactly without
        // unrelated events breaking them.
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>& arguments) {
            if (operation.rfind("Damage", 0) == 0 || operation == "UnitDeath")
                shown.emplace_back(operation, arguments);
        });
        Advance(1000);
        Reset(0, 0);
    }

    // The probe captures this fixture, so it has to be detached before the list it writes to is
    // destroyed.
    ~Damage() override { battle->SetEventProbe(nullptr); }

    static UnitStatusBlock Condition(int16_t hp, float shock = 0, float blindness = 0)
    {
        UnitStatusBlock condition;
        condition.hp = hp;
        condition.commonAp = 7;
        condition.moveAp = 2;
        condition.shock = shock;
        condition.blindness = blindness;
        return condition;
    }

    // The hold the call set from now; -1 when it left the hold alone.
    int64_t HoldOf(int64_t id, const UnitStatusBlock& condition, int32_t flags, int8_t source, int8_t wear = 0,
        bool known = true)
    {
        // Emptying the list first means that what a test finds in it afterwards comes from this
        // one call or from later ones, not from earlier damage.
        shown.clear();
        // Clears what an earlier call left. The value read back next is the baseline, and a hold
        // equal to it afterwards counts as untouched and gives -1.
        battle->HoldReplay(-1);
        const int64_t before = battle->GetHoldUntil();
        EXPECT_EQ(battle->OnDamage(id, condition, flags, source, wear), known);
        return battle->GetHoldUntil() == before ? -1 : battle->GetHoldUntil() - GameNow();
    }

    DamageCalls shown;
};

TEST_F(Damage, ShowsTheLabelsOfEachChangeInTurnAndHoldsTheReplay)
{
    // One seen cell, (5, 2), on an otherwise unseen map. The two silenced shots differ just in the
    // shooter's cell, and the arrow appears for the seen one alone.
    battle->visibility = MakeCounted<Matrix<int32_t>>(12, 12);
    battle->visibility->At(5, 2) = 1;
    // A label's first argument is its delay: three recoveries take 0, 300 and 600, which puts the
    // scratch at 900, while the broken armour follows the poison at 100. The second argument is
    // the size of the change, so 40 to 15 hit points gives 25 and shock from 0.10 to 0.25 gives
    // 15. A shock of 1e30 is limited to the largest 32-bit number, and a blindness that is not a
    // number shows no label.
    const struct {
        const char* name;
        UnitStatusBlock before;
        UnitStatusBlock after;
        int32_t flags;
        int8_t source;
        uint16_t shotFlags;
        CellPoint shooter;
        DamageCalls labels;
        int64_t hold;
    } cases[] = {
        { "critical melee blow", Condition(40), Condition(15), 0x4, 0, 0, { 5, 2 },
            { { "DamageArrow", { 5, 2 } }, { "DamageLabel Message.Critical", { 0, 25, 0 } } }, 200 },
        { "three recoveries, then the scratch", Condition(40), Condition(38), 0x1000 | 0x4000 | 0x10000 | 0x1, 5, 0,
            { 5, 2 },
            { { "DamageArrow", { 5, 2 } }, { "DamageLabel Message.blindrecovery", { 0 } },
                { "DamageLabel Message.gainaction", { 300 } }, { "DamageLabel Message.teleport", { 600 } },
                { "DamageLabel Message.Scratch", { 900, 2, 5 } } },
            200 },
        { "a loss beyond 2000 by no weapon", Condition(40), Condition(-2500), 0, -1, 0, { 5, 2 },
            { { "UnitDeath", { kEnemy } } }, 100 },
        { "shock 0.10 to 0.25", Condition(40, 0.10f), Condition(40, 0.25f), 0, -1, 0, { 5, 2 },
            { { "DamageLabel Message.Shock", { 0, 15 } } }, 200 },
        { "healing", Condition(20), Condition(30), 0, -1, 0, { 5, 2 }, { { "DamageLabel Message.Cure", { 0, 10, -1 } } },
            -1 },
        { "silenced shot from an unseen cell", Condition(40), Condition(30), 0x2, 5, 0x01, { 1, 1 },
            { { "DamageLabel hp", { 0, 10, 5 } } }, 200 },
        { "silenced shot from a seen cell", Condition(40), Condition(30), 0x2, 5, 0x01, { 5, 2 },
            { { "DamageArrow", { 5, 2 } }, { "DamageLabel hp", { 0, 10, 5 } } }, 200 },
        { "a server's shock beyond any percentage", Condition(40, 0), Condition(40, 1e30f), 0, -1, 0, { 5, 2 },
            { { "DamageLabel Message.Shock", { 0, 2147483647 } } }, 200 },
        { "a server's blindness that is not a number", Condition(40), Condition(40, 0, std::nanf("")), 0, -1, 0,
            { 5, 2 }, {}, -1 },
        { "poisoned, broken armour and a shield", Condition(40), Condition(40), 0x8 | 0x40 | 0x100, -1, 0, { 5, 2 },
            { { "DamageLabel Message.Poison", { 0 } }, { "DamageLabel Message.BrokenArmor", { 100 } },
                { "DamageShield /-object/effect/shield-turtle.xml", {} } },
            -1 },
    };
    const IntrusivePtr<GameUnit> enemy = UnitOf(kEnemy);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The condition and the death time are set anew for each case, because one case ends with
        // the unit at -2500 hit points and the next must start with a living one.
        enemy->status = c.before;
        enemy->deathTime = 0;
        battle->lastShot.flags = c.shotFlags;
        battle->lastShot.from = c.shooter;
        EXPECT_EQ(HoldOf(kEnemy, c.after, c.flags, c.source), c.hold);
        EXPECT_EQ(shown, c.labels);
        EXPECT_EQ(enemy->status.hp, c.after.hp);
        EXPECT_EQ(enemy->status.commonAp, 7);
    }
}

TEST_F(Damage, OutsideTheMapNothingShowsButTheConditionIsApplied)
{
    const IntrusivePtr<GameUnit> enemy = UnitOf(kEnemy);
    // A cell off the map suppresses arrow, label and hold, yet the new hit points must still
    // arrive or the unit would differ from what the call reported.
    enemy->cell = CellPoint(-1, -1);
    EXPECT_EQ(HoldOf(kEnemy, Condition(10), 0x4, 0), -1);
    EXPECT_EQ(shown, DamageCalls {});
    EXPECT_EQ(enemy->status.hp, 10);
}

TEST_F(Damage, AnUnknownIdOrAMapItemChangesNoUnit)
{
    EXPECT_EQ(HoldOf(kDamageStranger, Condition(1), 0x2, 5, 0, false), -1);
    EXPECT_EQ(shown, DamageCalls {});
    // A map item takes damage through the same call: four hit points fewer give the label its 4,
    // and the hold is 200 as for a wounded unit.
    EXPECT_EQ(HoldOf(kPost, Condition(static_cast<int16_t>(Item(kPost)->GetHitPoints() - 4)), 0x2, 5), 200);
    EXPECT_EQ(shown, (DamageCalls { { "DamageArrow", { 0, 0 } }, { "DamageLabel hp", { 0, 4, 5 } } }));
    // Both calls must leave the units alone, which all still have their 40 hit points.
    for (const IntrusivePtr<GameUnit>& unit : battle->unitManager->GetUnits())
        EXPECT_EQ(unit->status.hp, 40);
}

TEST_F(Damage, AHitWearsTheArmourAndABrokenOneLeavesTheUnit)
{
    const IntrusivePtr<GameUnit> enemy = UnitOf(kEnemy);
    IntrusivePtr<Stuff> vest = MakeItem(kDamageVest, kVestProto);
    ASSERT_TRUE(vest->Wears());
    // With a wear of 5, a durability of 8 survives one hit as 3 and is used up by the second.
    vest->durability = 8;
    // The vest has to be in the container and named by the slot. When it breaks, both places must
    // let go of it, or the slot would point at an item that is gone.
    enemy->container->AddStuff(vest);
    enemy->unit->equipSlots[Unit::kSlotArmor] = kDamageVest;
    // No wear without a weapon, nor for a scratch.
    HoldOf(kEnemy, Condition(35), 0x2, -1, 5);
    HoldOf(kEnemy, Condition(30), 0x1, 5, 5);
    EXPECT_EQ(vest->durability, 8);
    HoldOf(kEnemy, Condition(25), 0x2, 5, 5);
    EXPECT_EQ(vest->durability, 3);
    HoldOf(kEnemy, Condition(20), 0x4, 5, 5);
    EXPECT_EQ(enemy->container->FindById(kDamageVest), nullptr);
    EXPECT_EQ(enemy->unit->equipSlots[Unit::kSlotArmor], 0);
}

TEST_F(Damage, TheFallOfTheSelectedOwnUnitClearsTheSelectionAndThePopupsAndHoldsForTheDeath)
{
    // An action mode other than 0 is set first, so that the 0 expected after the death proves a
    // reset.
    battle->SetActionMode(2, 0);
    EXPECT_EQ(HoldOf(kActor, Condition(0), 0x2, 5), 100);
    EXPECT_EQ(shown.back(), (std::pair<std::string, std::vector<int64_t>> { "UnitDeath", { kActor } }));
    EXPECT_EQ(battle->selectedUnitId, 0);
    EXPECT_EQ(battle->actionMode, 0);
    EXPECT_FALSE(UnitOf(kActor)->IsInPlay());
    // Once dead, the unit is no longer a target and dies no second time.
    EXPECT_EQ(HoldOf(kActor, Condition(-5), 0x2, 5, 0, false), -1);
    // HoldOf has emptied the list, so an empty list here means that neither the repeated damage
    // nor the processing of deaths announced the unit again.
    battle->ProcessDeaths();
    EXPECT_EQ(shown, DamageCalls {});
}

} // namespace
