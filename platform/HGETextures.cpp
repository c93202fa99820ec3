/*
 * Keeps every texture as an ARGB pixel array in memory under an integer handle, and derives up to
 * two renderer textures from it on demand. Creating or loading stores the pixels only; Drawable
 * and Silhouette make and fill the SDL textures when first asked. A lock hands out a pointer into
 * the pixel array. Unlocking after a writable lock sends the locked rectangle on to the drawn
 * texture, if it exists, and marks the silhouette and the opacity answer stale, to be rebuilt at
 * their next use.
 */
#include "platform/HGEState.h"

#include "platform/ImageDecoder.h"

#include <algorithm>
#include <cstring>

HGE::State::Texture* HGE::State::FindTexture(HTEXTURE handle)
{
    auto found = textures.find(handle);
    return found == textures.end() ? nullptr : &found->second;
}

// The pixels must hold width * height values, since later uploads read them with a row pitch of
// width.
HTEXTURE HGE::State::AddTexture(int width, int height, std::vector<uint32_t> pixels)
{
    if (!renderer) {
        SetError("Can't create texture: the engine is not initiated");
        return 0;
    }
    // The SDL texture is made only at the first draw, so an oversized one is turned down here,
    // while the caller can still be told. A limit of 0 counts as no limit, and a failed query
    // skips the check.
    SDL_RendererInfo info {};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && ((info.max_texture_width > 0 && width > info.max_texture_width)
            || (info.max_texture_height > 0 && height > info.max_texture_height))) {
        SetError("Can't create texture: " + std::to_string(width) + "x" + std::to_string(height)
            + " is larger than the renderer takes");
        return 0;
    }
    // Handles count up from 1, which leaves 0 to mean failure.
    HTEXTURE handle = nextTexture++;
    Texture& entry = textures[handle];
    entry.pixels = std::move(pixels);
    entry.width = width;
    entry.height = height;
    return handle;
}

SDL_Texture* HGE::State::Drawable(Texture& texture)
{
    // A refusal is remembered, so a texture the renderer won't make is tried and logged once, not
    // at every draw.
    if (texture.texture || texture.refused)
        return texture.texture;
    texture.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, texture.width,
        texture.height);
    if (!texture.texture) {
        texture.refused = true;
        Log(std::string("Can't create texture: ") + SDL_GetError());
        return nullptr;
    }
    // The pitch is in bytes, four to a pixel: a row of 100 pixels is 400.
    SDL_UpdateTexture(texture.texture, nullptr, texture.pixels.data(), texture.width * 4);
    SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.texture, texture.scaleMode);
    return texture.texture;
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
        // A new SDL texture has no defined contents, so it must be filled below even if the flag
        // was clear.
        texture.silhouetteStale = true;
    }
    if (texture.silhouetteStale) {
        // Alpha is kept and the colour forced to white: 0x80123456 becomes 0x80FFFFFF.
        std::vector<uint32_t> white(texture.pixels.size());
        for (size_t i = 0; i < white.size(); ++i)
            white[i] = (texture.pixels[i] & 0xFF000000u) | 0x00FFFFFFu;
        SDL_UpdateTexture(texture.silhouette, nullptr, white.data(), texture.width * 4);
        texture.silhouetteStale = false;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture.silhouette, &mode);
    if (mode != texture.scaleMode) {
        // SDL may still be batching draws that use this texture; they are sent first so that they
        // keep the old scale mode.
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
    // Widened before multiplying: 50000 x 50000 would overflow an int. Zero pixels are fully
    // transparent.
    return m_state->AddTexture(width, height,
        std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0));
}

// A size of 0 means the string names a resource; otherwise the string itself holds the image
// bytes, and the length is capped at what it really contains.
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
    const auto* bytes = static_cast<const uint8_t*>(size == 0 ? data : filename.data());
    const bool tga = size == 0 && platform::IsTgaName(filename);
    platform::DecodedImage image;
    std::string error;
    const bool decoded = platform::DecodeTexture(bytes, length, tga, size == 0 ? filename : std::string("from memory"),
        image, error);
    if (!decoded)
        s.SetError(error);
    // Released before the failure return, so both outcomes free the resource.
    if (data)
        Resource_Free(data);
    if (!decoded)
        return 0;
    return s.AddTexture(image.width, image.height, std::move(image.pixels));
}

// Unknown handles are ignored. The SDL textures go before the entry, which holds the only pointers
// to them; a pointer from Texture_Lock dies with the entry too.
void HGE::Texture_Free(HTEXTURE texture)
{
    State& s = *m_state;
    auto found = s.textures.find(texture);
    if (found == s.textures.end())
        return;
    if (found->second.texture)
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

// Returns the region's first pixel. Rows are a full texture width apart, not a region width. A
// texture already locked gives null until it is unlocked.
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
    // The region must survive clipping unchanged: in a texture 64 wide, left 60 with width 10
    // clips to 4 and is refused.
    if (left < 0 || top < 0 || !SDL_IntersectRect(&wanted, &whole, &rect) || rect.w != width || rect.h != height) {
        m_state->error = "Can't lock texture: the region lies outside it";
        return nullptr;
    }
    entry->locked = true;
    entry->lockReadOnly = readOnly;
    entry->lockRect = rect;
    // With a width of 64, left 3 and top 2 give offset 2 * 64 + 3 = 131.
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
    // A texture not drawn yet takes the pixels when it is made.
    if (entry->texture) {
        // The full-width pitch makes SDL step over the pixels outside the rectangle.
        SDL_UpdateTexture(entry->texture, &rect, entry->pixels.data() + static_cast<size_t>(rect.y) * entry->width + rect.x,
            entry->width * 4);
    }
    entry->silhouetteStale = true;
    entry->opaqueStale = true;
}
