/*
 * Checks the toolbar of the battle screen: which buttons a unit gets, in what order, how they look
 * and what they do when used. The fixture puts a unit with a known outfit into a battle connected
 * to a scripted peer. The table tests change the unit or the battle, call RebuildSlots and read
 * the slots, buttons and icon holders back. The last test sends key and mouse events instead, and
 * follows the result through an event probe and the bytes that reach the peer.
 */
#include "ActionBattle.h"
#include "ScreenOnPeer.h"
#include "battle/view/GameScreen.h"
#include "battle/view/UnitWayPointManager.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "media/SceneGraph.h"
#include "model/world/GameTrap.h"
#include "platform/HGE.h"
#include "rules/PrototypeRepository.h"
#include "support/BattleStartWire.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kBarWidth = 1024;
constexpr int kBarHeight = 768;
constexpr uint16_t kBarClan = 12;

// Data-tree prototypes: the assault rifle with its bayonet (slot 3), grenade launcher (slot 2) and fixed optic
// (slot 1); the launcher's grenades; binoculars, a hand grenade, a trap and small medkits (stacks of 3).
constexpr uint16_t kBarRifle = 50001;
constexpr uint16_t kBarBayonet = 58910;
constexpr uint16_t kBarLauncher = 59010;
constexpr uint16_t kBarFixedOptic = 50111;
constexpr uint16_t kBarLauncherAmmo = 49003;
constexpr uint16_t kBarBinoculars = 30001;
constexpr uint16_t kBarGrenade = 59001;
constexpr uint16_t kBarTrap = 60201;
constexpr uint16_t kBarMedkit = 20001;
// An item id, as used by the weapon slots and FindById; the constants above it are prototype ids.
constexpr int64_t kBarRifleItem = 301;
constexpr int64_t kBarGrenadeItem = 302;
// Positions in the unit's bonus.features, where a value of 1 turns the feature on.
constexpr size_t kBarFeatureAutouse = 6;
constexpr size_t kBarFeatureInventory = 7;
constexpr size_t kBarFeatureDisarm = 11;
constexpr size_t kBarFeatureCureOther = 13;
// The count and the cost text by their depth in a button's icon holder.
constexpr float kBarCountDepth = -10.1f;
constexpr float kBarCostDepth = -10.0f;

// The battle screen in a window taking the mouse and keys, the session connected to the scripted peer; the actor
// and a mate of the own team, a rival, in the own turn.
class ToolbarOnScreen : public ScreenOnPeer {
protected:
    ToolbarOnScreen() : ScreenOnPeer(kBarWidth, kBarHeight) { }

    // A fatal failure in the base SetUp returns from that function but not from this one, so it is
    // asked for here. Without the check the outfit would be put on a battle that may not have come
    // up.
    void SetUp() override
    {
        ScreenOnPeer::SetUp();
        if (HasFatalFailure())
            return;
        battle->trapManager = MakeCounted<TrapManager>();
        Outfit(*Actor(), true);
    }

public:
    GameScreen::Toolbar& Bar() const { return battle->gameScreen->toolbar; }

