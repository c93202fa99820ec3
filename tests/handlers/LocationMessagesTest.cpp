/*
 * Delivers location, player list, online counter, rating and request messages to a client in the
 * lobby and checks the lists, queues and screens they change. Bodies come from the wire helpers,
 * go through the fixture's framing, and are accepted or refused as a whole, so several tests add
 * or cut a byte and check that nothing was stored. The client's clock is set apart from the
 * server's to show where received times are converted.
 */
#include "client/FindScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "model/lobby/PlayerRequest.h"
#include "model/world/LocationManager.h"
#include "screens/commerce/MapScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyTagWire.h"
#include "support/MessageDelivery.h"
#include "support/XmlText.h"

namespace {

// How far the server's clock runs ahead of the local one. Received times have it subtracted, so a
// wire time of kServerAhead + 3 is stored as 3.
constexpr int64_t kServerAhead = 50000000;

// The history count is a single byte, so 255 lines are the most a body can hold; 256 would be
// written as 0.
Bytes EntryWire(uint16_t location, const std::vector<TagSpec>& players,
    const std::vector<std::pair<std::string, std::string>>& history, int64_t time = 0)
{
    Wire wire;
    wire << location << TagsWire(players) << static_cast<uint8_t>(history.size());
    for (const auto& [sender, text] : history)
        wire << time << WireText(sender) << WireText(text);
    return wire.Get();
}

class LocationMessages : public LobbyPeerFixture {
protected:
    LocationMessages()
    {
        // Screens, queued lines and player requests live in singletons and would carry over from
        // the test before, so they are cleared before the client connects.
        ScreenManager::Instance()->RemoveAll();
        while (MessageQueue::Instance()->Pop()) { }
        PlayerRequestQueue::Instance()->Clear();
        client->Reset();
        Connect();
        EnterLobby();
        // The nick that the tests further down use to tell the own tag from those of others.
        client->ownPlayer->SetNick("Kestrel");
        client->timeSync = MakeCounted<TimeSynchronizer>(kWallClock + kServerAhead);
    }

    ~LocationMessages() override { ScreenManager::Instance()->RemoveAll(); }

    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    // Puts the location screen on the stack directly, without the fade, so that a message finds
    // the lobby already open.
    IntrusivePtr<LocationScreen> OpenLocation()
    {
        auto screen = MakeCounted<LocationScreen>();
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    std::vector<std::string> Nicks(int32_t kind) const { return ListedNicks(*client, kind); }
};

TEST_F(LocationMessages, EntryWithTheLobbyClosedFadesToANewLocationScreenThatLetsMessagesThrough)
{
    client->blockpostInfo = MakeCounted<BlockpostInfo>();
    const Bytes body = EntryWire(7, { { .nick = "bob", .state = 4 }, { .nick = "Al" } }, { { "Al", "hi" } }, 1000);
    ASSERT_TRUE(Deliver(201, body));
    EXPECT_EQ(client->ownPlayer->locationId, 7);
    EXPECT_TRUE(client->ownPlayer->changed);
    EXPECT_EQ(Nicks(GameClient::kListLocation), (std::vector<std::string> { "Al", "bob" }));
    EXPECT_TRUE(client->playerListDirty[GameClient::kListLocation]);
    // Entering a location drops the blockpost information; a refused entry keeps it.
    EXPECT_FALSE(client->blockpostInfo);
    IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->sender, "Al");
    EXPECT_EQ(line->channel, "");
    EXPECT_EQ(line->time, 1000 - kServerAhead);

