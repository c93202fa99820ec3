#pragma once

#include <array>
#include <cstdint>
#include <string>

// Fixed chat channels; the index is the channel code, 9 a private channel.
enum EChatChannel : int32_t {
    kChannelBattleCommon,
    kChannelBattleTeam,
    kChannelNone,
    kChannelTrade,
    kChannelModerator,
    kChannelClan,
    kChannelSelected,
    kChannelActive,
    kChatChannelCount,
    kChannelPrivate = 9,
};

inline constexpr std::array<const char*, kChatChannelCount> ChatChannelNames = {
    "$bc", "$bt", "", "$t", "$m", "$c", "$sc", "$sd",
};

// The code of a chat channel name: its index among the fixed channel names (ASCII capitals lowered, whole
// name), 9 for any other name, which is a private conversation's nick.
int32_t ChannelCodeOf(const std::string& name);

// Texts of a delivered chat message that the chat model acts on instead of showing; the index is the command.
inline constexpr std::array<const char*, 1> ControlTexts = {
    "//$clear",
};

// 0 when the text is the clear command (ASCII capitals lowered, whole text), -1 otherwise.
int32_t ClearCommandIndexOf(const std::string& text);
