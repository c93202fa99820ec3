#pragma once

#include <SDL.h>
#include <cstdint>

namespace platform {

// The virtual key (HGEK_*) of a key position, as on a US layout; 0 for keys without one.
int VirtualKeyOf(SDL_Scancode scancode);

// The character a key reports by itself (backspace, tab, enter, escape); 0 for other keys.
int ControlCharacterOf(int virtualKey);

// The virtual key of a mouse button; 0 for buttons without one.
int ButtonKeyOf(uint8_t button);

}
