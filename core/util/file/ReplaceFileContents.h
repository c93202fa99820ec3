#pragma once

#include <string>

// Writes the text to a fresh owner-only file beside the path, flushes it to the disk and renames it over the path,
// so that a crash or a full disk leaves the old file or the new one, never a part. False, with an Error line and no
// file left beside the path, when a step fails.
bool ReplaceFileContents(const std::string& path, const std::string& text);
