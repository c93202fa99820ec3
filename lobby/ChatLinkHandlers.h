#pragma once

#include "gui/LinkHandler.h"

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
