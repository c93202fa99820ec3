/*
 * Checks traps from the manager down to the picture on the map: lookup and removal, the colour a
 * viewer gets, the fades of the visual and the hint text. The fixture loads the prototypes,
 * installs the battle view and sets up a map, since a visual attaches itself to the map's root.
 * Colour and hint depend on shared state in BattleController, such as the own team and the watcher
 * flag, so the tests set that state before they ask.
 */
#include "battle/control/BattleController.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualTrap.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "model/lobby/Player.h"
#include "model/lobby/StuffHint.h"
#include "model/world/TeamColorTable.h"
#include "model/world/TrapManager.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kMineProto = 60201;
constexpr uint16_t kSensorProto = 60202;
constexpr uint16_t kUnknownProto = 12345;
constexpr int8_t kOwnTeam = 1;
constexpr int16_t kOtherTeam = 2;
constexpr uint32_t kYellow = GameTrap::kOwnColor;
constexpr uint32_t kRed = GameTrap::kForeignColor;
constexpr int32_t kTrapMapSize = 20;
// A negative cell marks a trap that is not placed; setting it on a placed trap takes the trap off
// the map.
const CellPoint kNowhere(-1, -1);

class TrapTest : public testing::Test {
protected:
    TrapTest()
    {
        Application::Instance();
        UseDataPrototypes(m_folder);
        InstallBattleView();
        MapView::Instance()->Setup(kTrapMapSize, kTrapMapSize, nullptr);
        BattleController::Instance()->ownTeam = kOwnTeam;
        GameClient::Instance()->ownPlayer = MakeCounted<Player>();
    }

    // Makes the trap unplaced and then moves it, so that placing goes through SetPosition as it
    // does for a trap already known. A negative x leaves the trap without a cell.
    static IntrusivePtr<GameTrap> Trap(int64_t id, int16_t team, const CellPoint& cell, uint16_t proto = kMineProto)
    {
        auto trap = MakeCounted<GameTrap>(proto, id, kNowhere, team);
        if (cell.x >= 0)
            trap->SetPosition(cell);
        return trap;
    }

    // Keeps the order of the list, so comparing ids also checks the order in which the manager
    // holds its traps.
    static std::vector<int64_t> Ids(const TrapManager::TrapList& traps)
    {
        std::vector<int64_t> ids;
        for (const IntrusivePtr<GameTrap>& trap : traps)
            ids.push_back(trap->GetId());
        return ids;
    }

    static std::vector<int64_t> Ids(const TrapManager& manager)
    {
        TrapManager::TrapList traps;
        manager.GetTraps(traps);
        return Ids(traps);
    }

    // The effects left on the map: nodes on the effect layer under the map's root.
    static std::vector<IntrusivePtr<SceneNode>> Effects()
    {
        std::vector<IntrusivePtr<SceneNode>> effects;
        // Can be null when nothing hangs under the root, which counts as no effects.
        IntrusivePtr<HierarchyNode::Attachment> children = MapView::Instance()->GetRoot()->GetChildren();
        if (!children)
            return effects;
        for (const IntrusivePtr<HierarchyNode>& child : children->Nodes()) {
            auto node = DynamicPtrCast<SceneNode>(child);
            if (node && node->GetLayer() == GameTrap::kSensorEffectLayer)
                effects.push_back(node);
        }
        return effects;
    }

    TempFolder m_folder;
};

TEST_F(TrapTest, TheManagerFindsAndRemovesByIdAndAKnownIdIsReplaced)
{
    TrapManager manager;
    // Puts the traps at x = id - 10, so 11, 12 and 13 lie on (1, 2), (2, 2) and (3, 2).
    for (int64_t id : { 11, 12, 13 })
        manager.AddTrap(Trap(id, kOtherTeam, CellPoint(static_cast<int16_t>(id - 10), 2)));

    EXPECT_FALSE(manager.RemoveTrap(99));
    EXPECT_EQ(Ids(manager), (std::vector<int64_t> { 11, 12, 13 }));
    EXPECT_EQ(manager.FindTrap(99), nullptr);
    EXPECT_EQ(manager.FindTrapAt(CellPoint(9, 9)), nullptr);
    EXPECT_EQ(manager.FindTrapAt(CellPoint(2, 2))->GetId(), 12);

    // Holding the old trap keeps it alive past its removal, so the cell lookup further down comes
    // back empty because the manager let go of it, not because it was destroyed.
    IntrusivePtr<GameTrap> old = manager.FindTrap(12);
    IntrusivePtr<GameTrap> fresh = Trap(12, kOwnTeam, kNowhere, kSensorProto);
    EXPECT_TRUE(manager.RemoveTrap(12));
    manager.AddTrap(fresh);
    EXPECT_EQ(manager.FindTrap(12), fresh);
    // The trap added again under id 12 goes to the end and does not take the old place.
    EXPECT_EQ(Ids(manager), (std::vector<int64_t> { 11, 13, 12 }));
    EXPECT_EQ(manager.FindTrapAt(CellPoint(2, 2)), nullptr);
    // Trap 12 has no cell now, yet asking for the cell (-1, -1) must not find it.
    EXPECT_EQ(manager.FindTrapAt(kNowhere), nullptr);
}