    // The actor at (5, 5) with the rifle (its parts installed) and, when full, binoculars, 2 hand grenades, a trap
    // and 4 medkits in stacks of 3 and 1; 10 main points; the mate two cells off.
    void Outfit(GameUnit& unit, bool full)
    {
        unit.cell = CellPoint(5, 5);
        unit.status.hp = 40;
        unit.bonus.stats[2] = 40;
        unit.status.commonAp = 10;
        // Clears the features that an earlier row switched on. The stat and the skills are part of
        // the same object and have to be set again after it.
        unit.bonus = StatBonus();
        unit.bonus.stats[2] = 40;
        unit.bonus.skills.fill(100);
        // A new container drops whatever the last row added, and also gives one back to a unit
        // whose container was set to null.
        unit.container = MakeCounted<GameContainer>(kActor, 30);
        IntrusivePtr<Stuff> rifle = MakeItem(kBarRifleItem, kBarRifle);
        rifle->upgrades[1] = kBarFixedOptic;
        rifle->upgrades[2] = kBarLauncher;
        rifle->upgrades[3] = kBarBayonet;
        unit.container->AddStuff(rifle);
        // The slots hold item ids, with 0 for an empty one, so the rifle is found through the
        // container.
        unit.unit->equipSlots = { 0, kBarRifleItem, 0 };
        if (full) {
            // Ids are given out in list order: binoculars 310, hand grenades 311 and 312, the trap
            // 313, medkits 314 and 315. Tests that arm a weapon slot with 311 rely on this order.
            int64_t id = 310;
            for (const auto& [proto, count] : { std::pair<uint16_t, int16_t> { kBarBinoculars, 1 },
                     { kBarGrenade, 1 }, { kBarGrenade, 1 }, { kBarTrap, 1 }, { kBarMedkit, 3 }, { kBarMedkit, 1 } }) {
                IntrusivePtr<Stuff> item = MakeItem(id++, proto);
                item->count = count;
                unit.container->AddStuff(item);
            }
        }
        Mate()->cell = CellPoint(7, 5);
        Mate()->status.hp = 40;
        battle->turnPlayerId = kOwnId;
        battle->selectedUnitId = kActor;
        battle->wayPointWalker = nullptr;
    }

    void AddCarried(uint16_t proto, int16_t count)
    {
        // The id grows with the container's count, which keeps it apart from earlier additions as
        // long as nothing is removed between two calls.
        IntrusivePtr<Stuff> item = MakeItem(400 + Actor()->container->GetCount(), proto);
        item->count = count;
        Actor()->container->AddStuff(item);
    }

    // What each button in use stands for: an item's prototype id, else -10 - kind.
    std::vector<int32_t> Slots() const
    {
        std::vector<int32_t> list;
        for (int32_t i = 0; i < Bar().count; ++i) {
            const ToolbarSlot slot = Bar().GetSlot(i);
            // Prototype ids are unsigned, so the negative codes of the special buttons cannot be
            // mistaken for an item.
            list.push_back(slot.kind == ToolbarSlot::kItem ? slot.itemId : -10 - slot.kind);
        }
        return list;
    }

    // Looks through the direct children of the holder's node for one at the given depth. The
    // tolerance of 0.01 is small enough to keep the count at -10.1 apart from the cost at -10.0. A
    // holder without a node or without children simply has neither.
    bool HolderHasDepth(int32_t index, float depth) const
    {
        const IntrusivePtr<SceneNode> node = Bar().iconHolders[static_cast<size_t>(index)]->GetNode();
        if (!node || !node->HasChildren())
            return false;
        for (const auto& child : node->GetChildren()->Nodes()) {
            const auto* scene = dynamic_cast<const SceneNode*>(child.Get());
            if (scene && std::fabs(scene->GetPosition().z - depth) < 0.01f)
                return true;
        }
        return false;
    }

    // Gives the own player and the clan data the same clan id, then sets the level of one clan
    // feature. With active false everything but that level is still in place, so a missing button
    // can be put down to the level alone.
    void OwnClanBonus(bool active)
    {
        battle->clanFeaturesEnabled = true;
        client->ownPlayer->clanId = kBarClan;
        client->clanData = MakeCounted<ClanData>();
        client->clanData->id = kBarClan;
        OwnFeatures().entries[5].level = active ? 1 : 0;
    }

};

// These follow from the -10 - kind rule in Slots(): kinds 0, 1 and 2 give -10, -11 and -12.
constexpr int32_t kBarKamikaze = -10;
constexpr int32_t kBarDisarm = -11;
constexpr int32_t kBarClanPanel = -12;

