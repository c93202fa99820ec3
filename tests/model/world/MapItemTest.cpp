/*
 * Checks how a MapItem turns its prototype and state into an obstacle matrix, pictures, a hit
 * point bar, hint texts and a breaking effect. An item on its own already has a matrix, but its
 * pictures appear only once it is added to a Map, and a later SetState replaces them. The fixture
 * installs the battle view and sizes the shared MapView first, because the pictures hang under
 * that view's root.
 */
#include "support/MapObjectText.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/LanguageResources.h"
#include "model/world/Map.h"
#include "model/world/MapItem.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

class MapItemTest : public testing::Test {
protected:
    MapItemTest()
    {
        Application::Instance();
        // Killed nodes count as dead once the clock has left its start.
        clock.AdvanceMilliseconds(1000);
        Application::Instance()->GetTimer()->Execute();
        UseDataPrototypes(folder);
        // The hint tests compare literal English texts, so the language is fixed here and does not
        // depend on the machine.
        Config::Instance()->data->language = "English";
        Config::Instance()->data->languageDetected = true;
        InstallBattleView();
        MapView::Instance()->Setup(10, 10, nullptr);
    }

    // Alive nodes under the map view's root on that layer.
    static size_t NodesOnLayer(int32_t layer)
    {
        size_t count = 0;
        // Only direct children of the root are looked at. Children that are not scene nodes are
        // passed over, as they have no layer to compare.
        for (const IntrusivePtr<HierarchyNode>& child : MapView::Instance()->GetRoot()->GetChildren()->Nodes()) {
            auto node = DynamicPtrCast<SceneNode>(child);
            if (node && node->IsAlive() && node->GetLayer() == layer)
                ++count;
        }
        return count;
    }

    // State 0 is the broken barrel, with obstacle 0 and no picture; state 1 stands with obstacle
    // 3. A new item starts in state 0, so tests that need a standing barrel set state 1
    // themselves.
    IntrusivePtr<MapObjectProto> Barrel(int hp)
    {
        return MakeMapObject("barrel", 5, { { 0, 0, { { 0, false }, { 3 } } } }, hp);
    }

    ManualClock clock;
    TempFolder folder;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
};

TEST_F(MapItemTest, AnInvalidStateIsRefusedAndChangesNothing)
{
    auto door = MakeCounted<MapItem>(CellPoint(1, 1), MakeMapObject("door", 1, { { 0, 0, { { 3 }, { 0 } } } }));
    ASSERT_TRUE(door->SetState(1, 0));
    EXPECT_EQ(door->BuildHintText(), "Door: open");
    // A door has the states 0 and 1 only. Both neighbours of that range are refused with a
    // warning, and the door stays open with its obstacle at 0.
    EXPECT_FALSE(door->SetState(2, 0));
    EXPECT_FALSE(door->SetState(-1, 0));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid MapItemState: 2", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid MapItemState: -1", LogLevelWarning.value));
    EXPECT_EQ(door->GetState(), 1);
    EXPECT_EQ(door->GetCellMatrix()->At(0, 0), 0);
}

TEST_F(MapItemTest, AStateChangeLeavesAHeldObstacleMatrixAsItWas)
{
    auto door = MakeCounted<MapItem>(CellPoint(1, 1), MakeMapObject("door", 1, { { 0, 0, { { 3 }, { 0 } } } }));
    // This holds the matrix itself across the change. SetState has to give the item a new one:
    // writing into the old one would change the obstacles under whoever still holds it.
    IntrusivePtr<Matrix<int32_t>> closed = door->GetCellMatrix();
    ASSERT_TRUE(door->SetState(1, 0));
    EXPECT_EQ(closed->At(0, 0), 3);
    EXPECT_EQ(door->GetCellMatrix()->At(0, 0), 0);
}

TEST_F(MapItemTest, ElementsOnOneCellKeepTheLargerValueOrALaterReservation)
{
    struct Case {
        int first;
        int second;
        int value;
    };
    // A later -1 replaces whatever stands there, so 3 then -1 gives -1. Otherwise the larger value
    // wins: -1 then 3 gives 3, and 3 then 2 stays 3.
    const Case cases[] = { { 3, -1, -1 }, { -1, 3, 3 }, { 3, 2, 3 }, { 2, 3, 3 } };
    for (const Case& test : cases) {
        MapItem item(CellPoint(0, 0),
            MakeMapObject("pair", 0, { { 1, 0, { { test.first } } }, { 1, 0, { { test.second } } } }));
        EXPECT_EQ(item.GetCellMatrix()->At(1, 0), test.value) << test.first << " " << test.second;
        // No element covers this cell. The matrix still includes it, since the elements at x = 1
        // make it two cells wide.
        EXPECT_EQ(item.GetCellMatrix()->At(0, 0), 0);
    }
}

