#include "support/ClientProcess.h"
#include "support/LoginRoad.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The road server's first line: the authorization port and the game port; 0 while it has not printed them.
uint32_t AuthPortOnceListening(const ClientProcess& server)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        const std::string output = server.ReadOutput();
        if (output.find('\n') != std::string::npos) {
            std::istringstream line(output);
            uint32_t auth = 0;
            uint32_t game = 0;
            line >> auth >> game;
            return line && auth > 0 && auth < 65536 && game > 0 && game < 65536 && auth != game ? auth : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// The stand-in of tools/run.sh, as its own program: it prints where it listens, takes the road's account and
// offers its two nicks and two game servers, and ends when told to.
TEST(RoadServer, PrintsItsPortsAndTakesTheRoadsSignIn)
{
    TempFolder serverHome;
    ClientProcess server(serverHome, RoadServerBinaryPath());
    ASSERT_TRUE(server.Start({ "--battle" }));
    const uint32_t port = AuthPortOnceListening(server);
    ASSERT_NE(port, 0u) << server.ReadOutput();

    TempFolder home;
    ClientProcess client(home);
    LoginRoad::WriteConfig(client);
    ASSERT_TRUE(client.Start({ "-a", "player", "right-password", "127.0.0.1", std::to_string(port) }));
    EXPECT_TRUE(client.WaitForLog("Authorization success. Nick count: 2, server count: 2")) << client.ReadLog();
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(), 0);

    server.Signal(SIGTERM);
    server.Wait();
}

}
