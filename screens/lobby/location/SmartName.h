#pragma once

#include "core/object/IntrusivePtr.h"

#include <string>
#include <utility>

// A clan name kept beside a ranking row, for the page's search.
class SmartName : public Object {
public:
    explicit SmartName(std::string text) : name(std::move(text)) { }

    std::string name;
};
