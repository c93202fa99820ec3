/*
 * Drives the search tab of the market with simulated clicks and typing, and feeds it server pages
 * as frames. Clicks change the shared MarketScreen::searchFilter, the search or apply button turns
 * that into a show command, and the test reads it at the peer. In the other direction a delivered
 * frame updates the client's data, from which the browse grid, the page counter and the info panel
 * are filled. Selecting a row then decides whether the panel offers to buy, to bid or only gives a
 * reason why neither is possible.
 */
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUITab.h"
#include "model/world/GameContainer.h"
#include "rules/GameRules.h"
#include "screens/commerce/MarketOfferOrder.h"
#include "support/DataItems.h"
#include "support/MarketWire.h"
#include "support/MessageDelivery.h"
#include "support/SceneChildren.h"

#include "MarketScreenFixture.h"

#include <string>
#include <vector>

namespace {

// This id is both in the player's storage and, in one test, on the market, which makes that lot
// the player's own.
constexpr int64_t kOwnItem = 500;
constexpr int32_t kEnoughCoins = 1000;

// The market's search tab for a level 13 player with coins, the data tree's prototypes and a storage holding one
// rifle; the server's pages reach the client as frames from the scripted peer.
class MarketSearch : public MarketScreenTest {
protected:
    // The order matters: the base connects the client, and UseDataAtLevel replaces the storage, so
    // an item added earlier would be lost.
    void SetUp() override
    {
        MarketScreenTest::SetUp();
        UseDataAtLevel(13);
        client->ownPlayer->counters[Player::kCounterCoins1] = kEnoughCoins;
        client->storage->AddStuff(MakeItem(kOwnItem, kRifleProto));
    }

    // The frame after opening lets the screen run once before a test clicks or reads anything.
    IntrusivePtr<MarketScreen> OpenSearch()
    {
        IntrusivePtr<MarketScreen> screen = Open();
        Frame();
        return screen;
    }

    // The 7 is an arbitrary value that comes back as the second number of the result text, where
    // the paging test looks for it.
    void DeliverPage(int32_t found, const MarketFilter& echo, const std::vector<Bytes>& lots)
    {
        Deliver(128, SearchPageWire(7, found, echo, lots));
    }

    // Hovering, pressing and releasing each get their own frame at the same point, so that the
    // component sees them as separate events.
    void RightClick(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        const WindowPoint at = WindowPointOf(*component, kMarketWidth, kMarketHeight);
        Frame(at);
        engine_events::PressButton(3);
        Frame(at);
        engine_events::ReleaseButton(3);
        Frame(at);
    }

    // The rows use the same button names, so a button is looked up inside its row. A missing row
    // gives null, on which the click helpers fail with an assertion.
    IntrusivePtr<GUIComponent> Child(const MarketScreen& screen, const char* parent, const char* name) const
    {
        IntrusivePtr<GUIComponent> group = screen.GetComponent(parent);
        return group ? group->FindChild(name, false) : nullptr;
    }

    void SelectLot(const MarketScreen& screen, int64_t itemId) { SelectRow(*screen.GetBrowseGrid(), itemId); }

