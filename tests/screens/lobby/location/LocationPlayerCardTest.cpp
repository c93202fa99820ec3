/*
 * Drives the lobby's location screen in an 800 by 600 scene and reads back what its units page
 * shows: the card with nick, counters and unit faces, the experience gauge, and the star that
 * points at the skills button. The fixture enters the lobby, fills in the own player and the
 * units, and only then switches to the screen. The tests change the client's model and run
 * SelectPage or UpdatePlayerInfo before they compare widgets.
 */
#include "client/config/UserConfig.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "media/TextureData.h"
#include "model/world/LocationManager.h"
#include "model/world/Unit.h"
#include "rules/GameRules.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/SceneChildren.h"

#include <string>

namespace {

constexpr int kCardWidth = 800;
constexpr int kCardHeight = 600;
constexpr int32_t kUnitsPage = 4;
constexpr int32_t kOtherPage = 1;

// The lobby with a level-1 player whose three units have spent all their points, the units page not yet shown.
class PlayerCardOnScreen : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        UseDataPrototypes(folder);
        graph = StartGuiScene(folder, kCardWidth, kCardHeight);
        ASSERT_TRUE(graph);
        SetStartupPopupLayouts();
        LocationManager::Instance()->Load(kLocationsFileName);
        Connect();
        EnterLobby();
        Advance(100000);
        Player& own = *client->ownPlayer;
        own.SetNick("Hero");
        own.level = 1;
        // The card prints 12 / 7 as units killed and lost and 9 / 4 as games won and lost. It
        // names damage taken first, so 3400 and 2100 appear there the other way round.
        own.counters = { 0, 12, 7, 3400, 2100, 9, 4 };
        for (size_t i = 0; i < client->units.size(); ++i)
            client->units[i] = MakeCounted<Unit>(own.id, static_cast<int64_t>(i + 1));
        // The static state outlives a screen, so it is reset before the screen is made; one test's
        // star or page cannot reach the next.
        LocationScreen::Shared = LocationSharedState();
        LocationScreen::Shared.firstInputPending = false;
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        SwitchToLocationAction().Execute();
        location = IntrusivePtr<LocationScreen>(
            dynamic_cast<LocationScreen*>(ScreenManager::Instance()->FindByName("LocationScreen").Get()));
        ASSERT_TRUE(location);
        RunTasksAt(graph->GetEngine(), 2, 2);
    }

    // The fixture's own reference goes first, so that it does not keep the screen alive past
    // RemoveAll. The units and the own player are let go after the screens.
    void TearDown() override
    {
        location = nullptr;
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        for (IntrusivePtr<Unit>& unit : client->units)
            unit = nullptr;
        client->ownPlayer = nullptr;
    }

    std::string Caption(const char* name) const { return location->GetComponent(name)->GetCaption(); }
    bool Shown(const char* name) const { return location->GetComponent(name)->IsVisible(); }

    SceneGraph* graph { nullptr };
    IntrusivePtr<LocationScreen> location;
};

