#pragma once

#include "gui/Screen.h"

#include <string>

// A bare screen of the given name on the stack, for code that looks for another screen by name.
class NamedScreen : public Screen {
public:
    explicit NamedScreen(const std::string& screenName) { name = screenName; }
    void ProcessInput() override { }
};
