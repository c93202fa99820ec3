/*
 * Keeps a texture whose pixels the program can change, and blends colours, other textures or scene
 * nodes into it. Drawing runs between BeginDraw, which locks a region, and EndDraw, which unlocks
 * it; the pixel methods share that region and its pointer. Fills and copies are first clipped to
 * the region, then go pixel by pixel through CombinePixel. Copies also lock the source for reading
 * and tint each of its pixels before blending. Coordinates are those of the whole texture, not of
 * the region.
 */
#include "media/DynamicTexture.h"

#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "media/SceneGraph.h"
#include "media/VisualNode.h"

#include <algorithm>

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kColorBits = 0x00FFFFFF;
constexpr int64_t kChannelMax = 255;

uint32_t Channel(uint32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}

// A run of source pixels [source, source + length) laid from target on, one step at a time (backwards when flipped).
struct Span {
    int source { 0 };
    int target { 0 };
    int length { 0 };
    int step { 1 };
};

// The run of `length` source pixels from `source`, placed at `target` (mirrored when flipped), cut to the source's
// [0, sourceSize) and to the target range [low, high); what stays keeps its uncut place.
Span ClipSpan(int64_t target, int64_t source, int64_t length, int64_t sourceSize, int64_t low, int64_t high, bool flip)
{
    // 64-bit arithmetic keeps sums of int coordinates from overflowing. Unflipped example: 20
    // pixels from source 0 placed at -5 in the range 0 to 64 give first 5 and last 20, so 15
    // pixels are laid from target 0.
    int64_t first = std::max<int64_t>(source, 0);
    int64_t last = std::min(source + length, sourceSize);
    if (flip) {
        // When mirrored, the range's high end cuts the start of the source run. Ten pixels from
        // source 0 placed at 60 with high 64 give first 6 and last 10; pixel 6 lands at 63 and
        // pixel 9 at 60.
        first = std::max(first, source + length + target - high);
        last = std::min(last, source + length + target - low);
    } else {
        first = std::max(first, source + low - target);
        last = std::min(last, source + high - target);
    }
    Span span;
    // Nothing is left: the default length of 0 tells callers to draw nothing.
    if (last <= first)
        return span;
    span.source = static_cast<int>(first);
    span.length = static_cast<int>(last - first);
    span.target = static_cast<int>(flip ? target + length - 1 - (first - source) : target + (first - source));
    span.step = flip ? -1 : 1;
    return span;
}

// Moves a channel by sourceAlpha / 255 of the distance to the source. The difference can be
// negative, hence the signed type: from 200 toward 100 at alpha 128 gives 200 - 50 = 150.
uint32_t Toward(uint32_t destination, uint32_t source, uint32_t sourceAlpha)
{
    int64_t d = destination;
    int64_t value = d + (static_cast<int64_t>(source) - d) * sourceAlpha / kChannelMax;
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, kChannelMax));
}

}

DynamicTexture::DynamicTexture(int width, int height)
    : m_hge(hgeCreate(HGE_VERSION))
{
    Create(width, height);
}

DynamicTexture::DynamicTexture(const std::string& path)
    : m_hge(hgeCreate(HGE_VERSION))
{
    // The image comes from the texture cache and is not freed here; this object owns just the copy
    // made below.
    HTEXTURE image = SceneGraph::Instance()->GetTextureCache()->GetTexture(MakeResourcePath(path));
    if (!image) {
        LogLine(LogLevelError) << "Failed to open texture \"" << path << "\" in DynamicTexture constructor";
        return;
    }
    Create(m_hge->Texture_GetWidth(image, true), m_hge->Texture_GetHeight(image, true));
    if (!BeginDraw(0, 0, 0, 0))
        return;
    // Zero sizes take the whole image, and the opaque white tint leaves its pixels unchanged.
    PutTexture(image, 0, 0, 0, 0, 0, 0, kPixelReplace, kOpaqueWhite);
    EndDraw();
}

