#pragma once

#include <cstdint>
#include <string>

// The client's lower-casing: only the ASCII capitals A to Z change.
std::string LowerAscii(std::string text);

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
