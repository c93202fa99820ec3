#pragma once

#include "client/FindScreen.h"
#include "client/config/UserConfig.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "model/world/LocationManager.h"
#include "platform/HGE.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/PopupMessage.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

// A screen on a session with the scripted peer, on the manual clock, driven by the engine's mouse and keys; the GUI
// on a window of the default size.
class LobbyScreenStage : public LobbyPeerFixture {
protected:
    static constexpr int kStageWidth = 800;
    static constexpr int kStageHeight = 600;
    static constexpr int64_t kStageFrameMs = 20;

    // The window, the session in the lobby with the data tree and the popup layouts.
    void StartStage()
    {
        // The window's size is set by the first start of the engine.
        StartSceneGraph(folder, kStageWidth, kStageHeight);
        ASSERT_NO_FATAL_FAILURE(EnterLobbyWithData());
        graph = StartGuiScene(folder, kStageWidth, kStageHeight);
        ASSERT_TRUE(graph);
        SetStartupPopupLayouts();
    }

    void TearDown() override
    {
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
    }

    // Pushes the screen and waits until presses count.
    void Show(const IntrusivePtr<Screen>& screen)
    {
        ScreenManager::Instance()->Push(screen, 0, true);
        Frame();
        // Presses count only a while after the window took the focus.
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
    }

    void Frame()
    {
        Advance(kStageFrameMs);
        RunTasksAt(graph->GetEngine(), m_mouseX, m_mouseY);
    }

    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        const WindowPoint at = WindowPointOf(*component, kStageWidth, kStageHeight);
        m_mouseX = at.x;
        m_mouseY = at.y;
        ClickWithFrames(at, [this](WindowPoint) { Frame(); });
    }

    // A frame with the mouse at the point.
    void FrameAt(WindowPoint at)
    {
        Advance(kStageFrameMs);
        RunTasksAt(graph->GetEngine(), at.x, at.y);
    }

    // The left button pressed at one point and released at another, a frame at each.
    void Drag(WindowPoint from, WindowPoint to)
    {
        FrameAt(from);
        engine_events::PressButton(1);
        FrameAt(from);
        FrameAt(to);
        engine_events::ReleaseButton(1);
        FrameAt(to);
    }

    // The window point of the component.
    static WindowPoint PointOf(const IntrusivePtr<GUIComponent>& component)
    {
        return component ? WindowPointOf(*component, kStageWidth, kStageHeight) : WindowPoint {};
    }

    void RightClick(WindowPoint at)
    {
        FrameAt(at);
        engine_events::PressButton(3);
        FrameAt(at);
        engine_events::ReleaseButton(3);
        FrameAt(at);
    }

    // Enter held for the frames, then released.
    void PressEnter(int frames)
    {
        engine_events::PressKey(engine_events::Key::Return);
        for (int frame = 0; frame < frames; ++frame)
            Frame();
        engine_events::ReleaseKey(engine_events::Key::Return);
        Frame();
    }

    static bool OnStack(const IntrusivePtr<Screen>& screen) { return ScreenManager::Instance()->Contains(screen.Get()); }

    // The screen that `open` shows while the key is held: the key closes it only once released and pressed again.
    template<class Open>
    void ExpectHeldKeyMustBeReleasedFirst(const char* key, Open open)
    {
        engine_events::PressNamedKey(key);
        // The engine takes the press in with the next frame.
        Frame();
        IntrusivePtr<GUIScreen> screen = open();
        ASSERT_TRUE(screen);
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        EXPECT_FALSE(screen->IsClosing());
        engine_events::ReleaseNamedKey(key);
        Frame();
        Frame();
        EXPECT_FALSE(screen->IsClosing());
        engine_events::PressNamedKey(key);
        Frame();
        EXPECT_TRUE(screen->IsClosing());
        engine_events::ReleaseNamedKey(key);
        for (int frame = 0; frame < 30 && OnStack(screen); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(screen));
    }

    // The lobby of "Hero", a level 8 player past the tutorial in the first area, opened on the page after its first
    // frames, with empty player lists.
    IntrusivePtr<LocationScreen> OpenLobby(int32_t page)
    {
        LocationManager::Instance()->Load(kLocationsFileName);
        Player& own = *client->ownPlayer;
        own.SetNick("Hero");
        own.level = 8;
        own.shortValues[Player::kShortTutorialProgress] = 1;
        own.locationId = 1;
        for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
            list = MakeCounted<PlayerTagSortedBlock>();
        return OpenLobbyOnPage(page);
    }

    // A new lobby on the page with the first-visit hints seen and no welcome, its first frames run and presses
    // counting; the own player's area and lists as the caller set them.
    IntrusivePtr<LocationScreen> OpenLobbyOnPage(int32_t page)
    {
        UserConfig::Instance()->settings = UserSettings {};
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        LocationScreen::Shared = LocationSharedState();
        LocationScreen::Shared.firstInputPending = false;
        LocationScreen::Shared.currentPage = page;
        SwitchToLocationAction().Execute();
        IntrusivePtr<LocationScreen> lobby = FindScreen<LocationScreen>(kLocationScreen);
        Frame();
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
        return lobby;
    }

    // The open lobby's component of that name, searched through its pages; null without a lobby.
    static IntrusivePtr<GUIComponent> LobbyButton(const std::string& name)
    {
        IntrusivePtr<LocationScreen> lobby = FindScreen<LocationScreen>(kLocationScreen);
        return lobby ? lobby->GetComponent(name) : nullptr;
    }

    // Shows the button's page, unless it lies outside the pages (-1), and clicks the button with the engine's
    // mouse.
    void ClickLobbyButton(const std::string& name, int32_t page = -1)
    {
        IntrusivePtr<LocationScreen> lobby = FindScreen<LocationScreen>(kLocationScreen);
        ASSERT_TRUE(lobby);
        if (page >= 0 && LocationScreen::Shared.currentPage != page) {
            SetShown(lobby->GetPageButton(page), true);
            lobby->SelectPage(page);
            Frame();
        }
        Click(LobbyButton(name));
    }

    // The popup on top, after its opening looks; null when the top is no popup.
    IntrusivePtr<PopupScreen> TopPopup()
    {
        Frame();
        return DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
    }

    // Clicks the popup's yes or no with the engine's mouse and waits until the popup has left the stack.
    void AnswerPopup(const IntrusivePtr<PopupScreen>& popup, bool yes)
    {
        ASSERT_TRUE(popup);
        Click(yes ? popup->GetYesButton() : popup->GetNoButton());
        for (int frame = 0; frame < 200 && OnStack(popup); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(popup));
    }

    // The text of the popup on top, without running a frame; empty when the top is no popup.
    static std::string TopPopupText()
    {
        auto popup = DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
        return popup ? PopupMessageOf(*popup) : std::string();
    }

    // Answers yes to the popup on top and waits until it has left the stack.
    void AnswerYes() { AnswerPopup(DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top()), true); }

    SceneGraph* graph { nullptr };

private:
    int m_mouseX { 0 };
    int m_mouseY { 0 };
};
