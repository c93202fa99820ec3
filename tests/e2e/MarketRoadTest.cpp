/*
 * Takes the market screen through a search, a purchase, a payment and a sale, with the test itself
 * playing the game server. Control alternates: a click makes the client send a text command over
 * the chat, ExpectCommand checks it, and the test then sends a prepared answer and waits until the
 * screen shows it. The answers are written by hand, so each must fit the commands before it. The
 * fixture remembers how many commands were checked, so expectations must stand in the order of
 * sending.
 */
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "gui/GUIEditBox.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "model/lobby/Player.h"
#include "model/world/GameContainer.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/DataItems.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/InProcessRoad.h"
#include "support/ItemLists.h"
#include "support/LobbyWire.h"
#include "support/LoginRoad.h"
#include "support/MarketWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The account flag that opens the market.
constexpr int8_t kAccountMayTrade = 0x02;

using namespace LoginRoad;

constexpr int64_t kOwn = 700;
// This id names one single item, while kTrophyProto names its kind. Rows, the sell command and the
// own offer all use the item's id.
constexpr int64_t kTrophy = 601;
constexpr int64_t kTicket = 602;
constexpr uint16_t kTrophyProto = 101;
constexpr uint16_t kMessageChat = 204;
// The lot's own id, which the buy and pay commands carry.
constexpr int64_t kRifleLot = 801;

// The client's screens in this process, signed in through the login page against the scripted peers, driven by the
// engine's mouse and keys; the player's storage holds a trophy and the market ticket.
class MarketRoad : public InProcessRoad {
protected:
    // The first byte of the body, 3, announces the two parts that follow it, so it has to change
    // together with them.
    void SignIn()
    {
        Player own;
        own.id = kOwn;
        own.SetNick(kNick);
        own.level = 13;
        own.locationId = 1;
        own.counters[Player::kCounterCoins1] = 5000;
        GameContainer storage(kOwn, 40);
        storage.AddStuff(MakeItem(kTrophy, kTrophyProto));
        storage.AddStuff(MakeItem(kTicket, MarketScreen::kTicketProto));
        // The record and the storage; the account may trade, so the lobby shows the market's button.
        ASSERT_NO_FATAL_FAILURE(
            SignInToLobby(Concat({ { 3 }, PlayerWire(own), ContainerBytes(storage) }), kAccountMayTrade));
    }

    // The pointer rests on the component for one frame before the button goes down, and press and
    // release get a frame each.
    void RightClick(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        const WindowPoint at = WindowPointOf(*component, kWidth, kHeight);
        const auto step = [&] { StepAt(static_cast<float>(at.x), static_cast<float>(at.y)); };
        step();
        engine_events::PressButton(3);
        step();
        engine_events::ReleaseButton(3);
        step();
    }

    void ClickRow(const IntrusivePtr<GUIGrid>& grid, int64_t itemId)
    {
        ASSERT_TRUE(grid);
        for (int32_t index = 0; index < grid->GetItemCount(); ++index) {
            if (grid->GetItem(index)->GetValue() == itemId) {
                // Cells exist for the rows in view, so the row's index is shifted by the scroll
                // position: row 7 with row 5 first in view is cell 2. The row must be in view
                // already, as nothing here scrolls to it.
                Click(grid->GetCells()[static_cast<size_t>(index - grid->GetFirstVisibleItem())]);
                // The buttons pressed afterwards act on the selection, so a click that selected
                // another row must stop here.
                ASSERT_EQ(MarketScreen::GetSelectedItemId(*grid), itemId);
                return;
            }
        }
        FAIL() << "no row of " << itemId;
    }

    // The next chat message at the peer is the market command to the current channel, byte for byte.
    void ExpectCommand(const std::string& command)
    {
        // Counts the commands already checked, not those received, so a command that arrived early
        // is still found at its place.
        const size_t seen = m_chats;
        ASSERT_TRUE(RunUntil([&] { return ChatBodies().size() > seen; })) << command;
        EXPECT_EQ(ChatBodies()[seen], Concat({ WireText(""), WireText(command) }));
        m_chats = seen + 1;
        // Past the chat's flood interval.
        for (int frame = 0; frame < 30; ++frame)
            Step();
    }

    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, m_x, m_y); }
    void Step() { StepAt(m_x, m_y); }

    std::vector<Bytes> ChatBodies() const
    {
        std::vector<Bytes> bodies;
        for (const IntrusivePtr<DataGram>& message : game.GetMessages()) {
            const Bytes payload = Payload(message);
            // The first two bytes are the message type and are cut off. The size check keeps the
            // start of the copy from lying past the end of a shorter payload.
            if (message->type == kMessageChat && payload.size() >= 2)
                bodies.emplace_back(payload.begin() + 2, payload.end());
        }
        return bodies;
    }

    // The ids come in row order, so comparing the whole list also catches a surplus or misplaced
    // row.
    static std::vector<int64_t> RowIds(const GUIGrid& grid)
    {
        std::vector<int64_t> ids;
        for (int32_t index = 0; index < grid.GetItemCount(); ++index)
            ids.push_back(grid.GetItem(index)->GetValue());
        return ids;
    }

private:
    size_t m_chats { 0 };
    float m_x { kWidth / 2.0f };
    float m_y { kHeight / 2.0f };
};

