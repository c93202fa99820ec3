/*
 * Takes the client from the main menu through sign-in to the lobby within one process, with two
 * scripted peers in the place of the authorization and game servers. SetUp points the client at
 * the first peer, and the login reply sent from there carries the port of the second. Waiting goes
 * through RunUntilAt, which pumps both peers, tests a condition and otherwise runs another frame
 * on the manual clock. SignInToLobby comes before OpenLobbyPage and ClickLobbyButton, which need
 * the location screen.
 */
#include "support/InProcessRoad.h"

#include <chrono>
#include <thread>

#include "client/AutorizationClient.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "battle/view/HintScreen.h"
#include "gui/GUIEditBox.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/AccountWire.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LoginRoad.h"
#include "support/ProjectData.h"

#include <algorithm>

void InProcessRoad::SetUp()
{
    Application::Instance();
    BaseFile::ShortStringLengths = true;
    ASSERT_EQ(LinkProjectData(), "");
    SceneGraph* graph = StartGuiScene(storage, kWidth, kHeight);
    ASSERT_TRUE(graph);
    hge = graph->GetEngine();
    ScreenManager::InstallSceneGraphHooks(*graph);
    InstallHandlers();
    SetStartupPopupLayouts();
    ClickBlockedUntil = 0;
    AutorizationClient::Instance()->host = "127.0.0.1";
    AutorizationClient::Instance()->port = auth.GetPort();
}

void InProcessRoad::TearDown()
{
    ScreenManager::Instance()->RemoveAll();
    AutorizationClient::Instance()->Disconnect();
    GameClient::Instance()->Disconnect();
    Application::Instance()->GetTaskManager()->Update();
}

void InProcessRoad::StepAt(float x, float y)
{
    // The clock moves first, so that the frame's tasks already run at the new time.
    clock.AdvanceMilliseconds(kFrameMs);
    hge->Input_SetMousePos(x, y);
    RunOneFrame(hge, [] { Application::Instance()->GetTaskManager()->Update(); });
}

bool InProcessRoad::RunUntilAt(const std::function<bool()>& done, float x, float y)
{
    // The limit counts frames: a condition that never holds ends in false after kMostFrames
    // instead of hanging the test.
    for (int frame = 0; frame < kMostFrames; ++frame) {
        for (ScriptedPeer* peer : { &auth, &game }) {
            // A peer without a connection tries to accept on each pass, since the client connects
            // at a moment of its own; once accepted, it is pumped in the same pass.
            if (peer->IsConnected() || peer->Accept(0))
                peer->Pump();
        }
        // Tested after the pumping and before the step, so a condition that already holds costs no
        // frame.
        if (done())
            return true;
        StepAt(x, y);
        // Loopback and the engine's own clocks get a moment of real time between the fast frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The last step may have met the condition, so it is tested once more.
    return done();
}

void InProcessRoad::SignInToLobby(const Bytes& ownPlayer, int8_t accountFlags)
{
    using namespace LoginRoad;
    const float x = kWidth / 2.0f;
    const float y = kHeight / 2.0f;
    // A fatal failure returns just from the function it happens in; the wrapper makes this one
    // stop too.
    ASSERT_NO_FATAL_FAILURE(EnterGameServer());
    // The nick and account hash are those of the enter reply, so the client meets one account
    // throughout.
    ASSERT_TRUE(game.Send(Message(104, AccountUpdateWire(kNick, kAccountHash, 77, 3, accountFlags))));
    ASSERT_TRUE(game.Send(Message(105, ownPlayer)));
    ASSERT_TRUE(game.Send(Message(201, { 1, 0, 0, 0, 0 })));
    // The condition also acts: a call may dismiss one pop-up, and the wait ends once the location
    // screen is on top.
    ASSERT_TRUE(RunUntilAt([] { return CloseLobbyGreetings(); }, x, y));
}

void InProcessRoad::OpenLobbyPage(int32_t page)
{
    IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen);
    ASSERT_TRUE(location);
    // The current page's button is disabled.
    if (!location->GetPage(page)->IsVisible()) {
        ASSERT_NO_FATAL_FAILURE(ClickLobbyButton(LocationScreen::Pages[static_cast<size_t>(page)].button));
    }
    ASSERT_TRUE(RunUntilAt([&] { return location->GetPage(page)->IsVisible(); }, kWidth / 2.0f, kHeight / 2.0f));
    // Pop-ups that the page brings get three frames to appear; without them the wait below could
    // find the location screen on top and end too early.
    for (int frame = 0; frame < 3; ++frame)
        StepAt(kWidth / 2.0f, kHeight / 2.0f);
    ASSERT_TRUE(RunUntilAt([] { return CloseLobbyGreetings(); }, kWidth / 2.0f, kHeight / 2.0f));
}

