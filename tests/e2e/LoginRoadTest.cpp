#include "client/GameClient.h"
#include "support/LoginRoad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace LoginRoad;

TEST(LoginRoad, CommandLineLoginRunsIntoTheLobbyWithoutInput)
{
    ScriptedPeer auth;
    ScriptedPeer game;
    TempFolder home;
    ClientProcess client(home);
    ASSERT_NO_FATAL_FAILURE(EnterLobby(auth, game, client));
    const std::string digest = MakePasswordDigest(kPassword);

    ASSERT_NO_FATAL_FAILURE(QuitWithLogout(game, client));
    ASSERT_EQ(game.GetMessages().size(), 3u);
    const std::string log = client.ReadLog();
    const std::string everything = log + client.ReadOutput();
    for (const std::string& secret : { std::string(kPassword), digest, std::string(kAccountHash) })
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret << "\n" << log;
    EXPECT_EQ(log.find("Client: unknown command"), std::string::npos) << log;
    size_t at = 0;
    for (const char* step : { "Preload succeeded.", "Intro screen N 1 created", "Loaded: /-gui/mainmenuscreen.xml",
             "Loaded: /-gui/loginscreen.xml", "Entering GameServer: 127.0.0.1:", "* Entered to GameServer" }) {
        at = log.find(step, at);
        EXPECT_NE(at, std::string::npos) << step << "\n" << log;
    }
}

}
