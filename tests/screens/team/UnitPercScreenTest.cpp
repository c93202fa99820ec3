/*
 * Drives the screen on which a player spends the skill and perk points of three units, and checks
 * what it shows, plays, stores and sends. UnitPercStage prepares the player, the units and a
 * scripted peer; UnitPercPointsStage adds helpers for skills and allowances, and
 * UnitPercPerksStage adds those for the perk grid. A typical case resets the team, opens the
 * screen, edits a unit by clicks or directly, refreshes, and compares the result with the saved
 * copy the screen took at selection. Direct edits go past the screen's own checks, so they stay
 * invisible to it until Refresh runs.
 */
#include "battle/view/HintScreen.h"
#include "client/ChatSender.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/LobbyRequests.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "gui/TextMarkup.h"
#include "rules/GameRules.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/PercAddScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "support/DataItems.h"
#include "support/DrawnBox.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/SceneChildren.h"
#include "support/SoundCheck.h"
#include "support/SourceTree.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace unit_perc_screen_test {

constexpr int64_t kOwnId = 800;
// One id per team slot, in slot order: slot 0 is 8001, which the screen shows as "face1" and the
// drop command calls unit 1. The units, their containers and the server records built here all
// take their ids from this array, so that they match each other.
constexpr std::array<int64_t, 3> kUnitIds = { 8001, 8002, 8003 };
constexpr int16_t kLevel = 5;
// Perks of the data tree: the first sharpshooter grade, the sapper, the eye implant.
constexpr int16_t kSharpshooter = 1;
// A higher rank is a perk of its own with its own id. A unit of rank 2 holds both 1 and 2, and the
// perk grid folds them into one cell.
constexpr int16_t kSharpshooter2 = 2;
constexpr int16_t kSapper = 20;
constexpr int16_t kEyeImplant = 10;

// A unit that has spent its points: the level's skill points on the first two skills and the level's perks.
IntrusivePtr<Unit> MakeSpentUnit(int64_t owner, int64_t id, const std::string& name)
{
    auto unit = MakeCounted<Unit>(owner, id);
    unit->name = name;
    unit->face.FixDefaults(true);
    // Level 5 gives 16 skill points, so both skills start at 8. The second skill takes the
    // remainder rather than another half, which keeps the unit fully spent even if the total were
    // odd.
    const int16_t skills = GameRules::Instance()->TotalSkillPoints(kLevel);
    unit->stats->skills[0] = static_cast<int16_t>(skills / 2);
    unit->stats->skills[1] = static_cast<int16_t>(skills - skills / 2);
    // Two perks use up the two perk points of level 5. SetUp asserts that total, because nearly
    // every case starts from a unit with nothing left to spend.
    unit->stats->AddPerk(kSharpshooter);
    unit->stats->AddPerk(kSapper);
    return unit;
}

// Moves the first two skills by the changes, then removes and adds the perks.
void EditUnit(StatManager& stats, std::array<int16_t, 2> skillChanges, const std::vector<int16_t>& removed,
    const std::vector<int16_t>& added)
{
    // The sums are written without a range check, so a case can also build states the buttons
    // would refuse, such as an overspent unit. The changes are relative: with 8 points, a change
    // of -3 leaves 5.
    for (size_t skill = 0; skill < skillChanges.size(); ++skill)
        stats.skills[skill] = static_cast<int16_t>(stats.skills[skill] + skillChanges[skill]);
    // Removing comes before adding, so an exchange of perks goes through the smaller set first.
    // Perk points are not checked here either.
    for (int16_t id : removed)
        stats.RemovePerk(id);
    for (int16_t id : added)
        stats.AddPerk(id);
}

// Another player's profile: units that have spent the points of level 5.
PlayerInfoData ForeignTeam(const std::string& nick, int16_t level)
{
    // The foreign owner's id differs from kOwnId, and the byte check of the unit update expects
    // exactly this number for a foreign team.
    constexpr int64_t kForeignId = 4242;
    PlayerInfoData data;
    data.player = MakeCounted<Player>(0, nick);
    data.player->id = kForeignId;
    data.player->level = level;
    // The units get the points of kLevel whatever level the player is given. With level 9 they
    // therefore still have points to spend, with level 5 they have none.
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
        // A fatal assertion leaves only the function it stands in. The wrapper makes SetUp stop as
        // well, instead of going on with a client that was not started.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        // MakeSpentUnit always adds two perks. If the level gave another number, "every point
        // spent" would no longer hold and the later cases would fail for misleading reasons, so
        // the assumption is checked here first.
        ASSERT_EQ(GameRules::Instance()->TotalPerkPoints(kLevel), 2) << "the data tree's level table changed";
        Player& own = *client->ownPlayer;
        own.id = kOwnId;
        own.SetNick("Hero");
        own.level = kLevel;
        // The assignment drops every other flag, so the player begins as no moderator. Cases that
        // need the right add it themselves.
        own.flags = Player::kFlagMale;
        own.unitIds = kUnitIds;
        own.counters[Player::kCounterExperience] = 6000;
        // All one-time descriptions count as seen, so no hint screen lies over the perk screen
        // when it opens. Many cases look at the top of the stack and would find the hint there
        // instead of the popup they expect.
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        ResetTeam();
        // The cases ask whether a sound is playing some time after the click that started it, and
        // then stop it by hand. Without that stop, a later check could not tell a new start from
        // the old one.
        KeepPlayingOnceStarted(UnitPercScreen::kSwitchSound);
        KeepPlayingOnceStarted(UnitPercScreen::kDiscardSound);
        KeepPlayingOnceStarted(UnitPercScreen::kApplySound);
    }

    void TearDown() override
    {
        StopSound(UnitPercScreen::kSwitchSound);
        StopSound(UnitPercScreen::kDiscardSound);
        StopSound(UnitPercScreen::kApplySound);
        LobbyScreenStage::TearDown();
        // The team is emptied after the base class has torn down its stage, so client must still
        // be valid at this point. No unit or container is left in its slots for whatever uses the
        // client next.
        client->units = {};
        client->unitContainers = {};
    }

    // Every unit with its points spent; no screen open.
    void ResetTeam()
    {
        // The open screens go before the units are replaced, so none of them goes on showing units
        // that the client no longer holds.
        ScreenManager::Instance()->RemoveAll();
        // The pending unit is static and outlives any single screen. -1 stands for no pending
        // switch; without the reset, a choice left over from an earlier case would still be set.
        UnitPercScreen::pendingUnit = -1;
        for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
            // Slots count from 0 and names from 1, so slot 0 holds "Unit1". The face hints are
            // compared with these names.
            client->units[slot] = MakeSpentUnit(kOwnId, kUnitIds[slot], "Unit" + std::to_string(slot + 1));
            client->unitContainers[slot] = MakeCounted<GameContainer>(kUnitIds[slot], 6);
        }
    }

    IntrusivePtr<UnitPercScreen> Open(const PlayerInfoData* data = nullptr)
    {
        // kChooseUnit leaves the choice of the unit to the screen. Null data opens the own team;
        // otherwise the screen works on the units in data, which the caller keeps alive beside the
        // screen.
        auto screen = MakeCounted<UnitPercScreen>(UnitPercScreen::kChooseUnit, data);
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    using LobbyScreenStage::Click;
    // Finds the component by name and passes it to the base class's Click. Declaring this overload
    // hides the inherited ones, which is why the using declaration above is needed for the call
    // inside.
    void Click(const IntrusivePtr<UnitPercScreen>& screen, const std::string& name)
    {
        Click(screen->GetComponent(name));
    }

    // Answers the change query on top and lets it leave the stack, which runs its callback.
    void Answer(bool yes)
    {
        // Needs a popup on top of the stack. Its failure is fatal only within this function, so
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
        ASSERT_TRUE(popup);
        // The stack may drop its reference while the frames run. This one keeps the popup alive,
        // so that OnStack can still be asked about it after it has left.
        IntrusivePtr<Screen> held(popup);
        Click(yes ? popup->GetYesButton() : popup->GetNoButton());
        // The popup leaves over several frames, not at the click. The limit of 30 turns a popup
        // that never goes into a failed check instead of an endless loop.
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

    // Returns the message of the popup on top, or "?" when there is no popup or no message
    // component. A missing popup then shows up as a readable mismatch rather than a null access.
    static std::string QueryText()
    {
        auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
        IntrusivePtr<GUIComponent> text = popup ? popup->GetComponent("messagetext") : nullptr;
        return text ? text->GetCaption() : "?";
    }

    static bool PopupOnTop() { return dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()) != nullptr; }

    // Tells whether the switch sound was started since the last call. Asking also stops the sound,
    // so each call uses up one start: a second call without a new switch gives false.
    static bool SwitchSoundPlayed()
    {
        const bool playing = IsSoundPlaying(UnitPercScreen::kSwitchSound);
        StopSound(UnitPercScreen::kSwitchSound);
        return playing;
    }

    // Sends one message from the scripted peer to the client and hands on the result of the
    // delivery, which the cases expect to be true.
    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    // The server's record of an own unit, as message 110 or an own player update brings it.
    Bytes ServerUnit(size_t slot, const std::string& name)
    {
        // The record is built from a fresh unit with 8 and 8 points and the two perks, not from
        // the client's copy. Edits made on the client's unit are therefore absent from it, and a
        // case can see whether they were replaced.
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
        // The screen works on the client's own unit objects, not on copies. The later cases depend
        // on this: they change client->units directly and expect Refresh to notice.
        EXPECT_EQ(screen->GetUnit(i), client->units[static_cast<size_t>(i)]);
        EXPECT_EQ(screen->GetContainer(i), client->unitContainers[static_cast<size_t>(i)]);
    }
    EXPECT_FALSE(screen->GetComponent("okbutton")->IsOwnVisible());
    EXPECT_EQ(screen->GetComponent("closebutton")->GetCaption(), Text("close"));
}

