/*
 * Signs in to the lobby by two roads. The first test starts the client as a process of its own
 * against two scripted peers and judges it by its messages, its log and its output. The other two
 * run the screens inside the test process, step frames and read the screen objects directly. They
 * share the fixture's stepping helpers and its game peer, whose recorded messages show what the
 * client sent.
 */
#include "client/AutorizationClient.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "screens/lobby/LoaderScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/EngineEvents.h"
#include "support/InProcessRoad.h"
#include "support/LogCapture.h"
#include "support/LoginRoad.h"
#include "support/SceneChildren.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace LoginRoad;

TEST(LoginRoad, CommandLineLoginRunsIntoTheLobbyWithoutInput)
{
    ScriptedPeer auth;
    ScriptedPeer game;
    TempFolder home;
    ClientProcess client(home);
    // A fatal assertion inside a helper ends only that helper. The wrapper ends the test too, so
    // that nothing below runs against a half-finished sign-in.
    ASSERT_NO_FATAL_FAILURE(EnterLobby(auth, game, client));
    const std::string digest = MakePasswordDigest(kPassword);

    ASSERT_NO_FATAL_FAILURE(QuitWithLogout(game, client));
    // The count is exact for the whole session, so a repeated or additional request fails here
    // just as a missing one does.
    ASSERT_EQ(game.GetMessages().size(), 3u);
    const std::string log = client.ReadLog();
    const std::string everything = log + client.ReadOutput();
    for (const std::string& secret : { std::string(kPassword), digest, std::string(kAccountHash) })
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret << "\n" << log;
    EXPECT_EQ(log.find("Client: unknown command"), std::string::npos) << log;
    // Each search begins where the previous step was found, so the steps must appear in this
    // order. After a miss the position is npos and the later searches miss as well: the first step
    // reported is the one to look into.
    size_t at = 0;
    for (const char* step : { "Preload succeeded.", "Intro screen N 1 created", "Loaded: /-gui/mainmenuscreen.xml",
             "Loaded: /-gui/loginscreen.xml", "Entering GameServer: 127.0.0.1:", "* Entered to GameServer" }) {
        at = log.find(step, at);
        EXPECT_NE(at, std::string::npos) << step << "\n" << log;
    }
}

// A node of the subtree draws the colour or the texture.
bool Draws(const SceneNode& node, uint32_t colour, const std::string& texture = "")
{
    // Only the first entry of the node's colours is compared. An empty texture name switches the
    // texture test off, since otherwise it would match nodes that have no texture.
    if (node.GetGeometry().colors[0] == colour || (!texture.empty() && node.GetTextureName() == texture))
        return true;
    for (const IntrusivePtr<SceneNode>& child : Children(node)) {
        if (Draws(*child, colour, texture))
            return true;
    }
    return false;
}

// Fixes the point handed to the frame helpers at the window's middle, so that waiting and typing
// need no position of their own.
class LobbyRoad : public InProcessRoad {
protected:
    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, kWidth / 2.0f, kHeight / 2.0f); }

    // Counts over everything the peer has recorded, not since the last call, so callers compare
    // with a total for the test.
    size_t ChatLinesSent() const
    {
        size_t count = 0;
        for (const IntrusivePtr<DataGram>& message : game.GetMessages())
            count += message->type == kMessageChatText ? 1 : 0;
        return count;
    }

    // Press and release get a frame each, so the screens handle the key going down before it comes
    // up.
    void PressEnter()
    {
        engine_events::PressKey(engine_events::Key::Return);
        StepAt(kWidth / 2.0f, kHeight / 2.0f);
        engine_events::ReleaseKey(engine_events::Key::Return);
        StepAt(kWidth / 2.0f, kHeight / 2.0f);
    }
};

// A login given on the command line to a port that refuses connections: the loader stops waiting at once, the first
// login page says so, and the cause is logged in one line.
TEST_F(LobbyRoad, ARefusedCommandLineLoginIsToldOnTheFirstLoginPage)
{
    {
        // The peer lives only for this block. Its port was free to listen on a moment ago, and
        // once the peer is destroyed nobody answers there, which gives a refusal instead of a long
        // silence.
        ScriptedPeer gone;
        AutorizationClient::Instance()->port = gone.GetPort();
    }
    const std::string cause = "Cannot connect to AutorizationServer: 127.0.0.1:"
        + std::to_string(AutorizationClient::Instance()->port) + " (Connection refused)";
    // Attached before the login starts, because an error logged earlier than the capture would be
    // missing from the count below.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // What the start-up does with "-a <login> <password>".
    LoginData& data = GameClient::Instance()->loginData;
    SetLoginCredentials(data, kLogin, kPassword);
    // True cannot mean that a server answered, as nothing listens on the port. The failure is seen
    // only later, on the login page.
    ASSERT_TRUE(AutorizationClient::Instance()->Login(data.login, data.passwordDigest));
    const int64_t start = CoreNow();
    ScreenManager::Instance()->Push(MakeCounted<LoaderScreen>(), 0, true);

    // The screen is looked up again on each check and tested for null first, because the login
    // screen does not exist while the loader is still on top.
    ASSERT_TRUE(RunUntil([] { return LoginScreen::Find() && LoginScreen::Find()->GetPage() == LoginScreen::kPageError; }))
        << capture->AllText();
    IntrusivePtr<LoginScreen> login = LoginScreen::Find();
    EXPECT_EQ(login->GetErrorText(), Text("loader_rid_25"));
    // Staying under the full reply wait proves that the loader reacted to the refusal and did not
    // simply time out.
    EXPECT_LT(CoreNow() - start, LoaderScreen::kReplyWaitMs);
    EXPECT_TRUE(capture->Contains("Intro screen N 1 created"));
    // Counts entries at error level and above, so a second report of the same refusal fails the
    // test. Warnings are not counted but are printed on failure to help find the cause.
    int lines = 0;
    for (const LogCapture::Entry& entry : capture->GetEntries())
        lines += entry.level >= LogLevelError.value ? 1 : 0;
    EXPECT_EQ(lines, 1) << capture->TextsFromLevel(LogLevelWarning.value);
    EXPECT_TRUE(capture->ContainsAtLevel(cause, LogLevelError.value)) << capture->TextsFromLevel(LogLevelWarning.value);

    // Its OK leads to the login page, where the player can sign in again.
    Click(login->GetComponent("errokbutton"));
    EXPECT_EQ(login->GetPage(), LoginScreen::kPageLogin);
}

