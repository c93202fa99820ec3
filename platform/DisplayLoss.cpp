#include "platform/DisplayLoss.h"

#include <SDL.h>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace platform {

namespace {

// Xlib's handler and its setter; the display stays opaque, it is never touched here.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

DisplayLostCallback s_displayLost { nullptr };

int EndOnDisplayLoss(void*)
{
    // A second break while the callback runs ends the process at once.
    static bool s_ending { false };
    if (!s_ending) {
        s_ending = true;
        if (s_displayLost) {
            s_displayLost();
        } else {
            constexpr char kMessage[] = "The connection to the display is lost\n";
            (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        }
    }
    _exit(kDisplayLostExitCode);
}

}

void SetDisplayLostCallback(DisplayLostCallback callback)
{
    s_displayLost = callback;
}

void WatchDisplayConnection()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    // SDL's driver has loaded libX11 already, linked or opened: it is only looked up here.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(library, "XSetIOErrorHandler")))
        set(&EndOnDisplayLoss);
    dlclose(library);
}

}
