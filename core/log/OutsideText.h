#pragma once

#include <cstddef>
#include <string>

// Longest piece of outside text that goes into the log as it is.
inline constexpr size_t kMaxLoggedTextLength = 200;

// Text from outside the program (a login, a nick, a peer's text, a file's tag) made fit for one log
// line: control characters become "\n", "\r", "\t" or "\xNN", and a longer text is cut with its true
// length noted, as "first bytes... (N bytes)".
std::string OutsideText(const std::string& text);
