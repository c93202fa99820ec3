#pragma once

#include <cstdint>

#include "core/object/IntrusivePtr.h"

class GUIComponent;

// Component callbacks that many screens bind to their buttons and grids; x and y are ignored.

// Closes the screen that owns the component, with no on-closed callback.
void CloseOwnerScreen(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);

// The owning screen's cursor back to the default and its hint emptied.
void ClearScreenHint(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
