/*
 * Checks the mouse pointer object: which picture it shows for a cursor kind, how its root node
 * follows the mouse, and where it puts a hint. Cursor data is registered under a number and
 * SetCursor picks one, but the picture itself is rebuilt later, by Refresh or by a run of the task
 * inside an engine frame. Picture and hint both hang below the root node, so their positions are
 * relative to the mouse. The placement tests therefore compare relative positions as well as world
 * positions against the screen edges.
 */
#include "core/app/Config.h"
#include "gui/NodeTemplateCache.h"
#include "media/GameMouse.h"
#include "media/SceneGraph.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"
#include "support/TempFolder.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

// The node has a size and no children; tests that need its position to mean the top left corner
// set the anchors to 0 themselves.
IntrusivePtr<SceneNode> Box(float width, float height)
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(width, height, -1, -1);
    node->SetGeometry(g);
    return node;
}

// As the GUI repository builds cursor pictures.
IntrusivePtr<SceneNode> BuildNode(const XMLElement& description)
{
    return NodeTemplateCache::Instance()->CreateFromXml(description, nullptr, "");
}

// Sets the node and nothing else, so the hint offset keeps its default; the hint tests below see
// it as (6, 16).
IntrusivePtr<GameMouse::CursorData> Cursor()
{
    auto data = MakeCounted<GameMouse::CursorData>();
    data->node = Box(16, 16);
    return data;
}

class Cursors : public testing::Test {
protected:
    // The configuration is a singleton that outlives the fixture, and one test switches this
    // setting, so every test starts by setting it again.
    Cursors() { Config::Instance()->data->systemCursor = false; }

    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };
    // Declared last, so the clock, the folder and the graph already exist when the mouse object is
    // built.
    IntrusivePtr<GameMouse> mouse { MakeCounted<GameMouse>() };

    // Runs the task inside an engine frame, where mouse events and settings are picked up. Tests
    // that need nothing but the new picture call Refresh directly.
    void RunTask() { RunOneFrame(graph->GetEngine(), [&] { mouse->Execute(); }); }
};

TEST_F(Cursors, DescriptionsGiveTheTemplateAndTheHintOffset)
{
    // The offset gives x alone, so y keeps its default of 16, and the unknown element is passed
    // over. Layers 3 and 4 differ from each other so that the check after AddCursor shows both
    // levels being overwritten.
    IntrusivePtr<XMLElement> element = ParseXmlText(
        "<cursor id='1'><node><layer>3</layer><node><layer>4</layer></node></node>"
        "<hintoffset><x>20</x></hintoffset><other/></cursor>");
    auto data = MakeCounted<GameMouse::CursorData>(*element, BuildNode);
    ASSERT_TRUE(data->node);
    EXPECT_EQ(data->hintOffset, Vector3(20, 16, 0));

    // Registering changes the template itself, not a copy: the layer is written through the whole
    // tree of data->node.
    ASSERT_TRUE(mouse->AddCursor(1, data));
    EXPECT_EQ(data->node->GetLayer(), GameMouse::kLayer);
    auto child = DynamicPtrCast<SceneNode>(data->node->GetChildren()->Nodes().front());
    EXPECT_EQ(child->GetLayer(), GameMouse::kLayer);
    EXPECT_TRUE(data->node->IsVivid());

    // The template stays with the data and each picture is a copy of it. Data without a node gives
    // null instead of an empty picture.
    IntrusivePtr<SceneNode> copy = data->CreateNode();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, data->node);
    EXPECT_TRUE(copy->HasChildren());
    EXPECT_FALSE(MakeCounted<GameMouse::CursorData>()->CreateNode());
}

TEST_F(Cursors, InvalidDataIsRefused)
{
    // Null data and data without a node are refused alike, with an error that names the id.
    EXPECT_FALSE(mouse->AddCursor(3, nullptr));
    EXPECT_FALSE(mouse->AddCursor(4, MakeCounted<GameMouse::CursorData>()));
    EXPECT_TRUE(log->ContainsAtLevel("Unable to register cursor 3: invalid data.", LogLevelError.value));
    EXPECT_TRUE(log->ContainsAtLevel("Unable to register cursor 4: invalid data.", LogLevelError.value));
}

