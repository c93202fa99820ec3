#pragma once

#include <string>

// Byte-wise ASCII case changes; other bytes stay. For keys, switches and names the program knows.
std::string ToLower(std::string text);
std::string ToUpper(std::string text);

// Lower case in the program's code page (Windows-1251): ASCII and Cyrillic. For resource paths.
char ToLowerCodePage(char c);
std::string ToLowerCodePage(std::string text);
