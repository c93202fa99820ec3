#include "client/GameClient.h"
#include "client/config/UserConfig.h"
#include "gui/GUIRepository.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/LanguageResources.h"
#include "battle/world/LocationManager.h"
#include "lobby/MessageQueue.h"
#include "lobby/PrizeNotify.h"
#include "lobby/Tournament.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/ProjectData.h"
#include "../ScreenFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class LocationScreenTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cutFiles.empty() ? LinkProjectData() : LinkDamagedProjectData(cutFiles), "");
        StartGraph();
        SetStartupPopupLayouts();
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        client->Reset();
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->level = 3;
        client->ownPlayer->shortValues[2] = 1;
        client->ownPlayer->counters[8] = 5;
        client->previousLevel = 3;
        LocationScreen::Shared = LocationSharedState();
        UserConfig::Instance()->settings.descriptionShown.fill(true);
    }

    // A lobby pushed on top that has run its first frame.
    IntrusivePtr<LocationScreen> Open()
    {
        SwitchToLocationAction().Execute();
        auto location = IntrusivePtr<LocationScreen>(
            dynamic_cast<LocationScreen*>(ScreenManager::Instance()->FindByName("LocationScreen").Get()));
        Frame();
        return location;
    }

    void Frame()
    {
        now += 10;
        FrameAt(now);
    }

    void FrameIn(int64_t ms)
    {
        now += ms;
        FrameAt(now);
    }

    int32_t ShownPage(const LocationScreen& location) const
    {
        int32_t shown = -1;
        for (int32_t page = 0; page < LocationScreen::kPageCount; ++page) {
            IntrusivePtr<GUIComponent> component = location.GetPage(page);
            if (component && component->IsVisible())
                shown = shown == -1 ? page : -2;
        }
        return shown;
    }

    std::vector<std::string> cutFiles;
    GameClient* client { GameClient::Instance() };
    int64_t now { 0 };
};

class LocationScreenWithoutLayout : public LocationScreenTest {
protected:
    LocationScreenWithoutLayout() { cutFiles = { "-gui/locationscreen.xml" }; }
};

TEST_F(LocationScreenTest, BuildsTheFrameFromItsLayout)
{
    IntrusivePtr<LocationScreen> location = Open();
    ASSERT_TRUE(location->IsLoaded());
    for (int32_t page = 0; page < LocationScreen::kPageCount; ++page) {
        EXPECT_TRUE(location->GetPage(page)) << page;
        ASSERT_TRUE(location->GetPageButton(page)) << page;
        EXPECT_EQ(location->GetPageButton(page)->GetTag(), page);
        EXPECT_FALSE(LocationScreen::Shared.pageCaptions[static_cast<size_t>(page)].empty()) << page;
    }
    EXPECT_EQ(location->GetPlayerGrids()[0]->GetRows(), static_cast<int32_t>((kHeight - 152) / 17.0f + 0.5f));
    EXPECT_EQ(location->GetRankGrids().size(), 11u);
    ASSERT_TRUE(location->GetGameGrid());
    EXPECT_EQ(location->GetGameGrid()->GetCellWidth(), kWidth - 240.0f);
    ASSERT_TRUE(location->GetBlockpostClanGrid());
    EXPECT_EQ(location->GetBlockpostClanGrid()->GetRows(), 10);
    for (const IntrusivePtr<GUIComponent>& button : location->GetGameTypeButtons()) {
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->IsVisible());
    }
    ASSERT_TRUE(location->GetGauge());
    EXPECT_FALSE(location->GetGauge()->playEffects);
    EXPECT_EQ(client->messages.GetView(), location->GetObject<GUIEditBox>("messagelist"));
    EXPECT_EQ(location->GetLastArea(), client->ownPlayer->locationId);
    EXPECT_EQ(log->TextsFromLevel(LogLevelWarning.value), "");
}

