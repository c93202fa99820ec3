/*
 * Tests the trade with another player: mouse input moves items between the own container and the
 * offer, while a scripted peer plays the server and the partner. Grid and container 0 hold the own
 * items, 1 the own offer, 2 the partner's. Message 310 carries an offer in either direction, and
 * each change locks the trade button for a time. Once unlocked, 307 asks for the deal, 308 accepts
 * and 309 declines, and the server's 308 or 309 returns the trade to editing. ReadyToDeal and
 * AskForDeal take a test through this order.
 */
#include "client/ChatSender.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIGrid.h"
#include "gui/GUITab.h"
#include "gui/InputHistory.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "gui/TextMarkup.h"
#include "gui/TransitionScreen.h"
#include "model/lobby/MessageQueue.h"
#include "screens/team/TradeScreen.h"
#include "support/EngineEvents.h"
#include "support/ItemLists.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyTagWire.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace trade_screen_test {

constexpr int64_t kOwnId = 700;
constexpr int64_t kPartnerId = 900;
// The storage: a rifle, two medkits, a vest and a second rifle.
constexpr int64_t kRifle = 201;
constexpr int64_t kMedkitA = 202;
constexpr int64_t kMedkitB = 203;
constexpr int64_t kVest = 204;
constexpr int64_t kRifleB = 205;

// Ids other than the two rifles get the medkit prototype, kVest included, and so do the generated
// ids of the larger cases. The tests tell items apart by id, in the order in which they are added
// here.
IntrusivePtr<GameContainer> MakeItems(int64_t owner, int16_t capacity, const std::vector<int64_t>& ids)
{
    auto container = MakeCounted<GameContainer>(owner, capacity);
    for (int64_t id : ids)
        container->AddStuff(MakeItem(id, id == kRifle || id == kRifleB ? kRifleProto : kMedkitProto));
    return container;
}

// Ids from first upwards.
std::vector<int64_t> Ids(int64_t first, int32_t count)
{
    // Ids(1000, 3) gives 1000, 1001 and 1002; a count of 0 gives an empty list, used for a partner
    // who has offered nothing yet.
    std::vector<int64_t> ids;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(first + i);
    return ids;
}

// The body of 310 as the client sends it: the count and the ids in order.
Bytes OfferBody(const std::vector<int64_t>& ids)
{
    // The count is written as a 16-bit value and each id as a 64-bit one, so an empty offer is the
    // count alone.
    Wire wire;
    wire << static_cast<uint16_t>(ids.size());
    for (int64_t id : ids)
        wire << id;
    return wire.Get();
}

// A trade with "Rival" on a session with the scripted peer: a level 5 player whose storage holds five items; the
// GUI on a window of the default size, the manual clock.
class TradeStage : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        Player& own = *client->ownPlayer;
        own.id = kOwnId;
        own.SetNick("Hero");
        own.level = 5;
        // Marks the hints as already shown, or the hint screen would open over the trade and take
        // the place of the top screen.
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        client->storage = MakeItems(kOwnId, 40, { kRifle, kMedkitA, kMedkitB, kVest, kRifleB });
    }

    // The client is still used after the stage's own teardown, so it has to outlive that call.
    // Storage and market ids set by a test are dropped here and do not reach the next one.
    void TearDown() override
    {
        LobbyScreenStage::TearDown();
        client->storage = nullptr;
        client->marketIds.clear();
    }

    IntrusivePtr<TradeScreen> Open(const std::string& partner = "Rival")
    {
        auto screen = MakeCounted<TradeScreen>(partner);
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    // The partner's proposal: the offer and the room left in the partner's storage.
    bool Propose(const std::vector<int64_t>& offer, uint16_t freeRoom, const std::string& nick = "Rival")
    {
        // The body is the sender's tag, then the 16-bit free room, then the whole container. The
        // capacity of 40 given to that container is what the partner's count line shows later, as
        // in 2/40.
        Wire room;
        room << freeRoom;
        const Bytes body = Concat(
            { TagWire({ .nick = nick }), room.Get(), ContainerBytes(*MakeItems(kPartnerId, 40, offer)) });
        return Deliver(310, body);
    }

    // Turns a cell into a window point, so that a test can aim the mouse at it. The index counts
    // the grid's cells from 0 and has to lie within them, whether or not the cell holds an item.
    static WindowPoint CellAt(const IntrusivePtr<TradeScreen>& screen, int32_t grid, int32_t cell)
    {
        const IntrusivePtr<GUIComponent>& component = screen->GetGrid(grid)->GetCells()[static_cast<size_t>(cell)];
        return WindowPointOf(*component, kStageWidth, kStageHeight);
    }

    static std::string CaptionOf(const IntrusivePtr<TradeScreen>& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        return component ? component->GetCaption() : "?";
    }

    static std::string DelayOf(const IntrusivePtr<TradeScreen>& screen)
    {
        return screen->GetComponent("tradebutton")->FindChild("delay", true)->GetCaption();
    }

    static bool TradeEnabled(const IntrusivePtr<TradeScreen>& screen)
    {
        return screen->GetComponent("tradebutton")->IsOwnEnabled();
    }

    // Reads the component's own flag. The name has to exist in the screen, since the result is
    // used without the null check that CaptionOf makes.
    static bool Shown(const IntrusivePtr<TradeScreen>& screen, const char* name)
    {
        return screen->GetComponent(name)->IsOwnVisible();
    }

    // The partner's offer and one item of the own offer, the lock run out: the deal can be asked for.
    void ReadyToDeal(const IntrusivePtr<TradeScreen>& screen, const std::vector<int64_t>& partnerOffer)
    {
        // The proposal comes first, since the room check only waits until one has arrived.
        // QuickMove then puts the first own item into the offer, and its id is read back for the
        // expected 310. The button comes on only after kLockMs and a frame that notices the
        // elapsed time.
        ASSERT_TRUE(Propose(partnerOffer, 10));
        screen->QuickMove(0, 0);
        ExpectReceived(310, OfferBody({ screen->GetContainer(1)->GetAt(0)->id }));
        Advance(TradeScreen::kLockMs);
        Frame();
        ASSERT_TRUE(TradeEnabled(screen));
    }

    // The state's buttons, the editable side and the text of "info".
    void ExpectState(const IntrusivePtr<TradeScreen>& screen, int32_t state, const char* what)
    {
        // The state value itself is the index into this table, so a state handed in has to lie
        // between 0 and 3.
        static const char* const kInfoKeys[] = { "Screen.Trade.PutYourStuff", "", "Screen.Trade.WaitingOpponentAgree",
            "Screen.Trade.MakeDealQuery" };
        EXPECT_EQ(screen->GetTradeState(), state) << what;
        const bool editing = state == TradeScreen::kStateOpen;
        EXPECT_EQ(Shown(screen, "tradebutton"), editing) << what;
        EXPECT_EQ(Shown(screen, "agreebutton"), state == TradeScreen::kStatePartnerConfirmed) << what;
        EXPECT_EQ(Shown(screen, "disagreebutton"), !editing) << what;
        // The own items and the own offer freeze together with their frames; frames are named from
        // 1, grids counted from 0, hence the + 1.
        for (int32_t index : { 0, 1 }) {
            EXPECT_EQ(screen->GetGrid(index)->IsComponentEnabled(), editing) << what << ", grid " << index;
            EXPECT_EQ(screen->GetComponent("frame" + std::to_string(index + 1))->IsOwnEnabled(), editing) << what;
        }
        EXPECT_EQ(CaptionOf(screen, "info"), Text(kInfoKeys[state])) << what;
    }

    static Bytes ChecksumBody(int64_t checksum)
    {
        Wire wire;
        wire << checksum;
        return wire.Get();
    }

    // "tradebutton", and the request it sends.
    void AskForDeal(const IntrusivePtr<TradeScreen>& screen, int64_t checksum)
    {
        // The button has to be enabled already, so ReadyToDeal comes before this. The checksum is
        // the sum of the item ids in both offers.
        Click(screen->GetComponent("tradebutton"));
        ExpectReceived(307, ChecksumBody(checksum));
    }

    static std::string ChatText(const IntrusivePtr<TradeScreen>& screen)
    {
        return screen->GetObject<GUIEditBox>("messagelist")->GetText();
    }
};

