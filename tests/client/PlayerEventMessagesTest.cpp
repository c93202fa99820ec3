/*
 * Delivers player-list events (message 210) and chat lines (message 204) to a lobby client and
 * compares what reaches the message queue. A typical test stores a first list with Start, which is
 * silent, then sends a second event whose tags differ from the stored ones and drains the queue
 * with TakeAll. Player lists and their dirty flags live in the client, while queue, settings,
 * language and locations are singletons shared by the tests, so the fixture prepares them before
 * it connects.
 */
#include "client/config/UserConfig.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "model/world/LocationManager.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyTagWire.h"
#include "support/MessageDelivery.h"
#include "support/ProjectData.h"

namespace {

constexpr uint16_t kHidden = 0x0400;
constexpr uint16_t kModerator = 0x0040;

Bytes EventWire(uint8_t kind, const std::vector<TagSpec>& tags)
{
    return Concat({ { kind }, TagsWire(tags) });
}

class PlayerEventMessages : public LobbyPeerFixture {
protected:
    PlayerEventMessages()
    {
        // Screens and queued lines of an earlier test would outlive it in their singletons, so
        // both are emptied first.
        ScreenManager::Instance()->RemoveAll();
        while (MessageQueue::Instance()->Pop()) { }
        client->Reset();
        UserConfig::Instance()->settings.notify = { true, true, true, true };
        EXPECT_EQ(LinkProjectData(), "");
        EXPECT_TRUE(LanguageResources::Instance()->SwitchTo(0));
        // Area 3 has just a title key here; the notices expect "North Blockpost", which comes from
        // the language loaded above. Area 8, to which a later case moves a friend, is not defined.
        const std::string areas = "<locations><area><id>3</id><title>Screen.Map.area3</title>"
                                  "<setting><settingid>1</settingid></setting></area></locations>";
        IntrusivePtr<MemoryFile> stream = Stream(Bytes(areas.begin(), areas.end()));
        stream->Seek(0, BaseFile::kSeekBegin);
        LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
        Connect();
        EnterLobby();
        client->ownPlayer->SetNick("Kestrel");
    }

    ~PlayerEventMessages() override { ScreenManager::Instance()->RemoveAll(); }

    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    // The first event of a kind stores the list quietly.
    void Start(uint8_t kind, const std::vector<TagSpec>& tags)
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(Deliver(210, EventWire(kind, tags)));
        ASSERT_TRUE(TakeAll().empty());
    }

    std::vector<std::string> TakeAll()
    {
        // Pop returns null once the queue is empty, which ends the loop, so the next call reports
        // just the lines that came after this one.
        std::vector<std::string> lines;
        while (IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop())
            lines.push_back(line->channel + " " + line->text);
        return lines;
    }

    std::vector<std::string> Nicks(int32_t kind) const { return ListedNicks(*client, kind); }
};

TEST_F(PlayerEventMessages, FirstListOfAKindIsQuietEvenForFriendsOnline)
{
    // Amyas counts as online by the default state and Bo, with state 4, as offline; neither gives
    // a notice in a first list.
    ASSERT_TRUE(Deliver(210, EventWire(1, { { .nick = "Amyas" }, { .nick = "Bo", .state = 4 } })));
    EXPECT_TRUE(TakeAll().empty());
    EXPECT_EQ(Nicks(1), (std::vector<std::string> { "Amyas", "Bo" }));
    EXPECT_TRUE(client->playerListDirty[1]);
}

