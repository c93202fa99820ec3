/*
 * Exercises the game list of the lobby and the room where players gather before a game, both for
 * what the server sends and for what the client sends back. Incoming messages 402 and 403 go
 * through Deliver and are judged by the open LocationScreen or PreGameScreen, by BattleController
 * and by the chat lines taken with TakeLines. For the outgoing side a test calls a request builder
 * or clicks in a room, then matches the messages with ExpectReceived in the order they were sent
 * and ends with ExpectNothingMoreSent. Options, screens and the battle controller are singletons,
 * so state must be reset between tests and between table cases.
 */
#include "client/config/UserConfig.h"
#include "client/messages/PreGameRequests.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "client/FindScreen.h"
#include "handlers/PreGameMessages.h"
#include "screens/commerce/PreGameScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyTagWire.h"
#include "support/MessageDelivery.h"
#include "support/PreGameWire.h"

#include <functional>

namespace {

// The room compares this nick with the creator's in the header, so it decides whether the client
// may manage the room.
constexpr const char* kOwnNick = "Kestrel";

// The room's layout comes from the data tree.
class PreGameMessages : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        // The options live in a singleton. They are put back to defaults here and again in
        // TearDown, so a test that switches notices or ignoring does not affect others.
        UserConfig::Instance()->settings = UserSettings {};
        ASSERT_NO_FATAL_FAILURE(StartStage());
        client->ownPlayer->SetNick(kOwnNick);
    }

    void TearDown() override
    {
        LobbyScreenStage::TearDown();
        UserConfig::Instance()->settings = UserSettings {};
    }

    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    // The lobby with its layout, whose game grid shows the list.
    IntrusivePtr<LocationScreen> OpenLocation()
    {
        auto screen = MakeCounted<LocationScreen>();
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    void Ignore(const std::string& nick)
    {
        // The list may be null, as one test sets it, so it is made on first use.
        auto& list = client->playerLists[GameClient::kListIgnore];
        if (!list)
            list = MakeCounted<PlayerTagSortedBlock>();
        list->Insert(MakeCounted<PlayerTag>(nick));
    }

    // Keeps the order of the list, since the tests compare sorting as well as content.
    static std::vector<int64_t> ListedIds(const LocationScreen& location)
    {
        std::vector<int64_t> ids;
        for (const IntrusivePtr<GameParamsHeader>& game : location.gameList->GetHeaders())
            ids.push_back(game->gameId);
        return ids;
    }

    // A room of the area's slot count, made as the server's message would make it.
    IntrusivePtr<PreGameScreen> OpenRoom(int8_t areaSlots, uint8_t teams, const std::vector<SlotSpec>& slots,
        const std::string& creator = kOwnNick)
    {
        // The area's slot count and the header's team count together decide how slots are split
        // into teams: 4 slots with 2 teams gives 0 and 1 to the first and 2 and 3 to the second.
        // The room is pushed directly, without the fade that message 403 starts.
        client->currentArea = MakeCounted<LocationArea>();
        client->currentArea->max_players_in_game = areaSlots;
        auto room = MakeCounted<PreGameScreen>(
            ReadHeader({ .id = 77, .nick = creator, .teams = teams }), ReadSlots(slots));
        ScreenManager::Instance()->Push(room, 0, true);
        return room;
    }
};

