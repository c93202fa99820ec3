/*
 * Turns market actions into chat commands that start with "/market". The small senders each pass a
 * verb and its numbers to SendMarketCommand, which checks the password, joins the parts with
 * blanks and sends the line. SendMarketQuery also chooses the search criteria and remembers the
 * query in MarketScreen once it is sent. A false result means the command was not sent, for
 * example because the password was refused.
 */
#include "screens/commerce/MarketCommands.h"

#include "client/ChatSender.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "screens/commerce/MarketScreen.h"

namespace {

constexpr const char* kCommandStart = "/market ";
constexpr const char* kPasswordRefused = "market.err_password";
constexpr size_t kMaxPasswordLength = 16;
// Windows-1251 has no character at 0x98; 0xA0 is its no-break space.
constexpr unsigned char kUnassigned = 0x98;
constexpr unsigned char kNoBreakSpace = 0xA0;
constexpr unsigned char kDelete = 0x7F;

// The private search's fixed criteria: every category, levels 1 to 50, ranks 1 to 15, no modification.
constexpr int64_t kPrivateTypes = 65535;
constexpr int64_t kPrivateLevelMin = 1;
constexpr int64_t kPrivateLevelMax = 50;
constexpr int64_t kPrivateRankMin = 1;
constexpr int64_t kPrivateRankMax = 15;
constexpr int64_t kNoModification = 0;
constexpr const char* kBlanks = " \t";

// Blanks separate the parts of a command, so a password may not contain one. The cast to unsigned
// matters where char is signed: byte 0xC0 would be -64 there and fail the test against the space.
bool IsPasswordCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == kDelete || byte == kUnassigned || byte == kNoBreakSpace)
        return false;
    return c != '#' && c != '%' && c != '|';
}

void ShowPasswordRefused()
{
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    popup->SetMessageText(Text(kPasswordRefused), 0, 0);
    ScreenManager::Instance()->Push(popup, 0, true);
}

}

bool IsMarketPassword(const std::string& password)
{
    // The length is counted in bytes, from 1 to 16.
    if (password.empty() || password.size() > kMaxPasswordLength)
        return false;
    for (char c : password) {
        if (!IsPasswordCharacter(c))
            return false;
    }
    return true;
}

bool SendMarketCommand(
    std::string_view verb, std::initializer_list<int64_t> numbers, const std::optional<std::string>& password)
{
    // An empty password passes, as it means that none is set; a missing one means that the command
    // takes none.
    if (password && !password->empty() && !IsMarketPassword(*password)) {
        ShowPasswordRefused();
        return false;
    }
    std::string command = kCommandStart;
    command += verb;
    for (int64_t number : numbers)
        command += " " + std::to_string(number);
    // The password comes last: "/market put 12 500 0 abc". An empty one leaves just the trailing
    // blank.
    if (password)
        command += " " + *password;
    // Sent as built: the chat's markup and link rewriting must not touch a password.
    return SendCommandAsTyped(command, true);
}

bool SendMarketQuery(const MarketFilter* filter)
{
    // Null stands for the screen's current search filter. The copy is what gets sent and
    // remembered.
    const MarketFilter query = filter ? *filter : MarketScreen::searchFilter;
    bool sent = false;
    // A private search with no password typed is sent as an ordinary one. With password "abc" and
    // page 2 the command is "/market show 65535 1 50 1 15 0 2 abc".
    if (query.privateSearch && !query.password.empty()) {
        sent = SendMarketCommand("show",
            { kPrivateTypes, kPrivateLevelMin, kPrivateLevelMax, kPrivateRankMin, kPrivateRankMax, kNoModification,
                query.page },
            query.password);
    } else {
        sent = SendMarketCommand("show",
            { query.type, query.levelMin, query.levelMax, query.rankMin, query.rankMax,
                query.modFilter ? query.modification : kNoModification, query.page });
    }
    // A refused password leaves the last sent query in place.
    if (sent)
        MarketScreen::sentQuery = query;
    return sent;
}

std::string TrimBlanks(const std::string& typed)
{
    const size_t first = typed.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    // The last position exists because a non-blank was found: "  ab " has first 2 and last 3, so 2
    // characters are taken.
    return typed.substr(first, typed.find_last_not_of(kBlanks) - first + 1);
}

bool SendMarketBuy(int64_t itemId)
{
    // With no password argument the command ends after the id, as in "/market buy 12".
    return SendMarketCommand("buy", { itemId });
}

bool SendMarketOffer(int64_t itemId, int32_t bid)
{
    return SendMarketCommand("offer", { itemId, bid });
}

bool SendMarketPut(int64_t itemId, int32_t price, int32_t auction, const std::string& password)
{
    // The string becomes a present password even when empty, so this command goes through the
    // password check, unlike the others with an item id.
    return SendMarketCommand("put", { itemId, price, auction }, password);
}

bool SendMarketGet(int64_t itemId)
{
    return SendMarketCommand("get", { itemId });
}

bool SendMarketPay(int64_t itemId)
{
    return SendMarketCommand("pay", { itemId });
}

bool SendMarketReject(int64_t itemId)
{
    return SendMarketCommand("reject", { itemId });
}

bool SendMarketDebugPay(int64_t itemId, int32_t amount)
{
    // The numbers go out in the order listed, the item id before the amount.
    return SendMarketCommand("debugpay", { itemId, amount });
}
