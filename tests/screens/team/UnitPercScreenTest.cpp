#include "battle/view/HintScreen.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "gui/TextMarkup.h"
#include "rules/GameRules.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace unit_perc_screen_test {

constexpr int64_t kOwnId = 800;
constexpr std::array<int64_t, 3> kUnitIds = { 8001, 8002, 8003 };
constexpr int16_t kLevel = 5;
// Perks of the data tree: the first sharpshooter grade, the sapper, the eye implant.
constexpr int16_t kSharpshooter = 1;
constexpr int16_t kSharpshooter2 = 2;
constexpr int16_t kSapper = 20;
constexpr int16_t kEyeImplant = 10;

// A unit that has spent its points: the level's skill points on the first two skills and the level's perks.
IntrusivePtr<Unit> MakeSpentUnit(int64_t owner, int64_t id, const std::string& name)
{
    auto unit = MakeCounted<Unit>(owner, id);
    unit->name = name;
    unit->face.FixDefaults(true);
    const int16_t skills = GameRules::Instance()->TotalSkillPoints(kLevel);
    unit->stats->skills[0] = static_cast<int16_t>(skills / 2);
    unit->stats->skills[1] = static_cast<int16_t>(skills - skills / 2);
    unit->stats->AddPerk(kSharpshooter);
    unit->stats->AddPerk(kSapper);
    return unit;
}

// Moves the first two skills by the changes, then removes and adds the perks.
void EditUnit(StatManager& stats, std::array<int16_t, 2> skillChanges, const std::vector<int16_t>& removed,
    const std::vector<int16_t>& added)
{
    for (size_t skill = 0; skill < skillChanges.size(); ++skill)
        stats.skills[skill] = static_cast<int16_t>(stats.skills[skill] + skillChanges[skill]);
    for (int16_t id : removed)
        stats.RemovePerk(id);
    for (int16_t id : added)
        stats.AddPerk(id);
}

// Another player's profile: units that have spent the points of level 5.
PlayerInfoData ForeignTeam(const std::string& nick, int16_t level)
{
    constexpr int64_t kForeignId = 4242;
    PlayerInfoData data;
    data.player = MakeCounted<Player>(0, nick);
    data.player->id = kForeignId;
    data.player->level = level;
    for (size_t i = 0; i < data.units.size(); ++i)
        data.units[i] = MakeSpentUnit(kForeignId, 9000 + static_cast<int64_t>(i), "Foreign" + std::to_string(i));
    return data;
}

