/*
 * Checks that a bracket from the scripted game peer opens the tournament screen over the lobby,
 * and that a double click on a match frame sends a chat command about its player. The fixture
 * turns GUI points into window points and passes them on with each call, keeping no pointer
 * position between calls. The test signs in, sends the bracket, opens the tree tab and only then
 * looks up the frame to click.
 */
#include "client/AutorizationClient.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/GUIEditBox.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/ScreenManager.h"
#include "client/FindScreen.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "screens/commerce/TournamentScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/AccountWire.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/InProcessRoad.h"
#include "support/LoginRoad.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/ScriptedPeer.h"
#include "support/TempFolder.h"
#include "support/TournamentWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace LoginRoad;

// The client's screens in this process, headless, signed in through the login page against the scripted
// authorization and game peers, driven by the engine's mouse at GUI points (from the window's middle).
class TournamentRoad : public InProcessRoad {
protected:
    // Without a point the pointer goes to the window's middle, so a wait after a click moves it
    // off the clicked component.
    bool RunUntil(const std::function<bool()>& done, float x = 0, float y = 0)
    {
        return RunUntilAt(done, x + kWidth / 2.0f, y + kHeight / 2.0f);
    }

    void Step(float x, float y) { StepAt(x + kWidth / 2.0f, y + kHeight / 2.0f); }

    // The first step moves the pointer there before the press; press and release then get a step
    // each.
    void Click(float x, float y)
    {
        Step(x, y);
        engine_events::PressButton(1);
        Step(x, y);
        engine_events::ReleaseButton(1);
        Step(x, y);
    }
};

TEST_F(TournamentRoad, TheTournamentOpensOverTheLobbyAndAFrameOfItsBracketAsksAboutItsPlayer)
{
    // The empty mask signs the player in without any player data.
    ASSERT_NO_FATAL_FAILURE(SignInToLobby({ 0 }));

    BracketSpec bracket = EightPlayerBracket();
    bracket.startTime = kServerTime;
    ASSERT_TRUE(game.Send(Message(207, BracketWire(bracket))));
    ASSERT_TRUE(RunUntil([&] { return Top("TournamentScreen"); }));
    IntrusivePtr<TournamentScreen> screen = FindScreen<TournamentScreen>(kTournamentScreen);
    ASSERT_TRUE(screen);
    const auto& screens = ScreenManager::Instance()->GetScreens();
    ASSERT_GE(screens.size(), 2u);
    // The lobby stays in the stack right below the tournament and isn't replaced by it.
    EXPECT_EQ(screens[screens.size() - 2]->name, "LocationScreen");

    const Vector3 tab = screen->GetComponent("tab2")->GetWorldPosition();
    Click(tab.x, tab.y);
    ASSERT_EQ(TournamentScreen::GetCurrentTab(), TournamentScreen::kTabTree);
    IntrusivePtr<GUIComponent> frame = screen->FindMatchFrame(0, 1);
    ASSERT_TRUE(frame);
    const Vector3 p = frame->GetWorldPosition();
    // Counted before the clicks, so that an earlier message can't end the wait below.
    const size_t sent = game.GetMessages().size();
    // Two clicks on one point make the double click; 12 units off the frame's centre is where the
    // player asked about is hit.
    Click(p.x, p.y - 12);
    Click(p.x, p.y - 12);
    ASSERT_TRUE(RunUntil([&] { return game.GetMessages().size() > sent && Received(game, kMessageChatText); }));
    // No target, then the command.
    const Bytes whois = Concat({ WireText(""), WireText("/whois Cole") });
    const IntrusivePtr<DataGram>& chat = game.GetMessages().back();
    EXPECT_EQ(chat->type, kMessageChatText);
    const Bytes body = Payload(chat);
    // Keeps the slice below from starting before the body. Only the tail is compared, as the
    // payload begins with the message type.
    ASSERT_GE(body.size(), whois.size());
    EXPECT_EQ(Bytes(body.end() - static_cast<std::ptrdiff_t>(whois.size()), body.end()), whois);
}

}
