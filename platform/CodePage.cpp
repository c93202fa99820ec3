#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF8)
        return 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The end of the sequence that begins at position: its lead byte and the continuation bytes that follow.
size_t SequenceEnd(const std::string& text, size_t position)
{
    size_t limit = std::min(text.size(), position + SequenceLength(static_cast<unsigned char>(text[position])));
    size_t end = position + 1;
    while (end < limit && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end;
}

}

std::string ConvertUtf8ToCodePage(const std::string& text, const char* codePage)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    iconv_t converter = iconv_open(codePage, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string result;
    size_t position = 0;
    while (position < text.size()) {
        char* in = const_cast<char*>(text.data() + position);
        size_t inLeft = text.size() - position;
        char buffer[256];
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<size_t>(out - buffer));
        position = text.size() - inLeft;
        if (done != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // Malformed or not in the code page: one "?" for the whole sequence.
        result += '?';
        position = SequenceEnd(text, position);
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return result;
}

}