    // Messages are held back from the entry until the new screen has run once, so none is handled
    // while the location screen is not yet there.
    EXPECT_TRUE(client->IsIncomingPaused());
    IntrusivePtr<Screen> fade = ScreenManager::Instance()->Top();
    ASSERT_TRUE(dynamic_cast<TransitionScreen*>(fade.Get()));
    // The fade changes screens only once the clock has reached its switch point; the Execute that
    // follows puts the location screen on the stack.
    Advance(TransitionScreen::kSwitchPointMs);
    fade->Execute();
    auto location = FindScreen<LocationScreen>(kLocationScreen);
    ASSERT_TRUE(location);
    // The screen being on the stack is not enough: its own first Execute lifts the pause.
    EXPECT_TRUE(client->IsIncomingPaused());
    location->Execute();
    EXPECT_FALSE(client->IsIncomingPaused());
}

TEST_F(LocationMessages, EntryWithTheLobbyOpenReplacesTheListAndQueuesHistoryWithoutSwitching)
{
    IntrusivePtr<LocationScreen> location = OpenLocation();
    client->playerLists[GameClient::kListLocation] = MakeCounted<PlayerTagSortedBlock>();
    client->playerLists[GameClient::kListLocation]->Insert(MakeCounted<PlayerTag>("Old"));
    // The line with an empty text is dropped, so only "one" and "two" reach the queue.
    ASSERT_TRUE(Deliver(201, EntryWire(3, { { .nick = "New" } }, { { "A", "one" }, { "B", "" }, { "C", "two" } })));
    EXPECT_EQ(Nicks(GameClient::kListLocation), (std::vector<std::string> { "New" }));
    EXPECT_EQ(ScreenManager::Instance()->Top(), location);
    EXPECT_FALSE(client->IsIncomingPaused());
    std::vector<std::string> texts;
    while (IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop())
        texts.push_back(line->text);
    EXPECT_EQ(texts, (std::vector<std::string> { "one", "two" }));
}

TEST_F(LocationMessages, AWholeHistoryStaysAfterAFloodOfTheLocationChannel)
{
    constexpr int32_t kWholeHistory = 255;
    IntrusivePtr<LocationScreen> location = OpenLocation();
    // Fills the channel to its limit. History lines use the same empty channel name, so each one
    // that comes in must push out an old line.
    for (size_t i = 0; i < MessageQueue::kMaxLinesPerChannel; ++i)
        MessageQueue::Instance()->Push(MakeCounted<MSGData>("Bo", "", "flood"));
    std::vector<std::pair<std::string, std::string>> history;
    for (int32_t i = 0; i < kWholeHistory; ++i)
        history.emplace_back("Al", std::to_string(i));
    ASSERT_TRUE(Deliver(201, EntryWire(3, {}, history)));
    EXPECT_EQ(MessageQueue::Instance()->GetCount(), MessageQueue::kMaxLinesPerChannel);
    std::vector<std::string> texts;
    while (IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop())
        texts.push_back(line->text);
    // The 255 oldest lines give way and the rest of the flood stays ahead of the history. The
    // limit must be at least 255, or this subtraction would go wrong.
    std::vector<std::string> expected(MessageQueue::kMaxLinesPerChannel - kWholeHistory, "flood");
    for (const auto& [sender, text] : history)
        expected.push_back(text);
    EXPECT_EQ(texts, expected);
}

TEST_F(LocationMessages, RefusedEntryStoresNothing)
{
    const Bytes good = EntryWire(9, { { .nick = "New" } }, { { "A", "one" } });
    // Each body fails at a different point: after all has been read, in the last history line, and
    // at a count of 200 with no lines behind it.
    const struct {
        const char* name;
        Bytes body;
        const char* log;
    } cases[] = {
        { "stray byte", Concat({ good, { 0 } }), " ---->>>  Stream has unprocessed data: 1" },
        { "cut history", Bytes(good.begin(), good.end() - 1), "refused" },
        { "history count beyond the body", Concat({ { 9, 0 }, TagsWire({}), { 200 } }), "a count exceeds the body" },
    };
    for (const auto& c : cases) {
        // Set anew for each case, as an accepted entry would clear it; finding it still there
        // shows that the refusal came before any change.
        client->blockpostInfo = MakeCounted<BlockpostInfo>();
        EXPECT_FALSE(Deliver(201, c.body)) << c.name;
        EXPECT_TRUE(capture->Contains(c.log)) << c.name;
        EXPECT_EQ(client->ownPlayer->locationId, 0) << c.name;
        EXPECT_FALSE(client->playerLists[GameClient::kListLocation]) << c.name;
        EXPECT_TRUE(client->blockpostInfo) << c.name;
        EXPECT_FALSE(MessageQueue::Instance()->Pop()) << c.name;
        EXPECT_FALSE(client->IsIncomingPaused()) << c.name;
        EXPECT_FALSE(ScreenManager::Instance()->Top()) << c.name;
    }
}

// With no own player to hold the location, the entry is refused before the list or a screen is
// made.
TEST_F(LocationMessages, EntryBeforeTheOwnPlayerIsRefused)
{
    client->ownPlayer.Reset();
    EXPECT_FALSE(Deliver(201, EntryWire(9, { { .nick = "New" } }, {})));
    EXPECT_FALSE(client->playerLists[GameClient::kListLocation]);
    EXPECT_FALSE(ScreenManager::Instance()->Top());
}

TEST_F(LocationMessages, AddedPlayersReplaceTheirNickAndTheOwnTagSetsTheSilenceEnd)
{
    // A nick differing only in letter case is equivalent in the order and not added.
    ASSERT_TRUE(Deliver(202, TagsWire({ { .nick = "Amy", .level = 3 }, { .nick = "amy" }, { .nick = "Bo" } })));
    EXPECT_EQ(Nicks(GameClient::kListLocation), (std::vector<std::string> { "Amy", "Bo" }));
    // The same nick in the same letter case replaces the tag: the level goes from 3 to 4 and the
    // list does not grow.
    ASSERT_TRUE(Deliver(202, TagsWire({ { .nick = "Amy", .level = 4 } })));
    EXPECT_EQ(Nicks(GameClient::kListLocation), (std::vector<std::string> { "Amy", "Bo" }));
    EXPECT_EQ(client->playerLists[GameClient::kListLocation]->GetTag(0)->level, 4);

    // The cases build on each other. The own tag sets the end of the silence to 900, a nick in
    // other letter case leaves it there, and the own tag without a silence sets it back to 0.
    const struct {
        const char* name;
        TagSpec tag;
        int64_t silenceEnd;
    } cases[] = {
        { "own tag silenced", { .nick = "Kestrel", .flags = 0x0002, .silenceEnd = 900 }, 900 },
        { "other letter case", { .nick = "kestrel", .flags = 0x0002, .silenceEnd = 500 }, 900 },
        { "own tag without a silence", { .nick = "Kestrel" }, 0 },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Deliver(202, TagsWire({ c.tag }))) << c.name;
        EXPECT_EQ(client->ownPlayer->times[Player::kTimeSilenceEnd], c.silenceEnd) << c.name;
    }
    // Unlike an entry, added players are accepted without an own player; only the silence has
    // nowhere to go.
    client->ownPlayer.Reset();
    EXPECT_TRUE(Deliver(202, TagsWire({ { .nick = "Kestrel" } })));
}