TEST_F(PlayerEventMessages, AddedAndRemovedPlayersAreToldOnTheirListsChannel)
{
    const struct {
        uint8_t kind;
        const char* added;
        const char* removed;
    } cases[] = {
        { 0, nullptr, nullptr },
        { 1, "$sd $msg.friendlist_add|#{:nick|Cyrus}", "$sd $msg.friendlist_del|#{:nick|Amyas}" },
        { 2, "$sd $msg.ignorelist_add|#{:nick|Cyrus}", "$sd $msg.ignorelist_del|#{:nick|Amyas}" },
        { 3, "$c $msg.event_clan_join|#{:nick|Cyrus}", "$c $msg.event_clan_leave|#{:nick|Amyas}" },
    };
    for (const auto& c : cases) {
        // A reset client has no stored lists, which makes Start's event a first list again for the
        // next kind.
        client->Reset();
        EnterLobby();
        client->ownPlayer->SetNick("Kestrel");
        Start(c.kind, { { .nick = "Amyas" } });
        // Start marks lists dirty as well; clearing the flags ties the checks below to the second
        // event.
        client->playerListDirty = {};
        // Level 0 removes a listed player and adds one who is not listed.
        ASSERT_TRUE(Deliver(210, EventWire(c.kind, { { .nick = "Amyas", .level = 0 }, { .nick = "Cyrus", .level = 0 } })));
        std::vector<std::string> expected;
        // Kind 0 has no texts and so expects silence. The other kinds expect the removal first, in
        // the order of the tags.
        if (c.removed)
            expected = { c.removed, c.added };
        EXPECT_EQ(TakeAll(), expected) << int(c.kind);
        EXPECT_EQ(Nicks(c.kind), (std::vector<std::string> { "Cyrus" })) << int(c.kind);
        // A change in one of the kinds 1 to 3 marks list 0 as well.
        EXPECT_TRUE(client->playerListDirty[0]) << int(c.kind);
        EXPECT_TRUE(client->playerListDirty[c.kind]) << int(c.kind);
    }
}

// One event gives at most one notice about presence, place or game, tried in that order, and then
// possibly one about the level. Going from offline to area 3 reports online alone. A move to area
// 8, which is not loaded, settles on the place notice and shows nothing, so the new game goes
// unmentioned. A rise from level 1 to 2 is told, a fall from 3 to 1 is not.
TEST_F(PlayerEventMessages, FriendNoticesTakeTheFirstThatAppliesThenTheLevel)
{
    const struct {
        const char* name;
        TagSpec old;
        TagSpec now;
        // Decides the cases with a hidden friend: no bits give silence, kModerator lets the notice
        // through.
        uint16_t ownFlags;
        // A game name is escaped before it enters a line: #{<0} is put between # and {, so that a
        // game called #{:nick|x} shows as typed and not as a link.
        std::vector<std::string> lines;
    } cases[] = {
        { "offline", { .nick = "Amyas" }, { .nick = "Amyas", .state = 4 }, 0,
            { "$sd $msg.event_offline|#{friend16}|#{:nick|Amyas}" } },
        { "online beats location", { .nick = "Amyas", .state = 4 }, { .nick = "Amyas", .areaId = 3 }, 0,
            { "$sd $msg.event_online|#{friend16}|#{:nick|Amyas}" } },
        { "location", { .nick = "Amyas" }, { .nick = "Amyas", .areaId = 3 }, 0,
            { "$sd $msg.event_location|#{friend16}|#{:nick|Amyas}|North Blockpost" } },
        { "unknown area ends the search", { .nick = "Amyas" }, { .nick = "Amyas", .areaId = 8, .game = "Duel" }, 0, {} },
        { "into a game", { .nick = "Amyas", .areaId = 3 }, { .nick = "Amyas", .areaId = 3, .game = "Duel" }, 0,
            { "$sd $msg.event_ingame|#{friend16}|#{:nick|Amyas}|Duel" } },
        { "out of a game", { .nick = "Amyas", .areaId = 3, .game = "Duel" }, { .nick = "Amyas", .areaId = 3 }, 0,
            { "$sd $msg.event_outgame|#{friend16}|#{:nick|Amyas}|Duel" } },
        { "game name shown as typed", { .nick = "Amyas", .areaId = 3 },
            { .nick = "Amyas", .areaId = 3, .game = "#{:nick|x}" }, 0,
            { "$sd $msg.event_ingame|#{friend16}|#{:nick|Amyas}|##{<0}{:nick|x}" } },
        { "hidden friend to a user of no status", { .nick = "Amyas", .flags = kHidden, .areaId = 3 },
            { .nick = "Amyas", .flags = kHidden, .areaId = 3, .game = "Duel" }, 0, {} },
        { "hidden friend to a moderator", { .nick = "Amyas", .flags = kHidden, .areaId = 3 },
            { .nick = "Amyas", .flags = kHidden, .areaId = 3, .game = "Duel" }, kModerator,
            { "$sd $msg.event_ingame|#{friend16}|#{:nick|Amyas}|Duel" } },
        { "level 1 is no news", { .nick = "Amyas", .level = 3 }, { .nick = "Amyas", .level = 1 }, 0, {} },
        { "level with a game", { .nick = "Amyas", .level = 1, .areaId = 3 },
            { .nick = "Amyas", .level = 2, .areaId = 3, .game = "Duel" }, 0,
            { "$sd $msg.event_ingame|#{friend16}|#{:nick|Amyas}|Duel",
                "$sd $msg.event_levelup|#{friend16}|#{:nick|Amyas}|2" } },
        { "unchanged", { .nick = "Amyas", .areaId = 3 }, { .nick = "Amyas", .areaId = 3 }, 0, {} },
    };
    for (const auto& c : cases) {
        client->Reset();
        EnterLobby();
        client->ownPlayer->SetNick("Kestrel");
        client->ownPlayer->flags = c.ownFlags;
        Start(1, { c.old });
        ASSERT_TRUE(Deliver(210, EventWire(1, { c.now })));
        EXPECT_EQ(TakeAll(), c.lines) << c.name;
        ASSERT_TRUE(client->playerLists[1]->FindByNick("Amyas"));
        // The list takes the new tag even when no line is shown, as with the hidden friend who
        // enters a game.
        EXPECT_EQ(client->playerLists[1]->FindByNick("Amyas")->gameName, c.now.game) << c.name;
    }
}

