#pragma once

#include <string>
#include <vector>

// The lobby's chat model: its channels and the own nick they were built for.
class MessageManager {
public:
    std::vector<std::string> channels;
    std::string ownNick;
};