TEST_F(TradeStage, OpensWithTheOwnItemsAndEmptyOffers)
{
    IntrusivePtr<TradeScreen> screen = Open();
    EXPECT_EQ(screen->name, "TradeScreen");
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ kRifle, kMedkitA, kMedkitB, kVest, kRifleB }));
    // A separate container lets the trade move items about without touching the client's storage.
    EXPECT_NE(screen->GetContainer(0), client->storage) << "a copy";
    EXPECT_EQ(screen->GetGrid(0)->GetColumns(), 2);
    EXPECT_EQ(screen->GetGrid(0)->GetRows(), 8);
    for (int32_t grid = 1; grid < 3; ++grid) {
        EXPECT_EQ(screen->GetGrid(grid)->GetColumns(), 1);
        EXPECT_EQ(screen->GetGrid(grid)->GetRows(), 5);
        EXPECT_EQ(screen->GetGrid(grid)->GetItemCount(), 0);
    }
    EXPECT_EQ(screen->GetGrid(0)->GetRoot()->GetPosition(), Vector3(0, -5, -10));
    // The offers hold as many as the account's storage allowance, 50 without an ability.
    EXPECT_EQ(screen->GetContainer(1)->capacity, 50);
    // Count and capacity: five of the 40 places of the own storage are taken, and none of the 50
    // of the offer.
    EXPECT_EQ(CaptionOf(screen, "countvalue1"), "5/40");
    EXPECT_EQ(CaptionOf(screen, "countvalue2"), "0/50");
    EXPECT_FALSE(screen->GetComponent("dropbutton")->IsOwnEnabled());
    EXPECT_FALSE(screen->GetComponent("frame3")->IsOwnVisible());
    EXPECT_FALSE(client->IsIncomingPaused());
}

