/*
 * Runs the chat screen with simulated mouse input and checks what a double click on a nick link
 * sends to the scripted lobby peer. SetUp loads the screen, enters the lobby and binds the chat
 * widgets to the client's messages; Frame and Click then move the clock, the mouse and the screen
 * together. A message goes from the queue through Update into the view, where its link can be
 * found and clicked.
 */
#include "client/ChatSender.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/EditBoxLinks.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int64_t kLongAgoMs = 100000;

// The game client's chat shown in the chat sample, the session connected to the scripted peer.
class ChatLinkWhois : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        SceneGraph* graph = StartGuiScene(folder, kWidth, kHeight);
        ASSERT_TRUE(graph);
        hge = graph->GetEngine();
        ClickBlockedUntil = 0;
        screen = MakeCounted<GUIScreen>();
        ASSERT_TRUE(screen->Load("/-gui/samples/chat.xml"));
        ScreenManager::Instance()->Push(screen, 0, true);
        Connect();
        EnterLobby();
        client->ownPlayer->SetNick("Kestrel");
        client->messages.ownNick = "Kestrel";
        view = screen->GetObject<GUIEditBox>("view");
        input = screen->GetObject<GUIEditBox>("input");
        client->messages.BindGui(screen->GetObject<GUITab>("tabs"), view, input);
        ASSERT_TRUE(client->messages.CreateChannel("", true, true));
        // Puts the clock far past the flood rule, which refuses a checked line within 500 ms of
        // the last one.
        Advance(kLongAgoMs);
    }

    void TearDown() override
    {
        // Unbinds first, so the client's messages no longer refer to widgets of a screen about to
        // be removed.
        client->messages.BindGui(nullptr, nullptr, nullptr);
        ScreenManager::Instance()->RemoveAll();
    }

    // One frame with the mouse at a GUI point (the window's centre is (0, 0)).
    void Frame(float x, float y)
    {
        Advance(10);
        // The GUI point (0, 0) becomes (200, 150) in the window.
        hge->Input_SetMousePos(x + kWidth / 2.0f, y + kHeight / 2.0f);
        RunOneFrame(hge, [this] { screen->Execute(); });
    }

    // Move, press and release get a frame of 10 ms apiece, so two clicks in a row have their
    // presses 30 ms apart.
    void Click(float x, float y)
    {
        Frame(x, y);
        engine_events::PressButton(1);
        Frame(x, y);
        engine_events::ReleaseButton(1);
        Frame(x, y);
    }

    HGE* hge { nullptr };
    IntrusivePtr<GUIScreen> screen;
    IntrusivePtr<GUIEditBox> view;
    IntrusivePtr<GUIEditBox> input;
};

TEST_F(ChatLinkWhois, ADoubleClickOnANickSendsOneWhoisAndLeavesTheInputAsItWas)
{
    input->SetText("hi ");
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("Alice", "", "hello"));
    Frame(0, 0);
    client->messages.Update();
    Vector2 link;
    ASSERT_TRUE(FindLastLink(*view, link));

    Click(link.x, link.y);
    Click(link.x, link.y);

    EXPECT_EQ(input->GetText(false, true), "hi ");
    const std::string command = "/whois Alice";
    // An empty target is a zero 16-bit length; the command's length, 12, follows with its low byte
    // first.
    Bytes body { 0x00, 0x00, static_cast<uint8_t>(command.size()), 0x00 };
    body.insert(body.end(), command.begin(), command.end());
    ExpectReceived(kMessageChatText, body);
    ExpectNothingMoreSent();
}

}
