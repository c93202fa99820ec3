/*
 * Tests how a battle unit is read from its wire form, spends action points, gains and loses hit
 * points, walks and finds its equipment, and how a manager looks units up by id, cell, team and
 * owner. The GameUnits fixture prepares the application, the data prototypes and the battle view,
 * so a unit can be given a real VisualUnit. The tests mostly set a unit's fields directly, run one
 * operation, and compare the stored state and, where there is a figure, what it shows. Time comes
 * from a manual clock: advance it first, then execute the application's timer.
 */
#include "battle/view/InstallBattleView.h"
#include "battle/view/VisualUnit.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "model/world/GameUnit.h"
#include "model/world/GameUnitManager.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// These four index a unit's bonus.stats, while kFeatureSwitchWeaponAp below indexes
// bonus.features.
constexpr int32_t kGameUnitStatMaxWeight = 0;
constexpr int32_t kGameUnitStatHp = 2;
constexpr int32_t kStatApCommon = 4;
constexpr int32_t kStatApMove = 5;
constexpr int32_t kFeatureSwitchWeaponAp = 12;

// Seeks to the start so that a read begins at the first byte, wherever filling the stream left its
// position.
IntrusivePtr<MemoryFile> GameUnitRewound(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

IntrusivePtr<GameUnit> GameUnitMakeUnit(int64_t owner, int64_t id, int8_t team, int16_t hp)
{
    auto unit = MakeCounted<GameUnit>();
    unit->unit = MakeCounted<Unit>(owner, id);
    unit->team = team;
    unit->status.hp = hp;
    return unit;
}

// The figure the battle view made for the unit.
const VisualUnit& Figure(const GameUnit& unit)
{
    // The cast is unchecked and the pointer is dereferenced, so the unit needs a visual from
    // CreateVisual or SetPosition first.
    return static_cast<const VisualUnit&>(*unit.visual);
}

// The share of the health bar that is filled.
float ShownHealth(const VisualUnit& figure)
{
    const auto& bars = figure.GetHealthBarNode()->GetChildren()->Nodes();
    // A bar without exactly one child gives -1, which no filled share can equal, so the comparison
    // in the test fails instead of reading a wrong node.
    if (bars.size() != 1)
        return -1;
    auto fill = DynamicPtrCast<SceneNode>(bars.front()->GetChildren()->Nodes().back());
    return fill->GetGeometry().width / VisualUnit::kHealthBarWidth;
}

class GameUnits : public testing::Test {
protected:
    // The members are constructed before this body runs, so the manual clock and the temporary
    // folder already exist when the application and the prototypes are set up.
    GameUnits()
    {
        BaseFile::ShortStringLengths = true;
        Application::Instance();
        UseDataPrototypes(m_folder);
        InstallBattleView();
    }

    ManualClock m_clock;
    TempFolder m_folder;
};

TEST_F(GameUnits, ReadsTheBattleStartFormAndComputesTheBonus)
{
    Unit record(77, 78);
    record.name = "Vex";
    record.stats->skills[4] = 9;
    Wire wire;
    // The order and width of these values are the format under test: 2 + 2 + 2 + 4 + 1 + 1 + 4 + 2
    // + 4 + 1 = 23 bytes, followed by the unit record. The team goes out as the byte 0xFE and
    // comes back as the signed value -2.
    wire << uint16_t { 3 } << int16_t { -2 } << int16_t { 95 } << std::bit_cast<uint32_t>(1.5f) << int8_t { 2 }
         << int8_t { 6 } << std::bit_cast<uint32_t>(0.25f) << int16_t { 4 } << std::bit_cast<uint32_t>(0.5f)
         << uint8_t { 0xFE } << UnitWire(record, true);
    Bytes bytes = wire.Get();

    GameUnit unit;
    unit.unit = MakeCounted<Unit>(1, 1);
    // Holding the old record keeps it alive, so the new one cannot be allocated at the same
    // address and the inequality below means a real replacement.
    IntrusivePtr<Unit> previous = unit.unit;
    ASSERT_TRUE(unit.Read(*GameUnitRewound(bytes)));
    EXPECT_EQ(unit.level, 3);
    EXPECT_EQ(unit.clanId, -2);
    EXPECT_EQ(unit.status.hp, 95);
    EXPECT_EQ(unit.status.moveAp, 2);
    EXPECT_EQ(unit.status.commonAp, 6);
    EXPECT_EQ(unit.status.poison, 4);
    EXPECT_EQ(unit.team, -2);
    ASSERT_NE(unit.unit, previous) << "a new record replaces the old one";
    EXPECT_EQ(unit.unit->unitId, 78);
    // The expected bonus is computed from the record just read with level 3, the level in the wire
    // data, so it also shows that Read passes its own level on.
    StatBonus expected;
    unit.unit->stats->ComputeBonus(expected, 3);
    EXPECT_EQ(unit.bonus.stats, expected.stats);
    EXPECT_EQ(unit.bonus.skills[4], expected.skills[4]);

    // The cuts fall in different places: 1 byte splits the level, 21 bytes leave three of the four
    // bytes of the last float, 40 bytes end inside the unit record, and the last case lacks one
    // final byte.
    for (size_t length : { size_t { 1 }, size_t { 21 }, size_t { 40 }, bytes.size() - 1 }) {
        GameUnit cut;
        EXPECT_FALSE(cut.Read(*GameUnitRewound(Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length)))))
            << length;
    }
}