    std::vector<int64_t> ShownIds(const MarketScreen& screen) const { return RowIds(*screen.GetBrowseGrid()); }
};

// One filter is carried through the whole table: each row states the full filter after its clicks,
// starting from what the row above left. A row that is moved or removed therefore changes the
// expectations of those below it.
TEST_F(MarketSearch, FilterButtonsKeepTheirBoundsAndDecideTheSearchButton)
{
    IntrusivePtr<MarketScreen> screen = OpenSearch();
    IntrusivePtr<GUIComponent> search = screen->GetComponent("searchbutton");
    IntrusivePtr<GUIComponent> type1 = screen->GetComponent("type1");
    ASSERT_TRUE(search && type1);
    for (int32_t category = 1; category <= MarketScreen::kCategoryCount; ++category) {
        const std::string caption = screen->GetComponent("type" + std::to_string(category))->GetCaption();
        // Searching backwards from position 0 can match only at the start, so this tests whether
        // the caption begins with the checked box.
        EXPECT_EQ(caption.rfind("#{checkbox2}", 0), 0u) << "the default mask 0xFFFF checks box " << category;
    }
    EXPECT_EQ(type1->GetCaption(), "#{checkbox2}#{*-28}#{market_melee}");
    EXPECT_EQ(screen->GetComponent("type9")->GetCaption(), "#{checkbox2}#{*-25}#{market_armor}");

    const auto level = [&](const char* name) { return Child(*screen, "filter_level", name); };
    const auto rank = [&](const char* name) { return Child(*screen, "filter_rank", name); };
    const auto mod = [&](const char* name) { return Child(*screen, "filter_mod", name); };
    // The mask starts as 0xFFFF, and the first right click leaves 0x0FFE, the eleven other boxes
    // without the unused high bits. Click counts overshoot on purpose to reach the limits: 14 on
    // the lowest rank are more than the 11 steps from 1 to 12. Going down from modification 17, 16
    // clicks reach 1 and the 17th wraps to 56.
    const struct {
        const char* what;
        IntrusivePtr<GUIComponent> button;
        bool right;
        int clicks;
        uint32_t type;
        uint8_t levelMin, levelMax, rankMin, rankMax;
        bool modEnabled;
        uint8_t modIndex;
        bool searchEnabled;
    } steps[] = {
        { "right click on a set box with all 12 set keeps the other 11", type1, true, 1, 0x0FFE, 0, 15, 1, 15, false,
            17, true },
        { "right click on an unset box keeps it alone", type1, true, 1, 0x0001, 0, 15, 1, 15, false, 17, true },
        { "clearing the last box disables the search", type1, false, 1, 0x0000, 0, 15, 1, 15, false, 17, false },
        { "a box set again", screen->GetComponent("type12"), false, 1, 0x0800, 0, 15, 1, 15, false, 17, true },
        { "the lowest level stays at 0", level("decbutton1"), false, 1, 0x0800, 0, 15, 1, 15, false, 17, true },
        { "the lowest level stops at the highest", level("incbutton1"), false, 4, 0x0800, 15, 15, 1, 15, false, 17,
            true },
        { "the highest level stops at the lowest", level("decbutton2"), false, 1, 0x0800, 15, 15, 1, 15, false, 17,
            true },
        { "the highest level stops at 50", level("incbutton2"), false, 8, 0x0800, 15, 50, 1, 15, false, 17, true },
        { "the lowest rank stays at 1", rank("decbutton1"), false, 1, 0x0800, 15, 50, 1, 15, false, 17, true },
        { "the highest rank stays at 15", rank("incbutton2"), false, 1, 0x0800, 15, 50, 1, 15, false, 17, true },
        { "the highest rank steps by one", rank("decbutton2"), false, 3, 0x0800, 15, 50, 1, 12, false, 17, true },
        { "the lowest rank stops at the highest", rank("incbutton1"), false, 14, 0x0800, 15, 50, 12, 12, false, 17,
            true },
        { "the modification box", mod("value"), false, 1, 0x0800, 15, 50, 12, 12, true, 17, true },
        { "down from 1 wraps to 56", mod("decbutton1"), false, 17, 0x0800, 15, 50, 12, 12, true, 56, true },
        { "up from 56 wraps to 1", mod("incbutton1"), false, 1, 0x0800, 15, 50, 12, 12, true, 1, true },
    };
    for (const auto& step : steps) {
        for (int click = 0; click < step.clicks; ++click) {
            if (step.right)
                RightClick(step.button);
            else
                Click(step.button);
        }
        // The filter is compared only after all clicks of the step. The search button needs at
        // least one type, so it is off only where the mask is 0.
        const MarketFilter& filter = MarketScreen::searchFilter;
        EXPECT_EQ(filter.type, step.type) << step.what;
        EXPECT_EQ(filter.levelMin, step.levelMin) << step.what;
        EXPECT_EQ(filter.levelMax, step.levelMax) << step.what;
        EXPECT_EQ(filter.rankMin, step.rankMin) << step.what;
        EXPECT_EQ(filter.rankMax, step.rankMax) << step.what;
        EXPECT_EQ(filter.modFilter, step.modEnabled) << step.what;
        EXPECT_EQ(filter.modification, step.modIndex) << step.what;
        EXPECT_EQ(search->IsOwnEnabled(), step.searchEnabled) << step.what;
    }
    // Two different bounds are shown as a range, and equal ones as a single number: 15 - 50 for
    // the level, but just 12 for the rank.
    EXPECT_EQ(screen->GetComponent("filter_level")->GetCaption(), Text("market.filter_level") + "15 - 50");
    EXPECT_EQ(screen->GetComponent("filter_rank")->GetCaption(), Text("market.filter_rank") + "12");
    EXPECT_EQ(screen->GetComponent("filter_mod")->GetCaption(), "#{!0xFFFFFF00}" + Text("stuff.modification_durable"));
    EXPECT_EQ(mod("value")->GetCaption(), "#{checkbox}#{<-32}#{btn_ok}");
    EXPECT_TRUE(mod("incbutton1")->IsOwnVisible());
    // Switching the modification off hides its arrows and restores the general caption. The second
    // click below switches it on again for the query, which expects modification 1.
    Click(mod("value"));
    EXPECT_EQ(screen->GetComponent("filter_mod")->GetCaption(), "#{!0xFFFFFF00}" + Text("market.filter_mod"));
    EXPECT_FALSE(mod("incbutton1")->IsOwnVisible());
    EXPECT_FALSE(mod("decbutton1")->IsOwnVisible());
    Click(mod("value"));

    Click(search);
    // The mask 0x0800 is sent as 2048, and the rest is the state left by the table: levels 15 to
    // 50, rank 12 to 12, modification 1 and the first page, counted from 0.
    ExpectCommand("/market show 2048 15 50 12 12 1 0");
    EXPECT_FALSE(search->IsOwnEnabled()) << "until the answer";

    screen->GetObject<GUITab>("filtertab")->Select(1);
    Frame();
    EXPECT_FALSE(search->IsOwnEnabled()) << "no password";
    Type(screen->GetObject<GUIEditBox>("filterpassw"), "   ");
    EXPECT_FALSE(search->IsOwnEnabled()) << "a password of blanks";
    // The blanks around the password are cut off before sending, which is also why a password of
    // blanks alone counts as none.
    Type(screen->GetObject<GUIEditBox>("filterpassw"), " Key7 ");
    EXPECT_TRUE(search->IsOwnEnabled());
    Click(search);
    ExpectCommand("/market show 65535 1 50 1 15 0 0 Key7");
    ExpectNothingMoreSent();
}

// The page shown and the page received are separate: the arrows change only the number, and a
// query leaves when apply is clicked.
TEST_F(MarketSearch, PagesStepWithoutSendingAndApplySendsThePage)
{
    IntrusivePtr<MarketScreen> screen = OpenSearch();
    IntrusivePtr<GUIComponent> previous = screen->GetComponent("navprev");
    IntrusivePtr<GUIComponent> next = screen->GetComponent("navnext");
    IntrusivePtr<GUIComponent> apply = screen->GetComponent("navapply");
    IntrusivePtr<GUIComponent> pageText = screen->GetComponent("searchpage");
    ASSERT_TRUE(previous && next && apply && pageText);
    // A page holds 100 lots and a part of a page counts as a whole one, so 200 lots give 2 pages
    // and 101 give 2 as well. An empty result still has one page, and with a single page the
    // navigation is hidden.
    const struct {
        int32_t found;
        int32_t pages;
    } counts[] = { { 250, 3 }, { 200, 2 }, { 0, 1 }, { 1, 1 }, { 101, 2 } };
    for (const auto& c : counts) {
        DeliverPage(c.found, MarketFilter(), { ListedLotWire({ .id = 41, .protoId = kRifleProto, .price = 10 }) });
        EXPECT_EQ(screen->GetPageCount(), c.pages) << c.found;
        EXPECT_EQ(pageText->GetCaption(), "1 / " + std::to_string(c.pages)) << c.found;
        EXPECT_EQ(IsShown(previous), c.pages > 1) << c.found;
        EXPECT_EQ(IsShown(next), c.pages > 1) << c.found;
        EXPECT_EQ(IsShown(pageText), c.pages > 1) << c.found;
        EXPECT_EQ(screen->GetComponent("searchresult")->GetCaption(),
            FormatText(Text("market.found"), { c.found, 7, 1, 1 }));
    }

    // The echo carries the same levels as the filter of a level 13 player, 0 to 15.
    MarketFilter echo;
    echo.levelMax = 15;
    DeliverPage(250, echo, {});
    EXPECT_FALSE(previous->IsOwnEnabled());
    EXPECT_TRUE(next->IsOwnEnabled());
    EXPECT_FALSE(IsShown(apply));
    Click(next);
    Click(next);
    EXPECT_EQ(pageText->GetCaption(), "3 / 3");
    EXPECT_FALSE(next->IsOwnEnabled());
    EXPECT_TRUE(previous->IsOwnEnabled());
    EXPECT_TRUE(IsShown(apply));
    // The button is disabled at the last page, so it is clicked by a direct call; the step itself
    // must respect the limit.
    screen->GetComponent("navnext")->Click(true);
    EXPECT_EQ(pageText->GetCaption(), "3 / 3") << "no step past the last page";
    Click(previous);
    EXPECT_EQ(pageText->GetCaption(), "2 / 3");
    ExpectNothingMoreSent();
    Click(apply);
    // The page shown counts from 1 and the one sent from 0, so "2 / 3" goes out as 1.
    ExpectCommand("/market show 65535 0 15 1 15 0 1");
    EXPECT_FALSE(IsShown(apply));
    ExpectNothingMoreSent();
}

// The server's echo does not describe the search completely. Paging must take the missing part
// from the client's own filter, or the next page would belong to a different search.
TEST_F(MarketSearch, PagingAPrivateOrModificationSearchKeepsItsForm)
{
    IntrusivePtr<MarketScreen> screen = OpenSearch();
    screen->GetObject<GUITab>("filtertab")->Select(1);
    Type(screen->GetObject<GUIEditBox>("filterpassw"), "Key7");
    Click(screen->GetComponent("searchbutton"));
    ExpectCommand("/market show 65535 1 50 1 15 0 0 Key7");
    // The server echoes the fixed criteria, without the password.
    MarketFilter echo;
    echo.levelMin = 1;
    echo.levelMax = 50;
    DeliverPage(250, echo, {});
    Click(screen->GetComponent("navnext"));
    Click(screen->GetComponent("navapply"));
    ExpectCommand("/market show 65535 1 50 1 15 0 1 Key7");

    screen->GetObject<GUITab>("filtertab")->Select(0);
    Frame();
    // The filter is set directly here, since the buttons have their own test.
    MarketScreen::searchFilter.modFilter = true;
    MarketScreen::searchFilter.modification = 30;
    Click(screen->GetComponent("searchbutton"));
    ExpectCommand("/market show 65535 0 15 1 15 30 0");
    echo = MarketFilter();
    echo.levelMax = 15;
    // The echo has 0 where the query had 30. The next page must still ask for 30, as the last
    // command checks.
    echo.modification = 0;
    DeliverPage(250, echo, {});
    Click(screen->GetComponent("navnext"));
    Click(screen->GetComponent("navapply"));
    ExpectCommand("/market show 65535 0 15 1 15 30 1");
    ExpectNothingMoreSent();
}

// The four lots arrive unsorted, and their ids make the order in the grid easy to read.
TEST_F(MarketSearch, ResultsFollowTheSortButtonsAcrossReopeningAndKeepTheSelection)
{
    IntrusivePtr<MarketScreen> screen = OpenSearch();
    DeliverPage(4, MarketFilter(),
        { ListedLotWire({ .id = 11, .protoId = kVestProto, .price = 300 }),
            ListedLotWire({ .id = 12, .protoId = kRifleProto, .price = 100 }),
            ListedLotWire({ .id = 13, .protoId = kMedkitProto, .price = 200, .auction = true, .bid = 900 }),
            ListedLotWire({ .id = 14, .protoId = kLetterProto, .price = 100 }) });
    EXPECT_EQ(ShownIds(*screen), (std::vector<int64_t> { 14, 13, 12, 11 })) << "by kind, the higher codes first";
    SelectLot(*screen, 12);
    Click(screen->GetComponent("sort1"));
    EXPECT_EQ(MarketScreen::sortMode, kMarketOrderPrice);
    // Lots 14 and 12 both cost 100 and keep the order they had by kind. The auction 13 is placed
    // by its start price of 200; by its bid of 900 it would come last.
    EXPECT_EQ(ShownIds(*screen), (std::vector<int64_t> { 14, 12, 13, 11 })) << "by the start price";
    EXPECT_EQ(MarketScreen::GetSelectedItemId(*screen->GetBrowseGrid()), 12) << "the selection follows the item";
    // In this message a first byte of 0xFF announces the removal of a lot instead of a page. The
    // eight bytes after it are the id, lowest byte first, here 12.
    Deliver(128, Concat({ { 0xFF }, Bytes { 12, 0, 0, 0, 0, 0, 0, 0 } }));
    EXPECT_EQ(ShownIds(*screen), (std::vector<int64_t> { 14, 13, 11 }));
    // The selection must become empty rather than pass to the lot that moves into the free row, or
    // the player could buy something they never chose.
    EXPECT_FALSE(screen->GetBrowseGrid()->IsValidIndex(screen->GetBrowseGrid()->GetSelected()));
    EXPECT_FALSE(IsShown(screen->GetComponent("infopanel"))) << "the selected lot is gone";

    Click(screen->GetComponent("okbutton"));
    for (int frame = 0; frame < 100 && FindScreen<MarketScreen>(kMarketScreen); ++frame)
        Frame();
    // No page is delivered again, so the new screen fills its grid from what the client still
    // holds, without the removed lot.
    screen = OpenSearch();
    EXPECT_EQ(ShownIds(*screen), (std::vector<int64_t> { 14, 13, 11 })) << "the sort mode outlives the screen";

    // The cells: the icon, the bid or the price, the auction's colour and its mark.
    GUIGridItem& auction = *screen->GetBrowseGrid()->GetItem(1);
    ASSERT_TRUE(auction.GetNode());
    const std::vector<IntrusivePtr<SceneNode>> parts = Children(*auction.GetNode());
    ASSERT_EQ(parts.size(), 3u) << "icon, price and mark";
    EXPECT_EQ(parts[0]->GetPosition(), Vector3(0, -8, 0)) << "a stack's count stands clear of the price";
    EXPECT_EQ(parts[2]->GetPosition(), Vector3(-50, -20, -1));
    EXPECT_EQ(parts[1]->GetPosition().y, 15.0f);
    EXPECT_FALSE(auction.caption.empty()) << "the item's hint";
    EXPECT_EQ(Children(*screen->GetBrowseGrid()->GetItem(2)->GetNode()).size(), 2u) << "a fixed price has no mark";
}

// The lowest bid is 100 above the current one, or above the start price while nobody has bid: 500
// gives 600, and 700 gives 800.
TEST_F(MarketSearch, AnAuctionProposesTheLowestBidAndTakesOnlyEnough)
{
    IntrusivePtr<MarketScreen> screen = OpenSearch();
    DeliverPage(2, MarketFilter(),
        { ListedLotWire({ .id = 900, .protoId = kRifleProto, .price = 500, .auction = true }),
            ListedLotWire({ .id = 901, .protoId = kRifleProto, .price = 500, .auction = true, .bid = 700,
                .bidTime = 5 }) });
    IntrusivePtr<GUIEditBox> bid = screen->GetObject<GUIEditBox>("offerprice");
    IntrusivePtr<GUIComponent> offer = screen->GetComponent("offerbutton");
    ASSERT_TRUE(bid && offer);
    SelectLot(*screen, 900);
    EXPECT_TRUE(IsShown(screen->GetComponent("offerpanel")));
    EXPECT_FALSE(IsShown(screen->GetComponent("buybutton")));
    EXPECT_EQ(screen->GetComponent("buyinfo")->GetCaption(), Text("market.offerinfo"));
    EXPECT_EQ(bid->GetText(), "600");
    EXPECT_TRUE(offer->IsOwnEnabled());
    EXPECT_EQ(screen->GetComponent("buyprice")->GetCaption(), "500#{ec}");

    Type(bid, "599");
    EXPECT_FALSE(offer->IsOwnEnabled());
    // The direct call reaches the button although it is disabled, so a bid that is too low must
    // also be stopped there.
    offer->Click(true);
    Frame();
    ExpectNothingMoreSent();
    Type(bid, "600");
    EXPECT_TRUE(offer->IsOwnEnabled());
    Click(offer);
    ExpectCommand("/market offer 900 600");
    EXPECT_FALSE(offer->IsOwnEnabled()) << "until the panel's next refresh";

    SelectLot(*screen, 901);
    EXPECT_EQ(bid->GetText(), "800");
    // With a bid present, the bid stands on the first line and the start price below it in grey.
    EXPECT_EQ(screen->GetComponent("buyprice")->GetCaption(), "#[@1]#[*2]700#{ec}\n#[@0]#[*2]#{!0xFF999999}500#{ec}");
    // The last two characters are letters. Read as 0, the bid is far below 800, and the button
    // goes off without waiting for a frame.
    bid->SetText("7OO");
    EXPECT_FALSE(offer->IsOwnEnabled()) << "a bid that is not a number counts 0";
    ExpectNothingMoreSent();
}

// Cut to 32 bits, the lowest bid 2147483700 would become -2147483596, and any ordinary bid would
// seem high enough.
TEST_F(MarketSearch, ABidNearTheTopOfTheRangeNeverWraps)
{
    IntrusivePtr<MarketScreen> screen = OpenSearch();
    // Its lowest bid, 2^31 + 52, is negative once cut to 32 bits.
    DeliverPage(1, MarketFilter(),
        { ListedLotWire({ .id = 902, .protoId = kRifleProto, .price = 2147483600, .auction = true }) });
    IntrusivePtr<GUIComponent> offer = screen->GetComponent("offerbutton");
    SelectLot(*screen, 902);
    EXPECT_FALSE(offer->IsOwnEnabled()) << "no 32-bit bid tops it";
    Type(screen->GetObject<GUIEditBox>("offerprice"), "999999");
    EXPECT_FALSE(offer->IsOwnEnabled());
    // Enabling the button by hand takes away the first barrier, so that only the check made on the
    // click itself can hold back the command.
    offer->SetEnabled(true);
    offer->Click(true);
    Frame();
    ExpectNothingMoreSent();
}

// The panel compares the selected lot with three other sources: the player's own lots from message
// 126, the deals from message 127 and the player's coins.
TEST_F(MarketSearch, TheInfoPanelSaysWhyALotCannotBeTaken)
{
    IntrusivePtr<MarketScreen> screen = OpenSearch();
    Deliver(126, CountedLots({ BriefLotWire({ .id = kOwnItem, .price = 250 }) }));
    // Lot 31 is a concluded purchase because it has a bought time, while lot 32 is an auction in
    // which a bid has been placed.
    Deliver(127,
        CountedLots({ FullLotWire({ .id = 31, .protoId = kRifleProto, .price = 100, .boughtTime = 9000 }),
            FullLotWire({ .id = 32, .protoId = kRifleProto, .price = 100, .auction = true, .bid = 300, .bidTime = 5 }) }));
    DeliverPage(5, MarketFilter(),
        { ListedLotWire({ .id = kOwnItem, .protoId = kRifleProto, .price = 250 }),
            ListedLotWire({ .id = 31, .protoId = kRifleProto, .price = 100 }),
            ListedLotWire({ .id = 32, .protoId = kRifleProto, .price = 100, .auction = true, .bid = 300, .bidTime = 5 }),
            ListedLotWire({ .id = 33, .protoId = kRifleProto, .price = 120 }),
            ListedLotWire({ .id = 34, .protoId = kRifleProto, .price = 130, .auction = true }) });
    const GUIGrid& grid = *screen->GetBrowseGrid();
    for (int32_t index = 0; index < grid.GetItemCount(); ++index) {
        if (grid.GetItem(index)->GetValue() == kOwnItem) {
            EXPECT_EQ(Children(*grid.GetItem(index)->GetNode()).size(), 3u) << "the own lot's mark";
        }
    }
    // The coins are measured against the market tax and not against the price of the lot. One coin
    // less than the tax gives the money error, and exactly the tax is enough.
    const int32_t tax = GameRules::Instance()->market_tax;
    // The first three rows have plenty of coins, so their errors come from the lot itself. Lots 33
    // and 34 differ in kind, and with enough coins the first offers only buying and the second
    // only bidding.
    const struct {
        int64_t id;
        int32_t coins;
        const char* error;
        bool buy;
        bool bid;
    } cases[] = {
        { kOwnItem, kEnoughCoins, "market.err_own", false, false },
        { 31, kEnoughCoins, "market.err_buy", false, false },
        { 32, kEnoughCoins, "market.err_offered", false, false },
        { 33, tax - 1, "market.err_nomoney", false, false },
        { 34, tax - 1, "market.err_nomoney", false, false },
        { 33, tax, nullptr, true, false },
        { 34, tax, nullptr, false, true },
    };
    for (const auto& c : cases) {
        client->ownPlayer->counters[Player::kCounterCoins1] = c.coins;
        SelectLot(*screen, c.id);
        // The coins change without a message from the server, so the panel is refreshed explicitly
        // before it is read.
        screen->RefreshInfoPanel(false);
        EXPECT_TRUE(IsShown(screen->GetComponent("infopanel"))) << c.id;
        EXPECT_EQ(IsShown(screen->GetComponent("buyerror")), c.error != nullptr) << c.id;
        if (c.error) {
            EXPECT_EQ(screen->GetComponent("buyerror")->GetCaption(), Text(c.error)) << c.id;
        }
        EXPECT_EQ(IsShown(screen->GetComponent("buyinfo")), c.error == nullptr) << c.id;
        EXPECT_EQ(IsShown(screen->GetComponent("buybutton")), c.buy) << c.id;
        EXPECT_EQ(IsShown(screen->GetComponent("offerpanel")), c.bid) << c.id;
    }

    SelectLot(*screen, 33);
    Click(screen->GetComponent("buybutton"));
    ExpectCommand("/market buy 33");
    SelectLot(*screen, kOwnItem);
    // The buy button is hidden for the player's own lot, and even a direct click on it must send
    // nothing.
    screen->GetComponent("buybutton")->Click(true);
    Frame();
    ExpectNothingMoreSent();
}

}