DynamicTexture::~DynamicTexture()
{
    if (m_handle)
        m_hge->Texture_Free(m_handle);
    // Comes last, as freeing the texture still needs the engine interface.
    m_hge->Release();
}

bool DynamicTexture::Create(int width, int height)
{
    // Made again: the old texture would otherwise be lost to the engine.
    if (m_handle) {
        m_hge->Texture_Free(m_handle);
        // A lock and its pixel pointer belonged to the freed texture, so drawing must begin again.
        m_locked = false;
        m_pixels = nullptr;
    }
    m_handle = m_hge->Texture_Create(width, height);
    if (!m_handle)
        LogLine(LogLevelError) << "Failed to create dynamic texture of size " << width << ":" << height;
    m_requestedWidth = width;
    m_requestedHeight = height;
    // The engine may make a texture larger than requested. Locking and row addressing need this
    // real size.
    m_textureWidth = m_hge->Texture_GetWidth(m_handle, false);
    m_textureHeight = m_hge->Texture_GetHeight(m_handle, false);
    return m_handle != 0;
}

bool DynamicTexture::BeginDraw(int x, int y, int width, int height)
{
    // Zero means the rest of the texture from x, not its full width; the height works likewise
    // from y.
    if (width == 0)
        width = m_textureWidth - x;
    if (height == 0)
        height = m_textureHeight - y;
    uint32_t* pixels = nullptr;
    if (width > 0 && height > 0)
        pixels = m_hge->Texture_Lock(m_handle, false, x, y, width, height);
    if (!pixels) {
        LogLine(LogLevelError) << "Error locking DynamicTexture region (" << x << ", " << y << ", " << width << ", "
                               << height << ")";
        return false;
    }
    m_region = Region { x, y, width, height };
    m_pixels = pixels;
    // The lock's pointer stands at the region's first pixel while rows stay a full texture width
    // apart. This offset lets PixelAt take whole-texture coordinates.
    m_regionOffset = m_textureWidth * y + x;
    m_locked = true;
    return true;
}

bool DynamicTexture::EndDraw()
{
    if (!m_locked) {
        LogLine(LogLevelError) << "You must call DynamicTexture::BeginDraw before DynamicTexture::EndDraw.";
        return false;
    }
    m_hge->Texture_Unlock(m_handle);
    m_locked = false;
    // The pointer is no longer valid once the texture is unlocked.
    m_pixels = nullptr;
    return true;
}

bool DynamicTexture::InRegion(int x, int y) const
{
    // False without a lock too, so the checked pixel methods never touch a null pointer.
    return m_locked && x >= m_region.x && y >= m_region.y && x - m_region.x < m_region.width
        && y - m_region.y < m_region.height;
}

uint32_t& DynamicTexture::PixelAt(int x, int y) const
{
    // No check here: callers test InRegion or clip first. With width 256 and a region at (10, 4)
    // the offset is 1034, so pixel (12, 5) has index 1280 - 1034 + 12 = 258, one row and two
    // pixels in.
    return m_pixels[m_textureWidth * y - m_regionOffset + x];
}

uint32_t DynamicTexture::GetPixel(int x, int y) const
{
    if (!InRegion(x, y)) {
        LogLine(LogLevelError) << "DynamicTexture::GetPixel - pixel (" << x << ", " << y
                               << ") is outside the locked region";
        return 0;
    }
    return PixelAt(x, y);
}

bool DynamicTexture::SetPixel(int mode, int x, int y, uint32_t color)
{
    if (!InRegion(x, y)) {
        LogLine(LogLevelError) << "DynamicTexture::SetPixel - pixel (" << x << ", " << y
                               << ") is outside the locked region";
        return false;
    }
    uint32_t& pixel = PixelAt(x, y);
    pixel = CombinePixel(mode, pixel, color);
    return true;
}

