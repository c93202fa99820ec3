#pragma once

#include <cstdint>
#include <string>

// Writes a 24-bit BMP image of one colour, for tests that need an image file of a known size.
void WriteBmpFile(const std::string& path, int width, int height, uint32_t rgb);