TEST_F(PlayerCardOnScreen, TheCardShowsTheNickRankAndCounters)
{
    location->SelectPage(kUnitsPage);
    EXPECT_EQ(Caption("playernamevalue"), "Hero");
    EXPECT_EQ(Caption("playervalues"),
        "Rank:#[@1]#{^110}#{~0}#{r0}#{!0xFFFFFF22}Recruit\n\n"
        "Games won / lost:#{^230}#{!0xFFFFFF22}9 / 4\n"
        "Units killed / lost:#{^230}#{!0xFFFFFF22}12 / 7\n"
        "Damage taken / given:#{^230}#{!0xFFFFFF22}2100 / 3400\n");
    EXPECT_FALSE(Shown("extraexpcounter"));
    EXPECT_FALSE(Shown("awardscreenbtn"));
    // Panels are numbered from 1 and the client's units from 0, hence the unit - 1 below.
    for (int32_t unit = 1; unit <= 3; ++unit) {
        const IntrusivePtr<GUIComponent> face
            = location->GetComponent("unitpanel" + std::to_string(unit))->FindChild("unitface", true);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->GetHint(), client->units[static_cast<size_t>(unit - 1)]->BuildHint(1, true)) << unit;
        EXPECT_FALSE(Children(*face->GetNode()).empty()) << unit;
    }

    client->ownPlayer->SetNick("Ann#{r4}");
    client->ownPlayer->AddAbility(1, 25);
    client->ownPlayer->awards.fresh[17] = 2;
    // The page is not selected again: this call alone has to bring the nick, the experience sign
    // and the award button up to date.
    location->UpdatePlayerInfo();
    EXPECT_TRUE(Shown("extraexpcounter"));
    EXPECT_EQ(location->GetComponent("extraexpcounter")->GetHint(), "Extra experience: 25");
    EXPECT_TRUE(location->GetComponent("extraexpcounter")->GetNode()->GetTexture()) << "a sign, not a plain square";
    EXPECT_TRUE(Shown("awardscreenbtn"));
    EXPECT_EQ(Caption("playernamevalue"), EscapeMarkup("Ann#{r4}"));
}

TEST_F(PlayerCardOnScreen, ALevelFiftyGaugeEndsAtLevelFiftyOne)
{
    const GameRules& rules = *GameRules::Instance();
    // Experience worth level 60 lies past the gauge's last level, so it must stop at 50 and take
    // the experience of level 51 as its end.
    client->ownPlayer->counters[Player::kCounterExperience] = ExpForLevel(60, rules.e_base, rules.e_factor);
    location->SelectPage(kUnitsPage);
    const ExpirienceGauge& gauge = *location->GetGauge();
    EXPECT_EQ(gauge.GetLevel(), 50);
    EXPECT_EQ(gauge.GetNextLevel(), ExpForLevel(51, rules.e_base, rules.e_factor));
}

struct StarCase {
    const char* what;
    // The unit given a skill point the level does not have, or -1.
    int32_t unspentUnit;
    int32_t page;
    int32_t expectedPage;
    // Whether the star takes the skills button's size and position; read for the units page only.
    bool on;
};

// The marks 77 and 5 are put into the star's fields before each call, so a field left alone can be
// told from one that was set. On another page they must survive; on the units page without unspent
// points the size drops to 0.
TEST_F(PlayerCardOnScreen, TheStarPointsAtSkillsForTheFirstUnitWithUnspentPoints)
{
    const IntrusivePtr<GUIComponent> skills = location->GetComponent("skillsbtn");
    const StarCase cases[] = {
        { "no unspent points", -1, kUnitsPage, LocationScreen::kStarOnEveryPage, false },
        { "third unit only", 2, kUnitsPage, kUnitsPage, true },
        { "another page current", 0, kOtherPage, 77, true },
    };
    for (const StarCase& c : cases) {
        // The other units are set back to 0, so no point is left from the case before; -1 matches
        // no index.
        for (size_t i = 0; i < client->units.size(); ++i)
            client->units[i]->stats->skills[0] = static_cast<int16_t>(static_cast<int32_t>(i) == c.unspentUnit ? 1 : 0);
        location->starPage = 77;
        location->starWidth = 5;
        location->starHeight = 5;
        location->SelectPage(c.page);
        EXPECT_EQ(location->starPage, c.expectedPage) << c.what;
        if (c.page != kUnitsPage) {
            EXPECT_EQ(location->starWidth, 5) << c.what;
            continue;
        }
        EXPECT_EQ(location->starWidth, c.on ? skills->GetWidth() : 0) << c.what;
        EXPECT_EQ(location->starHeight, c.on ? skills->GetHeight() : 0) << c.what;
        if (c.on) {
            EXPECT_EQ(location->starPosition, skills->GetWorldPosition()) << c.what;
        }
    }
}

}
