/*
 * Lays a run of text out as one scene node per glyph, icon or link, attached to a parent at a
 * moving pen, and puts finished text into a hint box. Each LayoutTextRun call builds a RunLayout,
 * which reads the text byte by byte and lets inline codes change the pen, colours and shadow. The
 * current colour and shadow type are global: a run sets both at its start, codes change them, and
 * they keep their last value afterwards.
 */
#include "gui/TextRun.h"

#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/TextMarkup.h"
#include "media/GameMouse.h"
#include "media/SceneGraph.h"
#include "media/TextObject.h"

#include <cmath>
#include <cstdlib>

uint32_t TextColor = 0xFFFFFFFF;
int32_t TextShadowType = Font::kNoShadow;
std::array<uint32_t, kPaletteSize> TextPalette = { 0xFFFFFF00, 0, 0, 0, 0 };
bool DisabledTextLook = false;
void (*UnresolvedTextCode)(const std::string& code) = nullptr;

namespace {

constexpr float kLayoutDepth = 0.02f;
constexpr float kBoxDepth = 0.01f;
// The box picture's side: stretched over the box.
constexpr float kBoxPictureSide = 8.0f;
constexpr float kMinBoxExtent = 2.0f;
constexpr float kBoxOriginLimit = -1.0f;
// Tabs and advances of any size keep the pen this close to the run, where every position is a plain number.
constexpr float kPenLimit = 1000000.0f;
constexpr size_t kMaxCornerColors = 4;
// At least this many characters follow the "#" of a code.
constexpr size_t kTextRunMinCodeTail = 3;

float ClampPen(double x)
{
    // fmin and fmax pass over a NaN, so without this test it would come out as kPenLimit.
    if (std::isnan(x))
        return 0.0f;
    return static_cast<float>(std::fmax(-kPenLimit, std::fmin(kPenLimit, x)));
}

int32_t CodeInteger(const std::string& text)
{
    return static_cast<int32_t>(ParseCodeNumber(text));
}

class RunLayout {
public:
    // The parent is held as a raw pointer and must outlive the layout. TextPalette is copied, so
    // slots redefined by codes don't reach later runs.
    RunLayout(const IntrusivePtr<Font>& font, SceneNode* parent, uint32_t color, uint32_t shadowColor,
        int32_t shadowType)
        : m_font(font)
        , m_parent(parent)
        , m_runColor(color)
        , m_runShadowColor(shadowColor)
        , m_runShadowType(shadowType)
        , m_palette(TextPalette)
        , m_layer(parent->GetLayer())
    {
        TextColor = color;
        TextShadowType = shadowType;
    }

    ~RunLayout()
    {
        // Corner colours are set on the font object, which other runs may use, so they must not
        // outlast this one.
        if (m_cornersSet)
            m_font->SetCornerColors(0, 0, 0, 0);
    }

    void Lay(const std::string& text, bool codesEnabled)
    {
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            if (c == '\r' || c == '\n') {
                m_pen = Vector2(0, m_pen.y + m_font->lineHeight);
                ++i;
                continue;
            }
            // The tail must hold "{" and two more bytes, so a "#{}" that ends the text is drawn as
            // it stands.
            if (codesEnabled && c == '#' && text.size() - i - 1 >= kTextRunMinCodeTail && text[i + 1] == '{') {
                size_t close = text.find('}', i + 2);
                if (close != std::string::npos) {
                    if (Code(text.substr(i + 2, close - i - 2))) {
                        i = close + 1;
                        continue;
                    }
                    // The hook gets the code with its brackets. Then only the "#" is drawn and
                    // reading goes on at "{", so the rest is spelled out too, and a code nested in
                    // it can still take effect.
                    if (UnresolvedTextCode)
                        UnresolvedTextCode(text.substr(i, close - i + 1));
                }
            }
            Glyph(c);
            ++i;
        }
    }

private:
    // False when the code is to be drawn as text.
    bool Code(const std::string& body)
    {
        switch (body.empty() ? '\0' : body[0]) {
        case '!':
            Color(body.substr(1));
            return true;
        case '~':
            TextShadowType = body.size() == 1 ? m_runShadowType : CodeInteger(body.substr(1));
            return true;
        case '^':
            // "#{^^0.5}" is a share of the screen, 512 at a width of 1024, while "#{^100}" puts
            // the pen at 100.
            if (body.size() > 1 && body[1] == '^')
                m_pen.x = ClampPen(std::floor(std::strtod(body.c_str() + 2, nullptr) * ScreenWidth));
            else
                m_pen.x = ClampPen(CodeInteger(body.substr(1)));
            return true;
        case '<':
        case '*':
            // A relative move, negative to go back: the -20 of "#{<-20}" parses as 0xFFFFFFEC, and
            // CodeInteger makes it -20 again.
            m_pen.x = ClampPen(static_cast<double>(m_pen.x) + CodeInteger(body.substr(1)));
            return true;
        case ':':
            return Link(body);
        default:
            return Icon(body);
        }
    }

