#pragma once

#include "gui/LinkHandler.h"

#include <string>

// The link kinds of chat texts: "nick", "www" and "ip". Until the chat draws them, they make no text
// object of their own and the text shows as it is written.

class LinkHandler_Nick : public LinkHandler {
public:
    static constexpr int32_t kId = 10;

    LinkHandler_Nick();
    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override;
    bool Activate(const std::vector<std::string>& arguments, int32_t button) override;
};

// A left click opens the address in the browser.
class LinkHandler_WWW : public LinkHandler {
public:
    static constexpr int32_t kId = 11;

    LinkHandler_WWW();
    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override;
    bool Activate(const std::vector<std::string>& arguments, int32_t button) override;
};

class LinkHandler_IP : public LinkHandler {
public:
    static constexpr int32_t kId = 12;

    LinkHandler_IP();
    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override;
    bool Activate(const std::vector<std::string>& arguments, int32_t button) override;
};

// An address an "ip" link shows: 8 to 15 characters, digits and dots only. A nick link's check is IsLinkableNick.
bool IsLinkableAddress(const std::string& address);

// A player's chat text made safe to show: drawn as typed, except the nick and address links that the chat itself
// writes ("#{:nick|" nick "}", "#{:ip|" address "}"), which stay links when their argument passes its check.
std::string EscapeChatText(const std::string& text);
