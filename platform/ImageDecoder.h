#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An image file's pixels as textures hold them: ARGB, rows top to bottom.
struct DecodedImage {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;
};

// False, with error set, for bytes that are no image of a known format, declare too many pixels or fail to decode.
bool DecodeImage(const uint8_t* bytes, size_t length, bool tga, const std::string& name, DecodedImage& image,
    std::string& error);
// A TGA file has no signature: its name tells.
bool IsTgaName(const std::string& name);

// The decoder of the textures that the engine loads: DecodeImage, unless another was set in its place (a program
// that has the pixels at hand already, as the test programs do); null sets DecodeImage back.
using ImageDecoder = bool (*)(const uint8_t* bytes, size_t length, bool tga, const std::string& name,
    DecodedImage& image, std::string& error);
void SetTextureDecoder(ImageDecoder decoder);
bool DecodeTexture(const uint8_t* bytes, size_t length, bool tga, const std::string& name, DecodedImage& image,
    std::string& error);

}
