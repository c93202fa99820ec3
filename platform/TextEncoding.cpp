/*
 * Holds the code page shared by the whole program and converts text from it to UTF-8 through
 * iconv. Each conversion opens its own converter, so a changed page applies from the next call; a
 * page iconv does not know gives an empty string.
 */
#include "platform/TextEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

uint32_t s_codePage { 1251 };

}

void SetProgramCodePage(uint32_t codePage)
{
    s_codePage = codePage;
}

uint32_t GetProgramCodePage()
{
    return s_codePage;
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
    // UTF-8 takes at most four bytes per character, so 10 input bytes reserve 44.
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
        // iconv stops at the offending byte; stepping over it keeps the output written so far.
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    output.resize(output.size() - outLeft);
    return output;
}

}
