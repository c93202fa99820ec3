/*
 * Checks the rules that a chat line passes before it is sent, and the exact bytes that reach the
 * scripted lobby peer. The fixture connects and enters the lobby, then moves the clock so that no
 * flood rule applies at the start. The table test sets the client's times, flags and options for a
 * case, calls SendChatText, and compares the result, the blocked flag, the message sent and the
 * notice shown in the "$sc" channel. The later tests cover the time stamps, the trade tab and the
 * wrappers that send commands. Tests that send several lines depend on the clock steps between
 * them.
 */
#include "client/ChatSender.h"
#include "client/config/UserConfig.h"
#include "gui/ScreenManager.h"
#include "model/lobby/ChatWordFilter.h"
#include "screens/lobby/location/LocationScreen.h"

#include "support/LobbyPeerFixture.h"

namespace {

// File time counts units of 100 ns, so a minute is 60 x 10,000,000 of them.
constexpr int64_t kFileTimeMinute = 600000000;
constexpr int64_t kChatSenderLongAgoMs = 100000;

class ChatSender : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        Connect();
        EnterLobby();
        Advance(kChatSenderLongAgoMs);
    }

    // The clock that lastChatTime and lastChargeTime are measured on, in milliseconds. The end of
    // a silence is set from timeSync instead.
    int64_t GameNow() const { return Application::Instance()->GetGameTimer()->GetTime(); }

    // Replaces the whole ignore list with one that holds just this nick, so a second call would
    // drop the first nick.
    void Ignore(const std::string& nick)
    {
        client->playerLists[GameClient::kListIgnore] = MakeCounted<PlayerTagSortedBlock>();
        client->playerLists[GameClient::kListIgnore]->Insert(MakeCounted<PlayerTag>(nick));
    }
};

// One row of the rules table: first the call and the client's state, then what is expected. The
// rows are filled by position, so a field added or moved here shifts the values of the rows below.
struct ChatCase {
    const char* what;
    std::string target;
    std::string text;
    bool floodCheck { true };
    int64_t sinceLineMs { kChatSenderLongAgoMs };
    // Charge commands have their own gap of 5000 ms, kept even when floodCheck is off.
    int64_t sinceChargeMs { kChatSenderLongAgoMs };
    // Of the silence left, in file-time units; 0 for none.
    int64_t muteLeft { 0 };
    // With 0x80 set the colour markup stays in the line; without it the markup is stripped before
    // sending.
    uint16_t flags { 0 };
    // With a nonzero location, a public or "$bt" line that starts with a trade word goes to "$t".
    // A line to a named player keeps its target.
    uint16_t location { 0 };
    bool ignorePrivateOption { true };
    bool result { true };
    // A line stopped for a banned word returns true with blocked set, although nothing is sent.
    // The other refusals return false and leave blocked false.
    bool blocked { false };
    // The line sent, or nothing when sentText is empty.
    std::string sentTarget;
    std::string sentText;
    std::string notice;
};

