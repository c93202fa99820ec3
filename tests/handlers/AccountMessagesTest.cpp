/*
 * Feeds account, profile, charge, unit, prize, link and item messages to the client through a
 * lobby peer and checks the client state, screens, notices and replies that result. The wire
 * helpers lay out message bodies field by field, and the fixture clears shared singletons,
 * connects and enters the lobby before a test body runs. A test then delivers a frame, where the
 * returned bool tells whether the message was accepted, and looks at what changed. Tests with a
 * table of cases set their state again in each round, because the screen stack and the client
 * carry over from one round to the next.
 */
#include "core/app/Config.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "handlers/AccountMessages.h"
#include "handlers/MessagePopup.h"
#include "model/lobby/PrizeNotify.h"
#include "platform/Shell.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "support/DataItems.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"

namespace {

// Only the flags vary; the rest is fixed filler in wire order. The account message puts a
// has-character byte in front of this block and, if that byte is set, the character's fields
// behind it.
Bytes AccountWire(int8_t flags)
{
    Wire wire;
    wire << flags << int64_t { 77 } << WireText("hash") << WireText("Kestrel") << WireText("") << WireText("")
         << WireText("") << int64_t { 5 } << int32_t { 9 } << WireText("");
    return wire.Get();
}

// The coin values are new totals, not gains: with 100 coins held, a coins1 of 150 is reported as
// 50. The 25 is the random battle cost that the charge test reads back from the own player.
Bytes ChargeWire(uint32_t coins1, uint32_t coins2, int8_t first, int8_t second)
{
    Wire wire;
    wire << int8_t { 0 } << coins1 << coins2 << uint32_t { 3 } << uint32_t { 4 } << uint16_t { 25 } << first << second
         << int64_t { 0 };
    return wire.Get();
}

// The item writes itself, so the bytes follow the format of Stuff::Write and need no second
// description of it here.
Bytes ItemWire(int64_t id, uint16_t protoId, uint16_t count)
{
    IntrusivePtr<Stuff> item = MakeItem(id, protoId);
    item->count = count;
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    item->Write(*stream);
    return Content(stream);
}

// The small numbers in the tail differ from one another so that swapped fields show up: the
// profile test finds 1 as the attack error, 2 as the account flags and 7 as the country.
Bytes ProfileWire()
{
    Player player;
    player.SetNick("Rival");
    Unit unit(2, 31);
    Wire wire;
    wire << PlayerWire(player);
    // Three unit blocks are written in a row. The test looks at the last one, which is right only
    // if the two before it were read at their full length.
    for (int32_t slot = 0; slot < 3; ++slot)
        wire << UnitWire(unit) << int16_t { 0 } << int16_t { 0 } << int16_t { 0 };
    wire << uint8_t { 4 } << WireText("Duel") << uint8_t { 1 } << int8_t { 2 } << int8_t { 7 };
    return wire.Get();
}

// Puts the singletons and the client into a known state first and only then connects and enters
// the lobby, so that the clearing can't wipe what the lobby entry sets up.
class AccountMessages : public LobbyPeerFixture {
protected:
    AccountMessages()
    {
        // Showing an empty notice and closing it at once leaves no popup of an earlier test open.
        ShowNoticePopup("", nullptr);
        CloseNoticePopup();
        ScreenManager::Instance()->RemoveAll();
        UseDataPrototypes(folder);
        EXPECT_TRUE(LanguageResources::Instance()->SwitchTo(0));
        // Records the target instead of opening it on the desktop, and reports success to the
        // caller. The lambda holds this fixture's address, so the destructor has to take it out
        // again.
        platform::SetDesktopOpenerOverride([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        PrizeNotifyQueue::Instance()->Clear();
        // Pops until the queue returns nothing, so that message lines of an earlier test don't
        // turn up in TakeLines.
        while (MessageQueue::Instance()->Pop()) { }
        client->Reset();
        client->playRequested = false;
        client->machineId = 0;
        client->storage.Reset();
        client->units = {};
        client->unitContainers = {};
        Connect();
        EnterLobby();
    }

    ~AccountMessages() override
    {
        // Must happen before the fixture is gone, since the override writes to its list of opened
        // targets.
        platform::SetDesktopOpenerOverride(nullptr);
        ScreenManager::Instance()->RemoveAll();
    }

    // Sends the frame from the peer and returns the client's result for it: true for an accepted
    // message, false for a refused one.
    bool Deliver(uint16_t type, const Bytes& body = {}) { return DeliverFrame(peer, *client, Message(type, body)); }

    // Returns the pushed screen itself, so a test can later compare it with what the screen
    // manager finds or read its counters.
    template<class T>
    IntrusivePtr<T> Open()
    {
        IntrusivePtr<T> screen = MakeCounted<T>();
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    // The main menu is open or a fade is on its way to it.
    static bool MainMenuShownOrComing()
    {
        // A transition on top counts whatever screen it leads to, so this is a sufficient check
        // only while no other fade can be under way.
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        return MainMenuScreen::Find() != nullptr || dynamic_cast<TransitionScreen*>(top.Get()) != nullptr;
    }

    // Targets in the order they were opened. The link tests clear it before each delivery.
    std::vector<std::string> opened;
};

// Of the three cases only the last, with a character and no lock flag, enters the game: the play
// request is used up, incoming messages flow again and no main menu comes. In the other two the
// request and the pause stay as they were.
TEST_F(AccountMessages, AccountUpdateEntersTheGameOnlyAfterAPlayRequestOfAnUnlockedCharacter)
{
    const struct {
        uint8_t hasCharacter;
        int8_t flags;
        bool entersGame;
    } cases[] = { { 0, 0, false }, { 1, AccountInfo::kFlagLocked, false }, { 1, 0, true } };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // Both are set before each delivery, so a cleared flag afterwards can only come from this
        // message.
        client->playRequested = true;
        client->SetPauseIncoming(true);
        Wire wire;
        wire << c.hasCharacter << AccountWire(c.flags);
        if (c.hasCharacter)
            wire << int64_t { 0x0102030405060708LL } << uint16_t { 21 } << int32_t { 3 };
        EXPECT_TRUE(Deliver(104, wire.Get()));
        EXPECT_EQ(client->account.flags, c.flags);
        // Without a character block the ID reads 0, but the countdown reads -1, which keeps "no
        // countdown" apart from a countdown of 0.
        EXPECT_EQ(client->loginData.characterId, c.hasCharacter ? 0x0102030405060708LL : 0);
        EXPECT_EQ(client->loginData.deletionCountdown, c.hasCharacter ? 3 : -1);
        EXPECT_EQ(client->playRequested, !c.entersGame);
        EXPECT_EQ(client->IsIncomingPaused(), !c.entersGame);
        EXPECT_EQ(MainMenuShownOrComing(), !c.entersGame);
    }
    // The character ID 0x0102030405060708 goes out with its lowest byte first, hence 8 down to 1,
    // followed by nine zero bytes. Checking after the loop shows that the three rounds sent one
    // request in total.
    ExpectReceived(103, { 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    ExpectNothingMoreSent();
}

// An open menu is refreshed exactly once and stays the same object; no second menu replaces it.
TEST_F(AccountMessages, AccountUpdateRefreshesAnOpenMainMenu)
{
    IntrusivePtr<MainMenuScreen> menu = Open<MainMenuScreen>();
    const int32_t before = menu->GetRefreshCount();
    EXPECT_TRUE(Deliver(104, Concat({ { 0 }, AccountWire(0) })));
    EXPECT_EQ(menu->GetRefreshCount(), before + 1);
    EXPECT_EQ(MainMenuScreen::Find(), menu);
}

TEST_F(AccountMessages, ProfileOpensThePlayerInfoScreenUnlessAPopupIsOnTop)
{
    // A location screen renamed to "PopupScreen" plays the popup here. A valid profile is refused
    // while it is on top.
    IntrusivePtr<LocationScreen> blocker = Open<LocationScreen>();
    blocker->name = "PopupScreen";
    EXPECT_FALSE(Deliver(107, ProfileWire()));
    ScreenManager::Instance()->RemoveAll();

    Bytes stray = ProfileWire();
    // One surplus byte is enough to refuse the whole profile, and no screen may have been opened
    // by then.
    stray.push_back(1);
    EXPECT_FALSE(Deliver(107, stray));
    EXPECT_EQ(ScreenManager::Instance()->FindByName("PlayerInfoScreen"), nullptr);

    EXPECT_TRUE(Deliver(107, ProfileWire()));
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName("PlayerInfoScreen");
    // The cast confirms the type behind the name, and the assertion below stops the test before a
    // null pointer is used.
    auto* profile = dynamic_cast<PlayerInfoScreen*>(found.Get());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetPlayer()->GetNick(), "Rival");
    EXPECT_EQ(profile->GetPlayer()->accountFlags, 2);
    EXPECT_EQ(profile->GetPlayer()->country, 7);
    EXPECT_EQ(profile->data.locationState, PlayerInfoData::kOffline);
    EXPECT_EQ(profile->data.combatName, "Duel");
    EXPECT_EQ(profile->data.attackError, 1);
    EXPECT_EQ(profile->data.units[2]->unitId, 31);
}

// A line appears when the new total exceeds the held one, here 150 - 100 = 50. An open shop, a
// drop to 90 or ability values of -1 give no line, while an ability value of 2 where 0 was held is
// announced. The totals and the battle cost are stored in all five cases.
TEST_F(AccountMessages, ChargeNoticeReportsGainsAndNewAbilities)
{
    const struct {
        bool shopOpen;
        uint32_t coins;
        int8_t first;
        int8_t second;
        std::vector<std::string> lines;
    } cases[] = {
        { false, 150, 0, 0, { FormatText(Text("msg.charged"), { int64_t { 50 } }) } },
        { true, 150, 0, 0, {} },
        { false, 90, 0, 0, {} },
        { false, 100, 0, 2, { FormatText(Text("attack.gotability"), { 0, 2 }) } },
        { false, 100, -1, -1, {} },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // The message overwrites these values, so they are put back before each round; otherwise
        // the second round would compare 150 with 150.
        client->ownPlayer->counters[Player::kCounterCoins1] = 100;
        client->ownPlayer->counters[Player::kCounterCoins2] = 0;
        client->ownPlayer->attackCharges = { 0, 0 };
        IntrusivePtr<LocationScreen> location = Open<LocationScreen>();
        // Read after the screen is open, so that updates made by opening it aren't counted. The
        // panel is refreshed even when the shop lies on top of the location screen.
        const int32_t panelUpdates = location->randomBattlePanelUpdates;
        if (c.shopOpen)
            Open<ShopScreen>();
        EXPECT_TRUE(Deliver(108, ChargeWire(c.coins, 0, c.first, c.second)));
        EXPECT_EQ(TakeLines("$sd"), c.lines) << c.coins;
        EXPECT_EQ(client->ownPlayer->GetCoins(0), c.coins);
        EXPECT_EQ(client->ownPlayer->shortValues[Player::kShortRandomBattleCost], 25);
        EXPECT_EQ(location->randomBattlePanelUpdates, panelUpdates + 1);
    }
}

// Both messages need an own player to write to; without one they are refused and logged instead of
// being kept for later.
TEST_F(AccountMessages, OwnPlayerMessagesBeforeTheFirstOwnPlayerAreRefused)
{
    client->ownPlayer.Reset();
    EXPECT_FALSE(Deliver(108, ChargeWire(1, 0, 0, 0)));
    EXPECT_FALSE(Deliver(110, UnitWire(Unit(1, 21))));
    EXPECT_TRUE(capture->Contains("no own player yet"));
}

// The unit is matched by its identity: ID 21 sits in slot 1, so that slot gets the new object,
// while the stranger's unit 99 fits no slot and is refused. The perk screen switches to the new
// object and keeps its selection.
TEST_F(AccountMessages, UnitDataReplacesAnOwnUnitAndReloadsThePerkScreen)
{
    client->units = { MakeCounted<Unit>(1, 20), MakeCounted<Unit>(1, 21), MakeCounted<Unit>(1, 22) };
    client->unitContainers[1] = MakeCounted<GameContainer>(1, 40);
    IntrusivePtr<UnitPercScreen> perks = Open<UnitPercScreen>();
    perks->SetSelectedUnit(1);
    Unit stranger(2, 99);
    EXPECT_FALSE(Deliver(110, UnitWire(stranger)));

    Unit unit(1, 21);
    unit.name = "Medic";
    EXPECT_TRUE(Deliver(110, UnitWire(unit)));
    EXPECT_EQ(client->units[1]->name, "Medic");
    EXPECT_EQ(perks->GetUnit(1), client->units[1]);
    EXPECT_EQ(perks->GetSelectedUnit(), 1);

    // With a battle running the message is still accepted, but the open perk screen keeps the unit
    // object it already shows.
    BattleController::Instance()->SetRunning(true);
    IntrusivePtr<Unit> shown = client->units[1];
    EXPECT_TRUE(Deliver(110, UnitWire(unit)));
    EXPECT_EQ(perks->GetUnit(1), shown);
}

// Both notices count as handled, so the return value can't tell them apart; the queue does,
// holding only the one of kind 3.
TEST_F(AccountMessages, PrizeNoticeOfKindMinusOneIsDropped)
{
    for (int16_t kind : { int16_t { -1 }, int16_t { 3 } }) {
        Wire wire;
        wire << kind << int32_t { 1 } << int32_t { 2 } << int64_t { 3 } << int16_t { 4 } << uint16_t { 5 }
             << int32_t { 6 } << uint16_t { 7 };
        EXPECT_TRUE(Deliver(114, wire.Get()));
    }
    ASSERT_EQ(PrizeNotifyQueue::Instance()->GetCount(), 1u);
    EXPECT_EQ(PrizeNotifyQueue::Instance()->Pop()->kind, 3);
}

// A target is recognised only when it is not empty and stands before the access field. With
// "target=Bob&access=k" the notice asks first and the page opens once it is closed; in the other
// three cases the page opens straight away.
TEST_F(AccountMessages, GiveMoneyPageAsksFirstOnlyWithATargetBetweenTheMarkers)
{
    Config::Instance()->data->homeLink = "https://tarvex.example/";
    // Written with a capital letter and the explicit port 443, the https default, to show that
    // both still match the home link's host.
    const std::string base = "https://Tarvex.example:443/give?";
    const struct {
        std::string url;
        std::string target;
    } cases[] = {
        { base + "a=1&target=Bob&access=k", "Bob" },
        { base + "a=1&access=k&target=Bob", "" },
        { base + "a=1&target=&access=k", "" },
        { base + "a=1", "" },
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_TRUE(Deliver(115, WireText(c.url)));
        EXPECT_EQ(GetGiveMoneyUrl(), c.url);
        if (!c.target.empty()) {
            // Nothing may open while the question is showing; closing the notice is what triggers
            // the opening checked below.
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(GetNoticeText(), FormatText(Text("msg.givemoney_url"), { c.target }));
            EXPECT_TRUE(CloseNoticePopup());
        }
        EXPECT_EQ(opened, std::vector<std::string> { c.url });
    }
    opened.clear();
    // An address that is no web page is accepted as a message but not opened, and its path must
    // not reach the log.
    EXPECT_TRUE(Deliver(115, WireText("file:///etc/passwd")));
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(capture->Contains("passwd"));
}

// The host has to match the home link's as a whole. Beginning with the home host is not enough,
// and a name in front of "@" is user information, so the host there is evil.example. The log line
// names the host and leaves out the path and the access value.
TEST_F(AccountMessages, AGiveMoneyPageOnAnyOtherHostIsRefusedNamingTheHostOnly)
{
    Config::Instance()->data->homeLink = "https://tarvex.example/";
    const struct {
        std::string url;
        std::string host;
    } cases[] = {
        { "https://pay.example/give?a=1&access=secret", "pay.example" },
        { "http://tarvex.example.evil.example/give?access=secret", "tarvex.example.evil.example" },
        { "https://tarvex.example@evil.example/give?access=secret", "evil.example" },
        { "https://evil.example/give?a=1&target=Bob&access=secret", "evil.example" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        capture->Clear();
        EXPECT_TRUE(Deliver(115, WireText(c.url)));
        // Whether a notice appears is left open. If one does, it is closed, so that an opening
        // tied to its closing would show up in the next check.
        if (!GetNoticeText().empty()) {
            EXPECT_TRUE(CloseNoticePopup());
        }
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(capture->ContainsAtLevel("Refusing to open a page on \"" + c.host + "\"", LogLevelWarning.value));
        EXPECT_FALSE(capture->Contains("secret"));
        EXPECT_FALSE(capture->Contains("/give"));
    }
}

// The reply has the poll's own type and an empty body. During a battle the poll still counts as
// handled but stays unanswered.
TEST_F(AccountMessages, ServerPollIsAnsweredOnlyOutsideABattle)
{
    EXPECT_TRUE(Deliver(129));
    ExpectReceived(129, {});
    BattleController::Instance()->SetRunning(true);
    EXPECT_TRUE(Deliver(129));
    ExpectNothingMoreSent();
}

// Change 0 updates a held item, 1 adds one and 0xFF removes one. Adding an item that is already
// held updates it in place, so its count goes from 3 to 2 and both containers keep their size. A
// new item goes to the storage. Updating an unknown item, or the change value 0xFE, is refused.
TEST_F(AccountMessages, StuffUpdateChangesRemovesOrAddsTheItem)
{
    constexpr int64_t kHeld = 501;
    constexpr int64_t kNew = 502;
    const struct {
        int64_t id;
        uint8_t change;
        bool withItem;
        bool applied;
        int16_t storageCount;
        int16_t unitCount;
        uint16_t heldCount;
    } cases[] = {
        { kHeld, 0, true, true, 1, 1, 2 },
        { kHeld, 1, true, true, 1, 1, 2 },
        { kHeld, 0xFF, false, true, 1, 0, 3 },
        { kNew, 1, true, true, 2, 1, 3 },
        { kNew, 0, true, false, 1, 1, 3 },
        { kHeld, 0xFE, false, false, 1, 1, 3 },
    };
    for (const auto& c : cases) {
        client->storage = MakeCounted<GameContainer>(1, 40);
        client->storage->AddStuff(MakeItem(400, kRifleProto));
        client->unitContainers[0] = MakeCounted<GameContainer>(1, 10);
        // The test keeps its own reference, so the item's count can still be read after the
        // removal case has taken it out of its container.
        IntrusivePtr<Stuff> held = MakeItem(kHeld, kMedkitProto);
        held->count = 3;
        client->unitContainers[0]->AddStuff(held);
        IntrusivePtr<MarketScreen> market = Open<MarketScreen>();
        IntrusivePtr<GUIComponent> search = market->GetComponent("searchbutton");
        ASSERT_TRUE(search);
        // Refreshing the market enables this button again, which makes the otherwise invisible
        // refresh observable.
        search->SetEnabled(false);

        Wire wire;
        wire << c.id << c.change;
        if (c.withItem)
            wire << ItemWire(c.id, kMedkitProto, 2);
        EXPECT_EQ(Deliver(212, wire.Get()), c.applied) << c.id << " " << int(c.change);
        EXPECT_EQ(client->storage->GetCount(), c.storageCount);
        EXPECT_EQ(client->unitContainers[0]->GetCount(), c.unitCount);
        EXPECT_EQ(held->count, c.heldCount);
        EXPECT_EQ(search->IsOwnEnabled(), c.applied) << "only an applied change refreshes the market";
        ScreenManager::Instance()->RemoveAll();
    }
}

}
