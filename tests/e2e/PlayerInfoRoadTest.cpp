/*
 * Opens a listed player's profile over the lobby, turns its page and closes it. No click asks for
 * the profile: the scripted server sends the player's record, and the test waits for the window to
 * come on top. The order of the screen manager's list then shows what lies beneath.
 */
#include "core/app/Application.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "client/FindScreen.h"
#include "media/SceneGraph.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "support/EngineFrame.h"
#include "support/InProcessRoad.h"
#include "support/LoginRoad.h"
#include "support/PlayerInfoWire.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace LoginRoad;

// The lobby of the sign-in road, driven by the engine's mouse at the components' middles.
class PlayerInfoRoad : public InProcessRoad {
protected:
    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, m_x, m_y); }

    // Remembers the clicked point, so the frames of a later wait leave the pointer there and do
    // not jump back to the middle.
    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        ClickWithFrames(WindowPointOf(*component, kWidth, kHeight), [this](WindowPoint at) {
            m_x = static_cast<float>(at.x);
            m_y = static_cast<float>(at.y);
            StepAt(m_x, m_y);
        });
    }

private:
    float m_x { kWidth / 2.0f };
    float m_y { kHeight / 2.0f };
};

TEST_F(PlayerInfoRoad, AListedPlayersProfileOpensOverTheLobbyAndClosesBackToIt)
{
    ASSERT_NO_FATAL_FAILURE(SignInToLobby({ 0 }));
    // The page is static and outlives the screen, so an earlier test in the same process could
    // have left another one open.
    PlayerInfoScreen::currentPage = 0;
    auto listed = MakeCounted<Player>();
    listed->id = 2;
    listed->SetNick(kColourNick);
    listed->locationId = kLobbyArea;
    listed->infoMessage = "Fishing by the old pier.";
    ASSERT_TRUE(game.Send(Message(107, PlayerInfoWire(*listed))));
    ASSERT_TRUE(RunUntil([] { return Top("PlayerInfoScreen"); }));
    IntrusivePtr<PlayerInfoScreen> screen = FindScreen<PlayerInfoScreen>(kPlayerInfoScreen);
    ASSERT_TRUE(screen);
    const auto& screens = ScreenManager::Instance()->GetScreens();
    // Must hold before the next line, where the unsigned size minus 2 would wrap around.
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[screens.size() - 2]->name, "LocationScreen");
    EXPECT_EQ(screen->GetComponent("title")->GetCaption(), EscapeMarkup(kColourNick));
    // In the location, with the lobby under the window: a trade may be offered.
    EXPECT_TRUE(screen->tradeButton->IsOwnVisible());
    EXPECT_TRUE(screen->tradeButton->IsOwnEnabled());
    EXPECT_TRUE(screen->pages[0]->IsOwnVisible());

    // Waits out the click block, during which the click on the sheet could be lost.
    ASSERT_TRUE(RunUntil([] { return CoreNow() > ClickBlockedUntil; }));
    Click(screen->sheets[1]);
    EXPECT_EQ(PlayerInfoScreen::currentPage, 1);
    EXPECT_TRUE(screen->pages[1]->IsOwnVisible());
    EXPECT_FALSE(screen->pages[0]->IsOwnVisible());

    Click(screen->GetComponent("okbutton"));
    EXPECT_TRUE(RunUntil([] { return Top("LocationScreen"); }));
    EXPECT_FALSE(ScreenManager::Instance()->FindByName("PlayerInfoScreen"));
}

}
