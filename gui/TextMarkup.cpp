/*
 * Parses, strips, cuts and escapes text markup, in which inline codes stand in "#{...}" and
 * paragraph codes in "#[...]". Stripping runs from the end of the text backwards, asks one
 * predicate per bracket kind whether a code goes, and repeats until a pass removes nothing.
 * Caption colours share the number parser of the codes, so both accept the same forms.
 */
#include "gui/TextMarkup.h"

#include "core/util/TextConversion.h"
#include "core/util/xml/TextHelpers.h"
#include "gui/GUIVocabulary.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"

#include <array>
#include <cstdlib>

namespace {

// This must cover the flags that RemovesInline tests, or a flag given alone would do nothing: 0x3F
// is the six lowest bits, 0x4000 is kStripEmptyInline. kParagraphFlags does the same for
// RemovesParagraph.
constexpr uint32_t kInlineFlags = 0x403F;
constexpr uint32_t kParagraphFlags = 0x8F00;
constexpr float kMinBoxWidth = 10.0f;
constexpr float kMinBoxHeight = 5.0f;
constexpr float kGrowingHeight = 1000.0f;

// Windows-1251 bytes above 127 that are letters: the Cyrillic ones and the micro sign.
constexpr std::array<unsigned char, 31> kHighLetters = { 0x80, 0x81, 0x83, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A,
    0x9C, 0x9D, 0x9E, 0x9F, 0xA1, 0xA2, 0xA3, 0xA5, 0xA8, 0xAA, 0xAF, 0xB2, 0xB3, 0xB4, 0xB5, 0xB8, 0xBA, 0xBC, 0xBD,
    0xBE, 0xBF };

constexpr std::array<bool, 256> MakeAlphaNumericTable()
{
    std::array<bool, 256> table {};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = table[c + 'a' - 'A'] = true;
    for (unsigned char c : kHighLetters)
        table[c] = true;
    for (int c = 0xC0; c <= 0xFF; ++c)
        table[c] = true;
    return table;
}

constexpr std::array<bool, 256> kAlphaNumeric = MakeAlphaNumericTable();

bool RemovesInline(const std::string& text, size_t open, uint32_t flags)
{
    // StripPass asks only after finding a closing bracket at open + 2 or later, so this byte
    // exists; for "#{}" it is the bracket itself.
    char c = text[open + 2];
    return ((flags & kStripEmptyInline) && c == '}') || ((flags & kStripColors) && c == '!')
        || ((flags & kStripShadows) && c == '~') || ((flags & kStripLinks) && c == ':')
        || ((flags & kStripInternal) && (c == '_' || text.compare(open + 2, 2, ":_") == 0))
        || ((flags & kStripTabs) && (c == '^' || c == '<' || c == '*'))
        || ((flags & kStripIcons) && IsCharAlphaNumeric(c));
}

bool RemovesParagraph(const std::string& text, size_t open, uint32_t flags)
{
    char c = text[open + 2];
    return ((flags & kStripEmptyParagraph) && c == ']') || ((flags & kStripBackgrounds) && c == '!')
        || ((flags & kStripFonts) && c == '@') || ((flags & kStripAlignments) && c == '*')
        || ((flags & kStripOffsets) && c == '^');
}

// One pass from the end of the text; true when it removed something.
bool StripPass(std::string& text, const char* opening, char closing, uint32_t flags, uint32_t unclosedFlag,
    bool (*removes)(const std::string&, size_t, uint32_t))
{
    bool removed = false;
    size_t from = text.size() - 1;
    while (true) {
        size_t open = text.rfind(opening, from);
        if (open == std::string::npos)
            return removed;
        size_t close = text.find(closing, open + 2);
        if (close != std::string::npos && removes(text, open, flags)) {
            text.erase(open, close - open + 1);
            removed = true;
        } else if (close == std::string::npos && (flags & unclosedFlag)) {
            text.erase(open, 2);
            removed = true;
        }
        if (open == 0)
            return removed;
        // Going on from the byte before also catches a code that the removal has just joined: with
        // empty and colour codes selected, "##{}{!}" loses the "#{}" at 1, and the remaining
        // "#{!}" is found at 0.
        from = open - 1;
    }
}

void StripAllPasses(std::string& text, const char* opening, char closing, uint32_t flags, uint32_t unclosedFlag,
    bool (*removes)(const std::string&, size_t, uint32_t))
{
    // The test for empty text keeps size() - 1 in StripPass from wrapping. Each pass that
    // continues the loop has shortened the text, so it ends.
    while (!text.empty() && StripPass(text, opening, closing, flags, unclosedFlag, removes)) { }
}

}

bool IsCharAlphaNumeric(char c)
{
    // char may be signed, and a byte above 127 would then give a negative index.
    return kAlphaNumeric[static_cast<unsigned char>(c)];
}