TEST_F(TrapTest, TrapsOnACellLeaveOutTheGivenTeamAndWeaponTrapsAreAppended)
{
    const CellPoint cell(5, 5);
    TrapManager manager;
    manager.AddTrap(Trap(1, 1, cell));
    manager.AddTrap(Trap(2, 2, cell, kSensorProto));
    manager.AddTrap(Trap(3, 1, cell, kSensorProto));
    manager.AddTrap(Trap(4, 3, cell));
    // Traps 5 and 6 are off the cell, one on a neighbour and one unplaced, so neither may show up
    // in the lists by cell.
    manager.AddTrap(Trap(5, 2, CellPoint(6, 5)));
    manager.AddTrap(Trap(6, 2, kNowhere));

    struct Case {
        int16_t team;
        std::vector<int64_t> ids;
    };
    // The given team is the one left out: team 1 owns traps 1 and 3, which leaves 2 and 4. No trap
    // belongs to team 7, so that row gets all four on the cell.
    for (const Case& test : { Case { 1, { 2, 4 } }, Case { 2, { 1, 3, 4 } }, Case { 3, { 1, 2, 3 } },
             Case { 7, { 1, 2, 3, 4 } } }) {
        EXPECT_EQ(Ids(manager.GetTrapsAt(cell, test.team)), test.ids) << test.team;
    }
    EXPECT_TRUE(manager.GetTrapsAt(kNowhere, 1).empty());

    // The list starts with trap 90 to show that the call appends and does not clear. Sensors 2 and
    // 3 carry no weapon and are left out, while 5 and 6 count wherever they are.
    TrapManager::TrapList weapons { Trap(90, 1, kNowhere) };
    manager.GetWeaponTraps(weapons);
    EXPECT_EQ(Ids(weapons), (std::vector<int64_t> { 90, 1, 4, 5, 6 }));
}

TEST_F(TrapTest, OnlyASensorRemovedInViewLeavesTheEffectOnItsCell)
{
    const CellPoint cell(4, 7);
    struct Case {
        const char* name;
        uint16_t proto;
        bool hidden;
        bool seen;
        bool effect;
    };
    const Case cases[] = {
        { "sensor in view", kSensorProto, false, true, true },
        { "sensor out of view", kSensorProto, false, false, false },
        { "hidden sensor", kSensorProto, true, true, false },
        { "mine in view", kMineProto, false, true, false },
        { "no trap prototype", kRifleProto, false, true, false },
    };
    for (const Case& test : cases) {
        TrapManager manager;
        IntrusivePtr<GameTrap> trap = Trap(1, kOtherTeam, cell, test.proto);
        // Placed first and then taken off its cell, so the trap has no place left for an effect
        // when it is removed.
        if (test.hidden)
            trap->SetPosition(kNowhere);
        trap->removalSeen = test.seen;
        manager.AddTrap(trap);
        // Gives up the test's own reference, leaving the manager's as the last one when the trap
        // is removed.
        trap = nullptr;
        // Effects of earlier rows stay on the map, so the rows compare against the number found
        // just before the removal.
        const size_t before = Effects().size();
        ASSERT_TRUE(manager.RemoveTrap(1));
        std::vector<IntrusivePtr<SceneNode>> effects = Effects();
        ASSERT_EQ(effects.size(), before + (test.effect ? 1 : 0)) << test.name;
        if (!test.effect)
            continue;
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        EXPECT_EQ(effects.back()->GetPosition(), Vector3(point.x, point.y, MapView::kPlacedDepth));
    }
}