TEST_F(MapItemTest, AMissingStateFallsBackToThePreviousOne)
{
    auto box = MakeCounted<MapItem>(CellPoint(2, 2), MakeMapObject("box", 2, { { 0, 0, { { 3 } } } }));
    Map map(10, 10);
    map.AddItem(box, 0);
    ASSERT_TRUE(box->SetState(1, 0));
    // The element defines state 0 only, so state 1 borrows its obstacle and picture.
    EXPECT_EQ(box->GetCellMatrix()->At(0, 0), 3);
    EXPECT_EQ(box->GetPictures().size(), 1u);
    ASSERT_TRUE(box->SetState(2, 0));
    // The fallback goes back one state and no further. State 2 looks to state 1, which the element
    // lacks as well, so the cell becomes free and the picture goes away.
    EXPECT_EQ(box->GetCellMatrix()->At(0, 0), 0);
    EXPECT_TRUE(box->GetPictures().empty());
}

TEST_F(MapItemTest, PicturesStandOnTheirCellsAndFadeInAfterADelay)
{
    auto shed = MakeCounted<MapItem>(CellPoint(3, 4), MakeMapObject("shed", 0, { { 1, 0, { { 2 } } } }));
    EXPECT_TRUE(shed->GetPictures().empty());
    Map map(10, 10);
    map.AddItem(shed, 500);
    ASSERT_EQ(shed->GetPictures().size(), 1u);
    SceneNode& node = *shed->GetPictures().front()->node;
    // The shed stands at (3, 4) and its element is offset by (1, 0), so the picture belongs on
    // cell (4, 4).
    Vector3 point = MapView::Instance()->CellToScreen(CellPoint(4, 4), false);
    // Depth is the negated screen y, which ties the drawing order to the row a picture stands on.
    EXPECT_EQ(node.GetPosition(), Vector3(point.x, point.y, -point.y));
    EXPECT_EQ(node.GetAlpha(), 0);
    EXPECT_EQ(node.GetKeyframeCount(), 2u);
    EXPECT_NE(node.FindKeyframe(node.Now() + 400), nullptr);
    EXPECT_EQ(node.GetParent(), MapView::Instance()->GetRoot().Get());
    EXPECT_EQ(shed->GetPrototype()->elements.front()->visualIndex, 0);

    // Setting the state it already has still rebuilds the pictures: the old node is killed and a
    // new one takes its place.
    shed->SetState(0, 50);
    EXPECT_EQ(shed->GetPictures().front()->node->GetKeyframeCount(), 1u);
    EXPECT_FALSE(node.IsAlive());

    shed->PlayHitFlash();
    const auto& children = MapView::Instance()->GetRoot()->GetChildren()->Nodes();
    // The flash was added last, so it is the last child of the root. It sits one step of depth off
    // the picture it covers and expires after 200 milliseconds.
    auto flash = DynamicPtrCast<SceneNode>(children.back());
    EXPECT_EQ(flash->GetBlendMode(), 1);
    EXPECT_EQ(flash->GetPosition().z, shed->GetPictures().front()->node->GetPosition().z - 1);
    EXPECT_EQ(flash->GetExpiry(), flash->Now() + 200);
}

TEST_F(MapItemTest, AStandingDestructibleShowsItsHitPoints)
{
    auto barrel = MakeCounted<MapItem>(CellPoint(1, 1), Barrel(100));
    Map map(10, 10);
    map.AddItem(barrel, 0);
    EXPECT_EQ(barrel->GetBarHolder(), nullptr);
    barrel->SetState(1, 0);
    ASSERT_NE(barrel->GetBarHolder(), nullptr);
    // The bar hangs under the picture's node and not under the root, so it belongs to that
    // picture.
    EXPECT_EQ(barrel->GetBarHolder()->GetParent(), barrel->GetPictures().front()->node.Get());
    barrel->SetHitPoints(50);
    auto bar = DynamicPtrCast<SceneNode>(barrel->GetBarHolder()->GetChildren()->Nodes().front());
    ASSERT_EQ(bar->GetChildren()->Size(), 3u) << "frame, ground and fill";
    auto ground = DynamicPtrCast<SceneNode>(bar->GetChildren()->Nodes()[1]);
    auto fill = DynamicPtrCast<SceneNode>(bar->GetChildren()->Nodes()[2]);
    EXPECT_EQ(bar->GetRotation(), 0) << "lying";
    EXPECT_EQ(ground->GetGeometry().width, 24);
    EXPECT_EQ(ground->GetGeometry().height, 2);
    // 50 of 100 hit points fill half of the ground's width of 24, which gives 12.
    EXPECT_EQ(fill->GetGeometry().width, 12);
    EXPECT_EQ(barrel->GetBarHolder()->GetLayer(), 5);

    auto hollow = MakeCounted<MapItem>(CellPoint(2, 1), Barrel(0));
    map.AddItem(hollow, 0);
    hollow->SetState(1, 0);
    hollow->SetHitPoints(5);
    // With a maximum of 0 there is no share to show, so the holder exists but stays empty.
    EXPECT_FALSE(hollow->GetBarHolder()->HasChildren());
}

