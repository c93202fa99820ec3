#pragma once

#include <string>

// A 16-bit PCM WAV file with a sine tone, for tests that play sound through the real decoder.
void WriteToneWav(const std::string& path, int milliseconds, int channels = 1, int sampleRate = 22050, double frequency = 440.0);
