/*
 * Finds an image's format and size in its first bytes without decoding pixels. ReadImageHeader
 * tries the PNG, BMP and JPEG signatures in turn and falls back to TGA only when the caller allows
 * it. PNG, BMP and TGA keep their size at fixed offsets, while a JPEG has to be walked segment by
 * segment. Each read is preceded by a check that the bytes are there.
 */
#include "platform/ImageHeader.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kPngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
// 8 bytes of signature, then the first chunk's 4-byte length and 4-byte type; width and height
// follow, 4 bytes each.
constexpr size_t kPngWidth = 16;
constexpr size_t kPngHeaderEnd = 24;

constexpr size_t kBmpInfoSize = 14;
constexpr size_t kBmpWidth = 18;
constexpr uint32_t kBmpCoreHeaderSize = 12;
// Enough for two 4-byte sides from offset 18, and so also for the 2-byte sides of the core header.
constexpr size_t kBmpHeaderEnd = 26;

constexpr uint8_t kJpegMarker = 0xFF;
constexpr uint8_t kJpegStart = 0xD8;
constexpr uint8_t kJpegFrameFirst = 0xC0;
constexpr uint8_t kJpegFrameLast = 0xCF;
constexpr uint8_t kJpegHuffmanTable = 0xC4;
constexpr uint8_t kJpegExtension = 0xC8;
constexpr uint8_t kJpegArithmeticTable = 0xCC;
constexpr size_t kJpegFrameHeight = 5;
constexpr size_t kJpegFrameWidth = 7;
constexpr size_t kJpegFrameEnd = 9;

constexpr size_t kTgaWidth = 12;
constexpr size_t kTgaHeaderEnd = 18;

// The bytes 0x01 0x2C read as 300 here, and as 11265 through Little16.
uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t Big32(const uint8_t* p) { return static_cast<uint32_t>(Big16(p) << 16 | Big16(p + 2)); }
uint32_t Little16(const uint8_t* p) { return static_cast<uint32_t>(p[1] << 8 | p[0]); }
uint32_t Little32(const uint8_t* p) { return static_cast<uint32_t>(Little16(p + 2) << 16 | Little16(p)); }

bool ReadJpegFrame(const uint8_t* data, size_t size, ImageHeader& header)
{
    // Starts behind the two bytes of the start marker.
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != kJpegMarker)
            return false;
        uint8_t marker = data[at + 1];
        // A marker may be preceded by extra 0xFF bytes; step over them one at a time.
        if (marker == kJpegMarker) {
            ++at;
            continue;
        }
        // Three codes inside the frame range mark other segments, whose bytes would be misread as
        // a size.
        bool frame = marker >= kJpegFrameFirst && marker <= kJpegFrameLast && marker != kJpegHuffmanTable
            && marker != kJpegExtension && marker != kJpegArithmeticTable;
        if (frame) {
            if (at + kJpegFrameEnd > size)
                return false;
            header.height = Big16(data + at + kJpegFrameHeight);
            header.width = Big16(data + at + kJpegFrameWidth);
            return true;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20. Even a length of 0 moves on by 2, so the loop ends.
        at += 2 + Big16(data + at + 2);
    }
    return false;
}

bool Found(ImageHeader& header, const char* type, int64_t width, int64_t height)
{
    header.type = type;
    header.width = width;
    header.height = height;
    return true;
}

}

bool ReadImageHeader(const uint8_t* data, size_t size, bool tga, ImageHeader& header)
{
    if (size >= kPngHeaderEnd && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0)
        return Found(header, "PNG", Big32(data + kPngWidth), Big32(data + kPngWidth + 4));
    if (size >= kBmpHeaderEnd && data[0] == 'B' && data[1] == 'M') {
        if (Little32(data + kBmpInfoSize) == kBmpCoreHeaderSize)
            return Found(header, "BMP", Little16(data + kBmpWidth), Little16(data + kBmpWidth + 2));
        // A negative height marks rows stored top-down.
        auto width = static_cast<int32_t>(Little32(data + kBmpWidth));
        auto height = static_cast<int32_t>(Little32(data + kBmpWidth + 4));
        // Widened to 64 bits before the sign is dropped, so that -2147483648 has a positive
        // counterpart.
        return Found(header, "BMP", std::llabs(width), std::llabs(height));
    }
    if (size >= 4 && data[0] == kJpegMarker && data[1] == kJpegStart) {
        // Set before the size is found, so the header only counts when the result is true.
        header.type = "JPG";
        return ReadJpegFrame(data, size, header);
    }
    // Tried last: a PNG that is merely named .tga has already been recognised by its signature.
    if (tga && size >= kTgaHeaderEnd)
        return Found(header, "TGA", Little16(data + kTgaWidth), Little16(data + kTgaWidth + 2));
    return false;
}
