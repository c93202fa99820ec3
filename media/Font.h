#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "media/SceneNode.h"
#include "media/TextureData.h"

#include <array>
#include <cstdint>
#include <string>

// A bitmap font: one texture with the glyphs and the rectangle of each character code in it.
class Font : public Object {
public:
    // A glyph's rectangle in the font texture; its width is also the advance to the next character.
    class Character : public Entity {
    public:
        Character() = default;
        Character(float x, float y, float width, float height);

        float x { 0 };
        float y { 0 };
        float width { 0 };
        float height { 0 };
    };

    static constexpr int kGlyphCount = 256;
    static constexpr uint8_t kFallbackCode = ' ';
    static constexpr int kNoShadow = -1;

    explicit Font(const std::string& path);

    // False, with nothing logged, for an empty path.
    bool Load(const std::string& path);
    void SetTexture(const std::string& path);
    void SetMaterial(int32_t material) { m_material = material; }
    int32_t GetMaterial() const { return m_material; }
    // All four 0 switches them off: glyphs then take the colour they are asked for.
    void SetCornerColors(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) { m_cornerColors = { c0, c1, c2, c3 }; }

    float GetCharWidth(int code) const;
    void GetCharBounds(int code, Vector2& min, Vector2& max) const;
    float GetTextWidth(const std::string& text) const;
    IntrusivePtr<SceneNode> CreateGlyph(int code, uint32_t color, int shadowType, uint32_t shadowColor) const;

    IntrusivePtr<TextureData> GetTexture() const { return m_texture; }
    const Character& GetCharacter(int code) const;

    int32_t fontType { 0 };
    float lineHeight { 0 };

private:
    bool HasCornerColors() const { return m_cornerColors != std::array<uint32_t, 4> {}; }

    std::array<uint32_t, 4> m_cornerColors {};
    std::array<IntrusivePtr<Character>, kGlyphCount> m_glyphs;
    IntrusivePtr<TextureData> m_texture;
    int32_t m_material { BLEND_ALPHABLEND };
};