TEST_F(ToolbarOnScreen, TheButtonsFollowTheUnitsWeaponFeaturesItemsAndTrapInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void(ToolbarOnScreen&)> arrange;
        std::vector<int32_t> slots;
    };
    const std::vector<int32_t> parts = { kBarBayonet, kBarLauncher, kBarFixedOptic };
    // Five hand-made stacks beyond the rifle's parts do not mean as many buttons: the medkits of 3
    // and 1 share one, and the two hand grenades are left out unless the inventory feature is on.
    const std::vector<int32_t> carried = { kBarBayonet, kBarLauncher, kBarFixedOptic, kBarBinoculars, kBarTrap,
        kBarMedkit };
    const Case cases[] = {
        { "no first weapon (no container): nothing, not even the clan bonus",
            [](ToolbarOnScreen& t) {
                t.Actor()->container = nullptr;
                t.OwnClanBonus(true);
            },
            {} },
        { "the parts and the carried items", [](ToolbarOnScreen&) { }, carried },
        { "grenades with the inventory feature",
            [](ToolbarOnScreen& t) { t.Actor()->bonus.features[kBarFeatureInventory] = 1; },
            { kBarBayonet, kBarLauncher, kBarFixedOptic, kBarBinoculars, kBarGrenade, kBarTrap, kBarMedkit } },
        { "kamikaze only with a grenade in a weapon slot",
            [](ToolbarOnScreen& t) { t.Actor()->bonus.features[kBarFeatureAutouse] = 1; }, carried },
        { "kamikaze first",
            [](ToolbarOnScreen& t) {
                t.Actor()->bonus.features[kBarFeatureAutouse] = 1;
                // Item 311 is the first hand grenade. The feature alone, as in the row before,
                // adds no button.
                t.Actor()->unit->equipSlots = { 0, kBarRifleItem, 311 };
            },
            { kBarKamikaze, kBarBayonet, kBarLauncher, kBarFixedOptic, kBarBinoculars, kBarTrap, kBarMedkit } },
        { "disarm on an own trap with room",
            [](ToolbarOnScreen& t) {
                t.Actor()->bonus.features[kBarFeatureDisarm] = 1;
                auto trap = MakeCounted<GameTrap>(kBarTrap, 90, CellPoint(5, 5), 1);
                trap->ownerId = kOwnId;
                t.battle->trapManager->AddTrap(trap);
            },
            { kBarDisarm, kBarBayonet, kBarLauncher, kBarFixedOptic, kBarBinoculars, kBarTrap, kBarMedkit } },
        { "no disarm on a mate's trap",
            [](ToolbarOnScreen& t) {
                t.Actor()->bonus.features[kBarFeatureDisarm] = 1;
                auto trap = MakeCounted<GameTrap>(kBarTrap, 90, CellPoint(5, 5), 1);
                // Cell, team and prototype are those of the row before; the owner id is what takes
                // the button away.
                trap->ownerId = kRivalId;
                t.battle->trapManager->AddTrap(trap);
            },
            carried },
        { "no disarm without room",
            [](ToolbarOnScreen& t) {
                t.Actor()->bonus.features[kBarFeatureDisarm] = 1;
                auto trap = MakeCounted<GameTrap>(kBarTrap, 90, CellPoint(5, 5), 1);
                trap->ownerId = kOwnId;
                t.battle->trapManager->AddTrap(trap);
                // Fills the container to the last place. The filler is a medkit kind the unit
                // already carries, so it adds no button of its own and the expected list stays the
                // same.
                while (t.Actor()->container->HasRoomFor(1))
                    t.AddCarried(kBarMedkit, 1);
            },
            carried },
        { "the clan bonus last", [](ToolbarOnScreen& t) { t.OwnClanBonus(true); },
            { kBarBayonet, kBarLauncher, kBarFixedOptic, kBarBinoculars, kBarTrap, kBarMedkit, kBarClanPanel } },
        { "no clan bonus without an active feature", [](ToolbarOnScreen& t) { t.OwnClanBonus(false); }, carried },
        { "no clan bonus for a watcher",
            [](ToolbarOnScreen& t) {
                t.OwnClanBonus(true);
                t.battle->spectator = true;
            },
            carried },
    };
    for (const Case& c : cases) {
        // The rows change the shared unit, battle and client, so the whole state is put back
        // first. Outfit restores the container, the features and the weapon slots; the four
        // statements after it undo traps, the watcher flag and the clan.
        Outfit(*Actor(), true);
        battle->trapManager = MakeCounted<TrapManager>();
        battle->spectator = false;
        battle->clanFeaturesEnabled = false;
        client->clanData = nullptr;
        c.arrange(*this);
        Bar().RebuildSlots(Actor());
        EXPECT_EQ(Slots(), c.slots) << c.name;
        for (int32_t i = 0; i < GameScreen::kToolbarButtons; ++i) {
            // Looks at the unused buttons as well, since a button left visible from a longer row
            // before would otherwise go unnoticed.
            EXPECT_EQ(Bar().buttons[static_cast<size_t>(i)]->IsOwnVisible(), i < Bar().count) << c.name << " " << i;
            if (i < Bar().count) {
                // Hotkeys go by place, not by item: the first button in use has F1, the second F2,
                // counting on the key codes being consecutive.
                EXPECT_EQ(Bar().buttons[static_cast<size_t>(i)]->GetHotkey(), KEY_F1 + i) << c.name;
            }
        }
    }
    // Buttons stand 42 apart from 210 on, so the twentieth is at 210 + 42 * 19 = 1008.
    EXPECT_EQ(Bar().buttons[19]->GetPosition().x, 210.0f + 42.0f * 19);
}

