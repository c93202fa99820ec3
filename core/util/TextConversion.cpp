/*
 * Turns whole numbers into decimal text and compares short texts. Every number overload ends in
 * FormatSigned, which works because each accepted type fits in 64 signed bits.
 */
#include "core/util/TextConversion.h"

#include "core/util/TextCase.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// The longest result, "-9223372036854775808", takes 20 characters and a terminator.
constexpr size_t kNumberTextSize = 32;

std::string FormatSigned(int64_t value)
{
    char text[kNumberTextSize];
    std::snprintf(text, sizeof(text), "%" PRId64, value);
    return text;
}

}

std::string ToLowerAscii(const std::string& text)
{
    return ToLower(text);
}

bool ParseBool(const std::string& text)
{
    std::string lower = ToLowerAscii(text);
    return lower == "1" || lower == "on" || lower == "yes" || lower == "true";
}

bool StringEquals(const std::string& text, const char* literal)
{
    // Null equals no text, not even an empty one.
    if (!literal)
        return false;
    // Lengths are compared first, so memcmp stays within both texts, and a text with a zero byte
    // inside never equals a literal.
    return text.size() == std::strlen(literal) && std::memcmp(text.data(), literal, text.size()) == 0;
}

std::string ShortToString(int16_t value)
{
    return FormatSigned(value);
}

std::string UShortToString(uint16_t value)
{
    return FormatSigned(value);
}

std::string ByteToString(uint8_t value)
{
    return FormatSigned(value);
}

std::string CharToString(int8_t value)
{
    return FormatSigned(value);
}

std::string Int64ToString(int64_t value)
{
    return FormatSigned(value);
}

std::string ToString(short value)
{
    return ShortToString(value);
}

std::string ToString(unsigned short value)
{
    return UShortToString(value);
}

std::string ToString(unsigned char value)
{
    return ByteToString(value);
}

std::string ToString(char value)
{
    // The cast fixes the sign on every platform: byte 0xFF gives "-1" even where char is unsigned.
    return CharToString(static_cast<int8_t>(value));
}

std::string ToString(long long value)
{
    return Int64ToString(value);
}

std::string IntToString(int32_t value)
{
    return FormatSigned(value);
}

std::string ToString(int value)
{
    return IntToString(value);
}
