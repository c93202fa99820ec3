#pragma once

#include "client/FindScreen.h"
#include "gui/PopupClockHold.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "media/SceneGraph.h"
#include "model/lobby/ClanTagBlock.h"
#include "platform/HGE.h"
#include "screens/lobby/clan/ClanInfoScreen.h"
#include "support/ClanInfoWire.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/MessageDelivery.h"
#include "support/PopupMessage.h"

#include <map>
#include <string>
#include <vector>

// The clan window that message 123 opens over an empty stack, in a window of 800 x 600, on a session connected to
// the scripted peer.
class ClanInfoScreenTest : public LobbyPeerFixture {
protected:
    using Member = ClanMemberSpec;

    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr uint16_t kClanInfo = 123;
    static constexpr uint16_t kClanId = 8;
    static constexpr const char* kOwnNick = "Eve";
    static constexpr const char* kLayout = "-gui/claninfoscreen.xml";
    static constexpr int64_t kDay = 864000000000LL;
    // The fixture's wall clock, which is also the server's.
    static constexpr int64_t kNow = 133000000000000000LL;

    // A member online a day ago keeps a clan active.
    static inline const std::vector<Member> kActive = { { .nick = "Ann", .rank = 7, .lastOnline = kNow - kDay } };
    static inline const std::vector<Member> kInactive
        = { { .nick = "Ann", .rank = 7, .lastOnline = kNow - 11 * kDay } };

    void SetUp() override
    {
        ASSERT_EQ(LinkLayout(), "");
        SceneGraph* graph = StartGuiScene(folder, kWidth, kHeight);
        ASSERT_TRUE(graph);
        hge = graph->GetEngine();
        ClanInfoScreen::Shared = ClanInfoSharedState();
        PopupClockHold::Enabled = false;
        SetStartupPopupLayouts();
        Connect();
        EnterLobby();
        client->ownPlayer->SetNick(kOwnNick);
        client->allClans = MakeCounted<ClanTagBlock>();
        client->clanDiplomacy = MakeCounted<ClanDiplomacyTagBlock>();
        Advance(1000);
    }

    void TearDown() override
    {
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        PopupClockHold::Enabled = true;
    }

    virtual std::string LinkLayout() { return LinkProjectData(); }

    IntrusivePtr<ClanInfoScreen> Open(const std::vector<Member>& members, uint16_t clanId = kClanId)
    {
        return OpenWire(ClanInfoWire(clanId, members));
    }

    IntrusivePtr<ClanInfoScreen> OpenWire(const Bytes& body)
    {
        EXPECT_TRUE(DeliverFrame(peer, *client, Message(kClanInfo, body)));
        IntrusivePtr<ClanInfoScreen> screen = FindScreen<ClanInfoScreen>(kClanInfoScreen);
        Frame();
        return screen;
    }

    // One frame of the screens with the mouse at a window point; the session's task does not run.
    void Frame(WindowPoint at = { kWidth / 2, kHeight / 2 })
    {
        Advance(10);
        RunScreensAt(hge, at);
    }

    // The engine's mouse clicks the component where it shows.
    void Click(const GUIComponent& component)
    {
        ClickWithFrames(WindowPointOf(component, kWidth, kHeight), [this](WindowPoint at) { Frame(at); });
    }

    // The popup on top, after its opening looks.
    IntrusivePtr<PopupScreen> TopPopup()
    {
        Frame();
        return DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
    }

    // Clicks the popup's yes or no button and waits until the popup has left the stack.
    void Answer(IntrusivePtr<PopupScreen>& popup, bool yes)
    {
        ASSERT_TRUE(popup);
        IntrusivePtr<GUIComponent> button = yes ? popup->GetYesButton() : popup->GetNoButton();
        ASSERT_TRUE(button);
        Click(*button);
        for (int frame = 0; frame < 200 && ScreenManager::Instance()->Contains(popup.Get()); ++frame)
            Frame();
        EXPECT_FALSE(ScreenManager::Instance()->Contains(popup.Get()));
        popup = nullptr;
    }

