/*
 * Builds a one-colour BMP completely in memory, 54 header bytes and then the pixel rows, and
 * writes it to the path in one go.
 */
#include "support/BmpFile.h"

#include <fstream>
#include <vector>

namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    // Lowest byte first, as BMP requires. For a pixel this also gives the right channel order:
    // 0x112233 becomes 33 22 11, that is blue, green, red.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}

void WriteBmpFile(const std::string& path, int width, int height, uint32_t rgb)
{
    constexpr uint32_t kHeaderSize = 54;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, a width
    // of 4 stays at 12.
    uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    uint32_t imageSize = rowSize * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put(out, kHeaderSize + imageSize, 4);
    Put(out, 0, 4);
    Put(out, kHeaderSize, 4);
    Put(out, 40, 4);
    Put(out, static_cast<uint32_t>(width), 4);
    Put(out, static_cast<uint32_t>(height), 4);
    Put(out, 1, 2);
    Put(out, 24, 2);
    Put(out, 0, 4);
    Put(out, imageSize, 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            Put(out, rgb & 0xFFFFFF, 3);
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowSize; ++pad)
            out.push_back(0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}