TEST_F(GameUnits, ActionPointsSpendTheMovePoolOnlyWhenWalking)
{
    GameUnit unit;
    unit.bonus.stats[kStatApCommon] = 9.6f;
    unit.bonus.stats[kStatApMove] = 2.4f;
    unit.bonus.features[kFeatureSwitchWeaponAp] = 2;
    unit.status.moveAp = 1;
    unit.status.commonAp = 3;
    struct PointsCase {
        int32_t which;
        int8_t points;
    };
    // With 1 move point and 3 common points, selector 0 gives the common pool, 1 the move pool and
    // 2 their sum, 4. The selectors 4 and -1 are unknown and give 0.
    const PointsCase points[] = { { 0, 3 }, { 1, 1 }, { 2, 4 }, { 3, 8 }, { 4, 0 }, { -1, 0 } };
    for (const PointsCase& test : points)
        EXPECT_EQ(unit.GetActionPoints(test.which), test.points) << test.which;
    // The index is the action kind, so inserting a value shifts the kinds after it.
    const uint16_t costs[] = { 1, 1, 1, 1, 2, 2, 3, 0 };
    for (int32_t kind = 0; kind < 8; ++kind)
        EXPECT_EQ(unit.GetActionCost(kind), costs[kind]) << kind;

    struct SpendCase {
        int8_t move;
        int8_t common;
        uint16_t cost;
        bool moveFirst;
        int8_t moveAfter;
        int8_t commonAfter;
    };
    // With moveFirst the move pool pays before the common one: a cost of 4 against 2 and 1 takes
    // both and stops at 0, although 1 point stays unpaid. Without it the move pool is left alone,
    // as in the second row, where 5 - 3 leaves 2 common points and the 1 move point stays.
    const SpendCase spends[] = {
        { 2, 5, 1, true, 1, 5 },
        { 1, 5, 3, false, 1, 2 },
        { 2, 1, 4, true, 0, 0 },
        { 0, 2, 5, false, 0, 0 },
    };
    for (const SpendCase& test : spends) {
        unit.status.moveAp = test.move;
        unit.status.commonAp = test.common;
        unit.SpendActionPoints(test.cost, test.moveFirst);
        EXPECT_EQ(unit.status.moveAp, test.moveAfter) << int32_t { test.cost };
        EXPECT_EQ(unit.status.commonAp, test.commonAfter) << int32_t { test.cost };
    }
}

TEST_F(GameUnits, HitPointsStayWithinTheirBoundsAndAZeroStatGivesNoHealth)
{
    GameUnit unit;
    unit.bonus.stats[kGameUnitStatHp] = 119.5f;
    unit.status.hp = 100;
    // 100 - 20000 would be -19900, but the lower bound holds the result at -10000.
    unit.AddHitPoints(-20000);
    EXPECT_EQ(unit.status.hp, -10000);
    unit.status.hp = 100;
    EXPECT_TRUE(unit.NeedsHealing());
    unit.CreateVisual();
    // 100 + 500 is held at 120, the stat of 119.5 taken up to a whole number. The bar is still
    // exactly full although 120 / 119.5 is slightly above 1, so the share is capped as well.
    unit.AddHitPoints(500);
    EXPECT_EQ(unit.status.hp, 120);
    EXPECT_FALSE(unit.NeedsHealing());
    EXPECT_FLOAT_EQ(ShownHealth(Figure(unit)), 1.0f);
    unit.AddHitPoints(-60);
    // The divisor is the unrounded stat, not the cap of 120, so the share is about 0.502 and not
    // 0.5.
    EXPECT_FLOAT_EQ(ShownHealth(Figure(unit)), 60 / 119.5f);
    EXPECT_EQ(Figure(unit).GetEffectsNode()->GetChildren()->Size(), 1u) << "the hit flash";

    // Without a special case, -3 / -5 would give a health of 0.6 and -3 / 0 an infinite one.
    for (float stat : { 0.0f, -5.0f }) {
        unit.bonus.stats[kGameUnitStatHp] = stat;
        unit.status.hp = -3;
        EXPECT_EQ(unit.GetHealthFraction(), 0.0f) << stat;
    }
}