TEST_F(PreGameMessages, FullListReplacesTheGamesInTheListsOrderWithoutNotices)
{
    IntrusivePtr<LocationScreen> location = OpenLocation();
    // This game has the id 0. Its absence from the list below shows that a full list replaces what
    // was there.
    location->gameList->Add(MakeCounted<GameParamsHeader>());
    const uint16_t started = GameParamsHeader::kFlagStarted;
    const uint16_t warned = GameParamsHeader::kFlagWarning;
    ASSERT_TRUE(Deliver(402,
        GameListWire(true,
            { { .id = 5 }, { .id = 9, .flags = started }, { .id = 3, .flags = warned, .listFlag = true },
                { .id = 8 }, { .id = 2, .flags = started | warned } })));
    // Games not yet started come before started ones, within each group those with the warning
    // flag come first, and then the higher id wins. So 3 leads as warned, 8 and 5 follow by id,
    // and of the started ones the warned 2 stands before 9.
    EXPECT_EQ(ListedIds(*location), (std::vector<int64_t> { 3, 8, 5, 2, 9 }));
    EXPECT_EQ(location->GetShownGameIds(), ListedIds(*location));
    EXPECT_TRUE(location->gameList->FindGameById(3)->listFlag);
    EXPECT_FALSE(location->gameList->FindGameById(8)->listFlag);
    // The panel is updated once for the whole message, not once for each of the five games.
    EXPECT_EQ(location->gameInfoUpdates, 1);
    EXPECT_TRUE(TakeLines("$sd").empty());

    ASSERT_TRUE(Deliver(402, GameListWire(true, {})));
    EXPECT_TRUE(ListedIds(*location).empty());
    EXPECT_TRUE(location->GetShownGameIds().empty());
    EXPECT_EQ(location->gameInfoUpdates, 2);
}

// The listed game keeps its id and texts; its settings come from the change and it moves by the order.
TEST_F(PreGameMessages, ChangeMergesTheListedFieldsAndSortsTheGameAgain)
{
    IntrusivePtr<LocationScreen> location = OpenLocation();
    ASSERT_TRUE(Deliver(402, GameListWire(true, { { .id = 5 }, { .id = 8 } })));
    // The settings differ from those of the listed game, so a field that is not merged shows up.
    // The nick and title must not be empty, because that would remove the game; for a listed game
    // their text is otherwise ignored and Alder and Noon duel stay. The list flag is not taken
    // over either, although the list value is.
    const GameSpec change { .id = 5, .flags = GameParamsHeader::kFlagStarted, .nick = "Zed", .title = "Other", .type = 2,
        .teams = 3, .timeout = 80, .levelMin = 3, .levelMax = 9, .listValue = 4, .listFlag = true };
    ASSERT_TRUE(Deliver(402, GameListWire(false, { change })));
    EXPECT_EQ(ListedIds(*location), (std::vector<int64_t> { 8, 5 }));
    const IntrusivePtr<GameParamsHeader> game = location->gameList->FindGameById(5);
    EXPECT_EQ(game->flags, GameParamsHeader::kFlagStarted);
    EXPECT_EQ(game->gametype, 2);
    EXPECT_EQ(game->teamCount, 3);
    EXPECT_EQ(game->timeout, 80);
    EXPECT_EQ(game->level_min, 3);
    EXPECT_EQ(game->level_max, 9);
    EXPECT_EQ(game->listValue, 4);
    EXPECT_EQ(game->creatorNick, "Alder");
    EXPECT_EQ(game->gametitle, "Noon duel");
    EXPECT_FALSE(game->listFlag);
    // One update for the full list and one for the change.
    EXPECT_EQ(location->gameInfoUpdates, 2);
    EXPECT_TRUE(TakeLines("$sd").empty());
}

// An empty creator nick or an empty title turns a change into a removal. For an id that is not
// listed, such as 6, there is nothing to remove, and the game must not be added either; the
// message still counts as handled.
TEST_F(PreGameMessages, ChangeWithoutATextRemovesAListedGameOnly)
{
    const struct {
        const char* name;
        GameSpec change;
        std::vector<int64_t> left;
    } cases[] = {
        { "no creator", { .id = 5, .nick = "" }, { 8 } },
        { "no title", { .id = 8, .title = "" }, { 5 } },
        { "unlisted", { .id = 6, .title = "" }, { 8, 5 } },
    };
    for (const auto& c : cases) {
        IntrusivePtr<LocationScreen> location = OpenLocation();
        ASSERT_TRUE(Deliver(402, GameListWire(true, { { .id = 5 }, { .id = 8 } })));
        ASSERT_TRUE(Deliver(402, GameListWire(false, { c.change }))) << c.name;
        EXPECT_EQ(ListedIds(*location), c.left) << c.name;
        EXPECT_TRUE(TakeLines("$sd").empty()) << c.name;
        ScreenManager::Instance()->RemoveAll();
    }
}

