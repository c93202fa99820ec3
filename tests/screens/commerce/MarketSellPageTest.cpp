#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "model/world/GameContainer.h"
#include "rules/GameRules.h"
#include "support/DataItems.h"
#include "support/MarketWire.h"
#include "support/SceneChildren.h"

#include "MarketScreenFixture.h"

#include <string>
#include <vector>

namespace {

constexpr int64_t kTrophy = 601;
constexpr int64_t kModifiedVest = 602;
constexpr int64_t kPlainRifle = 603;
constexpr int64_t kTicket = 604;
constexpr int64_t kOfferedA = 611;
constexpr int64_t kOfferedB = 612;
constexpr int64_t kOfferedC = 613;
constexpr int64_t kOfferedD = 614;
constexpr uint16_t kTrophyProto = 101;
constexpr int64_t kFileHour = 36'000'000'000;
constexpr int64_t kFileDay = 24 * kFileHour;

// The market's sell tab for a level 13 player whose storage holds a trophy, a modified vest, a plain rifle, the
// market ticket and four more trophies that the own offers name.
class MarketSell : public MarketScreenTest {
protected:
    void SetUp() override
    {
        MarketScreenTest::SetUp();
        UseDataAtLevel(13);
        client->storage->AddStuff(MakeItem(kTrophy, kTrophyProto));
        IntrusivePtr<Stuff> vest = MakeItem(kModifiedVest, kVestProto);
        vest->modifications.ids = { 3, 0, 0 };
        client->storage->AddStuff(vest);
        client->storage->AddStuff(MakeItem(kPlainRifle, kRifleProto));
        client->storage->AddStuff(MakeItem(kTicket, MarketScreen::kTicketProto));
        for (int64_t id : { kOfferedA, kOfferedB, kOfferedC, kOfferedD })
            client->storage->AddStuff(MakeItem(id, kTrophyProto));
    }

    IntrusivePtr<MarketScreen> OpenSell()
    {
        IntrusivePtr<MarketScreen> screen = Open();
        Frame();
        Click(screen->GetTab(MarketScreen::kTabSell));
        EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSell);
        return screen;
    }

    // The own offers, listed at the server's times before now.
    void DeliverOwnOffers()
    {
        Deliver(126,
            CountedLots({ BriefLotWire({ .id = kOfferedA, .price = 300, .placedTime = kWallClock - 6 * kFileDay - 23 * kFileHour }),
                BriefLotWire({ .id = kOfferedB, .price = 400, .placedTime = kWallClock - 7 * kFileDay }),
                BriefLotWire({ .id = kOfferedC, .price = 500, .auction = true, .bid = 700,
                    .placedTime = kWallClock - kFileHour, .password = "Key7" }),
                BriefLotWire({ .id = kOfferedD, .price = 600, .awaiting = 1, .placedTime = kWallClock - 2 * kFileHour }) }));
    }

    // The sell button clicked for the item at the typed price; the popup that answers.
    IntrusivePtr<PopupScreen> Sell(const MarketScreen& screen, int64_t itemId, const std::string& price)
    {
        SelectRow(*screen.GetStorageGrid(), itemId);
        IntrusivePtr<GUIEditBox> box = screen.GetObject<GUIEditBox>("sellprice");
        EXPECT_TRUE(box);
        if (price.empty())
            box->ClearText();
        else
            Type(box, price);
        Click(screen.GetComponent("sellbutton"));
        return TopPopup();
    }

    static std::string Refusal(std::initializer_list<const char*> keys)
    {
        std::string text = Text("market.sellerror");
        for (const char* key : keys)
            text += Text(key);
        return text;
    }

    static std::string Question(int32_t price, bool auction, const std::string& password)
    {
        std::string text = Text("market.wantsell") + "\n#{!0xFFFFFF00} - " + Text("market.sell_price")
            + std::to_string(price) + "#{ec}";
        if (auction)
            text += "\n#{!0xFFFFFF00} - " + Text("market.sell_auction");
        if (!password.empty())
            text += "\n#{!0xFFFFFF00} - " + Text("market.sell_passw") + password;
        return text + "\n" + Text("market.sellwarning");
    }

    std::string OfferInfo(const MarketScreen& screen) const
    {
        return screen.GetComponent("selliteminfo")->GetCaption();
    }
};