// The perk screen on a session with the scripted peer: a level 5 player whose three units have spent every point;
// the GUI on a window of the default size, the manual clock.
class UnitPercStage : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        ASSERT_EQ(GameRules::Instance()->TotalPerkPoints(kLevel), 2) << "the data tree's level table changed";
        Player& own = *client->ownPlayer;
        own.id = kOwnId;
        own.SetNick("Hero");
        own.level = kLevel;
        own.flags = Player::kFlagMale;
        own.unitIds = kUnitIds;
        own.counters[Player::kCounterExperience] = 6000;
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        ResetTeam();
        KeepPlayingOnceStarted(UnitPercScreen::kSwitchSound);
        KeepPlayingOnceStarted(UnitPercScreen::kDiscardSound);
    }

    void TearDown() override
    {
        StopSound(UnitPercScreen::kSwitchSound);
        StopSound(UnitPercScreen::kDiscardSound);
        LobbyScreenStage::TearDown();
        client->units = {};
        client->unitContainers = {};
    }

    // Every unit with its points spent; no screen open.
    void ResetTeam()
    {
        ScreenManager::Instance()->RemoveAll();
        UnitPercScreen::pendingUnit = -1;
        for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
            client->units[slot] = MakeSpentUnit(kOwnId, kUnitIds[slot], "Unit" + std::to_string(slot + 1));
            client->unitContainers[slot] = MakeCounted<GameContainer>(kUnitIds[slot], 6);
        }
    }

    IntrusivePtr<UnitPercScreen> Open(const PlayerInfoData* data = nullptr)
    {
        auto screen = MakeCounted<UnitPercScreen>(UnitPercScreen::kChooseUnit, data);
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    using LobbyScreenStage::Click;
    void Click(const IntrusivePtr<UnitPercScreen>& screen, const std::string& name)
    {
        Click(screen->GetComponent(name));
    }

    // Answers the change query on top and lets it leave the stack, which runs its callback.
    void Answer(bool yes)
    {
        auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
        ASSERT_TRUE(popup);
        IntrusivePtr<Screen> held(popup);
        Click(yes ? popup->GetYesButton() : popup->GetNoButton());
        for (int frame = 0; frame < 30 && OnStack(held); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(held));
    }

    // Frames until the screen has left the stack; false when it stays.
    bool RunUntilGone(const IntrusivePtr<Screen>& screen)
    {
        for (int frame = 0; frame < 30 && OnStack(screen); ++frame)
            Frame();
        return !OnStack(screen);
    }

    static std::string QueryText()
    {
        auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
        IntrusivePtr<GUIComponent> text = popup ? popup->GetComponent("messagetext") : nullptr;
        return text ? text->GetCaption() : "?";
    }

    static bool PopupOnTop() { return dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()) != nullptr; }

    static bool SwitchSoundPlayed()
    {
        const bool playing = IsSoundPlaying(UnitPercScreen::kSwitchSound);
        StopSound(UnitPercScreen::kSwitchSound);
        return playing;
    }

    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    // The server's record of an own unit, as message 110 or an own player update brings it.
    Bytes ServerUnit(size_t slot, const std::string& name)
    {
        IntrusivePtr<Unit> unit = MakeSpentUnit(kOwnId, kUnitIds[slot], name);
        return UnitWire(*unit);
    }
};

TEST_F(UnitPercStage, OpensWithTheTitleTheGaugeAndTheFaces)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    EXPECT_EQ(screen->GetComponent("title")->GetCaption(), FormatText(Text("Screen.Perc.TitleUnit"), { kLevel }));
    EXPECT_FALSE(screen->IsForeignTeam());
    EXPECT_FALSE(screen->IsModerator());
    ASSERT_TRUE(screen->GetGauge());
    EXPECT_EQ(screen->GetGauge()->GetExperience(), 6000);
    EXPECT_FALSE(screen->GetGauge()->playEffects);
    EXPECT_EQ(screen->GetGauge()->GetRoot()->GetPosition(), UnitPercScreen::kGaugePosition);
    for (int32_t i = 0; i < 3; ++i) {
        IntrusivePtr<GUIComponent> face = screen->GetComponent("face" + std::to_string(i + 1));
        ASSERT_TRUE(face);
        EXPECT_EQ(face->GetTag(), i);
        EXPECT_EQ(face->GetHint(), "Unit" + std::to_string(i + 1));
        ASSERT_TRUE(screen->GetFaceNode(i));
        EXPECT_EQ(screen->GetFaceNode(i)->GetParent(), face->GetNode().Get());
        EXPECT_EQ(screen->GetUnit(i), client->units[static_cast<size_t>(i)]);
        EXPECT_EQ(screen->GetContainer(i), client->unitContainers[static_cast<size_t>(i)]);
    }
    EXPECT_FALSE(screen->GetComponent("okbutton")->IsOwnVisible());
    EXPECT_EQ(screen->GetComponent("closebutton")->GetCaption(), Text("close"));
}

