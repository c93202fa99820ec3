/*
 * Keeps an HGE quad ready to draw: the texture part, colours and flips live in its vertices from
 * call to call, while the vertex positions are worked out anew by each render call. SetFrame and
 * SetTextureRect rewrite the texture coordinates through SetTextureCoordinates, which knows
 * nothing of flips, so both then put the flips back through SetFlip. The sprite holds its own
 * engine reference from construction to destruction, but it does not free the texture.
 */
#include "media/RawSprite.h"

#include "core/util/MathHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

RawSprite::RawSprite(HTEXTURE texture, float x, float y, float width, float height)
    : m_hge(hgeCreate(HGE_VERSION))
    , m_textureX(x)
    , m_textureY(y)
    , m_width(width)
    , m_height(height)
{
    if (texture) {
        // A size of at least 1 keeps the divisions in SetTextureCoordinates away from zero.
        m_textureWidth = static_cast<float>(std::max(m_hge->Texture_GetWidth(texture), 1));
        m_textureHeight = static_cast<float>(std::max(m_hge->Texture_GetHeight(texture), 1));
    }
    m_quad.tex = texture;
    m_quad.blend = BLEND_DEFAULT;
    for (hgeVertex& vertex : m_quad.v) {
        vertex.z = 0.5f;
        vertex.col = 0xFFFFFFFF;
    }
    SetTextureCoordinates(x, y, width, height);
}

// Each copy takes an engine reference of its own, because each destructor releases one.
RawSprite::RawSprite(const RawSprite& other)
    : Object(other)
    , m_hge(hgeCreate(HGE_VERSION))
    , m_quad(other.m_quad)
    , m_textureX(other.m_textureX)
    , m_textureY(other.m_textureY)
    , m_width(other.m_width)
    , m_height(other.m_height)
    , m_textureWidth(other.m_textureWidth)
    , m_textureHeight(other.m_textureHeight)
    , m_hotX(other.m_hotX)
    , m_hotY(other.m_hotY)
    , m_flipX(other.m_flipX)
    , m_flipY(other.m_flipY)
    , m_frameCount(other.m_frameCount)
{
}

RawSprite::~RawSprite()
{
    m_hge->Release();
}

void RawSprite::SetTextureCoordinates(float x, float y, float width, float height)
{
    float u1 = x / m_textureWidth;
    float v1 = y / m_textureHeight;
    float u2 = (x + width) / m_textureWidth;
    float v2 = (y + height) / m_textureHeight;
    m_quad.v[0].tx = u1;
    m_quad.v[0].ty = v1;
    m_quad.v[1].tx = u2;
    m_quad.v[1].ty = v1;
    m_quad.v[2].tx = u2;
    m_quad.v[2].ty = v2;
    m_quad.v[3].tx = u1;
    m_quad.v[3].ty = v2;
}

void RawSprite::SetFrame(int frame)
{
    bool flipX = m_flipX;
    bool flipY = m_flipY;
    int count = m_frameCount > 0 ? m_frameCount : 1;
    int n = frame % count;
    // The remainder of a negative frame is negative in C++: with 4 frames, -1 gives -1 and becomes
    // 3, the last one.
    if (n < 0)
        n += count;
    float x = static_cast<float>(n) * m_width + m_textureX;
    float y = m_textureY;
    // With a 128 wide texture, 32 wide frames and the rectangle at x 64, the first row holds
    // frames 0 and 1. Frame 3 would land at 160, so later is 1 and perRow is 4, which puts it at x
    // 32, one frame height down.
    if (x > m_textureWidth - m_width && m_width >= 1 && m_height > 0) {
        int64_t width = SaturatingInt(m_width);
        int64_t inFirstRow = SaturatingInt(m_textureWidth - m_textureX) / width;
        int64_t later = n - inFirstRow;
        int64_t perRow = std::max<int64_t>(SaturatingInt(m_textureWidth) / width, 1);
        x = static_cast<float>(later % perRow) * m_width;
        y = static_cast<float>(later / perRow + 1) * m_height + m_textureY;
    }
    SetTextureCoordinates(x, y, m_width, m_height);
    // The fresh coordinates are unflipped, so the flags must say so before SetFlip, which swaps
    // only where a flag differs from the request.
    m_flipX = false;
    m_flipY = false;
    SetFlip(flipX, flipY);
}