TEST_F(ChatSender, RulesInOrderAndMessage204ByteForByte)
{
    Ignore("Grumpy");
    // The listed word is matched as a whole word, in either case and with the digit 0 standing for
    // the letter o: "IDI0T!" is caught, while "idiotic" passes.
    folder.WriteFile("bannedwords.txt", "idiot\n");
    ASSERT_TRUE(BannedWordList::Instance()->Load(folder / "bannedwords.txt"));
    const std::string max(250, 'a');
    // Many rows come in pairs on either side of a limit. Length is judged after stripping: 14
    // bytes of markup and 250 of text make 264 typed bytes, yet the line passes. The silence
    // notice gives whole minutes rounded down, so five minutes and one unit shows 5, and one unit
    // under a minute shows 0. Commands pass both the silence and the banned words. "Buy" counts as
    // a trade word despite its capital, but the Cyrillic word in capitals does not.
    const ChatCase cases[] = {
        { "250 bytes", "", max, true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, true, false, "", max, "" },
        { "251 bytes", "", max + "a", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, false, false, "", "", "" },
        { "limit after stripping", "", "#{!0xFFFF0000}" + max, true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, true,
            false, "", max, "" },
        { "markup kept for flag 0x80", "Bob", "#{!0xFFFF0000}red", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0x80, 0, true,
            true, false, "Bob", "#{!0xFFFF0000}red", "" },
        { "empty after stripping", "", "#{!0xFF00FF00}", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, false, false,
            "", "", "" },
        { "499 ms", "", "hi", true, 499, kChatSenderLongAgoMs, 0, 0, 0, true, false, false, "", "", "$msg.antiflood" },
        { "500 ms", "", "hi", true, 500, kChatSenderLongAgoMs, 0, 0, 0, true, true, false, "", "hi", "" },
        { "499 ms unchecked", "", "hi", false, 499, kChatSenderLongAgoMs, 0, 0, 0, true, true, false, "", "hi", "" },
        { "charge 4999 ms", "", "/CHARGE 5", false, kChatSenderLongAgoMs, 4999, 0, 0, 0, true, false, false, "", "",
            "$msg.antiflood" },
        { "charge 5000 ms", "", "/CHARGE 5", false, kChatSenderLongAgoMs, 5000, 0, 0, 0, true, true, false, "", "/CHARGE 5",
            "" },
        { "muted line", "", "hi", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 5 * kFileTimeMinute + 1, 0, 0, true, false, false,
            "", "", "$msg.yousilenced|5" },
        { "muted last minute", "", "hi", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, kFileTimeMinute - 1, 0, 0, true, false,
            false, "", "", "$msg.yousilenced|0" },
        { "muted command", "", "/whois Bob", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, kFileTimeMinute, 0, 0, true, true,
            false, "", "/whois Bob", "" },
        { "banned line", "", "you IDI0T!", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, true, true, "", "",
            "$msg.antibrutal" },
        { "banned command", "", "/whois idiot", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, true, false, "",
            "/whois idiot", "" },
        { "banned word inside a word", "", "idiotic", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, true, false, "",
            "idiotic", "" },
        { "no one to reply", "?", "hi", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, false, false, "", "",
            "$msg.noonetoreply" },
        { "ignored target", "grumpy", "hi", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, false, false, "", "",
            "$msg.ignorelist_added" },
        { "ignored target, option off", "Grumpy", "hi", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, false, true, false,
            "Grumpy", "hi", "" },
        { "command links", "", "/whois #{:nick|Bob} #{:ip|10.0.0.1} #{:nick|Al}", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0,
            0, 0, true, true, false, "", "/whois Bob 10.0.0.1 Al", "" },
        { "line keeps links", "", "hi #{:nick|Bob}", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, true, false, "",
            "hi #{:nick|Bob}", "" },
        { "trade word", "", "Buy Sword, 5 coins", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 7, true, true, false, "$t",
            "Buy Sword, 5 coins", "" },
        { "trade word outside a location", "", "Buy Sword", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 0, true, true,
            false, "", "Buy Sword", "" },
        { "trade word in battle", "$bt", "  selling!", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 7, true, true, false,
            "$t", "  selling!", "" },
        { "trade word private", "Bob", "buy", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 7, true, true, false, "Bob", "buy",
            "" },
        { "trade command", "", "/sell 5", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 7, true, true, false, "$t", "/sell 5",
            "" },
        { "longer word", "", "buyer", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 7, true, true, false, "", "buyer", "" },
        { "Cyrillic trade word", "", "\xEF\xF0\xEE\xE4\xE0\xEC \xEC\xE5\xF7", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 7,
            true, true, false, "$t", "\xEF\xF0\xEE\xE4\xE0\xEC \xEC\xE5\xF7", "" },
        { "capital Cyrillic", "", "\xCF\xD0\xCE\xC4\xC0\xCC", true, kChatSenderLongAgoMs, kChatSenderLongAgoMs, 0, 0, 7, true, true, false,
            "", "\xCF\xD0\xCE\xC4\xC0\xCC", "" },
    };
    for (const ChatCase& c : cases) {
        // Setting the stamps back from the current time gives an exact age: 499 is still refused
        // by the flood rule and 500 is let through.
        client->lastChatTime = GameNow() - c.sinceLineMs;
        client->lastChargeTime = GameNow() - c.sinceChargeMs;
        client->ownPlayer->flags = c.flags;
        client->ownPlayer->locationId = c.location;
        // Zero means no silence at all, so it is stored as it is and not turned into a time that
        // ends now.
        const int64_t muteEnd = c.muteLeft == 0 ? 0 : client->timeSync->GetTime() + c.muteLeft;
        client->ownPlayer->times[Player::kTimeSilenceEnd] = muteEnd;
        UserConfig::Instance()->settings.ignore[1] = c.ignorePrivateOption;
        // Starts as the opposite of the expected value, so the check passes only if SendChatText
        // writes the flag, on refusals too.
        bool blocked = !c.blocked;
        EXPECT_EQ(SendChatText(c.target, c.text, blocked, c.floodCheck), c.result) << c.what;
        EXPECT_EQ(blocked, c.blocked) << c.what;
        if (!c.sentText.empty())
            ExpectReceived(kMessageChatText, Concat({ WireText(c.sentTarget), WireText(c.sentText) }));
        // Taking the lines also removes them, so the next case is compared with its own notices
        // alone.
        const std::vector<std::string> notices = TakeLines("$sc");
        EXPECT_EQ(notices, c.notice.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.notice })
            << c.what;
    }
    // Rows without sentText have no check of their own on the wire; a line sent for one of them
    // would show up here at the latest.
    ExpectNothingMoreSent();
}

