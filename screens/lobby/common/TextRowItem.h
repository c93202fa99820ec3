#pragma once

#include "gui/GUIGridItem.h"

#include <string>

// A grid row of marked-up text: a text block in font 0 with a black shadow, at (x, -8) inside its cell, made while
// the row is shown.
IntrusivePtr<GUIGridItem> MakeTextRowItem(const std::string& text, float x, const std::string& hint);
