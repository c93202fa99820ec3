/*
 * Changes letter case byte by byte, so a text keeps its length. The ASCII pair ignores the code
 * page, while the code-page pair also lowers Cyrillic capitals.
 */
#include "core/util/TextCase.h"

namespace {

constexpr int kCaseDistance = 'a' - 'A';
constexpr unsigned char kCyrillicCapitalFirst = 0xC0;
constexpr unsigned char kCyrillicCapitalLast = 0xDF;
constexpr unsigned char kCapitalIo = 0xA8;
constexpr unsigned char kSmallIo = 0xB8;

}

std::string ToLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + kCaseDistance);
    }
    return text;
}

std::string ToUpper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - kCaseDistance);
    }
    return text;
}

char ToLowerCodePage(char c)
{
    // Compared unsigned, since a signed char would make 0xC0 negative and miss the Cyrillic range.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z')
        return static_cast<char>(byte + kCaseDistance);
    if (byte >= kCyrillicCapitalFirst && byte <= kCyrillicCapitalLast)
        return static_cast<char>(byte + kCaseDistance);
    // This pair is 16 apart, not 32, and lies outside the range above.
    if (byte == kCapitalIo)
        return static_cast<char>(kSmallIo);
    return c;
}

std::string ToLowerCodePage(std::string text)
{
    for (char& c : text)
        c = ToLowerCodePage(c);
    return text;
}
