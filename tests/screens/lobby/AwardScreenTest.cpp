/*
 * Checks the award screen against a running scene graph: which slots it shows for the player's
 * awards, what their captions and hints say, how often stars burst, and that the OK button clears
 * the sparkles. A test grants awards on the client's own player, opens the screen, then runs
 * frames at chosen times and reads the slots, the star time or the render order. The player and
 * the star time outlive a screen, so the fixture renews both before each test.
 */
#include "ScreenFixture.h"
#include "client/GameClient.h"
#include "gui/GUIRepository.h"
#include "gui/PopupLayoutPaths.h"
#include "media/SceneNode.h"
#include "media/input/InputManager.h"
#include "model/lobby/Player.h"
#include "platform/HGE.h"
#include "rules/GameRules.h"
#include "screens/lobby/AwardScreen.h"
#include "screens/lobby/common/AwardTexts.h"
#include "support/EngineButtons.h"
#include "support/EngineFrame.h"
#include "support/ProjectData.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int64_t kFrameMs = 10;
// A sparkle stands this far in front of its award.
constexpr float kSparkleDepth = -100.0f;

class AwardScreenTest : public ScreenFixture {
protected:
    // Stops at once if the project data cannot be linked, since the layouts and the GUI repository
    // are loaded after it.
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        StartGraph();
        // The mouse buttons as the engine's events leave them.
        InputManager::Instance()->ReplaceMouse(MakeCounted<EngineButtons>(graph->GetEngine()));
        SetStartupPopupLayouts();
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        // The award settings come with the rules preset.
        GameRules::Instance();
        // The player is set after the reset, so each test starts from a fresh one that the reset
        // has not touched.
        client->Reset();
        client->ownPlayer = MakeCounted<Player>();
        // The star time is static: a value left by an earlier test would hold back or shift the
        // first burst here.
        AwardScreen::LastStarTime = 0;
    }

    IntrusivePtr<AwardScreen> Open()
    {
        auto screen = MakeCounted<AwardScreen>();
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    // One index addresses both arrays and is not range-checked. The tests call this before Open,
    // so the screen finds the awards when it is made.
    void Grant(int32_t index, uint8_t level, uint16_t counter)
    {
        client->ownPlayer->awards.fresh[static_cast<size_t>(index)] = level;
        client->ownPlayer->awards.counters[static_cast<size_t>(index)] = counter;
    }

    // The slots shown, each as its caption.
    static std::vector<std::string> Shown(const AwardScreen& screen)
    {
        // Hidden and null slots are skipped, so a position in the result counts shown slots and is
        // not a slot index.
        std::vector<std::string> shown;
        for (const IntrusivePtr<GUIComponent>& slot : screen.GetSlots()) {
            if (slot && slot->IsVisible())
                shown.push_back(slot->GetCaption());
        }
        return shown;
    }

    // The stars' copies on the screen's layer, in front of everything else of it.
    std::vector<Vector3> Sparkles(const AwardScreen& screen) const
    {
        // Reads the render order, so nodes still waiting for their place are missed; run
        // DrawnFrameAt first. The depth test is strict: a node at exactly -100 does not count.
        std::vector<Vector3> sparkles;
        for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
            auto* scene = dynamic_cast<SceneNode*>(node.Get());
            if (scene && scene->IsAlive() && scene->GetLayer() == screen.GetLayer()
                && scene->GetWorldPosition().z < kSparkleDepth)
                sparkles.push_back(scene->GetWorldPosition());
        }
        return sparkles;
    }

    // A pass of the tasks and a drawn frame, which takes the nodes waiting for their place back into the drawing.
    void DrawnFrameAt(int64_t ms)
    {
        FrameAt(ms);
        graph->BeginFrame();
        graph->Render();
        graph->EndFrame();
    }

    // One pass of the tasks with the mouse at the point, the clock a frame on.
    void FrameWithMouse(WindowPoint at)
    {
        // The fixture's time and the clock move by the same step, so a later frame at elapsed +
        // kFrameMs carries on from here.
        elapsed += kFrameMs;
        clock.AdvanceMilliseconds(kFrameMs);
        RunTasksAt(graph->GetEngine(), at.x, at.y);
    }

    GameClient* client { GameClient::Instance() };
};

TEST_F(AwardScreenTest, WithoutAwardsEverySlotIsHiddenAndNoStarShows)
{
    IntrusivePtr<AwardScreen> screen = Open();
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(screen->name, "AwardScreen");
    for (size_t i = 0; i < screen->GetSlots().size(); ++i) {
        ASSERT_TRUE(screen->GetSlots()[i]) << i;
        EXPECT_EQ(screen->GetSlots()[i]->name, "award" + std::to_string(i));
    }
    // The star time moves on to 1600 although there is no award to decorate.
    for (int64_t at : { 0, 800, 1600 })
        FrameAt(at);
    EXPECT_TRUE(Shown(*screen).empty());
    EXPECT_EQ(AwardScreen::LastStarTime, 1600);
    DrawnFrameAt(1601);
    EXPECT_TRUE(Sparkles(*screen).empty());
}

