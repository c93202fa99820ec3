#pragma once

#include <cstdint>
#include <string>

inline constexpr uint16_t kMessageChatText = 204;

// Sends a chat line or a slash command (message 204) after the client's chat rules. True when the message
// was handed to the connection, and also when a banned word stopped a chat line: then blocked is true.
// Every other refusal is false, most with a system line in the selected chat tab.
bool SendChatText(const std::string& target, const std::string& text, bool& blocked, bool floodCheck);
bool SendChatText(const std::string& target, const std::string& text, bool floodCheck);

// "/whois nick"; false for an empty nick.
bool SendWhois(const std::string& nick);
// "/claninfo id"; false for clan 0.
bool SendClanInfo(uint16_t clanId);
