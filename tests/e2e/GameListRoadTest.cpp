#include "battle/control/BattleController.h"
#include "gui/GUIEditBox.h"
#include "gui/ScreenManager.h"
#include "client/FindScreen.h"
#include "screens/commerce/PreGameScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/BattleRoad.h"
#include "support/BattleStartWire.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/PreGameWire.h"
#include "support/InProcessRoad.h"
#include "support/LobbyWire.h"
#include "support/LogCapture.h"
#include "support/LoginRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace LoginRoad;

// The lobby of a player past the tutorial, driven by the engine's mouse and keys at GUI points.
class GameListRoad : public InProcessRoad {
protected:
    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, kWidth / 2.0f, kHeight / 2.0f); }

    // The last message of the type that the peer received.
    IntrusivePtr<DataGram> LastReceived(uint16_t type)
    {
        IntrusivePtr<DataGram> last;
        for (const IntrusivePtr<DataGram>& message : game.GetMessages()) {
            if (message->type == type)
                last = message;
        }
        return last;
    }

    // The body of the last message of the type, after its type word.
    Bytes LastBody(uint16_t type)
    {
        const Bytes payload = Payload(LastReceived(type));
        return payload.size() < 2 ? Bytes {} : Bytes(payload.begin() + 2, payload.end());
    }

    size_t CountReceived(uint16_t type)
    {
        return static_cast<size_t>(std::ranges::count_if(
            game.GetMessages(), [type](const IntrusivePtr<DataGram>& message) { return message->type == type; }));
    }

    // A press of the left button over one component and its release over another.
    void Drag(const IntrusivePtr<GUIComponent>& from, const IntrusivePtr<GUIComponent>& to)
    {
        ASSERT_TRUE(from && to);
        const WindowPoint start = WindowPointOf(*from, kWidth, kHeight);
        const WindowPoint end = WindowPointOf(*to, kWidth, kHeight);
        StepAt(static_cast<float>(start.x), static_cast<float>(start.y));
        engine_events::PressButton(1);
        StepAt(static_cast<float>(start.x), static_cast<float>(start.y));
        StepAt(static_cast<float>(end.x), static_cast<float>(end.y));
        engine_events::ReleaseButton(1);
        StepAt(static_cast<float>(end.x), static_cast<float>(end.y));
    }

    // The lobby of a level 3 player past the tutorial, in area 1.
    IntrusivePtr<LocationScreen> EnterLobby()
    {
        Player own;
        own.SetNick(kNick);
        own.level = 3;
        own.shortValues[2] = 1;
        own.locationId = 1;
        SignInToLobby(Concat({ { 1 }, PlayerWire(own) }));
        return FindScreen<LocationScreen>(kLocationScreen);
    }

};

