/*
 * Covers both directions of a player trade: incoming frames 302, 303 and 307 to 310 are checked by
 * their effect on containers and the trade screen, and outgoing requests by their exact bytes. The
 * trade screen holds the shared state: container 0 shows the player's own items, 1 the own offer
 * and 2 the partner's offer, next to a confirmation state that a new proposal resets. The fixture
 * links player, storage, unit and inventory by owner id, because incoming containers are routed by
 * owner. A container or proposal must be read and checked whole before it replaces anything.
 */
#include "client/messages/TradeRequests.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "client/FindScreen.h"
#include "handlers/TradeMessages.h"
#include "screens/team/TradeScreen.h"
#include "support/DataItems.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/SoundCheck.h"

namespace {

constexpr int64_t kTradeMessagesOwnId = 700;
constexpr int64_t kUnitId = 801;
constexpr int64_t kTradeMessagesStrangerId = 999;

Bytes TradeMessagesContainerWire(int64_t owner, std::initializer_list<int64_t> itemIds)
{
    // The bytes come from GameContainer::Write, so they follow the container's own format.
    // AddStuff has to accept the same id twice here, as the repeated-id test depends on such a
    // body.
    GameContainer container(owner, 40);
    for (int64_t id : itemIds)
        container.AddStuff(MakeItem(id, kRifleProto));
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    container.Write(*stream);
    return Content(stream);
}

Bytes PartnerTagWire(const std::string& nick)
{
    Wire wire;
    wire << WireText(nick) << uint8_t { 9 } << int8_t { 1 } << uint16_t { 0 } << uint16_t { 0 } << uint8_t { 0 }
         << uint8_t { 3 } << uint8_t { 0 } << int16_t { -1 };
    return wire.Get();
}

bool IsPlaying(const std::string& name)
{
    return IsSoundPlaying("/sound/" + name + ".ogg");
}

class TradeMessages : public LobbyPeerFixture {
protected:
    TradeMessages()
    {
        EnterLobbyWithData();
        client->ownPlayer->id = kTradeMessagesOwnId;
        client->ownPlayer->SetNick("Kestrel");
        // Slot 1 holds unit 801 of player 700. The storage has the player's id as owner and the
        // inventory the unit's id, and message 303 picks its target by these two.
        client->units[1] = MakeCounted<Unit>(kTradeMessagesOwnId, kUnitId);
        client->storage = MakeCounted<GameContainer>(kTradeMessagesOwnId, 40);
        client->unitContainers[1] = MakeCounted<GameContainer>(kUnitId, 10);
    }

    ~TradeMessages() override { ScreenManager::Instance()->RemoveAll(); }

    bool Deliver(uint16_t type, const Bytes& body = {}) { return DeliverFrame(peer, *client, Message(type, body)); }

    IntrusivePtr<TradeScreen> OpenTrade()
    {
        auto trade = MakeCounted<TradeScreen>("Rival");
        ScreenManager::Instance()->Push(trade, 0, true);
        return trade;
    }

