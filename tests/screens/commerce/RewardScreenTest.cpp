#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "lobby/ClanMedalProto.h"
#include "screens/commerce/RewardScreen.h"
#include "../lobby/ScreenFixture.h"

#include <string>

namespace {

constexpr uint16_t kKnownClan = 12;

class RewardScreenTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        StartOnProjectData();
        if (HasFatalFailure())
            return;
        GameClient::Instance()->Reset();
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = kKnownClan;
        clan->name = "Wolves";
        GameClient::Instance()->allClans = MakeCounted<ClanTagBlock>();
        GameClient::Instance()->allClans->Add(clan);
    }

    std::string ShownMessage(int32_t kind, int32_t id, int32_t value)
    {
        auto screen = MakeCounted<RewardScreen>(MakeCounted<PrizeNotify>(kind, id, value));
        EXPECT_TRUE(screen->IsLoaded());
        IntrusivePtr<GUIComponent> message = screen->GetComponent("messagetext");
        return message ? message->GetCaption() : "(no message text)";
    }
};

TEST_F(RewardScreenTest, ShowsTheMessageOfItsPrize)
{
    const std::string award = FormatClanAwardIcon(7, true);
    const std::string title = Text(ClanAwardTitleKey(7));
    const struct {
        int32_t kind;
        int32_t id;
        int32_t value;
        std::string shown;
    } cases[] = {
        { 1, 0, 0, Text("buy_art") },
        { 2, 0, 0, Text("prize_tournament1") },
        { 3, 0, 0, Text("prize_tournament2") },
        { 4, 0, 0, Text("prize_online") },
        { 5, 7, kKnownClan, FormatText(Text("prize_clanaward"), { "#{clan12} Wolves", award, title }) },
        // An unknown clan leaves its part empty.
        { 5, 7, 99, FormatText(Text("prize_clanaward"), { "", award, title }) },
        { 0, 3, 2, "" },
        { 6, 0, 0, "" },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.kind >= 1 && c.kind <= 5 && c.shown.empty()) << c.kind;
        EXPECT_EQ(ShownMessage(c.kind, c.id, c.value), c.shown) << c.kind << " " << c.value;
    }
}

}