TEST_F(UnitPercStage, OpeningChoosesTheFirstUnitWithPointsToSpend)
{
    // Each change starts from 8 and 8 of 16 points. With -3 the second unit has 13 spent and 3
    // free; with +2 it has 18 spent, and overspending also counts as a reason to be chosen.
    // Without the sapper the third unit has one perk point free. If no unit qualifies, the choice
    // falls on unit 0.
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
        // The selector has the position of the shown face, moved only in depth by kSelectorDepth,
        // so it follows the face in x and y.
        EXPECT_EQ(screen->GetComponent("unitselector")->GetPosition(),
            face->GetPosition() - Vector3(0, 0, UnitPercScreen::kSelectorDepth))
            << c.what;
        // The saved copy is taken from the unit as it is at selection. Points that are free or
        // overspent by then do not count as unsaved changes.
        EXPECT_EQ(screen->GetSavedManager()->skills, screen->GetUnit(c.shown)->stats->skills) << c.what;
        EXPECT_FALSE(screen->HasUnsavedChanges()) << c.what;
    }
}

TEST_F(UnitPercStage, FacesSwitchUnitsWithASoundButTheShownFaceDoesNothing)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    // Unit 0 is already shown. The click must neither play a sound nor ask, and the request behind
    // it reports false for a unit that is already selected.
    Click(screen, "face1");
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_FALSE(SwitchSoundPlayed());
    EXPECT_FALSE(PopupOnTop());
    EXPECT_FALSE(screen->RequestSelectUnit(0));

    Click(screen, "face3");
    EXPECT_EQ(screen->GetSelectedUnit(), 2);
    EXPECT_TRUE(SwitchSoundPlayed());
    EXPECT_EQ(screen->GetSavedManager()->skills, client->units[2]->stats->skills);
    // From the last slot the next button wraps around: 2 is followed by 0.
    Click(screen, "nextunitbutton");
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_TRUE(SwitchSoundPlayed());
}

TEST_F(UnitPercStage, UnsavedChangesCountSkillsAndPerksAgainstTheSavedCopy)
{
    // In the last case one perk goes and another comes, so the number of perks stays at two.
    // Comparing counts alone would miss it; the comparison has to look at which perks are held.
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
        // Copies the saved points and perks back into the same object, so the next case starts
        // from an unchanged unit while the screen stays open. The reference remains valid because
        // the unit itself is not replaced.
        stats.Assign(*screen->GetSavedManager());
    }
}

TEST_F(UnitPercStage, TheChangeQueryNamesTheNonZeroCountersInOrder)
{
    const std::string skills = Text("Screen.Perc.skillscore");
    const std::string perks = Text("Screen.Perc.perkscore");
    const std::string backSkills = Text("Screen.Perc.backskillscore");
    const std::string backPerks = Text("Screen.Perc.backperkscore");
    // The parts come in a fixed order: skill points added, perks added, skill points removed,
    // perks removed, and a part with the count 0 is left out. Changes of +3 and -1 are named
    // apart, not netted to +2. An implant that is added is not counted, but one that is removed
    // is, so sapper and implant give "x 2".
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
        // The implant has to be there before the screen opens, so that it belongs to the saved
        // copy. Added later, its removal would leave no difference to count.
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
    // While the question is open, the unit to go to waits in pendingUnit and the selection has not
    // moved yet. Face 2 is slot 1.
    EXPECT_EQ(UnitPercScreen::pendingUnit, 1);
    EXPECT_EQ(QueryText(), Text("Screen.Perc.ChangeUnitQuery") + Text("Screen.Perc.skillscore") + " x 2");

    // No keeps the unit and its changes.
    ASSERT_NO_FATAL_FAILURE(Answer(false));
    // After No the edit must survive in the unit itself as well, not only in the screen's flag, so
    // both are checked together with the missing switch sound.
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
    // Without changes the screen hides this button. It is made visible by hand so that the click
    // reaches the handler and shows that it closes without a question.
    plain->GetComponent("okbutton")->SetVisible(true);
    Click(plain, "okbutton");
    EXPECT_FALSE(PopupOnTop());
    EXPECT_TRUE(RunUntilGone(plain));

    IntrusivePtr<UnitPercScreen> screen = Open();
    client->units[0]->stats->skills[3] = 1;
    screen->Refresh();
    ASSERT_TRUE(screen->GetComponent("okbutton")->IsOwnVisible());
    // A leftover switch target is planted on purpose. Pressing OK has to clear it, because a
    // target that stayed would let Yes go on to unit 2 instead of closing the screen.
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
    // Copies the array by value before the edits. A reference would follow the edits and make the
    // later comparison true in every case.
    const std::array<int16_t, kSkillCount> saved = client->units[0]->stats->skills;
    client->units[0]->stats->skills[4] = 3;
    client->units[0]->stats->RemovePerk(kSapper);
    screen->Refresh();
    EXPECT_EQ(screen->GetComponent("closebutton")->GetCaption(), Text("cancel"));

    Click(screen, "closebutton");
    EXPECT_TRUE(IsSoundPlaying(UnitPercScreen::kDiscardSound));
    // Stopping the sound here lets the check further down tell that the second discard, which has
    // nothing to revert, starts none.
    StopSound(UnitPercScreen::kDiscardSound);
    EXPECT_EQ(client->units[0]->stats->skills, saved);
    EXPECT_TRUE(client->units[0]->stats->HasPerk(kSapper));
    EXPECT_FALSE(screen->HasUnsavedChanges());
    EXPECT_FALSE(PopupOnTop());
    // The first click only reverts. The screen stays open and the button's caption returns from
    // "cancel" to "close", which tells the player what the next click will do.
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
    // No frame runs between this call and the checks below, so the revert and the removal from the
    // stack must both happen within the call. The edited unit is unit 1, which shows that the
    // selected unit is reverted and not just the first.
    client->AbortActivities(0);
    EXPECT_TRUE(IsSoundPlaying(UnitPercScreen::kDiscardSound));
    EXPECT_EQ(client->units[1]->stats->skills, saved);
    EXPECT_FALSE(OnStack(screen));
    ExpectNothingMoreSent();
}

TEST_F(UnitPercStage, TheForeignTitleStartsWithTheEscapedNick)
{
    // The nick contains the opening of a markup tag. Put into the title as it is, it would be read
    // as markup, so the screen has to escape it.
    PlayerInfoData data = ForeignTeam("Mal#{icon}lory", 9);
    client->ownPlayer->flags |= Player::kFlagTopModerator;
    IntrusivePtr<UnitPercScreen> screen = Open(&data);
    EXPECT_TRUE(screen->IsForeignTeam());
    EXPECT_TRUE(screen->IsModerator());
    const std::string title = screen->GetComponent("title")->GetCaption();
    EXPECT_EQ(title, EscapeMarkup("Mal#{icon}lory") + ":   " + FormatText(Text("Screen.Perc.TitleUnit"), { 9 }));
    // Guards the check above: if escaping left this nick unchanged, an unescaped title would pass
    // too.
    EXPECT_NE(EscapeMarkup("Mal#{icon}lory"), "Mal#{icon}lory");
    EXPECT_EQ(screen->GetPlayer(), data.player);
    EXPECT_EQ(screen->GetUnit(0), data.units[0]);
    // A foreign profile carries units but no containers, so the getter gives null for each slot of
    // a foreign team and callers have to allow for it.
    EXPECT_FALSE(screen->GetContainer(0));
    EXPECT_EQ(screen->GetComponent("face1")->GetHint(), "Foreign0");
    // Unit 0 has the level 9 points still to spend, the others too: the first is shown.
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
}

TEST_F(UnitPercStage, OwnUpdatesLeaveAForeignTeamAsItIs)
{
    PlayerInfoData data = ForeignTeam("Mallory", kLevel);
    IntrusivePtr<UnitPercScreen> screen = Open(&data);
    // The unit is edited first so that a reload would show: replacing the unit or taking a new
    // saved copy would change what the checks below compare.
    data.units[0]->stats->skills[0] = 0;
    screen->Refresh();
    const std::array<int16_t, kSkillCount> saved = screen->GetSavedManager()->skills;

    EXPECT_TRUE(Deliver(110, ServerUnit(0, "Renamed")));
    Player player;
    player.level = kLevel;
    // The leading byte tells which records follow: 1 is the player's and 4 the first unit's, so 1
    // | 4 = 5 announces both, in that order. Another case uses 64 for the third unit's record.
    EXPECT_TRUE(Deliver(105, Concat({ { 1 | 4 }, PlayerWire(player), ServerUnit(0, "Renamed") })));

    EXPECT_EQ(screen->GetPlayer(), data.player);
    EXPECT_EQ(screen->GetUnit(0), data.units[0]);
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_EQ(screen->GetSavedManager()->skills, saved);
    EXPECT_TRUE(screen->HasUnsavedChanges());
    EXPECT_FALSE(SwitchSoundPlayed());
    // Even an explicit reload leaves a foreign team alone, since its units come from the profile
    // and not from the client.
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

    // Message 110 for the shown unit replaces the client's object, so the screen must take the new
    // one, select it again and renew the saved copy. The edit to 0 melee points is gone, because
    // the record brings 8 again.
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
    // Besides checking the switch, this uses up its sound. Otherwise the silent updates below
    // would seem to have played it.
    ASSERT_TRUE(SwitchSoundPlayed());
    client->units[2]->stats->skills[0] = 0;
    screen->Refresh();

    // The player's record alone: the unit's record and its saved copy stay.
    Player player;
    player.level = kLevel;
    // Only the player's record is in this message. The unit keeps its edit, the saved copy stays
    // as it was, and the changes still count as unsaved.
    EXPECT_TRUE(Deliver(105, Concat({ { 1 }, PlayerWire(player) })));
    EXPECT_EQ(screen->GetSelectedUnit(), 2);
    EXPECT_FALSE(SwitchSoundPlayed());
    EXPECT_TRUE(screen->HasUnsavedChanges());
    EXPECT_TRUE(screen->GetComponent("okbutton")->IsOwnVisible());

    // The unit's new record replaces the edited one.
    EXPECT_TRUE(Deliver(105, Concat({ { 64 }, ServerUnit(2, "Third") })));
    EXPECT_EQ(screen->GetSelectedUnit(), 2);
    EXPECT_EQ(screen->GetUnit(2)->name, "Third");
    // The record from a 105 message becomes both the shown unit and the saved copy, as with
    // message 110, but without the switch sound.
    EXPECT_FALSE(screen->HasUnsavedChanges());
    EXPECT_FALSE(SwitchSoundPlayed());
}