uint32_t DynamicTexture::CombinePixel(int mode, uint32_t destination, uint32_t source)
{
    uint32_t dA = destination >> 24;
    uint32_t sA = source >> 24;
    switch (mode) {
    case kPixelOver: {
        // Besides being the right result over an empty pixel, this keeps alpha, the divisor below,
        // from being zero.
        if (dA == 0)
            return source;
        uint32_t alpha = (255 - sA) * dA / 255 + sA;
        uint32_t result = alpha << 24;
        for (int shift : { 0, 8, 16 }) {
            // Each colour is weighted by its alpha and divided by the combined one. For a channel
            // of 200 at alpha 255 under 100 at alpha 128, alpha is 255 and the channel (25400 +
            // 12800) / 255 = 149.
            uint32_t c = ((255 - sA) * Channel(destination, shift) * dA / 255 + Channel(source, shift) * sA) / alpha;
            result |= std::min<uint32_t>(c, 255) << shift;
        }
        return result;
    }
    case kPixelToward: {
        if (dA == 0)
            return source;
        // Alpha moves toward the source's as well: 255 under 128 becomes 192, where kPixelOver
        // would keep 255.
        uint32_t result = Toward(dA, sA, sA) << 24;
        for (int shift : { 0, 8, 16 })
            result |= Toward(Channel(destination, shift), Channel(source, shift), sA) << shift;
        return result;
    }
    case kPixelMultiply: {
        uint32_t result = (dA * sA / 255) << 24;
        for (int shift : { 0, 8, 16 })
            result |= (Channel(destination, shift) * Channel(source, shift) / 255) << shift;
        return result;
    }
    default:
        // Modes without a case above replace the destination, alpha included.
        return source;
    }
}

void DynamicTexture::FillRect(int mode, uint32_t color, int x, int y, int width, int height)
{
    if (!m_locked) {
        LogLine(LogLevelError) << "DynamicTexture::FillRect - you must call BeginDraw first";
        return;
    }
    // Zero stands for the full texture width whatever x is; the clipping below cuts the excess.
    if (width == 0)
        width = m_textureWidth;
    if (height == 0)
        height = m_textureHeight;
    Span columns = ClipSpan(x, 0, width, width, m_region.x, int64_t { m_region.x } + m_region.width, false);
    Span rows = ClipSpan(y, 0, height, height, m_region.y, int64_t { m_region.y } + m_region.height, false);
    for (int i = 0; i < columns.length; ++i) {
        for (int j = 0; j < rows.length; ++j) {
            uint32_t& pixel = PixelAt(columns.target + i, rows.target + j);
            pixel = CombinePixel(mode, pixel, color);
        }
    }
}

void DynamicTexture::OrColor(uint32_t rgb)
{
    // A lock made by the caller is used as it is, limited to its region, and left open. Without
    // one the whole texture is locked and unlocked here.
    bool lockedHere = !m_locked;
    if (lockedHere && !BeginDraw(0, 0, 0, 0))
        return;
    for (int x = m_region.x; x < m_region.x + m_region.width; ++x) {
        for (int y = m_region.y; y < m_region.y + m_region.height; ++y)
            PixelAt(x, y) |= rgb & kColorBits;
    }
    if (lockedHere)
        EndDraw();
}

bool DynamicTexture::PutTexture(
    HTEXTURE source, int dstX, int dstY, int width, int height, int srcX, int srcY, int mode, uint32_t color)
{
    return CopyFrom(source, dstX, dstY, width, height, srcX, srcY, nullptr, mode, color);
}

