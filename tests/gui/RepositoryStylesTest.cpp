#include "core/app/Config.h"
#include "gui/GUIRepository.h"
#include "gui/NodeTemplateCache.h"
#include "media/GameMouse.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RepositoryStyles : public testing::Test {
protected:
    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };
    GUIRepository* repository { GUIRepository::Instance() };
    NodeTemplateCache* cache { NodeTemplateCache::Instance() };

    bool Load(const std::string& body)
    {
        folder.WriteFile("repository.xml", "<gui>" + body + "</gui>");
        return repository->Load(folder / "repository.xml");
    }
};

TEST_F(RepositoryStyles, StylesAreFoundByNameAndType)
{
    ASSERT_TRUE(Load("<progressbar name='x'/><scrollbar name='y'/><tabsheets name='x'/><scrollbar name='x'/>"
                     "<scrollbar name='x' arrowwidth='3'/>"
                     "<panel name='p'><corner_lt><mesh width='4' height='4'/></corner_lt></panel>"));
    EXPECT_TRUE(log->ContainsAtLevel("* GUI styles loaded: 5", LogLevelInfo.value));
    EXPECT_TRUE(log->ContainsAtLevel("* GUIPanel styles loaded: 1", LogLevelInfo.value));

    IntrusivePtr<GUIScrollbarStyle> scrollbar = repository->FindScrollbarStyle("x");
    ASSERT_TRUE(scrollbar);
    EXPECT_FLOAT_EQ(scrollbar->arrowWidth, 0) << "the first of the name";
    EXPECT_EQ(repository->FindStyle("x", GUISomeStyle::kProgressbarType), repository->FindProgressbarStyle("x"));
    EXPECT_TRUE(repository->FindTabStyle("x"));
    EXPECT_FALSE(repository->FindTabStyle("y"));
    EXPECT_FALSE(repository->FindProgressbarStyle("X"));
    EXPECT_TRUE(cache->FindPanel("p"));

    ASSERT_TRUE(Load("<scrollbar name='z'/>"));
    EXPECT_EQ(repository->GetStyleCount(), 1u);
    EXPECT_FALSE(repository->FindScrollbarStyle("x"));
    EXPECT_FALSE(cache->FindPanel("p"));
    EXPECT_EQ(cache->GetPanelCount(), 0u);
}

TEST_F(RepositoryStyles, CursorsGoToTheGameCursor)
{
    Config::Instance()->data->systemCursor = false;
    ASSERT_TRUE(Load("<cursor id='2'><node><layer>1</layer></node></cursor>")) << "without a game cursor";

    auto mouse = MakeCounted<GameMouse>();
    EXPECT_EQ(GameMouse::Current(), mouse.Get());
    ASSERT_TRUE(Load("<cursor id='2'><node><layer>1</layer></node><hintoffset><y>30</y></hintoffset></cursor>"
                     "<cursor id='3'/>"));
    EXPECT_TRUE(log->ContainsAtLevel("Unable to register cursor 3: invalid data.", LogLevelError.value));
    mouse->SetCursor(2);
    ASSERT_TRUE(mouse->GetCursorData());
    EXPECT_EQ(mouse->GetCursorData()->hintOffset, Vector3(6, 30, 0));

    mouse = nullptr;
    EXPECT_EQ(GameMouse::Current(), nullptr);
}

}
