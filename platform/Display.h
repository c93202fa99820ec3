#pragma once

#include <vector>

namespace platform {

struct DisplayMode {
    int width { 0 };
    int height { 0 };
    int bitsPerPixel { 0 };
    int refreshRate { 0 }; // 0 when the system does not say
};

// The modes of the first display, and the refresh rate of the desktop's own mode.
std::vector<DisplayMode> GetDisplayModes();
int GetDesktopRefreshRate();

}