TEST_F(UnitPercStage, OpeningChoosesTheFirstUnitWithPointsToSpend)
{
    const struct {
        const char* what;
        int32_t unit;
        int16_t skillChange;
        bool dropPerk;
        int32_t shown;
    } cases[] = {
        { "all points spent", -1, 0, false, 0 },
        { "skill points left on the second unit", 1, -3, false, 1 },
        { "a perk point left on the third unit", 2, 0, true, 2 },
        { "the second unit overspent", 1, 2, false, 1 },
    };
    for (const auto& c : cases) {
        ResetTeam();
        if (c.unit >= 0) {
            Unit& unit = *client->units[static_cast<size_t>(c.unit)];
            unit.stats->skills[0] = static_cast<int16_t>(unit.stats->skills[0] + c.skillChange);
            if (c.dropPerk)
                unit.stats->RemovePerk(kSapper);
        }
        IntrusivePtr<UnitPercScreen> screen = Open();
        EXPECT_EQ(screen->GetSelectedUnit(), c.shown) << c.what;
        EXPECT_FALSE(SwitchSoundPlayed()) << c.what << ": the first selection is silent";
        const IntrusivePtr<GUIComponent> face = screen->GetComponent("face" + std::to_string(c.shown + 1));
        EXPECT_EQ(screen->GetComponent("unitselector")->GetPosition(),
            face->GetPosition() - Vector3(0, 0, UnitPercScreen::kSelectorDepth))
            << c.what;
        EXPECT_EQ(screen->GetSavedManager()->skills, screen->GetUnit(c.shown)->stats->skills) << c.what;
        EXPECT_FALSE(screen->HasUnsavedChanges()) << c.what;
    }
}

TEST_F(UnitPercStage, FacesSwitchUnitsWithASoundButTheShownFaceDoesNothing)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    Click(screen, "face1");
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_FALSE(SwitchSoundPlayed());
    EXPECT_FALSE(PopupOnTop());
    EXPECT_FALSE(screen->RequestSelectUnit(0));

    Click(screen, "face3");
    EXPECT_EQ(screen->GetSelectedUnit(), 2);
    EXPECT_TRUE(SwitchSoundPlayed());
    EXPECT_EQ(screen->GetSavedManager()->skills, client->units[2]->stats->skills);
    Click(screen, "nextunitbutton");
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_TRUE(SwitchSoundPlayed());
}

TEST_F(UnitPercStage, UnsavedChangesCountSkillsAndPerksAgainstTheSavedCopy)
{
    const struct {
        const char* what;
        int16_t skill0Change;
        std::vector<int16_t> removed;
        std::vector<int16_t> added;
        bool unsaved;
    } cases[] = {
        { "nothing changed", 0, {}, {}, false },
        { "a skill point more", 1, {}, {}, true },
        { "a skill point less", -1, {}, {}, true },
        { "a perk more", 0, {}, { kEyeImplant }, true },
        { "a perk less", 0, { kSapper }, {}, true },
        { "a perk exchanged for another", 0, { kSapper }, { kEyeImplant }, true },
    };
    IntrusivePtr<UnitPercScreen> screen = Open();
    for (const auto& c : cases) {
        StatManager& stats = *client->units[0]->stats;
        EditUnit(stats, { c.skill0Change, 0 }, c.removed, c.added);
        screen->Refresh();
        EXPECT_EQ(screen->HasUnsavedChanges(), c.unsaved) << c.what;
        EXPECT_EQ(screen->GetComponent("okbutton")->IsOwnVisible(), c.unsaved) << c.what;
        EXPECT_EQ(screen->GetComponent("closebutton")->GetCaption(), Text(c.unsaved ? "cancel" : "close")) << c.what;
        stats.Assign(*screen->GetSavedManager());
    }
}

TEST_F(UnitPercStage, TheChangeQueryNamesTheNonZeroCountersInOrder)
{
    const std::string skills = Text("Screen.Perc.skillscore");
    const std::string perks = Text("Screen.Perc.perkscore");
    const std::string backSkills = Text("Screen.Perc.backskillscore");
    const std::string backPerks = Text("Screen.Perc.backperkscore");
    const struct {
        const char* what;
        int16_t skill0Change;
        int16_t skill1Change;
        std::vector<int16_t> removed;
        std::vector<int16_t> added;
        bool implantAtFirst;
        std::string parts;
    } cases[] = {
        { "points added", 2, 0, {}, {}, false, skills + " x 2" },
        { "points moved and a perk taken", 3, -1, {}, { kSharpshooter2 }, false,
            skills + " x 3" + perks + " x 1" + backSkills + " x 1" },
        { "an implant taken: not named", 0, 0, {}, { kEyeImplant }, false, "" },
        { "a perk and an implant removed", 0, 0, { kSapper, kEyeImplant }, {}, true, backPerks + " x 2" },
    };
    for (const auto& c : cases) {
        ResetTeam();
        if (c.implantAtFirst)
            client->units[0]->stats->AddPerk(kEyeImplant);
        IntrusivePtr<UnitPercScreen> screen = Open();
        ASSERT_EQ(screen->GetSelectedUnit(), 0);
        EditUnit(*client->units[0]->stats, { c.skill0Change, c.skill1Change }, c.removed, c.added);
        screen->Refresh();
        screen->ShowChangeQuery();
        EXPECT_EQ(QueryText(), Text("Screen.Perc.ChangeUnitQuery") + c.parts) << c.what;
    }
}

