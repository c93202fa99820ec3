#include "gui/GUIEditBox.h"
#include "gui/ScreenManager.h"
#include "handlers/FindScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/PreGameWire.h"
#include "support/InProcessRoad.h"
#include "support/LobbyWire.h"
#include "support/LoginRoad.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace LoginRoad;

// The lobby of a player past the tutorial, driven by the engine's mouse and keys at GUI points.
class GameListRoad : public InProcessRoad {
protected:
    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, kWidth / 2.0f, kHeight / 2.0f); }

    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        ClickWithFrames(WindowPointOf(*component, kWidth, kHeight),
            [this](WindowPoint at) { StepAt(static_cast<float>(at.x), static_cast<float>(at.y)); });
    }

    // The page's button clicked; its first-visit hint answered.
    void OpenPage(const LocationScreen& location, int32_t page)
    {
        ASSERT_NO_FATAL_FAILURE(Click(location.GetPageButton(page)));
        ASSERT_TRUE(RunUntil([&] { return location.GetPage(page)->IsVisible(); }));
        for (int frame = 0; frame < 3; ++frame)
            StepAt(kWidth / 2.0f, kHeight / 2.0f);
        ASSERT_TRUE(RunUntil([] { return CloseLobbyGreetings(); }));
    }
};

TEST_F(GameListRoad, TheLobbyListsTheAreasGamesAndCreatesOneFromTheNewGamePage)
{
    Player own;
    own.SetNick(kNick);
    own.level = 3;
    own.shortValues[2] = 1;
    own.locationId = 1;
    ASSERT_NO_FATAL_FAILURE(SignInToLobby(Concat({ { 1 }, PlayerWire(own) })));
    IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen);
    ASSERT_TRUE(location);

    // The server lists the area's games: the open ones first, the newest first.
    ASSERT_TRUE(game.Send(Message(402,
        GameListWire(true, { { .id = 31, .flags = 0x0001, .nick = "Mole" }, { .id = 35 }, { .id = 33 } }))));
    ASSERT_TRUE(RunUntil([&] { return location->GetShownGameIds() == std::vector<int64_t> { 35, 33, 31 }; }));
    ASSERT_NO_FATAL_FAILURE(OpenPage(*location, 1));

    // The name typed on the new game page; the create button sends it.
    ASSERT_NO_FATAL_FAILURE(OpenPage(*location, 2));
    IntrusivePtr<GUIEditBox> name = location->GetObject<GUIEditBox>("gamenameeditbox");
    ASSERT_TRUE(name);
    name->SetText("");
    name->SetFocus(true);
    engine_events::TypeText("Harbour brawl");
    ASSERT_TRUE(RunUntil([&] { return name->GetText() == "Harbour brawl"; }));
    ASSERT_NO_FATAL_FAILURE(Click(location->GetComponent("newgamebutton")));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 401); }));
    IntrusivePtr<DataGram> create;
    for (const IntrusivePtr<DataGram>& message : game.GetMessages()) {
        if (message->type == 401)
            create = message;
    }
    const GameParams& sent = location->GetNewGame();
    Wire wire;
    wire << uint16_t { 401 } << int64_t { 0 } << uint16_t { 0 } << static_cast<uint8_t>(sent.header.gametype)
         << uint8_t { 2 } << sent.header.timeout << sent.header.level_min << sent.header.level_max << uint16_t { 0 }
         << WireText("") << WireText("Harbour brawl") << int8_t { 0 } << int16_t { -1 } << WireText("")
         << uint16_t { 1 } << sent.seed;
    EXPECT_EQ(Payload(create), wire.Get());

    // The server's change adds the new game at the top of the list.
    ASSERT_TRUE(game.Send(Message(402, GameListWire(false, { { .id = 36, .nick = kNick, .title = "Harbour brawl" } }))));
    ASSERT_TRUE(RunUntil([&] { return location->GetShownGameIds() == std::vector<int64_t> { 36, 35, 33, 31 }; }));
}

}
