#pragma once

#include "core/util/NumberParsing.h"

#include <cstdint>
#include <string>

// Every byte from "A" to "Z" lower-cased; all other bytes, code-page capitals included, stay.
std::string ToLowerAscii(const std::string& text);
// True when the whole text, ASCII case ignored, is "1", "on", "yes" or "true".
bool ParseBool(const std::string& text);
// Byte by byte, same length.
bool StringEquals(const std::string& text, const char* literal);

// Decimal texts of the numbers, each read with its own signedness.
std::string ShortToString(int16_t value);
std::string UShortToString(uint16_t value);
std::string ByteToString(uint8_t value);
std::string CharToString(int8_t value);
std::string Int64ToString(int64_t value);
std::string IntToString(int32_t value);

std::string ToString(short value);
std::string ToString(unsigned short value);
std::string ToString(unsigned char value);
std::string ToString(char value);
std::string ToString(long long value);
std::string ToString(int value);
