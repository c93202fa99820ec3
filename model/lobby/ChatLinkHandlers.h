#pragma once

#include "gui/LinkHandler.h"

#include <string>

class MessageManager;

// A player's nick, "#{:nick|" nick ["|" clan] "}": a click puts the nick link into the chat's input box, Ctrl+click
// opens the private channel with him, a right or double click asks the server who he is.
class LinkHandler_Nick : public LinkHandler {
public:
    static constexpr int32_t kId = 10;

    explicit LinkHandler_Nick(MessageManager& chat);
    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override;
    bool Activate(const std::vector<std::string>& arguments, int32_t button) override;

private:
    void OpenPrivateChannel(const std::string& nick);
    void RequestWhois(const std::string& nick);

    MessageManager& m_chat;
};

// A web page, "#{:www|" address ["|" caption] "}": a left click opens it in the browser.
class LinkHandler_WWW : public LinkHandler {
public:
    static constexpr int32_t kId = 11;

    LinkHandler_WWW();
    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override;
    bool Activate(const std::vector<std::string>& arguments, int32_t button) override;
};

// A network address, "#{:ip|" address "}": a left click puts the link into the chat's input box.
class LinkHandler_IP : public LinkHandler {
public:
    static constexpr int32_t kId = 12;

    explicit LinkHandler_IP(MessageManager& chat);
    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override;
    bool Activate(const std::vector<std::string>& arguments, int32_t button) override;

private:
    MessageManager& m_chat;
};

// An address an "ip" link shows: 8 to 15 characters, digits and dots only. A nick link's check is IsLinkableNick.
bool IsLinkableAddress(const std::string& address);

// A player's chat text made safe to show: drawn as typed, except the nick and address links that the chat itself
// writes ("#{:nick|" nick "}", "#{:ip|" address "}"), which stay links when their argument passes its check.
std::string EscapeChatText(const std::string& text);
