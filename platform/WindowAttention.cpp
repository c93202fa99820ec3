#include "platform/WindowAttention.h"

#include <SDL.h>

namespace platform {

bool FlashWindow(void* window)
{
    if (!window)
        return false;
    return SDL_FlashWindow(static_cast<SDL_Window*>(window), SDL_FLASH_BRIEFLY) == 0;
}

}
