#pragma once

#include <string>

// Where a resource path lies for the player: "/-gui/loginscreen.xml" is "data/-gui/loginscreen.xml".
std::string DataFilePath(const std::string& resourcePath);

// Tells the player in an information popup over what is shown that a data file is damaged and which one. One
// notice per file at a time; nothing more than the log line when the popup's own layout cannot be read.
void ShowDamagedDataNotice(const std::string& resourcePath);
