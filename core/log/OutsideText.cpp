#include "core/log/OutsideText.h"

namespace {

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
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
        out += c;
        return;
    }
    const char* digits = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

}

std::string OutsideText(const std::string& text)
{
    const size_t shown = text.size() > kMaxLoggedTextLength ? kMaxLoggedTextLength : text.size();
    std::string out;
    out.reserve(shown + 16);
    for (size_t i = 0; i < shown; ++i)
        AppendEscaped(out, text[i]);
    if (shown < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}