TEST_F(TrapTest, ColoursFollowTheSideOrForAWatcherTheTeamOrParticipant)
{
    BaseFile::ShortStringLengths = true;
    Wire wire;
    wire << int16_t { 3 };
    // Three participants with the indexes 4, 14 and -3: one inside the colour table and one beyond
    // each end of it.
    for (auto [playerId, index] : { std::pair<int64_t, int8_t> { 501, 4 }, { 502, 14 }, { 503, -3 } }) {
        Player player;
        player.id = playerId;
        wire << int8_t { 0 } << uint8_t { 1 } << index << uint32_t { 0 } << int8_t { 0 } << PlayerWire(player)
             << uint8_t { 0 };
    }
    IntrusivePtr<MemoryFile> stream = Stream(wire.Get());
    // Reading starts at the stream's position, so it is set to the beginning first.
    stream->Seek(0, BaseFile::kSeekBegin);
    auto participants = MakeCounted<GameTurnManager>();
    ASSERT_TRUE(participants->Read(*stream));

    struct Case {
        const char* name;
        bool watcher;
        bool ownTeamEach;
        int16_t team;
        int64_t ownerId;
        uint32_t color;
    };
    // A watcher gets the team's table colour up to team 13. With solo teams on, the owner's
    // participant index is used in its place. A number outside the table or an unknown owner falls
    // back to the rule of sides: index 14 on the own team is yellow, index -3 on the other team
    // red.
    const Case cases[] = {
        { "own team", false, false, kOwnTeam, 501, kYellow },
        { "other team", false, false, kOtherTeam, 501, kRed },
        { "watcher, team 2", true, false, kOtherTeam, 0, TeamColorTable[2] },
        { "watcher, team 13", true, false, 13, 0, TeamColorTable[13] },
        { "watcher, team 14", true, false, 14, 0, kRed },
        { "watcher, team -1", true, false, -1, 0, kRed },
        { "watcher, team 101", true, false, 101, 0, kRed },
        { "each, index 4", true, true, kOtherTeam, 501, TeamColorTable[4] },
        { "each, index 14", true, true, kOwnTeam, 502, kYellow },
        { "each, index -3", true, true, kOtherTeam, 503, kRed },
        { "each, unknown owner", true, true, kOtherTeam, 777, kRed },
    };
    BattleController* controller = BattleController::Instance();
    controller->turnManager = participants;
    for (const Case& test : cases) {
        controller->spectator = test.watcher;
        controller->soloTeams = test.ownTeamEach;
        auto trap = MakeCounted<GameTrap>(kMineProto, 1, kNowhere, test.team);
        trap->ownerId = test.ownerId;
        EXPECT_EQ(trap->GetColor(), test.color) << test.name;
        // Placing the trap creates its visual, which has to take over the same colour.
        trap->SetPosition(CellPoint(3, 3));
        ASSERT_NE(trap->GetVisual(), nullptr);
        EXPECT_EQ(trap->GetVisual()->GetColor(), test.color) << test.name;
    }
    controller->turnManager = nullptr;
    // The last row left both flags on, so this asks for a participant's colour with no turn
    // manager at all and must end at the foreign colour.
    EXPECT_EQ(MakeCounted<GameTrap>(kMineProto, 1, kNowhere, kOtherTeam)->GetColor(), kRed);
}

TEST_F(TrapTest, TheVisualFadesInOnItsCellFollowsItAndFadesOutOverTheColouredMarker)
{
    auto visual = MakeCounted<VisualTrap>("/-object/trap/trap.xml", TeamColorTable[3]);
    const IntrusivePtr<SceneNode>& node = visual->GetNode();
    ASSERT_NE(visual->GetPicture(), nullptr);
    ASSERT_NE(visual->GetStatusNode(), nullptr);
    EXPECT_EQ(node->GetParent(), MapView::Instance()->GetRoot().Get());
    EXPECT_EQ(node->GetTimer(), Application::Instance()->GetGameTimer());
    EXPECT_EQ(node->GetAlpha(), 0) << "unseen until placed";
    EXPECT_EQ(visual->GetStatusNode()->GetPosition(), Vector3(0, 0, 0.2f));
    for (const IntrusivePtr<SceneNode>& part : { visual->GetPicture(), visual->GetStatusNode() }) {
        EXPECT_EQ(part->GetParent(), node.Get());
        EXPECT_EQ(part->GetLayer(), VisualTrap::kLayer);
    }
    // The marker takes the colour at its corners, while the picture next to it must not be tinted.
    for (uint32_t corner : visual->GetStatusNode()->GetGeometry().colors)
        EXPECT_EQ(corner, TeamColorTable[3]);
    EXPECT_NE(visual->GetPicture()->GetGeometry().colors[0], TeamColorTable[3]) << "the picture keeps its colours";
    visual->SetColor(TeamColorTable[5]);
    EXPECT_EQ(visual->GetColor(), TeamColorTable[5]);
    EXPECT_EQ(visual->GetStatusNode()->GetGeometry().colors[2], TeamColorTable[5]);

    visual->SetCell(kNowhere);
    EXPECT_EQ(node->GetKeyframeCount(), 0u) << "a trap not placed stays as it is";

    // Expects a single keyframe, 800 after the node's present time, with the given colour. Looking
    // it up by exact time works because the node's clock does not advance between the change and
    // the check.
    const auto expectFade = [&node](uint32_t color) {
        ASSERT_EQ(node->GetKeyframeCount(), 1u);
        const IntrusivePtr<Keyframe> fade = node->FindKeyframe(node->Now() + 800);
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->GetColor(), color);
    };
    // The depth of a placed trap is its negated screen y, so it changes with the row the trap
    // stands on.
    const auto placedAt = [](const CellPoint& cell) {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        return Vector3(point.x, point.y, -point.y);
    };
    visual->SetCell(CellPoint(2, 9));
    EXPECT_EQ(node->GetPosition(), placedAt(CellPoint(2, 9)));
    expectFade(0xFFFFFFFF);

    // Moved straight on: the node goes along, the fade stays the one it had.
    visual->SetCell(CellPoint(6, 4));
    EXPECT_EQ(visual->GetCell(), CellPoint(6, 4));
    EXPECT_EQ(node->GetPosition(), placedAt(CellPoint(6, 4)));
    // Still one keyframe: a move between two cells must not start a second fade.
    expectFade(0xFFFFFFFF);

    visual->SetCell(kNowhere);
    EXPECT_EQ(visual->GetCell(), kNowhere);
    EXPECT_EQ(node->GetPosition(), placedAt(CellPoint(6, 4)));
    // The fade-out takes the place of the fade-in, as the count of one shows. It ends in white
    // with alpha 0, and the node stays on its last cell meanwhile.
    expectFade(0x00FFFFFF);
}

