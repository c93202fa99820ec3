/*
 * Feeds shot records to the battle controller on a 12 x 12 map and checks the replay hold, what
 * the shooter pays, and which sights and sounds follow. The controller reports its effects through
 * an event probe; the fixture appends each report to probed as a name with arguments, and Called
 * and Last read them back. HoldAfter empties that list before its shot, so a check after it
 * concerns that shot alone. Tests of visible effects choose the seen cells with SeeCells
 * beforehand. One separate test covers the building of status labels.
 */
#include "ActionBattle.h"

#include "battle/view/MapView.h"
#include "battle/view/StatusLabel.h"
#include "rules/PrototypeRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A rifle of 3 cartridges a shot that wears, with the test grenade launcher fixed in; a wearing rifle of the same
// kind for slot 2; a mine; a blade; a blinding flash gun; a grenade that flies a minimum distance of 2; a weapon of
// a kind the client does not know; a rocket launcher.
constexpr const char* kShotWeapons = R"(<group>
<stuff><id>51011</id><weapontype>assaultrifle</weapontype><ap>3</ap><attrition>10</attrition>
  <bullet_per_shot>3</bullet_per_shot><supply>49000</supply><grenadelauncher>51005</grenadelauncher></stuff>
<stuff><id>51012</id><weapontype>pistol</weapontype><ap>2</ap><attrition>10</attrition></stuff>
<stuff><id>51013</id><weapontype>mine</weapontype><ap>1</ap></stuff>
<stuff><id>51014</id><weapontype>melee</weapontype><ap>1</ap></stuff>
<stuff><id>51015</id><weapontype>energy</weapontype><ap>2</ap><damageblind>0.5</damageblind></stuff>
<stuff><id>51016</id><weapontype>grenade</weapontype><ap>2</ap><distance_min>2</distance_min></stuff>
<stuff><id>51017</id><weapontype>laser</weapontype><ap>2</ap></stuff>
<stuff><id>51018</id><weapontype>rocketlauncher</weapontype><ap>4</ap></stuff>
</group>)";

constexpr uint16_t kBurstRifle = 51011;
constexpr uint16_t kSidearm = 51012;
constexpr uint16_t kMine = 51013;
constexpr uint16_t kBlade = 51014;
constexpr uint16_t kFlashGun = 51015;
constexpr uint16_t kArcGrenade = 51016;
constexpr uint16_t kOddWeapon = 51017;
constexpr uint16_t kRocket = 51018;
// Has no entry in kShotWeapons, so shots with it take the path for a missing prototype.
constexpr uint16_t kShotUnknownProto = 60999;
constexpr int64_t kBurstRifleItem = 121;
constexpr int64_t kSidearmItem = 122;
constexpr int64_t kShortStack = 123;
constexpr int64_t kLongStack = 124;
constexpr int64_t kShotStranger = 4242;

