#pragma once

#include <string>

// Sounds end in real time on the silent audio device, so a test that looks for a short sound may come too late.
// A sound made to repeat plays until it is stopped: the test sees that it was started however slow the machine.
void KeepPlayingOnceStarted(const std::string& path);

// Whether the repository's sound of that path ("/sound/arfa.ogg") plays now.
bool IsSoundPlaying(const std::string& path);

void StopSound(const std::string& path);
