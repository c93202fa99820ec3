#pragma once

#include <string>

// A system message as display text: "|"-separated fields (a "|" inside "#{...}" does not split), the first a
// "$" language key or a literal, the others its arguments, each filling the next "%s" or, past the last one,
// appended after a "|". An argument is a "$" key, "A~" and an area id (the area's title), "C~" and a clan id
// (the clan's emblem and name) or a literal; an unknown id stays as it is.
std::string TranslateSystemMessage(const std::string& text);