TEST_F(UnitPercStage, AnotherFaceWithUnsavedChangesAsksFirst)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    client->units[0]->stats->skills[2] = 2;
    screen->Refresh();
    Click(screen, "face2");
    ASSERT_TRUE(PopupOnTop());
    EXPECT_EQ(UnitPercScreen::pendingUnit, 1);
    EXPECT_EQ(QueryText(), Text("Screen.Perc.ChangeUnitQuery") + Text("Screen.Perc.skillscore") + " x 2");

    // No keeps the unit and its changes.
    ASSERT_NO_FATAL_FAILURE(Answer(false));
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_TRUE(screen->HasUnsavedChanges());
    EXPECT_EQ(client->units[0]->stats->skills[2], 2);
    EXPECT_FALSE(SwitchSoundPlayed());

    // Yes goes on to the other unit with the switch sound.
    Click(screen, "face2");
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    EXPECT_EQ(screen->GetSelectedUnit(), 1);
    EXPECT_TRUE(SwitchSoundPlayed());
    EXPECT_FALSE(screen->HasUnsavedChanges());
    EXPECT_TRUE(OnStack(screen));
}

TEST_F(UnitPercStage, OkClosesAtOnceWithoutChangesAndAfterYesWithThem)
{
    IntrusivePtr<UnitPercScreen> plain = Open();
    plain->GetComponent("okbutton")->SetVisible(true);
    Click(plain, "okbutton");
    EXPECT_FALSE(PopupOnTop());
    EXPECT_TRUE(RunUntilGone(plain));

    IntrusivePtr<UnitPercScreen> screen = Open();
    client->units[0]->stats->skills[3] = 1;
    screen->Refresh();
    ASSERT_TRUE(screen->GetComponent("okbutton")->IsOwnVisible());
    UnitPercScreen::pendingUnit = 2;
    Click(screen, "okbutton");
    ASSERT_TRUE(PopupOnTop());
    EXPECT_EQ(UnitPercScreen::pendingUnit, -1);
    ASSERT_NO_FATAL_FAILURE(Answer(false));
    EXPECT_TRUE(OnStack(screen));
    EXPECT_FALSE(screen->IsClosing());

    Click(screen, "okbutton");
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    EXPECT_TRUE(SwitchSoundPlayed());
    EXPECT_TRUE(RunUntilGone(screen));
}

TEST_F(UnitPercStage, CloseRevertsTheChangesFirstAndClosesOnTheSecondClick)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    const std::array<int16_t, kSkillCount> saved = client->units[0]->stats->skills;
    client->units[0]->stats->skills[4] = 3;
    client->units[0]->stats->RemovePerk(kSapper);
    screen->Refresh();
    EXPECT_EQ(screen->GetComponent("closebutton")->GetCaption(), Text("cancel"));

    Click(screen, "closebutton");
    EXPECT_TRUE(IsSoundPlaying(UnitPercScreen::kDiscardSound));
    StopSound(UnitPercScreen::kDiscardSound);
    EXPECT_EQ(client->units[0]->stats->skills, saved);
    EXPECT_TRUE(client->units[0]->stats->HasPerk(kSapper));
    EXPECT_FALSE(screen->HasUnsavedChanges());
    EXPECT_FALSE(PopupOnTop());
    EXPECT_FALSE(screen->IsClosing());
    EXPECT_EQ(screen->GetComponent("closebutton")->GetCaption(), Text("close"));
    EXPECT_FALSE(screen->GetComponent("okbutton")->IsOwnVisible());

    // Nothing to revert: no sound.
    screen->DiscardChanges();
    EXPECT_FALSE(IsSoundPlaying(UnitPercScreen::kDiscardSound));
    Click(screen, "closebutton");
    EXPECT_TRUE(RunUntilGone(screen));
}

