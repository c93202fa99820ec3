#pragma once

#include <vector>

namespace platform {

struct DisplayMode {
    int width { 0 };
    int height { 0 };
    int bitsPerPixel { 0 };
    int refreshRate { 0 }; // 0 when the system does not say
};

// The modes of a display (the first by default), and the refresh rate of its desktop mode.
std::vector<DisplayMode> GetDisplayModes(int display = 0);
int GetDesktopRefreshRate(int display = 0);
// The display that the engine's window (HGE_HWND) stands on; 0 without a window.
int GetWindowDisplay(void* window);

}
