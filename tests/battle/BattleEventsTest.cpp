/*
 * Sends battle messages to the battle controller through its replay queue and compares what they
 * leave behind in units, containers, traps, players and screens. The fixture builds on the
 * arranged battle of ActionBattle, puts its units into the client's team slots and installs a
 * probe that records the names of the operations the controller carries out. Message tests build a
 * body, pass it to Replay and then read the battle state. Request tests call the controller
 * directly and compare the messages it sends. The probe and the team slots are shared with the
 * battle and the client, so the destructor resets them.
 */
#include "ActionBattle.h"

#include "gui/LanguageResources.h"
#include "model/world/GameTrap.h"
#include "rules/PrototypeRepository.h"
#include "screens/team/UnitInventoryScreen.h"
#include "support/DataItems.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A pistol that wears and costs 2 points.
constexpr const char* kEventsWeapons
    = "<group><stuff><id>51021</id><weapontype>pistol</weapontype><ap>2</ap><attrition>10</attrition></stuff></group>";
// The same id as in the XML above; the two have to change together.
constexpr uint16_t kWornPistol = 51021;
constexpr int64_t kWornPistolItem = 131;
constexpr int64_t kMateTrapItem = 132;
constexpr int64_t kPlacedTrap = 77;
constexpr const char* kTrapSound = "/sound/trap_placed.ogg";

class BattleEvents : public ActionBattle {
protected:
    BattleEvents()
    {
        // The file has to exist before the repository loads it on the next line.
        folder.WriteFile("events-weapons.xml", kEventsWeapons);
        PrototypeRepository::Instance()->LoadStuffFile(folder / "events-weapons.xml", StuffProto::kKindWeapon);
        // The team slots hold the battle's units and the containers the arrangement gave them.
        client->units[0] = UnitOf(kActor)->unit;
        client->units[1] = UnitOf(kMate)->unit;
        client->unitContainers[0] = UnitOf(kActor)->container;
        client->unitContainers[1] = UnitOf(kMate)->container;
        // The probe captures this fixture, which is why the destructor has to take it off again.
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>&) {
            probed.push_back(operation);
            // Keeps the number of announcements at the moment of the mode reset, so that a test
            // can tell whether the reset ran before or after an announcement.
            if (operation == "SetActionMode")
                announcementsAtModeReset = battle->gameScreen->GetAnnouncements().size();
        });
    }

    // Takes off the probe first, since it writes to members that are about to be destroyed, and
    // then empties the team slots.
    ~BattleEvents() override
    {
        battle->SetEventProbe(nullptr);
        client->units = {};
        client->unitContainers = {};
    }

    // Through the replay, as the message arrives.
    void Replay(uint16_t type, const Bytes& body)
    {
        // A negative hold ends in the past, so a hold from an earlier message does not keep this
        // one back.
        battle->HoldReplay(-1);
        battle->QueueDatagram(ReceivedMessage(type, body));
        battle->DispatchNextDatagram();
        // An empty queue means the message was taken and not held. A fatal assertion ends just
        // this helper, so the calling test still runs on.
        ASSERT_EQ(battle->GetQueueSize(), 0u) << type;
    }

    // Body of message 524: the owner, the team, the prototype id, the trap id and one more 16-bit
    // value, 8 + 2 + 2 + 8 + 2 = 22 bytes.
    static Bytes TrapPlaced(int64_t owner, uint16_t team, int64_t trapId)
    {
        return Concat({ Le64(owner), Le16(team), Le16(kTrap), Le64(trapId), Le16(3) });
    }

    // Tells a replaced trap from an added one: the count stays the same after a replacement.
    size_t CountTraps() const
    {
        TrapManager::TrapList traps;
        battle->trapManager->GetTraps(traps);
        return traps.size();
    }

    IntrusivePtr<GUIComponent> Objective() const { return battle->gameScreen->GetComponent("objective"); }
    std::vector<std::string> Announcements() const { return battle->gameScreen->GetAnnouncements(); }

    // One departure and its expected result. lastTeam says whether the battle is expected to show
    // the collecting objective. The turn time is in milliseconds, and both values default to
    // 20000, so a case that names neither expects the time to stay as it was.
    struct Departure {
        const char* name;
        int64_t leaver;
        int16_t gametype;
        bool lastTeam;
        uint32_t timeBefore { 20000 };
        uint32_t timeAfter { 20000 };
    };

    // Sets up game type and turn time, replays message 501 for the leaver and compares players,
    // announcements, marks, labels and the own time. The leaver must still take part when this is
    // called, so a player can be used once per test.
    void ExpectDeparture(const Departure& c)
    {
        GameParams params = battle->GetGameParams();
        params.header.gametype = c.gametype;
        battle->SetGameParams(params);
        const IntrusivePtr<PlayerItem> own = battle->turnManager->FindPlayer(kOwnId);
        own->timeLeft = c.timeBefore;
        // Both labels start in the state opposite to the one expected for the last team, so a pass
        // there means that the message switched them.
        Objective()->SetVisible(false);
        battle->gameScreen->debugLabel->SetVisible(true);
        // The reference keeps the player alive after the turn manager has let go of it; its mark
        // cell is read further down.
        const IntrusivePtr<PlayerItem> leaver = battle->turnManager->FindPlayer(c.leaver);
        ASSERT_TRUE(leaver) << c.name;
        const std::string nick = leaver->player->GetNick();
        const size_t before = Announcements().size();
        probed.clear();

        Replay(501, Le64(c.leaver));
        EXPECT_FALSE(battle->turnManager->FindPlayer(c.leaver)) << c.name;
        ASSERT_EQ(Announcements().size(), before + 1) << c.name;
        EXPECT_EQ(Announcements().back(), nick + " has left the battle.") << c.name;
        EXPECT_EQ(leaver->markCell, CellPoint(-1, -1)) << c.name;
        EXPECT_EQ(std::count(probed.begin(), probed.end(), "AddMarkObject"), 1) << c.name;
        // The mode reset belongs to the departure of the own player, so another player's departure
        // must not cause it.
        EXPECT_EQ(std::count(probed.begin(), probed.end(), "SetActionMode"), 0) << c.name;
        EXPECT_EQ(Objective()->IsOwnVisible(), c.lastTeam) << c.name;
        EXPECT_EQ(battle->gameScreen->debugLabel->IsOwnVisible(), !c.lastTeam) << c.name;
        EXPECT_EQ(own->timeLeft, c.timeAfter) << c.name;
        if (c.lastTeam) {
            EXPECT_EQ(Objective()->GetCaption(), Text("Screen.Game.CanCollectItems"));
        }
    }

    std::vector<std::string> probed;
    // Starts far above the few announcements a test makes, so the comparison fails if the probe
    // sees no SetActionMode.
    size_t announcementsAtModeReset { 99 };
};