TEST_F(ToolbarOnScreen, TheLaterCandidatesDropOnceTwentyAreUsedTheClanBonusFirst)
{
    // 14 more medkit kinds: with the 6 buttons of the outfit, 20 before the clan bonus.
    std::string medkits = "<group>";
    // Gives the ids 20101 to 20114. They have to be known to the repository before items of these
    // kinds are made below.
    for (int i = 0; i < 14; ++i)
        medkits += "<stuff><id>" + std::to_string(20101 + i) + "</id><ap>1</ap><count>3</count></stuff>";
    folder.WriteFile("bar-medkits.xml", medkits + "</group>");
    PrototypeRepository::Instance()->LoadStuffFile(folder / "bar-medkits.xml", StuffProto::kKindMedkit);
    OwnClanBonus(true);
    Bar().RebuildSlots(Actor());
    ASSERT_EQ(Slots().back(), kBarClanPanel);
    // Thirteen new kinds and the 6 buttons of the outfit make 19, which leaves the twentieth place
    // to the clan bonus.
    for (uint16_t i = 0; i < 13; ++i)
        AddCarried(static_cast<uint16_t>(20101 + i), 1);
    Bar().RebuildSlots(Actor());
    EXPECT_EQ(Bar().count, GameScreen::kToolbarButtons);
    EXPECT_EQ(Slots().back(), kBarClanPanel);
    // The fourteenth kind is the twentieth candidate. It takes the last place and the clan bonus,
    // being added last, finds none.
    AddCarried(20114, 1);
    Bar().RebuildSlots(Actor());
    EXPECT_EQ(Bar().count, GameScreen::kToolbarButtons);
    EXPECT_EQ(Slots().back(), 20114);
}

TEST_F(ToolbarOnScreen, CountsShowAboveOneAndTheLaunchersCountIsItsAmmunition)
{
    struct Case {
        const char* name;
        int16_t launcherAmmo;
        bool launcherCount;
        bool launcherEnabled;
    };
    const Case cases[] = {
        { "no ammunition", 0, false, false },
        { "one grenade", 1, false, true },
        { "two stacks", 3, true, true },
    };
    for (const Case& c : cases) {
        Outfit(*Actor(), true);
        if (c.launcherAmmo > 0) {
            // For 1 this adds a single stack of 1. For 3 it adds a stack of 2 and the next step
            // one of 1, so the launcher's ammunition lies in two stacks.
            AddCarried(kBarLauncherAmmo, static_cast<int16_t>(c.launcherAmmo - 1 > 0 ? 2 : 1));
            if (c.launcherAmmo > 2)
                AddCarried(kBarLauncherAmmo, 1);
        }
        // Brings the hand grenades in as the button at index 4, between the binoculars and the
        // trap, which the indexes below depend on.
        Actor()->bonus.features[kBarFeatureInventory] = 1;
        Bar().RebuildSlots(Actor());
        ASSERT_EQ(Slots(), std::vector<int32_t>({ kBarBayonet, kBarLauncher, kBarFixedOptic, kBarBinoculars,
                               kBarGrenade, kBarTrap, kBarMedkit }))
            << c.name;
        EXPECT_FALSE(HolderHasDepth(0, kBarCountDepth)) << c.name;
        EXPECT_EQ(HolderHasDepth(1, kBarCountDepth), c.launcherCount) << c.name;
        // Without ammunition the launcher keeps its button, but the button is disabled.
        EXPECT_EQ(Bar().buttons[1]->IsOwnEnabled(), c.launcherEnabled) << c.name;
        EXPECT_FALSE(HolderHasDepth(2, kBarCountDepth)) << c.name;
        EXPECT_FALSE(HolderHasDepth(3, kBarCountDepth)) << c.name;
        // Two grenades of one kind, one trap, medkits 3 + 1.
        EXPECT_TRUE(HolderHasDepth(4, kBarCountDepth)) << c.name;
        EXPECT_FALSE(HolderHasDepth(5, kBarCountDepth)) << c.name;
        EXPECT_TRUE(HolderHasDepth(6, kBarCountDepth)) << c.name;
        EXPECT_TRUE(HolderHasDepth(6, kBarCostDepth)) << c.name;
    }
}

