/*
 * Brings up the scene graph and checks the hint that the map view shows over a cell: a node with
 * two children on the label layer, hung under the view's root. The set-up runs in a fixed order:
 * project data is linked and the language set before the scene graph starts, and the handlers are
 * installed before the view shows anything.
 */
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(CellHintCallout, TheTutorialsCellHintIsTheLobbysCalloutOverTheCell)
{
    ManualClock clock;
    TempFolder storage;
    ASSERT_EQ(LinkProjectData({ "-gui", "language", "-object" }), "");
    ConfigData& settings = *Config::Instance()->data;
    settings.language = "English";
    settings.languageDetected = true;
    ASSERT_TRUE(StartSceneGraph(storage, 320, 240)->IsInitialised());
    clock.AdvanceMilliseconds(1000);
    Application::Instance()->GetTimer()->Execute();
    InstallHandlers();

    MapView* view = MapView::Instance();
    view->Setup(10, 10, nullptr);
    view->ShowCellHint(CellPoint(4, 4), "Walk here");
    IntrusivePtr<SceneNode> hint = view->GetHint();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->GetChildren()->Size(), 2u) << "the text panel and the pointer";
    EXPECT_EQ(hint->GetLayer(), MapView::kLabelLayer);
    EXPECT_EQ(hint->GetParent(), view->GetRoot().Get());
}

}