// Replays message 522, which names a unit and an item. For an own unit the item's count falls by
// one, its action points are paid, and the item leaves the container when it is used up or worn
// out.
TEST_F(BattleEvents, AConsumedItemCountsDownWearsAndGoesWhenUsedUpOnlyForOwnUnits)
{
    struct Case {
        const char* name;
        int64_t unit;
        int64_t item;
        int16_t count;
        int16_t durability;
        bool kept;
        int16_t countAfter;
    };
    // The worn pistol has 1 point of durability and loses 10 per use, so it goes although its
    // count was 3. In the last case the message names the enemy, so the item of the same id in the
    // actor's container keeps its count of 2.
    const Case cases[] = {
        { "count 1", kActor, kRifleItem, 1, 0, false, 0 },
        { "count 3", kActor, kMedkitItem, 3, 0, true, 2 },
        { "worn out", kActor, kWornPistolItem, 3, 1, false, 0 },
        { "foreign unit", kEnemy, kGrenadeItem, 2, 0, true, 2 },
    };
    for (const Case& c : cases) {
        Arrange();
        // The slot still refers to the container from before the new arrangement, so it is pointed
        // at the current one.
        client->unitContainers[0] = UnitOf(kActor)->container;
        const IntrusivePtr<GameContainer> container = UnitOf(kActor)->container;
        IntrusivePtr<Stuff> item = container->FindById(c.item);
        // An item the arrangement does not supply is made as a worn pistol under the id of the
        // case.
        if (!item) {
            item = MakeItem(c.item, kWornPistol);
            container->AddStuff(item);
        }
        item->count = c.count;
        // 0 leaves the durability the item already has.
        if (c.durability > 0)
            item->durability = c.durability;
        // Worked out before the replay, while item and unit are as the message will find them.
        const int16_t cost = item->GetApCost(&UnitOf(kActor)->bonus);
        Replay(522, Concat({ Le64(c.unit), Le64(c.item) }));
        const IntrusivePtr<Stuff> after = container->FindById(c.item);
        EXPECT_EQ(after != nullptr, c.kept) << c.name;
        if (after) {
            EXPECT_EQ(after->count, c.countAfter) << c.name;
        }
        const bool own = c.unit == kActor;
        // An arranged unit has 10 points. A cost of 2, for example, leaves 8; a message for the
        // enemy leaves the actor at 10.
        EXPECT_EQ(UnitOf(kActor)->status.commonAp, own ? 10 - cost : 10) << c.name;
    }
}

