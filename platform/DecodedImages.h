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

// Images decoded once, before a process forks the children that load them again: a child finds the pixels
// by the file's bytes instead of decoding. Kept for the process's life, outside the heap.
class DecodedImageCache {
public:
    struct View {
        int width { 0 };
        int height { 0 };
        const uint32_t* pixels { nullptr };
    };

    // Decodes the file and keeps its pixels; false when it can't be read or decoded.
    static bool KeepFile(const std::string& path);
    // The kept pixels of exactly these bytes.
    static bool Find(const uint8_t* bytes, size_t length, bool tga, View& view);
    static size_t Count();
};

}
