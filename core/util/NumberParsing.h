#pragma once

#include <cstdint>
#include <optional>
#include <string>

// True exactly for "1", "on", "yes" and "true", ASCII letter case ignored.
bool ToBool(const std::string& text);

// The C library's decimal conversion: leading blanks, a sign, digits up to the first other character; 0 without digits.
int32_t StringToInt(const std::string& text);
// The same conversion cut to its low 16 bits.
int16_t StringToShort(const std::string& text);
// The same conversion cut to its low 8 bits.
int8_t StringToByte(const std::string& text);
// The 64-bit decimal conversion, same rules.
int64_t StringToInt64(const std::string& text);

// The C library's atof, read as a double and rounded to float, whatever the process locale: leading blanks,
// a sign, digits with an optional point and exponent; 0 when no number begins the text.
float ParseFloat(const std::string& text);
// The whole text as one such number, blanks around it allowed: a number too large is an infinity of its
// sign; nothing when anything but a number is there.
std::optional<double> ParseNumber(const std::string& text);