TEST_F(ChatSender, SentLineAndAcceptedChargeStampTheirTimes)
{
    // The flood check is off in this test because the second line follows after just 10 ms.
    ASSERT_TRUE(SendChatText("", "hi", false));
    EXPECT_EQ(client->lastChatTime, GameNow());
    Advance(10);
    // There is no one to reply to, so the call fails, yet the charge time is already stamped: that
    // happens before the target is checked. The chat time keeps the value of the first line, 10 ms
    // earlier.
    EXPECT_FALSE(SendChatText("?", "/charge 1", false));
    EXPECT_EQ(client->lastChargeTime, GameNow());
    EXPECT_EQ(client->lastChatTime, GameNow() - 10);
}

TEST_F(ChatSender, TradeRedirectShowsTheTradeTab)
{
    client->ownPlayer->locationId = 3;
    IntrusivePtr<MsgChannelData> trade = client->messages.CreateChannel("$t", false, false);
    // Hidden on purpose, so that the redirected line has a tab to bring back into view.
    trade->hidden = true;
    ASSERT_TRUE(SendChatText("", "sell", true));
    EXPECT_FALSE(trade->hidden);
    ExpectReceived(kMessageChatText, Concat({ WireText("$t"), WireText("sell") }));
}

TEST_F(ChatSender, WrappersAndAutoCombat)
{
    // Another player's nick as it came: never more than one word of the command.
    for (const char* nick : { "", "Bob Al", "Bob\n/kick Al", "\tBob" })
        EXPECT_FALSE(SendWhois(nick)) << nick;
    // Clan id 0 is refused, while 65535, the highest 16-bit id, is sent further down.
    EXPECT_FALSE(SendClanInfo(0));
    ASSERT_TRUE(SendWhois("Bob"));
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText("/whois Bob") }));
    Advance(500);
    ASSERT_TRUE(SendClanInfo(65535));
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText("/claninfo 65535") }));

    // A location screen has to be on the stack for its panel update to be counted; the refused
    // attempt below must not add to that count.
    IntrusivePtr<LocationScreen> location = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(location, 0, true);
    // No time has passed since the clan info command, so the flood rule refuses this one, and
    // autoCombat must stay false when its command was not sent.
    EXPECT_FALSE(client->SetAutoCombat(true));
    EXPECT_FALSE(client->autoCombat);
    EXPECT_EQ(TakeLines("$sc"), std::vector<std::string> { "$msg.antiflood" });
    Advance(500);
    ASSERT_TRUE(client->SetAutoCombat(true));
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText("/autocombat 1") }));
    EXPECT_TRUE(client->autoCombat);
    EXPECT_EQ(location->randomBattlePanelUpdates, 1);
    Advance(500);
    // Aborting activities turns auto combat off through the same command, so the server is told as
    // well as the flag cleared.
    client->AbortActivities(0);
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText("/autocombat 0") }));
    EXPECT_FALSE(client->autoCombat);
    ExpectNothingMoreSent();
}

TEST_F(ChatSender, CommandAsTypedKeepsItsTextAndKeepsTheSenderRules)
{
    // The link is the part that differs between the two paths: sent as typed it keeps its markup,
    // while SendChatText reduces it to the plain nick.
    const std::string linked = "/market put 7 500 0 #{:nick|Bob}";
    ASSERT_TRUE(SendCommandAsTyped(linked, true));
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText(linked) }));
    // The ordinary path takes the link apart.
    ASSERT_TRUE(SendChatText("", linked, false));
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText("/market put 7 500 0 Bob") }));

    Advance(10);
    EXPECT_FALSE(SendCommandAsTyped("/market get 7", true)) << "flood rule";
    EXPECT_EQ(TakeLines("$sc"), std::vector<std::string> { "$msg.antiflood" });
    // Moves past the flood rule, so the two refusals below can come only from the text itself.
    Advance(kChatSenderLongAgoMs);
    EXPECT_FALSE(SendCommandAsTyped("market get 7", true)) << "not a command";
    // The slash makes this 251 bytes, one over the limit.
    EXPECT_FALSE(SendCommandAsTyped("/" + std::string(250, 'a'), true)) << "too long";
    ExpectNothingMoreSent();
}

}