// The room check of the worked cases, before any proposal and with an empty offer.
TEST_F(TradeStage, RoomCheck)
{
    // Result -1 waits for a proposal, 0 fits, 1 lacks own room and 2 the partner's. Own side: 45
    // items and 8 incoming need 53 of 50 places, 3 short. Partner's side: 2 free places and the 3
    // items given away make room for 5 of the 6 offered, 1 short; with 5 offered it fits exactly.
    const struct {
        const char* what;
        int16_t capacity;
        int32_t ownItems;
        int32_t offered;
        bool proposed;
        int32_t partnerItems;
        uint16_t freeRoom;
        int32_t result;
        int32_t shortfall;
        const char* key;
    } cases[] = {
        { "waiting for the first proposal", 50, 10, 1, false, 0, 0, -1, 0, "Screen.Trade.WaitingOpponent" },
        { "own storage too small", 50, 45, 0, true, 8, 10, 1, 3, "Screen.Trade.MsgErrOwnContainerSmall" },
        { "partner's storage too small", 50, 10, 6, true, 3, 2, 2, 1, "Screen.Trade.MsgErrPartnerContainerSmall" },
        { "empty offer", 50, 10, 0, true, 3, 2, 0, 0, nullptr },
        { "room on both sides", 50, 10, 5, true, 3, 2, 0, 0, nullptr },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->storage = MakeItems(kOwnId, c.capacity, Ids(1000, c.ownItems));
        IntrusivePtr<TradeScreen> screen = Open();
        // Cell 0 is moved each time, because the remaining items close up and the next one takes
        // its place.
        for (int32_t i = 0; i < c.offered; ++i)
            screen->QuickMove(0, 0);
        if (c.proposed) {
            ASSERT_TRUE(Propose(Ids(5000, c.partnerItems), c.freeRoom)) << c.what;
        }
        const TradeScreen::RoomCheck room = screen->CheckRoom();
        EXPECT_EQ(room.result, c.result) << c.what;
        EXPECT_EQ(room.shortfall, c.shortfall) << c.what;
        const std::string expected = c.key ? FormatText(Text(c.key), { c.shortfall }) : "";
        EXPECT_EQ(CaptionOf(screen, "errorinfo"), expected) << c.what;
        EXPECT_FALSE(TradeEnabled(screen)) << c.what << ": every change locks";
        // Once the lock has run out the button follows the check and the offer.
        for (int frame = 0; frame < 160; ++frame)
            Frame();
        // A passing room check is not enough: with result 0 and nothing offered the button stays
        // off.
        EXPECT_EQ(TradeEnabled(screen), c.result == 0 && c.offered > 0) << c.what;
    }
}

TEST_F(TradeStage, MouseMoves)
{
    enum class Gesture { SameCell, TwoCells, RightRelease };
    const struct {
        const char* what;
        Gesture gesture;
        bool held;
        std::vector<int64_t> own;
        std::vector<int64_t> offer;
    } cases[] = {
        { "press and release on one cell picks up", Gesture::SameCell, true,
            { kMedkitA, kMedkitB, kVest, kRifleB }, {} },
        { "press on one cell and release on another moves", Gesture::TwoCells, false,
            { kMedkitA, kMedkitB, kVest, kRifleB }, { kRifle } },
        { "the right button's release puts back", Gesture::RightRelease, false,
            { kRifle, kMedkitA, kMedkitB, kVest, kRifleB }, {} },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<TradeScreen> screen = Open();
        const WindowPoint first = CellAt(screen, 0, 0);
        if (c.gesture == Gesture::TwoCells) {
            Drag(first, CellAt(screen, 1, 0));
        } else {
            // Pressing and releasing at the same point is a plain click, which takes the item into
            // the hand.
            Drag(first, first);
            // The item left its cell and follows the cursor, still in the own items.
            EXPECT_EQ(GridIds(screen->GetGrid(0)).size(), 4u) << c.what;
            ASSERT_TRUE(screen->GetDragIcon()) << c.what;
            EXPECT_TRUE(screen->GetComponent("dropbutton")->IsOwnEnabled()) << c.what;
            const WindowPoint aside { first.x + 30, first.y + 12 };
            FrameAt(aside);
            // Component positions count from the middle of the window, so half the stage size is
            // taken off: a cursor in the middle gives 0, 0.
            const Vector3 cursor(static_cast<float>(aside.x - kStageWidth / 2),
                static_cast<float>(aside.y - kStageHeight / 2), 0);
            EXPECT_EQ(screen->GetDragIcon()->GetPosition(), cursor) << c.what;
            EXPECT_EQ(screen->GetDragIcon()->GetLayer(), TradeScreen::kDragIconLayer);
        }
        if (c.gesture == Gesture::RightRelease)
            RightClick(first);
        EXPECT_EQ(screen->GetHeldItem() != nullptr, c.held) << c.what;
        EXPECT_EQ(screen->GetDragIcon() != nullptr, c.held) << c.what;
        // A held item has left its grid but not yet its container, so the two lists differ. This
        // case therefore ends before the comparisons that want them equal.
        if (c.held) {
            EXPECT_EQ(screen->GetHeldItem()->id, kRifle);
            EXPECT_EQ(screen->GetHeldSource(), 0);
            continue;
        }
        EXPECT_EQ(ContainerIds(screen->GetContainer(0)), c.own) << c.what;
        EXPECT_EQ(ContainerIds(screen->GetContainer(1)), c.offer) << c.what;
        EXPECT_EQ(GridIds(screen->GetGrid(0)), c.own) << c.what;
        EXPECT_EQ(GridIds(screen->GetGrid(1)), c.offer) << c.what;
        EXPECT_FALSE(screen->GetComponent("dropbutton")->IsOwnEnabled()) << c.what;
    }
}

