#pragma once

#include <cstddef>
#include <cstdint>

// What an image file says of itself before any pixel is decoded.
struct ImageHeader {
    const char* type { nullptr }; // the image library's name of the format: "PNG", "BMP", "JPG", "TGA"
    int64_t width { 0 };
    int64_t height { 0 };
};

// Textures come as PNG, BMP, JPEG or TGA. False when the bytes start no image of these or its header is cut
// short. A TGA file has no signature: it is read as one only when tga is set (from the file's name).
bool ReadImageHeader(const uint8_t* data, size_t size, bool tga, ImageHeader& header);