class ShotResult : public ActionBattle {
protected:
    ShotResult()
    {
        folder.WriteFile("shot-weapons.xml", kShotWeapons);
        PrototypeRepository::Instance()->LoadStuffFile(folder / "shot-weapons.xml", StuffProto::kKindWeapon);
        // The lambda writes into this object's probed, so the probe must not outlive the fixture.
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>& arguments) {
            probed.emplace_back(operation, arguments);
        });
        battle->birdManager = MakeCounted<BirdManager>();
        Advance(1000);
    }

    // Runs before probed and the base class are destroyed, so nothing reported during the rest of
    // the teardown reaches the dead list.
    ~ShotResult() override { battle->SetEventProbe(nullptr); }

    // The own actor holds the burst rifle in slot 1 and the sidearm in slot 2, with ammunition stacks of 2 and 5.
    void ArmBurstRifle(int16_t secondStack)
    {
        const IntrusivePtr<GameUnit> actor = UnitOf(kActor);
        // Without the ammunition from the base arrangement, the two stacks below are all the rifle
        // can draw on.
        actor->container->RemoveStuff(kAmmoItem);
        for (const auto& [id, proto, count] : { std::tuple<int64_t, uint16_t, int16_t> { kBurstRifleItem, kBurstRifle, 1 },
                 std::tuple<int64_t, uint16_t, int16_t> { kSidearmItem, kSidearm, 1 },
                 std::tuple<int64_t, uint16_t, int16_t> { kShortStack, kAmmo, 2 },
                 std::tuple<int64_t, uint16_t, int16_t> { kLongStack, kAmmo, secondStack } }) {
            IntrusivePtr<Stuff> item = MakeItem(id, proto);
            item->count = count;
            actor->container->AddStuff(item);
        }
        actor->unit->equipSlots = { 0, kBurstRifleItem, kSidearmItem };
    }

    void SeeCells(const std::vector<CellPoint>& cells)
    {
        // A new matrix each time: cells seen by an earlier call do not stay visible, and an empty
        // list means the player sees nothing.
        battle->visibility = MakeCounted<Matrix<int32_t>>(12, 12);
        for (const CellPoint& cell : cells)
            battle->visibility->At(cell.x, cell.y) = 1;
    }

    static ShotRecord Shot(int64_t actor, const CellPoint& from, const CellPoint& to, uint16_t proto,
        uint16_t flags = 0, int64_t ammo = 0)
    {
        ShotRecord shot;
        shot.unitId = actor;
        shot.from = from;
        shot.to = to;
        shot.weaponProtoId = proto;
        shot.flags = flags;
        shot.itemId = ammo;
        return shot;
    }

    bool Called(const std::string& operation) const { return Last(operation).has_value(); }

    // Searches from the newest report back and gives its arguments, or nullopt if the operation
    // was not reported. Comparing with nullopt therefore demands that the event is absent
    // altogether.
    std::optional<std::vector<int64_t>> Last(const std::string& operation) const
    {
        for (auto call = probed.rbegin(); call != probed.rend(); ++call) {
            if (call->first == operation)
                return call->second;
        }
        return std::nullopt;
    }

    // Returns the hold as a duration, counted from the game time just before the shot. The
    // controller must accept the shot, so rejected ones are tested by calling OnShotResult
    // directly. Holds do not add up: a 300 ms shot after a 509 ms one still gives 300.
    int64_t HoldAfter(const ShotRecord& shot)
    {
        probed.clear();
        const int64_t now = GameNow();
        EXPECT_TRUE(battle->OnShotResult(shot));
        return battle->GetHoldUntil() - now;
    }

    std::vector<std::pair<std::string, std::vector<int64_t>>> probed;
};

TEST_F(ShotResult, EachKindOfShotHoldsTheReplayForItsEffectsAndDelaysItsNoticesAsLong)
{
    SeeCells({ { 5, 8 }, { 5, 4 }, { 5, 5 }, { 8, 11 } });
    const struct {
        uint16_t proto;
        CellPoint to;
        int64_t hold;
        // Duration and arc height of the flight, nullopt for kinds that do not fly. From (5, 8) to
        // (8, 11) is the root of 18, about 4.24 cells; at 120 ms each that is 509 ms with the
        // fraction cut off.
        std::optional<std::vector<int64_t>> flight;
    } cases[] = {
        { kRifle, { 5, 5 }, 300, std::nullopt },
        { kMine, { 5, 5 }, 500, std::nullopt },
        // Four cells away: 120 ms a cell; with no minimum distance the grenade flies without an arc.
        { kGrenade, { 5, 4 }, 480, std::vector<int64_t> { 480, 0 } },
        { kArcGrenade, { 5, 4 }, 480, std::vector<int64_t> { 480, -80 } },
        { kLauncher, { 5, 4 }, 480, std::vector<int64_t> { 480, -53 } },
        // Straight down the screen: no curve in x, the flight still takes its time.
        { kArcGrenade, { 8, 11 }, 509, std::vector<int64_t> { 509, -85 } },
        { kShotUnknownProto, { 5, 4 }, 300, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proto);
        // Flag 0x02 together with extra 1 brings both notices below, the killer's at the shooter's
        // cell and the knock-out at the target's.
        ShotRecord shot = Shot(kEnemy, { 5, 8 }, c.to, c.proto, 0x02);
        shot.extra = 1;
        EXPECT_EQ(HoldAfter(shot), c.hold);
        EXPECT_EQ(Last("ShotFlight"), c.flight);
        EXPECT_EQ(Last("ShotNotice Message.Killer"), (std::vector<int64_t> { 5, 8, c.hold }));
        EXPECT_EQ(Last("ShotNotice Message.KnockOut"), (std::vector<int64_t> { c.to.x, c.to.y, c.hold }));
        if (c.flight) {
            EXPECT_EQ(Last("ShotShake"), (std::vector<int64_t> { c.hold }));
        }
        if (c.proto == kMine) {
            // A mine has no flight to wait for: the shake comes at once although the replay is
            // held for 500 ms.
            EXPECT_EQ(Last("ShotShake"), (std::vector<int64_t> { 0 }));
        }
    }
}