TEST_F(TradeStage, EveryChangeOfTheOfferIsSent)
{
    IntrusivePtr<TradeScreen> screen = Open();
    // Cells close up after each move: once the rifle has left, the own grid is kMedkitA, kMedkitB,
    // kVest, kRifleB, so cell 1 is kMedkitB. Each message carries the whole offer and not just the
    // change.
    RightClick(CellAt(screen, 0, 0));
    ExpectReceived(310, OfferBody({ kRifle }));
    RightClick(CellAt(screen, 0, 1));
    ExpectReceived(310, OfferBody({ kRifle, kMedkitB }));
    Drag(CellAt(screen, 1, 0), CellAt(screen, 0, 0));
    ExpectReceived(310, OfferBody({ kMedkitB }));
    // A returned item goes to the end of the container; the cell it was dropped on, here cell 0,
    // does not decide its place.
    EXPECT_EQ(ContainerIds(screen->GetContainer(0)), std::vector<int64_t>({ kMedkitA, kVest, kRifleB, kRifle }));
    // Put back where it came from counts as a change too.
    Drag(CellAt(screen, 1, 0), CellAt(screen, 1, 3));
    ExpectReceived(310, OfferBody({ kMedkitB }));
    RightClick(CellAt(screen, 0, 0));
    ExpectReceived(310, OfferBody({ kMedkitB, kMedkitA }));
    FrameAt(WindowPointOf(*screen->GetComponent("moveleft"), kStageWidth, kStageHeight));
    Click(screen->GetComponent("moveleft"));
    // Moving everything back sends one empty offer, not a message for each item.
    ExpectReceived(310, OfferBody({}));
    EXPECT_EQ(screen->GetContainer(1)->GetCount(), 0);
    Click(screen->GetComponent("okbutton"));
    ExpectReceived(305, {});
    ExpectNothingMoreSent();
}

TEST_F(TradeStage, TheLockCountsDownFromEveryChange)
{
    IntrusivePtr<TradeScreen> screen = Open();
    ASSERT_TRUE(Propose({ 5001 }, 10));
    Frame();
    screen->QuickMove(0, 0);
    // Taken right after the move, which restarts the lock that the proposal had set; the times
    // below count from here.
    const int64_t changed = GameNow();
    // The count is the time left rounded to whole seconds: after 499 ms 2501 are left and show 3,
    // after 501 ms 2499 are left and show 2. From 2501 ms on it shows 0, yet the button stays off
    // until the full 3000 have passed.
    const struct {
        int64_t after;
        const char* delay;
        bool enabled;
    } cases[] = {
        { 0, "3", false },
        { 499, "3", false },
        { 501, "2", false },
        { 1499, "2", false },
        { 1501, "1", false },
        { 2499, "1", false },
        { 2501, "0", false },
        { 2999, "0", false },
        { 3000, "", true },
    };
    for (const auto& c : cases) {
        // Advances only by what is missing to the wanted moment, because the cases count from the
        // change and not from each other. ProcessInput is called directly, as a Frame would move
        // the clock by itself.
        Advance(changed + c.after - GameNow());
        screen->ProcessInput();
        EXPECT_EQ(DelayOf(screen), c.delay) << c.after;
        EXPECT_EQ(TradeEnabled(screen), c.enabled) << c.after;
    }
    // The partner's side locks too, but shows no count without an own offer.
    screen->QuickMove(1, 0);
    // The only offered item has just been withdrawn, which is a change and locks as well. That
    // lock has to run out first, so that the one seen below comes from the proposal.
    Advance(TradeScreen::kLockMs);
    screen->ProcessInput();
    ASSERT_TRUE(Propose({ 5001, 5002 }, 10));
    EXPECT_NE(screen->GetLockStart(), 0);
    screen->ProcessInput();
    EXPECT_EQ(DelayOf(screen), "");
}

TEST_F(TradeStage, AnOwnContainerUpdateWhileHoldingReturnsTheItemAndEmptiesTheOffer)
{
    IntrusivePtr<TradeScreen> screen = Open();
    // Cell 4 is the second rifle. One item in the offer and one in the hand give the update both
    // to undo.
    screen->QuickMove(0, 4);
    const WindowPoint first = CellAt(screen, 0, 0);
    Drag(first, first);
    ASSERT_TRUE(screen->GetHeldItem());
    const Bytes storage = ContainerBytes(*MakeItems(kOwnId, 40, { kRifle, kMedkitA, kMedkitB, kVest, kRifleB }));
    // The update lists the complete storage, the offered and the held item included. Keeping the
    // offer or the hand would show those items twice, so both are emptied and the own grid has all
    // five again.
    ASSERT_TRUE(Deliver(303, storage));
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_FALSE(screen->GetDragIcon());
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ kRifle, kMedkitA, kMedkitB, kVest, kRifleB }));
    EXPECT_EQ(screen->GetContainer(1)->GetCount(), 0);
    EXPECT_EQ(GridIds(screen->GetGrid(1)), std::vector<int64_t>());
}

// An item on the market stays where it is whatever the player does with it.
TEST_F(TradeStage, AnItemOnTheMarketIsLocked)
{
    enum class Gesture { Click, Drag, RightClick, MoveAllToOffer, MoveLeftButton };
    const struct {
        const char* what;
        Gesture gesture;
    } cases[] = {
        { "click", Gesture::Click },
        { "drag", Gesture::Drag },
        { "right click", Gesture::RightClick },
        { "everything into the offer", Gesture::MoveAllToOffer },
        { "moveleft", Gesture::MoveLeftButton },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->marketIds.clear();
        // For the moveleft case the rifle has to get into the offer first, which a locked item
        // could not, so its id is added only after that move.
        if (c.gesture != Gesture::MoveLeftButton)
            client->marketIds = { kRifle };
        IntrusivePtr<TradeScreen> screen = Open();
        const WindowPoint first = CellAt(screen, 0, 0);
        switch (c.gesture) {
        case Gesture::Click: Drag(first, first); break;
        case Gesture::Drag: Drag(first, CellAt(screen, 1, 0)); break;
        case Gesture::RightClick: RightClick(first); break;
        case Gesture::MoveAllToOffer: screen->MoveAll(0); break;
        case Gesture::MoveLeftButton:
            screen->MoveAll(0);
            // Put on the market while offered, it stays in the offer.
            client->marketIds = { kRifle };
            // Brings the offer's grid up to date with the changed market list, on which the cell
            // colour checked below depends.
            screen->RefreshContainer(1);
            Click(screen->GetComponent("moveleft"));
            break;
        }
        const bool inOffer = c.gesture == Gesture::MoveLeftButton;
        EXPECT_FALSE(screen->GetHeldItem()) << c.what;
        EXPECT_EQ(screen->GetContainer(0)->FindById(kRifle) == nullptr, inOffer) << c.what;
        EXPECT_EQ(screen->GetContainer(1)->FindById(kRifle) != nullptr, inOffer) << c.what;
        const bool movedAll = c.gesture == Gesture::MoveAllToOffer || c.gesture == Gesture::MoveLeftButton;
        // Looks at the container that the rifle is not in: moving everything brings the other four
        // items there and leaves the locked one behind, while the single gestures move nothing.
        EXPECT_EQ(screen->GetContainer(inOffer ? 0 : 1)->GetCount(), movedAll ? 4 : 0) << c.what;
        IntrusivePtr<GUIGridItem> cell = screen->GetGrid(inOffer ? 1 : 0)->GetItem(0);
        ASSERT_TRUE(cell) << c.what;
        EXPECT_EQ(cell->GetValue(), kRifle) << c.what;
        // The locked item's cell has this colour in the offer as well as among the own items.
        EXPECT_EQ(cell->node->GetGeometry().colors[0], 0x88FFFFFFu) << c.what;
    }
}