TEST_F(TrapTest, TheOwnSideAndAWatcherSeeTheItemAndOthersTheBareEnemyText)
{
    GameClient::Instance()->ownPlayer->level = 7;
    // Serves to build the expected text on its own, with the own player's level of 7 and the same
    // owner bonus as the trap.
    auto item = MakeCounted<StuffTrap>();
    item->SetPrototype(kMineProto);
    struct Case {
        const char* name;
        bool watcher;
        int16_t team;
        bool described;
    };
    const Case cases[] = {
        { "own team", false, kOwnTeam, true },
        { "other team", false, kOtherTeam, false },
        { "watcher", true, kOtherTeam, true },
    };
    for (const Case& test : cases) {
        BattleController::Instance()->spectator = test.watcher;
        auto trap = MakeCounted<GameTrap>(kMineProto, 1, kNowhere, test.team);
        trap->ownerBonus.skills[TrapProto::kSkillTrap] = 40;
        // Starts with other text, because the hint has to replace what is there and not add to it.
        std::string text = "old";
        trap->BuildHint(text, trap->ownerBonus);
        const std::string expected = test.described
            ? BuildStuffHint(item, &trap->ownerBonus, nullptr, 7, nullptr, false, false) + Text("hint.object_friendly")
            : Text("hint.object_enemy");
        EXPECT_EQ(text, expected) << test.name;
        // The item's name must show up for those who may know the trap and stay out of the text
        // for the enemy.
        EXPECT_EQ(text.find("Mine") != std::string::npos, test.described) << test.name;
    }
    // An empty text here would let the enemy row pass without showing anything.
    EXPECT_NE(Text("hint.object_enemy"), "");
}

TEST_F(TrapTest, AnIdNamingNoTrapGivesATrapWithoutWeaponPictureOrItemHint)
{
    // Attached before the traps are made, since looking up their prototype is what logs the
    // warning.
    IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    // Three ways to name no trap: the id of a weapon, an id without a prototype, and 0.
    for (uint16_t proto : { kRifleProto, kUnknownProto, uint16_t { 0 } }) {
        IntrusivePtr<GameTrap> trap = Trap(5, kOwnTeam, CellPoint(1, 1), proto);
        EXPECT_EQ(trap->GetPrototype(), nullptr) << proto;
        EXPECT_FALSE(trap->HasWeapon()) << proto;
        EXPECT_EQ(trap->GetVisual(), nullptr) << proto;
        // The trap still keeps its cell and its team, so it can be found and gives the friendly
        // text, without any item description.
        EXPECT_EQ(trap->GetPosition(), CellPoint(1, 1)) << proto;
        std::string text;
        trap->BuildHint(text, trap->ownerBonus);
        EXPECT_EQ(text, Text("hint.object_friendly")) << proto;

        TrapManager manager;
        manager.AddTrap(trap);
        TrapManager::TrapList weapons;
        manager.GetWeaponTraps(weapons);
        EXPECT_TRUE(weapons.empty()) << proto;
    }
    // The rifle's id exists but names another kind of item, which is worth a warning of its own.
    EXPECT_TRUE(log->ContainsAtLevel("Trap prototype is no trap. id: 50001", LogLevelWarning.value));
}

}
