#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "media/Font.h"
#include "media/SceneNode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

inline constexpr int32_t kPaletteSize = 5;

// The colour and shadow type where the next run starts, and the palette each run copies; shared by every run.
extern uint32_t TextColor;
extern int32_t TextShadowType;
extern std::array<uint32_t, kPaletteSize> TextPalette;
// On while a disabled component's caption is laid out: icons take their disabled look.
extern bool DisabledTextLook;
// Told of each "#{...}" code that text is drawn with as plain characters, since no icon or link answers it; none
// by default. The screen pictures install one to catch texts that name icons the client lacks.
extern void (*UnresolvedTextCode)(const std::string& code);

// A piece of text with the style it is drawn in; link handlers get one per link.
struct TextRun {
    TextRun() = default;
    TextRun(const std::string& text, const IntrusivePtr<Font>& font, uint32_t color, uint32_t shadowColor);

    bool operator<(const TextRun& other) const
    {
        if (font != other.font)
            return std::less<const Font*>()(font.Get(), other.font.Get());
        return std::tie(text, color, shadowColor) < std::tie(other.text, other.color, other.shadowColor);
    }

    std::string text;
    IntrusivePtr<Font> font;
    uint32_t color { 0xFFFFFFFF };
    uint32_t shadowColor { 0 };
};

// Lays the marked-up text out under the parent as glyph, icon and link nodes, from a pen at the parent's origin.
// Without a font, font 0 of the current language is used; false when there is none.
bool LayoutTextRun(const IntrusivePtr<Font>& font, const std::string& text, SceneNode* parent, uint32_t color,
    uint32_t shadowColor, int32_t shadowType, bool codesEnabled);

// The picture a hint's box is drawn with: what tells a hint on the screen. A callout, which points at a place rather
// than standing by the pointer, has a picture of its own.
inline constexpr const char* kHintBoxPicture = "/-gui/art/hint_box.png";
inline constexpr const char* kCalloutBoxPicture = "/-gui/art/callout_box.png";

// Puts an opaque box behind the text node (and the extra node beside the text, when given), so that nothing under a
// hint shows through it, and reports the box's content size; the node to show, which starts at the origin.
IntrusivePtr<SceneNode> CreateBoxedTextNode(const IntrusivePtr<SceneNode>& text, Vector2& size,
    const IntrusivePtr<SceneNode>& extra = nullptr, const char* boxPicture = kHintBoxPicture);
