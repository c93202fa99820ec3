#include "platform/HGEState.h"

#include "platform/AsciiCase.h"
#include "platform/ImageHeader.h"

#include <SDL_image.h>
#include <algorithm>
#include <cstring>

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && platform::AsciiToLower(text.substr(text.size() - suffix.size())) == suffix;
}

// Beyond these an image is refused before it is decoded: 16000x16000 alone takes gigabytes.
constexpr int64_t kMaxTextureSide = 16384;
constexpr int64_t kMaxTexturePixels = int64_t { 8192 } * 8192;

}

SDL_Surface* HGE::State::DecodeImage(const uint8_t* bytes, uint32_t length, bool tga, const std::string& name)
{
    ImageHeader header;
    if (!ReadImageHeader(bytes, length, tga, header)) {
        SetError("Can't load texture " + name + ": not an image of a known format");
        return nullptr;
    }
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxTextureSide || header.height > kMaxTextureSide
        || header.width * header.height > kMaxTexturePixels) {
        SetError("Can't load texture " + name + ": its size " + std::to_string(header.width) + "x"
            + std::to_string(header.height) + " is beyond what a texture may hold");
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    SDL_Surface* image = stream ? IMG_LoadTyped_RW(stream, 1, header.type) : nullptr;
    if (!image) {
        SetError("Can't load texture " + name + ": " + IMG_GetError());
        return nullptr;
    }
    // The decoder has the last word on the size.
    if (image->w > kMaxTextureSide || image->h > kMaxTextureSide
        || int64_t { image->w } * image->h > kMaxTexturePixels) {
        SDL_FreeSurface(image);
        SetError("Can't load texture " + name + ": it is larger than declared");
        return nullptr;
    }
    return image;
}

HGE::State::Texture* HGE::State::FindTexture(HTEXTURE handle)
{
    auto found = textures.find(handle);
    return found == textures.end() ? nullptr : &found->second;
}

HTEXTURE HGE::State::AddTexture(int width, int height, std::vector<uint32_t> pixels)
{
    if (!renderer) {
        SetError("Can't create texture: the engine is not initiated");
        return 0;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        SetError(std::string("Can't create texture: ") + SDL_GetError());
        return 0;
    }
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    HTEXTURE handle = nextTexture++;
    Texture& entry = textures[handle];
    entry.texture = texture;
    entry.pixels = std::move(pixels);
    entry.width = width;
    entry.height = height;
    return handle;
}

bool HGE::State::IsOpaque(Texture& texture)
{
    if (texture.opaqueStale) {
        texture.opaque = std::all_of(texture.pixels.begin(), texture.pixels.end(),
            [](uint32_t pixel) { return (pixel & 0xFF000000u) == 0xFF000000u; });
        texture.opaqueStale = false;
    }
    return texture.opaque;
}

SDL_Texture* HGE::State::Silhouette(Texture& texture)
{
    if (!texture.silhouette) {
        texture.silhouette = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
            texture.width, texture.height);
        if (!texture.silhouette)
            return nullptr;
        SDL_SetTextureBlendMode(texture.silhouette, SDL_BLENDMODE_ADD);
        texture.silhouetteStale = true;
    }
    if (texture.silhouetteStale) {
        std::vector<uint32_t> white(texture.pixels.size());
        for (size_t i = 0; i < white.size(); ++i)
            white[i] = (texture.pixels[i] & 0xFF000000u) | 0x00FFFFFFu;
        SDL_UpdateTexture(texture.silhouette, nullptr, white.data(), texture.width * 4);
        texture.silhouetteStale = false;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture.silhouette, &mode);
    if (mode != texture.scaleMode) {
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(texture.silhouette, texture.scaleMode);
    }
    return texture.silhouette;
}

HTEXTURE HGE::Texture_Create(int width, int height)
{
    if (width <= 0 || height <= 0) {
        m_state->error = "Can't create texture of size " + std::to_string(width) + "x" + std::to_string(height);
        return 0;
    }
    return m_state->AddTexture(width, height,
        std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0));
}

HTEXTURE HGE::Texture_Load(const std::string& filename, uint32_t size)
{
    State& s = *m_state;
    void* data = nullptr;
    // Bytes in memory come in the name's own storage.
    auto length = static_cast<uint32_t>(std::min<size_t>(size, filename.size()));
    if (size == 0) {
        data = Resource_Load(filename, &length);
        if (!data)
            return 0;
    }
    const void* bytes = size == 0 ? data : filename.data();
    std::string name = size == 0 ? filename : std::string("from memory");
    SDL_Surface* image = s.DecodeImage(static_cast<const uint8_t*>(bytes), length,
        size == 0 && EndsWithNoCase(filename, ".tga"), name);
    if (data)
        Resource_Free(data);
    if (!image)
        return 0;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    if (!argb) {
        s.SetError(std::string("Can't convert texture: ") + SDL_GetError());
        return 0;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * argb->w], static_cast<const char*>(argb->pixels) + y * argb->pitch,
            static_cast<size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    int width = argb->w;
    int height = argb->h;
    SDL_FreeSurface(argb);
    return s.AddTexture(width, height, std::move(pixels));
}

void HGE::Texture_Free(HTEXTURE texture)
{
    State& s = *m_state;
    auto found = s.textures.find(texture);
    if (found == s.textures.end())
        return;
    SDL_DestroyTexture(found->second.texture);
    if (found->second.silhouette)
        SDL_DestroyTexture(found->second.silhouette);
    s.textures.erase(found);
}

int HGE::Texture_GetWidth(HTEXTURE texture, bool) const
{
    const State::Texture* entry = m_state->FindTexture(texture);
    return entry ? entry->width : 0;
}

int HGE::Texture_GetHeight(HTEXTURE texture, bool) const
{
    const State::Texture* entry = m_state->FindTexture(texture);
    return entry ? entry->height : 0;
}

uint32_t* HGE::Texture_Lock(HTEXTURE texture, bool readOnly, int left, int top, int width, int height)
{
    State::Texture* entry = m_state->FindTexture(texture);
    if (!entry || entry->locked)
        return nullptr;
    if (width == 0 || height == 0) {
        left = 0;
        top = 0;
        width = entry->width;
        height = entry->height;
    }
    SDL_Rect wanted { left, top, width, height };
    SDL_Rect whole { 0, 0, entry->width, entry->height };
    SDL_Rect rect;
    if (left < 0 || top < 0 || !SDL_IntersectRect(&wanted, &whole, &rect) || rect.w != width || rect.h != height) {
        m_state->error = "Can't lock texture: the region lies outside it";
        return nullptr;
    }
    entry->locked = true;
    entry->lockReadOnly = readOnly;
    entry->lockRect = rect;
    return entry->pixels.data() + static_cast<size_t>(top) * entry->width + left;
}

void HGE::Texture_Unlock(HTEXTURE texture)
{
    State::Texture* entry = m_state->FindTexture(texture);
    if (!entry || !entry->locked)
        return;
    entry->locked = false;
    if (entry->lockReadOnly)
        return;
    const SDL_Rect& rect = entry->lockRect;
    SDL_UpdateTexture(entry->texture, &rect, entry->pixels.data() + static_cast<size_t>(rect.y) * entry->width + rect.x,
        entry->width * 4);
    entry->silhouetteStale = true;
    entry->opaqueStale = true;
}
