#pragma once

#include "core/object/BaseCounted.h"
#include "platform/HGE.h"

#include <cstdint>
#include <string>

class VisualNode;

// An engine texture that the program makes at run time and paints pixel by pixel between BeginDraw and EndDraw.
// Coordinates are absolute texture pixels; pixels outside the locked region are never touched.
class DynamicTexture : public Entity {
public:
    // How a new pixel s combines with the pixel d already there.
    enum EPixelMode {
        kPixelReplace = 0,
        kPixelOver = 1,
        kPixelToward = 2,
        kPixelMultiply = 3,
    };

    DynamicTexture(int width, int height);
    // A paintable copy of an image file; the image stays in the texture cache.
    explicit DynamicTexture(const std::string& path);
    DynamicTexture(const DynamicTexture&) = delete;
    DynamicTexture& operator=(const DynamicTexture&) = delete;
    ~DynamicTexture() override;

    bool Create(int width, int height);
    HTEXTURE GetHandle() const { return m_handle; }
    int GetRequestedWidth() const { return m_requestedWidth; }
    int GetRequestedHeight() const { return m_requestedHeight; }
    int GetWidth() const { return m_textureWidth; }
    int GetHeight() const { return m_textureHeight; }
    bool IsLocked() const { return m_locked; }

    // A width or height of 0 reaches to the texture's edge.
    bool BeginDraw(int x, int y, int width, int height);
    bool EndDraw();

    // 0 outside the locked region.
    uint32_t GetPixel(int x, int y) const;
    bool SetPixel(int mode, int x, int y, uint32_t color);
    // A width or height of 0 means the texture's; cut to the locked region.
    void FillRect(int mode, uint32_t color, int x, int y, int width, int height);
    // ORs the colour bits of rgb into every pixel of the locked region (the whole texture when unlocked).
    void OrColor(uint32_t rgb);
    // Copies a rectangle of another texture, each pixel multiplied by color; a width or height of 0 means the
    // source image's. Cut to the source and to the locked region, every pixel staying where it would be uncut.
    bool PutTexture(
        HTEXTURE source, int dstX, int dstY, int width, int height, int srcX, int srcY, int mode, uint32_t color);
    // Paints the node's sprite at its pixel size, anchor at (x, y), ignoring its rotation, scale and display size.
    bool PutTexture(const VisualNode& node, float x, float y);

    static uint32_t CombinePixel(int mode, uint32_t destination, uint32_t source);

private:
    struct Region {
        int x { 0 };
        int y { 0 };
        int width { 0 };
        int height { 0 };
    };

    bool InRegion(int x, int y) const;
    uint32_t& PixelAt(int x, int y) const;
    bool CopyFrom(HTEXTURE source, int dstX, int dstY, int width, int height, int srcX, int srcY,
        const VisualNode* node, int mode, uint32_t color);

    HGE* m_hge { nullptr };
    HTEXTURE m_handle { 0 };
    int m_requestedWidth { 0 };
    int m_requestedHeight { 0 };
    int m_textureWidth { 0 };
    int m_textureHeight { 0 };
    bool m_locked { false };
    Region m_region;
    uint32_t* m_pixels { nullptr };
    int m_regionOffset { 0 };
};