TEST_F(ToolbarOnScreen, ActionCostsOfZeroCountAsOneAndTheButtonsFollowTheTurnAndThePool)
{
    // The feature and the grenade in a weapon slot are both needed for the kamikaze button, and
    // they stay the same for the whole table.
    Actor()->bonus.features[kBarFeatureAutouse] = 1;
    Actor()->unit->equipSlots = { 0, kBarRifleItem, 311 };
    struct Case {
        const char* name;
        int64_t turn;
        int8_t points;
        bool walking;
        bool kamikaze;
        bool medkit;
    };
    // With 1 point left the kamikaze can still be used and the medkit cannot, so the medkit costs
    // more than 1. With 0 points even the kamikaze is off, which shows that its cost is not taken
    // as 0.
    const Case cases[] = {
        { "own turn, points enough", kOwnId, 10, false, true, true },
        { "one point", kOwnId, 1, false, true, false },
        { "no points", kOwnId, 0, false, false, false },
        { "walking", kOwnId, 10, true, false, false },
        { "their turn", kRivalId, 10, false, false, false },
    };
    for (const Case& c : cases) {
        battle->turnPlayerId = c.turn;
        Actor()->status.commonAp = c.points;
        battle->wayPointWalker = nullptr;
        if (c.walking) {
            // A walker holding the acting unit stands for a walk under way, and it blocks the
            // buttons even with the turn and 10 points at hand.
            battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
            battle->wayPointWalker->unit = Actor();
        }
        Bar().RebuildSlots(Actor());
        // The button keeps its place and stays visible when it cannot be used; what changes is
        // whether it is enabled.
        ASSERT_EQ(Slots().front(), kBarKamikaze) << c.name;
        EXPECT_TRUE(Bar().buttons[0]->IsOwnVisible()) << c.name;
        EXPECT_EQ(Bar().buttons[0]->IsOwnEnabled(), c.kamikaze) << c.name;
        EXPECT_EQ(Bar().buttons[0]->GetHint(),
            Text("hint.kamikaze_suicide") + FormatText(Text("hint.aprequire"), { 1 }))
            << c.name;
        EXPECT_TRUE(HolderHasDepth(0, kBarCostDepth)) << c.name;
        // The medkit is the last button here, because no clan bonus is set up in this test.
        EXPECT_EQ(Bar().buttons[static_cast<size_t>(Bar().count - 1)]->IsOwnEnabled(), c.medkit) << c.name;
    }
    battle->wayPointWalker = nullptr;
}

