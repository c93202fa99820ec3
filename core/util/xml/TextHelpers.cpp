/*
 * Converts, filters and splits text held in byte strings. The functions keep no state between
 * calls; SplitLines relies on ReplaceAll to bring the line breaks to one form first.
 */
#include "core/util/xml/TextHelpers.h"

#include "core/log/LogLine.h"
#include "platform/CodePage.h"

#include <cstring>

std::string ConvertCodePage(const char* text, int length, uint32_t codePage)
{
    // A negative length gives an empty string here; it does not mean a zero-terminated text as in
    // DecodeUtf8.
    if (length <= 0)
        return {};
    platform::CodePageText converted = platform::ConvertUtf8ToCodePageNumber(text, static_cast<size_t>(length), codePage);
    if (!converted.converted) {
        LogLine(LogLevelError) << "Code page " << codePage << " conversion error: " << converted.error;
        return {};
    }
    return converted.text;
}

// The lead byte tells how many bytes follow, and each of those adds six bits. C3 A9 gives 3, then
// (3 << 6) | 0x29 = 0xE9, one output byte.
std::string DecodeUtf8(const char* text, int length)
{
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    std::string result;
    result.reserve(size);
    size_t i = 0;
    while (i < size) {
        unsigned char lead = bytes[i];
        size_t extra;
        uint32_t codePoint;
        if (lead < 0x80) {
            extra = 0;
            codePoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = lead & 0x07;
        } else if ((lead & 0xFC) == 0xF8) {
            extra = 4;
            codePoint = lead & 0x03;
        } else if ((lead & 0xFE) == 0xFC) {
            extra = 5;
            codePoint = lead & 0x01;
        } else {
            // A byte that cannot start a sequence, such as a stray 0x80, costs one '?' and
            // decoding resumes at the next byte.
            result += '?';
            ++i;
            continue;
        }
        ++i;
        // A sequence cut off by the end of the text yields the bits gathered so far.
        for (size_t k = 0; k < extra && i < size; ++k, ++i)
            codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
        // Beyond the 16-bit range the low byte means nothing.
        result += codePoint > 0xFFFF ? '?' : static_cast<char>(codePoint & 0xFF);
    }
    return result;
}

std::string FilterChars(const std::string& text, const std::string& allowed)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and be
        // dropped as control characters.
        if (static_cast<unsigned char>(c) < 32)
            continue;
        if (!allowed.empty() && allowed.find(c) == std::string::npos)
            continue;
        result += c;
    }
    return result;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Going backwards, inserted text is never searched again, so a replacement may contain find.
// Overlaps resolve from the right: "aaa" with "aa" replaced by "b" becomes "ab".
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty() || text.size() < find.size())
        return;
    size_t from = text.size() - find.size();
    while (true) {
        size_t at = text.rfind(find, from);
        if (at == std::string::npos)
            return;
        text.replace(at, find.size(), replacement);
        // Too little text is left in front for another match, and the subtraction below would
        // wrap.
        if (at < find.size())
            return;
        from = at - find.size();
    }
}

void SplitLines(std::string text, std::vector<std::string>& lines)
{
    // Pairs go before the lone "\r", or "\r\n" would count as two breaks. "a\r\n\r\nb" becomes
    // "a\n\nb" and keeps its one blank line.
    ReplaceAll(text, "\n\r", "\n");
    ReplaceAll(text, "\r\n", "\n");
    ReplaceAll(text, "\r", "\n");
    lines.clear();
    // The added break lets the loop store the last line as well; a text that ends in a break gets
    // a final empty line.
    text += '\n';
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}
