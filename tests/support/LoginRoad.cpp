/*
 * Drives the client process through sign-in by playing both servers, and compares the bytes it
 * sends with bodies built here. EnterLobby writes the configuration, starts the process, answers
 * the authorization request and then feeds the game peer's messages one after another. Each step
 * waits for a message or a log line before the next, and a timeout in most of them prints the
 * client's log. QuitWithLogout expects a client that has come this far.
 */
#include "support/LoginRoad.h"

#include "client/GameClient.h"
#include "support/AccountWire.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kVersionLine = "* Game parameters version: ";

// Low byte first: 0x0102 becomes { 0x02, 0x01 }. U32 puts the low half first in the same way.
Bytes U16(uint16_t value)
{
    return { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8) };
}

Bytes U32(uint32_t value)
{
    return Concat({ U16(static_cast<uint16_t>(value)), U16(static_cast<uint16_t>(value >> 16)) });
}

// Reads the digits right after the prefix; atoi stops at the first other character. Without such a
// line the result is -1, which the check for a version of at least 0 reports.
int32_t VersionFromLog(const std::string& log)
{
    const size_t at = log.find(kVersionLine);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + std::char_traits<char>::length(kVersionLine));
}

}

namespace LoginRoad {

void WriteConfig(const ClientProcess& client)
{
    std::filesystem::create_directories(client.StoragePath());
    // The folder must exist first, since ofstream creates none. The temporary stream closes at the
    // end of the statement, so the file is complete before the client starts.
    std::ofstream(client.StoragePath() + "/config.xml") << "<config><fullscreen>0</fullscreen></config>\n";
}

void EnterLobby(ScriptedPeer& auth, ScriptedPeer& game, ClientProcess& client)
{
    // A static member, so the setting outlasts this call.
    BaseFile::ShortStringLengths = true;
    WriteConfig(client);
    ASSERT_TRUE(client.Start({ "-a", kLogin, kPassword, "127.0.0.1", std::to_string(auth.GetPort()) }));
    const std::string digest = MakePasswordDigest(kPassword);
    ASSERT_TRUE(auth.Accept(kWaitMs)) << client.ReadLog();
    ASSERT_TRUE(auth.WaitForMessages(1, kWaitMs)) << client.ReadLog();
    // The body itself opens with the message number, and the password travels as its digest, not
    // as typed.
    EXPECT_EQ(Payload(auth.GetMessages()[0]),
        Concat({ U16(7), WireText(kLogin), WireText(digest), { 1 }, U16(0), U16(0) }));
    ASSERT_TRUE(auth.Send(Message(7, LoginReplyWire(false, { { kNick, 1, 3 } }, { { game.GetPort(), 3, "Main" } }))));
    ASSERT_TRUE(client.WaitForLog("Authorization success. Nick count: 1, server count: 1")) << client.ReadLog();

    // Loader, intro pictures and main menu; the login screen takes the only nick and server by itself.
    ASSERT_TRUE(game.Accept(kWaitMs)) << client.ReadLog();
    ASSERT_TRUE(game.WaitForMessages(1, kWaitMs)) << client.ReadLog();
    const int32_t version = VersionFromLog(client.ReadLog());
    EXPECT_GE(version, 0);
    // The version expected here comes from the client's own log, so new game parameters need no
    // change to this check.
    EXPECT_EQ(Payload(game.GetMessages()[0]), Concat({ U16(13), WireText(kLogin), WireText(digest),
                                                    WireText(kNick), U32(52), U32(static_cast<uint32_t>(version)) }));

    ASSERT_TRUE(game.Send(Message(13, EnterReplyWire(kNick, kAccountHash, kServerTime))));
    ASSERT_TRUE(client.WaitForLog("* Entered to GameServer")) << client.ReadLog();
    ASSERT_TRUE(game.Send(Message(104, AccountUpdateWire(kNick, kAccountHash, 77, 3))));
    ASSERT_TRUE(game.Send(Message(105, { 0 })));
    // Area 1, nobody else there, no chat history: the lobby opens.
    ASSERT_TRUE(game.Send(Message(201, Concat({ U16(1), U16(0), { 0 } }))));
    // The location switch holds the messages until the lobby's first frame: the poll's answer shows it came.
    ASSERT_TRUE(game.Send(Message(129)));
    ASSERT_TRUE(game.WaitForMessages(2, kWaitMs)) << client.ReadLog();
    EXPECT_EQ(game.GetMessages()[1]->type, 129);
}

void QuitWithLogout(ScriptedPeer& game, ClientProcess& client)
{
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(), 0);
    ASSERT_TRUE(game.WaitForClientClose());
    // Once the process has ended and its connection is closed no further message can come, so
    // back() is the last one sent.
    ASSERT_FALSE(game.GetMessages().empty());
    EXPECT_EQ(game.GetMessages().back()->type, 106);
}

}