TEST_F(GameUnits, OnlyAnOwnUnitThatWalkedFromAMapCellPaysAStep)
{
    struct Case {
        int32_t relation;
        CellPoint from;
        CellPoint to;
        bool jump;
        int8_t moveAfter;
    };
    // The first row is the one that pays, going from 2 move points to 1. The others each change
    // one condition: no starting cell on the map, no change of cell, a jump, or a unit that is not
    // the player's own.
    const Case cases[] = {
        { GameUnit::kRelationOwn, { 3, 3 }, { 3, 4 }, false, 1 },
        { GameUnit::kRelationOwn, { -1, -1 }, { 3, 4 }, false, 2 },
        { GameUnit::kRelationOwn, { 3, 4 }, { 3, 4 }, false, 2 },
        { GameUnit::kRelationOwn, { 3, 3 }, { 3, 4 }, true, 2 },
        { GameUnit::kRelationAllied, { 3, 3 }, { 3, 4 }, false, 2 },
        { GameUnit::kRelationEnemy, { 3, 3 }, { 3, 4 }, false, 2 },
    };
    for (const Case& test : cases) {
        GameUnit unit;
        unit.relation = test.relation;
        unit.SetPosition(test.from, 2);
        ASSERT_NE(unit.visual, nullptr);
        EXPECT_EQ(Figure(unit).GetCell(), test.from);
        // The points are set after the first placement, so the second SetPosition is the one that
        // can spend them.
        unit.status.moveAp = 2;
        unit.status.commonAp = 5;
        unit.visual->instantMove = test.jump;
        unit.SetPosition(test.to, -1);
        EXPECT_EQ(unit.status.moveAp, test.moveAfter) << test.relation << " " << test.from.x << " " << test.jump;
        EXPECT_EQ(unit.status.commonAp, 5);
        EXPECT_EQ(unit.GetPosition(), test.to);
        // The -1 passed as direction replaces the earlier 2 in the figure's pose and shows there
        // as kNoDirection.
        EXPECT_EQ(Figure(unit).GetFaces().GetPose().direction, kNoDirection);
        // A jump is good for one move: SetPosition leaves the flag cleared, so the next move walks
        // again.
        EXPECT_FALSE(unit.visual->instantMove);
    }
}

TEST_F(GameUnits, WeaponSlotsFallBackToBareHandsAndArmourTakesAnyKind)
{
    GameUnit unit;
    unit.unit = MakeCounted<Unit>(1, 2);
    EXPECT_EQ(unit.GetWeapon(1), nullptr) << "no container";
    EXPECT_FALSE(unit.IsOverloaded());
    unit.container = MakeCounted<GameContainer>(1, 10);
    unit.container->AddStuff(MakeItem(5, kRifleProto));
    unit.container->AddStuff(MakeItem(6, kVestProto));
    // The slots hold item ids counted from 0: the rifle, the vest, the rifle again. Slot 1
    // therefore names an item that is no weapon, which brings up the fallback weapon with id 0,
    // while 0 and 3 are no weapon slots and give null instead of the fallback.
    unit.unit->equipSlots = { 5, 6, 5 };
    EXPECT_EQ(unit.GetArmour()->id, 5) << "whatever its kind";
    EXPECT_EQ(unit.GetWeapon(2)->id, 5);
    IntrusivePtr<Stuff> bare = unit.GetWeapon(1);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->protoId, GameUnit::kFallbackWeaponProto);
    EXPECT_EQ(bare->id, 0);
    EXPECT_EQ(unit.GetWeapon(0), nullptr);
    EXPECT_EQ(unit.GetWeapon(3), nullptr);
    unit.bonus.stats[kGameUnitStatMaxWeight] = 0.0f;
    // With a limit of 0 the unit is overloaded as soon as its items weigh anything, so the
    // expectation follows the weights in the data.
    EXPECT_EQ(unit.IsOverloaded(), unit.container->GetWeight() > 0);
}

