#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/GUIRepository.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "screens/lobby/LoaderScreen.h"
#include "support/SceneGraphSetUp.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The project's fonts, repository and language files, read through links to the source tree's data folder.
class LoaderScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData({ "-gui", "language" }), "");
        graph = StartSceneGraph(storage, kWidth, kHeight);
        ASSERT_TRUE(graph->IsInitialised());
        ConfigData& settings = *Config::Instance()->data;
        settings.language = "English";
        settings.languageDetected = true;
    }

    // Pixels of the frame that are not the black background.
    int CountLitPixels()
    {
        std::vector<uint32_t> pixels = RenderFrame(graph);
        EXPECT_FALSE(pixels.empty());
        int lit = 0;
        for (uint32_t pixel : pixels)
            lit += (pixel & 0xFFFFFF) != 0;
        return lit;
    }

    TempFolder storage;
    SceneGraph* graph { nullptr };
};

TEST_F(LoaderScreenTest, ShowsTheTitleAndTheLoadingLineUntilDestroyed)
{
    EXPECT_EQ(CountLitPixels(), 0);
    auto screen = MakeCounted<LoaderScreen>();
    EXPECT_EQ(screen->name, "LoaderScreen");
    EXPECT_FALSE(GUIRepository::Instance()->GetFilePath().empty());
    // "Tarvex" and "Loading...", one glyph node per character.
    EXPECT_EQ(screen->GetRoot()->GetChildren()->Size(), 16u);

    ScreenManager::Instance()->Push(screen, 0, true);
    EXPECT_TRUE(ScreenManager::Instance()->IsTop(screen.Get()));
    EXPECT_GT(CountLitPixels(), 100);

    ScreenManager::Instance()->RemoveAll();
    Application::Instance()->GetTaskManager()->Update();
    screen = nullptr;
    EXPECT_EQ(CountLitPixels(), 0);
}

}