// A held item goes back to its grid before everything moves; it never stays held from a container it left.
TEST_F(TradeStage, MovingEverythingEmptiesTheHandFirst)
{
    IntrusivePtr<TradeScreen> screen = Open();
    screen->MoveAll(0);
    const WindowPoint first = CellAt(screen, 1, 0);
    Drag(first, first);
    ASSERT_TRUE(screen->GetHeldItem());
    Click(screen->GetComponent("moveleft"));
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_FALSE(screen->GetDragIcon());
    // The items are back in the order of the storage, so holding the rifle did not send it to the
    // end.
    EXPECT_EQ(
        ContainerIds(screen->GetContainer(0)), std::vector<int64_t>({ kRifle, kMedkitA, kMedkitB, kVest, kRifleB }));
    EXPECT_EQ(screen->GetContainer(1)->GetCount(), 0);
}

TEST_F(TradeStage, DroppingTheHeldItemAsksFirst)
{
    // Set before the drop, so that the sound, once started, still counts as playing when it is
    // checked some frames later.
    KeepPlayingOnceStarted(TradeScreen::kDropSound);
    IntrusivePtr<TradeScreen> screen = Open();
    const WindowPoint first = CellAt(screen, 0, 1);
    Drag(first, first);
    ASSERT_TRUE(screen->GetHeldItem());
    Click(screen->GetComponent("dropbutton"));
    auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->GetComponent("messagetext")->GetCaption(), Text("Screen.Inventory.DropQuery"));
    Click(popup->GetYesButton());
    // The answer may take some frames to act; the loop ends as soon as the hand is empty, or after
    // 30 frames.
    for (int frame = 0; frame < 30 && screen->GetHeldItem(); ++frame)
        Frame();
    Wire dropped;
    dropped << kMedkitA;
    // The drop goes out as 306 with the item's id. The offer is sent again after it, although it
    // was empty before and still is.
    ExpectReceived(306, dropped.Get());
    ExpectReceived(310, OfferBody({}));
    EXPECT_TRUE(IsSoundPlaying(TradeScreen::kDropSound));
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_FALSE(screen->GetDragIcon());
    EXPECT_EQ(ContainerIds(screen->GetContainer(0)), std::vector<int64_t>({ kRifle, kMedkitB, kVest, kRifleB }));
    EXPECT_FALSE(screen->GetComponent("dropbutton")->IsOwnEnabled());
}

TEST_F(TradeStage, SortingKeepsTheItems)
{
    client->storage = MakeItems(kOwnId, 40, { kMedkitA, kRifle, kMedkitB });
    IntrusivePtr<TradeScreen> screen = Open();
    Click(screen->GetComponent("sortbutton1"));
    // The order after sorting is left open: grid and container have to agree, and the ids are then
    // put in order here to show that none was lost or doubled.
    std::vector<int64_t> sorted = GridIds(screen->GetGrid(0));
    EXPECT_EQ(sorted, ContainerIds(screen->GetContainer(0)));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int64_t>({ kRifle, kMedkitA, kMedkitB }));
    ExpectNothingMoreSent();
}

TEST_F(TradeStage, ThePartnersProposalShowsOnTheRight)
{
    IntrusivePtr<TradeScreen> screen = Open();
    ASSERT_TRUE(Propose({ 5001, 5002 }, 7));
    EXPECT_TRUE(screen->GetComponent("frame3")->IsOwnVisible());
    EXPECT_EQ(GridIds(screen->GetGrid(2)), std::vector<int64_t>({ 5001, 5002 }));
    EXPECT_EQ(CaptionOf(screen, "countvalue3"), "2/40");
    EXPECT_EQ(CaptionOf(screen, "opponentpropose"), FormatText(Text("Screen.Trade.OpponentPropose"), { "Rival" }));
    // The 7 is taken from the proposal as sent; it is not worked out from the 2 of 40 places
    // shown, which would give 38.
    EXPECT_EQ(screen->GetPartnerFreeRoom(), 7);
    // The partner's offer takes no moves.
    RightClick(CellAt(screen, 2, 0));
    EXPECT_EQ(screen->GetContainer(2)->GetCount(), 2);
    ExpectNothingMoreSent();
}