TEST_F(LocationMessages, PlayerLeftRemovesOnlyAnExactNick)
{
    ASSERT_TRUE(Deliver(202, TagsWire({ { .nick = "Amy" } })));
    // Adding Amy may have set the flag, so it is cleared to make sure that a set flag comes from
    // the removal.
    client->playerListDirty = {};
    // A nick that matches only without regard to letter case is accepted, but it removes nobody
    // and does not mark the list as changed.
    ASSERT_TRUE(Deliver(203, WireText("amy")));
    EXPECT_FALSE(client->playerListDirty[GameClient::kListLocation]);
    ASSERT_TRUE(Deliver(203, WireText("Amy")));
    EXPECT_TRUE(client->playerListDirty[GameClient::kListLocation]);
    EXPECT_TRUE(Nicks(GameClient::kListLocation).empty());
    EXPECT_FALSE(Deliver(203, Concat({ WireText("Bo"), { 0 } })));
}

TEST_F(LocationMessages, OnlineCountersClearEveryOtherAreaAndARefusedBodyKeepsThem)
{
    const std::string areas = "<locations><area><id>1</id><setting><settingid>1</settingid></setting></area>"
                              "<area><id>2</id><setting><settingid>1</settingid></setting></area></locations>";
    IntrusivePtr<MemoryFile> stream = Stream(Bytes(areas.begin(), areas.end()));
    // The stream is put back to its start so that Load reads the areas from the first byte.
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
    IntrusivePtr<LocationArea> first = LocationManager::Instance()->GetArea(1);
    IntrusivePtr<LocationArea> second = LocationManager::Instance()->GetArea(2);
    IntrusivePtr<LocationScreen> location = OpenLocation();
    auto map = MakeCounted<MapScreen>();
    ScreenManager::Instance()->Push(map, 0, true);

    // Moves the time on, so that a last fill equal to the current time can only come from the
    // message and not from opening the map.
    Advance(5000);
    Wire both;
    // Each entry holds an area id, the players online and the top clan's id; the clan's count
    // follows only if that id is not 0. So area 1 has 40 online and clan 7 with 2, while area 2
    // has 5 online and no clan. Area 99 is not loaded and is passed over.
    both << uint16_t { 3 } << int16_t { 1 } << uint16_t { 40 } << int16_t { 7 } << int16_t { 2 } << int16_t { 2 }
         << uint16_t { 5 } << int16_t { 0 } << int16_t { 99 } << uint16_t { 1 } << int16_t { 0 };
    ASSERT_TRUE(Deliver(205, both.Get()));
    EXPECT_EQ(first->onlineCount, 40);
    EXPECT_EQ(first->topClanId, 7);
    EXPECT_EQ(first->topClanCount, 2);
    EXPECT_EQ(second->onlineCount, 5);
    EXPECT_EQ(location->onlineCounterUpdates, 1);
    EXPECT_EQ(map->GetLastFill(), Application::Instance()->GetTimer()->GetTime()) << "refilled";

    Wire one;
    // Names area 2 only. Area 1 keeps its 40 after the refused body and falls to 0 once the same
    // entry arrives without the stray byte.
    one << uint16_t { 1 } << int16_t { 2 } << uint16_t { 6 } << int16_t { 0 };
    EXPECT_FALSE(Deliver(205, Concat({ one.Get(), { 0 } })));
    EXPECT_EQ(first->onlineCount, 40);
    ASSERT_TRUE(Deliver(205, one.Get()));
    EXPECT_EQ(first->onlineCount, 0);
    EXPECT_EQ(first->topClanId, 0);
    EXPECT_EQ(first->topClanCount, 0);
    EXPECT_EQ(second->onlineCount, 6);
    // As a signed 16-bit count this is -1, which is taken as no entries: the body is accepted and
    // area 2 is cleared too.
    EXPECT_TRUE(Deliver(205, Bytes { 0xFF, 0xFF }));
    EXPECT_EQ(second->onlineCount, 0);
}