TEST_F(PlayerEventMessages, FriendNoticesFollowTheirOptions)
{
    // In one event the friend comes online, appears in area 3 and rises from level 2 to 3. With
    // option 0 off, the online notice is passed over and the location notice takes its place; with
    // option 1 or 2 off, the online notice still comes first; option 3 removes the level line. The
    // table of expected lines is indexed by option, so a new notice key needs a row of its own.
    for (size_t option = 0; option < UserSettings::kNoticeKeys; ++option) {
        client->Reset();
        EnterLobby();
        client->ownPlayer->SetNick("Kestrel");
        UserConfig::Instance()->settings.notify = { true, true, true, true };
        UserConfig::Instance()->settings.notify[option] = false;
        Start(1, { { .nick = "Amyas", .level = 2, .state = 4 } });
        ASSERT_TRUE(Deliver(210, EventWire(1, { { .nick = "Amyas", .level = 3, .areaId = 3 } })));
        const std::vector<std::string> lines = TakeAll();
        const std::vector<std::string> expected[] = {
            { "$sd $msg.event_location|#{friend16}|#{:nick|Amyas}|North Blockpost",
                "$sd $msg.event_levelup|#{friend16}|#{:nick|Amyas}|3" },
            { "$sd $msg.event_online|#{friend16}|#{:nick|Amyas}", "$sd $msg.event_levelup|#{friend16}|#{:nick|Amyas}|3" },
            { "$sd $msg.event_online|#{friend16}|#{:nick|Amyas}", "$sd $msg.event_levelup|#{friend16}|#{:nick|Amyas}|3" },
            { "$sd $msg.event_online|#{friend16}|#{:nick|Amyas}" },
        };
        EXPECT_EQ(lines, expected[option]) << option;
    }
}

TEST_F(PlayerEventMessages, ClanRankChangeIsToldOnTheClanChannel)
{
    Start(3, { { .nick = "Amyas", .clanId = 4, .clanRank = 0 } });
    ASSERT_TRUE(Deliver(210, EventWire(3, { { .nick = "Amyas", .clanId = 4, .clanRank = 3 } })));
    EXPECT_EQ(TakeAll(), (std::vector<std::string> { "$c $clan.newprevilege|#{:nick|Amyas}|$clan.clanstatus3" }));
}

