#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>
#include <string>

// One chat or system line; an empty sender makes it a system line.
class MSGData : public Object {
public:
    MSGData(const std::string& sender, const std::string& channel, const std::string& text);

    std::string sender;
    std::string channel;
    std::string text;
    // Local file time of its making.
    int64_t time { 0 };
    bool playSound { true };
};
