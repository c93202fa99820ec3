/*
 * Runs the client on an X server of its own and then takes the server away, to check that the
 * client ends within two seconds with the exit code for a lost display, logs the cause and writes
 * its settings. The server is stopped only after the log shows that preloading has started.
 */
#include "platform/DisplayLoss.h"
#include "support/ClientProcess.h"
#include "support/TempFolder.h"
#include "support/XvfbServer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(DisplayLoss, TheClientEndsSoonAfterItsXServerWithTheCauseLoggedAndItsSettingsWritten)
{
    if (!IsOnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server(1280, 1024);
    ASSERT_FALSE(server.Display().empty());
    TempFolder home;
    ClientProcess client(home);
    // The x11 driver is forced, so that SDL can't choose one that doesn't depend on the server.
    client.SetEnvironment("SDL_VIDEODRIVER", "x11");
    client.SetEnvironment("DISPLAY", server.Display());
    // The settings it writes back hold every field.
    std::filesystem::create_directories(client.StoragePath());
    std::ofstream(client.StoragePath() + "/config.xml") << "<config><fullscreen>0</fullscreen></config>\n";
    ASSERT_TRUE(client.Start({ "-A", "player", "hunter2-password", "127.0.0.1", "1" }));
    ASSERT_TRUE(client.WaitForLog("Preload started")) << client.ReadLog();

    server.Stop();
    ASSERT_TRUE(client.EndsWithin(std::chrono::seconds(2))) << client.ReadLog();
    EXPECT_EQ(client.Wait(), platform::kDisplayLostExitCode);
    EXPECT_NE(client.ReadLog().find("The connection to the display is lost: the program ends"), std::string::npos)
        << client.ReadLog();
    const std::string settings = client.ReadStorageFile("config.xml");
    EXPECT_NE(settings.find("<fullscreen>0</fullscreen>"), std::string::npos) << settings;
    // The test's own file had no maxfps, so finding it proves that the client wrote the file.
    EXPECT_NE(settings.find("<maxfps>"), std::string::npos) << settings;
}

}