TEST_F(MapItemTest, HintsFollowTypeStateAndName)
{
    struct Case {
        const char* name;
        int type;
        int8_t state;
        bool enabled;
        const char* title;
        const char* hint;
    };
    // The text depends on more than the type. Containers are told apart by name, and say nothing
    // in state 0. Title and the notice of a disabled item come on lines before the state. A title
    // alone is not enough: the tree has one and still gets no hint.
    const Case cases[] = {
        { "door", 1, 0, true, "", "Door: closed" },
        { "door", 1, 1, false, "mapobject.door", "Wooden door\n#{!0xFFFF4040}Not available now#{!}\nDoor: open" },
        { "box", 2, 0, true, "", "" },
        { "box", 2, 1, true, "", "Box: closed" },
        { "box", 2, 2, true, "", "Box: open" },
        { "bag", 2, 2, true, "", "Dropped things" },
        { "container-chest", 2, 1, true, "", "Chest: closed" },
        { "container-chest2", 2, 2, true, "", "Chest: open" },
        { "barrel", 5, 0, true, "", "" },
        { "barrel", 5, 1, true, "", "Can be destroyed\n#[*0]#{hpbar}" },
        { "tree", 0, 0, true, "mapobject.door", "" },
        { "post", 3, 1, true, "", "" },
        { "post", 4, 1, true, "", "" },
        { "post", 6, 1, true, "", "" },
    };
    for (const Case& test : cases) {
        IntrusivePtr<MapObjectProto> proto
            = MakeMapObject(test.name, test.type, { { 0, 0, { {}, {}, {} } } }, 10, test.title);
        MapItem item(CellPoint(0, 0), proto);
        ASSERT_TRUE(item.SetState(test.state, 0)) << test.name;
        item.enabled = test.enabled;
        EXPECT_EQ(item.BuildHintText(), test.hint) << test.name << " " << int(test.state);
        // BuildHint gives null exactly when there is no text, so callers need not handle an empty
        // hint.
        EXPECT_EQ(item.BuildHint() == nullptr, std::string(test.hint).empty()) << test.name;
    }
}

TEST_F(MapItemTest, HitPointsInTheHintStayWithinZeroAndTheMaximum)
{
    MapItem barrel(CellPoint(0, 0), Barrel(40));
    // The text is clamped at both ends: -1 reads as 0 and 90 as the maximum of 40.
    for (auto [hp, text] : { std::pair<int16_t, const char*> { -1, "0 / 40" }, { 25, "25 / 40" }, { 90, "40 / 40" } }) {
        barrel.SetHitPoints(hp);
        EXPECT_EQ(barrel.BuildHitPointText(), text);
    }
}

TEST_F(MapItemTest, OnlyAnItemTheBattleRemovesBreaksWithItsEffect)
{
    auto map = MakeCounted<Map>(10, 10);
    auto kept = MakeCounted<MapItem>(CellPoint(1, 1), Barrel(40));
    auto removed = MakeCounted<MapItem>(CellPoint(2, 2), Barrel(40));
    for (const IntrusivePtr<MapItem>& item : { kept, removed }) {
        map->AddItem(item, 0);
        item->SetState(1, 0);
    }
    ASSERT_EQ(NodesOnLayer(6), 0u);

    map->RemoveItem(removed);
    // The test's own reference has to go as well before counting, so that nothing holds the
    // removed item any more.
    removed = nullptr;
    EXPECT_EQ(NodesOnLayer(6), 1u);

    // This barrel is still in the map when the map itself goes away. That is a teardown and not a
    // removal, so the count stays at 1.
    kept = nullptr;
    map = nullptr;
    EXPECT_EQ(NodesOnLayer(6), 1u);
}

}