TEST_F(LocationScreenTest, MessagesStayHeldFromTheSwitchToTheFirstFrame)
{
    SwitchToLocationScreen();
    ScreenManager* screens = ScreenManager::Instance();
    while (!screens->FindByName("LocationScreen") && now < 2000) {
        EXPECT_TRUE(client->IsIncomingPaused()) << now;
        Frame();
    }
    ASSERT_TRUE(screens->FindByName("LocationScreen"));
    Frame();
    EXPECT_FALSE(client->IsIncomingPaused());
}

TEST_F(LocationScreenTest, ANewLobbyOpensOnThePageLastShown)
{
    client->ownPlayer->shortValues[2] = 0;
    IntrusivePtr<LocationScreen> first = Open();
    EXPECT_EQ(ShownPage(*first), 0);
    first->SelectPage(4);
    EXPECT_EQ(ShownPage(*first), 4);
    ScreenManager::Instance()->Remove(first);
    IntrusivePtr<LocationScreen> second = Open();
    EXPECT_EQ(LocationScreen::Shared.currentPage, 4);
    EXPECT_EQ(ShownPage(*second), 4);
    // A page whose button is hidden gives way to a shown one.
    second->GetPageButton(7)->SetVisible(false);
    second->SelectPage(7);
    EXPECT_EQ(ShownPage(*second), 0);
}

struct PopupCase {
    const char* name;
    int32_t acknowledged;
    int16_t level;
    bool reward;
    bool match;
    bool covered;
    const char* top;
};

TEST_F(LocationScreenTest, OnePopupAFrameRewardBeforeLevelUpBeforeTourTime)
{
    const PopupCase cases[] = {
        { "all three", 3, 4, true, true, false, "RewardScreen" },
        { "level and match", 3, 4, false, true, false, "LevelupScreen" },
        { "match only", 3, 3, false, true, false, "TourTimeScreen" },
        { "nothing", 3, 3, false, false, false, "LocationScreen" },
        { "not acknowledged", 0, 4, true, true, false, "LocationScreen" },
        { "covered", 3, 4, true, true, true, "PopupScreen" },
    };
    for (const PopupCase& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        PrizeNotifyQueue::Instance()->Clear();
        client->previousLevel = 0;
        IntrusivePtr<LocationScreen> location = Open();
        client->previousLevel = c.acknowledged;
        client->ownPlayer->level = c.level;
        if (c.reward)
            PrizeNotifyQueue::Instance()->Push(MakeCounted<PrizeNotify>(0, 1, 1));
        client->tournament = MakeCounted<Tournament>();
        client->tournament->matchState.state = c.match ? TournamentMatchState::kStateMatch : 0;
        if (c.covered)
            ScreenManager::Instance()->Push(MakeCounted<PopupScreen>(kPopupInfo, "x"), 0, true);
        const size_t before = ScreenManager::Instance()->GetScreens().size();
        Frame();
        EXPECT_EQ(TopName(), c.top) << c.name;
        const size_t pushed = ScreenManager::Instance()->GetScreens().size() - before;
        EXPECT_EQ(pushed, std::string(c.top) == "LocationScreen" || c.covered ? 0u : 1u) << c.name;
    }
    // The level-up follows once the reward is closed, and the level counts as acknowledged.
    ScreenManager::Instance()->RemoveAll();
    PrizeNotifyQueue::Instance()->Clear();
    client->previousLevel = 0;
    client->tournament.Reset();
    IntrusivePtr<LocationScreen> location = Open();
    client->previousLevel = 3;
    client->ownPlayer->level = 4;
    PrizeNotifyQueue::Instance()->Push(MakeCounted<PrizeNotify>(0, 1, 1));
    Frame();
    auto reward = IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()));
    ASSERT_TRUE(reward);
    ASSERT_EQ(reward->name, "RewardScreen");
    reward->OnYesClick(nullptr, 0, 0);
    for (int frame = 0; frame < 200 && TopName() == "RewardScreen"; ++frame)
        Frame();
    Frame();
    EXPECT_EQ(TopName(), "LevelupScreen");
    EXPECT_EQ(client->previousLevel, 4);
}

