#pragma once

#include "core/util/Vector2.h"

class GUIEditBox;

// The GUI point (the window's centre is (0, 0)) in the middle of the last link chunk of the box's lines from the
// first visible one; false when there is none.
bool FindLastLink(const GUIEditBox& box, Vector2& point);