TEST_F(UnitPercStage, TheHintShowsOncePerConfiguration)
{
    // Entry 3 belongs to this screen's hint. The screen sets it when it shows the hint, so the
    // second opening finds it set and stays on top of the stack itself.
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
    // The lobby screen has to lie on the stack below the perk screen, because it is the one whose
    // update counter is read after closing.
    ScreenManager::Instance()->Push(location, 0, true);
    IntrusivePtr<UnitPercScreen> screen = Open();
    const int32_t before = location->playerInfoUpdates;
    Click(screen, "closebutton");
    ASSERT_TRUE(RunUntilGone(screen));
    screen = nullptr;
    Frame();
    // The count is compared exactly, so a second update caused by the same closing would fail too.
    // The test gives up its own reference before the last frame so that it does not hold on to the
    // closed screen.
    EXPECT_EQ(location->playerInfoUpdates, before + 1);
}

TEST_F(UnitPercStage, AMissingUnitIsNotShown)
{
    client->units[0] = nullptr;
    IntrusivePtr<UnitPercScreen> screen = Open();
    // With every point spent the choice falls on the first unit, which is missing: none is shown.
    EXPECT_EQ(screen->GetSelectedUnit(), UnitPercScreen::kChooseUnit);
    // The fallback to slot 0 meets a null unit. The screen logs this and keeps kChooseUnit as its
    // selection, and it must still cope with Refresh-like questions and with closing while no unit
    // is shown.
    EXPECT_TRUE(capture->Contains("UnitPercScreen: no unit 0 to show"));
    EXPECT_FALSE(screen->GetFaceNode(0));
    EXPECT_FALSE(screen->HasUnsavedChanges());
    Click(screen, "closebutton");
    EXPECT_TRUE(screen->IsClosing());

    IntrusivePtr<UnitPercScreen> other = Open();
    // Slots run from 0 to 2, so 3 is refused. The refused slot 0 afterwards leaves unit 1
    // selected: a failed selection does not disturb the one before.
    EXPECT_FALSE(other->SelectUnit(3));
    EXPECT_TRUE(other->SelectUnit(1));
    EXPECT_FALSE(other->SelectUnit(0));
    EXPECT_EQ(other->GetSelectedUnit(), 1);
}

// The skill indexes the cases use.
constexpr int32_t kMelee = 0;
constexpr int32_t kPistol = 1;
constexpr int32_t kShotgun = 2;
constexpr int32_t kSubmachineGun = 3;
constexpr int32_t kHeavyGun = 8;
constexpr int32_t kTrap = 10;
constexpr int32_t kMedikit = 11;
// Perks of the data tree that need skill points: the strongman, and the two ranks of the gunslinger.
constexpr int16_t kStrongman = 30;
constexpr int16_t kGunslinger = 40;
constexpr int16_t kGunslinger2 = 41;
constexpr int16_t kSharpshooter3 = 3;
// These prefixes colour the text that follows. Values above the saved ones and new perks are shown
// in green, values below the saved ones in red, and unchanged values carry no prefix.
constexpr const char* kGreen = "#{!0xFF22FF22}";
constexpr const char* kRed = "#{!0xFFFF2200}";

// The stat and skill rows, their buttons and the allowances of the player.
class UnitPercPointsStage : public UnitPercStage {
protected:
    // Each skill row has buttons with the same two names, so the search has to start at the row
    // and not at the screen.
    static IntrusivePtr<GUIComponent> Button(const IntrusivePtr<UnitPercScreen>& screen, int32_t skill, bool plus)
    {
        return screen->GetSkillRow(skill)->FindChild(plus ? "incbtn" : "decbtn", false);
    }

    static std::string CaptionOf(const IntrusivePtr<UnitPercScreen>& screen, const char* name)
    {
        return screen->GetComponent(name)->GetCaption();
    }

    // Writes the allowance straight into the player's abilities. The screen reads it on opening or
    // at a refresh, so a call while it is open needs a Refresh afterwards.
    static void SetAllowance(Player& player, int32_t ability, int16_t amount)
    {
        player.abilities->values[ability] = amount;
    }

    // Adds the flag and keeps the others. The right belongs to the own player, even when another
    // player's units are shown.
    void OwnPlayerIsModerator() { client->ownPlayer->flags |= Player::kFlagTopModerator; }

    // The types the peer has received so far, once the client's connection is gone.
    std::vector<uint16_t> TypesAfterClose()
    {
        // Returns the types only after the connection has closed, when no further message can
        // arrive and the list is complete. The client must have been disconnected before, or the
        // wait fails.
        EXPECT_TRUE(peer.WaitForClientClose());
        std::vector<uint16_t> types;
        for (const IntrusivePtr<DataGram>& message : peer.GetMessages())
            types.push_back(message->type);
        return types;
    }

    static std::string RemovalHint(const std::string& list)
    {
        return Text("Screen.Perc.cannotremoveskill") + Text("Screen.Perc.shouldremove") + list;
    }

    // The rank is written only above 1: rank 2 ends in " x 2", while a perk of rank 1 has just its
    // name.
    static std::string PerkLine(const char* titleKey, int32_t rank)
    {
        return "\n   " + Text("Stat.feature") + " " + Text(titleKey) + (rank > 1 ? " x " + std::to_string(rank) : "");
    }

    // Message 110 as the server expects it: the unit, the owner, the 12 skills, the perk ids in ascending order.
    static Bytes UnitUpdate(int8_t unit, int64_t playerId, const std::array<int16_t, 12>& skills,
        const std::vector<uint16_t>& perks)
    {
        // The integer types of the parameters choose how each field is written, so they belong to
        // the format. The ids go out in the order given and are not sorted here; the caller has to
        // pass them in ascending order.
        Wire wire;
        wire << unit << playerId;
        for (int16_t points : skills)
            wire << points;
        wire << static_cast<uint16_t>(perks.size());
        for (uint16_t id : perks)
            wire << id;
        return wire.Get();
    }
};

TEST_F(UnitPercPointsStage, TheStatRowsShowTheNonZeroStatsOneUnderTheOther)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    const StatBonus& saved = screen->GetSavedBonus();
    ASSERT_GT(saved.stats[0], 0.0f) << "the level's carrying weight";
    ASSERT_GT(saved.stats[2], 0.0f) << "the level's health";
    ASSERT_FLOAT_EQ(saved.stats[8], 0.05f) << "the sharpshooter's accuracy";
    // Works on a copy, so the saved bonus stays as the measure for the colours while the shown
    // values change.
    StatBonus bonus = saved;
    // The place counts visible rows only: stat 3 is zero and takes none, so stat 8 follows stat 2
    // at place 3, at y = 25 + 20.5 * 3 = 86.5. The colour comes from the unrounded value: 0.004 is
    // below the saved 0.05 and therefore red, though it reads "+0%". Rounding gives 4 for 3.5, -3
    // for -2.6 and 13% for 0.125.
    const struct {
        const char* what;
        int32_t stat;
        float value;
        std::string caption;
        int32_t place;
    } cases[] = {
        { "as saved: plain", 0, saved.stats[0], std::to_string(RoundStatValue(saved.stats[0])), 0 },
        { "higher: green, rounded", 1, 3.5f, kGreen + std::string("4"), 1 },
        { "a negative integer", 2, -2.6f, kRed + std::string("-3"), 2 },
        { "zero: no row", 3, 0.0f, "", -1 },
        { "a percent that rounds to 0 keeps its plus", 8, 0.004f, kRed + std::string("+0%"), 3 },
        { "a negative percent", 9, -0.123f, kRed + std::string("-12%"), 4 },
        { "a half percent rounds up", 17, 0.125f, kGreen + std::string("+13%"), 5 },
    };
    for (const auto& c : cases)
        bonus.stats[static_cast<size_t>(c.stat)] = c.value;
    screen->ShowStatRows(bonus);
    for (const auto& c : cases) {
        const IntrusivePtr<GUIComponent>& row = screen->GetStatRow(c.stat);
        EXPECT_EQ(row->IsOwnVisible(), c.place >= 0) << c.what;
        if (c.place < 0)
            continue;
        EXPECT_EQ(row->GetCaption(), c.caption) << c.what;
        EXPECT_EQ(row->GetPosition(), Vector3(70, 25 + 20.5f * static_cast<float>(c.place), -2)) << c.what;
    }
    // These stats were not touched and are zero in the saved bonus, so their rows must be hidden.
    // Together with the table this covers every stat index from 0 to 17.
    for (int32_t stat : { 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16 })
        EXPECT_FALSE(screen->GetStatRow(stat)->IsOwnVisible()) << stat;
    // The label on the left names the stat.
    IntrusivePtr<GUIComponent> name = screen->GetStatRow(17)->GetChildren().at(0);
    EXPECT_EQ(name->GetCaption(), Text("Stat.resistance_splash") + ":");
}