TEST_F(BattleEvents, APlacedTrapSoundsForTheOwnTeamLeavesTheFirstContainerHoldingItAndReplacesItsNamesake)
{
    // Keeps the sound marked as playing once it has started, so the checks do not depend on its
    // length.
    KeepPlayingOnceStarted(kTrapSound);
    // The trap of a rival team is placed without a sound, and its position stays at (-1, -1)
    // because the message carries no cell.
    Replay(524, TrapPlaced(kRivalId, 2, kPlacedTrap));
    EXPECT_FALSE(IsSoundPlaying(kTrapSound));
    const size_t traps = CountTraps();
    ASSERT_TRUE(Trap(kPlacedTrap));
    EXPECT_EQ(Trap(kPlacedTrap)->GetTeam(), 2);
    EXPECT_EQ(Trap(kPlacedTrap)->GetPosition(), CellPoint(-1, -1));
    EXPECT_EQ(Trap(kPlacedTrap)->ownerId, kRivalId);

    // The same trap id again, now from an ally: the count stays equal while team and owner change,
    // so the old trap was replaced.
    Replay(524, TrapPlaced(kAllyId, 1, kPlacedTrap));
    EXPECT_TRUE(IsSoundPlaying(kTrapSound));
    StopSound(kTrapSound);
    EXPECT_EQ(CountTraps(), traps);
    EXPECT_EQ(Trap(kPlacedTrap)->GetTeam(), 1);
    EXPECT_EQ(Trap(kPlacedTrap)->ownerId, kAllyId);

    // The trap item lies with the mate, while the message names the player and no unit. The
    // containers are searched by item id, so the actor's own trap item, which has another id,
    // stays where it is.
    UnitOf(kMate)->container->AddStuff(MakeItem(kMateTrapItem, kTrap));
    Replay(524, TrapPlaced(kOwnId, 1, kMateTrapItem));
    EXPECT_FALSE(UnitOf(kMate)->container->FindById(kMateTrapItem));
    EXPECT_TRUE(UnitOf(kActor)->container->FindById(kTrapItem));
    EXPECT_TRUE(Trap(kMateTrapItem));
    StopSound(kTrapSound);
}

TEST_F(BattleEvents, TheWeaponSwitchAndAbilitiesAskForTheirPointsWeaponsAndTurn)
{
    const IntrusivePtr<GameUnit> actor = UnitOf(kActor);
    const auto cost = static_cast<int8_t>(actor->GetActionCost(6));
    ASSERT_GT(cost, 0);
    // One point short of the price: refused at first, then allowed once the switch counts as
    // charged.
    actor->status.commonAp = static_cast<int8_t>(cost - 1);
    EXPECT_FALSE(battle->RequestWeaponSwitch());
    battle->SetWeaponSwitchCharged(true);
    EXPECT_TRUE(battle->RequestWeaponSwitch());
    ExpectReceived(519, Le64(kActor));
    actor->status.commonAp = 10;
    // With all three slots empty there is no weapon to switch to, even with 10 points.
    actor->unit->equipSlots = { 0, 0, 0 };
    EXPECT_FALSE(battle->RequestWeaponSwitch());
    actor->unit->equipSlots = { 0, 0, kRifleItem };
    // During a rival's turn both requests are refused, whatever points and weapons the unit has.
    battle->turnPlayerId = kRivalId;
    EXPECT_FALSE(battle->RequestWeaponSwitch());
    EXPECT_FALSE(battle->RequestAbility(0));
    battle->turnPlayerId = kOwnId;

    // Ability 2 is refused even with 10 points. Ability 1 needs at least one point: 0 is refused,
    // 1 is enough.
    EXPECT_FALSE(battle->RequestAbility(2));
    actor->status.commonAp = 0;
    EXPECT_FALSE(battle->RequestAbility(1));
    actor->status.commonAp = 1;
    EXPECT_TRUE(battle->RequestAbility(1));
    ExpectReceived(523, Concat({ Le64(kActor), Bytes { 1, 0, 0, 0 } }));
    // The refusals after the weapon switch must not have left a message behind.
    ExpectNothingMoreSent();
}

