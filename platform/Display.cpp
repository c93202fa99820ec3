/*
 * Answers questions about displays and their modes through SDL. The two mode queries hold a
 * VideoUse while they run, so they don't depend on video being started already; GetWindowDisplay
 * works on an existing window and starts nothing.
 */
#include "platform/Display.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// Display modes need the video subsystem, which may not be running yet; the subsystem counts its users.
class VideoUse {
public:
    VideoUse()
        : m_ready(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    {
    }
    ~VideoUse()
    {
        // Only a successful start is undone, which keeps SDL's count balanced.
        if (m_ready)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool IsReady() const { return m_ready; }

private:
    bool m_ready { false };
};

}

std::vector<DisplayMode> GetDisplayModes(int display)
{
    VideoUse video;
    std::vector<DisplayMode> modes;
    if (!video.IsReady())
        return modes;
    // Negative on error, which skips the loop and returns an empty list.
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode {};
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        // The depth leaves out padding: SDL_PIXELFORMAT_RGB888 gives 24 although a pixel takes
        // four bytes.
        modes.push_back({ mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate });
    }
    return modes;
}

int GetDesktopRefreshRate(int display)
{
    VideoUse video;
    SDL_DisplayMode mode {};
    if (!video.IsReady() || SDL_GetDesktopDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

int GetWindowDisplay(void* window)
{
    if (!window)
        return 0;
    // SDL gives a negative index on failure; that becomes display 0.
    return std::max(SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window)), 0);
}

}