TEST_F(Cursors, ChoosingAKindRebuildsThePictureOnce)
{
    auto first = Cursor();
    auto second = Cursor();
    mouse->AddCursor(1, first);
    mouse->AddCursor(2, second);
    EXPECT_FALSE(mouse->GetCursorNode()) << "kind 0 is current and not registered";

    // SetCursor returns whether the kind changed, not whether it is registered: choosing 1 again
    // gives false, while the unknown 7 further down gives true.
    EXPECT_TRUE(mouse->SetCursor(1));
    mouse->Refresh(false);
    // Holding a reference keeps the old picture in memory after it is replaced, so the test can
    // still see that it was killed.
    IntrusivePtr<SceneNode> picture = mouse->GetCursorNode();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetParent(), mouse->GetRootNode().Get());

    EXPECT_FALSE(mouse->SetCursor(1));
    mouse->Refresh(false);
    EXPECT_EQ(mouse->GetCursorNode(), picture);

    EXPECT_TRUE(mouse->SetCursor(2));
    EXPECT_EQ(mouse->GetCursorNode(), picture) << "rebuilt on the next pass";
    RunTask();
    EXPECT_NE(mouse->GetCursorNode(), picture);
    EXPECT_FALSE(picture->IsAlive());
    EXPECT_EQ(mouse->GetCursorData(), second);

    EXPECT_TRUE(mouse->SetCursor(7));
    EXPECT_EQ(mouse->GetCursorData(), second) << "an unknown kind keeps the previous picture";
}

TEST_F(Cursors, RegisteringTheCurrentKindShowsItAtOnce)
{
    mouse->AddCursor(5, Cursor());
    mouse->SetCursor(5);
    mouse->Refresh(false);
    IntrusivePtr<SceneNode> old = mouse->GetCursorNode();

    // The data is swapped by AddCursor itself, without another SetCursor; the node is rebuilt by
    // the following Refresh.
    auto replacement = Cursor();
    EXPECT_TRUE(mouse->AddCursor(5, replacement));
    EXPECT_EQ(mouse->GetCursorId(), 5);
    EXPECT_EQ(mouse->GetCursorData(), replacement);
    mouse->Refresh(false);
    EXPECT_NE(mouse->GetCursorNode(), old);
}

TEST_F(Cursors, PictureFollowsShowAndTheSystemCursorSetting)
{
    // Kind 0 is current from the start, so registering it is enough to get a picture.
    mouse->AddCursor(0, Cursor());
    RunTask();
    ASSERT_TRUE(mouse->GetCursorNode());
    EXPECT_TRUE(mouse->GetCursorNode()->IsVisible());

    // The setting is looked at when the task runs, so each change needs a frame. Show, further
    // down, acts at once.
    Config::Instance()->data->systemCursor = true;
    RunTask();
    EXPECT_FALSE(mouse->GetCursorNode()->IsVisible());
    Config::Instance()->data->systemCursor = false;
    RunTask();
    EXPECT_TRUE(mouse->GetCursorNode()->IsVisible());

    mouse->Show(false);
    EXPECT_FALSE(mouse->IsShown());
    EXPECT_FALSE(mouse->GetCursorNode()->IsVisible());
    mouse->Show(true);
    EXPECT_TRUE(mouse->GetCursorNode()->IsVisible());
}

TEST_F(Cursors, RootFollowsMovesOfMoreThanOnePixel)
{
    EXPECT_EQ(mouse->GetRootNode()->GetLayer(), GameMouse::kLayer);
    // Mouse events count from the top left corner of an 800 x 600 screen and the root from its
    // centre: 500 - 400 and 400 - 300 give (100, 100).
    engine_events::MoveMouse(500, 400);
    RunTask();
    EXPECT_EQ(mouse->GetRootNode()->GetPosition(), Vector3(100, 100, 0));

    // One pixel on each axis is ignored although the diagonal is about 1.41, so the axes are
    // compared separately.
    engine_events::MoveMouse(501, 399);
    RunTask();
    EXPECT_EQ(mouse->GetRootNode()->GetPosition(), Vector3(100, 100, 0));

    // This is one pixel from the last event but two from the root's place, and the root moves:
    // ignored steps add up instead of getting lost.
    engine_events::MoveMouse(502, 400);
    RunTask();
    EXPECT_EQ(mouse->GetRootNode()->GetPosition(), Vector3(102, 100, 0));
}