// A game that is new to the list brings a chat line, chosen by its flags. Started together with
// the duel flag announces an attack, with the title read as the nick of the one attacked, and this
// ignores the notice option. Started alone is silent, and the duel flag alone counts as an open
// game. Text from players is escaped, so #{ becomes ##{<0}{ and cannot open markup. A nick holding
// a closing brace would end the nick markup early, so it is written as plain text.
TEST_F(PreGameMessages, NewGameNoticesFollowTheFlagsAndTheOptions)
{
    constexpr uint16_t kStarted = GameParamsHeader::kFlagStarted;
    constexpr uint16_t kAttack = GameParamsHeader::kFlagStarted | GameParamsHeader::kFlagDuel;
    const struct {
        const char* name;
        GameSpec game;
        bool notify;
        bool ignored;
        bool ignoreOption;
        std::vector<std::string> lines;
    } cases[] = {
        { "open game", { .id = 4 }, true, false, true, { "$msg.newgame|#{:nick|Alder}|Noon duel" } },
        { "notices off", { .id = 4 }, false, false, true, {} },
        { "started", { .id = 4, .flags = kStarted }, true, false, true, {} },
        { "attack", { .id = 4, .flags = kAttack, .title = "Bodil" }, false, false, true,
            { "$attack.start|#{:nick|Alder}|#{:nick|Bodil}" } },
        { "diplomacy mark alone", { .id = 4, .flags = GameParamsHeader::kFlagDuel }, true, false, true,
            { "$msg.newgame|#{:nick|Alder}|Noon duel" } },
        { "ignored creator", { .id = 4 }, true, true, true, {} },
        { "ignored attacker", { .id = 4, .flags = kAttack }, true, true, true, {} },
        { "ignored creator, option off", { .id = 4 }, true, true, false, { "$msg.newgame|#{:nick|Alder}|Noon duel" } },
        { "markup in the title", { .id = 4, .title = "#{b}x" }, true, false, true,
            { "$msg.newgame|#{:nick|Alder}|##{<0}{b}x" } },
        { "markup in a nick", { .id = 4, .flags = kAttack, .nick = "A}l", .title = "B#{" }, true, false, true,
            { "$attack.start|A}l|B##{<0}{" } },
    };
    for (const auto& c : cases) {
        IntrusivePtr<LocationScreen> location = OpenLocation();
        // Ignored nicks from the case before must not linger; the nick added next is the creator's
        // own.
        client->playerLists[GameClient::kListIgnore] = nullptr;
        if (c.ignored)
            Ignore(c.game.nick);
        UserConfig::Instance()->settings.notifyNewGame = c.notify;
        UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreGameCreate] = c.ignoreOption;
        ASSERT_TRUE(Deliver(402, GameListWire(false, { c.game }))) << c.name;
        EXPECT_EQ(TakeLines("$sd"), c.lines) << c.name;
        EXPECT_EQ(ListedIds(*location), (std::vector<int64_t> { 4 })) << c.name;
        // An ignored creator's game stays in the list, as checked above, but is hidden from the
        // grid. This needs both the nick on the ignore list and the option on.
        EXPECT_EQ(location->GetShownGameIds().empty(), c.ignored && c.ignoreOption) << c.name;
        ScreenManager::Instance()->RemoveAll();
    }
}