    void Color(const std::string& spec)
    {
        if (spec.empty()) {
            TextColor = m_runColor;
            m_font->SetCornerColors(0, 0, 0, 0);
            return;
        }
        std::string colors = spec;
        int32_t slot = 0;
        size_t equals = spec.find('=');
        if (equals != std::string::npos) {
            colors = spec.substr(0, equals);
            // "#{!0xFF00FF00=2}" stores the colour in slot 2 without drawing in it; "#{!2}" later
            // selects it. With anything but 1 to 5 after the "=", slot stays 0 and the colour is
            // applied at once.
            if (equals + 1 < spec.size() && spec[equals + 1] >= '1' && spec[equals + 1] <= '5')
                slot = spec[equals + 1] - '0';
        }
        std::array<uint32_t, kMaxCornerColors> values {};
        size_t count = 0;
        size_t start = 0;
        while (count < kMaxCornerColors) {
            size_t bang = colors.find('!', start);
            // For the last part bang is npos, and npos - start still reaches the end of the
            // string.
            values[count++] = ParseCodeNumber(colors.substr(start, bang - start));
            if (bang == std::string::npos)
                break;
            start = bang + 1;
        }
        if (slot != 0) {
            m_palette[slot - 1] = values[0];
        } else if (count == 1) {
            uint32_t value = values[0];
            TextColor = value >= 1 && value <= kPaletteSize ? m_palette[value - 1] : value;
        } else {
            // With two or three parts the remaining corners are passed as 0. TextColor stays as it
            // was.
            m_font->SetCornerColors(values[0], values[1], values[2], values[3]);
            m_cornersSet = true;
        }
    }

    bool Link(const std::string& body)
    {
        uint32_t shadow = TextShadowType == Font::kNoShadow ? 0 : m_runShadowColor;
        // A handler may lay out text of its own, which moves the shared colour and shadow type.
        uint32_t color = TextColor;
        int32_t shadowType = TextShadowType;
        IntrusivePtr<TextObject> link = LinkManager::Instance()->GetLink(TextRun(body, m_font, color, shadow));
        TextColor = color;
        TextShadowType = shadowType;
        IntrusivePtr<SceneNode> node = link ? link->CloneNode() : nullptr;
        if (!node)
            return false;
        // This puts the left edge of the link's bounds at the pen: for -3 to 47 the offset is 3
        // and the advance 50.
        Place(node, Vector2(-link->min.x, m_font->lineHeight / 2), link->max.x - link->min.x);
        return true;
    }

    bool Icon(const std::string& spec)
    {
        IconManager* icons = IconManager::Instance();
        if (!icons->FindIcon(spec))
            return false;
        IntrusivePtr<SceneNode> node = icons->CreateIconNode(
            spec, TextColor, m_font->lineHeight, TextShadowType, m_runShadowColor, !DisabledTextLook);
        if (!node)
            return false;
        const SpriteGeometry& g = node->GetGeometry();
        // The offset is the anchor at displayed size, so the left edge meets the pen: a width of
        // 64 shown at 32 gives the ratio 0.5, and an anchor of 32 becomes 16.
        Place(node, Vector2(g.anchorX * WidthRatio(g), m_font->lineHeight / 2), g.displayWidth);
        return true;
    }

    void Glyph(char c)
    {
        IntrusivePtr<SceneNode> node = m_font->CreateGlyph(static_cast<uint8_t>(c), TextColor, TextShadowType,
            m_runShadowColor);
        const SpriteGeometry& g = node->GetGeometry();
        // A new glyph and its shadow share one layer: only a different one needs the walk down the subtree.
        Place(node, Vector2(g.anchorX * WidthRatio(g), g.anchorY), g.displayWidth, node->GetLayer() != m_layer);
    }

