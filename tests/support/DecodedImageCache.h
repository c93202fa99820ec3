#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Images decoded once, before a test program forks the cases that load them again: while it holds any, the
// engine's textures take their pixels from it by the file's bytes instead of decoding (platform::SetTextureDecoder).
// Kept for the process's life, outside the heap, where the leak check does not walk them.
// A set of images can also be decoded once for many processes into a file that each of them reads (WriteFile,
// LoadFile): the file holds the pixels as this build lays them out in memory, under a key that its writer chose
// for the set and the decoder's version (a reader with another key takes no part of it).
class DecodedImageCache {
public:
    struct View {
        int width { 0 };
        int height { 0 };
        const uint32_t* pixels { nullptr };
    };

    // Decodes the file and keeps its pixels; false when it can't be read or decoded.
    static bool KeepFile(const std::string& path);
    // Decodes the files into a new file at path, written whole before it takes the path; the files that can't be
    // read or decoded are left out. False when the file can't be written.
    static bool WriteFile(const std::vector<std::string>& paths, const std::string& path, uint64_t key);
    // Reads a file that WriteFile wrote with this key into memory on large pages outside the heap, in place of
    // any read before; false (and nothing kept from a file) for a missing file, another key or a file not whole.
    static bool LoadFile(const std::string& path, uint64_t key);
    // The kept or read pixels of exactly these bytes.
    static bool Find(const uint8_t* bytes, size_t length, bool tga, View& view);
    static size_t Count();
};
