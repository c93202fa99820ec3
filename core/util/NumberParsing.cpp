/*
 * Turns text into booleans, integers and floating-point numbers. The integer readers take the
 * number at the start and narrow it to their type. ParseFloat and ParseNumber share ReadNumber,
 * which also tells where the number ends: the first ignores what follows, the second refuses
 * anything but blanks.
 */
#include "core/util/NumberParsing.h"

#include "core/util/TextCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// For a number too large or too small for a double: whether it is too large. The number is
// 0.d1d2... x 10^(magnitude + exponent), d1 its first non-zero digit.
bool IsTooLarge(std::string_view number)
{
    // Caps the exponent so that a long run of digits cannot overflow it.
    constexpr int64_t kExponentLimit = 100000;
    int64_t magnitude = 0;
    bool significant = false;
    size_t at = 0;
    for (; at < number.size() && IsDigit(number[at]); ++at) {
        significant = significant || number[at] != '0';
        // Counts the digits from the first non-zero one: "0012" gives 2.
        magnitude += significant;
    }
    if (at < number.size() && number[at] == '.') {
        for (++at; at < number.size() && IsDigit(number[at]) && !significant; ++at) {
            significant = number[at] != '0';
            // Zeros right after the point lower the magnitude: 0.001 gives -2, being 0.1 x 10^-2.
            magnitude -= !significant;
        }
    }
    while (at < number.size() && IsDigit(number[at]))
        ++at;
    int64_t exponent = 0;
    if (at + 1 < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        size_t digit = at + 1 + (number[at + 1] == '+' || number[at + 1] == '-');
        for (size_t i = digit; i < number.size() && IsDigit(number[i]); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), kExponentLimit);
        if (number[at + 1] == '-')
            exponent = -exponent;
    }
    // 1e400 gives 1 + 400, too large; 1e-400 gives 1 - 400, too small.
    return magnitude + exponent > 0;
}

}

bool ToBool(const std::string& text)
{
    const std::string lower = ToLower(text);
    // Other text, the empty string included, counts as false.
    return lower == "1" || lower == "on" || lower == "yes" || lower == "true";
}

int32_t StringToInt(const std::string& text)
{
    // Text that starts with no number gives 0, and whatever follows the number is ignored.
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

int16_t StringToShort(const std::string& text)
{
    // Narrowing keeps the low 16 bits, so "70000" gives 4464.
    return static_cast<int16_t>(StringToInt(text));
}

int8_t StringToByte(const std::string& text)
{
    return static_cast<int8_t>(StringToInt(text));
}

int64_t StringToInt64(const std::string& text)
{
    return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

namespace {

struct NumberReading {
    double value { 0.0 };
    // Where the number ends; 0 when no number begins the text.
    size_t end { 0 };
};

// The decimal number that begins the text after its blanks, with its sign.
NumberReading ReadNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    // The sign is taken off here because from_chars does not accept a leading plus.
    bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    std::string_view number = std::string_view(text).substr(at);
    // Requiring a digit, or a point and a digit, keeps out "inf" and "nan", which from_chars would
    // accept.
    bool startsNumber = !number.empty()
        && (IsDigit(number[0]) || (number[0] == '.' && number.size() > 1 && IsDigit(number[1])));
    if (!startsNumber)
        return {};
    double value = 0.0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    // On this error from_chars leaves the value unchanged and does not say which limit was passed,
    // so IsTooLarge chooses between infinity and 0.
    if (result.ec == std::errc::result_out_of_range)
        value = IsTooLarge(number) ? HUGE_VAL : 0.0;
    // The view points into the text, so the end counts blanks and sign as well: " -2.5x" ends at
    // 5.
    return { negative ? -value : value, static_cast<size_t>(result.ptr - text.data()) };
}

}

float ParseFloat(const std::string& text)
{
    return static_cast<float>(ReadNumber(text).value);
}

std::optional<double> ParseNumber(const std::string& text)
{
    NumberReading reading = ReadNumber(text);
    // An end of 0 can only mean that no number was found, as a number takes at least one
    // character.
    if (reading.end == 0)
        return std::nullopt;
    for (size_t at = reading.end; at < text.size(); ++at) {
        if (!IsBlank(text[at]))
            return std::nullopt;
    }
    return reading.value;
}