TEST_F(UnitPercPointsStage, SkillRowsShowTheUnitsSkillsAndAMissingSkillLeavesNoGap)
{
    // A negative value marks a skill the unit does not have, as opposed to 0, which is a skill
    // without points and still gets a row.
    client->units[0]->stats->skills[kShotgun] = -1;
    IntrusivePtr<UnitPercScreen> screen = Open();
    ASSERT_EQ(screen->GetSelectedUnit(), 0);
    const GameRules& rules = *GameRules::Instance();
    // Rows lie 29 apart from y = 27, counted over the skills shown. With the shotgun missing,
    // index 3 moves up to the third row at 27 + 29 * 2 = 85, and index 11 lands at 27 + 29 * 10 =
    // 317.
    const struct {
        int32_t skill;
        bool shown;
        float y;
        const char* caption;
    } cases[] = {
        { kMelee, true, 27, "8" },
        { kPistol, true, 56, "8" },
        { kShotgun, false, 0, "" },
        { kSubmachineGun, true, 85, "0" },
        { kMedikit, true, 27 + 29 * 10, "0" },
    };
    for (const auto& c : cases) {
        const IntrusivePtr<GUIComponent>& row = screen->GetSkillRow(c.skill);
        EXPECT_EQ(row->IsOwnVisible(), c.shown) << c.skill;
        if (!c.shown)
            continue;
        EXPECT_EQ(row->GetPosition(), Vector3(20, c.y, -2)) << c.skill;
        EXPECT_EQ(row->GetCaption(), c.caption) << c.skill;
        EXPECT_EQ(row->GetHint(), rules.BuildSkillText(c.skill, nullptr, true)) << c.skill;
    }
    IntrusivePtr<GUIComponent> melee = screen->GetSkillRow(kMelee);
    // The row's first child is the name and the second the icon. The drawing checks further down
    // use the same order.
    EXPECT_EQ(melee->GetChildren().at(0)->GetCaption(), Text("Stat.skill_melee") + ":");
    EXPECT_EQ(melee->GetChildren().at(1)->GetCaption(), "#{s_melee}");
    EXPECT_EQ(melee->GetChildren().at(1)->GetPosition(), Vector3(-143, 0, -0.1f));
    const IntrusivePtr<GUIComponent> plus = Button(screen, kMelee, true);
    const IntrusivePtr<GUIComponent> minus = Button(screen, kMelee, false);
    EXPECT_EQ(plus->GetCaption(), "#{btn_inc}");
    EXPECT_EQ(plus->GetPosition(), Vector3(45, 0, -0.1f));
    EXPECT_EQ(plus->GetWidth(), 24);
    EXPECT_EQ(minus->GetCaption(), "#{btn_dec}");
    EXPECT_EQ(minus->GetPosition(), Vector3(75, 0, -0.1f));
    EXPECT_EQ(minus->GetHeight(), 25);
    EXPECT_EQ(plus->GetTag(), kMelee);
    // The stats come from the unit too: the sharpshooter's accuracy.
    EXPECT_EQ(screen->GetStatRow(8)->GetCaption(), "+5%");
    EXPECT_EQ(screen->GetStatRow(8)->GetPosition().y, 25 + 20.5f * 2) << "carrying weight and health above";
}

DrawnBox CaptionBox(const GUIComponent& component)
{
    // A component without a drawn caption gives an empty box instead of a null access. The check
    // that a name has a width above 0 then reports it.
    const IntrusivePtr<SceneNode> caption = component.GetCaptionNode();
    return caption ? DrawnBox::Of(*caption) : DrawnBox {};
}

// Each skill's name is drawn between its icon and its value and within its row, in either language: the long
// Russian names too, which would otherwise run over the icons.
TEST_F(UnitPercPointsStage, EverySkillNameLiesBetweenItsIconAndItsValueInEitherLanguage)
{
    constexpr int32_t kEnglish = 0;
    constexpr int32_t kRussian = 12;
    for (const int32_t language : { kEnglish, kRussian }) {
        ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(language));
        ResetTeam();
        IntrusivePtr<UnitPercScreen> screen = Open();
        Frame();
        for (int32_t skill = 0; skill < kSkillCount; ++skill) {
            const std::string skillName = SkillNames[static_cast<size_t>(skill)];
            const std::string what = std::to_string(language) + ": " + skillName;
            const IntrusivePtr<GUIComponent>& row = screen->GetSkillRow(skill);
            ASSERT_TRUE(row->IsVisible()) << what;
            const GUIComponent& name = *row->GetChildren().at(0);
            ASSERT_EQ(name.GetCaption(), Text("Stat.skill_" + skillName) + ":") << what;
            const DrawnBox text = CaptionBox(name);
            const DrawnBox icon = CaptionBox(*row->GetChildren().at(1));
            const DrawnBox value = CaptionBox(*row);
            EXPECT_GT(text.right - text.left, 0) << what;
            EXPECT_GE(text.left, icon.right) << what;
            EXPECT_LE(text.right, value.left) << what;
            const float rowY = row->GetWorldPosition().y;
            // A name may reach half a row step above and below its row's centre. Within that band,
            // names in neighbouring rows cannot run into each other, even if a long one wraps.
            EXPECT_GE(text.top, rowY - UnitPercScreen::kSkillRowStep / 2) << what;
            EXPECT_LE(text.bottom, rowY + UnitPercScreen::kSkillRowStep / 2) << what;
        }
        ScreenManager::Instance()->RemoveAll();
    }
}

