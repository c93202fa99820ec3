#pragma once

namespace platform {

// Asks the desktop once for the user's attention to the window; false without a window or where the SDL cannot.
bool FlashWindow(void* window);

}
