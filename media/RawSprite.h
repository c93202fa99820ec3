#pragma once

#include "core/object/BaseCounted.h"
#include "platform/HGE.h"

#include <cstdint>

// The textured quad of a visual node: a rectangle of a texture with corner colours, a hot spot, flips and frames.
class RawSprite : public Object {
public:
    RawSprite(HTEXTURE texture, float x, float y, float width, float height);
    RawSprite(const RawSprite& other);
    RawSprite& operator=(const RawSprite&) = delete;
    ~RawSprite() override;

    // Frames run left to right from the texture rectangle, then continue in the rows below from the left edge.
    void SetFrame(int frame);
    int32_t GetFrameCount() const { return m_frameCount; }
    void SetFrameCount(int32_t count) { m_frameCount = count; }

    void SetTexture(HTEXTURE texture);
    HTEXTURE GetTexture() const { return m_quad.tex; }
    void SetTextureRect(float x, float y, float width, float height);
    // Corner 0..3 (top-left, top-right, bottom-right, bottom-left), -1 for all four.
    void SetColor(uint32_t color, int corner = -1);
    uint32_t GetColor(int corner) const { return m_quad.v[corner].col; }
    // The hot spot stays where it is.
    void SetFlip(bool flipX, bool flipY);
    bool GetFlipX() const { return m_flipX; }
    bool GetFlipY() const { return m_flipY; }
    void SetHotSpot(float x, float y);
    void SetBlendMode(int blend) { m_quad.blend = blend; }
    int GetBlendMode() const { return m_quad.blend; }

    // A vertical scale of 0 is the horizontal one.
    void RenderEx(float x, float y, float rotation, float hscale, float vscale);
    // Corners top-left, top-right, bottom-right, bottom-left.
    void Render4V(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

    const hgeQuad& GetQuad() const { return m_quad; }

private:
    void SetTextureCoordinates(float x, float y, float width, float height);

    HGE* m_hge { nullptr };
    hgeQuad m_quad;
    float m_textureX { 0 };
    float m_textureY { 0 };
    float m_width { 0 };
    float m_height { 0 };
    float m_textureWidth { 1 };
    float m_textureHeight { 1 };
    float m_hotX { 0 };
    float m_hotY { 0 };
    bool m_flipX { false };
    bool m_flipY { false };
    int32_t m_frameCount { 1 };
};