bool DynamicTexture::PutTexture(const VisualNode& node, float x, float y)
{
    const SpriteGeometry& g = node.GetGeometry();
    // The anchor is the point placed at x, so subtracting it gives the left edge; the cast drops
    // the fraction toward zero.
    auto dstX = static_cast<int>(x - g.anchorX);
    auto dstY = static_cast<int>(y - g.anchorY);
    auto width = static_cast<int>(g.width);
    auto height = static_cast<int>(g.height);
    IntrusivePtr<TextureData> texture = node.GetTexture();
    if (texture && !texture->IsEmpty()) {
        HTEXTURE handle = texture->GetHandle();
        if (!handle) {
            const std::string name = texture->GetName();
            LogLine(LogLevelError) << "DynamicTexture::PutTexture - failed to get texture handle" << (name.empty() ? "" : " of ")
                                   << name;
            return false;
        }
        return CopyFrom(handle, dstX, dstY, width, height, static_cast<int>(g.textureX), static_cast<int>(g.textureY), &node,
            kPixelOver, kOpaqueWhite);
    }
    // Must come before FillRect, which would take a zero size as the whole texture.
    if (width == 0 || height == 0)
        return true;
    if (!m_locked) {
        LogLine(LogLevelError) << "DynamicTexture::PutTexture - you must call BeginDraw first";
        return false;
    }
    // A node without a texture becomes a flat fill, with the colour and effective alpha of its
    // corner 0.
    uint32_t color = (static_cast<uint32_t>(node.GetEffectiveAlpha(0)) << 24) | (g.colors[0] & kColorBits);
    FillRect(kPixelOver, color, dstX, dstY, width, height);
    return true;
}

bool DynamicTexture::CopyFrom(HTEXTURE source, int dstX, int dstY, int width, int height, int srcX, int srcY,
    const VisualNode* node, int mode, uint32_t color)
{
    if (!source) {
        LogLine(LogLevelError) << "DynamicTexture::PutTexture - failed to get texture handle";
        return false;
    }
    if (!m_locked) {
        LogLine(LogLevelError) << "DynamicTexture::PutTexture - you must call BeginDraw first";
        return false;
    }
    // The original image size is preferred, as the real texture may be padded; the real size
    // serves when no original size is known.
    int sourceWidth = m_hge->Texture_GetWidth(source, true);
    int sourceHeight = m_hge->Texture_GetHeight(source, true);
    if (sourceWidth == 0)
        sourceWidth = m_hge->Texture_GetWidth(source, false);
    if (sourceHeight == 0)
        sourceHeight = m_hge->Texture_GetHeight(source, false);
    if (width == 0)
        width = sourceWidth;
    if (height == 0)
        height = sourceHeight;
    bool flipX = node && node->GetGeometry().flipHorizontal;
    bool flipY = node && node->GetGeometry().flipVertical;
    Span columns = ClipSpan(dstX, srcX, width, sourceWidth, m_region.x, int64_t { m_region.x } + m_region.width, flipX);
    Span rows = ClipSpan(dstY, srcY, height, sourceHeight, m_region.y, int64_t { m_region.y } + m_region.height, flipY);
    // A copy clipped away completely counts as done, and the source is never locked.
    if (columns.length == 0 || rows.length == 0)
        return true;

    // Locks just the clipped part, read-only, so index 0 below is the pixel at columns.source,
    // rows.source.
    const uint32_t* pixels
        = m_hge->Texture_Lock(source, true, columns.source, rows.source, columns.length, rows.length);
    if (!pixels) {
        LogLine(LogLevelError) << "DynamicTexture::PutTexture - failed to lock source texture";
        return false;
    }
    // Locked rows are a full real texture width apart, not the width of the clipped part.
    int pitch = m_hge->Texture_GetWidth(source, false);
    for (int i = 0; i < columns.length; ++i) {
        for (int j = 0; j < rows.length; ++j) {
            uint32_t tint = color;
            if (node) {
                // Measured over the uncut width, so clipping does not shift the node's colour
                // gradient.
                float u = static_cast<float>(columns.source + i - srcX) / static_cast<float>(width);
                float v = static_cast<float>(rows.source + j - srcY) / static_cast<float>(height);
                tint = node->ColorAt(u, v);
            }
            uint32_t p = CombinePixel(kPixelMultiply, pixels[j * pitch + i], tint);
            // With a step of -1 the target runs backwards while the source runs forwards, which
            // mirrors the image.
            uint32_t& target = PixelAt(columns.target + i * columns.step, rows.target + j * rows.step);
            target = CombinePixel(mode, target, p);
        }
    }
    m_hge->Texture_Unlock(source);
    return true;
}