TEST_F(ShotResult, AnOwnShotPaysItsPointsAmmunitionAndWearAcrossStacks)
{
    // A burst takes 3 cartridges. The short stack named by the shot gives its 2 and disappears,
    // and the long one gives the missing 1: 5 leaves 4, while 1 leaves 0 and raises the
    // out-of-ammo notice.
    const struct {
        int16_t secondStack;
        int16_t left;
        bool outOfAmmo;
    } cases[] = { { 5, 4, false }, { 1, 0, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondStack);
        // Both cases share one fixture, so points, mode and items are put back before each;
        // otherwise the second would start with 7 points instead of 10.
        Arrange();
        Reset(BattleController::kModeUseItem, kBurstRifle);
        ArmBurstRifle(c.secondStack);
        const IntrusivePtr<GameUnit> actor = UnitOf(kActor);
        const IntrusivePtr<Stuff> rifle = actor->container->FindById(kBurstRifleItem);
        const int16_t durability = rifle->durability;
        EXPECT_EQ(HoldAfter(Shot(kActor, { 5, 5 }, { 5, 8 }, kBurstRifle, 0, kShortStack)), 300);
        EXPECT_EQ(actor->status.commonAp, 7);
        EXPECT_EQ(actor->container->FindById(kShortStack), nullptr);
        const IntrusivePtr<Stuff> second = actor->container->FindById(kLongStack);
        // An emptied stack may have left the container, so a null result counts as 0.
        EXPECT_EQ(second ? second->count : 0, c.left);
        EXPECT_EQ(Called("ShotNotice Message.OutOfAmmo"), c.outOfAmmo);
        if (c.outOfAmmo) {
            EXPECT_EQ(Last("ShotNotice Message.OutOfAmmo"), (std::vector<int64_t> { 5, 5, 300 }));
        }
        EXPECT_EQ(rifle->durability, durability - 1);
        EXPECT_EQ(battle->actionMode, BattleController::kModeNone);
    }
    // The spotted enemies' callouts go with the shot.
    battle->enemyHintNodes.push_back(MakeCounted<SceneNode>());
    enemyHintsOn = true;
    EXPECT_TRUE(battle->OnShotResult(Shot(kActor, { 5, 5 }, { 5, 8 }, kRifle)));
    EXPECT_TRUE(battle->enemyHintNodes.empty());
    EXPECT_FALSE(enemyHintsOn);
}

// The label has one child per non-empty line plus one for the effect, so "Top", "" and "Bottom"
// without an effect give 2. The effect node itself is used as the last child and is marked vivid.
TEST(StatusLabel, EmptyLinesTakeNoRoomAndTheEffectComesLast)
{
    const struct {
        std::string text1;
        std::string text2;
        std::string text3;
        bool effect;
        size_t children;
    } cases[] = { { "Top", "Middle", "Bottom", true, 4 }, { "", "Middle", "", false, 1 }, { "", "", "", true, 1 },
        { "Top", "", "Bottom", false, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text1 + "|" + c.text2 + "|" + c.text3);
        const IntrusivePtr<SceneNode> effect = c.effect ? MakeCounted<SceneNode>() : nullptr;
        const IntrusivePtr<SceneNode> label = BuildStatusLabel(c.text1, c.text2, c.text3, effect);
        ASSERT_TRUE(label);
        const auto& children = label->GetChildren()->Nodes();
        ASSERT_EQ(children.size(), c.children);
        if (effect) {
            EXPECT_EQ(children.back().Get(), effect.Get());
            EXPECT_TRUE(effect->IsVivid());
        }
    }
}

TEST_F(ShotResult, AWeaponThatBreaksLeavesSlotOneToTheSecondWeaponAndAnUpgradeShotPaysTheUpgrade)
{
    ArmBurstRifle(5);
    const IntrusivePtr<GameUnit> actor = UnitOf(kActor);
    const IntrusivePtr<Stuff> rifle = actor->container->FindById(kBurstRifleItem);
    // The launcher's own 4 points, not the rifle's 3; the rifle still wears.
    rifle->durability = 2;
    // The target is 4 cells away, hence 480 ms. The shot names the launcher, yet the wear goes to
    // the rifle it is fixed in, whose durability falls from 2 to 1.
    EXPECT_EQ(HoldAfter(Shot(kActor, { 5, 5 }, { 5, 9 }, kLauncher)), 480);
    EXPECT_EQ(actor->status.commonAp, 6);
    EXPECT_EQ(rifle->durability, 1);

    // This shot uses up the last point of durability: the rifle leaves the container, the sidearm
    // moves up into the first weapon slot and the second is cleared.
    EXPECT_TRUE(battle->OnShotResult(Shot(kActor, { 5, 5 }, { 5, 8 }, kBurstRifle)));
    EXPECT_EQ(actor->container->FindById(kBurstRifleItem), nullptr);
    EXPECT_EQ(actor->unit->equipSlots[Unit::kSlotFirstWeapon], kSidearmItem);
    EXPECT_EQ(actor->unit->equipSlots[Unit::kSlotSecondWeapon], 0);
}

