#pragma once

#include <string>

// The C library's atof: 0 when no number begins the text. Every XML reader reads its real values with it.
float ParseFloat(const std::string& text);