TEST_F(MarketSell, TheStorageListsWhatMaySellAndTheOffersMoveOutOfIt)
{
    IntrusivePtr<MarketScreen> screen = OpenSell();
    const GUIGrid& storage = *screen->GetStorageGrid();
    EXPECT_EQ(RowIds(storage),
        (std::vector<int64_t> { kTrophy, kModifiedVest, kTicket, kOfferedA, kOfferedB, kOfferedC, kOfferedD }))
        << "no plain rifle";
    EXPECT_TRUE(IsShown(screen->GetComponent("info")));
    SelectRow(storage, kTrophy);
    EXPECT_TRUE(IsShown(screen->GetComponent("sellpanel")));
    EXPECT_FALSE(IsShown(screen->GetComponent("info")));
    IntrusivePtr<GUIComponent> title = screen->GetComponent("arttitle");
    EXPECT_TRUE(IsShown(title));
    EXPECT_NE(title->GetCaption().find(client->storage->FindById(kTrophy)->GetDisplayName(false)), std::string::npos);
    EXPECT_TRUE(IsShown(screen->GetComponent("articon")));
    EXPECT_FALSE(screen->GetComponent("articon")->GetHint().empty());

    DeliverOwnOffers();
    EXPECT_EQ(RowIds(storage), (std::vector<int64_t> { kTrophy, kModifiedVest, kTicket }));
    EXPECT_EQ(RowIds(*screen->GetOwnOfferGrid()), (std::vector<int64_t> { kOfferedC, kOfferedD, kOfferedA, kOfferedB }))
        << "the newest first";
    EXPECT_FALSE(storage.IsValidIndex(storage.GetSelected()));
    EXPECT_TRUE(IsShown(screen->GetComponent("sellpanel"))) << "a rebuild leaves the frame as it was";
    // The cells: icon and price; an auction's mark; the awaiting line of a bid or a sale.
    const size_t parts[] = { 4, 3, 2, 2 };
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_EQ(Children(*screen->GetOwnOfferGrid()->GetItem(row)->GetNode()).size(), parts[row]) << row;
}

TEST_F(MarketSell, SalePricesAreCheckedBeforeTheQuestion)
{
    IntrusivePtr<MarketScreen> screen = OpenSell();
    const struct {
        std::string typed;
        bool asked;
    } cases[] = { { "99", false }, { "100", true }, { "99999", true }, { "100000", false }, { "", false } };
    for (const auto& c : cases) {
        IntrusivePtr<PopupScreen> popup = Sell(*screen, kTrophy, c.typed);
        ASSERT_TRUE(popup) << c.typed;
        if (c.asked)
            EXPECT_EQ(PopupText(*popup), Question(std::stoi(c.typed), false, "")) << c.typed;
        else
            EXPECT_EQ(PopupText(*popup), Refusal({ "market.sellerror_cost" })) << c.typed;
        Answer(popup);
        if (c.asked)
            ExpectCommand("/market put 601 " + c.typed + " 0 ");
        ExpectNothingMoreSent();
    }
}

TEST_F(MarketSell, RefusalsListEveryReasonInOrder)
{
    IntrusivePtr<MarketScreen> screen = OpenSell();
    SelectRow(*screen->GetStorageGrid(), kTrophy);
    Click(screen->GetComponent("sellpassw")->FindChild("value", false));
    IntrusivePtr<GUIEditBox> password = screen->GetObject<GUIEditBox>("sellpassword");
    const struct {
        bool ticket;
        std::string price;
        std::string password;
        std::string text;
    } cases[] = {
        { false, "500", "", Refusal({ "market.sellerror_ticket" }) },
        { false, "99", "", Refusal({ "market.sellerror_ticket", "market.sellerror_cost" }) },
        { true, "500", "a#b", Refusal({ "market.sellerror_passw" }) },
        { false, "0", "two words", Refusal({ "market.sellerror_ticket", "market.sellerror_cost", "market.sellerror_passw" }) },
    };
    for (const auto& c : cases) {
        if (!c.ticket)
            client->storage->RemoveStuff(kTicket);
        else if (!client->storage->FindById(kTicket))
            client->storage->AddStuff(MakeItem(kTicket, MarketScreen::kTicketProto));
        Type(password, c.password);
        IntrusivePtr<PopupScreen> popup = Sell(*screen, kTrophy, c.price);
        ASSERT_TRUE(popup);
        EXPECT_EQ(PopupText(*popup), c.text) << c.price << " " << c.password;
        Answer(popup);
    }
    ExpectNothingMoreSent();
    EXPECT_FALSE(capture->Contains("two words"));
    for (const char* key : { "market.sellerror_ticket", "market.sellerror_cost", "market.sellerror_passw" })
        EXPECT_EQ(Text(key).rfind("\n- ", 0), 0u) << key << ": each reason on its own line";
}

