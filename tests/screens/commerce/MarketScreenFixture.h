#pragma once

#include "client/FindScreen.h"
#include "gui/GUIEditBox.h"
#include "gui/PopupClockHold.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "media/SceneGraph.h"
#include "model/world/GameContainer.h"
#include "platform/HGE.h"
#include "platform/Shell.h"
#include "screens/commerce/MarketScreen.h"
#include "support/DataItems.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/MessageDelivery.h"

#include <string>
#include <vector>

inline constexpr int kMarketWidth = 800;
inline constexpr int kMarketHeight = 600;
inline constexpr int64_t kMarketLongAgoMs = 100000;
inline constexpr int64_t kMarketFloodGapMs = 1000;
inline constexpr int64_t kMarketFrameMs = 10;

inline IntrusivePtr<MarketItem> Deal(int64_t itemId, int64_t boughtTime)
{
    auto lot = MakeCounted<MarketItem>();
    lot->stuff = MakeCounted<Stuff>();
    lot->stuff->id = itemId;
    lot->price = 500;
    lot->boughtTime = boughtTime;
    return lot;
}

// The market screen of a session connected to the scripted peer, in a window of 800 x 600; the session holds a
// search page, so that opening the screen sends nothing, and no deals.
class MarketScreenTest : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        SceneGraph* graph = StartGuiScene(folder, kMarketWidth, kMarketHeight);
        ASSERT_TRUE(graph);
        SetStartupPopupLayouts();
        hge = graph->GetEngine();
        ClickBlockedUntil = 0;
        // The market opens from the lobby, after the main menu has let popups leave the game clock alone.
        PopupClockHold::Enabled = false;
        MarketScreen::ResetSharedState();
        Connect();
        EnterLobby();
        client->marketRecord = MakeCounted<MarketPage>();
        client->marketPage2 = MakeCounted<MarketPage>();
        platform::SetDesktopOpenerOverride([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        Advance(kMarketLongAgoMs);
    }

    void TearDown() override
    {
        platform::SetDesktopOpenerOverride(nullptr);
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        PopupClockHold::Enabled = true;
    }

    IntrusivePtr<MarketScreen> Open()
    {
        auto screen = MakeCounted<MarketScreen>();
        ScreenManager::Instance()->Push(screen, 0, true);
        EXPECT_TRUE(screen->IsLoaded()) << capture->AllText();
        return screen;
    }

    void SetDeals(std::initializer_list<IntrusivePtr<MarketItem>> deals)
    {
        client->marketPage2 = MakeCounted<MarketPage>();
        for (const IntrusivePtr<MarketItem>& deal : deals)
            client->marketPage2->AddItem(deal);
    }

    // One frame of the screens with the mouse at a window point.
    void Frame(WindowPoint at = { 10, 10 })
    {
        Advance(kMarketFrameMs);
        RunScreensAt(hge, at);
    }

    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        ClickWithFrames(WindowPointOf(*component, kMarketWidth, kMarketHeight), [this](WindowPoint at) { Frame(at); });
    }

    void CtrlTab(bool shift)
    {
        engine_events::PressKey(engine_events::Key::LeftCtrl);
        if (shift)
            engine_events::PressKey(engine_events::Key::LeftShift);
        Frame();
        engine_events::PressKey(engine_events::Key::Tab);
        Frame();
        engine_events::ReleaseKey(engine_events::Key::Tab);
        if (shift)
            engine_events::ReleaseKey(engine_events::Key::LeftShift);
        engine_events::ReleaseKey(engine_events::Key::LeftCtrl);
        Frame();
    }

    // The chat command reached the peer as message 204 to the current channel, byte for byte.
    void ExpectCommand(const std::string& text)
    {
        ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText(text) }));
        Advance(kMarketFloodGapMs);
    }

    // The data tree's prototypes, a player of the level and an empty storage of 40 places.
    void UseDataAtLevel(int16_t level)
    {
        UseDataPrototypes(folder);
        client->ownPlayer->level = level;
        client->storage = MakeCounted<GameContainer>(1, 40);
    }

    static bool IsShown(const IntrusivePtr<GUIComponent>& component) { return component && component->IsVisible(); }

    void Deliver(uint16_t type, const Bytes& body) { EXPECT_TRUE(DeliverFrame(peer, *client, Message(type, body))); }

    void Type(const IntrusivePtr<GUIEditBox>& box, const std::string& text)
    {
        ASSERT_TRUE(box);
        box->SetFocus(true);
        box->SelectAll();
        engine_events::TypeText(text.c_str());
        Frame();
    }

    // The row of the item on the grid clicked.
    void SelectRow(const GUIGrid& grid, int64_t itemId)
    {
        for (int32_t index = 0; index < grid.GetItemCount(); ++index) {
            if (grid.GetItem(index)->GetValue() == itemId) {
                Click(grid.GetCells()[static_cast<size_t>(index - grid.GetFirstVisibleItem())]);
                ASSERT_EQ(MarketScreen::GetSelectedItemId(grid), itemId);
                return;
            }
        }
        FAIL() << "no row of " << itemId;
    }

    static std::vector<int64_t> RowIds(const GUIGrid& grid)
    {
        std::vector<int64_t> ids;
        for (int32_t index = 0; index < grid.GetItemCount(); ++index)
            ids.push_back(grid.GetItem(index)->GetValue());
        return ids;
    }

    // The popup on top, once it takes the input.
    IntrusivePtr<PopupScreen> TopPopup()
    {
        Frame();
        return DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
    }

    static std::string PopupText(const PopupScreen& popup)
    {
        IntrusivePtr<GUIComponent> message = popup.GetComponent("messagetext");
        return message ? message->GetCaption() : std::string();
    }

    // The popup's yes (or its one button) clicked, and the frames until it has left.
    void Answer(const IntrusivePtr<PopupScreen>& popup)
    {
        ASSERT_TRUE(popup);
        Click(popup->GetYesButton());
        for (int frame = 0; frame < 100 && ScreenManager::Instance()->Top() == popup; ++frame)
            Frame();
        ASSERT_NE(ScreenManager::Instance()->Top(), popup);
    }

    bool WaitUntilClosed()
    {
        for (int frame = 0; frame < 100 && FindScreen<MarketScreen>(kMarketScreen); ++frame)
            Frame();
        return !FindScreen<MarketScreen>(kMarketScreen);
    }

    HGE* hge { nullptr };
    std::vector<std::string> opened;
};