// Every stat's name, the longest ones too, is drawn on the stat panel's frame in either language, not cut at the
// window's left edge.
TEST_F(UnitPercPointsStage, EveryStatNameLiesOnThePanelInEitherLanguage)
{
    constexpr int32_t kEnglish = 0;
    constexpr int32_t kRussian = 12;
    StatBonus bonus;
    // A zero stat has no row. With 0.5 everywhere all rows show at once, so the list has its full
    // length and its last row is checked against the frame as well.
    for (float& value : bonus.stats)
        value = 0.5f;
    for (const int32_t language : { kEnglish, kRussian }) {
        ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(language));
        ResetTeam();
        IntrusivePtr<UnitPercScreen> screen = Open();
        screen->ShowStatRows(bonus);
        Frame();
        const DrawnBox frame = DrawnBox::Of(*screen->GetComponent("statframe")->GetNode());
        for (int32_t stat = 0; stat < kStatCount; ++stat) {
            const IntrusivePtr<GUIComponent>& row = screen->GetStatRow(stat);
            ASSERT_TRUE(row->IsVisible()) << stat;
            const DrawnBox name = CaptionBox(*row->GetChildren().at(0));
            const DrawnBox value = CaptionBox(*row);
            EXPECT_TRUE(frame.Holds(name)) << language << ": " << StatNames[static_cast<size_t>(stat)] << " " << name;
            EXPECT_TRUE(frame.Holds(value)) << language << ": " << StatNames[static_cast<size_t>(stat)] << " " << value;
        }
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(UnitPercPointsStage, PlusSpendsTheFreePointsUpToTheSkillCap)
{
    // Four points free; at level 5 melee and pistol reach 10, traps open at level 6.
    client->units[0]->stats->skills[kPistol] = 4;
    IntrusivePtr<UnitPercScreen> screen = Open();
    // The numbers below rest on these two caps, 10 for melee and 0 for traps at level 5, so they
    // are checked before anything is clicked.
    ASSERT_EQ(GameRules::Instance()->GetSkillPercent(kMelee, kLevel), 10);
    ASSERT_EQ(GameRules::Instance()->GetSkillPercent(kTrap, kLevel), 0);
    EXPECT_EQ(CaptionOf(screen, "freeskillvalue"), "4");
    const IntrusivePtr<GUIComponent> meleePlus = Button(screen, kMelee, true);
    EXPECT_TRUE(meleePlus->IsOwnVisible());
    EXPECT_TRUE(meleePlus->IsOwnEnabled());
    EXPECT_EQ(meleePlus->GetHint(), "");
    const IntrusivePtr<GUIComponent> trapPlus = Button(screen, kTrap, true);
    // A skill at its cap keeps a visible but disabled plus with a hint that gives the reason. The
    // button hides only when no free point is left at all.
    EXPECT_TRUE(trapPlus->IsOwnVisible());
    EXPECT_FALSE(trapPlus->IsOwnEnabled());
    EXPECT_EQ(trapPlus->GetHint(), Text("Stat.skilldisablehint"));
    EXPECT_TRUE(trapPlus->GetForceHint());

    // Melee holds 8 and pistols 4 of 16 points, so four are free. Two clicks bring melee to its
    // cap of 10 and leave two; the third click changes nothing, although points remain.
    Click(meleePlus);
    EXPECT_EQ(client->units[0]->stats->skills[kMelee], 9);
    EXPECT_EQ(screen->GetSkillRow(kMelee)->GetCaption(), kGreen + std::string("9"));
    EXPECT_EQ(CaptionOf(screen, "freeskillvalue"), "3");
    EXPECT_TRUE(screen->GetComponent("okbutton")->IsOwnVisible());
    Click(meleePlus);
    EXPECT_EQ(client->units[0]->stats->skills[kMelee], 10);
    EXPECT_TRUE(meleePlus->IsOwnVisible()) << "points are still free";
    EXPECT_FALSE(meleePlus->IsOwnEnabled());
    EXPECT_EQ(meleePlus->GetHint(), Text("Stat.skilldisablehint"));
    Click(meleePlus);
    EXPECT_EQ(client->units[0]->stats->skills[kMelee], 10) << "at the cap";

    // Held down, the plus goes on spending until no point is left; then every plus hides.
    const IntrusivePtr<GUIComponent> pistolPlus = Button(screen, kPistol, true);
    Click(pistolPlus);
    EXPECT_EQ(client->units[0]->stats->skills[kPistol], 5);
    // Presses without moving the pointer, so the press falls where the click before left it, on
    // the pistol plus. One point is free by then, and the held button takes it within the 40
    // frames.
    engine_events::PressButton(1);
    for (int frame = 0; frame < 40; ++frame)
        Frame();
    // Pistols stop at 6, well below the cap of 10. It is the lack of free points that ends the
    // repetition here, not the cap.
    EXPECT_EQ(client->units[0]->stats->skills[kPistol], 6);
    engine_events::ReleaseButton(1);
    Frame();
    EXPECT_EQ(client->units[0]->stats->skills[kPistol], 6);
    EXPECT_EQ(CaptionOf(screen, "freeskillvalue"), "0");
    for (int32_t skill = 0; skill < kSkillCount; ++skill)
        EXPECT_FALSE(Button(screen, skill, true)->IsOwnVisible()) << skill;
}

TEST_F(UnitPercPointsStage, AModeratorsHintsTellWhatThePointsDo)
{
    OwnPlayerIsModerator();
    client->units[0]->stats->skills[kPistol] = 4;
    IntrusivePtr<UnitPercScreen> screen = Open();
    const GameRules& rules = *GameRules::Instance();
    StatBonus bonus;
    // The row's hint is expected to include the bonus the unit has now, while the plus describes
    // the skill without a unit, hence the null bonus there. Pistols start at 4 so that points are
    // free and the plus is in use.
    client->units[0]->stats->ComputeBonus(bonus, kLevel);
    EXPECT_EQ(screen->GetSkillRow(kPistol)->GetHint(), rules.BuildSkillText(kPistol, &bonus, false));
    EXPECT_EQ(Button(screen, kPistol, true)->GetHint(), rules.BuildSkillText(kPistol, nullptr, false));
    // Without this check the two comparisons above could pass even if a moderator got the same
    // text as any other player.
    EXPECT_NE(rules.BuildSkillText(kPistol, &bonus, false), rules.BuildSkillText(kPistol, nullptr, true));
}

TEST_F(UnitPercPointsStage, TakingPointsBackFollowsTheAllowance)
{
    // Each case starts with 8 + 6 = 14 of 16 points and two free. With an allowance of 2, three
    // clicks take only two points: melee 6, four free, allowance 0. A point added since the
    // selection comes back without any allowance, but the next click finds no minus. A moderator
    // takes all three, and the allowance shown stays at 2. A null backValue means that the field
    // is hidden.
    const struct {
        const char* what;
        int16_t backSkill;
        bool moderator;
        bool addFirst;
        int minusClicks;
        int16_t melee;
        bool minusShown;
        bool minusEnabled;
        const char* backValue;
        const char* free;
    } cases[] = {
        { "backskill 0, nothing added: no minus", 0, false, false, 1, 8, false, false, nullptr, "2" },
        { "backskill 0: a point added comes back", 0, false, true, 2, 8, false, false, nullptr, "2" },
        { "backskill 2: two known points and no more", 2, false, false, 3, 6, true, false, "0", "4" },
        { "moderator: as many as there are", 0, true, false, 3, 5, true, true, nullptr, "5" },
        { "moderator: the allowance is not counted down", 2, true, false, 3, 5, true, true, "2", "5" },
    };
    for (const auto& c : cases) {
        ResetTeam();
        // 8 + 6 of the level's 16 points known to the server: two free.
        client->units[0]->stats->skills[kPistol] = 6;
        SetAllowance(*client->ownPlayer, UnitPercScreen::kAbilityBackSkill, c.backSkill);
        client->ownPlayer->flags = c.moderator ? Player::kFlagTopModerator : 0;
        IntrusivePtr<UnitPercScreen> screen = Open();
        if (c.addFirst) {
            Click(Button(screen, kMelee, true));
            ASSERT_EQ(client->units[0]->stats->skills[kMelee], 9) << c.what;
            EXPECT_TRUE(Button(screen, kMelee, false)->IsOwnEnabled()) << c.what;
            EXPECT_EQ(Button(screen, kMelee, false)->GetHint(), Text("Screen.Perc.DelSkill")) << c.what;
        }
        // Some of these clicks aim at a minus that is hidden or disabled by then. They are made on
        // purpose and must leave the points as they are.
        for (int click = 0; click < c.minusClicks; ++click)
            Click(Button(screen, kMelee, false));
        EXPECT_EQ(client->units[0]->stats->skills[kMelee], c.melee) << c.what;
        const IntrusivePtr<GUIComponent> minus = Button(screen, kMelee, false);
        EXPECT_EQ(minus->IsOwnVisible(), c.minusShown) << c.what;
        if (c.minusShown) {
            EXPECT_EQ(minus->IsOwnEnabled(), c.minusEnabled) << c.what;
            EXPECT_EQ(minus->GetHint(),
                c.minusEnabled ? Text("Screen.Perc.DelSkill")
                               : Text("Screen.Perc.cannotremoveskill") + Text("Screen.Perc.needskillback"))
                << c.what;
        }
        const IntrusivePtr<GUIComponent> back = screen->GetComponent("freeskillbackvalue");
        EXPECT_EQ(back->IsOwnVisible(), c.backValue != nullptr) << c.what;
        if (c.backValue) {
            EXPECT_EQ(back->GetCaption(), c.backValue) << c.what;
        }
        EXPECT_EQ(CaptionOf(screen, "freeskillvalue"), c.free) << c.what;
    }
}

TEST_F(UnitPercPointsStage, APerkThatNeedsThePointKeepsItsMinusDisabled)
{
    // The list names what the unit would lose with one point less. For the gunslinger at 8 pistol
    // points that is only the second rank, so the line ends in " x 2" and the first rank is not
    // named.
    const struct {
        const char* what;
        int32_t skill;
        int16_t points;
        std::vector<int16_t> perks;
        std::string list;
    } cases[] = {
        { "the strongman's heavy guns", kHeavyGun, 20, { kStrongman }, PerkLine("perc.strongman", 1) },
        { "the gunslinger's second rank", kPistol, 8, { kGunslinger, kGunslinger2 }, PerkLine("perc.gunslinger", 2) },
    };
    for (const auto& c : cases) {
        ResetTeam();
        // The allowance is ample, so a disabled minus can only come from the perk that needs the
        // point and not from a lack of allowance.
        SetAllowance(*client->ownPlayer, UnitPercScreen::kAbilityBackSkill, 5);
        StatManager& stats = *client->units[0]->stats;
        stats.skills[static_cast<size_t>(c.skill)] = c.points;
        for (int16_t id : c.perks)
            stats.AddPerk(id);
        IntrusivePtr<UnitPercScreen> screen = Open();
        ASSERT_EQ(screen->GetSelectedUnit(), 0) << c.what;
        // The first argument is the perk to be removed and the second the skill that loses a
        // point. 0 stands for no perk here, and -1 for no skill where a perk's removal is asked
        // about.
        EXPECT_EQ(screen->BuildRemovalList(0, c.skill), c.list) << c.what;
        const IntrusivePtr<GUIComponent> minus = Button(screen, c.skill, false);
        EXPECT_TRUE(minus->IsOwnVisible()) << c.what;
        EXPECT_FALSE(minus->IsOwnEnabled()) << c.what;
        EXPECT_EQ(minus->GetHint(), RemovalHint(c.list)) << c.what;
        // Calls the handler directly, past the disabled button. The handler has to check again by
        // itself and leave the points alone.
        screen->OnDecSkillClick(minus, 0, 0);
        EXPECT_EQ(stats.skills[static_cast<size_t>(c.skill)], c.points) << c.what;
        // Another skill is free to go.
        EXPECT_TRUE(Button(screen, kMelee, false)->IsOwnEnabled()) << c.what;
    }
}

TEST_F(UnitPercPointsStage, TheRemovalListNamesLostSkillsRanksAndExtraItems)
{
    const std::string extra = Text("Screen.Perc.extraitems");
    // Removing a perk can cost more than the perk. The trap skill goes with the sapper, named with
    // all its 3 points; higher ranks go with the first, and one line names the highest. For the
    // perks 501 and 4201 the number of items decides: 12 are still accepted, the 13th brings the
    // extra-items text. Other perks ignore the load.
    const struct {
        const char* what;
        std::vector<int16_t> perks;
        int16_t trapPoints;
        int16_t items;
        int16_t removed;
        std::string list;
    } cases[] = {
        { "the sapper takes the trap points", {}, 3, 0, kSapper,
            "\n  #{s_trap} " + Text("Stat.skill_trap") + " x 3" },
        { "the first rank takes the higher ones", { kSharpshooter2, kSharpshooter3 }, 0, 0, kSharpshooter,
            PerkLine("perc.sharpshooter", 3) },
        { "perk 501 with 13 items", {}, 0, 13, 501, extra },
        { "perk 4201 with 13 items", {}, 0, 13, 4201, extra },
        { "perk 501 with 12 items", {}, 0, 12, 501, "" },
        { "another perk with 13 items", {}, 0, 13, kSapper, "" },
    };
    for (const auto& c : cases) {
        ResetTeam();
        StatManager& stats = *client->units[0]->stats;
        for (int16_t id : c.perks)
            stats.AddPerk(id);
        stats.skills[kTrap] = c.trapPoints;
        GameContainer& inventory = *client->unitContainers[0];
        for (int16_t item = 0; item < c.items; ++item)
            inventory.AddStuff(MakeItem(500 + item, kRifleProto));
        // Makes sure that the container took every item. If it refused some, the cases with 13
        // items would quietly test a smaller load.
        ASSERT_EQ(inventory.GetCount(), c.items) << c.what;
        IntrusivePtr<UnitPercScreen> screen = Open();
        ASSERT_EQ(screen->GetSelectedUnit(), 0) << c.what;
        EXPECT_EQ(screen->BuildRemovalList(c.removed, -1), c.list) << c.what;
    }
}

TEST_F(UnitPercPointsStage, TheDropButtonFollowsTheLevelTheAllowanceAndTheLoad)
{
    const std::string paid = "Screen.Perc.dropskills_hint";
    // Level 5 drops for free, level 6 needs a drop left or a moderator. More than 12 items disable
    // the button in either hint, and a unit with nothing spent hides it. The paid hint shows the
    // number of drops left, which for the moderator here is 0 although the button works.
    const struct {
        const char* what;
        int16_t level;
        int16_t drops;
        bool moderator;
        int16_t items;
        bool spent;
        bool shown;
        bool enabled;
        std::string hint;
    } cases[] = {
        { "level 5: free", 5, 0, false, 12, true, true, true, Text("Screen.Perc.dropskills_hint2") },
        { "level 5 with 13 items", 5, 0, false, 13, true, true, false, Text("Screen.Perc.dropskills_hint2") },
        { "level 6 without drops", 6, 0, false, 0, true, true, false, Text("Screen.Perc.dropskills_disable_hint") },
        { "level 6 with two drops", 6, 2, false, 0, true, true, true, FormatText(Text(paid), { 2 }) },
        { "level 6, moderator", 6, 0, true, 0, true, true, true, FormatText(Text(paid), { 0 }) },
        { "nothing spent", 5, 0, false, 0, false, false, true, Text("Screen.Perc.dropskills_hint2") },
    };
    for (const auto& c : cases) {
        ResetTeam();
        client->ownPlayer->level = c.level;
        client->ownPlayer->flags = c.moderator ? Player::kFlagTopModerator : 0;
        SetAllowance(*client->ownPlayer, UnitPercScreen::kAbilityDropUnitStats, c.drops);
        for (int16_t item = 0; item < c.items; ++item)
            client->unitContainers[0]->AddStuff(MakeItem(500 + item, kRifleProto));
        if (!c.spent)
            client->units[0] = MakeCounted<Unit>(kOwnId, kUnitIds[0]);
        // Slot 0 is asked for by number. At level 6 the units of the team have points left, and
        // the case should not depend on which of them the screen would choose.
        auto screen = MakeCounted<UnitPercScreen>(0);
        Show(screen);
        const IntrusivePtr<GUIComponent> drop = screen->GetComponent("resetstats");
        EXPECT_EQ(drop->IsOwnVisible(), c.shown) << c.what;
        EXPECT_EQ(drop->IsOwnEnabled(), c.enabled) << c.what;
        EXPECT_EQ(drop->GetHint(), c.hint) << c.what;
    }
    // Another player's units: only for a moderator.
    ResetTeam();
    client->ownPlayer->flags = 0;
    PlayerInfoData data = ForeignTeam("Mallory", kLevel);
    // The foreign units are spent and the level is 5, so only the missing moderator flag can hide
    // the button here.
    EXPECT_FALSE(Open(&data)->GetComponent("resetstats")->IsOwnVisible());
}

TEST_F(UnitPercPointsStage, DroppingSendsTheCommandWithTheNickAndTheUnit)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    Click(screen, "face2");
    Click(screen, "resetstats");
    ASSERT_TRUE(PopupOnTop());
    EXPECT_EQ(QueryText(), Text("Screen.Perc.dropskills_query"));
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    // The command travels as a chat message whose first text is empty. It numbers units from 1:
    // face 2 is slot 1 and goes out as 2, and the foreign unit in slot 0 goes out as 1.
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText("/dropskill Hero 2") }));
    // The own screen stays open after the drop, while the foreign one below closes.
    EXPECT_TRUE(OnStack(screen));
    EXPECT_FALSE(screen->IsClosing());

    // In foreign mode the shown player's nick goes out and the screen closes.
    ScreenManager::Instance()->RemoveAll();
    Advance(1000);
    OwnPlayerIsModerator();
    PlayerInfoData data = ForeignTeam("Mallory", kLevel);
    IntrusivePtr<UnitPercScreen> foreign = Open(&data);
    Click(foreign, "resetstats");
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText("/dropskill Mallory 1") }));
    EXPECT_TRUE(RunUntilGone(foreign));
    ExpectNothingMoreSent();
}