TEST_F(UnitPercStage, ABattleStartRevertsAndClosesWithoutSending)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    const std::array<int16_t, kSkillCount> saved = client->units[1]->stats->skills;
    Click(screen, "face2");
    client->units[1]->stats->skills[0] = 0;
    screen->Refresh();
    client->AbortActivities(0);
    EXPECT_TRUE(IsSoundPlaying(UnitPercScreen::kDiscardSound));
    EXPECT_EQ(client->units[1]->stats->skills, saved);
    EXPECT_FALSE(OnStack(screen));
    ExpectNothingMoreSent();
}

TEST_F(UnitPercStage, TheForeignTitleStartsWithTheEscapedNick)
{
    PlayerInfoData data = ForeignTeam("Mal#{icon}lory", 9);
    client->ownPlayer->flags |= Player::kFlagTopModerator;
    IntrusivePtr<UnitPercScreen> screen = Open(&data);
    EXPECT_TRUE(screen->IsForeignTeam());
    EXPECT_TRUE(screen->IsModerator());
    const std::string title = screen->GetComponent("title")->GetCaption();
    EXPECT_EQ(title, EscapeMarkup("Mal#{icon}lory") + ":   " + FormatText(Text("Screen.Perc.TitleUnit"), { 9 }));
    EXPECT_NE(EscapeMarkup("Mal#{icon}lory"), "Mal#{icon}lory");
    EXPECT_EQ(screen->GetPlayer(), data.player);
    EXPECT_EQ(screen->GetUnit(0), data.units[0]);
    EXPECT_FALSE(screen->GetContainer(0));
    EXPECT_EQ(screen->GetComponent("face1")->GetHint(), "Foreign0");
    // Unit 0 has the level 9 points still to spend, the others too: the first is shown.
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
}

TEST_F(UnitPercStage, OwnUpdatesLeaveAForeignTeamAsItIs)
{
    PlayerInfoData data = ForeignTeam("Mallory", kLevel);
    IntrusivePtr<UnitPercScreen> screen = Open(&data);
    data.units[0]->stats->skills[0] = 0;
    screen->Refresh();
    const std::array<int16_t, kSkillCount> saved = screen->GetSavedManager()->skills;

    EXPECT_TRUE(Deliver(110, ServerUnit(0, "Renamed")));
    Player player;
    player.level = kLevel;
    EXPECT_TRUE(Deliver(105, Concat({ { 1 | 4 }, PlayerWire(player), ServerUnit(0, "Renamed") })));

    EXPECT_EQ(screen->GetPlayer(), data.player);
    EXPECT_EQ(screen->GetUnit(0), data.units[0]);
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_EQ(screen->GetSavedManager()->skills, saved);
    EXPECT_TRUE(screen->HasUnsavedChanges());
    EXPECT_FALSE(SwitchSoundPlayed());
    screen->ReloadTeam();
    EXPECT_EQ(screen->GetUnit(0), data.units[0]);
}