    static float WidthRatio(const SpriteGeometry& g) { return g.width != 0 ? g.displayWidth / g.width : 1.0f; }

    void Place(const IntrusivePtr<SceneNode>& node, const Vector2& offset, float advance, bool setLayer = true)
    {
        node->SetPosition(m_pen.x + offset.x, m_pen.y + offset.y, node->GetPosition().z - kLayoutDepth);
        if (setLayer)
            node->SetLayer(m_layer, true);
        m_parent->Attach(node);
        node->SetVivid(true);
        m_pen.x = ClampPen(static_cast<double>(m_pen.x) + advance);
    }

    IntrusivePtr<Font> m_font;
    SceneNode* m_parent;
    uint32_t m_runColor;
    uint32_t m_runShadowColor;
    int32_t m_runShadowType;
    std::array<uint32_t, kPaletteSize> m_palette;
    int32_t m_layer;
    Vector2 m_pen;
    bool m_cornersSet { false };
};

}

TextRun::TextRun(const std::string& newText, const IntrusivePtr<Font>& newFont, uint32_t newColor,
    uint32_t newShadowColor)
    : text(newText)
    , font(newFont)
    , color(newColor)
    , shadowColor(newShadowColor)
{
}

bool LayoutTextRun(const IntrusivePtr<Font>& font, const std::string& text, SceneNode* parent, uint32_t color,
    uint32_t shadowColor, int32_t shadowType, bool codesEnabled)
{
    IntrusivePtr<Font> runFont = font ? font : LanguageResources::Instance()->GetFont(0);
    // Checked before RunLayout is built, so a failed call leaves the shared colour and shadow type
    // alone.
    if (!runFont || !parent)
        return false;
    RunLayout layout(runFont, parent, color, shadowColor, shadowType);
    layout.Lay(text, codesEnabled);
    return true;
}

// Returns the text node itself or a new parent above it, so callers must go on with the result.
// size receives the content's extent without the padding.
IntrusivePtr<SceneNode> CreateBoxedTextNode(
    const IntrusivePtr<SceneNode>& text, Vector2& size, const IntrusivePtr<SceneNode>& extra, const char* boxPicture)
{
    // A baked text block is drawn by the node itself.
    Vector2 min;
    Vector2 max;
    text->GetBounds(min, max, true, true);
    if (extra) {
        Vector2 extraMin;
        Vector2 extraMax;
        extra->GetBounds(extraMin, extraMax, true, true);
        // Half the padding separates text and extra: with the text ending at 100, a padding of 8
        // and extraMin.x = -16, x is 100 + 4 + 16 = 120. Inverted bounds count as ending at 0.
        float x = (min.x <= max.x ? max.x : 0) + HintPadding.x / 2 - extraMin.x;
        float y = (min.y + max.y) / 2 - (extraMin.y + extraMax.y) / 2;
        extra->SetPosition(x, y, extra->GetPosition().z);
        text->Attach(extra);
        // The bounds are taken again so that size and the box include the extra node.
        text->GetBounds(min, max, true, true);
    }
    size = max - min;
    if (size.x <= kMinBoxExtent || size.y <= kMinBoxExtent)
        return text;

    auto box = MakeCounted<SceneNode>();
    box->SetTextureFile(boxPicture);
    SpriteGeometry g;
    // The box is centred on the content, so half the padding shows on each side: a content width
    // of 100 with padding 8 gives 108.
    g.Init(kBoxPictureSide, kBoxPictureSide, size.x + HintPadding.x, size.y + HintPadding.y);
    box->SetGeometry(g);
    box->SetPosition((min.x + max.x) / 2, (min.y + max.y) / 2, kBoxDepth);
    box->SetLayer(text->GetLayer(), true);
    text->Attach(box);
    if (min.x >= kBoxOriginLimit && min.y >= kBoxOriginLimit)
        return text;
    auto shifted = MakeCounted<SceneNode>();
    shifted->SetLayer(text->GetLayer(), false);
    // This brings the box's top left corner to the new parent's origin: with min.x = -50 and
    // padding 8, x is 4 + 50 = 54, which cancels the box edge at -54.
    text->SetPosition(HintPadding.x / 2 - min.x, HintPadding.y / 2 - min.y, text->GetPosition().z);
    shifted->Attach(text);
    return shifted;
}