TEST_F(LocationScreenTest, TheWelcomeFollowsTheBattleCounterOnTheFirstInput)
{
    struct WelcomeCase {
        int32_t battles;
        bool stored;
        const char* top;
    };
    const WelcomeCase cases[] = { { 0, false, "PopupScreen" }, { 3, true, "LocationScreen" } };
    for (const WelcomeCase& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        LocationScreen::Shared = LocationSharedState();
        UserConfig::Instance()->settings.descriptionShown[0] = c.stored;
        client->ownPlayer->counters[8] = c.battles;
        IntrusivePtr<LocationScreen> location = Open();
        Frame();
        EXPECT_EQ(TopName(), c.top) << c.battles;
        EXPECT_TRUE(UserConfig::Instance()->settings.descriptionShown[0]) << c.battles;
        EXPECT_FALSE(LocationScreen::Shared.firstInputPending);
    }
}

TEST_F(LocationScreenTest, AFirstVisitHintShowsOncePerFlag)
{
    LocationScreen::Shared.firstInputPending = false;
    UserConfig::Instance()->settings.descriptionShown[4] = false;
    IntrusivePtr<LocationScreen> location = Open();
    location->SelectPage(1);
    Frame();
    EXPECT_EQ(TopName(), "HintScreen");
    EXPECT_TRUE(UserConfig::Instance()->settings.descriptionShown[4]);
    ScreenManager::Instance()->Remove(ScreenManager::Instance()->Top());
    Frame();
    EXPECT_EQ(TopName(), "LocationScreen");
}

TEST_F(LocationScreenTest, ListsAreRefilledAtMostEvery2500MsPerKind)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    const int32_t forced = location->playerListFills[1];
    EXPECT_EQ(forced, 1);
    struct ThrottleCase {
        int64_t afterMs;
        bool changed;
        int32_t fills;
    };
    // The forced fill came with the lobby at 0 ms; later changes wait until more than 2500 ms have passed.
    const ThrottleCase cases[] = {
        { 1000, true, 1 },
        { 1400, false, 1 },
        { 100, false, 2 },
        { 100, true, 2 },
        { 2400, false, 2 },
        { 10, false, 3 },
    };
    for (const ThrottleCase& c : cases) {
        if (c.changed)
            client->playerListDirty[1] = true;
        FrameIn(c.afterMs);
        EXPECT_EQ(location->playerListFills[1], c.fills) << now;
    }
    EXPECT_EQ(location->playerListFills[0], 1);
}

TEST_F(LocationScreenTest, TheStarTwinklesOnlyAboveOneByOneEvery500Ms)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    struct StarCase {
        int32_t width;
        int32_t height;
        int32_t page;
        int64_t afterMs;
        bool shown;
    };
    const StarCase cases[] = {
        { 1, 1, 9, 600, false },
        { 20, 1, 9, 600, false },
        { 20, 20, 9, 600, true },
        { 20, 20, 9, 300, false },
        { 20, 20, 9, 300, true },
        { 20, 20, 5, 600, false },
        { 20, 20, 1, 600, true },
    };
    for (const StarCase& c : cases) {
        location->starWidth = c.width;
        location->starHeight = c.height;
        location->starPage = c.page;
        const int64_t before = location->GetLastStar();
        FrameIn(c.afterMs);
        EXPECT_EQ(location->GetLastStar() != before, c.shown) << c.width << "x" << c.height << " page " << c.page;
    }
}

TEST_F(LocationScreenTest, TheStarIsSeenWhereItTwinkles)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    location->starWidth = 20;
    location->starHeight = 20;
    location->starPage = LocationScreen::kStarOnEveryPage;
    location->starPosition = Vector3(100, 50, 0);
    FrameIn(600);
    graph->BeginFrame();
    graph->Render();
    graph->EndFrame();
    int32_t stars = 0;
    for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
        auto* scene = dynamic_cast<SceneNode*>(node.Get());
        if (!scene || !scene->IsAlive() || scene->GetWorldPosition().z != -100.0f)
            continue;
        ++stars;
        EXPECT_LE(std::abs(scene->GetWorldPosition().x - 100.0f), 10.0f);
        EXPECT_LE(std::abs(scene->GetWorldPosition().y - 50.0f), 10.0f);
    }
    EXPECT_EQ(stars, 1);
}