TEST_F(UnitPercStage, TheServersDataOfTheShownUnitSelectsItAnewWithTheSound)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    client->units[0]->stats->skills[0] = 0;
    screen->Refresh();
    ASSERT_TRUE(screen->HasUnsavedChanges());

    // Another unit's data changes nothing on the screen.
    EXPECT_TRUE(Deliver(110, ServerUnit(1, "Second")));
    EXPECT_TRUE(screen->HasUnsavedChanges());
    EXPECT_FALSE(SwitchSoundPlayed());

    EXPECT_TRUE(Deliver(110, ServerUnit(0, "Confirmed")));
    EXPECT_TRUE(SwitchSoundPlayed());
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_EQ(screen->GetUnit(0), client->units[0]);
    EXPECT_EQ(screen->GetUnit(0)->name, "Confirmed");
    EXPECT_EQ(screen->GetSavedManager()->skills, client->units[0]->stats->skills);
    EXPECT_FALSE(screen->HasUnsavedChanges());
    EXPECT_EQ(screen->GetComponent("closebutton")->GetCaption(), Text("close"));
}

TEST_F(UnitPercStage, AnOwnPlayerUpdateKeepsTheShownUnitAndItsUnsavedChanges)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    Click(screen, "face3");
    ASSERT_TRUE(SwitchSoundPlayed());
    client->units[2]->stats->skills[0] = 0;
    screen->Refresh();

    // The player's record alone: the unit's record and its saved copy stay.
    Player player;
    player.level = kLevel;
    EXPECT_TRUE(Deliver(105, Concat({ { 1 }, PlayerWire(player) })));
    EXPECT_EQ(screen->GetSelectedUnit(), 2);
    EXPECT_FALSE(SwitchSoundPlayed());
    EXPECT_TRUE(screen->HasUnsavedChanges());
    EXPECT_TRUE(screen->GetComponent("okbutton")->IsOwnVisible());

    // The unit's new record replaces the edited one.
    EXPECT_TRUE(Deliver(105, Concat({ { 64 }, ServerUnit(2, "Third") })));
    EXPECT_EQ(screen->GetSelectedUnit(), 2);
    EXPECT_EQ(screen->GetUnit(2)->name, "Third");
    EXPECT_FALSE(screen->HasUnsavedChanges());
    EXPECT_FALSE(SwitchSoundPlayed());
}

TEST_F(UnitPercStage, TheHintShowsOncePerConfiguration)
{
    UserConfig::Instance()->settings.descriptionShown[3] = false;
    IntrusivePtr<UnitPercScreen> screen = Open();
    auto* hint = dynamic_cast<HintScreen*>(ScreenManager::Instance()->Top().Get());
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->GetText(), Text("hintpopup.stats"));
    EXPECT_TRUE(UserConfig::Instance()->settings.descriptionShown[3]);
    ScreenManager::Instance()->RemoveAll();

    IntrusivePtr<UnitPercScreen> again = Open();
    EXPECT_EQ(ScreenManager::Instance()->Top(), again);
}

TEST_F(UnitPercStage, ClosingTellsTheLobbyToShowTheNewPoints)
{
    auto location = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(location, 0, true);
    IntrusivePtr<UnitPercScreen> screen = Open();
    const int32_t before = location->playerInfoUpdates;
    Click(screen, "closebutton");
    ASSERT_TRUE(RunUntilGone(screen));
    screen = nullptr;
    Frame();
    EXPECT_EQ(location->playerInfoUpdates, before + 1);
}

TEST_F(UnitPercStage, AMissingUnitIsNotShown)
{
    client->units[0] = nullptr;
    IntrusivePtr<UnitPercScreen> screen = Open();
    // With every point spent the choice falls on the first unit, which is missing: none is shown.
    EXPECT_EQ(screen->GetSelectedUnit(), UnitPercScreen::kChooseUnit);
    EXPECT_TRUE(capture->Contains("UnitPercScreen: no unit 0 to show"));
    EXPECT_FALSE(screen->GetFaceNode(0));
    EXPECT_FALSE(screen->HasUnsavedChanges());
    Click(screen, "closebutton");
    EXPECT_TRUE(screen->IsClosing());

    IntrusivePtr<UnitPercScreen> other = Open();
    EXPECT_FALSE(other->SelectUnit(3));
    EXPECT_TRUE(other->SelectUnit(1));
    EXPECT_FALSE(other->SelectUnit(0));
    EXPECT_EQ(other->GetSelectedUnit(), 1);
}

}
