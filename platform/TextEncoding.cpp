#include "platform/TextEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

std::string& CodePage()
{
    static std::string codePage = "CP1251";
    return codePage;
}

std::string Convert(const std::string& text, const char* to, const char* from)
{
    if (text.empty())
        return text;
    std::string target = std::string(to) + "//IGNORE";
    iconv_t converter = iconv_open(target.c_str(), from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string input = text;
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
        // A byte the source encoding cannot read: skip it.
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    output.resize(output.size() - outLeft);
    return output;
}

}

void SetCodePage(const std::string& iconvName)
{
    CodePage() = iconvName;
}

const std::string& GetCodePage()
{
    return CodePage();
}

std::string CodePageToUtf8(const std::string& text)
{
    return Convert(text, "UTF-8", CodePage().c_str());
}

std::string Utf8ToCodePage(const std::string& text)
{
    return Convert(text, CodePage().c_str(), "UTF-8");
}

}