TEST_F(LocationScreenTest, AGameTipAtOnceThenEveryHalfHourWithTheTradeWarning)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    const int64_t first = LocationScreen::Shared.lastTipTime;
    EXPECT_NE(first, 0);
    FrameIn(LocationScreen::kTipPeriodMs - 20);
    EXPECT_EQ(LocationScreen::Shared.lastTipTime, first);
    FrameIn(100);
    EXPECT_GT(LocationScreen::Shared.lastTipTime, first);

    // The tip goes to the active channel; with a trade channel the warning follows there.
    MessageQueue* queue = MessageQueue::Instance();
    while (queue->HasMessages())
        queue->Pop();
    client->messages.CreateChannel("$t", false, false);
    LocationScreen::Shared.lastTipTime = 0;
    location->ProcessInput();
    ASSERT_EQ(queue->GetCount(), 2u);
    IntrusivePtr<MSGData> tip = queue->Pop();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->channel, "$sd");
    EXPECT_EQ(tip->text.rfind("#{warning16}", 0), 0u);
    IntrusivePtr<MSGData> warning = queue->Pop();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->channel, "$t");
    EXPECT_EQ(warning->text, Text("msg.tradewarn"));
}

TEST_F(LocationScreenTest, ABlockpostAreaSwapsThePageButtonsWithoutTheAppearEffect)
{
    LocationManager::Instance()->Load(kLocationsFileName);
    LocationScreen::Shared.firstInputPending = false;
    client->ownPlayer->locationId = 1;
    IntrusivePtr<LocationScreen> location = Open();
    ASSERT_TRUE(client->currentArea);
    struct AreaCase {
        uint16_t area;
        bool open;
    };
    const AreaCase cases[] = { { 1, true }, { 3, false }, { 2, true } };
    for (const AreaCase& c : cases) {
        client->ownPlayer->locationId = c.area;
        Frame();
        EXPECT_EQ(location->GetLastArea(), c.area);
        EXPECT_EQ(location->GetPageButton(1)->IsVisible(), c.open) << c.area;
        EXPECT_EQ(location->GetPageButton(2)->IsVisible(), c.open) << c.area;
        EXPECT_EQ(location->GetPageButton(3)->IsVisible(), !c.open) << c.area;
        for (int32_t page = 1; page <= 3; ++page)
            EXPECT_EQ(LocationScreen::Shared.pageButtonShown[static_cast<size_t>(page)],
                location->GetPageButton(page)->IsVisible())
                << c.area;
    }
    // An area missing from the data leaves the buttons as they were.
    client->ownPlayer->locationId = 999;
    Frame();
    EXPECT_FALSE(client->currentArea);
    EXPECT_EQ(location->GetLastArea(), 999);
    EXPECT_TRUE(location->GetPageButton(1)->IsVisible());
}

TEST_F(LocationScreenWithoutLayout, DoesNothingButLetTheMessagesThrough)
{
    LocationScreen::Shared.firstInputPending = false;
    client->SetPauseIncoming(true);
    IntrusivePtr<LocationScreen> location = Open();
    EXPECT_FALSE(location->IsLoaded());
    EXPECT_FALSE(client->IsIncomingPaused());
    for (int32_t page = 0; page < LocationScreen::kPageCount; ++page)
        location->SelectPage(page);
    location->RefreshLocation(true);
    location->UpdateGameInfo();
    location->starWidth = 20;
    location->starHeight = 20;
    location->starPage = LocationScreen::kStarOnEveryPage;
    FrameIn(600);
    EXPECT_FALSE(location->GetGauge());
    EXPECT_FALSE(location->GetGameGrid());
    EXPECT_TRUE(log->Contains("locationscreen.xml"));
}

}
