/*
 * Plays the end of a battle through the real message path, from the start message over the result
 * to the lobby. A scripted peer sends the messages, and the test runs frames on a synthetic clock
 * until the expected screen is on top, clicking as a player would. The result and the lobby's
 * message are sent back to back, so the second one has to wait until the finish screen is closed.
 * The fixture builds the scene, the player and his unit, and takes them down again afterwards.
 */
#include "battle/view/GameFinishScreen.h"
#include "battle/view/GameScreen.h"
#include "client/NameTables.h"
#include "gui/GUIVocabulary.h"
#include "gui/PopupLayoutPaths.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/BattleRoad.h"
#include "support/BattleStartWire.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyTagWire.h"
#include "support/LobbyWire.h"
#include "support/SceneGraphSetUp.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Each frame moves the clock by this much, so a limit of 30000 ms in RunUntil is at most 1500
// frames and costs no real waiting.
constexpr int64_t kFrameMs = 20;
constexpr int64_t kGameFinishRoadOwnId = 700;
constexpr const char* kNick = "Hero";

// The session with the scripted peer and the GUI on a window of the default size: the battle starts from the
// peer's 505 and the frames run as the main loop runs them, with synthetic clicks.
class GameFinishRoad : public LobbyPeerFixture {
protected:
    GameFinishRoad()
    {
        StartSceneGraph(folder, kWidth, kHeight);
        EnterLobbyWithData();
        graph = StartGuiScene(folder, kWidth, kHeight);
        SetStartupPopupLayouts();
        // The button sounds as the loader sets them.
        ButtonSounds = { "/sound/mouseover.ogg", "", "/sound/mouseclick.ogg" };
        Advance(100000);
        client->ownPlayer->id = kGameFinishRoadOwnId;
        client->ownPlayer->SetNick(kNick);
        // Not new to the game: no first-battle hints.
        client->ownPlayer->counters[Player::kCounterExperience] = 8000;
        client->ownPlayer->level = 3;
        client->ownPlayer->SetLocation(1);
        // The player's list of unit ids and the client's first unit must name the same unit, which
        // is also the one that fights in the prepared battle.
        client->ownPlayer->unitIds = { BattleRoad::kOwnUnit, 0, 0 };
        client->units[0] = MakeCounted<::Unit>(kGameFinishRoadOwnId, BattleRoad::kOwnUnit);
        // Messages logged by the setup are dropped, so the check for warnings at the end of the
        // test covers the battle and its results alone.
        capture->Clear();
    }

    ~GameFinishRoad() override
    {
        // The battle ends before its screens are removed, and the task pass after that lets
        // pending work finish while the player and the unit still exist.
        BattleController::Instance()->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        client->units[0] = nullptr;
        client->ownPlayer = nullptr;
    }

    void Frame()
    {
        // Time moves first, then the mouse, then the tasks run, so everything in the frame sees
        // the new time and the new position.
        Advance(kFrameMs);
        HGE* hge = graph->GetEngine();
        hge->Input_SetMousePos(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY));
        RunOneFrame(hge, [] { Application::Instance()->GetTaskManager()->Update(); });
    }

    bool RunUntil(const std::function<bool()>& check, int64_t limitMs = 30000)
    {
        // The check comes before the frame, so a condition that already holds costs no time. The
        // last check after the loop covers the final frame.
        for (int64_t passed = 0; passed < limitMs; passed += kFrameMs) {
            if (check())
                return true;
            Frame();
        }
        return check();
    }

    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        const Vector3 at = component->GetWorldPosition();
        // World positions are measured from the middle of the window and the mouse from its
        // corner. A component at (100, -50) is therefore clicked at (500, 250).
        m_mouseX = static_cast<int>(std::lround(at.x)) + kWidth / 2;
        m_mouseY = static_cast<int>(std::lround(at.y)) + kHeight / 2;
        Frame();
        // Press and release get a frame each, after one in which the mouse just hovers. The
        // component so sees the pointer arrive before the button changes.
        engine_events::PressButton(1);
        Frame();
        engine_events::ReleaseButton(1);
        Frame();
    }

    static std::string TopName()
    {
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        return top ? top->name : std::string();
    }

    SceneGraph* graph { nullptr };

private:
    int m_mouseX { 0 };
    int m_mouseY { 0 };
};

TEST_F(GameFinishRoad, TheResultShowsTheFinishScreenAndItsOkLeadsIntoTheLobby)
{
    BattleStartSpec spec
        = BattleRoad::TwoSides(kGameFinishRoadOwnId, kNick, GeneratedMapCheck(BattleRoad::kYard, BattleRoad::kSeed, 0));
    // The game type is set before the message is written, since the peer sends the bytes and not
    // this structure.
    spec.params.header.gametype = 1;
    ASSERT_TRUE(peer.Send(Message(505, BattleStartWire(spec))));
    ASSERT_TRUE(RunUntil([] { return TopName() == ScreenNames[kGameScreen]; })) << TopName();
    ASSERT_TRUE(BattleController::Instance()->IsRunning());

    ASSERT_TRUE(peer.Send(Message(502, BattleRoad::WonResultWire(kNick))));
    // Sent without waiting for the finish screen, so this message is the one that has to be held
    // back while the results are shown.
    ASSERT_TRUE(peer.Send(Message(201, BattleRoad::LocationEntryWire())));
    ASSERT_TRUE(RunUntil([] { return TopName() == ScreenNames[kGameFinishScreen]; })) << TopName();
    EXPECT_FALSE(BattleController::Instance()->IsRunning());
    ASSERT_EQ(LastGameResultItems.size(), 2u);
    EXPECT_EQ(LastGameResult.experience, 90);
    // The lobby's message waits while the results are shown.
    for (int frame = 0; frame < 50; ++frame)
        Frame();
    EXPECT_TRUE(client->IsIncomingPaused());
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kLocationScreen]));

    IntrusivePtr<GameFinishScreen> results(
        dynamic_cast<GameFinishScreen*>(ScreenManager::Instance()->Top().Get()));
    ASSERT_TRUE(results);
    // A click on the panel speeds up the counting, which is why the button may be expected within
    // 5000 ms.
    Click(results->GetComponent("panel"));
    IntrusivePtr<GUIComponent> ok = results->GetComponent("okbutton");
    ASSERT_TRUE(RunUntil([&] { return ok->IsVisible(); }, 5000));
    EXPECT_TRUE(results->GetObject<GUITab>("tabs")->GetOwner()->IsVisible());
    Click(ok);
    // The test lets go of its reference, so that it does not keep the closed screen alive.
    results = nullptr;
    // The lobby opens, under its greeting for a player new to it.
    ASSERT_TRUE(RunUntil([] { return ScreenManager::Instance()->FindByName(ScreenNames[kLocationScreen]) != nullptr; }))
        << TopName();
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kGameFinishScreen]));
    EXPECT_EQ(client->ownPlayer->locationId, 1);
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");
}

}