TEST_F(AwardScreenTest, HeldAwardsFillTheFirstSlotsInAwardOrder)
{
    // Granted out of order on purpose: award 3 must still come before award 9.
    Grant(9, 4, 5000);
    Grant(3, 2, 120);
    // A level past the highest is no award to show.
    Grant(5, 200, 10);
    IntrusivePtr<AwardScreen> screen = Open();
    FrameAt(10);
    // A caption holds the award's index in two digits, then its level: award 3 at level 2 gives
    // 032, award 9 at level 4 gives 094.
    EXPECT_EQ(Shown(*screen), (std::vector<std::string> { "#{award032}", "#{award094}" }));
    const IntrusivePtr<Player>& own = client->ownPlayer;
    EXPECT_EQ(screen->GetSlots()[0]->GetHint(), AwardTooltipText(3, 2, false, false) + AwardProgressText(own, 3));
    // Without this, the hint comparison above would also pass if the progress text were empty.
    EXPECT_NE(AwardProgressText(own, 3), "");
    EXPECT_EQ(screen->GetSlots()[1]->GetHint(), AwardTooltipText(9, 4, false, false));
    EXPECT_EQ(screen->GetSlots()[1]->GetHint().find("pbar"), std::string::npos) << "level 4 has no next level";
}

TEST_F(AwardScreenTest, StarsBurstAtMostEvery800MsAcrossScreens)
{
    Grant(3, 1, 20);
    IntrusivePtr<AwardScreen> first = Open();
    struct Step {
        int64_t at;
        int64_t starTime;
    };
    // A burst needs a full 800 ms since the last one: 799 - 0 is too short, 800 - 0 is enough, and
    // 1599 - 800 = 799 is too short again.
    for (const Step& step : { Step { 0, 0 }, Step { 799, 0 }, Step { 800, 800 }, Step { 1599, 800 } }) {
        FrameAt(step.at);
        EXPECT_EQ(AwardScreen::LastStarTime, step.starTime) << step.at;
    }
    ScreenManager::Instance()->Remove(first);
    IntrusivePtr<AwardScreen> second = Open();
    // The new screen still waits for the first one's burst at 800, so 1599 changes nothing and
    // 1600 is its first burst.
    for (const Step& step : { Step { 1599, 800 }, Step { 1600, 1600 }, Step { 2399, 1600 }, Step { 2400, 2400 } }) {
        FrameAt(step.at);
        EXPECT_EQ(AwardScreen::LastStarTime, step.starTime) << step.at;
    }
}

TEST_F(AwardScreenTest, SparklesLandNearShownAwardsAndOkTakesThemAway)
{
    // Levels run 1 to 4 and start over: index 3 gets level 4, index 4 gets level 1.
    for (int32_t index = 0; index < 18; ++index)
        Grant(index, static_cast<uint8_t>(index % 4 + 1), 0);
    IntrusivePtr<AwardScreen> screen = Open();
    FrameAt(10);
    // Seeded just before the burst at 800, so the random draws of that frame repeat from run to
    // run.
    std::srand(7);
    FrameAt(800);
    DrawnFrameAt(801);
    const std::vector<Vector3> sparkles = Sparkles(*screen);
    ASSERT_FALSE(sparkles.empty());
    EXPECT_LE(sparkles.size(), 18u);
    for (const Vector3& sparkle : sparkles) {
        // Nearness is measured per axis, up to 20 units in x and in y, and one matching slot is
        // enough.
        bool near = false;
        for (const IntrusivePtr<GUIComponent>& slot : screen->GetSlots()) {
            const Vector3 centre = slot->GetWorldPosition();
            near = near || (std::fabs(sparkle.x - centre.x) <= 20.0f && std::fabs(sparkle.y - centre.y) <= 20.0f);
        }
        EXPECT_TRUE(near) << sparkle.x << ", " << sparkle.y;
    }

    IntrusivePtr<GUIComponent> ok = screen->GetComponent("okbutton");
    ASSERT_TRUE(ok);
    ClickWithFrames(WindowPointOf(*ok, kWidth, kHeight), [this](WindowPoint at) { FrameWithMouse(at); });
    // Draws once more after the click, so the render order read next reflects the closed screen.
    DrawnFrameAt(elapsed + kFrameMs);
    EXPECT_TRUE(Sparkles(*screen).empty());
    EXPECT_TRUE(Names().empty());
}

}
