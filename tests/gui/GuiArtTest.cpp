/*
 * Loads the project's own repository file, draws with the real textures and checks the result
 * pixel by pixel. SetUp links the data folder, starts a small scene graph and loads the
 * repository, in that order, since each step needs the one before. Tests then look up styles,
 * panels and cursors, or place a node in the scene, call Draw to fetch a frame, and read single
 * pixels from it.
 */
#include "core/app/Config.h"
#include "gui/GUIRepository.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "media/GameMouse.h"
#include "media/SceneGraph.h"
#include "support/NodeClock.h"
#include "support/SceneGraphSetUp.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kGuiArtWidth = 200;
// At 200 x 120 the scene's origin, the middle of the picture, is pixel (100, 60).
constexpr int kGuiArtHeight = 120;

// The project's own repository file and textures, read through a link to the source tree's data folder.
class GuiArt : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        // The arrow test looks for the cursor in the rendered frame, so it has to be drawn by the
        // scene graph and not by the system.
        Config::Instance()->data->systemCursor = false;
        graph = StartSceneGraph(storage, kGuiArtWidth, kGuiArtHeight);
        ASSERT_TRUE(graph->IsInitialised());
        mouse = ScreenManager::Instance()->GetGameMouse();
        ASSERT_TRUE(GUIRepository::Instance()->Load(GUIRepository::kFileName));
    }

    void Draw()
    {
        // The frame is one flat list of pixels, row after row; a size that is no multiple of the
        // width would shift every row that Pixel looks up.
        screen = RenderFrame(graph);
        ASSERT_EQ(screen.size() % kGuiArtWidth, 0u);
        ASSERT_FALSE(screen.empty());
    }

    // Drops the alpha byte, so expected colours are written as plain RGB. A point below or past
    // the picture throws instead of reading foreign memory.
    uint32_t Pixel(int x, int y) const { return screen.at(static_cast<size_t>(y) * kGuiArtWidth + x) & 0xFFFFFF; }

    NodeClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    IntrusivePtr<GameMouse> mouse;
    std::vector<uint32_t> screen;
};

TEST_F(GuiArt, RepositoryHoldsTheStylesPanelsAndCursors)
{
    GUIRepository* repository = GUIRepository::Instance();
    EXPECT_TRUE(repository->FindScrollbarStyle("default"));
    EXPECT_TRUE(repository->FindProgressbarStyle("default"));
    IntrusivePtr<GUITabStyle> tabs = repository->FindTabStyle("default");
    ASSERT_TRUE(tabs);
    EXPECT_FLOAT_EQ(tabs->tabImages[GUITabStyle::kTabNormal].center->GetGeometry().textureX, 8);
    EXPECT_TRUE(NodeTemplateCache::Instance()->FindPanel("window"));
    for (int32_t id = 0; id < 3; ++id) {
        mouse->SetCursor(id);
        ASSERT_TRUE(mouse->GetCursorData()) << id;
        EXPECT_EQ(mouse->GetCursorData()->hintOffset.y, id == 2 ? 12 : 16) << id;
    }
}

TEST_F(GuiArt, PanelFramesItsRectangleInTheFrameColour)
{
    // The parsed element is a temporary that lives until the end of this statement, long enough
    // for the call.
    IntrusivePtr<SceneNode> panel = NodeTemplateCache::Instance()->CreatePanelFromXml(
        *ParseXmlText("<panel name='window' width='100' height='60' bgcolor='0xFF0000FF' framecolor='0xFFFF0000'/>"));
    ASSERT_TRUE(panel);
    graph->RegisterNode(panel, true, true);
    Draw();
    struct Case {
        const char* where;
        int x;
        int y;
        uint32_t color;
    };
    // The panel covers x 50 to 149 and y 30 to 89; its frame line is two pixels wide.
    const Case cases[] = {
        { "left-top corner", 50, 30, 0xFF0000 },
        { "left side", 50, 60, 0xFF0000 },
        { "right side", 149, 60, 0xFF0000 },
        { "top side", 100, 31, 0xFF0000 },
        { "bottom side", 100, 88, 0xFF0000 },
        { "right-bottom corner", 149, 89, 0xFF0000 },
        { "inside", 100, 60, 0x0000FF },
        { "outside", 20, 10, 0x000000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(c.x, c.y), c.color) << c.where;
}

TEST_F(GuiArt, ArrowCursorPointsAtTheMouse)
{
    // Scene positions count from the middle: (-50, -20) is pixel (50, 40).
    mouse->GetRootNode()->SetPosition(-50, -20, 0);
    mouse->Refresh(true);
    Draw();
    EXPECT_EQ(Pixel(52, 48), 0xFFFFFFu) << "inside the arrow, below its tip at (50, 40)";
    EXPECT_EQ(Pixel(48, 40), 0x000000u) << "left of the tip";
}

}