TEST_F(TradeStage, TheTradeHintShowsOnTheFirstTradeOnly)
{
    // Index 2 belongs to the trade's hint. Opening a trade with this flag off puts the hint on top
    // and sets the flag, so the second trade opens without it.
    UserConfig::Instance()->settings.descriptionShown[2] = false;
    IntrusivePtr<TradeScreen> screen = Open();
    EXPECT_EQ(ScreenManager::Instance()->Top()->name, ScreenNames[kHintScreen]);
    EXPECT_TRUE(UserConfig::Instance()->settings.descriptionShown[2]);
    ScreenManager::Instance()->RemoveAll();
    IntrusivePtr<TradeScreen> again = Open();
    EXPECT_EQ(ScreenManager::Instance()->Top(), again);
}

// The switch holds the server's messages until the trade takes its first input.
TEST_F(TradeStage, TheSwitchHoldsMessagesUntilTheTradesFirstInput)
{
    SwitchToTradeScreen("Rival");
    EXPECT_TRUE(client->IsIncomingPaused());
    IntrusivePtr<TradeScreen> trade;
    // The trade appears only after some frames of the transition, so it is searched for by name in
    // each one. The limit of 100 keeps a failed switch from hanging the test.
    for (int frame = 0; frame < 100 && !trade; ++frame) {
        Frame();
        trade = IntrusivePtr<TradeScreen>(
            dynamic_cast<TradeScreen*>(ScreenManager::Instance()->FindByName(ScreenNames[kTradeScreen]).Get()));
    }
    ASSERT_TRUE(trade);
    EXPECT_EQ(trade->GetPartnerNick(), "Rival");
    // Messages may still be held when the trade is first found. They have to be let through within
    // 100 more frames, and by then the transition is gone from the stack.
    for (int frame = 0; frame < 100 && client->IsIncomingPaused(); ++frame)
        Frame();
    EXPECT_FALSE(client->IsIncomingPaused());
    EXPECT_FALSE(ScreenManager::Instance()->FindByName("*TransitionScreen"));
}


// Asking for the deal: the checksum of both offers goes out, the own side freezes and only "disagree" is left.
TEST_F(TradeStage, TheTradeButtonAsksForTheDeal)
{
    // This id plus 7 and 9 goes 11 past INT64_MAX and wraps to INT64_MIN + 10. Plain signed
    // addition would be undefined there, so the expected value is written out instead of being
    // summed here.
    constexpr int64_t kHigh = INT64_MAX - 5;
    const struct {
        const char* what;
        std::vector<int64_t> own;
        std::vector<int64_t> partner;
        int64_t checksum;
    } cases[] = {
        { "one own item, two of the partner's", { kRifle }, { 5001, 5002 }, kRifle + 5001 + 5002 },
        { "a sum past the largest id wraps", { kHigh }, { 7, 9 }, INT64_MIN + 10 },
    };
    KeepPlayingOnceStarted(TradeScreen::kDealSound);
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // Silences what the case before left playing; otherwise the check for silence before the
        // request would fail.
        StopSound(TradeScreen::kDealSound);
        client->storage = MakeItems(kOwnId, 40, c.own);
        IntrusivePtr<TradeScreen> screen = Open();
        ASSERT_NO_FATAL_FAILURE(ReadyToDeal(screen, c.partner));
        ExpectState(screen, TradeScreen::kStateOpen, c.what);
        EXPECT_FALSE(IsSoundPlaying(TradeScreen::kDealSound)) << c.what;
        AskForDeal(screen, c.checksum);
        ExpectNothingMoreSent();
        EXPECT_EQ(screen->GetDealChecksum(), c.checksum) << c.what;
        ExpectState(screen, TradeScreen::kStateOwnConfirmed, c.what);
        EXPECT_TRUE(IsSoundPlaying(TradeScreen::kDealSound)) << c.what;
        // The frozen side takes no moves.
        RightClick(CellAt(screen, 1, 0));
        EXPECT_EQ(screen->GetContainer(1)->GetCount(), 1) << c.what;
        ExpectNothingMoreSent();
    }
}

// The partner's request shows both answers over everything the player had open above the trade.
TEST_F(TradeStage, ThePartnersRequestShowsBothAnswersAndClosesAPopupAbove)
{
    KeepPlayingOnceStarted(TradeScreen::kDealSound);
    IntrusivePtr<TradeScreen> screen = Open();
    ASSERT_NO_FATAL_FAILURE(ReadyToDeal(screen, { 5001 }));
    // An item in the hand and the drop question on top are the two things that the partner's
    // request has to clear away.
    const WindowPoint first = CellAt(screen, 0, 0);
    Drag(first, first);
    ASSERT_TRUE(screen->GetHeldItem());
    Click(screen->GetComponent("dropbutton"));
    ASSERT_EQ(ScreenManager::Instance()->Top()->name, ScreenNames[kPopupScreen]);
    Deliver(307, {});
    EXPECT_EQ(ScreenManager::Instance()->Top(), screen);
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), 1u);
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_FALSE(screen->GetDragIcon());
    // Five items less the one offered; with the held one lost it would be 3.
    EXPECT_EQ(screen->GetGrid(0)->GetItemCount(), 4) << "the held item back in its grid";
    ExpectState(screen, TradeScreen::kStatePartnerConfirmed, "307");
    EXPECT_TRUE(IsSoundPlaying(TradeScreen::kDealSound));
    // The drop question was closed without an answer, so no 306 goes out.
    ExpectNothingMoreSent();
}

