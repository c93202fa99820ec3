#pragma once

#include <cstddef>
#include <string>

// The characters allowed in nicks.
inline constexpr const char* kNickCharacters = "qwertyuiopasdfghjklzxcvbnm_QWERTYUIOPASDFGHJKLZXCVBNM1234567890-";
// The lengths of a nick that a nick link shows.
inline constexpr size_t kLinkNickMinLength = 4;
inline constexpr size_t kLinkNickMaxLength = 14;

// 4 to 14 characters, each of the nick alphabet.
bool IsLinkableNick(const std::string& nick);