TEST_F(MarketSell, AnAuctionWithAPasswordAsksWithFourLinesAndSellsTheItemAsked)
{
    IntrusivePtr<MarketScreen> screen = OpenSell();
    SelectRow(*screen->GetStorageGrid(), kModifiedVest);
    IntrusivePtr<GUIComponent> auction = screen->GetComponent("auctionmsg")->FindChild("value", false);
    IntrusivePtr<GUIComponent> withPassword = screen->GetComponent("sellpassw")->FindChild("value", false);
    IntrusivePtr<GUIEditBox> password = screen->GetObject<GUIEditBox>("sellpassword");
    EXPECT_EQ(auction->GetCaption(), "#{checkbox}");
    EXPECT_FALSE(password->IsVisible());
    Click(auction);
    Click(withPassword);
    EXPECT_EQ(auction->GetCaption(), "#{checkbox}#{<-32}#{btn_ok}");
    EXPECT_EQ(withPassword->GetCaption(), "#{checkbox}#{<-32}#{btn_ok}");
    EXPECT_TRUE(password->IsVisible());
    Type(password, "  Key7 ");
    IntrusivePtr<PopupScreen> popup = Sell(*screen, kModifiedVest, "500");
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupText(*popup), Question(500, true, "Key7"));
    EXPECT_EQ(screen->GetPendingSale().stuff->id, kModifiedVest);

    // The server's page rebuilds the lists meanwhile: the item asked about is still the one sold.
    DeliverOwnOffers();
    EXPECT_FALSE(screen->GetStorageGrid()->IsValidIndex(screen->GetStorageGrid()->GetSelected()));
    Answer(popup);
    ExpectCommand("/market put 602 500 1 Key7");

    // The options stay while the screen is open; a password of blanks is none.
    Type(password, "   ");
    popup = Sell(*screen, kTrophy, "700");
    EXPECT_EQ(PopupText(*popup), Question(700, true, ""));
    Answer(popup);
    ExpectCommand("/market put 601 700 1 ");
    ExpectNothingMoreSent();
}

TEST_F(MarketSell, OwnOffersShowTheirBidPriceAndHoursLeft)
{
    IntrusivePtr<MarketScreen> screen = OpenSell();
    DeliverOwnOffers();
    const GUIGrid& offers = *screen->GetOwnOfferGrid();
    IntrusivePtr<GUIComponent> remove = screen->GetComponent("sellremovebutton");
    const std::string column = "#{^160}#{!0xFFFFFF00}";
    const std::string price = Text("market.sell_price") + column;
    const struct {
        int64_t id;
        std::string text;
        bool removable;
    } cases[] = {
        { kOfferedA, price + "300#{ec}\n" + Text("market.expire") + column + "1\n", true },
        { kOfferedB, price + "400#{ec}\n", true },
        { kOfferedC,
            Text("market.offered_price") + column + "700#{ec}#[@1]\n" + price + "500#{ec}\n" + Text("market.sell_auction")
                + "\n" + Text("market.sell_passw") + column + "Key7\n" + Text("market.expire") + column + "167\n#[@1]"
                + Text("market.awaiting"),
            false },
        { kOfferedD, price + "600#{ec}\n" + Text("market.expire") + column + "166\n#[@1]" + Text("market.awaiting"),
            false },
    };
    for (const auto& c : cases) {
        SelectRow(offers, c.id);
        EXPECT_TRUE(IsShown(screen->GetComponent("sellremovepanel"))) << c.id;
        EXPECT_FALSE(IsShown(screen->GetComponent("sellpanel"))) << c.id;
        EXPECT_TRUE(IsShown(screen->GetComponent("arttitle"))) << c.id;
        EXPECT_EQ(OfferInfo(*screen), c.text) << c.id;
        EXPECT_EQ(remove->IsOwnEnabled(), c.removable) << c.id;
    }
    SelectRow(*screen->GetStorageGrid(), kTrophy);
    EXPECT_FALSE(IsShown(screen->GetComponent("sellremovepanel")));
    EXPECT_TRUE(IsShown(screen->GetComponent("sellpanel")));
}

TEST_F(MarketSell, AnOwnOffersPageArrivingDuringTheQuestionStillTakesBackTheOfferAsked)
{
    IntrusivePtr<MarketScreen> screen = OpenSell();
    DeliverOwnOffers();
    SelectRow(*screen->GetOwnOfferGrid(), kOfferedA);
    Click(screen->GetComponent("sellremovebutton"));
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupText(*popup), Text("market.wantremovesell"));
    Deliver(126,
        CountedLots({ BriefLotWire({ .id = kOfferedB, .price = 400, .placedTime = kWallClock }),
            BriefLotWire({ .id = kOfferedA, .price = 300, .placedTime = kWallClock - kFileDay }) }));
    screen->GetOwnOfferGrid()->Select(0);
    Answer(popup);
    ExpectCommand("/market get 611");

    // No question without a selected offer.
    screen->GetOwnOfferGrid()->Select(-1);
    screen->GetComponent("sellremovebutton")->Click(true);
    Frame();
    EXPECT_EQ(ScreenManager::Instance()->Top(), screen);
    ExpectNothingMoreSent();
}

}