void RawSprite::SetTexture(HTEXTURE texture)
{
    float width = 1;
    float height = 1;
    if (texture) {
        width = static_cast<float>(std::max(m_hge->Texture_GetWidth(texture), 1));
        height = static_cast<float>(std::max(m_hge->Texture_GetHeight(texture), 1));
    }
    m_quad.tex = texture;
    if (width == m_textureWidth && height == m_textureHeight)
        return;
    for (hgeVertex& vertex : m_quad.v) {
        // Coordinates are fractions of the texture size, so this keeps the same pixels selected:
        // 0.5 of 128 is pixel 64, which is 0.25 of 256. Corners swapped by a flip stay swapped.
        vertex.tx = vertex.tx * m_textureWidth / width;
        vertex.ty = vertex.ty * m_textureHeight / height;
    }
    m_textureWidth = width;
    m_textureHeight = height;
}

void RawSprite::SetTextureRect(float x, float y, float width, float height)
{
    m_textureX = x;
    m_textureY = y;
    m_width = width;
    m_height = height;
    SetTextureCoordinates(x, y, width, height);
    bool flipX = m_flipX;
    bool flipY = m_flipY;
    m_flipX = false;
    m_flipY = false;
    SetFlip(flipX, flipY);
}

void RawSprite::SetColor(uint32_t color, int corner)
{
    if (corner < 0) {
        for (hgeVertex& vertex : m_quad.v)
            vertex.col = color;
    } else if (corner < 4) {
        m_quad.v[corner].col = color;
    }
}

void RawSprite::SetFlip(bool flipX, bool flipY)
{
    auto swapCoordinates = [this](int a, int b) {
        std::swap(m_quad.v[a].tx, m_quad.v[b].tx);
        std::swap(m_quad.v[a].ty, m_quad.v[b].ty);
    };
    if (flipX != m_flipX) {
        swapCoordinates(0, 1);
        swapCoordinates(3, 2);
        m_flipX = !m_flipX;
    }
    if (flipY != m_flipY) {
        swapCoordinates(0, 3);
        swapCoordinates(1, 2);
        m_flipY = !m_flipY;
    }
}

void RawSprite::SetHotSpot(float x, float y)
{
    m_hotX = x;
    m_hotY = y;
}

void RawSprite::RenderEx(float x, float y, float rotation, float hscale, float vscale)
{
    if (vscale == 0)
        vscale = hscale;
    // The hot spot lands on (x, y): a width of 32 with the hot spot at 16 and scale 2 spans -32 to
    // 32 around it, and the rotation turns about it.
    float x1 = -m_hotX * hscale;
    float y1 = -m_hotY * vscale;
    float x2 = (m_width - m_hotX) * hscale;
    float y2 = (m_height - m_hotY) * vscale;
    if (rotation != 0) {
        float c = std::cos(rotation);
        float s = std::sin(rotation);
        m_quad.v[0].x = x1 * c - y1 * s + x;
        m_quad.v[0].y = x1 * s + y1 * c + y;
        m_quad.v[1].x = x2 * c - y1 * s + x;
        m_quad.v[1].y = x2 * s + y1 * c + y;
        m_quad.v[2].x = x2 * c - y2 * s + x;
        m_quad.v[2].y = x2 * s + y2 * c + y;
        m_quad.v[3].x = x1 * c - y2 * s + x;
        m_quad.v[3].y = x1 * s + y2 * c + y;
    } else {
        m_quad.v[0].x = x1 + x;
        m_quad.v[0].y = y1 + y;
        m_quad.v[1].x = x2 + x;
        m_quad.v[1].y = y1 + y;
        m_quad.v[2].x = x2 + x;
        m_quad.v[2].y = y2 + y;
        m_quad.v[3].x = x1 + x;
        m_quad.v[3].y = y2 + y;
    }
    m_hge->Gfx_RenderQuad(&m_quad);
}

void RawSprite::Render4V(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    // The caller's corners are used as they are; hot spot, size and scale play no part.
    m_quad.v[0].x = x0;
    m_quad.v[0].y = y0;
    m_quad.v[1].x = x1;
    m_quad.v[1].y = y1;
    m_quad.v[2].x = x2;
    m_quad.v[2].y = y2;
    m_quad.v[3].x = x3;
    m_quad.v[3].y = y3;
    m_hge->Gfx_RenderQuad(&m_quad);
}
