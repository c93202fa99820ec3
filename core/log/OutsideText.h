#pragma once

#include <cstddef>
#include <string>

// Longest piece of outside text that goes into the log as it is.
inline constexpr size_t kMaxLoggedTextLength = 200;

// Text from outside the program (a login, a nick, a peer's text, a file's tag) made fit for one log
// line: control characters become "\n", "\r", "\t" or "\xNN", and a longer text is cut with its true
// length noted, as "first bytes... (N bytes)".
// The text may be in the code page or in UTF-8, and the log is read in either. So the bytes of what a UTF-8
// reader takes as a line break or a terminal control are escaped too, wherever they stand: the C1 controls
// U+0080..U+009F (C2 80..C2 9F, among them NEL and CSI) and the separators U+2028 and U+2029 (E2 80 A8,
// E2 80 A9). A single byte 0x80..0x9F is a printable letter of the code page (Windows-1251 "…", "›") and stays.
std::string OutsideText(const std::string& text);