// From the lobby into the market: a search by category, a purchase that becomes a deal, its payment, and a sale of a
// storage item that the server's own offers page moves to the offers.
TEST_F(MarketRoad, SearchBuyPayAndSell)
{
    ASSERT_NO_FATAL_FAILURE(SignIn());
    ASSERT_NO_FATAL_FAILURE(ClickLobbyButton("marketbutton"));
    ASSERT_TRUE(RunUntil([] { return Top("MarketScreen"); }));
    // Opening the market sends a search at once. Its first number is the category mask, and 65535
    // is 0xFFFF, every category bit set.
    IntrusivePtr<MarketScreen> market = FindScreen<MarketScreen>(kMarketScreen);
    ASSERT_TRUE(market);
    ExpectCommand("/market show 65535 0 15 1 15 0 0");

    // The page carries the filter back along with the lots, so this copy is kept in step with the
    // client's search: its type is changed before the second page is sent.
    MarketFilter echo;
    echo.levelMax = 15;
    ASSERT_TRUE(game.Send(Message(128,
        SearchPageWire(40, 3, echo,
            { ListedLotWire({ .id = kRifleLot, .protoId = kRifleProto, .price = 500 }),
                ListedLotWire({ .id = 802, .protoId = kVestProto, .price = 300, .auction = true }),
                ListedLotWire({ .id = 803, .protoId = kMedkitProto, .price = 200 }) }))));
    ASSERT_TRUE(RunUntil([&] { return market->GetBrowseGrid()->GetItemCount() == 3; }));

    // Assault rifles alone: the first right click keeps every other category, the second this one alone.
    RightClick(market->GetComponent("type5"));
    RightClick(market->GetComponent("type5"));
    // The fifth category is bit 4: 1 << 4 is 0x0010, the 16 in the command that follows.
    EXPECT_EQ(MarketScreen::searchFilter.type, 0x0010u);
    Click(market->GetComponent("searchbutton"));
    ExpectCommand("/market show 16 0 15 1 15 0 0");
    echo.type = 0x0010;
    ASSERT_TRUE(game.Send(
        Message(128, SearchPageWire(40, 1, echo, { ListedLotWire({ .id = kRifleLot, .protoId = kRifleProto, .price = 500 }) }))));
    ASSERT_TRUE(RunUntil([&] { return market->GetBrowseGrid()->GetItemCount() == 1; }));
    ClickRow(market->GetBrowseGrid(), kRifleLot);
    Click(market->GetComponent("buybutton"));
    ExpectCommand("/market buy 801");

    const IntrusivePtr<GUIComponent> dealsTab = market->GetTab(MarketScreen::kTabDeals);
    // Checked before the bought lot is sent; otherwise the wait below would also pass with a tab
    // that is shown all the time.
    EXPECT_FALSE(dealsTab->IsOwnVisible());
    ASSERT_TRUE(game.Send(Message(127,
        CountedLots({ FullLotWire(
            { .id = kRifleLot, .protoId = kRifleProto, .price = 500, .boughtTime = kServerTime, .paid = 500 }) }))));
    ASSERT_TRUE(RunUntil([&] { return dealsTab->IsOwnVisible(); }));
    Click(dealsTab);
    ASSERT_EQ(MarketScreen::currentTab, MarketScreen::kTabDeals);
    ClickRow(market->GetDealGrid(), kRifleLot);
    Click(market->GetComponent("paybutton"));
    ExpectCommand("/market pay 801");

    Click(market->GetTab(MarketScreen::kTabSell));
    ASSERT_EQ(MarketScreen::currentTab, MarketScreen::kTabSell);
    ClickRow(market->GetStorageGrid(), kTrophy);
    IntrusivePtr<GUIEditBox> price = market->GetObject<GUIEditBox>("sellprice");
    ASSERT_TRUE(price);
    Click(price->GetComponent());
    engine_events::TypeText("500");
    ASSERT_TRUE(RunUntil([&] { return price->GetText() == "500"; }));
    Click(market->GetComponent("sellbutton"));
    IntrusivePtr<PopupScreen> question;
    // While the market is still on top the cast gives null, and the frames go on until the
    // question appears.
    ASSERT_TRUE(RunUntil([&] {
        question = DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
        return question != nullptr;
    }));
    Click(question->GetYesButton());
    // 601 is the trophy's id and 500 the price typed above. The comparison is byte for byte, so
    // the space at the end counts.
    ExpectCommand("/market put 601 500 0 ");
    // Lets go of the popup, which this reference would otherwise keep alive after it has closed.
    question = nullptr;

    // Only the offer is sent, with nothing about the storage. The client has to take the trophy
    // out of the storage grid by itself, by the id it finds here.
    ASSERT_TRUE(game.Send(
        Message(126, CountedLots({ BriefLotWire({ .id = kTrophy, .price = 500, .placedTime = kServerTime }) }))));
    ASSERT_TRUE(RunUntil([&] { return market->GetOwnOfferGrid()->GetItemCount() == 1; }));
    EXPECT_EQ(RowIds(*market->GetOwnOfferGrid()), std::vector<int64_t> { kTrophy });
    EXPECT_EQ(RowIds(*market->GetStorageGrid()), std::vector<int64_t> { kTicket }) << "the trophy is on the market";
    // The five are the opening search, the search by category, buy, pay and put.
    EXPECT_EQ(ChatBodies().size(), 5u) << "no other command";
}

}
