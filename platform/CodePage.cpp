/*
 * Converts text between UTF-8 and numbered Windows code pages with iconv. The way from UTF-8
 * reuses one open converter per code page and puts "?" for what it can't convert; the way back
 * opens a converter for each call and drops such bytes. ConvertUtf8ToCodePage and CodePageToUtf8
 * use the code page last set by SetProgramCodePage.
 */
#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <map>

namespace platform {

namespace {

uint32_t s_codePage { 1251 };

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converters stay open for the process: language files convert many small pieces.
struct Converters {
    ~Converters()
    {
        for (auto& [codePage, converter] : open)
            iconv_close(converter);
    }
    std::map<uint32_t, iconv_t> open;
};

iconv_t GetConverter(uint32_t codePage)
{
    static Converters cache;
    auto& converters = cache.open;
    auto found = converters.find(codePage);
    if (found != converters.end())
        return found->second;
    std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open(name.c_str(), "UTF-8");
    // A failure is not stored, so each call with an unknown code page runs iconv_open again and
    // leaves a fresh errno for the caller to read.
    if (converter != kNoConverter)
        converters.emplace(codePage, converter);
    return converter;
}

// Length of the valid UTF-8 sequence at text, or 0 when there is none.
size_t Utf8SequenceLength(const unsigned char* text, size_t left)
{
    // The lead byte is read at once, so left must be at least 1.
    unsigned char lead = text[0];
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        // The smallest code point that needs this length. The check at the end uses it to reject
        // overlong forms such as C0 80, which decodes to 0.
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (length > left)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: D0 96 starts as 0x10 and becomes 0x416, so the length
        // is 2.
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}

CodePageText ConvertUtf8ToCodePageNumber(const char* text, size_t length, uint32_t codePage)
{
    CodePageText result;
    iconv_t converter = GetConverter(codePage);
    if (converter == kNoConverter) {
        result.error = errno;
        return result;
    }
    // The converter is shared between calls; this returns it to its initial state in case an
    // earlier conversion stopped midway.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);

    // No code page needs more bytes for a character than UTF-8 does.
    result.text.resize(length + 1);
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    char* out = result.text.data();
    size_t outLeft = result.text.size();
    auto grow = [&] {
        // The offset is taken before the resize, which may move the buffer and leave out dangling.
        size_t used = static_cast<size_t>(out - result.text.data());
        result.text.resize(result.text.size() * 2);
        out = result.text.data() + used;
        outLeft = result.text.size() - used;
    };
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL) {
            result.error = errno;
            result.text.clear();
            return result;
        }
        if (outLeft == 0)
            grow();
        // One "?" stands for a whole character: a valid three-byte sequence the code page lacks is
        // skipped at once. Bytes that form none are skipped singly, so a text cut off after E2 82
        // ends in two.
        size_t skip = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(in), inLeft);
        skip = skip == 0 ? 1 : skip;
        in += skip;
        inLeft -= skip;
        *out++ = '?';
        --outLeft;
    }
    // A code page with shift states writes its closing bytes here, so this comes before the final
    // size is taken.
    iconv(converter, nullptr, nullptr, &out, &outLeft);
    result.text.resize(static_cast<size_t>(out - result.text.data()));
    result.converted = true;
    return result;
}

void SetProgramCodePage(uint32_t codePage)
{
    s_codePage = codePage;
}

uint32_t GetProgramCodePage()
{
    return s_codePage;
}

std::string ConvertUtf8ToCodePage(const std::string& text)
{
    CodePageText converted = ConvertUtf8ToCodePageNumber(text.data(), text.size(), s_codePage);
    return converted.converted ? converted.text : text;
}

std::string CodePageToUtf8(const std::string& text)
{
    if (text.empty())
        return text;
    std::string from = "CP" + std::to_string(s_codePage);
    iconv_t converter = iconv_open("UTF-8", from.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string input = text;
    // UTF-8 takes at most four bytes for a character; 5 input bytes get a 24-byte buffer.
    std::string output(text.size() * 4 + 4, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    output.resize(output.size() - outLeft);
    return output;
}

}