// A refused list changes neither the games nor the panel and tells nobody.
TEST_F(PreGameMessages, RefusedGameListAppliesNothing)
{
    const Bytes good = GameListWire(false, { { .id = 4 }, { .id = 6 } });
    // Parsing is strict and comes before applying: a body with a cut second entry does not get its
    // first entry listed, and a single byte too many refuses an otherwise good list. In the last
    // case the first three bytes, the full-list flag and a two-byte count, are replaced so that
    // the count claims 40 entries where two follow.
    const struct {
        const char* name;
        bool locationOpen;
        Bytes body;
        const char* log;
    } cases[] = {
        { "lobby closed", false, good, "Recieved game list unprocessed" },
        { "no body", true, {}, "Recieved game list unprocessed" },
        { "bytes left over", true, Concat({ good, { 0 } }), " ---->>>  Stream has unprocessed data: 1" },
        { "cut inside the second entry", true, Bytes(good.begin(), good.end() - 3), "the body ends early" },
        { "count beyond the body", true, Concat({ { 0, 40, 0 }, Bytes(good.begin() + 3, good.end()) }),
            "a count exceeds the body" },
    };
    for (const auto& c : cases) {
        IntrusivePtr<LocationScreen> location = c.locationOpen ? OpenLocation() : nullptr;
        // A game with the id 0 stands in the list beforehand and must be the one left after the
        // refusal.
        if (location)
            location->gameList->Add(MakeCounted<GameParamsHeader>());
        EXPECT_FALSE(Deliver(402, c.body)) << c.name;
        EXPECT_TRUE(capture->Contains(c.log)) << c.name;
        if (location) {
            EXPECT_EQ(ListedIds(*location), (std::vector<int64_t> { 0 })) << c.name;
            EXPECT_EQ(location->gameInfoUpdates, 0) << c.name;
        }
        EXPECT_TRUE(TakeLines("$sd").empty()) << c.name;
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(PreGameMessages, FirstRoomStateOpensTheRoomAndTheNextUpdatesIt)
{
    // In a slot, 1 is a player with nick and ready mark, 0 is open and -1 is closed.
    const Bytes first = Concat({ HeaderWire({ .id = 77, .nick = kOwnNick, .teams = 2 }),
        SlotsWire({ { 1, kOwnNick }, { 1, "Bo", true }, { -1 } }) });
    ASSERT_TRUE(Deliver(403, first));
    EXPECT_TRUE(client->IsIncomingPaused());
    IntrusivePtr<Screen> fade = ScreenManager::Instance()->Top();
    ASSERT_TRUE(dynamic_cast<TransitionScreen*>(fade.Get()));
    EXPECT_FALSE(FindScreen<PreGameScreen>(kPreGameScreen));
    // Moves the clock to the moment at which the fade swaps screens; the fade acts on it when it
    // is next executed.
    Advance(TransitionScreen::kSwitchPointMs);
    fade->Execute();
    IntrusivePtr<PreGameScreen> room = FindScreen<PreGameScreen>(kPreGameScreen);
    ASSERT_TRUE(room);
    EXPECT_EQ(BattleController::Instance()->GetGameId(), 77);
    EXPECT_TRUE(room->IsCreator());
    EXPECT_EQ(room->GetCreatorSlot(), 0);
    EXPECT_EQ(room->GetSlots().player[1]->nick, "Bo");
    EXPECT_TRUE(room->GetSlots().ready[1]);
    EXPECT_EQ(room->GetSlots().GetSlotState(2), PreGamePlayerSlots::kStateClosed);
    // The room holds messages back after the swap too, until its first ProcessInput. Messages that
    // follow the room's state thus find a room that is ready for them.
    EXPECT_TRUE(client->IsIncomingPaused());
    room->ProcessInput();
    EXPECT_FALSE(client->IsIncomingPaused());

    // Another id, creator and order of players, so each of these has to be taken from the new
    // state. The two bytes at the end are tolerated here, unlike after a game list.
    const Bytes second = Concat({ HeaderWire({ .id = 78, .nick = "Bo", .teams = 5 }),
        SlotsWire({ { 0 }, { 1, "Bo" }, { 1, kOwnNick } }), { 9, 9 } });
    const size_t screens = ScreenManager::Instance()->GetScreens().size();
    ASSERT_TRUE(Deliver(403, second));
    EXPECT_EQ(FindScreen<PreGameScreen>(kPreGameScreen), room);
    // An unchanged number of screens shows that no second fade was started for the open room.
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), screens);
    EXPECT_EQ(BattleController::Instance()->GetGameParams().header.teamCount, 5);
    EXPECT_EQ(BattleController::Instance()->GetGameId(), 78);
    EXPECT_FALSE(room->IsCreator());
    EXPECT_EQ(room->GetCreatorSlot(), 1);
    EXPECT_EQ(room->GetSlots().player[2]->nick, kOwnNick);
    EXPECT_FALSE(client->IsIncomingPaused());
}