TEST_F(UnitPercPointsStage, ANickOutsideTheNickCharactersDropsNothing)
{
    OwnPlayerIsModerator();
    // The nick becomes one word of a chat command. A space would split it and shift the unit
    // number to a later word, and an empty nick would put the number in the nick's place. The
    // screen therefore logs, sends nothing and still closes.
    for (const char* nick : { "Mal lory", "Mal;lory", "" }) {
        PlayerInfoData data = ForeignTeam(nick, kLevel);
        IntrusivePtr<UnitPercScreen> screen = Open(&data);
        Click(screen, "resetstats");
        ASSERT_NO_FATAL_FAILURE(Answer(true));
        EXPECT_TRUE(capture->Contains("UnitPercScreen: points not dropped")) << nick;
        EXPECT_TRUE(RunUntilGone(screen)) << nick;
    }
    ExpectNothingMoreSent();
}

TEST_F(UnitPercPointsStage, OkSendsTheUnitByteForByteAndSpendsTheAllowances)
{
    // The spent unit has 8 and 8; one point moved from melee to pistols gives 7 and 9.
    const std::array<int16_t, 12> skills = { 7, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // The own team goes out with the owner id 0, not with the player's id 800. For a foreign team
    // the message carries the foreign player's id, 4242.
    const struct {
        const char* what;
        bool foreign;
        int8_t unit;
        int64_t playerId;
    } cases[] = {
        { "own team", false, 0, 0 },
        { "foreign team", true, 1, 4242 },
    };
    for (const auto& c : cases) {
        ResetTeam();
        OwnPlayerIsModerator();
        PlayerInfoData data = ForeignTeam("Mallory", kLevel);
        // The allowances of the player whose units are shown are the ones that count, even though
        // the moderator does the editing.
        Player& owner = c.foreign ? *data.player : *client->ownPlayer;
        SetAllowance(owner, UnitPercScreen::kAbilityBackSkill, 3);
        SetAllowance(owner, UnitPercScreen::kAbilityBackPerk, 1);
        IntrusivePtr<UnitPercScreen> screen = Open(c.foreign ? &data : nullptr);
        if (c.unit != 0)
            Click(screen, "face" + std::to_string(c.unit + 1));
        ASSERT_EQ(screen->GetSelectedUnit(), c.unit) << c.what;
        // A known point moves from melee to pistols.
        Click(Button(screen, kMelee, false));
        Click(Button(screen, kPistol, true));
        Click(screen, "okbutton");
        ASSERT_NO_FATAL_FAILURE(Answer(true));
        // The expected perk ids begin with 0 besides the two the unit was given, in ascending
        // order. The comparison is byte for byte, so a missing 0 or another order fails.
        ExpectReceived(kMessageUnitUpdate, UnitUpdate(c.unit, c.playerId, skills, { 0, kSharpshooter, kSapper }));
        // One known point was taken back, so a successful send lowers the allowance from 3 to 2,
        // for a moderator too, whose displayed allowance does not move while editing. No perk was
        // removed, so the perk allowance stays at 1.
        EXPECT_EQ(owner.abilities->GetValue(UnitPercScreen::kAbilityBackSkill), 2) << c.what;
        EXPECT_EQ(owner.abilities->GetValue(UnitPercScreen::kAbilityBackPerk), 1) << c.what;
        EXPECT_TRUE(IsSoundPlaying(UnitPercScreen::kApplySound)) << c.what;
        StopSound(UnitPercScreen::kApplySound);
        EXPECT_TRUE(RunUntilGone(screen)) << c.what;
    }
    ExpectNothingMoreSent();
}

TEST_F(UnitPercPointsStage, AFailedSendSpendsNothing)
{
    SetAllowance(*client->ownPlayer, UnitPercScreen::kAbilityBackSkill, 1);
    IntrusivePtr<UnitPercScreen> screen = Open();
    Click(Button(screen, kMelee, false));
    ASSERT_EQ(screen->GetChanges().skillsRemoved, 1);
    // The connection goes after the valid edit and before the apply, so that only the send can
    // fail. The allowance may be spent only once the message is out; otherwise the player would
    // pay for a change the server never received.
    client->Disconnect();
    EXPECT_FALSE(screen->ApplyChanges());
    EXPECT_EQ(client->ownPlayer->abilities->GetValue(UnitPercScreen::kAbilityBackSkill), 1);
    EXPECT_FALSE(IsSoundPlaying(UnitPercScreen::kApplySound));
    for (uint16_t type : TypesAfterClose())
        EXPECT_NE(type, kMessageUnitUpdate);
}

TEST_F(UnitPercPointsStage, AnApplyThatFailsItsCheckRevertsAndSendsNothing)
{
    // The edits bypass the buttons, so the check inside ApplyChanges is the one that has to catch
    // them. Melee 7 instead of 8 needs an allowance that is not there. In the second case ranks 2
    // and 3 are added to a unit that has already spent both perk points, which makes four perks.
    const struct {
        const char* what;
        int16_t meleeChange;
        int16_t addedPerk;
        bool reverted;
    } cases[] = {
        { "a known point taken back without allowance", -1, 0, true },
        { "a perk the level does not allow", 0, kSharpshooter3, true },
    };
    for (const auto& c : cases) {
        ResetTeam();
        IntrusivePtr<UnitPercScreen> screen = Open();
        StatManager& stats = *client->units[0]->stats;
        stats.skills[kMelee] = static_cast<int16_t>(stats.skills[kMelee] + c.meleeChange);
        if (c.addedPerk != 0) {
            stats.AddPerk(kSharpshooter2);
            stats.AddPerk(c.addedPerk);
        }
        screen->Refresh();
        EXPECT_FALSE(screen->ApplyChanges()) << c.what;
        EXPECT_FALSE(screen->HasUnsavedChanges()) << c.what;
        // The reference still points to the unit on the screen, so this shows that the unit itself
        // was put back and not merely a flag cleared.
        EXPECT_EQ(stats.skills, screen->GetSavedManager()->skills) << c.what;
        EXPECT_TRUE(IsSoundPlaying(UnitPercScreen::kDiscardSound)) << c.what;
        StopSound(UnitPercScreen::kDiscardSound);
        EXPECT_FALSE(IsSoundPlaying(UnitPercScreen::kApplySound)) << c.what;
    }
    // Another player's units without the moderator flag: nothing is sent, nothing reverted.
    ResetTeam();
    PlayerInfoData data = ForeignTeam("Mallory", kLevel);
    IntrusivePtr<UnitPercScreen> foreign = Open(&data);
    data.units[0]->stats->skills[kMelee] = 9;
    foreign->Refresh();
    EXPECT_FALSE(foreign->ApplyChanges());
    // Without the moderator flag the apply is refused before the revert is reached: the edit
    // remains, and the changes still count as unsaved.
    EXPECT_TRUE(foreign->HasUnsavedChanges());
    ExpectNothingMoreSent();
}

// Perks of the data tree for the perk panel: the runner (category 1), the scout who needs the sharpshooter
// (category 4), the porter who lets a unit carry more.
constexpr int16_t kRunner = 60;
constexpr int16_t kScout = 70;
constexpr int16_t kPorter = 501;

// The perk grid, the info panel and adding and removing perks.
class UnitPercPerksStage : public UnitPercPointsStage {
protected:
    // Lists the perk ids in the order of the grid's items; each item carries its perk's id in
    // valueLow. For a perk with ranks this is the id of the highest rank held.
    static std::vector<int16_t> GridIds(const IntrusivePtr<UnitPercScreen>& screen)
    {
        std::vector<int16_t> ids;
        const IntrusivePtr<GUIGrid>& grid = screen->GetPerkGrid();
        for (int32_t i = 0; i < grid->GetItemCount(); ++i)
            ids.push_back(static_cast<int16_t>(grid->GetItem(i)->valueLow));
        return ids;
    }

    // Clicks the cell of the perk; false when the grid has none.
    bool SelectPerk(const IntrusivePtr<UnitPercScreen>& screen, int16_t id)
    {
        const std::vector<int16_t> ids = GridIds(screen);
        const auto at = std::find(ids.begin(), ids.end(), id);
        if (at == ids.end())
            return false;
        // The position in the item list is used as the cell's index, so the two must line up. The
        // result is true only if the click really selected the perk.
        Click(screen->GetPerkGrid()->GetCells().at(static_cast<size_t>(at - ids.begin())));
        return screen->GetSelectedPerk() == id;
    }

    static PerkEntry EntryOf(const IntrusivePtr<UnitPercScreen>& screen, int16_t id)
    {
        // Reads the entry from the shown unit, so a unit must be selected. A perk the unit does
        // not hold gives a default entry.
        std::vector<PerkEntry> perks;
        screen->GetUnit(screen->GetSelectedUnit())->stats->GetSortedPerks(perks);
        for (const PerkEntry& entry : perks) {
            if (entry.id == id)
                return entry;
        }
        return {};
    }

    static std::string PerkHint(const std::string& list)
    {
        return Text("Screen.Perc.cannotremoveperk") + Text("Screen.Perc.shouldremove") + list;
    }
};

TEST_F(UnitPercPerksStage, TheGridHasACellPerPerkNameWithItsRankAndNewPerksInGreen)
{
    client->units[0]->stats->AddPerk(kSharpshooter2);
    client->units[0]->stats->AddPerk(kSharpshooter3);
    IntrusivePtr<UnitPercScreen> screen = Open();
    ASSERT_EQ(screen->GetSelectedUnit(), 0);
    const IntrusivePtr<GUIGrid>& grid = screen->GetPerkGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetRoot()->GetPosition(), UnitPercScreen::kPerkGridPosition);
    EXPECT_EQ(grid->GetColumns(), 3);
    EXPECT_EQ(grid->GetRows(), 4);
    EXPECT_EQ(grid->GetCellWidth(), 66);
    // The unit holds the ranks 1, 2 and 3 of the sharpshooter, yet they share one cell under the
    // id of the highest. Four perks therefore make two cells here.
    EXPECT_EQ(GridIds(screen), (std::vector<int16_t> { kSharpshooter3, kSapper }));

    // A perk taken since the unit was selected.
    client->units[0]->stats->AddPerk(kRunner);
    screen->Refresh();
    // The runner, id 60, stands before the sapper, id 20: the cells follow the unit's sorted perks
    // and not the ids. Code that looks for a perk has to search by id instead of counting on a
    // position.
    ASSERT_EQ(GridIds(screen), (std::vector<int16_t> { kSharpshooter3, kRunner, kSapper }));
    const struct {
        int16_t id;
        std::string text;
        bool digit;
    } cells[] = {
        { kSharpshooter3, "3", true },
        { kRunner, kGreen, false },
        { kSapper, "", false },
    };
    for (size_t i = 0; i < std::size(cells); ++i) {
        const auto& cell = cells[i];
        // A rank above 1 gives a digit, a perk added since the selection gives the green prefix,
        // and both can occur together. The runner's text is the prefix alone, which still makes a
        // second node beside the icon.
        EXPECT_EQ(screen->PerkCellText(EntryOf(screen, cell.id)), cell.text) << cell.id;
        IntrusivePtr<GUIGridItem> item = grid->GetItem(static_cast<int32_t>(i));
        EXPECT_EQ(item->caption, screen->GetSavedManager()->BuildPerkText(cell.id, kLevel, true, true)) << cell.id;
        const std::vector<IntrusivePtr<SceneNode>> parts = Children(*item->node);
        ASSERT_FALSE(parts.empty()) << cell.id;
        EXPECT_EQ(parts[0]->GetPosition(), Vector3(-1, -1, -1)) << "the icon of " << cell.id;
        // A digit sits with its lower right corner at (26, 28); a cell without text has the icon only.
        ASSERT_EQ(parts.size(), cell.text.empty() ? 1u : 2u) << cell.id;
        if (!cell.digit)
            continue;
        Vector2 min;
        Vector2 max;
        // The bounds are relative to the node, so the node's position is added before comparing
        // with the corner. Pinning the lower right corner keeps digits of different widths
        // aligned.
        parts[1]->GetBounds(min, max, true, false);
        EXPECT_FLOAT_EQ(parts[1]->GetPosition().x + max.x, 26) << cell.id;
        EXPECT_FLOAT_EQ(parts[1]->GetPosition().y + max.y, 28) << cell.id;
    }
}

