/*
 * Loads small repository files and checks where their elements end up. Progress bars, scrollbars
 * and tab sheets are kept by GUIRepository, panels go to the shared NodeTemplateCache, and cursors
 * to the game mouse of the screen manager. A new load replaces the styles and panels of the one
 * before.
 */
#include "core/app/Config.h"
#include "gui/GUIRepository.h"
#include "RepositoryFixture.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "media/GameMouse.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using RepositoryStyles = RepositoryFixture;

TEST_F(RepositoryStyles, StylesAreFoundByNameAndType)
{
    ASSERT_TRUE(Load("<progressbar name='x'/><scrollbar name='y'/><tabsheets name='x'/><scrollbar name='x'/>"
                     "<scrollbar name='x' arrowwidth='3'/>"
                     "<panel name='p'><corner_lt><mesh width='4' height='4'/></corner_lt></panel>"));
    // The second scrollbar named x counts too, though a search returns the first. Names may repeat
    // between types, and the panel is counted apart.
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

    // The cache is a separate object, so its panels have to be cleared along with the repository's
    // styles.
    ASSERT_TRUE(Load("<scrollbar name='z'/>"));
    EXPECT_EQ(repository->GetStyleCount(), 1u);
    EXPECT_FALSE(repository->FindScrollbarStyle("x"));
    EXPECT_FALSE(cache->FindPanel("p"));
    EXPECT_EQ(cache->GetPanelCount(), 0u);
}

TEST_F(RepositoryStyles, CursorsGoToTheGameCursorOfTheScreenStack)
{
    Config::Instance()->data->systemCursor = false;
    IntrusivePtr<GameMouse> mouse = ScreenManager::Instance()->GetGameMouse();
    ASSERT_TRUE(Load("<cursor id='2'><node><layer>1</layer></node><hintoffset><y>30</y></hintoffset></cursor>"
                     "<cursor id='3'/>"));
    // A cursor without a node is refused by itself; the load succeeds and cursor 2 stays usable.
    EXPECT_TRUE(log->ContainsAtLevel("Unable to register cursor 3: invalid data.", LogLevelError.value));
    mouse->SetCursor(2);
    ASSERT_TRUE(mouse->GetCursorData());
    // Only y is given in the file, so x keeps its default of 6.
    EXPECT_EQ(mouse->GetCursorData()->hintOffset, Vector3(6, 30, 0));
}

}
