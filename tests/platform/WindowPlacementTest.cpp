/*
 * Starts the engine on a virtual X server with no window manager and switches it from windowed to
 * full screen and back. After each switch one frame runs, and the window's geometry is read from
 * the server through xwininfo rather than from the engine. Both tools must be on the path, or the
 * test is skipped.
 */
#include "platform/HGE.h"
#include "support/EngineFrame.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

constexpr const char* kTitle = "Window placement test";

struct Placement {
    // Stays -1 when xwininfo yields no position, so a failed reading can't pass for the corner at
    // 0,0.
    int x { -1 };
    int y { -1 };
    int width { 0 };
    int height { 0 };
    bool operator==(const Placement&) const = default;
};

// Lets a failed comparison print as 800x600+240+212 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Placement& placement)
{
    return out << placement.width << "x" << placement.height << "+" << placement.x << "+" << placement.y;
}

// Where the X server itself has the window, as its own tool reads it; nothing of SDL's bookkeeping.
Placement ServerPlacement(const std::string& display)
{
    Placement placement;
    // The title sits in single quotes for the shell, so kTitle must not contain one.
    std::string command = "xwininfo -display " + display + " -name '" + kTitle + "' 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        return placement;
    char line[256];
    while (std::fgets(line, sizeof line, output)) {
        // A line that doesn't match leaves its field untouched, so all four patterns can be tried
        // on every line.
        std::sscanf(line, " Absolute upper-left X: %d", &placement.x);
        std::sscanf(line, " Absolute upper-left Y: %d", &placement.y);
        std::sscanf(line, " Width: %d", &placement.width);
        std::sscanf(line, " Height: %d", &placement.height);
    }
    pclose(output);
    return placement;
}

TEST(WindowPlacement, FullScreenAndBackWithoutAWindowManagerKeepTheWindowCentredOnItsDisplay)
{
    if (!IsOnPath("Xvfb") || !IsOnPath("xwininfo"))
        GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    XvfbServer server(1280, 1024);
    ASSERT_FALSE(server.Display().empty());
    // Both variables must be set before the engine starts video, or the window could open on
    // another display.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    HGE* hge = hgeCreate(HGE_VERSION);
    hge->System_SetState(HGE_WINDOWED, true);
    hge->System_SetState(HGE_TITLE, kTitle);
    ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
    struct Step {
        bool windowed;
        Placement placement;
    };
    // Centred means half the spare room on each side: (1280 - 800) / 2 = 240 and (1024 - 600) / 2
    // = 212.
    const Step steps[] = {
        { true, { 240, 212, 800, 600 } },
        { false, { 0, 0, 1280, 1024 } },
        { true, { 240, 212, 800, 600 } },
    };
    for (const Step& step : steps) {
        hge->System_SetState(HGE_WINDOWED, step.windowed);
        RunOneFrame(hge, [] {});
        EXPECT_EQ(ServerPlacement(server.Display()), step.placement) << (step.windowed ? "windowed" : "full screen");
    }
    // The window goes before its server does.
    hge->Release();
}

}