// Two notions are kept apart: a unit is in play while its hit points are not below 0, so fallen
// with 0 can still be found as living, but lists and counts take units with more than 0.
TEST_F(GameUnits, LookupsTellUnitsInPlayFromStandingOnes)
{
    IntrusivePtr<GameUnit> fallen = GameUnitMakeUnit(1, 10, 1, 0);
    IntrusivePtr<GameUnit> dead = GameUnitMakeUnit(1, 11, 1, -5);
    IntrusivePtr<GameUnit> ally = GameUnitMakeUnit(1, 12, 1, 40);
    IntrusivePtr<GameUnit> enemy = GameUnitMakeUnit(2, 13, 2, 40);
    fallen->cell = CellPoint(4, 4);
    dead->cell = CellPoint(5, 5);
    // The enemy shares the cell of fallen, which comes first in the manager's list and is the one
    // returned for that cell.
    enemy->cell = CellPoint(4, 4);
    GameUnitManager manager({ fallen, dead, ally, enemy });
    dead->CreateVisual();

    m_clock.AdvanceMilliseconds(1000);
    Application::Instance()->GetTimer()->Execute();
    EXPECT_EQ(manager.FindDeadUnitAt(CellPoint(4, 4)), nullptr) << "in play, even in the clock's first seconds";
    dead->deathTime = Application::Instance()->GetTimer()->GetTime();

    EXPECT_EQ(manager.FindUnit(0), nullptr);
    EXPECT_EQ(manager.FindLivingUnit(0), nullptr);
    EXPECT_EQ(manager.FindLivingUnit(10), fallen) << "hp 0 but in play";
    EXPECT_EQ(manager.FindLivingUnitAt(CellPoint(4, 4)), fallen);
    EXPECT_EQ(manager.FindLivingUnit(11), nullptr);
    EXPECT_EQ(manager.FindUnit(11), dead);
    EXPECT_EQ(manager.FindLivingUnitAt(CellPoint(5, 5)), nullptr);

    // The list starts with a leftover entry to show that GetTeamUnits clears it before filling.
    // Team 0 stands for all teams here.
    GameUnitManager::UnitList list = { fallen };
    manager.GetTeamUnits(0, list);
    EXPECT_EQ(list, (GameUnitManager::UnitList { ally, enemy }));
    manager.GetTeamUnits(1, list);
    EXPECT_EQ(list, (GameUnitManager::UnitList { ally }));
    manager.GetPlayerUnits(2, list);
    EXPECT_EQ(list, (GameUnitManager::UnitList { enemy }));
    // Unlike in GetTeamUnits, 0 is an ordinary team number in the count, with no units in it, and
    // -1 stands for all teams.
    EXPECT_EQ(manager.CountLivingTeamUnits(0), 0);
    EXPECT_EQ(manager.CountLivingTeamUnits(-1), 2);
    EXPECT_EQ(manager.CountLivingTeamUnits(1), 1);
    EXPECT_EQ(manager.CountLivingPlayerUnits(1), 1);

    struct Case {
        int64_t after;
        bool found;
    };
    // The advances add up, so the rows must keep their order: the dead unit is found 4000 and 5000
    // milliseconds after its death and no longer at 6000.
    const Case cases[] = { { 4000, true }, { 1000, true }, { 1000, false } };
    for (const Case& test : cases) {
        m_clock.AdvanceMilliseconds(test.after);
        Application::Instance()->GetTimer()->Execute();
        EXPECT_EQ(manager.FindDeadUnitAt(CellPoint(5, 5)) == dead, test.found) << test.after;
    }
}

TEST_F(GameUnits, TheManagerTakesTheVisualsOffTheMap)
{
    IntrusivePtr<GameUnit> unit = GameUnitMakeUnit(1, 10, 1, 5);
    unit->CreateVisual();
    {
        // The inner scope ends the manager while the test still holds the unit, so the cleared
        // visual is the work of the manager's destruction.
        GameUnitManager manager({ unit });
    }
    EXPECT_EQ(unit->visual, nullptr);
}

}
