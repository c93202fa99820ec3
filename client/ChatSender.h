#pragma once

#include <cstdint>
#include <string>

inline constexpr uint16_t kMessageChatText = 204;

// Sends a chat line or a slash command (message 204) after the client's chat rules. True when the message
// was handed to the connection, and also when a banned word stopped a chat line: then blocked is true.
// Every other refusal is false, most with a system line in the selected chat tab.
bool SendChatText(const std::string& target, const std::string& text, bool& blocked, bool floodCheck);
bool SendChatText(const std::string& target, const std::string& text, bool floodCheck);
// A slash command to the current channel exactly as given: no markup stripping and no link removal, so that a typed
// secret in it reaches the server unchanged; the length, flood and channel rules are those of SendChatText. False for
// a text that is not a command.
bool SendCommandAsTyped(const std::string& command, bool floodCheck);
// A line typed in a chat input: its target prefix or the selected tab's channel, then SendChatText with the flood
// check. True when the input should be cleared (sent, or stopped by a banned word); a sent line joins the input history.
bool SendTypedChat(const std::string& typed);

// A typed text fit to stand between the double quotes of a slash command: every '"' becomes "'", control characters
// are dropped and the blanks at both ends removed, so the text can't end the quoted argument early.
std::string MakeQuotedArgument(const std::string& text);

// One word of a slash command: not empty, and without a blank or a control character.
bool IsCommandWord(const std::string& text);

// "/whois nick"; false, sending nothing, for a nick that is empty or holds a blank or a control character.
bool SendWhois(const std::string& nick);
// "/claninfo id"; false for clan 0.
bool SendClanInfo(uint16_t clanId);
