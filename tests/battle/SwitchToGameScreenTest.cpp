/*
 * Checks what the change to the battle screen does to the screens already on the stack. Both tests
 * start from a lobby with a location screen, push further screens and call SwitchToGameScreen,
 * after which a transition must lie on top. Over a pre-game room, incoming messages stay paused
 * from there until SwitchToGameAction has started the battle.
 */
#include "battle/control/SwitchToGameAction.h"
#include "client/NameTables.h"
#include "gui/TransitionScreen.h"
#include "screens/commerce/PreGameScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "support/BattleStartWire.h"
#include "support/LobbyPeerFixture.h"

#include <gtest/gtest.h>

namespace {

// Does nothing with input, so it can fill a place in the stack under a chosen name.
class IdleScreen : public Screen {
public:
    explicit IdleScreen(const std::string& screenName) { name = screenName; }
    void ProcessInput() override { }
};

class SwitchToGame : public LobbyPeerFixture {
protected:
    SwitchToGame()
    {
        EnterLobbyWithData();
        ScreenManager::Instance()->Push(MakeCounted<IdleScreen>(ScreenNames[kLocationScreen]), 0, true);
    }

    // The controller and the screen manager are shared instances; ending the battle and emptying
    // the stack keeps both from reaching the next test.
    ~SwitchToGame() override
    {
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
    }

    static bool OnStack(const IntrusivePtr<Screen>& screen)
    {
        return ScreenManager::Instance()->Contains(screen.Get());
    }

    static bool TransitionOnTop()
    {
        return dynamic_cast<TransitionScreen*>(ScreenManager::Instance()->Top().Get()) != nullptr;
    }

    BattleController* battle { BattleController::Instance() };
};

TEST_F(SwitchToGame, OverAPreGameRoomTheRoomClosesAndMessagesWaitForTheBattle)
{
    auto room = MakeCounted<PreGameScreen>(GameParamsHeader {}, PreGamePlayerSlots {});
    ScreenManager::Instance()->Push(room, 0, true);
    SwitchToGameScreen();
    // The room on its layout plays its closing looks.
    EXPECT_TRUE(room->IsClosing());
    EXPECT_TRUE(TransitionOnTop());
    EXPECT_TRUE(client->IsIncomingPaused());
    EXPECT_FALSE(battle->IsRunning());

    BattleStartSpec spec;
    spec.participants = { { client->ownPlayer->id, "Hero" } };
    // Has to be in place before Execute, which brings the battle up.
    battle->startMessage = BattleStartStream(spec);
    SwitchToGameAction().Execute();
    EXPECT_TRUE(battle->IsRunning());
    EXPECT_FALSE(client->IsIncomingPaused());
    ExpectNothingMoreSent();
}

TEST_F(SwitchToGame, AStorageScreenGoesWithoutSendingItsChanges)
{
    auto storage = MakeCounted<UnitStorageScreen>();
    ScreenManager::Instance()->Push(storage, 0, true);
    auto options = MakeCounted<IdleScreen>(ScreenNames[kOptionsScreen]);
    ScreenManager::Instance()->Push(options, 0, true);
    SwitchToGameScreen();
    // The screen is off the stack by now, but the test's own pointer keeps it alive to be asked.
    EXPECT_TRUE(storage->IsBattlePending());
    EXPECT_FALSE(OnStack(storage)) << "the screens a battle hides are removed";
    EXPECT_FALSE(OnStack(options));
    EXPECT_TRUE(TransitionOnTop());
    ExpectNothingMoreSent();
}

}
