#pragma once

#include <cstdint>
#include <string>
#include <vector>

// UTF-8 text to a Windows code page; an empty string and an Error line when the code page is unknown.
std::string ConvertCodePage(const char* text, int length, uint32_t codePage);

// Each UTF-8 sequence becomes the low byte of its code point; a length of -1 reads up to a zero byte.
std::string DecodeUtf8(const char* text, int length);

// Drops bytes below 32 and, when allowed is not empty, every byte not in allowed.
std::string FilterChars(const std::string& text, const std::string& allowed);

// The text between double quotes, as log lines show names and paths.
std::string Quoted(const std::string& text);

// Replaces every occurrence, searching from the end of the text towards its start.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);

// Splits at "\n", "\r\n", "\n\r" and "\r"; an empty text gives one empty line.
void SplitLines(std::string text, std::vector<std::string>& lines);