    static Bytes Id(int64_t value)
    {
        Wire wire;
        wire << value;
        return wire.Get();
    }
};

// Outside a battle the messages wait behind a fade until the trade takes its first input.
TEST_F(TradeMessages, TradeOpenSwitchesToTheTradeScreenOutsideABattle)
{
    for (bool battle : { true, false }) {
        BattleController::Instance()->SetRunning(battle);
        // During a battle the message is refused and leaves neither a fade nor a pause behind.
        EXPECT_EQ(Deliver(302, WireText("Rival")), !battle);
        IntrusivePtr<TransitionScreen> fade(dynamic_cast<TransitionScreen*>(ScreenManager::Instance()->Top().Get()));
        ASSERT_EQ(fade != nullptr, !battle);
        EXPECT_EQ(client->IsIncomingPaused(), !battle);
        if (battle)
            continue;
        EXPECT_FALSE(FindScreen<TradeScreen>(kTradeScreen));
        // The trade screen is not there until the fade executes at its switch point, so the clock
        // has to advance before Execute is called.
        Advance(TransitionScreen::kSwitchPointMs);
        fade->Execute();
        IntrusivePtr<TradeScreen> trade = FindScreen<TradeScreen>(kTradeScreen);
        ASSERT_TRUE(trade);
        EXPECT_EQ(trade->GetPartnerNick(), "Rival");
        EXPECT_TRUE(client->IsIncomingPaused());
    }
}

TEST_F(TradeMessages, TradeMessagesAreIgnoredWhileTheScreenIsClosedOrABattleRuns)
{
    const Bytes proposal = Concat({ PartnerTagWire("Rival"), { 4, 0 }, TradeMessagesContainerWire(5, { 31 }) });
    for (bool battle : { false, true }) {
        IntrusivePtr<TradeScreen> trade = battle ? OpenTrade() : nullptr;
        // On a live trade 307 would set partner confirmed and the other three would set open, so
        // starting from own confirmed makes an unwanted effect visible.
        if (trade)
            trade->SetTradeState(TradeScreen::kStateOwnConfirmed);
        BattleController::Instance()->SetRunning(battle);
        for (uint16_t type : { 307, 308, 309 })
            EXPECT_FALSE(Deliver(type)) << type;
        EXPECT_FALSE(Deliver(310, proposal));
        if (trade) {
            EXPECT_EQ(trade->GetTradeState(), TradeScreen::kStateOwnConfirmed);
            EXPECT_EQ(trade->GetPartnerTag(), nullptr);
        }
        BattleController::Instance()->SetRunning(false);
        ScreenManager::Instance()->RemoveAll();
    }
    EXPECT_TRUE(TakeLines("$sd").empty());
}

// The own containers are stored by their owner whether or not a trade is open, even in a battle.
TEST_F(TradeMessages, OwnContainerIsStoredByItsOwnerAndShownByAnOpenTrade)
{
    // The result is true when the container was stored or shown. A stranger's container is shown
    // by an open trade but stored nowhere; with no trade open nothing takes it and the result is
    // false, as in the last row.
    const struct {
        int64_t owner;
        bool screenOpen;
        bool battle;
        bool result;
        bool toStorage;
        bool toUnit;
    } cases[] = {
        { kTradeMessagesOwnId, true, false, true, true, false },
        { kTradeMessagesOwnId, false, false, true, true, false },
        { kTradeMessagesOwnId, true, true, true, true, false },
        { kUnitId, true, false, true, false, true },
        { kUnitId, false, true, true, false, true },
        { kTradeMessagesStrangerId, true, false, true, false, false },
        { kTradeMessagesStrangerId, false, false, false, false, false },
    };
    for (const auto& c : cases) {
        // New objects for each case let a changed pointer prove that the message replaced the
        // container.
        IntrusivePtr<GameContainer> storage = MakeCounted<GameContainer>(kTradeMessagesOwnId, 40);
        IntrusivePtr<GameContainer> inventory = MakeCounted<GameContainer>(kUnitId, 10);
        client->storage = storage;
        client->unitContainers[1] = inventory;
        IntrusivePtr<TradeScreen> trade = c.screenOpen ? OpenTrade() : nullptr;
        // Item 90 lies in the offer so that its emptying by a new own container can be seen.
        if (trade)
            trade->GetContainer(1)->AddStuff(MakeItem(90, kRifleProto));
        BattleController::Instance()->SetRunning(c.battle);

        EXPECT_EQ(Deliver(303, TradeMessagesContainerWire(c.owner, { 11, 12 })), c.result) << c.owner;
        EXPECT_EQ(client->storage != storage, c.toStorage) << c.owner;
        EXPECT_EQ(client->unitContainers[1] != inventory, c.toUnit) << c.owner;
        EXPECT_EQ(client->storage->GetCount(), c.toStorage ? 2 : 0);
        EXPECT_EQ(client->unitContainers[1]->GetCount(), c.toUnit ? 2 : 0);
        if (trade && !c.battle) {
            ASSERT_NE(trade->GetContainer(0), nullptr);
            // The ids 11 + 12 give 23. The screen must hold a separate object, not the stored
            // container itself.
            EXPECT_EQ(trade->GetContainer(0)->GetIdSum(), 23);
            EXPECT_NE(trade->GetContainer(0), client->storage);
            EXPECT_EQ(trade->GetContainer(1)->GetCount(), 0);
        }
        BattleController::Instance()->SetRunning(false);
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(TradeMessages, CutOwnContainerChangesNothing)
{
    IntrusivePtr<GameContainer> storage = client->storage;
    Bytes cut = TradeMessagesContainerWire(kTradeMessagesOwnId, { 11, 12 });
    // With three bytes missing the read fails, and the storage pointer must not change: the new
    // container may take its place only after it has been read whole.
    cut.resize(cut.size() - 3);
    EXPECT_FALSE(Deliver(303, cut));
    EXPECT_EQ(client->storage, storage);
}

// A container that names one item twice is refused whole: nothing is stored, shown, emptied or put down.
TEST_F(TradeMessages, AContainerRepeatingAnItemIdChangesNothing)
{
    IntrusivePtr<GameContainer> storage = client->storage;
    storage->AddStuff(MakeItem(11, kRifleProto));
    IntrusivePtr<TradeScreen> trade = OpenTrade();
    // Moves item 11 into the offer, so container 1 has something to lose if a refused message
    // emptied it.
    trade->QuickMove(0, 0);
    const IntrusivePtr<GameContainer> shown = trade->GetContainer(0);
    const Bytes repeated = TradeMessagesContainerWire(kTradeMessagesOwnId, { 11, 12, 11 });
    // The repeat must be found whether the equal ids stand apart (11, 12, 11) or side by side (31,
    // 31).
    const struct {
        uint16_t type;
        Bytes body;
    } cases[] = {
        { 303, repeated },
        { 310, Concat({ PartnerTagWire("Rival"), { 4, 0 }, TradeMessagesContainerWire(5, { 31, 31 }) }) },
    };
    for (const auto& c : cases) {
        // Without clearing, the refusal logged for the first case would also satisfy the second.
        capture->Clear();
        EXPECT_FALSE(Deliver(c.type, c.body)) << c.type;
        EXPECT_TRUE(capture->Contains("refused: a container repeats an item id")) << c.type;
        EXPECT_EQ(client->storage, storage) << c.type;
        EXPECT_EQ(trade->GetContainer(0), shown) << c.type;
        EXPECT_EQ(trade->GetContainer(1)->GetCount(), 1) << c.type;
        EXPECT_EQ(trade->GetPartnerTag(), nullptr) << c.type;
        EXPECT_EQ(trade->GetContainer(2)->GetCount(), 0) << c.type;
    }
}

TEST_F(TradeMessages, TradeResultSoundsAndTellsOnlyAfterAConfirmation)
{
    // In the open state 308 and 309 stay silent. After a confirmation from either side, 308
    // reports success and 309 failure, and the state goes back to open.
    const struct {
        uint16_t type;
        int32_t state;
        const char* sound;
        const char* key;
    } cases[] = {
        { 308, TradeScreen::kStateOpen, nullptr, nullptr },
        { 309, TradeScreen::kStateOpen, nullptr, nullptr },
        { 308, TradeScreen::kStateOwnConfirmed, "exchange_complete", "Screen.Trade.MsgStuffExchanged" },
        { 308, TradeScreen::kStatePartnerConfirmed, "exchange_complete", "Screen.Trade.MsgStuffExchanged" },
        { 309, TradeScreen::kStatePartnerConfirmed, "exchange_failed", "Screen.Trade.MsgOpponentDisagree" },
    };
    // The sounds are held once started, so the check does not depend on how long they last.
    KeepPlayingOnceStarted("/sound/exchange_complete.ogg");
    KeepPlayingOnceStarted("/sound/exchange_failed.ogg");
    for (const auto& c : cases) {
        capture->Clear();
        IntrusivePtr<TradeScreen> trade = OpenTrade();
        trade->SetTradeState(c.state);
        // The result is false even when the message had its effect, so the state, sound and line
        // are what count.
        EXPECT_FALSE(Deliver(c.type)) << c.type;
        EXPECT_EQ(trade->GetTradeState(), TradeScreen::kStateOpen);
        const std::vector<std::string> lines = TakeLines("$sd");
        if (c.key) {
            EXPECT_TRUE(IsPlaying(c.sound)) << c.type;
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], LanguageResources::Instance()->GetText(c.key));
            // Two empty texts would compare equal above, hence the extra check.
            EXPECT_FALSE(lines[0].empty());
        } else {
            EXPECT_FALSE(IsPlaying("exchange_complete") || IsPlaying("exchange_failed")) << c.type;
            EXPECT_TRUE(lines.empty());
        }
        // A sound still held from this case would be mistaken for one started by the next.
        StopSound("/sound/exchange_complete.ogg");
        StopSound("/sound/exchange_failed.ogg");
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(TradeMessages, PartnerConfirmationSetsStateThree)
{
    IntrusivePtr<TradeScreen> trade = OpenTrade();
    EXPECT_TRUE(Deliver(307));
    EXPECT_EQ(trade->GetTradeState(), TradeScreen::kStatePartnerConfirmed);
}

TEST_F(TradeMessages, PartnerProposalIsShownOnlyWhenTheBodyIsWhole)
{
    // FE FF is the partner's free room, low byte first: 0xFFFE as a signed 16-bit value is -2. It
    // shows that a negative room is kept as it is.
    const Bytes whole = Concat({ PartnerTagWire("Rival"), { 0xFE, 0xFF }, TradeMessagesContainerWire(5, { 31, 32 }) });
    const struct {
        Bytes body;
        bool shown;
    } cases[] = { { Concat({ whole, { 0 } }), false }, { whole, true } };
    for (const auto& c : cases) {
        IntrusivePtr<TradeScreen> trade = OpenTrade();
        trade->SetTradeState(TradeScreen::kStateOwnConfirmed);
        EXPECT_EQ(Deliver(310, c.body), c.shown);
        EXPECT_EQ(trade->GetPartnerTag() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(trade->GetPartnerTag()->nick, "Rival");
            EXPECT_EQ(trade->GetPartnerFreeRoom(), -2);
            EXPECT_EQ(trade->GetContainer(2)->GetIdSum(), 63);
            // A new proposal changes the terms, so the own confirmation given before is withdrawn.
            EXPECT_EQ(trade->GetTradeState(), TradeScreen::kStateOpen);
        } else {
            EXPECT_TRUE(capture->Contains("Stream has unprocessed data: 1"));
        }
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(TradeMessages, TradeRequestIsRefusedForTheOwnNickAndDuringTheActionPause)
{
    EXPECT_FALSE(SendPlayerRequest("Kestrel"));
    client->actionPauseUntil = Application::Instance()->GetTimer()->GetTime() + 1000;
    EXPECT_FALSE(SendPlayerRequest("Rival"));
    // The pause ends exactly on time: after 1000 ms the clock equals actionPauseUntil and a
    // request may go out. The lower-case nick passes because the own nick is compared with case.
    Advance(1000);
    EXPECT_TRUE(SendPlayerRequest("kestrel"));
    // This is the first frame to arrive, so the two refused calls sent nothing.
    ExpectReceived(301, WireText("kestrel"));
    ExpectNothingMoreSent();
}

TEST_F(TradeMessages, TradeRequestsCarryTheirBodies)
{
    GameContainer offer(kTradeMessagesOwnId, 10);
    EXPECT_TRUE(SendTradeOffer(offer));
    // An outgoing offer is a 16-bit count, low byte first, followed by the 64-bit item ids. Unlike
    // the incoming 310 it carries no partner tag and no free room.
    ExpectReceived(310, { 0, 0 });
    offer.AddStuff(MakeItem(0x0102, kRifleProto));
    offer.AddStuff(MakeItem(7, kRifleProto));
    EXPECT_TRUE(SendTradeOffer(offer));
    ExpectReceived(310, Concat({ { 2, 0 }, Id(0x0102), Id(7) }));
    EXPECT_TRUE(SendTradeCancel());
    ExpectReceived(305, {});
    EXPECT_TRUE(SendTradeAddItem(44));
    ExpectReceived(306, Id(44));
    EXPECT_TRUE(SendTradeState(-5));
    ExpectReceived(307, Id(-5));
    EXPECT_TRUE(SendTradeAnswer(true, 9));
    // The message type alone tells the answer, 308 for yes and 309 for no; the body is the same
    // number in both.
    ExpectReceived(308, Id(9));
    EXPECT_TRUE(SendTradeAnswer(false, 9));
    ExpectReceived(309, Id(9));
    ExpectNothingMoreSent();
}

TEST(TradeChecksum, SumsBothOffersAndWraps)
{
    GameContainer own(1, 10);
    GameContainer partner(2, 10);
    own.AddStuff(MakeCounted<Stuff>());
    own.GetAt(0)->id = INT64_MAX;
    partner.AddStuff(MakeCounted<Stuff>());
    partner.GetAt(0)->id = 2;
    // INT64_MAX + 1 wraps to INT64_MIN, and the second step gives INT64_MIN + 1. Signed overflow
    // is undefined in C++, so the sum has to be formed in a way that wraps, such as unsigned
    // arithmetic.
    EXPECT_EQ(GetOfferChecksum(own, partner), INT64_MIN + 1);
    EXPECT_EQ(GetOfferChecksum(GameContainer(1, 0), GameContainer(2, 0)), 0);
}

}