TEST_F(LocationMessages, PlayerRatingBuildsTheTopListsAndPlacesTheOwnTagBelowAGap)
{
    Wire wire;
    // The lists refer to these tags by index, Amy as 0 and Bo as 1, so the tags have to come
    // first.
    wire << int64_t { kServerAhead + 3 } << TagsWire({ { .nick = "Amy" }, { .nick = "Bo" } });
    // List 0 names Bo, Amy and an index beyond the tags; lists 1 to 4 are empty.
    wire << uint16_t { 3 } << int16_t { 1 } << int32_t { 90 } << int16_t { 0 } << int32_t { 80 } << int16_t { 7 }
         << int32_t { 70 };
    wire << uint16_t { 0 } << uint16_t { 0 } << uint16_t { 0 } << uint16_t { 0 };
    for (int32_t pair = 0; pair < 10; ++pair)
        wire << uint8_t { 0 } << uint8_t { 0 };
    // The own place in each of the five lists, every one followed by a rating of 12.
    const int16_t places[] = { 100, 101, -1, 0, 5 };
    for (int16_t place : places)
        wire << place << uint32_t { 12 };
    ASSERT_TRUE(Deliver(124, wire.Get()));
    EXPECT_EQ(client->playerTopTime, 3);
    const auto nicks = [&](size_t list) {
        std::vector<std::string> out;
        // A null tag stands for a gap in the list and is shown as a dash.
        for (const IntrusivePtr<PlayerTag>& tag : client->topLists[list]->tags)
            out.push_back(tag ? tag->nick : "-");
        return out;
    };
    // Index 7 has no tag and leaves a gap instead of failing the message. The own place 100 adds
    // nothing here.
    EXPECT_EQ(nicks(0), (std::vector<std::string> { "Bo", "Amy", "-" }));
    EXPECT_EQ(client->topLists[0]->tags[0]->ratingValues[0], 90);
    // Place 101 lies beyond the list, so a gap and the own tag are added at its end. Place -1 does
    // the same in list 2, while place 0 leaves list 3 empty.
    EXPECT_EQ(nicks(1), (std::vector<std::string> { "-", "Kestrel" }));
    EXPECT_EQ(nicks(2), (std::vector<std::string> { "-", "Kestrel" }));
    EXPECT_TRUE(nicks(3).empty());
    EXPECT_EQ(client->topLists[1]->tags[1]->ratingValues[1], 12);
    EXPECT_EQ(client->topPlaces[2], -1);
}

TEST_F(LocationMessages, TradeRequestsWaitBehindTheOthers)
{
    const auto request = [](int32_t id, int32_t kind) {
        Wire wire;
        wire << id << int64_t { 0 } << WireText("Amy") << uint16_t { 0 } << kind << int32_t { 30000 };
        return wire.Get();
    };
    // The addressee is not part of the request body; the id is taken from the own player and
    // checked on each request below.
    client->ownPlayer->id = 55;
    // Past the hold of trades, which counts from time 0 before any trade was accepted.
    Advance(PlayerRequestQueue::kTradeHoldMs + 250);
    ASSERT_TRUE(Deliver(211, request(1, 2)));
    ASSERT_TRUE(Deliver(211, request(2, 0)));
    ASSERT_TRUE(Deliver(211, request(3, 2)));
    ASSERT_TRUE(Deliver(211, request(4, 5)));
    // Refused for its stray byte, so request 5 must not turn up in the order.
    EXPECT_FALSE(Deliver(211, Concat({ request(5, 1), { 0 } })));
    std::vector<int32_t> order;
    while (IntrusivePtr<PlayerRequest> next = PlayerRequestQueue::Instance()->Next()) {
        order.push_back(next->requestId);
        EXPECT_EQ(next->addresseeId, 55);
        EXPECT_EQ(next->created, Application::Instance()->GetTimer()->GetTime());
        EXPECT_TRUE(PlayerRequestQueue::Instance()->Answer(next->requestId, 0));
    }
    // Requests of kind 2 are the trades and wait at the end in order of arrival, 1 then 3. The
    // others go in front of what is already queued, so 4 comes before 2.
    EXPECT_EQ(order, (std::vector<int32_t> { 4, 2, 1, 3 }));
}

}