// Either answer carries the checksum; the tag decides between accept and decline, and the server the state.
TEST_F(TradeStage, TheAnswerFollowsTheButtonsTag)
{
    // The partner's request can be accepted or declined, while an own request can only be taken
    // back. Taking back and declining send the same 309.
    const struct {
        const char* button;
        int32_t state;
        uint16_t sent;
    } cases[] = {
        { "agreebutton", TradeScreen::kStatePartnerConfirmed, 308 },
        { "disagreebutton", TradeScreen::kStatePartnerConfirmed, 309 },
        { "disagreebutton", TradeScreen::kStateOwnConfirmed, 309 },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<TradeScreen> screen = Open();
        ASSERT_NO_FATAL_FAILURE(ReadyToDeal(screen, { 5001, 5002 }));
        // Both offers together, 201 + 5001 + 5002 = 10204, whichever side asked first.
        constexpr int64_t kChecksum = kRifle + 5001 + 5002;
        if (c.state == TradeScreen::kStateOwnConfirmed)
            AskForDeal(screen, kChecksum);
        else
            Deliver(307, {});
        Click(screen->GetComponent(c.button));
        ExpectReceived(c.sent, ChecksumBody(kChecksum));
        ExpectNothingMoreSent();
        EXPECT_EQ(screen->GetTradeState(), c.state) << c.button;
    }
}

// The server's result: its sound and its line in the trade's chat only after a request, and editing again.
TEST_F(TradeStage, TheDealsResultInEachState)
{
    // A null sound and key stand for a result that comes without a request: it is passed over with
    // no sound and no chat line, and the trade stays in editing.
    const struct {
        uint16_t type;
        int32_t state;
        const char* sound;
        const char* key;
    } cases[] = {
        { 308, TradeScreen::kStateOpen, nullptr, nullptr },
        { 309, TradeScreen::kStateOpen, nullptr, nullptr },
        { 308, TradeScreen::kStateOwnConfirmed, "/sound/exchange_complete.ogg", "Screen.Trade.MsgStuffExchanged" },
        { 309, TradeScreen::kStateOwnConfirmed, "/sound/exchange_failed.ogg", "Screen.Trade.MsgOpponentDisagree" },
        { 308, TradeScreen::kStatePartnerConfirmed, "/sound/exchange_complete.ogg", "Screen.Trade.MsgStuffExchanged" },
        { 309, TradeScreen::kStatePartnerConfirmed, "/sound/exchange_failed.ogg", "Screen.Trade.MsgOpponentDisagree" },
    };
    for (const char* sound : { "/sound/exchange_complete.ogg", "/sound/exchange_failed.ogg" })
        KeepPlayingOnceStarted(sound);
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.type) + " in state " + std::to_string(c.state);
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<TradeScreen> screen = Open();
        ASSERT_NO_FATAL_FAILURE(ReadyToDeal(screen, { 5001 }));
        // The earlier cases' lines stay in the channel.
        screen->GetPartnerChannel()->Clear();
        if (c.state == TradeScreen::kStateOwnConfirmed)
            AskForDeal(screen, kRifle + 5001);
        else if (c.state == TradeScreen::kStatePartnerConfirmed)
            Deliver(307, {});
        Deliver(c.type, {});
        // The chat line passes through the message queue, and a few frames are needed to bring it
        // into the chat.
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        ExpectState(screen, TradeScreen::kStateOpen, what.c_str());
        const std::string chat = ChatText(screen);
        // Both sounds are looked for in each case, so that a wrong one shows up too, and both are
        // stopped before the next case.
        for (const char* sound : { "/sound/exchange_complete.ogg", "/sound/exchange_failed.ogg" }) {
            EXPECT_EQ(IsSoundPlaying(sound), c.sound && std::string(c.sound) == sound) << what << ": " << sound;
            StopSound(sound);
        }
        for (const char* key : { "Screen.Trade.MsgStuffExchanged", "Screen.Trade.MsgOpponentDisagree" })
            EXPECT_EQ(chat.find(Text(key)) != std::string::npos, c.key && std::string(c.key) == key) << what;
        EXPECT_FALSE(MessageQueue::Instance()->Pop()) << what << ": every line delivered";
    }
}

// A proposal while a deal is asked for goes back to editing, and the deal waits out the partner's change too.
TEST_F(TradeStage, AProposalReturnsToEditingWithTheLock)
{
    for (int32_t state : { TradeScreen::kStateOwnConfirmed, TradeScreen::kStatePartnerConfirmed }) {
        const std::string what = "from state " + std::to_string(state);
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<TradeScreen> screen = Open();
        ASSERT_NO_FATAL_FAILURE(ReadyToDeal(screen, { 5001 }));
        if (state == TradeScreen::kStateOwnConfirmed)
            AskForDeal(screen, kRifle + 5001);
        else
            Deliver(307, {});
        ASSERT_TRUE(Propose({ 5001, 5002, 5003 }, 10));
        EXPECT_EQ(screen->GetLockStart(), GameNow()) << what;
        ExpectState(screen, TradeScreen::kStateOpen, what.c_str());
        EXPECT_EQ(GridIds(screen->GetGrid(2)), std::vector<int64_t>({ 5001, 5002, 5003 })) << what;
        EXPECT_FALSE(TradeEnabled(screen)) << what;
        // After one more frame the elapsed time is kLockMs - 1 and the button is still locked; the
        // second frame goes past kLockMs and unlocks it. This ties the lock to the proposal and
        // not to the earlier own change.
        Advance(TradeScreen::kLockMs - kStageFrameMs - 1);
        Frame();
        EXPECT_FALSE(TradeEnabled(screen)) << what;
        Frame();
        EXPECT_TRUE(TradeEnabled(screen)) << what;
    }
}