// Muzzle flash and smoke need the shooter's cell to be seen, and the blade and the grenade give no
// smoke even then. An unsilenced rifle is heard from an unseen cell, a grenade is not.
TEST_F(ShotResult, WhatIsSeenAndHeardFollowsWhatThePlayerSees)
{
    // The line from (9, 5) to the actor passes the wall at (7, 5).
    const struct {
        uint16_t proto;
        uint16_t flags;
        std::vector<CellPoint> seen;
        bool cover;
        bool muzzle;
        bool smoke;
        bool sound;
    } cases[] = {
        { kRifle, 0, { { 9, 5 } }, true, true, true, true },
        { kRifle, 0, {}, true, false, false, true },
        // Silenced from an unseen cell: nothing unless the target is seen, and then only the sound.
        { kRifle, 1, {}, false, false, false, false },
        { kRifle, 1, { { 5, 5 } }, false, false, false, true },
        { kBlade, 0, { { 9, 5 } }, true, true, false, true },
        { kGrenade, 0, { { 9, 5 } }, true, true, false, true },
        { kGrenade, 0, {}, true, false, false, false },
        // A kind outside the known weapon types builds no effect file name.
        { kOddWeapon, 0, { { 9, 5 } }, true, false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.proto) + " flags " + std::to_string(c.flags));
        SeeCells(c.seen);
        HoldAfter(Shot(kEnemy, { 9, 5 }, { 5, 5 }, c.proto, c.flags));
        // The hit on the wall is reported even when no cell is seen; only the silenced shots leave
        // it out, also when their target is visible.
        EXPECT_EQ(Last("ShotCoverHit"), c.cover ? std::optional(std::vector<int64_t> { 7, 5, 100 }) : std::nullopt);
        EXPECT_EQ(Called("ShotMuzzle"), c.muzzle);
        EXPECT_EQ(Called("ShotSmoke"), c.smoke);
        EXPECT_EQ(Called("ShotSound"), c.sound);
    }
}

TEST_F(ShotResult, ExplosivesScareTheBirdsAtTheTargetEvenUnseenAndFlashGunsBlind)
{
    SeeCells({});
    HoldAfter(Shot(kEnemy, { 5, 8 }, { 5, 4 }, kGrenade));
    // A grenade reports the birds at its target cell (5, 4) although nothing is visible. The rifle
    // reports them at the shooter's cell (5, 8), and only once that cell is seen.
    EXPECT_EQ(Last("ShotBirds"), (std::vector<int64_t> { 5, 4, 5 }));
    HoldAfter(Shot(kEnemy, { 5, 8 }, { 5, 4 }, kRifle));
    EXPECT_FALSE(Called("ShotBirds"));
    SeeCells({ { 5, 8 } });
    HoldAfter(Shot(kEnemy, { 5, 8 }, { 5, 4 }, kRifle));
    EXPECT_EQ(Last("ShotBirds"), (std::vector<int64_t> { 5, 8, 3 }));
    EXPECT_FALSE(Called("ShotFlash"));
    HoldAfter(Shot(kEnemy, { 5, 8 }, { 5, 4 }, kFlashGun));
    EXPECT_EQ(Last("ShotFlash"), (std::vector<int64_t> { 300 }));
}

