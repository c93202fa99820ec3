#pragma once

#include "battle/control/BattleController.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "model/lobby/MessageQueue.h"
#include "platform/WallClock.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/ScriptedPeer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// A session connected to the scripted peer, on the manual clock and a fixed wall clock.
class LobbyPeerFixture : public testing::Test {
protected:
    static constexpr int64_t kWallClock = 133000000000000000LL;
    static constexpr int64_t kChatFloodGapMs = 1000;

    LobbyPeerFixture()
    {
        Application::Instance();
        InstallHandlers();
        BaseFile::ShortStringLengths = true;
        platform::SetFileTimeOverride(kWallClock);
    }

    ~LobbyPeerFixture() override
    {
        client->Disconnect();
        BattleController::Instance()->SetRunning(false);
        platform::SetFileTimeOverride(std::nullopt);
    }

    void Connect()
    {
        ASSERT_TRUE(peer.IsListening());
        ASSERT_TRUE(client->Connect("127.0.0.1", peer.GetPort()));
        ASSERT_TRUE(peer.Accept());
    }

    // The own player known and the server's clock at the wall clock.
    void EnterLobby()
    {
        client->state = GameClient::kStateLobby;
        client->ownPlayer = MakeCounted<Player>();
        client->timeSync = MakeCounted<TimeSynchronizer>(kWallClock);
    }

    // A fresh connected session in the lobby, with the data tree's prototypes and the first language.
    void EnterLobbyWithData()
    {
        ScreenManager::Instance()->RemoveAll();
        UseDataPrototypes(folder);
        // A fresh session starts in the first language already: it is not loaded twice.
        LanguageResources* language = LanguageResources::Instance();
        if (language->GetCurrent() != 0) {
            EXPECT_TRUE(language->SwitchTo(0));
        }
        EXPECT_TRUE(language->GetFont(0)) << "the first language did not load";
        while (MessageQueue::Instance()->Pop()) { }
        client->Reset();
        Connect();
        EnterLobby();
    }

    // Moves both clocks of the application.
    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // The next message the peer received, id and body.
    void ExpectReceived(uint16_t type, const Bytes& body)
    {
        client->GetSocket()->Poll(0);
        ASSERT_TRUE(peer.WaitForMessages(++m_received)) << type;
        const IntrusivePtr<DataGram>& message = peer.GetMessages()[m_received - 1];
        EXPECT_EQ(message->type, type);
        Bytes got;
        if (message->body) {
            BaseFile& stream = *message->body;
            got.resize(static_cast<size_t>(stream.GetSize() - stream.GetPosition()));
            stream.Read(got.data(), static_cast<int32_t>(got.size()));
        }
        EXPECT_EQ(got, body) << type;
    }

    // A chat command to no target, then past the chat's flood interval.
    void ExpectChatCommand(const std::string& command)
    {
        ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText(command) }));
        Advance(kChatFloodGapMs);
    }

    // Nothing more than what was expected reached the peer.
    void ExpectNothingMoreSent()
    {
        client->GetSocket()->Poll(0);
        peer.Pump();
        for (size_t extra = m_received; extra < peer.GetMessages().size(); ++extra) {
            const IntrusivePtr<DataGram>& message = peer.GetMessages()[extra];
            ADD_FAILURE() << "also sent: " << message->type << " " << testing::PrintToString(Payload(message));
        }
    }

    // The texts of the queued system lines of a channel, oldest first; the queue is emptied.
    std::vector<std::string> TakeLines(const std::string& channel)
    {
        std::vector<std::string> lines;
        while (IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop()) {
            EXPECT_TRUE(line->sender.empty());
            EXPECT_EQ(line->channel, channel) << line->text;
            lines.push_back(line->text);
        }
        return lines;
    }

    ManualClock clock;
    TempFolder folder;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    ScriptedPeer peer;
    GameClient* client { GameClient::Instance() };

private:
    size_t m_received { 0 };
};
