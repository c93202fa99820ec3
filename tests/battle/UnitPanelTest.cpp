/*
 * The unit panel of the battle screen is checked on a running scene graph with a started battle,
 * from the text of the action-point row to the way the switch button brings out the second weapon.
 * The fixture starts engine, client and battle, then overwrites the own unit's points, stats and
 * equipment so that the expected rows are fixed. Tests move the clock and the pointer in frames,
 * so each hover lasts a known time. Battle state is set before the panel is refreshed, because the
 * refresh makes the captions, the slot icons and the hint node.
 */
#include "battle/control/BattleController.h"
#include "battle/view/GameScreen.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "model/lobby/MessageQueue.h"
#include "platform/HGE.h"
#include "support/BattleStartWire.h"
#include "support/DataItems.h"
#include "support/DrawnBox.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/SceneChildren.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The scene is opened at this size and pointer positions are worked out from it, so both uses have
// to keep the same numbers.
constexpr int kPanelWidth = 800;
constexpr int kPanelHeight = 600;
constexpr int64_t kPanelOwnId = 700;
constexpr int64_t kPanelRivalId = 701;
constexpr int64_t kPanelOwnUnit = 7001;
constexpr int64_t kPanelRivalUnit = 7011;
constexpr uint16_t kPanelYard = 3;
constexpr uint32_t kPanelSeed = 12345;
constexpr int64_t kPanelFirstWeapon = 301;
constexpr int64_t kPanelSecondWeapon = 302;
// Stat indexes of the most hit points and of the most action points of each pool.
constexpr int32_t kPanelStatHp = 2;
constexpr int32_t kPanelStatApCommon = 4;
constexpr int32_t kPanelStatApMove = 5;

// An action-point row: so many icons of each code in the row's order.
std::string ApRow(int common, int commonMarked, int move, int moveMarked, int missing)
{
    // ApRow(3, 1, 0, 2, 0) gives three plain main icons, one marked main icon and two marked bonus
    // icons. Within a pool the plain icons come before the marked ones, so points are spent from
    // the pool's right end.
    std::string row;
    for (const auto& [code, count] : { std::pair { "#{ap_common}", common }, { "#{ap_common_h}", commonMarked },
             { "#{ap_move}", move }, { "#{ap_move_h}", moveMarked }, { "#{ap_void}", missing } }) {
        for (int i = 0; i < count; ++i)
            row += code;
    }
    return row;
}

