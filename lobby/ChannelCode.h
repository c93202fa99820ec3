#pragma once

#include <cstdint>
#include <string>

// The code of a chat channel name: its index among the fixed channel names (ASCII capitals lowered, whole
// name), 9 for any other name, which is a private conversation's nick.
int32_t ChannelCodeOf(const std::string& name);
