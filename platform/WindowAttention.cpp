#include "platform/WindowAttention.h"

#include <SDL.h>

namespace platform {

bool FlashWindow(void* window)
{
    if (!window)
        return false;
#if SDL_VERSION_ATLEAST(2, 0, 16)
    return SDL_FlashWindow(static_cast<SDL_Window*>(window), SDL_FLASH_BRIEFLY) == 0;
#else
    // An older SDL cannot ask the desktop for attention.
    return false;
#endif
}

}