TEST_F(ToolbarOnScreen, AMedkitMayGoToAMateWithinReachOnlyWithTheFeature)
{
    struct Case {
        const char* name;
        CellPoint mate;
        bool feature;
        bool mateTarget;
    };
    const Case cases[] = {
        { "diagonal", CellPoint(6, 6), true, true },
        { "two cells", CellPoint(7, 5), true, false },
        { "without the feature", CellPoint(6, 6), false, false },
    };
    for (const Case& c : cases) {
        Outfit(*Actor(), true);
        Actor()->bonus.features[kBarFeatureCureOther] = c.feature ? 1 : 0;
        // Has to follow Outfit, which puts the mate at (7, 5). From the actor's cell (5, 5) the
        // cell (6, 6) is a diagonal neighbour and within reach, while (7, 5) is two cells off.
        Mate()->cell = c.mate;
        Bar().RebuildSlots(Actor());
        ASSERT_EQ(Slots().back(), kBarMedkit) << c.name;
        EXPECT_EQ(Bar().GetSlot(Bar().count - 1).mateTarget, c.mateTarget) << c.name;
    }
    // An index below 0 or at the count gives a plain item slot with id 0 instead of reading past
    // the slots in use.
    EXPECT_EQ(Bar().GetSlot(-1).kind, ToolbarSlot::kItem);
    EXPECT_EQ(Bar().GetSlot(Bar().count).itemId, 0);
}

TEST_F(ToolbarOnScreen, F1AndAClickEachUseTheItemOnceAndKamikazeAsksBeforeTheAbilityGoesOut)
{
    std::vector<std::vector<int64_t>> modes;
    std::vector<int64_t> costs;
    std::vector<int64_t> abilities;
    // Records three operations by name. Of the cost label just the fourth argument, the cost, is
    // kept, and of the ability request the first.
    battle->SetEventProbe([&](const std::string& operation, const std::vector<int64_t>& arguments) {
        if (operation == "SetActionMode")
            modes.push_back(arguments);
        if (operation == "ShowApCostLabel")
            costs.push_back(arguments[3]);
        if (operation == "RequestAbility")
            abilities.push_back(arguments[0]);
    });
    // Without parts on the rifle, the binoculars (1 point) take the first button and enter the item mode.
    Actor()->container->FindById(kBarRifleItem)->upgrades = {};
    battle->gameScreen->RefreshUnitPanel(Actor());
    ASSERT_FALSE(Slots().empty());
    ASSERT_EQ(Slots().front(), kBarBinoculars);

    // The mouse rests in the middle of the window, away from the button, so the key alone can set
    // off the action. Frames run after both the press and the release, and the single entry
    // expected shows that the two together act once.
    Frame(kBarWidth / 2, kBarHeight / 2);
    engine_events::PressKey(engine_events::Key::F1);
    Frame(kBarWidth / 2, kBarHeight / 2);
    engine_events::ReleaseKey(engine_events::Key::F1);
    Frame(kBarWidth / 2, kBarHeight / 2);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], (std::vector<int64_t> { BattleController::kModeUseItem, kBarBinoculars }));

    battle->SetActionMode(BattleController::kModeNone, 0);
    battle->LockActions(0);
    // Cleared after the mode was set back, as that call can itself be recorded; what is counted
    // next then comes from the click.
    modes.clear();
    ClickOn(*Bar().buttons[0]);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], (std::vector<int64_t> { BattleController::kModeUseItem, kBarBinoculars }));
    ASSERT_FALSE(costs.empty());
    EXPECT_EQ(costs.back(), 1);

    battle->SetActionMode(BattleController::kModeNone, 0);
    battle->LockActions(0);
    Actor()->bonus.features[kBarFeatureAutouse] = 1;
    Actor()->unit->equipSlots = { 0, kBarRifleItem, 311 };
    battle->gameScreen->RefreshUnitPanel(Actor());
    ASSERT_EQ(Slots().front(), kBarKamikaze);
    ClickOn(*Bar().buttons[0]);
    auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->GetScreens().back().Get());
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->GetYesButton());
    // The click has opened the question and nothing more: no ability is requested and no byte sent
    // until the answer.
    ExpectNothingMoreSent();
    EXPECT_TRUE(abilities.empty());
    ClickOn(*popup->GetYesButton());
    // The answer goes once the popup has closed.
    for (int i = 0; i < 10; ++i)
        Frame(kBarWidth / 2, kBarHeight / 2, 100);
    EXPECT_EQ(abilities, std::vector<int64_t> { 0 });
    // The message carries the acting unit's id as 8 bytes, low byte first, followed by four zero
    // bytes.
    ExpectReceived(523, Concat({ Le64(kActor), Bytes { 0, 0, 0, 0 } }));
    ExpectNothingMoreSent();
}

} // namespace