TEST_F(ShotResult, FailuresLeaveTheHoldAsItWasAndAnUnknownActorOrPrototypeStillHolds)
{
    SeeCells({ { 5, 5 }, { 5, 8 } });
    battle->HoldReplay(0);
    const int64_t before = battle->GetHoldUntil();
    // Prototype id 0 is refused, but the record is stored in lastShot before that, which the value
    // 77 shows.
    ShotRecord none = Shot(kActor, { 5, 5 }, { 5, 8 }, 0);
    none.value = 77;
    EXPECT_FALSE(battle->OnShotResult(none));
    EXPECT_EQ(battle->lastShot.value, 77);
    EXPECT_EQ(battle->GetHoldUntil(), before);

    // A grenade the container no longer holds, thrown by a unit that throws from its container.
    const IntrusivePtr<GameUnit> actor = UnitOf(kActor);
    actor->container->RemoveStuff(kGrenadeItem);
    actor->bonus.features[7] = 1;
    EXPECT_FALSE(battle->OnShotResult(Shot(kActor, { 5, 5 }, { 5, 8 }, kGrenade)));
    EXPECT_EQ(battle->GetHoldUntil(), before);
    // The refusal comes before any payment, so the actor keeps all 10 points.
    EXPECT_EQ(actor->status.commonAp, 10);

    ShotRecord stranger = Shot(kShotStranger, { 5, 5 }, { 5, 8 }, kRifle, 0x02);
    stranger.extra = 1;
    EXPECT_EQ(HoldAfter(stranger), 300);
    // With no unit to take a position from, the killer's notice gets the cell (-1, -1). The sound
    // still plays, while the muzzle flash is left out even though the firing cell is seen.
    EXPECT_EQ(Last("ShotNotice Message.Killer"), (std::vector<int64_t> { -1, -1, 300 }));
    EXPECT_TRUE(Called("ShotSound"));
    EXPECT_FALSE(Called("ShotMuzzle"));

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // The shot names a real ammunition stack, but without a prototype nothing is drawn from it;
    // the controller logs a warning with the id and holds for the plain 300 ms.
    EXPECT_EQ(HoldAfter(Shot(kActor, { 5, 5 }, { 5, 8 }, kShotUnknownProto, 0, kAmmoItem)), 300);
    EXPECT_TRUE(capture->ContainsAtLevel("60999", LogLevelWarning.value));
    EXPECT_EQ(actor->container->FindById(kAmmoItem)->count, 30);
    EXPECT_FALSE(Called("ShotNotice Message.OutOfAmmo"));
    EXPECT_FALSE(Called("ShotSound"));
    EXPECT_FALSE(Called("ShotMuzzle"));
}

TEST_F(ShotResult, AFlightOverOrPastTheMapIsDrawnOnlyOverItAndHoldsAtMostTheLongestFlightOnIt)
{
    // The 12 x 12 map's longest flight, corner to corner: 15.56 cells.
    const struct {
        uint16_t proto;
        CellPoint from;
        CellPoint to;
        int64_t hold;
        // First whether the line crosses the map, then its two end points, then whether the target
        // lies on the map. A crossing line is clipped, so a target of (300, 8) becomes (11, 8)
        // with a final 0. A line that misses keeps its raw ends, as the last case does: x + y is
        // -1 all along it, just outside the corner.
        std::vector<int64_t> path;
    } cases[] = {
        { kGrenade, { 5, 8 }, { 5, 4 }, 480, { 1, 5, 8, 5, 4, 1 } },
        { kGrenade, { 5, 8 }, { 300, 8 }, 1866, { 1, 5, 8, 11, 8, 0 } },
        { kGrenade, { 32767, 32767 }, { -1, -1 }, 1866, { 1, 11, 11, 0, 0, 0 } },
        { kRocket, { 0, 0 }, { -32768, -32768 }, 933, { 1, 0, 0, 0, 0, 0 } },
        { kRocket, { -32768, -32768 }, { 3, 3 }, 933, { 1, 0, 0, 3, 3, 1 } },
        { kGrenade, { 20, 0 }, { 30, 5 }, 1341, { 0, 20, 0, 30, 5, 0 } },
        { kGrenade, { -32768, 32767 }, { 32767, -32768 }, 1866, { 0, -32768, 32767, 32767, -32768, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        EXPECT_EQ(HoldAfter(Shot(kShotStranger, c.from, c.to, c.proto)), c.hold);
        EXPECT_EQ(Last("ShotPath"), c.path);
        EXPECT_EQ(Last("ShotShake"), (std::vector<int64_t> { c.hold }));
    }
    // Without a map only the overall cap holds.
    battle->visualMap = nullptr;
    // The diagonal cap needs the map's size. This flight would last over five million milliseconds
    // and is cut to the overall limit, whereas the next one, 10 cells long, keeps its full 1200.
    EXPECT_EQ(HoldAfter(Shot(kShotStranger, { 32767, 32767 }, { -1, -1 }, kGrenade)), BattleController::kMaxReplayHoldMs);
    EXPECT_EQ(HoldAfter(Shot(kShotStranger, { 2, 2 }, { 12, 2 }, kGrenade)), 1200);
}

} // namespace
