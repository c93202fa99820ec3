/*
 * Plays a friendship request from the server's message to the player's answer, with the client
 * running in this process against scripted peers. The fixture signs in to the lobby, the game peer
 * sends the request, and frames are run until the dialog is found. A simulated click on its yes
 * button then makes the client send the answer, whose bytes are compared.
 */
#include "gui/GUIComponent.h"
#include "gui/ScreenManager.h"
#include "client/FindScreen.h"
#include "screens/lobby/player/ApproveScreen.h"
#include "support/EngineFrame.h"
#include "support/InProcessRoad.h"
#include "support/LobbyWire.h"
#include "support/LoginRoad.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace LoginRoad;

// The request and its answer share this type, one coming from the peer and the other from the
// client.
constexpr uint16_t kRequestMessage = 211;

class ApproveRoad : public InProcessRoad {
protected:
    // Frames run with the mouse resting in the middle of the window.
    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, kWidth / 2.0f, kHeight / 2.0f); }

    // The left button pressed and let go at the component's middle, a frame each.
    void Click(const GUIComponent& component)
    {
        ClickWithFrames(WindowPointOf(component, kWidth, kHeight),
            [this](WindowPoint at) { StepAt(static_cast<float>(at.x), static_cast<float>(at.y)); });
    }
};

TEST_F(ApproveRoad, AFriendshipRequestInTheLobbyIsAcceptedWithTheDialogsYes)
{
    ASSERT_NO_FATAL_FAILURE(SignInToLobby({ 0 }));
    // The greetings have to be closed before the request is sent, so that they do not stand in the
    // way of the dialog.
    ASSERT_TRUE(RunUntil([] { return CloseLobbyGreetings(); }));

    Wire request;
    request << int32_t { 4242 } << int64_t { 0 } << WireText("Ann") << uint16_t { 0 } << int32_t { 0 }
            << int32_t { 60000 };
    ASSERT_TRUE(game.Send(Message(kRequestMessage, request.Get())));
    ASSERT_TRUE(RunUntil([] { return FindScreen<ApproveScreen>(kApproveScreen) != nullptr; }));
    IntrusivePtr<ApproveScreen> dialog = FindScreen<ApproveScreen>(kApproveScreen);
    // Beside the lobby, which keeps the top.
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().front(), dialog);
    EXPECT_TRUE(Top("LocationScreen"));
    EXPECT_EQ(dialog->GetComponent("messagetext")->GetCaption(), "Ann wants to be your friend. Accept?");

    const size_t sent = game.GetMessages().size();
    Click(*dialog->GetComponent("yesbutton"));
    ASSERT_TRUE(RunUntil([&] { return game.GetMessages().size() > sent && Received(game, kRequestMessage); }));
    const auto& messages = game.GetMessages();
    const auto answer = std::find_if(messages.begin(), messages.end(),
        [](const IntrusivePtr<DataGram>& message) { return message->type == kRequestMessage; });
    ASSERT_NE(answer, messages.end());
    // The payload starts with the message type, then the request id and the answer.
    Wire expected;
    // The id is the one sent in the request, which ties the answer to it; yes goes out as 2.
    expected << kRequestMessage << uint32_t { 4242 } << uint32_t { 2 };
    EXPECT_EQ(Payload(*answer), expected.Get());
    dialog = nullptr;
    EXPECT_TRUE(RunUntil([] { return FindScreen<ApproveScreen>(kApproveScreen) == nullptr; }));
}

}