// The own unit with a rifle in each weapon slot, 4 main and 2 bonus points of 5 and 3, against a rival, on the
// battle screen of a window of the default size.
class UnitPanel : public testing::Test {
protected:
    UnitPanel()
    {
        Application::Instance();
        BaseFile::ShortStringLengths = true;
        StartSceneGraph(folder, kPanelWidth, kPanelHeight);
        UseDataPrototypes(folder);
        graph = StartGuiScene(folder, kPanelWidth, kPanelHeight);
        SetStartupPopupLayouts();
        Advance(100000);
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->id = kPanelOwnId;
        client->ownPlayer->SetNick("Hero");
        client->ownPlayer->unitIds = { kPanelOwnUnit, 0, 0 };
        client->units[0] = MakeCounted<::Unit>(kPanelOwnId, kPanelOwnUnit);
        // The queue is a singleton, so messages an earlier test left in it are drained before this
        // battle starts.
        while (MessageQueue::Instance()->Pop()) { }
        // A constructor cannot use ASSERT, so it stops here and leaves the screen null. Every test
        // of this fixture therefore begins by checking graph and screen and fails there instead of
        // using a null pointer.
        if (!graph)
            return;

        BattleStartSpec spec;
        spec.params.header.gametype = 1;
        spec.params.settingId = kPanelYard;
        spec.params.seed = kPanelSeed;
        spec.participants = { { kPanelOwnId, "Hero", 1, 0, 0, 0 }, { kPanelRivalId, "Rival", 2, 3, 0, 0 } };
        spec.units = { { kPanelOwnId, kPanelOwnUnit, 1 }, { kPanelRivalId, kPanelRivalUnit, 2 } };
        // The check is computed from the same setting and seed that go into the parameters above;
        // change one and the other has to follow.
        spec.mapCheck = GeneratedMapCheck(kPanelYard, kPanelSeed, 0);
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
        screen = battle->gameScreen;
        // These frames run the tasks of the new screen before units are looked up and changed.
        Frame(0, 0, 1000);
        Frame(0, 0);

        own = battle->unitManager->FindUnit(kPanelOwnUnit);
        rival = battle->unitManager->FindUnit(kPanelRivalUnit);
        own->container = MakeCounted<GameContainer>(kPanelOwnUnit, 30);
        own->container->AddStuff(MakeItem(kPanelFirstWeapon, kRifleProto));
        own->container->AddStuff(MakeItem(kPanelSecondWeapon, kSecondRifleProto));
        // Slots hold item ids, not items, so both rifles have to be in the container under exactly
        // these ids.
        own->unit->equipSlots = { 0, kPanelFirstWeapon, kPanelSecondWeapon };
        // The data tree's level 1 has no hit points: the start left both units at 0.
        for (const IntrusivePtr<GameUnit>& unit : { own, rival }) {
            unit->bonus.stats[kPanelStatHp] = 40;
            unit->status.hp = 40;
        }
        // With 4 of 5 main and 2 of 3 bonus points, 1 + 1 = 2 are missing, so the row at rest is
        // ApRow(4, 0, 2, 0, 2).
        own->status.commonAp = 4;
        own->status.moveAp = 2;
        own->bonus.stats[kPanelStatApCommon] = 5;
        own->bonus.stats[kPanelStatApMove] = 3;
        battle->turnPlayerId = kPanelOwnId;
        battle->selectedUnitId = kPanelOwnUnit;
        // The switch is not yet paid for, so the hint and the preview show its cost unless a test
        // sets this otherwise.
        battle->SetWeaponSwitchCharged(false);
    }

    ~UnitPanel() override
    {
        // The fixture drops its own reference before the battle ends and the screens are removed;
        // the task pass then lets finished tasks go. Client and battle are singletons, so the
        // player and the unit placed in the client are taken out again, or the next test would
        // find them.
        screen = nullptr;
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        client->ownPlayer = nullptr;
        client->units[0] = nullptr;
    }

    void Advance(int64_t milliseconds)
    {
        // The clock moves before the two timers run, so they work with the new time. Tasks do not
        // run here; that takes a Frame.
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // One pass of the main loop's tasks with the mouse at the window point.
    void Frame(int x, int y, int64_t milliseconds = 10)
    {
        Advance(milliseconds);
        RunTasksAt(graph->GetEngine(), x, y);
    }

    // The mouse moved onto the middle of the component and resting there for the time.
    void HoverFor(const char* name, int64_t milliseconds)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        // A missing component ends this helper only, and the calling test runs on.
        ASSERT_TRUE(component) << name;
        const WindowPoint at = WindowPointOf(*component, kPanelWidth, kPanelHeight);
        // There is one frame at 0 and one for every 50 ms up to and including the given time.
        // HoverFor(name, 200) thus makes five frames lasting 10 + 4 * 50 = 210 ms, and a time of 0
        // still makes one frame of 10 ms.
        for (int64_t passed = 0; passed <= milliseconds; passed += 50)
            Frame(at.x, at.y, passed == 0 ? 10 : 50);
    }

    // The mouse resting over the map, away from every component.
    void RestAwayFor(int64_t milliseconds)
    {
        for (int64_t passed = 0; passed <= milliseconds; passed += 50)
            Frame(560, 260, passed == 0 ? 10 : 50);
    }

    // A component without a node, or a node without children, counts as 0. The component itself
    // has to exist, since it is used unchecked.
    size_t ChildCount(const char* component) const
    {
        const IntrusivePtr<SceneNode> node = screen->GetComponent(component)->GetNode();
        return node && node->HasChildren() ? node->GetChildren()->Nodes().size() : 0;
    }

    // Both the component and its node have to exist. The reference does not keep the node alive.
    SceneNode& Node(const char* component) const { return *screen->GetComponent(component)->GetNode(); }

    DrawnBox Box(const char* component) const { return DrawnBox::Of(Node(component)); }

