/*
 * Turns the bytes of an image file into ARGB pixels, refusing oversized images before memory is
 * spent on them. DecodeImage reads the declared size from the header, lets SDL_image decode,
 * checks the real size again and copies the rows out tightly packed. DecodeTexture is the entry
 * that can be redirected: it calls the decoder held in g_textureDecoder, or DecodeImage when none
 * is set.
 */
#include "platform/ImageDecoder.h"

#include "platform/AsciiCase.h"
#include "platform/ImageHeader.h"

#include <SDL_image.h>
#include <cstring>

namespace platform {

namespace {

// Beyond these an image is refused before it is decoded: 16000x16000 alone takes gigabytes.
constexpr int64_t kMaxTextureSide = 16384;
// 67108864 pixels, 256 MiB at 4 bytes each: 16384x4096 just passes, 16384x4097 does not.
constexpr int64_t kMaxTexturePixels = int64_t { 8192 } * 8192;

// Read and written without a lock, so it must not be changed while another thread decodes.
ImageDecoder g_textureDecoder = nullptr;

}

bool IsTgaName(const std::string& name)
{
    // The length is tested first because size() - 4 would wrap round for a shorter name.
    return name.size() >= 4 && AsciiToLower(name.substr(name.size() - 4)) == ".tga";
}

bool DecodeImage(const uint8_t* bytes, size_t length, bool tga, const std::string& name, DecodedImage& image,
    std::string& error)
{
    ImageHeader header;
    if (!ReadImageHeader(bytes, length, tga, header)) {
        error = "Can't load texture " + name + ": not an image of a known format";
        return false;
    }
    // The sides are tested before the product: a PNG can declare sides near 2^32, whose product
    // would overflow 64 bits.
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxTextureSide || header.height > kMaxTextureSide
        || header.width * header.height > kMaxTexturePixels) {
        error = "Can't load texture " + name + ": its size " + std::to_string(header.width) + "x"
            + std::to_string(header.height) + " is beyond what a texture may hold";
        return false;
    }
    SDL_RWops* stream
        = length <= static_cast<size_t>(INT32_MAX) ? SDL_RWFromConstMem(bytes, static_cast<int>(length)) : nullptr;
    // The 1 makes SDL_image close the stream, whether or not decoding succeeds. The type from the
    // header is passed on because a TGA can't be recognised from its bytes.
    SDL_Surface* decoded = stream ? IMG_LoadTyped_RW(stream, 1, header.type) : nullptr;
    if (!decoded) {
        error = "Can't load texture " + name + ": " + IMG_GetError();
        return false;
    }
    // The decoder has the last word on the size.
    if (decoded->w > kMaxTextureSide || decoded->h > kMaxTextureSide
        || int64_t { decoded->w } * decoded->h > kMaxTexturePixels) {
        SDL_FreeSurface(decoded);
        error = "Can't load texture " + name + ": it is larger than declared";
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    // Freed before the result is tested, so neither outcome leaks it.
    SDL_FreeSurface(decoded);
    if (!argb) {
        error = std::string("Can't convert texture: ") + SDL_GetError();
        return false;
    }
    // The image is written only from here on; every failure above leaves it as it was.
    image.width = argb->w;
    image.height = argb->h;
    image.pixels.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    SDL_LockSurface(argb);
    // Copied row by row because a surface's pitch may be larger than width * 4, while the vector
    // has no gaps.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * argb->w],
            static_cast<const char*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
            static_cast<size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

void SetTextureDecoder(ImageDecoder decoder)
{
    g_textureDecoder = decoder;
}

bool DecodeTexture(const uint8_t* bytes, size_t length, bool tga, const std::string& name, DecodedImage& image,
    std::string& error)
{
    // A decoder set here gets the raw bytes before any of DecodeImage's size checks.
    if (g_textureDecoder)
        return g_textureDecoder(bytes, length, tga, name, image, error);
    return DecodeImage(bytes, length, tga, name, image, error);
}

}
