#pragma once

namespace platform {

// Xlib's own answer to a broken display connection is exit(), whose handlers shut the window down over the dead
// connection and wait on it for ever. Instead the callback runs, then the process ends with this code.
inline constexpr int kDisplayLostExitCode = 1;

// Must not touch the display: it writes what must outlive the run and returns.
using DisplayLostCallback = void (*)();
void SetDisplayLostCallback(DisplayLostCallback callback);

// Watches the connection of SDL's X11 video driver once its video has started; nothing under another driver.
void WatchDisplayConnection();

}
