/*
 * Turns marked-up text into scene nodes and breaks long text into lines that fit a width.
 * BuildTextBlock works in two passes: it lays each line out as a text run and takes its bounds,
 * then, with the block's width known, places the paragraphs from the top down. WordWrap cuts the
 * text into tokens and adds them to a line while it stays narrower than the width. Both rely on
 * LayoutTextRun, which changes the shared text colour and shadow type.
 */
#include "gui/TextBlock.h"

#include "core/util/xml/TextHelpers.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "gui/TextRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool BakeTextBlocks = false;

namespace {

constexpr float kParagraphDepth = -0.02f;
constexpr float kTextBlockBackgroundDepth = -0.01f;
constexpr float kNoMinimum = 9999999.0f;
constexpr float kBlockMargin = 2.0f;
// Any offset keeps the block within plain pixel numbers.
constexpr float kMaxOffset = 1000000.0f;
constexpr uint32_t kAlphaMask = 0xFF000000;
constexpr int32_t kTextBlockAlignCentre = 0;
constexpr int32_t kAlignLeft = 1;
constexpr int32_t kAlignRight = 2;
constexpr size_t kMinCodeLength = 4;
constexpr size_t kTextBlockMinCodeTail = 3;
constexpr const char* kEllipsis = "...";
constexpr const char* kTrailingChars = ".,:;!?\"')-=";
constexpr const char* kOpeningChars = "\"'(";

struct Paragraph {
    std::string text;
    int32_t align { kAlignLeft };
    int32_t font { 0 };
    uint32_t background { 0 };
    bool sameLine { false };
    float offset { 0 };
    IntrusivePtr<SceneNode> node;
    Vector2 min;
    Vector2 max;
};

// A code acts on the whole paragraph wherever it stands in the line, and a later one of the same
// kind overrides it. Empty and unknown codes change nothing.
void ApplyParagraphCode(const std::string& body, Paragraph& paragraph)
{
    if (body.empty())
        return;
    std::string number = body.substr(1);
    uint32_t value = ParseCodeNumber(number);
    switch (body[0]) {
    case '!':
        paragraph.background = value;
        break;
    case '@':
        paragraph.font = static_cast<int32_t>(value);
        break;
    case '*':
        paragraph.align = number.empty() ? kAlignLeft : static_cast<int32_t>(value);
        break;
    case '^':
        // Zero or no number puts the paragraph on the previous line; other values shift it in y.
        // The signed cast brings negatives back: "-5" parses as 0xFFFFFFFB and becomes -5.
        paragraph.sameLine = value == 0;
        paragraph.offset = std::clamp(static_cast<float>(static_cast<int32_t>(value)), -kMaxOffset, kMaxOffset);
        break;
    default:
        break;
    }
}

// The line without its paragraph codes, which are applied in their order.
Paragraph ReadParagraph(const std::string& line, int32_t font)
{
    Paragraph paragraph;
    paragraph.font = font;
    size_t from = 0;
    while (true) {
        size_t open = line.find("#[", from);
        if (open == std::string::npos) {
            paragraph.text += line.substr(from);
            return paragraph;
        }
        paragraph.text += line.substr(from, open - from);
        size_t close = line.find(']', open + 2);
        // A code without its "]" takes the rest of the line: it is still applied, and none of it
        // is drawn. "ab#[*0]cd" gives the text "abcd", centred.
        size_t end = close == std::string::npos ? line.size() : close;
        ApplyParagraphCode(line.substr(open + 2, end - open - 2), paragraph);
        if (close == std::string::npos)
            return paragraph;
        from = close + 1;
    }
}

IntrusivePtr<Font> ParagraphFont(int32_t slot)
{
    LanguageResources* language = LanguageResources::Instance();
    IntrusivePtr<Font> font = language->GetFont(slot);
    return font ? font : language->GetFont(0);
}

IntrusivePtr<SceneNode> MakeBackground(float width, float height, uint32_t color, float top)
{
    auto bar = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(width, height, -1, -1);
    g.SetColor(color);
    g.anchorX = 0;
    g.anchorY = 0;
    bar->SetGeometry(g);
    bar->SetPosition(0, top, kTextBlockBackgroundDepth);
    return bar;
}

bool IsOneOf(const char* set, char c)
{
    // strchr also matches the terminating zero, so without the first test a zero byte in the text
    // would count as found.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool IsOpeningBeforeWord(const std::string& text, size_t i)
{
    return IsOneOf(kOpeningChars, text[i]) && i + 1 < text.size() && IsCharAlphaNumeric(text[i + 1]);
}

bool StartsCode(const std::string& text, size_t i, size_t minLength)
{
    return text.size() - i >= minLength && text[i] == '#' && (text[i + 1] == '{' || text[i + 1] == '[');
}

// The token that starts at i: a line feed, a markup code, a word or a gap between words.
std::string NextToken(const std::string& text, size_t i, bool& alphaNumeric)
{
    alphaNumeric = false;
    if (text[i] == '\n')
        return "\n";
    if (StartsCode(text, i, kMinCodeLength)) {
        char closing = text[i + 1] == '{' ? '}' : ']';
        // A line feed ends an unclosed code and stays out of the token, so it still breaks the
        // line.
        size_t end = text.find_first_of(std::string(1, closing) + "\n", i + 2);
        if (end == std::string::npos)
            return text.substr(i);
        return text.substr(i, end - i + (text[end] == closing ? 1 : 0));
    }
    alphaNumeric = IsCharAlphaNumeric(text[i]) || IsOpeningBeforeWord(text, i);
    size_t j = i + 1;
    for (; j < text.size(); ++j) {
        char c = text[j];
        if (c == '\n' || StartsCode(text, j, kTextBlockMinCodeTail + 1) || IsOpeningBeforeWord(text, j))
            break;
        if (IsCharAlphaNumeric(c) == alphaNumeric)
            continue;
        // A mark stays with its word only directly after a letter or digit: "a, b" gives "a,", " "
        // and "b", while "end..." gives "end." and "..". As the loop goes on after a mark,
        // "well-known" stays one token.
        bool trailing = alphaNumeric && IsOneOf(kTrailingChars, c) && IsCharAlphaNumeric(text[j - 1]);
        if (!trailing)
            break;
    }
    return text.substr(i, j - i);
}

std::string WithoutLeadingSpaces(const std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

}

bool BuildTextBlock(const std::string& text, const IntrusivePtr<SceneNode>& target, int32_t font, uint32_t color,
    int32_t shadowType, uint32_t shadowColor)
{
    if (text.empty() || !target)
        return false;
    std::vector<std::string> lines;
    SplitLines(text, lines);
    std::vector<Paragraph> paragraphs;
    paragraphs.reserve(lines.size());
    float minX = kNoMinimum;
    float maxX = 0;
    for (const std::string& line : lines) {
        Paragraph paragraph = ReadParagraph(line, font);
        paragraph.node = MakeCounted<SceneNode>();
        // An empty run would attach no glyphs, so a blank line is laid out as a space to have
        // something to measure.
        const std::string& laid = paragraph.text.empty() ? std::string(" ") : paragraph.text;
        LayoutTextRun(ParagraphFont(paragraph.font), laid, paragraph.node.Get(), color, shadowColor, shadowType, true);
        paragraph.node->GetBounds(paragraph.min, paragraph.max, false, true);
        minX = std::min(minX, paragraph.min.x);
        maxX = std::max(maxX, paragraph.max.x);
        paragraphs.push_back(std::move(paragraph));
    }

    float width = std::max(0.0f, maxX - minX + kBlockMargin);
    float y = 0;
    float previousHeight = 0;
    for (Paragraph& paragraph : paragraphs) {
        float height = paragraph.max.y - paragraph.min.y;
        // A same-line paragraph is centred on the one before: if that is 20 high and ends at y =
        // 20, a height of 10 gives top = 20 - 15 = 5, and both centres are at 10.
        float top = paragraph.sameLine ? y - (height + previousHeight) / 2 : y + paragraph.offset;
        // A colour without alpha bits draws no bar: 0x80FF0000 draws one, 0xFF0000 does not. The
        // bar spans the whole block's width.
        if (paragraph.background & kAlphaMask)
            target->Attach(MakeBackground(width, height, paragraph.background, top));
        // Aligned as SceneNode::AlignAt would, on the bounds already taken.
        float x = 0;
        // For bounds from 0 to 100 in a width of 102, centring gives x = 51 - 50 = 1 and right
        // alignment x = 2.
        if (paragraph.align == kTextBlockAlignCentre)
            x = width / 2 - std::floor((paragraph.min.x + paragraph.max.x) / 2);
        else if (paragraph.align == kAlignRight)
            x = width - paragraph.max.x;
        // Subtracting min.y puts the top of the bounds, not the node's origin, at the paragraph's
        // top.
        paragraph.node->SetPosition(x, top - paragraph.min.y, kParagraphDepth);
        target->Attach(paragraph.node);
        y = top + height;
        previousHeight = height;
    }
    if (BakeTextBlocks)
        target->BakeToTexture();
    return true;
}

Vector2 MeasureText(const IntrusivePtr<Font>& font, const std::string& text)
{
    bool bake = BakeTextBlocks;
    // A link handler reached by the run may build text blocks, which need no baking just to be
    // measured.
    BakeTextBlocks = false;
    auto node = MakeCounted<SceneNode>();
    LayoutTextRun(font, text, node.Get(), 0xFFFFFFFF, 0, Font::kNoShadow, true);
    BakeTextBlocks = bake;
    Vector2 min;
    Vector2 max;
    node->GetBounds(min, max, false, true);
    return max - min;
}

std::string WordWrap(const std::string& text, float width, const IntrusivePtr<Font>& font, size_t maxWordLength,
    std::vector<std::string>* lines, std::vector<std::string>* tokens)
{
    std::string source = text;
    // The pairs go before the lone "\r", or a "\r\n" would become two line feeds.
    ReplaceAll(source, "\n\r", "\n");
    ReplaceAll(source, "\r\n", "\n");
    ReplaceAll(source, "\r", "\n");
    if (lines)
        lines->clear();
    std::vector<std::string> ownTokens;
    std::vector<std::string>& found = tokens ? *tokens : ownTokens;
    // The caller's token list is appended to, not cleared as lines is, so only tokens found from
    // here on are wrapped.
    size_t firstToken = found.size();
    for (size_t i = 0; i < source.size();) {
        bool alphaNumeric = false;
        std::string token = NextToken(source, i, alphaNumeric);
        i += token.size();
        bool code = token.size() > 1 && token[0] == '#';
        if (maxWordLength != 0 && !code && token.size() > maxWordLength) {
            // i has already moved past the full token, so the cut part is dropped, not wrapped.
            // The ellipsis exceeds the limit: with 5, "elephant" becomes "eleph...".
            token.resize(maxWordLength);
            if (alphaNumeric)
                token += kEllipsis;
        }
        found.push_back(token);
    }

    std::string result;
    std::string line;
    float lineWidth = 0;
    auto finishLine = [&]() {
        if (lines)
            lines->push_back(line);
        result += line;
        // Each finished line gets a line feed, so "ab" comes back as "ab\n".
        if (line.empty() || line.back() != '\n')
            result += '\n';
        line.clear();
        lineWidth = 0;
    };
    bool measuring = width > 1 && font;
    bool previousCode = false;
    for (size_t k = firstToken; k < found.size(); ++k) {
        const std::string& token = found[k];
        if (token == "\n") {
            finishLine();
            previousCode = false;
            continue;
        }
        bool code = token[0] == '#';
        // A code may move the pen without drawing, which shows only when the text after it is
        // measured along with it. So a code and the token after it cost a layout of the whole
        // line; other tokens just add their own width.
        auto widthWith = [&](const std::string& piece) {
            if (code || previousCode)
                return MeasureText(font, line + piece).x;
            return lineWidth + font->GetTextWidth(piece);
        };
        std::string piece = line.empty() ? WithoutLeadingSpaces(token) : token;
        if (measuring) {
            float newWidth = widthWith(piece);
            // A line that would exactly reach the width breaks too. The second test lets a word
            // too wide for any line stand alone, with no empty line before it.
            if (newWidth >= width && !line.empty()) {
                finishLine();
                piece = WithoutLeadingSpaces(token);
                newWidth = widthWith(piece);
            }
            lineWidth = newWidth;
        }
        line += piece;
        previousCode = code;
    }
    if (!line.empty())
        finishLine();
    return result;
}

IntrusivePtr<SceneNode> CreateTextNode(
    const std::string& text, Vector2& boxSize, const IntrusivePtr<SceneNode>& extra, const char* boxPicture)
{
    auto node = MakeCounted<SceneNode>();
    BuildTextBlock(text, node, 0, 0xFFFFFFFF, Font::kNoShadow, 0xFF000000);
    return CreateBoxedTextNode(node, boxSize, extra, boxPicture);
}