bool ContainsOnlyChars(const std::string& text, const std::string& allowed)
{
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// "0x10" is 16, "010" is 8 and "10" is 10. A hex colour needs its prefix: "FF0000" stops at the
// first letter and gives 0.
uint32_t ParseCodeNumber(const std::string& text)
{
    // Unsigned long long keeps a minus sign's wrap-around on every platform; the low 32 bits are the value.
    return static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 0));
}

std::string StripMarkup(const std::string& text, uint32_t flags)
{
    std::string result = text;
    // Line breaks are not removed but brought to a single "\n", pairs first so that they don't
    // become two.
    if (flags & kStripLineBreaks) {
        ReplaceAll(result, "\n\r", "\n");
        ReplaceAll(result, "\r\n", "\n");
        ReplaceAll(result, "\r", "\n");
    }
    if (flags & kInlineFlags)
        StripAllPasses(result, "#{", '}', flags, kStripEmptyInline, RemovesInline);
    if (flags & kParagraphFlags)
        StripAllPasses(result, "#[", ']', flags, kStripEmptyParagraph, RemovesParagraph);
    // This comes last because removing a code can bare spaces: "ab #{!}" leaves "ab ".
    if (flags & kStripTrailingSpaces) {
        size_t last = result.find_last_not_of(' ');
        result.erase(last == std::string::npos ? 0 : last + 1);
    }
    return result;
}

std::string EscapeMarkup(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        escaped += text[i];
        // "#{!}" becomes "##{<0}{!}": the first "#" no longer touches a brace, and an offset of 0
        // moves nothing.
        const bool opensCode = i + 1 == text.size() || text[i + 1] == '{' || text[i + 1] == '[';
        if (text[i] == '#' && opensCode)
            escaped += kMarkupEscape;
    }
    return escaped;
}

std::string TruncateOutsideCodes(const std::string& text, uint32_t length)
{
    size_t cut = length;
    if (cut == 0)
        return std::string();
    if (cut >= text.size())
        return text;
    size_t open = text.rfind("#{", cut);
    // In "ab#{!1}cd" the code spans bytes 2 to 6, so a length of 5 gives "ab", while 7 keeps it
    // whole. npos passes the comparison as well, so an unclosed code is left out.
    if (open != std::string::npos && text.find('}', open) >= cut)
        return text.substr(0, open);
    open = text.rfind("#[", cut);
    if (open != std::string::npos && text.find(']', open) >= cut)
        return text.substr(0, open);
    return text.substr(0, cut);
}

void ReadCaptionElement(const XMLElement& element, CaptionStyle& style)
{
    auto read = [&element](const char* name, auto apply) {
        std::string value = element.GetAttribute(name);
        if (!value.empty())
            apply(value);
    };
    // Width, height and word wrap are assigned on each call; the fields set through read keep
    // their value when the attribute is absent.
    style.width = ParseRelativeValue(element.GetAttribute("w"), ScreenWidth);
    style.height = ParseRelativeValue(element.GetAttribute("h"), ScreenHeight);
    // A width without a usable height means a box that grows: 200 by 0 becomes 200 by 1000, which
    // passes the box test below.
    if (style.width > kMinBoxWidth && style.height < kMinBoxHeight)
        style.height = kGrowingHeight;
    read("scale", [&](const std::string& v) { style.scale = static_cast<float>(std::strtod(v.c_str(), nullptr)); });
    read("font", [&](const std::string& v) { style.font = StringToInt(v); });
    read("color", [&](const std::string& v) { style.color = ParseCodeNumber(v); });
    for (size_t corner = 0; corner < style.cornerColors.size(); ++corner) {
        std::string name = "color" + std::to_string(corner + 1);
        read(name.c_str(), [&](const std::string& v) { style.cornerColors[corner] = ParseCodeNumber(v); });
    }
    read("shadowcolor", [&](const std::string& v) {
        style.shadowColor = ParseCodeNumber(v);
        // A shadow colour alone switches the shadow on. shadowtype is read later, so an explicit
        // type wins, even kNoShadow.
        if (style.shadowType == CaptionStyle::kNoShadow)
            style.shadowType = 0;
    });
    read("bgcolor", [&](const std::string& v) { style.backgroundColor = ParseCodeNumber(v); });
    read("shadowtype", [&](const std::string& v) { style.shadowType = StringToInt(v); });
    read("discoloration", [&](const std::string& v) { style.discoloration = ParseCodeNumber(v); });
    read("align", [&](const std::string& v) { style.horizontalAlign = ParseAlignment(v); });
    read("horizontalalign", [&](const std::string& v) { style.horizontalAlign = ParseAlignment(v); });
    read("verticalalign", [&](const std::string& v) { style.verticalAlign = ParseAlignment(v); });
    bool box = style.width > kMinBoxWidth && style.height > kMinBoxHeight;
    std::string wrap = element.GetAttribute("wrap");
    // Without a box nothing wraps, whatever the attribute says; with one, wrapping is the default.
    style.wordWrap = box && (wrap.empty() || ToBool(wrap));
}