    // Members are destroyed in reverse order, so the folder the scene was started from goes after
    // the others.
    TempFolder folder;
    ManualClock clock;
    SceneGraph* graph { nullptr };
    GameClient* client { GameClient::Instance() };
    BattleController* battle { BattleController::Instance() };
    IntrusivePtr<GameScreen> screen;
    IntrusivePtr<GameUnit> own;
    IntrusivePtr<GameUnit> rival;
};

// Mode 1 is a move and mode 0 an action, and they treat a cost that cannot be paid differently. A
// move of 7 against 4 + 2 marks nothing, while an action of 6 against 4 marks all four main
// points. Missing points are never marked; they only fill the end of the row.
TEST(UnitPanelRow, MarksThePointsThePendingActionWouldSpend)
{
    struct Case {
        const char* name;
        int8_t main;
        int8_t bonus;
        int8_t missing;
        int32_t mode;
        int32_t cost;
        std::string row;
    };
    const Case cases[] = {
        // A move spends the bonus pool first, then the last points of the main pool.
        { "move 3 of 4 + 2", 4, 2, 0, 1, 3, ApRow(3, 1, 0, 2, 0) },
        { "move 2 of 4 + 2", 4, 2, 2, 1, 2, ApRow(4, 0, 0, 2, 2) },
        { "move beyond both pools", 4, 2, 0, 1, 7, ApRow(4, 0, 2, 0, 0) },
        // An action spends main points only, at most the whole pool.
        { "action 6 of 4", 4, 2, 0, 0, 6, ApRow(0, 4, 2, 0, 0) },
        { "action 1 of 4", 4, 2, 1, 0, 1, ApRow(3, 1, 2, 0, 1) },
        { "other mode", 4, 2, 0, 2, 3, ApRow(4, 0, 2, 0, 0) },
        { "negative cost", 4, 2, 1, 0, -2, ApRow(4, 0, 2, 0, 1) },
        { "empty pools", 0, 0, 3, 1, 2, ApRow(0, 0, 0, 0, 3) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameScreen::BuildActionPointRow(c.main, c.bonus, c.missing, c.mode, c.cost), c.row) << c.name;
}

// The row is filled whoever's turn it is; the counter shows only on the own turn.
TEST_F(UnitPanel, TheCounterOfPointsShowsOnlyOnTheOwnTurn)
{
    ASSERT_TRUE(graph && screen && screen->IsLoaded());
    for (int64_t turnPlayer : { kPanelOwnId, kPanelRivalId }) {
        SCOPED_TRACE(turnPlayer);
        battle->turnPlayerId = turnPlayer;
        screen->RefreshUnitPanel(own);
        EXPECT_EQ(screen->toolbar.apRow->GetCaption(), ApRow(4, 0, 2, 0, 2));
        // The counter adds both pools, 4 + 2, and its caption is set even while it is hidden.
        EXPECT_EQ(screen->toolbar.apCounter->GetCaption(), "6");
        EXPECT_EQ(screen->toolbar.apCounter->IsOwnVisible(), turnPlayer == kPanelOwnId);
        EXPECT_EQ(screen->toolbar.endButton->IsOwnVisible(), turnPlayer == kPanelOwnId);
    }
}

TEST_F(UnitPanel, TheOwnUnitFillsBothWeaponSlotsAndTheSecondWeaponsHint)
{
    ASSERT_TRUE(graph && screen && screen->IsLoaded());
    screen->RefreshUnitPanel(own);
    EXPECT_TRUE(screen->toolbar.component->IsOwnVisible());
    EXPECT_NE(screen->toolbar.weaponSlot1->GetHint(), "");
    for (const char* slot : { "weaponslot1", "weaponslot2" }) {
        SCOPED_TRACE(slot);
        ASSERT_EQ(ChildCount(slot), 1u);
        const IntrusivePtr<HierarchyNode> child = Node(slot).GetChildren()->Nodes()[0];
        auto* icon = dynamic_cast<SceneNode*>(child.Get());
        ASSERT_TRUE(icon);
        // The icon stands on the slot's origin with a small offset in depth and shares the slot's
        // layer.
        EXPECT_EQ(icon->GetPosition(), Vector3(0, 0, -0.1f));
        EXPECT_EQ(icon->GetLayer(), Node(slot).GetLayer());
    }
    // The second weapon's hint is the switch's, standing on the place of "weaponslot2hint".
    const IntrusivePtr<GUIComponent> swap = screen->toolbar.swapWeaponButton;
    const IntrusivePtr<SceneNode> hint = swap->GetHintNode();
    ASSERT_TRUE(hint);
    ASSERT_TRUE(swap->GetHintPlace());
    EXPECT_EQ(*swap->GetHintPlace(), Node("weaponslot2hint").GetWorldPosition());
    // Only the beginning is compared, because the cost may follow the text.
    EXPECT_EQ(swap->GetHint().rfind(Text("Screen.Game.changeHint"), 0), 0u);
    // The component lends the hint its place and nothing more: the hint node does not hang under
    // it.
    EXPECT_EQ(ChildCount("weaponslot2hint"), 0u);
    EXPECT_EQ(ChildCount("secondweaponicon"), 1u);

    // A refresh replaces what the slots showed.
    screen->RefreshUnitPanel(own);
    for (const char* slot : { "weaponslot1", "weaponslot2", "secondweaponicon" })
        EXPECT_EQ(ChildCount(slot), 1u) << slot;
    // The old node is still held by the local pointer, so a new one cannot have the same address
    // and the comparison tells them apart.
    EXPECT_NE(swap->GetHintNode(), hint);
}

TEST_F(UnitPanel, ADeadForeignOrMissingUnitHidesTheToolbarAndKeepsTheSlots)
{
    ASSERT_TRUE(graph && screen && screen->IsLoaded());
    const struct {
        const char* name;
        bool dead;
        IntrusivePtr<GameUnit> unit;
    } cases[] = { { "dead", true, own }, { "foreign", false, rival }, { "none", false, nullptr } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own->status.hp = 40;
        // Each case first refreshes with the living own unit. The toolbar is then shown and the
        // slots are filled before the refresh under test, and an icon that stays can be recognised
        // as the same object.
        screen->RefreshUnitPanel(own);
        const IntrusivePtr<HierarchyNode> slotIcon = Node("weaponslot1").GetChildren()->Nodes()[0];
        const std::string slotHint = screen->toolbar.weaponSlot1->GetHint();
        const std::string row = screen->toolbar.apRow->GetCaption();
        if (c.dead)
            own->status.hp = 0;
        screen->RefreshUnitPanel(c.unit);
        EXPECT_FALSE(screen->toolbar.component->IsOwnVisible());
        ASSERT_EQ(ChildCount("weaponslot1"), 1u);
        EXPECT_EQ(Node("weaponslot1").GetChildren()->Nodes()[0], slotIcon);
        EXPECT_EQ(screen->toolbar.weaponSlot1->GetHint(), slotHint);
        EXPECT_EQ(ChildCount("weaponslot2"), 1u);
        if (!c.unit) {
            EXPECT_EQ(screen->toolbar.apRow->GetCaption(), row) << "no unit leaves the row";
        }
    }
}

TEST_F(UnitPanel, TheSwitchHintCarriesItsCostUntilTheSwitchIsPaid)
{
    ASSERT_TRUE(graph && screen && screen->IsLoaded());
    const std::string text = LanguageResources::Instance()->GetText("Screen.Game.changeHint");
    ASSERT_NE(text, "Screen.Game.changeHint") << "the key has a text";
    for (bool paid : { false, true }) {
        battle->SetWeaponSwitchCharged(paid);
        screen->RefreshUnitPanel(own);
        // A switch already paid for shows the bare text, an unpaid one adds its cost of one point.
        EXPECT_EQ(screen->toolbar.swapWeaponButton->GetHint(), paid ? text : text + " (1 AP #{ap})") << paid;
    }
}

TEST_F(UnitPanel, ARefreshRunsTheTutorialChecksAroundThePanel)
{
    ASSERT_TRUE(graph && screen && screen->IsLoaded());
    std::vector<std::string> calls;
    // The probe writes to a local list, so it is detached before the list goes out of scope.
    // Operations are filtered by prefix, so others reported during the refresh do not disturb the
    // comparison.
    battle->SetEventProbe([&calls](const std::string& operation, const std::vector<int64_t>&) {
        if (operation.rfind("UpdateTutorial", 0) == 0)
            calls.push_back(operation);
    });
    screen->RefreshUnitPanel(own);
    battle->SetEventProbe(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string> { "UpdateTutorialInventory", "UpdateTutorialEquip" }));
}