// Where the cut falls inside the slots, the header is complete and readable. The game id must stay
// 0 all the same, so the header may be handed to BattleController only after the slots have been
// read.
TEST_F(PreGameMessages, RefusedRoomStateChangesNothing)
{
    const Bytes good = Concat({ HeaderWire({ .id = 77 }), SlotsWire({ { 1, "Bo" } }) });
    const struct {
        const char* name;
        Bytes body;
    } cases[] = {
        { "no body", {} },
        { "cut inside the slots", Bytes(good.begin(), good.end() - 1) },
        { "cut inside the header", Bytes(good.begin(), good.begin() + 12) },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Deliver(403, c.body)) << c.name;
        EXPECT_FALSE(ScreenManager::Instance()->Top()) << c.name;
        EXPECT_FALSE(client->IsIncomingPaused()) << c.name;
        EXPECT_EQ(BattleController::Instance()->GetGameId(), 0) << c.name;
    }
}

TEST_F(PreGameMessages, EveryBuilderWritesItsBody)
{
    GameParams params;
    params.header = ReadHeader({ .id = 77, .nick = "Alder", .title = "T", .listValue = 6 });
    params.text = "x";
    params.settingId = 3;
    // Four different bytes show the byte order: the body ends with 4, 3, 2, 1, the lowest byte
    // first.
    params.seed = 0x01020304;
    // Kick and ban share message 406 and differ in the last byte, as open and close share 408.
    // Joining writes the id 0x0102 as eight bytes starting with 2, 1, then two zero bytes for the
    // length of the empty password text.
    const struct {
        const char* name;
        std::function<bool()> send;
        uint16_t type;
        Bytes body;
    } cases[] = {
        { "create", [&] { return SendCreateGame(params); }, 401,
            Concat({ HeaderWire({ .id = 77, .nick = "Alder", .title = "T", .listValue = 6 }), WireText("x"), { 3, 0 },
                { 4, 3, 2, 1 } }) },
        { "join", [] { return SendJoinGame(0x0102, ""); }, 404, { 2, 1, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "parameters", [&] { return SendGameParams(params.header); }, 405,
            HeaderWire({ .id = 77, .nick = "Alder", .title = "T", .listValue = 6 }) },
        { "kick", [] { return SendPreGameText("Bo", false); }, 406, Concat({ WireText("Bo"), { 0 } }) },
        { "ban", [] { return SendPreGameText("Bo", true); }, 406, Concat({ WireText("Bo"), { 1 } }) },
        { "move", [] { return SendPreGameSlot(2, 9); }, 407, { 2, 9 } },
        { "open", [] { return SendPreGameFlag(3, true); }, 408, { 3, 1 } },
        { "close", [] { return SendPreGameFlag(4, false); }, 408, { 4, 0 } },
        { "start", [] { return SendPreGameReady(); }, 409, {} },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.send()) << c.name;
        ExpectReceived(c.type, c.body);
    }
    ExpectNothingMoreSent();
}

