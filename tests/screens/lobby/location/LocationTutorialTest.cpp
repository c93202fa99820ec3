/*
 * Checks the tutorial page of the lobby: how the two tutorial buttons follow the player's
 * progress, and what the skip question does on yes and on no. The fixture brings the player, the
 * page buttons and the open page to the state of a newcomer. Skip then clicks the button and
 * answers the popup, and the tests compare the progress value, the shared current page, the page
 * buttons and the commands sent to the server.
 */
#include "client/ChatSender.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/location/LocationTutorial.h"
#include "support/LobbyScreenStage.h"

#include <string>

namespace {

// The lobby of a new player on the tutorial page.
class LobbyTutorial : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // A static switch that outlives the test, which is why TearDown turns it on again.
        PopupClockHold::Enabled = false;
        client->ownPlayer->shortValues[Player::kShortTutorialProgress] = 0;
        location = OpenLobby(kLobbyPageTutorial);
        ASSERT_TRUE(location);
        // A new player: the lobby built for one past the tutorial, then the progress set back.
        client->ownPlayer->shortValues[Player::kShortTutorialProgress] = 0;
        // The page buttons are set by hand to match progress 0. The test of yes relies on this
        // start, since it expects all three to swap.
        SetShown(location->GetPageButton(kLobbyPageTutorial), true);
        SetShown(location->GetPageButton(kLobbyPageGameList), false);
        SetShown(location->GetPageButton(kLobbyPageNewGame), false);
        location->SelectPage(kLobbyPageTutorial);
        // The tutorial buttons still reflect the earlier progress until this call reads the value
        // set back above.
        location->UpdateTutorialButtons();
        Frame();
    }

    void TearDown() override
    {
        location = nullptr;
        LobbyScreenStage::TearDown();
        PopupClockHold::Enabled = true;
    }

    // Clicks skip and answers the question.
    void Skip(bool yes)
    {
        ClickLobbyButton("skiptutorialbtn");
        IntrusivePtr<PopupScreen> popup = TopPopup();
        // Without a popup there is nothing to answer, so the helper stops here and its caller
        // fails through ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(popup);
        EXPECT_EQ(PopupMessageOf(*popup), Text("Screen.Main.SkipTutorialQuery"));
        AnswerPopup(popup, yes);
    }

    IntrusivePtr<LocationScreen> location;
};

// Progress 0 opens the first tutorial and explains on the second why it is disabled; progress 1
// swaps them and marks the first as complete. The second button stays invisible in both cases,
// even when enabled.
TEST_F(LobbyTutorial, TheTutorialButtonsFollowTheProgress)
{
    const struct {
        uint16_t progress;
        bool firstEnabled;
        bool secondEnabled;
        std::string completeHint;
        std::string secondHint;
    } cases[] = {
        { 0, true, false, "", Text("Screen.Main.tutorialdisablehint") },
        { 1, false, true, Text("Screen.Main.tutorialcomplete_hint"), "" },
    };
    for (const auto& c : cases) {
        client->ownPlayer->shortValues[Player::kShortTutorialProgress] = c.progress;
        IntrusivePtr<GUIComponent> first = LobbyButton("tutorial1btn");
        IntrusivePtr<GUIComponent> second = LobbyButton("tutorial2btn");
        // Both hints are emptied so that a row sees just what its own update writes. Otherwise the
        // row for progress 1 could read the hint that progress 0 left on the second button.
        second->SetHint("");
        first->FindChild("hint", true)->SetCaption("");
        location->UpdateTutorialButtons();
        EXPECT_EQ(first->IsOwnEnabled(), c.firstEnabled) << c.progress;
        EXPECT_FALSE(second->IsOwnVisible()) << c.progress;
        EXPECT_EQ(second->IsOwnEnabled(), c.secondEnabled) << c.progress;
        EXPECT_EQ(first->FindChild("hint", true)->GetCaption(), c.completeHint) << c.progress;
        EXPECT_EQ(second->GetHint(), c.secondHint) << c.progress;
    }
}

TEST_F(LobbyTutorial, NoLeavesTheTutorialAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Skip(false));
    EXPECT_EQ(client->ownPlayer->shortValues[Player::kShortTutorialProgress], 0);
    EXPECT_EQ(LocationScreen::Shared.currentPage, kLobbyPageTutorial);
    EXPECT_TRUE(location->GetPageButton(kLobbyPageTutorial)->IsOwnVisible());
    EXPECT_FALSE(location->GetPageButton(kLobbyPageGameList)->IsOwnVisible());
    // A refusal stays local: the server hears nothing of the question.
    ExpectNothingMoreSent();
}

TEST_F(LobbyTutorial, YesOpensTheGameListAtOnceAndTellsTheServer)
{
    ASSERT_NO_FATAL_FAILURE(Skip(true));
    // The client changes its own progress and pages without waiting for a reply from the server.
    EXPECT_EQ(client->ownPlayer->shortValues[Player::kShortTutorialProgress], kTutorialSkipped);
    EXPECT_FALSE(location->GetPageButton(kLobbyPageTutorial)->IsOwnVisible());
    EXPECT_TRUE(location->GetPageButton(kLobbyPageGameList)->IsOwnVisible());
    EXPECT_TRUE(location->GetPageButton(kLobbyPageNewGame)->IsOwnVisible());
    EXPECT_EQ(LocationScreen::Shared.currentPage, kLobbyPageGameList);
    EXPECT_TRUE(location->GetPage(kLobbyPageGameList)->IsOwnVisible());
    // One command goes out for the skip, and the check after it rules out a second.
    ExpectChatCommand("/tutorial 0");
    ExpectNothingMoreSent();

    // The next frame plays the two buttons' appear effect.
    Frame();
    // These marks live in the shared state and are separate from the visibility checked above, so
    // they are read after the frame.
    EXPECT_TRUE(LocationScreen::Shared.pageButtonShown[kLobbyPageGameList]);
    EXPECT_TRUE(LocationScreen::Shared.pageButtonShown[kLobbyPageNewGame]);
}

}