TEST_F(Cursors, HintStaysOnTheScreenAndOffTheMouse)
{
    struct Case {
        const char* what;
        Vector3 mouse;
        Vector2 size;
        bool cursor;
        Vector3 extra;
        Vector3 expected;
    };
    // 800 x 600: x from -400 to 400, y from -300 to 300; the box is the size plus (12, 20).
    const Case cases[] = {
        { "room everywhere", { 0, 0, 0 }, { 100, 20 }, true, {}, { 6, 16, 0 } },
        { "extra offset", { 0, 0, 0 }, { 100, 20 }, true, { 0, 20, 0 }, { 6, 36, 0 } },
        { "pushed left to the right edge", { 350, 0, 0 }, { 100, 20 }, true, {}, { -62, 16, 0 } },
        { "pushed up, then above the mouse", { 350, 290, 0 }, { 100, 20 }, true, {}, { -62, -50, 0 } },
        { "no room above", { 350, 0, 0 }, { 100, 560 }, true, {}, { -62, -280, 0 } },
        { "top-left corner", { -400, -300, 0 }, { 100, 20 }, true, {}, { 6, 16, 0 } },
        { "no cursor: no offset, so above the mouse", { 0, 0, 0 }, { 100, 20 }, false, {}, { 0, -50, 0 } },
    };
    for (const Case& c : cases) {
        // A new object for each case keeps hints and offsets of earlier cases out of the result.
        auto fresh = MakeCounted<GameMouse>();
        if (c.cursor) {
            fresh->AddCursor(0, Cursor());
            fresh->Refresh(false);
        }
        fresh->SetExtraHintOffset(c.extra);
        // The root has to be moved before SetHint, which works out the place at once from the
        // root's position.
        fresh->GetRootNode()->SetPositionVec(c.mouse, true);
        auto hint = Box(c.size.x, c.size.y);
        SpriteGeometry g = hint->GetGeometry();
        g.anchorX = 0;
        g.anchorY = 0;
        hint->SetGeometry(g);
        fresh->SetHint(hint);
        EXPECT_EQ(fresh->GetHintSize(), c.size) << c.what;
        EXPECT_EQ(hint->GetPosition(), c.expected) << c.what;
        Vector3 corner = hint->GetWorldPosition();
        EXPECT_GE(corner.x, -400) << c.what;
        EXPECT_LE(corner.x + c.size.x + HintPadding.x, 400) << c.what;
        EXPECT_GE(corner.y, -300) << c.what;
        EXPECT_LE(corner.y + c.size.y + HintPadding.y + 10, 300) << c.what;
    }
}

// A hint given a place stands there, its bottom left corner on the point, kept on the screen, wherever the mouse is
// (under it too); the next hint, without a place, goes back beside the mouse.
TEST_F(Cursors, APlacedHintStandsOnItsPointWhereverTheMouseIs)
{
    struct Case {
        const char* what;
        Vector3 mouse;
        Vector3 place;
        Vector3 corner;
    };
    const Case cases[] = {
        { "on its point", { 0, 0, 0 }, { -300, 200, 0 }, { -300, 180, 0 } },
        { "under the mouse all the same", { -250, 190, 0 }, { -300, 200, 0 }, { -300, 180, 0 } },
        { "kept on the screen", { 0, 0, 0 }, { 350, -290, 0 }, { 288, -300, 0 } },
    };
    for (const Case& c : cases) {
        auto fresh = MakeCounted<GameMouse>();
        fresh->AddCursor(0, Cursor());
        fresh->Refresh(false);
        fresh->GetRootNode()->SetPositionVec(c.mouse, true);
        auto hint = Box(100, 20);
        SpriteGeometry g = hint->GetGeometry();
        g.anchorX = 0;
        g.anchorY = 0;
        hint->SetGeometry(g);
        fresh->SetHint(hint, c.place);
        EXPECT_EQ(hint->GetWorldPosition(), c.corner) << c.what;
        // The mouse moves on; the hint stays.
        fresh->GetRootNode()->SetPositionVec(c.mouse + Vector3(30, 30, 0), true);
        // The hint is a child of the root and was carried along by the move, so its relative
        // position has to be worked out again to keep the world position.
        fresh->PlaceHint();
        EXPECT_EQ(hint->GetWorldPosition(), c.corner) << c.what;

        auto beside = Box(100, 20);
        fresh->SetHint(beside);
        EXPECT_EQ(beside->GetPosition(), Vector3(6, 16, 0)) << c.what;
    }
}

TEST_F(Cursors, ReplacingTheHintUnregistersTheOldOne)
{
    // The child shows that the hint layer is written through the whole tree and not just to its
    // top node.
    auto first = Box(10, 10);
    auto line = Box(4, 4);
    first->Attach(line);
    mouse->SetHint(first);
    EXPECT_EQ(first->GetParent(), mouse->GetRootNode().Get());
    // Over any screen's layer, under the cursor's.
    EXPECT_EQ(first->GetLayer(), GameMouse::kHintLayer);
    EXPECT_EQ(line->GetLayer(), GameMouse::kHintLayer);
    EXPECT_TRUE(graph->IsPending(first.Get()));

    auto second = Box(10, 10);
    mouse->SetHint(second);
    // Replacing has to undo the registration as well as the parent link; otherwise the graph would
    // still hold a hint that is no longer shown.
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_FALSE(graph->IsPending(first.Get()));
    EXPECT_EQ(first->GetRegistration(), nullptr);
    EXPECT_EQ(mouse->GetHintNode(), second);

    mouse->SetHint(nullptr);
    EXPECT_FALSE(mouse->GetHintNode());
    EXPECT_FALSE(mouse->GetRootNode()->HasChildren());
}

}
