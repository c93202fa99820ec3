/*
 * Fills the placeholders of a text from a list of typed arguments, without printf. FormatText
 * copies plain text up to each percent sign, lets ReadPlaceholder parse what follows, and has
 * Convert check the argument's kind before turning it into text. Unknown or mismatched
 * placeholders are copied through as written and make ReportOnce log the format. The set of
 * formats already reported is the one thing kept between calls.
 */
#include "gui/FormatText.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"

#include <array>
#include <charconv>
#include <set>
#include <vector>

namespace {

constexpr int32_t kDefaultPrecision = 6;
constexpr size_t kMaxPrecisionDigits = 2;
constexpr size_t kMaxWidthDigits = 2;
// Room for the longest fixed-point double (309 digits) with the largest precision.
constexpr size_t kRealBufferSize = 512;
constexpr const char* kLongSigned = "I64d";

// The defaults describe an unknown form: with conversion 0 and length 1 only the percent sign is
// passed over, and what follows it is read as ordinary text.
struct Placeholder {
    char conversion { 0 }; // 'd', 'u', 's', 'f', '%', or 0 for a form we do not know
    int32_t precision { kDefaultPrecision };
    // Digits of a whole number, padded with zeros after the sign ("%02d").
    size_t width { 0 };
    size_t length { 1 };
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "%0Nd" or "%0Nu" at position start; an unknown form otherwise.
Placeholder ReadPaddedPlaceholder(const std::string& format, size_t start)
{
    Placeholder p;
    // Skips the percent sign and the first 0. For "%02d" the width becomes 2, end is start + 3 and
    // the length is 4.
    size_t at = start + 2;
    size_t digits = 0;
    size_t width = 0;
    // Two digits at most, so a width cannot pass 99. A third digit is left at end, where it is
    // neither d nor u, and the whole form counts as unknown.
    while (at + digits < format.size() && IsDigit(format[at + digits]) && digits < kMaxWidthDigits) {
        width = width * 10 + static_cast<size_t>(format[at + digits] - '0');
        ++digits;
    }
    size_t end = at + digits;
    if (digits == 0 || end >= format.size() || (format[end] != 'd' && format[end] != 'u'))
        return p;
    p.conversion = format[end];
    p.width = width;
    p.length = end + 1 - start;
    return p;
}

// The placeholder that begins at the "%" at position start.
Placeholder ReadPlaceholder(const std::string& format, size_t start)
{
    Placeholder p;
    size_t at = start + 1;
    if (at >= format.size())
        return p;
    char c = format[at];
    if (c == '%' || c == 'd' || c == 'u' || c == 's' || c == 'f') {
        p.conversion = c;
        p.length = 2;
        return p;
    }
    // Near the end of the text compare sees fewer than four characters and just finds no match.
    if (format.compare(at, 4, kLongSigned) == 0) {
        p.conversion = 'd';
        p.length = 5;
        return p;
    }
    if (c == '0')
        return ReadPaddedPlaceholder(format, start);
    if (c != '.')
        return p;
    size_t digits = 0;
    int32_t precision = 0;
    // The cap of two digits keeps the precision at 99 or less. Sign, 309 digits, point and 99
    // decimals make 410 characters, which fit the 512 of FormatReal's buffer; a higher cap needs a
    // new look at that size.
    while (at + 1 + digits < format.size() && IsDigit(format[at + 1 + digits]) && digits < kMaxPrecisionDigits) {
        precision = precision * 10 + (format[at + 1 + digits] - '0');
        ++digits;
    }
    size_t end = at + 1 + digits;
    if (digits == 0 || end >= format.size() || format[end] != 'f')
        return p;
    p.conversion = 'f';
    p.precision = precision;
    p.length = end + 1 - start;
    return p;
}

std::string FormatReal(double value, int32_t precision)
{
    std::array<char, kRealBufferSize> buffer;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer.data(), result.ptr);
}

// The text of the argument for the conversion; false when they do not match.
bool Convert(const Placeholder& p, const FormatArgument& argument, std::string& out)
{
    using Kind = FormatArgument::EKind;
    switch (p.conversion) {
    case 'd':
        if (argument.kind == Kind::kSigned)
            out = std::to_string(argument.integer);
        else if (argument.kind == Kind::kUnsigned)
            out = std::to_string(argument.natural);
        else
            return false;
        return true;
    // %d takes both whole kinds, but %u takes a signed argument only when it is not negative, so a
    // minus sign cannot appear where the text asks for an unsigned number.
    case 'u':
        if (argument.kind == Kind::kUnsigned)
            out = std::to_string(argument.natural);
        else if (argument.kind == Kind::kSigned && argument.integer >= 0)
            out = std::to_string(argument.integer);
        else
            return false;
        return true;
    case 'f':
        if (argument.kind != Kind::kReal)
            return false;
        out = FormatReal(argument.real, p.precision);
        return true;
    case 's':
        if (argument.kind != Kind::kText)
            return false;
        out = argument.text;
        return true;
    default:
        return false;
    }
}

void PadWithZeros(std::string& number, size_t width)
{
    if (number.size() >= width)
        return;
    // Zeros go behind a minus sign: -5 with width 3 becomes -05, the sign counting towards the
    // width.
    size_t sign = !number.empty() && number[0] == '-' ? 1 : 0;
    number.insert(sign, width - number.size(), '0');
}

void ReportOnce(const std::string& format)
{
    // Lives until the program ends, so a text that is formatted again and again is logged once.
    static std::set<std::string> reported;
    if (!reported.insert(format).second)
        return;
    LogLine(LogLevelWarning) << "Text format does not match its arguments: \"" << OutsideText(format) << "\"";
}

}

std::string FormatText(const std::string& format, std::initializer_list<FormatArgument> arguments)
{
    std::string result;
    result.reserve(format.size());
    const FormatArgument* next = arguments.begin();
    bool mismatch = false;
    size_t at = 0;
    while (at < format.size()) {
        size_t percent = format.find('%', at);
        if (percent == std::string::npos) {
            result.append(format, at, std::string::npos);
            break;
        }
        result.append(format, at, percent - at);
        Placeholder p = ReadPlaceholder(format, percent);
        at = percent + p.length;
        // A doubled percent sign is done here, before the matching below, so it uses up no
        // argument and is no mismatch.
        if (p.conversion == '%') {
            result += '%';
            continue;
        }
        std::string converted;
        bool matched = p.conversion != 0 && next != arguments.end() && Convert(p, *next, converted);
        if (matched)
            PadWithZeros(converted, p.width);
        // A known conversion uses up its argument even when the kinds differ, which keeps later
        // placeholders on their own arguments: "%s %d" with 7 and 8 gives "%s 8". An unknown form
        // uses up none.
        if (p.conversion != 0 && next != arguments.end())
            ++next;
        if (!matched) {
            mismatch = true;
            // The placeholder goes back in as written, so "%d of %d" with the single argument 5
            // gives "5 of %d".
            converted = format.substr(percent, p.length);
        }
        result += converted;
    }
    if (mismatch)
        ReportOnce(format);
    return result;
}