TEST_F(GameListRoad, TheLobbyListsTheAreasGamesAndCreatesOneFromTheNewGamePage)
{
    IntrusivePtr<LocationScreen> location = EnterLobby();
    ASSERT_TRUE(location);

    // The server lists the area's games: the open ones first, the newest first.
    ASSERT_TRUE(game.Send(Message(402,
        GameListWire(true, { { .id = 31, .flags = 0x0001, .nick = "Mole" }, { .id = 35 }, { .id = 33 } }))));
    ASSERT_TRUE(RunUntil([&] { return location->GetShownGameIds() == std::vector<int64_t> { 35, 33, 31 }; }));
    ASSERT_NO_FATAL_FAILURE(OpenLobbyPage(1));

    // The name typed on the new game page; the create button sends it.
    ASSERT_NO_FATAL_FAILURE(OpenLobbyPage(2));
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


// The creator's road from the new game page through the room to the battle: the server answers the create (401)
// with the room (403), a player joins, the creator sets the turn time, moves the player, closes a slot and starts.
TEST_F(GameListRoad, TheCreatorsRoomRunsFromTheNewGamePageToTheBattle)
{
    const IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    IntrusivePtr<LocationScreen> location = EnterLobby();
    ASSERT_TRUE(location);
    ASSERT_TRUE(game.Send(Message(402, GameListWire(true, { { .id = 35 } }))));
    ASSERT_TRUE(RunUntil([&] { return location->GetShownGameIds() == std::vector<int64_t> { 35 }; }));
    ASSERT_NO_FATAL_FAILURE(OpenLobbyPage(1));
    ASSERT_NO_FATAL_FAILURE(OpenLobbyPage(2));
    ASSERT_NO_FATAL_FAILURE(Click(location->GetComponent("newgamebutton")));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 401); }));

    // Area 1 holds six players in two teams of three.
    GameSpec room { .id = 36, .nick = kNick, .title = "Harbour brawl" };
    ASSERT_TRUE(game.Send(Message(403, Concat({ HeaderWire(room), SlotsWire({ { 1, kNick, false, 3 } }) }))));
    ASSERT_TRUE(RunUntil([] { return Top("PreGameScreen"); }));
    IntrusivePtr<PreGameScreen> screen = FindScreen<PreGameScreen>(kPreGameScreen);
    ASSERT_TRUE(screen && screen->IsCreator());
    ASSERT_TRUE(game.Send(Message(403,
        Concat({ HeaderWire(room), SlotsWire({ { 1, kNick, false, 3 }, { 0 }, { 0 }, { 1, "Bo", true } }) }))));
    ASSERT_TRUE(RunUntil([&] { return screen->GetPlayerCount() == 2; }));
    for (int frame = 0; frame < 30; ++frame)
        StepAt(kWidth / 2.0f, kHeight / 2.0f);

    // Two clicks on the turn time: one 405 with the last value.
    ASSERT_NO_FATAL_FAILURE(Click(screen->GetComponent("timeaddbtn")));
    ASSERT_NO_FATAL_FAILURE(Click(screen->GetComponent("timeaddbtn")));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 405); }));
    for (int frame = 0; frame < 30; ++frame)
        StepAt(kWidth / 2.0f, kHeight / 2.0f);
    EXPECT_EQ(CountReceived(405), 1u);
    GameSpec changed = room;
    changed.timeout = 100;
    EXPECT_EQ(LastBody(405), HeaderWire(changed));

    // Bo dragged to the next slot of his team; the last free slot of that team closed.
    ASSERT_NO_FATAL_FAILURE(Drag(screen->GetSlotComponent(3), screen->GetSlotComponent(4)));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 407); }));
    EXPECT_EQ(LastBody(407), (Bytes { 3, 4 }));
    ASSERT_NO_FATAL_FAILURE(Click(screen->GetSlotComponent(5)));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 408); }));
    EXPECT_EQ(LastBody(408), (Bytes { 5, 0 }));

    // The server's room with everybody ready: the creator starts.
    ASSERT_TRUE(game.Send(Message(403, Concat({ HeaderWire(changed),
        SlotsWire({ { 1, kNick, true, 3 }, { 0 }, { 0 }, { 0 }, { 1, "Bo", true }, { -1 } }) }))));
    ASSERT_TRUE(RunUntil([&] { return screen->GetComponent("startbutton")->IsEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(Click(screen->GetComponent("startbutton")));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 409); }));

    // The battle start takes the room's place.
    const int32_t mapCheck = GeneratedMapCheck(BattleRoad::kYard, BattleRoad::kSeed, 0);
    ASSERT_TRUE(game.Send(Message(505, BattleStartWire(BattleRoad::TwoSides(0, kNick, mapCheck)))));
    BattleController& battle = *BattleController::Instance();
    ASSERT_TRUE(RunUntil([&] { return battle.IsRunning() && Top("GameScreen"); }));
    EXPECT_FALSE(FindScreen<PreGameScreen>(kPreGameScreen));
    EXPECT_TRUE(log->ContainsAtLevel("* Battle started", LogLevelInfo.value));
    battle.EndBattle();
}

}