TEST_F(UnitPercPerksStage, SelectingAPerkShowsItsDetailsInThePlaceOfTheGauge)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    IntrusivePtr<GUIComponent> panel = screen->GetComponent("percinfopanel");
    EXPECT_FALSE(panel->IsOwnVisible());
    EXPECT_TRUE(screen->GetGauge()->GetRoot()->IsOwnVisible());
    ASSERT_TRUE(SelectPerk(screen, kSapper));
    EXPECT_TRUE(panel->IsOwnVisible());
    EXPECT_FALSE(screen->GetGauge()->GetRoot()->IsOwnVisible());
    EXPECT_EQ(panel->GetCaption(), Text("perc.sapper"));
    EXPECT_EQ(screen->GetComponent("icon")->GetCaption(), "#{perc_sapper}");
    EXPECT_EQ(screen->GetComponent("description")->GetCaption(),
        client->units[0]->stats->BuildPerkText(kSapper, kLevel, true, false));

    // A refresh keeps the selection and the details.
    const int32_t selected = screen->GetPerkGrid()->GetSelected();
    // Changes a skill and not a perk, so the grid keeps the same perks and the refresh has no
    // reason to lose the selection.
    client->units[0]->stats->skills[kMelee] = static_cast<int16_t>(client->units[0]->stats->skills[kMelee] - 1);
    screen->Refresh();
    EXPECT_EQ(screen->GetPerkGrid()->GetSelected(), selected);
    EXPECT_EQ(screen->GetSelectedPerk(), kSapper);
    EXPECT_EQ(panel->GetCaption(), Text("perc.sapper"));
    EXPECT_TRUE(panel->IsOwnVisible());

    // An empty cell selects nothing: the gauge is back.
    Click(screen->GetPerkGrid()->GetCells().at(5));
    // Only two cells are filled, so cell 5 is empty. A selected perk of 0 means none, and the
    // panel then gives its place back to the gauge.
    EXPECT_EQ(screen->GetSelectedPerk(), 0);
    EXPECT_FALSE(panel->IsOwnVisible());
    EXPECT_TRUE(screen->GetGauge()->GetRoot()->IsOwnVisible());
}

