#pragma once

#include "core/util/Vector3.h"

#include <string>

// A text that rises from the point and fades, on the game clock: its left edge at x, its middle at y.
void ShowFloatingText(const Vector3& position, const std::string& text);
