#pragma once

#include <functional>

class GUIComponent;
class HGE;

// Runs the engine's main loop for one frame: the queued events are taken in, then the check runs.
bool RunOneFrame(HGE* hge, const std::function<void()>& check);

// One pass of the main loop's tasks with the mouse at the window point; the caller advances the clocks.
void RunTasksAt(HGE* hge, int x, int y);

struct WindowPoint {
    int x { 0 };
    int y { 0 };
};

// One frame in which every screen on the stack runs once, with the mouse at the window point; the other tasks (the
// session's among them) do not run. The caller advances the clocks.
void RunScreensAt(HGE* hge, WindowPoint at);

// The window point under the component's middle, on a window of the given size.
WindowPoint WindowPointOf(const GUIComponent& component, int width, int height);

// The left button pressed and released at the point: a frame to arrive there, one with the press, one with the release.
void ClickWithFrames(WindowPoint at, const std::function<void(WindowPoint)>& frame);

namespace engine_events {

// Keys by their SDL name ("Page Up", "Right Ctrl", "A", ...).
void PressNamedKey(const char* name);
void ReleaseNamedKey(const char* name);

}