// The frame slides down within 150 ms, the switch's hint with the second weapon fades in from 500 to 700 ms as the
// one hint shown, the switch cost is previewed; leaving slides the frame back and drops the hint at once.
TEST_F(UnitPanel, PointingAtTheSwitchButtonSlidesTheSecondWeaponIn)
{
    ASSERT_TRUE(graph && screen && screen->IsLoaded());
    screen->RefreshUnitPanel(own);
    SceneNode& frame = Node("weaponslot2frame");
    // Taken after the refresh, because a refresh makes a new hint node. Another refresh within
    // this test would leave the reference behind.
    SceneNode& hint = *screen->toolbar.swapWeaponButton->GetHintNode();
    GameMouse& cursor = *ScreenManager::Instance()->GetGameMouse();
    const float x = frame.GetPosition().x;
    EXPECT_EQ(frame.GetPosition().y, GameScreen::kSecondWeaponHiddenY);
    // Nothing covers the frame where it rests: it waits there unseen.
    EXPECT_EQ(frame.GetAlpha(), 0);

    // The pointer comes over the bar first: leaving the map clears the map's own preview.
    HoverFor("weaponslot1", 0);
    // Five frames, 210 ms: past the slide of 150 ms but well before the fade begins at 500 ms.
    HoverFor("swapweaponbutton", 200);
    EXPECT_TRUE(screen->IsSecondWeaponShown());
    EXPECT_EQ(frame.GetPosition(), Vector3(x, GameScreen::kSecondWeaponShownY, GameScreen::kSecondWeaponFrameDepth));
    EXPECT_EQ(frame.GetAlpha(), 0xFF);
    // The switch costs one main point, so the last of the four main icons is marked and the bonus
    // pool is left alone.
    EXPECT_EQ(screen->toolbar.apRow->GetCaption(), ApRow(3, 1, 2, 0, 2));
    // The hint already belongs to the cursor here, though it is still fully transparent.
    EXPECT_EQ(cursor.GetHintNode(), &hint);
    EXPECT_EQ(hint.GetAlpha(), 0);
    // Another 610 ms bring the hover to 820 ms, past the end of the fade at 700 ms.
    HoverFor("swapweaponbutton", 600);
    EXPECT_EQ(cursor.GetHintNode(), &hint);
    EXPECT_EQ(hint.GetAlpha(), 0xFF);

    // A single frame of 10 ms is enough: the hint and the marked cost have to go at once, while
    // the slide back is checked only after the longer rest below.
    RestAwayFor(0);
    EXPECT_FALSE(screen->IsSecondWeaponShown());
    EXPECT_NE(cursor.GetHintNode(), &hint);
    EXPECT_EQ(hint.GetAlpha(), 0);
    EXPECT_EQ(screen->toolbar.apRow->GetCaption(), ApRow(4, 0, 2, 0, 2));
    RestAwayFor(200);
    EXPECT_EQ(frame.GetPosition(), Vector3(x, GameScreen::kSecondWeaponHiddenY, GameScreen::kSecondWeaponFrameDepth));
    EXPECT_EQ(frame.GetAlpha(), 0);
    EXPECT_EQ(hint.GetAlpha(), 0);
}