// While the trade is not on the stack (its transition still runs) the deal's state leaves every screen in place.
TEST_F(TradeStage, TheStateOffTheStackLeavesTheStackWhole)
{
    auto below = MakeCounted<PopupScreen>(kPopupInfo, "");
    Show(below);
    auto above = MakeCounted<PopupScreen>(kPopupConfirm, "");
    ScreenManager::Instance()->Push(above, 0, true);
    // Never pushed. A request closes what lies above the trade, and with no trade on the stack
    // such a clearing would find nothing to stop at and could take both popups.
    auto screen = MakeCounted<TradeScreen>("Rival");
    for (int32_t state : { TradeScreen::kStateOwnConfirmed, TradeScreen::kStatePartnerConfirmed }) {
        screen->SetTradeState(state);
        EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), 2u) << state;
        EXPECT_EQ(ScreenManager::Instance()->Top(), above) << state;
    }
}

// Another player's name is drawn as typed in the proposal's caption and the chat's tab, and names only a private
// conversation.
TEST_F(TradeStage, ThePartnersNameIsShownAsTyped)
{
    // The name contains markup codes. Shown unescaped they would be interpreted instead of drawn,
    // hence the comparison with the escaped form.
    const std::string nick = "Ri#{ec}val#{:nick|Hero}";
    IntrusivePtr<TradeScreen> screen = Open(nick);
    ASSERT_TRUE(Propose({ 5001 }, 10, nick));
    const std::string caption = CaptionOf(screen, "opponentpropose");
    EXPECT_EQ(caption, FormatText(Text("Screen.Trade.OpponentPropose"), { EscapeMarkup(nick) }));
    EXPECT_EQ(caption.find("#{ec}"), std::string::npos);
    IntrusivePtr<GUITab> tabs = screen->GetObject<GUITab>("chattab");
    IntrusivePtr<GUITabItem> tab = tabs->GetItem(tabs->GetSelected());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->captions[0], EscapeMarkup(nick));

    // A name that spells a shared channel opens none.
    for (const char* code : { "$m", "$T", "$sd", "" }) {
        ScreenManager::Instance()->RemoveAll();
        // Counted before the trade opens, to show that such a name does not add a channel either.
        const size_t channels = client->messages.channels.size();
        IntrusivePtr<TradeScreen> other = Open(code);
        EXPECT_FALSE(other->GetPartnerChannel()) << code;
        EXPECT_EQ(client->messages.channels.size(), channels) << code;
    }
}

// The trade's chat: the private channel with the partner alone, active, not closable; the common one hidden.
TEST_F(TradeStage, TheChatShowsThePrivateChannel)
{
    MessageManager& chat = client->messages;
    // Created before the trade opens, so that there is a common channel for it to hide.
    IntrusivePtr<MsgChannelData> common = chat.CreateChannel("", false, false);
    IntrusivePtr<TradeScreen> screen = Open();
    IntrusivePtr<GUITab> tabs = screen->GetObject<GUITab>("chattab");
    EXPECT_EQ(tabs->GetWidth(), kStageWidth - TradeScreen::kChatTabsMargin);
    EXPECT_EQ(chat.GetTabs(), tabs);
    EXPECT_EQ(chat.GetView(), screen->GetObject<GUIEditBox>("messagelist"));
    IntrusivePtr<MsgChannelData> partner = screen->GetPartnerChannel();
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->name, "Rival");
    EXPECT_EQ(chat.GetActiveChannel(), partner);
    EXPECT_EQ(chat.GetSelectedChannel(), partner);
    EXPECT_TRUE(partner->hidden) << "left out of the lobby's tabs";
    EXPECT_TRUE(common->hidden);
    ASSERT_EQ(tabs->GetItemCount(), 1);
    EXPECT_FALSE(tabs->GetItem(0)->removable);
    // A second trade with the same partner finds the channel again.
    ScreenManager::Instance()->RemoveAll();
    // The screen is destroyed only when its last reference goes, so the stack, the task manager
    // and the test itself all have to let go before the chat bindings are checked.
    Application::Instance()->GetTaskManager()->Update();
    screen = nullptr;
    EXPECT_FALSE(chat.GetTabs()) << "unbound with the trade";
    EXPECT_FALSE(chat.GetView());
    IntrusivePtr<TradeScreen> again = Open();
    // The channel stays with the client's messages when the trade ends, so the new trade gets the
    // same object.
    EXPECT_EQ(again->GetPartnerChannel(), partner);
}

// Enter says the typed line once per press, to the partner's channel, and keeps it in the input history.
TEST_F(TradeStage, EnterSendsTheLineOnce)
{
    IntrusivePtr<TradeScreen> screen = Open();
    IntrusivePtr<GUIEditBox> input = screen->GetObject<GUIEditBox>("inputbox");
    ASSERT_TRUE(input);
    input->SetText("two rifles for your vest?");
    PressEnter(5);
    // The body names the partner first and then the line, both as wire text.
    ExpectReceived(kMessageChatText, Concat({ WireText("Rival"), WireText("two rifles for your vest?") }));
    ExpectNothingMoreSent();
    EXPECT_EQ(input->GetText(), "");
    EXPECT_EQ(InputHistory::Instance()->GetEntries().back(), "two rifles for your vest?");
    // Within the flood interval the line stays in the box.
    input->SetText("too soon");
    // Hardly any time has passed since the first line, so this one is refused. The box is emptied
    // only by a line that was sent, which lets the player try again.
    Click(screen->GetComponent("saybutton"));
    ExpectNothingMoreSent();
    EXPECT_EQ(input->GetText(), "too soon");
}

}