// The creator's clicks on slots; only a slot whose closing leaves two teams with a usable slot is closed.
TEST_F(PreGameMessages, SlotClicksOfTheCreatorOpenAndCloseSlots)
{
    // Clicking a closed slot opens it and clicking an open one closes it, sent as the slot and 1
    // or 0. With four slots and two teams, closing slot 1 is fine because slot 0 remains to the
    // first team. Closing slot 2 while 3 is already closed would leave the second team with none,
    // so nothing is sent. With two slots, a team has just one to lose.
    const struct {
        const char* name;
        int8_t areaSlots;
        std::string creator;
        std::vector<SlotSpec> slots;
        int32_t slot;
        Bytes sent;
    } cases[] = {
        { "two teams of one slot", 2, kOwnNick, { { 0 }, { 0 } }, 0, {} },
        { "closing leaves two teams", 4, kOwnNick, { { 1, kOwnNick }, { 0 }, { 0 }, { 0 } }, 1, { 1, 0 } },
        { "closing empties a team", 4, kOwnNick, { { 1, kOwnNick }, { 0 }, { 0 }, { -1 } }, 2, {} },
        { "closed slot", 2, kOwnNick, { { 1, kOwnNick }, { -1 } }, 1, { 1, 1 } },
        { "not the creator", 4, "Bo", { { 1, "Bo" }, { 0 }, { -1 }, { 0 } }, 2, {} },
        { "no slot", 4, kOwnNick, { { 1, kOwnNick }, { 0 } }, -1, {} },
    };
    for (const auto& c : cases) {
        IntrusivePtr<PreGameScreen> room = OpenRoom(c.areaSlots, 2, c.slots, c.creator);
        room->OnSlotClick(c.slot);
        // An empty body in the table means that the click sends nothing, which the next check
        // covers.
        if (!c.sent.empty())
            ExpectReceived(408, c.sent);
        ExpectNothingMoreSent();
        ScreenManager::Instance()->RemoveAll();
    }
}

// A click on a taken slot picks up its player, and a click on an open slot then sends the move as
// source and target. The steps share one room, so the checks that no slot is held also make sure
// that the next step starts afresh.
TEST_F(PreGameMessages, CreatorMovesKicksBansAndStarts)
{
    IntrusivePtr<PreGameScreen> room = OpenRoom(4, 2, { { 1, kOwnNick }, { 1, "Bo" }, { 0 }, { 1, "Cy" } });
    room->OnSlotClick(1);
    EXPECT_EQ(room->GetDraggedSlot(), 1);
    room->OnSlotClick(2);
    ExpectReceived(407, { 1, 2 });
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);

    // A second click on the same slot puts the player down again without a message.
    room->OnSlotClick(3);
    room->OnSlotClick(3);
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);

    // Kicking names its slot and needs no picked-up player.
    room->OnKick(3);
    ExpectReceived(406, Concat({ WireText("Cy"), { 0 } }));
    // Neither call sends anything: slot 2 is open and no player is picked up for the ban. A stray
    // message would come out in place of Bo's ban below.
    room->OnKick(2);
    room->OnBan();

    // Banning takes the nick from the picked-up slot, so a click must come first, and it ends the
    // drag.
    room->OnSlotClick(1);
    room->OnBan();
    ExpectReceived(406, Concat({ WireText("Bo"), { 1 } }));
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);

    room->OnStart();
    ExpectReceived(409, {});
    ExpectNothingMoreSent();
}

// For others a click neither picks up a player nor opens or closes a slot, and starting sends
// nothing.
TEST_F(PreGameMessages, PlayerWhoIsNotTheCreatorNeitherMovesNorStarts)
{
    IntrusivePtr<PreGameScreen> room = OpenRoom(4, 2, { { 1, "Bo" }, { 1, kOwnNick } }, "Bo");
    room->OnSlotClick(0);
    room->OnSlotClick(2);
    room->OnStart();
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);
    ExpectNothingMoreSent();
}

