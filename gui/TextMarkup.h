#pragma once

#include "core/util/TextCase.h"
#include "core/util/xml/XMLElement.h"
#include "gui/CaptionStyle.h"

#include <cstdint>
#include <string>
#include <string_view>

// What StripMarkup removes; the bits combine.
enum EStripFlags : uint32_t {
    kStripIcons = 0x0001,
    kStripColors = 0x0002,
    kStripShadows = 0x0004,
    kStripTabs = 0x0008,
    kStripLinks = 0x0010,
    kStripInternal = 0x0020,
    kStripBackgrounds = 0x0100,
    kStripFonts = 0x0200,
    kStripAlignments = 0x0400,
    kStripOffsets = 0x0800,
    kStripLineBreaks = 0x1000,
    kStripTrailingSpaces = 0x2000,
    kStripEmptyInline = 0x4000,
    kStripEmptyParagraph = 0x8000,
    kStripAll = 0xFFFF,
    kStripAllButLinks = 0xFFEF,
};

// Letters and digits of the program's code page (Windows-1251): ASCII and every Cyrillic letter.
bool IsCharAlphaNumeric(char c);

// False for an empty text; true when every byte of text occurs in allowed.
bool ContainsOnlyChars(const std::string& text, const std::string& allowed);

// A number of a markup code: unsigned, base from its prefix, a minus sign wraps; 0 when there is none.
uint32_t ParseCodeNumber(const std::string& text);

// A copy of the text with the codes that the flags select removed.
std::string StripMarkup(const std::string& text, uint32_t flags);

// The first length bytes of the text, cut earlier where the cut would split a code.
std::string TruncateOutsideCodes(const std::string& text, uint32_t length);

// Outside text (another player's name) made safe to insert into a markup template: every "#" that could
// open a code, or complete one with what follows the text, is followed by an empty offset code, so the
// text is drawn as typed and can't forge a link, an icon or a colour.
std::string EscapeMarkup(const std::string& text);
// The empty offset code that EscapeMarkup puts after such a "#".
inline constexpr std::string_view kMarkupEscape = "#{<0}";

// A layout's caption element into the caption style; absent attributes leave the fields as they are.
void ReadCaptionElement(const XMLElement& element, CaptionStyle& style);
