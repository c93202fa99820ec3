#pragma once

#include "client/FindScreen.h"
#include "gui/LanguageResources.h"
#include "gui/PopupClockHold.h"
#include "gui/PopupScreen.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"
#include "model/lobby/PlayerTag.h"
#include "platform/Shell.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "support/DataItems.h"
#include "support/LobbyScreenStage.h"
#include "support/MessageDelivery.h"
#include "support/PlayerInfoWire.h"

#include <gtest/gtest.h>

#include <string>

// The profile window over the lobby, opened by the scripted game server's message 107, its buttons pressed with the
// engine's mouse and its questions answered in their popups.
class PlayerInfoStage : public LobbyScreenStage {
protected:
    static constexpr uint16_t kPlayerInfo = 107;
    // Above 32767: a signed 16-bit id would go out negative.
    static constexpr uint16_t kClan = 40000;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // Popups leave the game clock alone, so the chat's flood interval runs out.
        PopupClockHold::Enabled = false;
        PlayerInfoScreen::currentPage = 0;
        client->account.flags = 0x02;
        ResetPeople();
    }

    void TearDown() override
    {
        platform::SetDesktopOpenerOverride(nullptr);
        LobbyScreenStage::TearDown();
        PopupClockHold::Enabled = true;
    }

    void ResetPeople()
    {
        viewer = MakeCounted<Player>();
        client->ownPlayer = viewer;
        viewer->id = 1;
        viewer->SetNick("Eve");
        viewer->level = 10;
        viewer->clanId = kClan;
        viewer->clanRank = PlayerTag::kRankLeader;
        viewer->attackCharges = { 1, 0 };
        client->playerLists = {};
        client->clanDiplomacy = MakeCounted<ClanDiplomacyTagBlock>();
        client->units = {};
        client->unitContainers = {};
        shown = MakeCounted<Player>();
        shown->id = 2;
        shown->SetNick("Rival");
        shown->level = 12;
        shown->flags = Player::kFlagMale;
        // A grade a clan may invite.
        shown->counters[Player::kCounterGamesWon] = 30;
        shown->counters[Player::kCounterGamesLost] = 10;
    }

    // The shown player seen from the own profile.
    void ViewOwnProfile()
    {
        viewer->id = shown->id;
        viewer->SetNick(shown->GetNick());
        shown->clanId = kClan;
        viewer->clanRank = 0;
    }

    void PutOnList(int32_t list)
    {
        auto players = MakeCounted<PlayerTagSortedBlock>();
        players->Insert(MakeCounted<PlayerTag>(shown->GetNick()));
        client->playerLists[static_cast<size_t>(list)] = players;
    }

    // The window as message 107 opens it, ready for presses; over the lobby, which binds the chat and lets trade.
    IntrusivePtr<PlayerInfoScreen> Open(bool overLobby = false)
    {
        ScreenManager::Instance()->RemoveAll();
        if (overLobby)
            ScreenManager::Instance()->Push(MakeCounted<LocationScreen>(), 0, true);
        PlayerInfoSpec spec;
        spec.accountFlags = 0x02;
        EXPECT_TRUE(DeliverFrame(peer, *client, Message(kPlayerInfo, PlayerInfoWire(*shown, spec))));
        IntrusivePtr<PlayerInfoScreen> screen = FindScreen<PlayerInfoScreen>(kPlayerInfoScreen);
        Frame();
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
        return screen;
    }

    // Clicks the button with the engine's mouse and waits until the screen has left the stack.
    void ClickAndWaitGone(const IntrusivePtr<GUIScreen>& screen, const IntrusivePtr<GUIComponent>& button)
    {
        Click(button);
        WaitGone(screen);
    }

    // Then presses count again on the screen under it.
    void WaitGone(const IntrusivePtr<GUIScreen>& screen)
    {
        for (int frame = 0; frame < 200 && OnStack(screen); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(screen));
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
    }

    // Answers the popup on top.
    void Answer(bool yes)
    {
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup);
        ClickAndWaitGone(popup, yes ? popup->GetYesButton() : popup->GetNoButton());
    }

    void ExpectCommand(const std::string& command)
    {
        ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText(command) }));
        Advance(kChatFloodGapMs);
    }

    IntrusivePtr<Player> viewer;
    IntrusivePtr<Player> shown;
};