void InProcessRoad::ClickLobbyButton(const std::string& name)
{
    IntrusivePtr<GUIComponent> button;
    ASSERT_TRUE(RunUntilAt(
        [&] {
            // Looked up again on each pass, because the screen or its button may not be there yet;
            // the last one found is the one clicked below.
            IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen);
            button = location ? location->GetComponent(name) : nullptr;
            return button && button->IsVisible() && button->IsEnabled();
        },
        kWidth / 2.0f, kHeight / 2.0f))
        << name;
    Click(button);
}

void InProcessRoad::Click(const IntrusivePtr<GUIComponent>& component)
{
    ASSERT_TRUE(component);
    // Each part of the click is a full StepAt, so it passes through the engine's input and the
    // tasks.
    ClickWithFrames(WindowPointOf(*component, kWidth, kHeight),
        [this](WindowPoint at) { StepAt(static_cast<float>(at.x), static_cast<float>(at.y)); });
}

void InProcessRoad::EnterGameServer()
{
    using namespace LoginRoad;
    const float x = kWidth / 2.0f;
    const float y = kHeight / 2.0f;
    ScreenManager::Instance()->Push(MakeCounted<MainMenuScreen>(), 0, true);
    ASSERT_TRUE(RunUntilAt([] { return LoginScreen::Find() != nullptr; }, x, y));
    IntrusivePtr<LoginScreen> login = LoginScreen::Find();
    ASSERT_TRUE(RunUntilAt([&] { return login->GetPage() == LoginScreen::kPageLogin; }, x, y));
    login->GetObject<GUIEditBox>("editlogin")->SetText(kLogin);
    login->GetObject<GUIEditBox>("editpassword")->SetText(kPassword);
    // Clicked on the component itself, without the mouse or a frame; the waiting below runs the
    // frames.
    login->GetComponent("loginbutton")->Click(true);
    // The reply goes out after the client's own message of type 7 has arrived, so the exchange
    // keeps its order.
    ASSERT_TRUE(RunUntilAt([&] { return Received(auth, 7); }, x, y));
    ASSERT_TRUE(auth.Send(Message(7, LoginReplyWire(false, { { kNick, 1, 3 } }, { { game.GetPort(), 3, "Main" } }))));
    ASSERT_TRUE(RunUntilAt([&] { return Received(game, 13); }, x, y));
    ASSERT_TRUE(game.Send(Message(13, EnterReplyWire(kNick, kAccountHash, kServerTime))));
}

bool InProcessRoad::CloseLobbyGreetings()
{
    // A new player's lobby greets it and explains its first page; the road answers each of those with OK.
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    // Until the location screen is on the stack, the top screen is left alone, so sign-in is not
    // disturbed.
    if (!top || !ScreenManager::Instance()->FindByName("LocationScreen"))
        return false;
    if (top->name == "LocationScreen")
        return true;
    // Once asked, a pop-up goes through its closing looks.
    if (auto* screen = dynamic_cast<GUIScreen*>(top.Get()); screen && screen->IsClosing())
        return false;
    // At most one screen is answered in a call, and the result is still false: the caller runs
    // frames and asks again. A top screen of another kind stays open.
    if (auto* popup = dynamic_cast<PopupScreen*>(top.Get()))
        popup->OnYesClick(nullptr, 0, 0);
    else if (auto* hint = dynamic_cast<HintScreen*>(top.Get()))
        hint->Close(nullptr);
    return false;
}

bool InProcessRoad::Received(ScriptedPeer& peer, uint16_t type)
{
    // Nothing is taken off the list here, so a type that has arrived once keeps giving true while
    // its message is listed.
    const auto& messages = peer.GetMessages();
    return std::any_of(messages.begin(), messages.end(),
        [type](const IntrusivePtr<DataGram>& message) { return message->type == type; });
}

bool InProcessRoad::Top(const std::string& name)
{
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    return top && top->name == name;
}
