#pragma once

// What the desktop would send to the game's window, queued for the engine's next frame.
namespace engine_events {

enum class Key { Return, LeftAlt, RightCtrl, LeftShift, RightShift, D, A, Tab, LeftCtrl, F1 };

void PressKey(Key key);
void ReleaseKey(Key key);
void TypeText(const char* utf8);
void PressButton(int button); // SDL's numbers: 1 left, 2 middle, 3 right
void ReleaseButton(int button);
void MoveMouse(int x, int y);
// Positive turns the wheel forward.
void TurnWheel(int steps);
void LoseFocus();
void GainFocus();
// The window's close button: SDL's close event of the last window, then its quit.
void RequestClose();
// What SDL makes of SIGTERM and SIGINT: a quit without a window's close.
void SignalTermination();

}