TEST_F(PlayerEventMessages, OwnTagSetsTheOwnFlagsAndClanAndLeavingTheClanDropsTheMemberList)
{
    client->ownPlayer->SetClanId(4);
    client->clanData = MakeCounted<ClanData>();
    client->clanBattles->Add(MakeCounted<ClanBattleTag>());
    client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(9, 1));
    Start(3, { { .nick = "Kestrel", .clanId = 4, .clanRank = 7 }, { .nick = "Amyas", .clanId = 4 } });
    EXPECT_EQ(client->ownPlayer->clanRank, 7);

    // Level 0 on the own nick means leaving the clan. The flags of the tag are still copied to the
    // own player, while clan id and rank go to 0.
    ASSERT_TRUE(Deliver(210, EventWire(3, { { .nick = "Kestrel", .level = 0, .flags = 0x0008 } })));
    EXPECT_EQ(TakeAll(), (std::vector<std::string> { "$c $msg.event_clan_leave|#{:nick|Kestrel}" }));
    // The list itself is gone, not just emptied; that is what makes the next clan event a first
    // list.
    EXPECT_FALSE(client->playerLists[3]);
    EXPECT_EQ(client->ownPlayer->clanId, 0);
    EXPECT_EQ(client->ownPlayer->clanRank, 0);
    EXPECT_EQ(client->ownPlayer->flags, 0x0008);
    EXPECT_FALSE(client->clanData);
    EXPECT_TRUE(client->clanBattles->tags.empty());
    EXPECT_TRUE(client->clanDiplomacy->tags.empty());

    // The next clan list is a first list again.
    ASSERT_TRUE(Deliver(210, EventWire(3, { { .nick = "Amyas", .clanId = 4 } })));
    EXPECT_TRUE(TakeAll().empty());
}

TEST_F(PlayerEventMessages, RefusedEventsChangeNothing)
{
    Start(1, { { .nick = "Amyas" } });
    client->playerListDirty = {};
    // Valid as it stands, it would add Cyrus. The stray byte and the cut tag are made from it, so
    // a client that applied tags before checking the whole body would show him in the list.
    const Bytes good = EventWire(1, { { .nick = "Cyrus" } });
    const struct {
        const char* name;
        Bytes body;
        const char* log;
    } cases[] = {
        { "kind above 3", EventWire(4, { { .nick = "Cyrus" } }), "an index is outside its table" },
        { "stray byte", Concat({ good, { 0 } }), " ---->>>  Stream has unprocessed data: 1" },
        { "cut tag", Bytes(good.begin(), good.end() - 1), "the body ends early" },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Deliver(210, c.body)) << c.name;
        EXPECT_TRUE(capture->Contains(c.log)) << c.name;
        EXPECT_EQ(Nicks(1), (std::vector<std::string> { "Amyas" })) << c.name;
        EXPECT_EQ(client->playerListDirty, (std::array<bool, 4> {})) << c.name;
        EXPECT_TRUE(TakeAll().empty()) << c.name;
    }
}

TEST_F(PlayerEventMessages, NickThatWouldBreakItsLinkIsShownAsTyped)
{
    Start(1, { { .nick = "Amyas" } });
    // The closing brace in the nick would end a #{:nick|...} link early, so the line carries the
    // nick without a link and with its own #{ escaped.
    ASSERT_TRUE(Deliver(210, EventWire(1, { { .nick = "x}#{gold16}" } })));
    EXPECT_EQ(TakeAll(), (std::vector<std::string> { "$sd $msg.friendlist_add|x}##{<0}{gold16}" }));
}