TEST_F(UnitPercPerksStage, TheDeleteButtonFollowsTheAllowanceAndWhatWouldGoWithThePerk)
{
    const std::string removeHint = Text("Screen.Perc.DelPerk");
    // A known perk without allowance hides the button. With an allowance it shows, but is disabled
    // with a reason when something depends on the perk: the scout needs the sharpshooter, 3 trap
    // points need the sapper, and 13 items need the porter. With 12 items the porter can go.
    const struct {
        const char* what;
        std::vector<int16_t> perks;
        int16_t trapPoints;
        int16_t items;
        int16_t backPerk;
        bool moderator;
        int16_t selected;
        bool shown;
        bool enabled;
        std::string hint;
    } cases[] = {
        { "a known perk without the allowance", {}, 0, 0, 0, false, kSapper, false, false, "" },
        { "a known perk with the allowance", {}, 0, 0, 1, false, kSapper, true, true, removeHint },
        { "a moderator without the allowance", {}, 0, 0, 0, true, kSapper, true, true, removeHint },
        { "a perk another perk needs", { kScout }, 0, 0, 1, false, kSharpshooter, true, false,
            PerkHint(PerkLine("perc.scout", 1)) },
        { "a perk whose skill has points", {}, 3, 0, 1, false, kSapper, true, false,
            PerkHint("\n  #{s_trap} " + Text("Stat.skill_trap") + " x 3") },
        { "perk 501 with 13 items", { kPorter }, 0, 13, 1, false, kPorter, true, false,
            PerkHint(Text("Screen.Perc.extraitems")) },
        { "perk 501 with 12 items", { kPorter }, 0, 12, 1, false, kPorter, true, true, removeHint },
    };
    for (const auto& c : cases) {
        ResetTeam();
        client->ownPlayer->flags = c.moderator ? Player::kFlagTopModerator : 0;
        SetAllowance(*client->ownPlayer, UnitPercScreen::kAbilityBackPerk, c.backPerk);
        StatManager& stats = *client->units[0]->stats;
        for (int16_t id : c.perks)
            stats.AddPerk(id);
        stats.skills[kTrap] = c.trapPoints;
        for (int16_t item = 0; item < c.items; ++item)
            client->unitContainers[0]->AddStuff(MakeItem(500 + item, kRifleProto));
        IntrusivePtr<UnitPercScreen> screen = MakeCounted<UnitPercScreen>(0);
        Show(screen);
        ASSERT_TRUE(SelectPerk(screen, c.selected)) << c.what;
        IntrusivePtr<GUIComponent> button = screen->GetComponent("delperkbutton");
        EXPECT_EQ(button->IsOwnVisible(), c.shown) << c.what;
        if (!c.shown)
            continue;
        EXPECT_EQ(button->IsEnabled(), c.enabled) << c.what;
        EXPECT_EQ(button->GetHint(), c.hint) << c.what;
        // The click is made in both states. Enabled, it must remove exactly one perk; disabled, it
        // must leave the number as it was.
        const size_t before = stats.GetPerks().size();
        Click(button);
        EXPECT_EQ(stats.GetPerks().size(), c.enabled ? before - 1 : before) << c.what;
    }
}

TEST_F(UnitPercPerksStage, APerkTakenSinceTheSelectionGoesAgainWithoutTheAllowance)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    StatManager& stats = *client->units[0]->stats;
    stats.AddPerk(kSharpshooter2);
    screen->Refresh();
    ASSERT_TRUE(SelectPerk(screen, kSharpshooter2));
    IntrusivePtr<GUIComponent> button = screen->GetComponent("delperkbutton");
    EXPECT_TRUE(button->IsOwnVisible());
    EXPECT_TRUE(button->IsEnabled());
    Click(button);
    // The perk was not in the saved copy, so removing it needs no allowance and restores the saved
    // state exactly. The cell falls back to rank 1, whose id it then carries.
    EXPECT_FALSE(stats.HasPerk(kSharpshooter2));
    EXPECT_FALSE(screen->HasUnsavedChanges());
    EXPECT_EQ(GridIds(screen), (std::vector<int16_t> { kSharpshooter, kSapper }));

    // Known perks go while the allowance lasts.
    SetAllowance(*client->ownPlayer, UnitPercScreen::kAbilityBackPerk, 1);
    screen->Refresh();
    ASSERT_TRUE(SelectPerk(screen, kSapper));
    Click(button);
    EXPECT_FALSE(stats.HasPerk(kSapper));
    EXPECT_EQ(CaptionOf(screen, "freeperkbackvalue"), "0");
    ASSERT_TRUE(SelectPerk(screen, kSharpshooter));
    // The allowance of 1 went with the sapper. The button stays visible but disabled and says what
    // is missing, unlike the case where there was no allowance to begin with and it is hidden.
    EXPECT_TRUE(button->IsOwnVisible());
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(button->GetHint(), Text("Screen.Perc.cannotremoveperk") + Text("Screen.Perc.needperkback"));
}

TEST_F(UnitPercPerksStage, AFreePointTakesThePerkChosenInThePicker)
{
    SetAllowance(*client->ownPlayer, UnitPercScreen::kAbilityBackPerk, 1);
    IntrusivePtr<UnitPercScreen> screen = Open();
    IntrusivePtr<GUIComponent> add = screen->GetComponent("addperkbutton");
    EXPECT_FALSE(add->IsOwnVisible()) << "no free perk point";
    ASSERT_TRUE(SelectPerk(screen, kSapper));
    // Gives back a known perk for the allowance of 1, which frees the one perk point the picker
    // needs.
    Click(screen->GetComponent("delperkbutton"));
    ASSERT_EQ(screen->GetFreePerkPoints(), 1);
    ASSERT_TRUE(add->IsOwnVisible());
    Click(add);
    auto* picker = dynamic_cast<PercAddScreen*>(ScreenManager::Instance()->Top().Get());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->name, "UnitPercAddScreen");
    // The picker opens with a perk already selected: rank 2, since the unit holds rank 1. Its OK
    // button can therefore be pressed at once.
    ASSERT_EQ(picker->GetSelectedPerk(), kSharpshooter2);
    EXPECT_TRUE(picker->GetComponent("okbutton")->IsEnabled());
    IntrusivePtr<Screen> held(picker);
    Click(picker->GetComponent("okbutton"));
    EXPECT_TRUE(RunUntilGone(held));
    EXPECT_TRUE(client->units[0]->stats->HasPerk(kSharpshooter2));
    EXPECT_EQ(screen->GetFreePerkPoints(), 0);
    // The new rank joins the first one in a single cell under id 2. Its text is green with the
    // digit 2, and the free point is used up again.
    EXPECT_EQ(GridIds(screen), (std::vector<int16_t> { kSharpshooter2 }));
    EXPECT_EQ(screen->PerkCellText(EntryOf(screen, kSharpshooter2)), kGreen + std::string("2"));
    EXPECT_TRUE(screen->GetComponent("okbutton")->IsOwnVisible());
}

TEST_F(UnitPercPerksStage, AChoiceWithoutAFreePointAddsNothingButRefreshes)
{
    IntrusivePtr<UnitPercScreen> screen = Open();
    ASSERT_EQ(screen->GetFreePerkPoints(), 0);
    StatManager& stats = *client->units[0]->stats;
    // A change the screen has not shown yet.
    stats.skills[kMelee] = static_cast<int16_t>(stats.skills[kMelee] - 1);
    // The callback is static and gets only the perk id, so it has to find the open screen by
    // itself. It refuses the perk without a free point but refreshes all the same: the melee point
    // taken above now shows as 1 free.
    UnitPercScreen::OnPerkChosen(kSharpshooter2);
    EXPECT_FALSE(stats.HasPerk(kSharpshooter2));
    EXPECT_EQ(CaptionOf(screen, "freeskillvalue"), "1");
}

// The texts of the screen in both language files: present, and those with a number take it.
TEST(UnitPercTexts, EveryKeyIsInBothLanguagesAndItsPlaceholdersTakeTheirArguments)
{
    // The two keys with a number; the others have none.
    const char* const numbered[] = { "Screen.Perc.TitleUnit", "Screen.Perc.dropskills_hint", "Screen.Perc.TitleClan" };
    const char* const plain[] = { "Screen.Perc.AddSkill", "Screen.Perc.DelSkill", "Screen.Perc.cannotremoveskill",
        "Screen.Perc.shouldremove", "Screen.Perc.needskillback", "Screen.Perc.extraitems",
        "Screen.Perc.dropskills_hint2", "Screen.Perc.dropskills_disable_hint", "Screen.Perc.dropskills_query",
        "Stat.skilldisablehint", "Stat.feature", "Screen.Perc.DelPerk", "Screen.Perc.cannotremoveperk",
        "Screen.Perc.needperkback", "Screen.Perc.Learnable" };
    for (const char* file : { "english.xml", "russian1251.xml" }) {
        std::ifstream in(std::string(ProjectDataFolder()) + "/language/" + file);
        std::stringstream content;
        content << in.rdbuf();
        IntrusivePtr<XMLElement> hierarchy = ParseXmlText(content.str());
        ASSERT_TRUE(hierarchy) << file;
        // Attached before the formatting below, because a text that does not fit its arguments is
        // reported only through the log. Each language file gets its own capture, so a message is
        // blamed on the right file.
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        auto textOf = [&hierarchy, file](const char* path) {
            IntrusivePtr<XMLElement> text = hierarchy->FindPath(path);
            // A missing or empty text is a non-fatal failure, and the lambda then returns an empty
            // string, so one run names every missing key instead of stopping at the first.
            EXPECT_TRUE(text && !text->text.empty()) << file << " " << path;
            return text ? text->text : std::string();
        };
        // The result is not used; the call is made for its log message. One argument is passed to
        // the texts with a number and none to the plain ones below, so a placeholder lost or added
        // in translation shows up either way.
        for (const char* path : numbered)
            FormatText(textOf(path), { 2 });
        for (const char* path : plain)
            FormatText(textOf(path), {});
        EXPECT_FALSE(capture->Contains("Text format does not match its arguments")) << file << capture->AllText();
    }
}

}