    // Ctrl+Tab, with Shift when asked: a frame with the modifiers, one with Tab pressed, one with all released.
    void CtrlTab(bool shift)
    {
        engine_events::PressKey(engine_events::Key::LeftCtrl);
        if (shift)
            engine_events::PressKey(engine_events::Key::RightShift);
        Frame();
        engine_events::PressKey(engine_events::Key::Tab);
        Frame();
        engine_events::ReleaseKey(engine_events::Key::Tab);
        if (shift)
            engine_events::ReleaseKey(engine_events::Key::RightShift);
        engine_events::ReleaseKey(engine_events::Key::LeftCtrl);
        Frame();
    }

    static int32_t ShownPage(const ClanInfoScreen& screen)
    {
        int32_t shown = -1;
        for (int32_t page = 0; page < ClanInfoScreen::kTabCount; ++page) {
            if (screen.GetPage(page)->IsOwnVisible())
                shown = shown == -1 ? page : -2;
        }
        return shown;
    }

    // The member grid's row, clicked with the engine's mouse on the summary tab that holds the list.
    void ClickMemberRow(ClanInfoScreen& screen, int32_t row)
    {
        screen.SelectTab(ClanInfoScreen::kSummaryTab);
        Frame();
        Click(*screen.GetMemberGrid()->GetCells()[static_cast<size_t>(row)]);
    }

    // A clan known to the client by its emblem and name.
    void KnowClan(uint16_t id, const std::string& name)
    {
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = id;
        clan->name = name;
        client->allClans->Add(clan);
    }

    // Each award of the board has a component, its icon drawn, exactly while its row shows in the frame of the given
    // height; the root's node holds no other nodes than theirs and the given number of others.
    static void ExpectDrawnOnlyInView(
        const AwardBoard& board, float frameHeight, bool largeIcons, size_t otherNodes, const char* when)
    {
        SCOPED_TRACE(when);
        IntrusivePtr<GUIComponent> root = board.GetRoot();
        std::map<int64_t, IntrusivePtr<GUIComponent>> drawn;
        for (const IntrusivePtr<GUIComponent>& child : root->GetChildren()) {
            if (child->name.starts_with("award") && child->name != "awardcursor")
                drawn[child->GetTag()] = child;
        }
        const float y = root->GetPosition().y;
        size_t inView = 0;
        for (const AwardPlace& place : board.GetPlaces()) {
            const float top = y + place.position.y - place.size.y / 2;
            const bool shown = top < frameHeight / 2 && top + place.size.y > -frameHeight / 2;
            const auto found = drawn.find(place.medal->id);
            if (!shown) {
                EXPECT_TRUE(found == drawn.end()) << "award " << place.medal->id << " is out of view";
                continue;
            }
            ++inView;
            ASSERT_TRUE(found != drawn.end()) << "award " << place.medal->id << " is in view";
            const GUIComponent& icon = *found->second;
            EXPECT_EQ(icon.GetCaption(), place.medal->GetIconMarkup(largeIcons)) << place.medal->id;
            ASSERT_TRUE(icon.GetCaptionNode()) << place.medal->id;
            EXPECT_TRUE(icon.GetCaptionNode()->HasChildren()) << place.medal->id << " draws its icon";
            EXPECT_EQ(icon.GetNode()->GetParent(), root->GetNode().Get()) << place.medal->id;
            EXPECT_EQ(icon.GetPosition(), place.GetPosition()) << place.medal->id;
            EXPECT_EQ(icon.GetHint(), place.medal->GetHint()) << place.medal->id;
        }
        EXPECT_GT(inView, 0u);
        EXPECT_EQ(drawn.size(), inView);
        ASSERT_EQ(board.GetShownPlaces().size(), inView);
        for (size_t index = 0; index < inView; ++index)
            EXPECT_EQ(board.GetShownPlaces()[index].medal->id, board.GetComponents()[index]->GetTag()) << index;
        IntrusivePtr<HierarchyNode::Attachment> nodes = root->GetNode()->GetChildren();
        EXPECT_EQ(nodes ? nodes->Size() : 0, inView + otherNodes) << "the root holds the nodes of the awards in view";
    }

    HGE* hge { nullptr };
};
