/*
 * Makes one pass over the shown part of the text and builds an escaped copy. At each byte it first
 * looks for a UTF-8 sequence that a reader would take as a break and escapes that whole, else it
 * escapes or copies the single byte.
 */
#include "core/log/OutsideText.h"

#include <string_view>

namespace {

void AppendByteEscape(std::string& out, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    const char* digits = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

void AppendEscaped(std::string& out, char c)
{
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    // Unsigned, so that bytes from 0x80 up pass the test instead of comparing as negative where
    // char is signed.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
        out += c;
        return;
    }
    AppendByteEscape(out, c);
}

// The length of the UTF-8 form of a C1 control or of U+2028 or U+2029 at the start of the text; 0 for anything else.
size_t BreakingSequenceLength(std::string_view text)
{
    const auto at = [&text](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    if (at(0) == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F)
        return 2;
    if (at(0) == 0xE2 && at(1) == 0x80 && (at(2) == 0xA8 || at(2) == 0xA9))
        return 3;
    return 0;
}

}

std::string OutsideText(const std::string& text)
{
    // The limit counts bytes of the input, not of the result: 200 bytes of 0x01 come out as 800
    // characters of \x01.
    const size_t shown = text.size() > kMaxLoggedTextLength ? kMaxLoggedTextLength : text.size();
    const std::string_view piece(text.data(), shown);
    std::string out;
    out.reserve(shown + 16);
    for (size_t i = 0; i < shown;) {
        if (const size_t length = BreakingSequenceLength(piece.substr(i))) {
            for (size_t k = 0; k < length; ++k)
                AppendByteEscape(out, piece[i + k]);
            i += length;
            continue;
        }
        AppendEscaped(out, piece[i]);
        ++i;
    }
    if (shown < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}
