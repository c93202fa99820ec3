#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "gui/TextRun.h"
#include "media/Font.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

// When set, every finished block is baked into one texture.
extern bool BakeTextBlocks;

// Lays a multi-line marked-up text out under the target, one paragraph node per line, with the paragraph codes
// applied; false (and nothing built) for an empty text.
bool BuildTextBlock(const std::string& text, const IntrusivePtr<SceneNode>& target, int32_t font, uint32_t color,
    int32_t shadowType, uint32_t shadowColor);

// The size of the text laid out as one run.
Vector2 MeasureText(const IntrusivePtr<Font>& font, const std::string& text);

// The text broken into lines narrower than the width (words wider than it stand alone); a width of 1 or less breaks
// only at line feeds. A maximum word length other than 0 cuts longer words.
std::string WordWrap(const std::string& text, float width, const IntrusivePtr<Font>& font, size_t maxWordLength,
    std::vector<std::string>* lines, std::vector<std::string>* tokens);

// A hint node: the block in font 0, white, in an opaque box of the picture given with the extra node beside the text.
IntrusivePtr<SceneNode> CreateTextNode(const std::string& text, Vector2& boxSize,
    const IntrusivePtr<SceneNode>& extra = nullptr, const char* boxPicture = kHintBoxPicture);