TEST_F(PlayerEventMessages, ChatLinesGoToTheQueueAsSentAndAnEmptyTextIsDropped)
{
    const auto line = [](const std::string& sender, const std::string& channel, const std::string& text) {
        return Concat({ WireText(sender), WireText(channel), WireText(text) });
    };
    EXPECT_TRUE(Deliver(204, line("Amyas", "$t", "sell #{:nick|Amyas}")));
    // An empty text is a valid message that queues nothing, whereas the stray byte in the next one
    // gets the whole message refused, so "late" is not queued either.
    EXPECT_TRUE(Deliver(204, line("Amyas", "", "")));
    EXPECT_FALSE(Deliver(204, Concat({ line("Amyas", "", "late"), { 1 } })));
    IntrusivePtr<MSGData> first = MessageQueue::Instance()->Pop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sender, "Amyas");
    EXPECT_EQ(first->channel, "$t");
    EXPECT_EQ(first->text, "sell #{:nick|Amyas}");
    EXPECT_FALSE(MessageQueue::Instance()->Pop());
}

TEST_F(PlayerEventMessages, ChatOfAPlayerOnTheIgnoreListVanishesWhereTheOptionsSay)
{
    const auto line = [](const std::string& sender, const std::string& channel) {
        return Concat({ WireText(sender), WireText(channel), WireText(sender + " on " + channel) });
    };
    ASSERT_TRUE(Deliver(210, EventWire(2, { { .nick = "Mallory" } })));
    MessageQueue* queue = MessageQueue::Instance();
    while (queue->HasMessages())
        queue->Pop();
    UserSettings& settings = UserConfig::Instance()->settings;
    // The three options cover the empty channel, the channels $t and $bt, and the own nick as
    // channel. With the team option off, Mallory still appears on $bt and $t, so six of the eight
    // lines remain. They are set here because the fixture resets just the notice options.
    settings.ignore[UserSettings::kIgnoreMessageCommon] = true;
    settings.ignore[UserSettings::kIgnoreMessageTeam] = false;
    settings.ignore[UserSettings::kIgnoreMessagePrivate] = true;
    for (const char* channel : { "", "$bt", "Kestrel", "$t" }) {
        ASSERT_TRUE(Deliver(204, line("Mallory", channel)));
        ASSERT_TRUE(Deliver(204, line("Amyas", channel)));
    }
    std::vector<std::string> shown;
    while (queue->HasMessages()) {
        if (IntrusivePtr<MSGData> popped = queue->Pop())
            shown.push_back(popped->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string> { "Amyas on ", "Mallory on $bt", "Amyas on $bt", "Amyas on Kestrel",
                         "Mallory on $t", "Amyas on $t" }));
}

TEST_F(PlayerEventMessages, RoundsOfLongChatLinesKeepTheQueueAtItsLimitAndItsBytesFlat)
{
    constexpr int32_t kRounds = 3;
    constexpr int32_t kLinesPerRound = 2 * static_cast<int32_t>(MessageQueue::kMaxLinesPerChannel);
    constexpr size_t kTextSize = 9000;
    const auto line = [](int32_t number) {
        std::string text = std::to_string(number);
        // The number stays in front of the padding, where stoi can read it back at the end.
        text.resize(kTextSize, 'x');
        return Concat({ WireText("Amy"), WireText(""), WireText(text) });
    };
    MessageQueue* queue = MessageQueue::Instance();
    const size_t limit = MessageQueue::kMaxLinesPerChannel;
    int32_t sent = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
        for (int32_t i = 0; i < kLinesPerRound; ++i)
            ASSERT_TRUE(Deliver(204, line(sent++)));
        EXPECT_EQ(queue->GetCount(), limit) << round;
        EXPECT_EQ(queue->GetBytes(), limit * (3 + kTextSize)) << round;
    }
    // Three rounds of twice the limit send six times the limit, so five times the limit is
    // dropped, yet a single warning is logged.
    EXPECT_EQ(queue->GetDropped(), sent - static_cast<int64_t>(limit));
    size_t warnings = 0;
    for (const LogCapture::Entry& entry : capture->GetEntries())
        warnings += entry.text.starts_with("MessageQueue: ") ? 1 : 0;
    EXPECT_EQ(warnings, 1u);

    IntrusivePtr<MSGData> oldest = queue->Pop();
    ASSERT_TRUE(oldest);
    // Numbering starts at 0, so the count of dropped lines is also the number of the oldest
    // survivor.
    EXPECT_EQ(std::stoi(oldest->text), sent - static_cast<int32_t>(limit));
}

}
