/*
 * Decides which links in a player's chat text stay live and defines the handlers for chat link
 * kinds. EscapeChatText walks the text from one '#' to the next and asks KeptLinkLength whether an
 * accepted link starts there; such links are copied verbatim and everything between them goes
 * through EscapeMarkup. Of the handlers, the WWW one alone reacts to a click.
 */
#include "lobby/ChatLinkHandlers.h"

#include "core/app/ShellOpen.h"
#include "gui/TextMarkup.h"
#include "lobby/NickAlphabet.h"

#include <array>
#include <string_view>

namespace {

constexpr int32_t kLeftButton = 1;

constexpr size_t kAddressMinLength = 8;
constexpr size_t kAddressMaxLength = 15;
constexpr const char* kAddressCharacters = "0123456789.";
constexpr char kLinkEnd = '}';

// A link opener paired with the check its argument must pass; a kind missing from the table below
// is escaped like plain text.
struct KeptLink {
    const char* opener;
    bool (*accepts)(const std::string& argument);
};

constexpr std::array<KeptLink, 2> kKeptLinks = { {
    { "#{:nick|", &IsLinkableNick },
    { "#{:ip|", &IsLinkableAddress },
} };

// The length of the accepted link that starts at the position; 0 when none does.
size_t KeptLinkLength(const std::string& text, size_t position)
{
    for (const KeptLink& link : kKeptLinks) {
        const std::string_view opener(link.opener);
        // Near the end of the text compare sees fewer characters than the opener has, which simply
        // counts as no match.
        if (text.compare(position, opener.size(), opener) != 0)
            continue;
        const size_t argumentStart = position + opener.size();
        const size_t end = text.find(kLinkEnd, argumentStart);
        // Without a closing brace the link is unfinished and is treated as plain text.
        if (end == std::string::npos)
            return 0;
        if (link.accepts(text.substr(argumentStart, end - argumentStart)))
            return end + 1 - position;
    }
    return 0;
}

}

bool IsLinkableAddress(const std::string& address)
{
    return address.size() >= kAddressMinLength && address.size() <= kAddressMaxLength
        && ContainsOnlyChars(address, kAddressCharacters);
}

std::string EscapeChatText(const std::string& text)
{
    std::string shown;
    size_t plainStart = 0;
    for (size_t position = text.find('#'); position != std::string::npos; position = text.find('#', position)) {
        const size_t linkLength = KeptLinkLength(text, position);
        if (linkLength == 0) {
            // A refused '#' is stepped over without moving plainStart, so it stays in the plain
            // stretch and is escaped with it.
            ++position;
            continue;
        }
        shown += EscapeMarkup(text.substr(plainStart, position - plainStart));
        shown += text.substr(position, linkLength);
        position += linkLength;
        // The next plain stretch starts right after the link, so the link's own characters are
        // neither escaped nor copied twice.
        plainStart = position;
    }
    return shown + EscapeMarkup(text.substr(plainStart));
}

LinkHandler_Nick::LinkHandler_Nick()
    : LinkHandler(kId)
{
}

IntrusivePtr<TextObject> LinkHandler_Nick::CreateTextNode(const std::vector<std::string>&, const TextRun&)
{
    return nullptr;
}

bool LinkHandler_Nick::Activate(const std::vector<std::string>&, int32_t)
{
    return false;
}

LinkHandler_WWW::LinkHandler_WWW()
    : LinkHandler(kId)
{
}

IntrusivePtr<TextObject> LinkHandler_WWW::CreateTextNode(const std::vector<std::string>&, const TextRun&)
{
    return nullptr;
}

bool LinkHandler_WWW::Activate(const std::vector<std::string>& arguments, int32_t button)
{
    if (arguments.empty() || button != kLeftButton)
        return false;
    ShellOpen(arguments.front());
    return true;
}

LinkHandler_IP::LinkHandler_IP()
    : LinkHandler(kId)
{
}

IntrusivePtr<TextObject> LinkHandler_IP::CreateTextNode(const std::vector<std::string>&, const TextRun&)
{
    return nullptr;
}

bool LinkHandler_IP::Activate(const std::vector<std::string>&, int32_t)
{
    return false;
}