// A sent request locks the inventory for a while, so opening it right after the switch does
// nothing. After 1500 ms the lock has passed; the enemy's unit is still turned away, and the mate
// opens at index 1, its slot in the client's team.
TEST_F(BattleEvents, TheInventoryOpensForOwnUnitsOnceTheLockOfARequestHasPassed)
{
    ScreenManager* screens = ScreenManager::Instance();
    const std::string name = "UnitInventoryScreen";
    ASSERT_TRUE(battle->RequestWeaponSwitch());
    battle->OpenUnitInventory(kActor);
    EXPECT_FALSE(screens->FindByName(name));
    Advance(1500);
    battle->OpenUnitInventory(kEnemy);
    EXPECT_FALSE(screens->FindByName(name));
    battle->OpenUnitInventory(kMate);
    const auto inventory = dynamic_cast<UnitInventoryScreen*>(screens->FindByName(name).Get());
    ASSERT_TRUE(inventory);
    EXPECT_EQ(inventory->GetUnitIndex(), 1);
}

// The two departures build on each other. When the ally goes, the own and the rival team remain;
// when the rival follows, one team is left and the own time falls from 20000 to 15000. An unknown
// player id makes OnPlayerQuit return false.
TEST_F(BattleEvents, ADepartureIsAnnouncedAndLeavingOneTeamShortensTheOwnTurn)
{
    ExpectDeparture({ "two teams left", kAllyId, 1, false });
    ExpectDeparture({ "one team left", kRivalId, 1, true, 20000, 15000 });
    EXPECT_FALSE(battle->OnPlayerQuit(4242));
}

// Less than the cut left: the turn ends at 0 instead of wrapping round to some 49 days.
TEST_F(BattleEvents, LeavingOneTeamWithLittleTurnTimeLeftEndsItAtZero)
{
    // 3000 - 5000 would fall below zero in an unsigned 32-bit value.
    ExpectDeparture({ "one team left", kRivalId, 1, true, 3000, 0 });
}

// Game type 0 takes neither the objective nor the cut: with one team left the labels stay as they
// were and the time stays at 20000.
TEST_F(BattleEvents, InTheTutorialTheLastTeamCollectsNothingAndKeepsItsTime)
{
    ExpectDeparture({ "tutorial", kRivalId, 0, false });
}

TEST_F(BattleEvents, TheOwnDepartureClosesTheBattlePopupsBeforeItsAnnouncement)
{
    ScreenManager::Instance()->Push(MakeCounted<UnitInventoryScreen>(0), 0, true);
    const size_t before = Announcements().size();
    Replay(501, Le64(kOwnId));
    EXPECT_FALSE(ScreenManager::Instance()->FindByName("UnitInventoryScreen"));
    // The mode reset saw the old number of announcements, so it ran before the departure was
    // announced.
    EXPECT_EQ(announcementsAtModeReset, before);
    EXPECT_EQ(Announcements().size(), before + 1);
}

TEST_F(BattleEvents, TheContainerHintsComeDownForTheRestOfTheBattle)
{
    battle->containerHintNodes = { MakeCounted<SceneNode>(), MakeCounted<SceneNode>() };
    // A global switch outside the controller. Clearing the overlay has to turn it off as well as
    // drop the nodes, or the hints would count as still on.
    containerHintsOn = true;
    battle->ClearOverlayNodes();
    EXPECT_TRUE(battle->containerHintNodes.empty());
    EXPECT_FALSE(containerHintsOn);
}

} // namespace