TEST_F(PreGameMessages, FreeForAllCreatorCannotPickUpTheOwnSlot)
{
    // Four slots for four teams leave one slot to a team, which makes the room free for all. The
    // creator's own slot then stays put, while the slots of others can still be picked up.
    IntrusivePtr<PreGameScreen> room = OpenRoom(4, 4, { { 1, kOwnNick }, { 1, "Bo" } });
    EXPECT_TRUE(room->IsFreeForAll());
    room->OnSlotClick(0);
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);
    room->OnSlotClick(1);
    EXPECT_EQ(room->GetDraggedSlot(), 1);
}

// The ban goes out on opening the room and again with the next state, hence two messages for one
// nick. The creator here is Bo, so the request is sent without the client being the creator.
TEST_F(PreGameMessages, IgnoredPlayerIsBannedAtEveryStateWhileTheOptionIsOn)
{
    Ignore("Cy");
    for (bool option : { true, false }) {
        UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreGameJoin] = option;
        IntrusivePtr<PreGameScreen> room = OpenRoom(4, 2, { { 1, "Bo" }, { 1, "Cy" } }, "Bo");
        room->ApplyGameState(ReadHeader({ .id = 77, .nick = "Bo" }), ReadSlots({ { 1, "Bo" }, { 1, "Cy" } }));
        if (option) {
            ExpectReceived(406, Concat({ WireText("Cy"), { 1 } }));
            ExpectReceived(406, Concat({ WireText("Cy"), { 1 } }));
        }
        ExpectNothingMoreSent();
        ScreenManager::Instance()->RemoveAll();
    }
}

// A drag belongs to the player and not just to the slot. The first state still has Bo in slot 1
// and keeps it; the second puts Cy there, and going on would move or ban the wrong player.
TEST_F(PreGameMessages, DragEndsWhenTheDraggedPlayerLeavesTheSlot)
{
    IntrusivePtr<PreGameScreen> room = OpenRoom(4, 2, { { 1, kOwnNick }, { 1, "Bo" } });
    room->OnSlotClick(1);
    room->ApplyGameState(ReadHeader({ .id = 77, .nick = kOwnNick }), ReadSlots({ { 1, kOwnNick }, { 1, "Bo" } }));
    EXPECT_EQ(room->GetDraggedSlot(), 1);
    room->ApplyGameState(ReadHeader({ .id = 77, .nick = kOwnNick }), ReadSlots({ { 1, kOwnNick }, { 1, "Cy" } }));
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);
}

// Changes 100 ms apart go out as one message 405, 300 ms after the last one, with the header as it is then.
TEST_F(PreGameMessages, SettingsGoOutOnce300MsAfterTheLastChange)
{
    IntrusivePtr<PreGameScreen> room = OpenRoom(4, 2, { { 1, kOwnNick, true }, { 1, "Bo", true } });
    BattleController* controller = BattleController::Instance();
    // A copy, so an edit counts once SetGameHeader has stored it in the controller, from where the
    // room reads it when sending.
    GameParamsHeader header = controller->GetGameParams().header;
    header.timeout = 80;
    controller->SetGameHeader(header);
    room->CommitSettings();
    // Changed settings withdraw the other players' ready marks at once, without waiting for the
    // message; the creator's own mark stays.
    EXPECT_TRUE(room->GetSlots().ready[0]);
    EXPECT_FALSE(room->GetSlots().ready[1]);
    Advance(100);
    room->Execute();
    header.timeout = 100;
    controller->SetGameHeader(header);
    room->CommitSettings();
    // The changes come at 0 and 100 ms, and the second restarts the wait. At 400 ms exactly 300
    // have passed, which is not yet enough; at 401 the message goes out with the timeout 100, and
    // 80 is never sent.
    Advance(PreGameScreen::kSettingsDelayMs);
    room->Execute();
    ExpectNothingMoreSent();
    EXPECT_TRUE(room->IsSettingsChangePending());

    Advance(1);
    room->Execute();
    ExpectReceived(405, HeaderWire({ .id = 77, .nick = kOwnNick, .timeout = 100 }));
    EXPECT_FALSE(room->IsSettingsChangePending());
    Advance(1000);
    room->Execute();
    ExpectNothingMoreSent();
}

}