// The bottom bar of a unit with many points, a loaded rifle and a full toolbar, the pointer on the switch button:
// the weapon slot with its ammunition, the switch button, the counter, the row of points, the second weapon's frame
// and every button stand apart; all but the frame on the bar.
TEST_F(UnitPanel, EveryPartOfTheBottomBarHasAPlaceOfItsOwn)
{
    ASSERT_TRUE(graph && screen && screen->IsLoaded());
    own->container->AddStuff(MakeItem(303, kAmmoProto));
    for (int64_t id = 310; id < 318; ++id)
        own->container->AddStuff(MakeItem(id, kMedkitProto));
    // With 24 of 30 and 8 of 10 points, 6 + 2 = 8 are missing. One main point is marked for the
    // switch, so the row holds 23 + 1 + 8 + 8 = 40 icons.
    own->status.commonAp = 24;
    own->status.moveAp = 8;
    own->bonus.stats[kPanelStatApCommon] = 30;
    own->bonus.stats[kPanelStatApMove] = 10;
    screen->RefreshUnitPanel(own);
    HoverFor("weaponslot1", 0);
    HoverFor("swapweaponbutton", 800);
    ASSERT_TRUE(screen->IsSecondWeaponShown());
    // With no toolbar buttons the loop that collects their boxes would add nothing, and the test
    // would pass without looking at them.
    ASSERT_GT(screen->toolbar.count, 0);
    ASSERT_TRUE(screen->toolbar.apCounter->IsVisible());
    const std::string row = screen->toolbar.apRow->GetCaption();
    ASSERT_EQ(row, ApRow(23, 1, 8, 0, 8));

    // The slot's ammunition: a picture and its count beside the rifle.
    const std::vector<IntrusivePtr<SceneNode>> slotNodes = Children(Node("weaponslot1"));
    ASSERT_EQ(slotNodes.size(), 1u);
    ASSERT_GE(Children(*slotNodes[0]).size(), 2u) << "the ammunition's picture and count";
    std::vector<std::pair<std::string, DrawnBox>> parts = {
        { "first weapon and its ammunition", DrawnBox::Of(*slotNodes[0]) },
        { "switch button", Box("swapweaponbutton") },
        { "row of points", DrawnBox::Of(*screen->toolbar.apRow->GetCaptionNode()) },
        { "counter", DrawnBox::Of(*screen->toolbar.apCounter->GetCaptionNode()) },
        { "second weapon's frame", Box("weaponslot2frame") },
    };
    for (const char* button : { "inventorybutton", "nextunitbutton", "endbutton" })
        parts.emplace_back(button, Box(button));
    for (int32_t i = 0; i < screen->toolbar.count; ++i)
        parts.emplace_back("toolbar button " + std::to_string(i), DrawnBox::Of(*screen->toolbar.buttons[i]->GetNode()));
    const DrawnBox bar = Box("cinema");
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& [name, box] = parts[i];
        EXPECT_FALSE(box.IsEmpty()) << name;
        // The exception is found by its label, so this text has to stay equal to the one in the
        // list of parts.
        if (name != "second weapon's frame")
            EXPECT_TRUE(bar.Holds(box)) << name << " " << box << " off the bar " << bar;
        // Starting at i + 1 compares each pair once and never a part with itself.
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(box.Meets(parts[j].second)) << name << " " << box << " meets " << parts[j].first << " "
                                                      << parts[j].second;
    }
}

TEST_F(UnitPanel, PointingAtTheSwitchButtonWithAForeignUnitSelectedDoesNothing)
{
    ASSERT_TRUE(graph && screen && screen->IsLoaded());
    screen->RefreshUnitPanel(own);
    // The panel still shows the own unit and only the selection changes, so it is the selection
    // that must keep the second weapon in.
    battle->selectedUnitId = kPanelRivalUnit;
    SceneNode& frame = Node("weaponslot2frame");
    const Vector3 before = frame.GetPosition();
    HoverFor("swapweaponbutton", 800);
    EXPECT_FALSE(screen->IsSecondWeaponShown());
    EXPECT_EQ(frame.GetPosition(), before);
    // No keyframes means the slide was never started; the unchanged position alone would not tell
    // that.
    EXPECT_EQ(frame.GetKeyframeCount(), 0u);
    EXPECT_EQ(screen->toolbar.swapWeaponButton->GetHintNode()->GetAlpha(), 0);
    // Both marked codes, of the main and of the bonus pool, end in this suffix, so a single search
    // covers them.
    EXPECT_EQ(screen->toolbar.apRow->GetCaption().find("_h}"), std::string::npos) << "no cost previewed";
}

}
