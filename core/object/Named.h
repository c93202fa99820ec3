#pragma once

#include <string>

// Second base of tasks, screens, GUI objects and icons; the owners use the name directly.
class Named {
public:
    std::string name;
};
