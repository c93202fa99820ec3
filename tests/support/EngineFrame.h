#pragma once

#include <functional>

class HGE;

// Runs the engine's main loop for one frame: the queued events are taken in, then the check runs.
bool RunOneFrame(HGE* hge, const std::function<void()>& check);

namespace engine_events {

// Keys by their SDL name ("Page Up", "Right Ctrl", "A", ...).
void PressNamedKey(const char* name);
void ReleaseNamedKey(const char* name);

}
