/*
 * Reads a bitmap font from an XML document and turns character codes into scene nodes. Loading
 * fills a table of glyph rectangles; the measuring methods and CreateGlyph both go through
 * GetCharacter, so they agree on what stands in for a missing code. Texture, material and corner
 * colours are read when a glyph is made, so set them before that.
 */
#include "media/Font.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "media/ShadowPlacement.h"
#include "media/XmlDocumentCache.h"

namespace {

constexpr float kShadowDepth = 0.01f;

float ChildNumber(const XMLElement& element, const char* name)
{
    IntrusivePtr<XMLElement> child = element.FindChild(name);
    return child ? ParseFloat(child->text) : 0.0f;
}

}

Font::Character::Character(float newX, float newY, float newWidth, float newHeight)
    : x(newX)
    , y(newY)
    , width(newWidth)
    , height(newHeight)
{
}

Font::Font(const std::string& path)
{
    Load(path);
    m_cornerColors = {};
}

bool Font::Load(const std::string& path)
{
    // Whoever found no file name says where it was missing.
    if (path.empty())
        return false;
    IntrusivePtr<XMLElement> document = XmlDocumentCache::Instance()->LoadXml(path, false);
    if (!document) {
        LogLine(LogLevelError) << "Unable load font from file: " << path;
        return false;
    }
    for (const XMLElement::Child& child : document->children) {
        const std::string& name = child.first;
        const XMLElement& element = *child.second;
        if (name == "texture" || name == "texturestage") {
            SetTexture(element.text);
        } else if (name == "material") {
            m_material = StringToInt(element.text);
        } else if (name == "fonttype") {
            fontType = StringToInt(element.text);
        } else if (name == "character") {
            IntrusivePtr<XMLElement> idElement = element.FindChild("id");
            // A character without an id lands in slot 0; ids outside 0 to 255 are skipped, as they
            // would overrun m_glyphs.
            int32_t id = idElement ? StringToInt(idElement->text) : 0;
            if (id < 0 || id >= kGlyphCount)
                continue;
            auto character = MakeCounted<Character>(ChildNumber(element, "x"), ChildNumber(element, "y"),
                ChildNumber(element, "width"), ChildNumber(element, "height"));
            m_glyphs[id] = character;
            // The last accepted character in the document decides the line height, whatever the
            // others measure.
            lineHeight = character->height;
        }
    }
    return true;
}

void Font::SetTexture(const std::string& path)
{
    m_texture = MakeCounted<TextureData>(path);
}

const Font::Character& Font::GetCharacter(int code) const
{
    // Without a space to fall back on, a missing character is an empty glyph.
    static const Character kEmpty;
    // The cast keeps the low byte, so no code can index outside the 256 slots: -1 reads slot 255
    // and 300 reads slot 44.
    const IntrusivePtr<Character>& glyph = m_glyphs[static_cast<uint8_t>(code)];
    if (glyph)
        return *glyph;
    const IntrusivePtr<Character>& fallback = m_glyphs[kFallbackCode];
    return fallback ? *fallback : kEmpty;
}

float Font::GetCharWidth(int code) const
{
    return GetCharacter(code).width;
}

void Font::GetCharBounds(int code, Vector2& min, Vector2& max) const
{
    const Character& glyph = GetCharacter(code);
    // The box is centred on the origin: a 10 by 20 glyph spans (-5, -10) to (5, 10).
    min = Vector2(-glyph.width / 2, -glyph.height / 2);
    max = Vector2(glyph.width / 2, glyph.height / 2);
}

float Font::GetTextWidth(const std::string& text) const
{
    // Widths simply add up; a line break is no special case and counts as its glyph's width or the
    // fallback's.
    float width = 0;
    for (char c : text)
        width += GetCharWidth(static_cast<uint8_t>(c));
    return width;
}

IntrusivePtr<SceneNode> Font::CreateGlyph(int code, uint32_t color, int shadowType, uint32_t shadowColor) const
{
    const Character& glyph = GetCharacter(code);
    SpriteGeometry g;
    g.Init(glyph.width, glyph.height, -1, -1);
    g.SetColor(color);
    g.textureX = glyph.x;
    g.textureY = glyph.y;
    // Corner colours replace the requested colour as a whole; they are not mixed with it.
    if (HasCornerColors())
        g.colors = m_cornerColors;

    auto node = MakeCounted<SceneNode>();
    node->SetGeometry(g);
    node->SetTexture(m_texture, false);
    node->SetBlendMode(m_material, false);
    if (shadowType == kNoShadow)
        return node;

    // The shadow starts as a copy of the finished glyph, texture and blend mode included, and then
    // gets its own colour and place.
    auto shadow = MakeCounted<SceneNode>(*node);
    g.SetColor(shadowColor);
    shadow->SetGeometry(g);
    PlaceShadow(*shadow, shadowType, kShadowDepth);
    if (shadowType == kShadowOutline)
        shadow->SetSizeScale(Vector2(kOutlineScale, kOutlineScale));
    shadow->SetVivid(true);
    node->Attach(shadow);
    return node;
}