TEST_F(LobbyRoad, TheLobbyListsNicksAsTypedAndSendsOneChatLineUnderTheFloodRule)
{
    // The body is a single zero byte with no player record or storage after it; this test needs
    // neither.
    ASSERT_NO_FATAL_FAILURE(SignInToLobby({ 0 }));
    IntrusivePtr<LocationScreen> location
        = DynamicPtrCast<LocationScreen>(ScreenManager::Instance()->FindByName("LocationScreen"));
    ASSERT_TRUE(location);
    // The entry goes first because the arrival and the leaver are changes to the list it brings.
    // The wait below compares with the final list, after all four messages have taken effect.
    ASSERT_TRUE(game.Send(Message(201, LobbyEntryWire(kNick))));
    ASSERT_TRUE(game.Send(Message(205, LobbyOnlineWire())));
    ASSERT_TRUE(game.Send(Message(202, LobbyArrivalWire())));
    ASSERT_TRUE(game.Send(Message(203, LobbyLeaverWire())));
    const std::vector<std::string> expected = LobbyListAfterChanges(kNick);
    ASSERT_TRUE(RunUntil([&] { return location->shownNicks[0] == expected; }))
        << testing::PrintToString(location->shownNicks[0]);

    // The nicks' markup is drawn as text: no warning icon, no red.
    const GUIGrid& grid = *location->GetPlayerGrids()[0];
    for (int32_t row = 0; row < grid.GetItemCount(); ++row) {
        EXPECT_FALSE(Draws(*grid.GetItem(row)->GetNode(), 0xFFFF0000, "/-gui/art/chat_warning.png"))
            << expected[static_cast<size_t>(row)];
        EXPECT_EQ(grid.GetItem(row)->GetValue(), row);
    }
    // The player in a battle starts the second group.
    EXPECT_EQ(Children(*grid.GetItem(grid.GetItemCount() - 1)->GetNode()).size(), 2u);
    // The first number is the own area's count, the second the sum of both areas.
    const std::string online = FormatText(Text("Screen.Main.online"),
        { int32_t { kAreaOnline }, int32_t { kAreaOnline + kOtherAreaOnline } });
    EXPECT_EQ(location->GetComponent("onlinecounter")->GetCaption(), online);
    IntrusivePtr<GUIEditBox> chat = location->GetObject<GUIEditBox>("messagelist");
    ASSERT_TRUE(RunUntil([&] { return chat->GetText().find(kFirstHistoryLine) != std::string::npos; }));
    // So is the sender's nick in the chat history.
    EXPECT_NE(chat->GetText(false, false).find(std::string(kIconNick) + ":"), std::string::npos)
        << chat->GetText(false, false);

    // Typed into the chat line and sent with Enter; a second Enter within the flood time sends nothing.
    IntrusivePtr<GUIEditBox> input = location->GetObject<GUIEditBox>("inputbox");
    input->SetFocus(true);
    engine_events::TypeText("Hello, harbour!");
    StepAt(kWidth / 2.0f, kHeight / 2.0f);
    ASSERT_EQ(input->GetText(), "Hello, harbour!");
    PressEnter();
    // A line that was sent empties the box. The one held back by the flood rule stays in it, as
    // the last check shows, so the player does not lose it.
    EXPECT_EQ(input->GetText(), "");
    engine_events::TypeText("again");
    StepAt(kWidth / 2.0f, kHeight / 2.0f);
    PressEnter();
    ASSERT_TRUE(RunUntil([&] { return ChatLinesSent() == 1; }));
    // The wait above can end as soon as the first line arrives. These frames give a wrongly sent
    // second line time to reach the peer before the count is checked again.
    for (int frame = 0; frame < 10; ++frame) {
        game.Pump();
        StepAt(kWidth / 2.0f, kHeight / 2.0f);
    }
    game.Pump();
    EXPECT_EQ(ChatLinesSent(), 1u);
    const auto& messages = game.GetMessages();
    const auto sent = std::find_if(messages.begin(), messages.end(),
        [](const IntrusivePtr<DataGram>& message) { return message->type == kMessageChatText; });
    ASSERT_NE(sent, messages.end());
    // The payload starts with the message type.
    EXPECT_EQ(Payload(*sent), Concat({ { kMessageChatText & 0xFF, kMessageChatText >> 8 }, WireText(""),
                                  WireText("Hello, harbour!") }));
    EXPECT_EQ(input->GetText(), "again");
}

}
