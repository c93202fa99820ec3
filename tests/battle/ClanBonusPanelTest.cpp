/*
 * Checks the clan bonus panel of the battle screen: how its buttons are laid out and ordered, when
 * a click is refused and what a choice sets off. Tests give the player a set of features through
 * Own and then call Open, which builds the buttons from that set and the state of the units. A
 * click ends in a refusal, a new action mode, an armed feature or a request received by the peer.
 * Buttons show the state at the last Open, so changes made afterwards are met only by the click's
 * own checks.
 */
#include "ActionBattle.h"
#include "ScreenOnPeer.h"

#include "battle/view/UnitWayPointManager.h"
#include "gui/LanguageResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The features that have a place in a battle, by index.
const std::vector<size_t> kBattleFeatures = { 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 };

// Works in the player's own turn, since the panel hides itself in the rival's.
class ClanBonusPanel : public ScreenOnPeer {
protected:
    void SetUp() override
    {
        ScreenOnPeer::SetUp();
        if (!HasFatalFailure())
            ArrangeOwnTurn();
    }

    void Frame() { ScreenOnPeer::Frame(400, 300); }

    // Only these features owned, each at the level.
    void Own(const std::vector<std::pair<size_t, int8_t>>& levels)
    {
        // Clearing first makes each call a full replacement, so a test can call this again for its
        // next case. A level of -1 stands for a feature that is not ready.
        OwnFeatures().Clear();
        for (const auto& [index, level] : levels)
            OwnFeatures().entries[index].level = level;
    }

    // The panel opened as the toolbar's button opens it.
    void Open()
    {
        // Set before the call, because ShowClanBonusPanel may hide the panel again, as it does
        // outside the own turn. After Open the panel may therefore be closed.
        Screen().clanBonusPanel->SetVisible(true);
        Screen().ShowClanBonusPanel();
        Frame();
    }

    IntrusivePtr<GUIComponent> Root() const { return Screen().clanBonusPanel->FindChild("bonusbtnroot", true); }

    // Names in child order, which is also the order of the places, row by row from the left.
    std::vector<std::string> Buttons() const
    {
        std::vector<std::string> names;
        for (const IntrusivePtr<GUIComponent>& button : Root()->GetChildren())
            names.push_back(button->name);
        return names;
    }

    IntrusivePtr<GUIComponent> Button(size_t feature) const
    {
        // A button is named after its feature's index, so it is found wherever the sorting has put
        // it.
        return Root()->FindChild("cb" + std::to_string(feature), false);
    }

    bool IsOpen() const { return Screen().clanBonusPanel->IsOwnVisible(); }

    // The clan feature request as the peer receives it.
    static Bytes FeatureRequest(uint8_t feature, int64_t unit)
    {
        // One byte for the feature, then the unit's id and a zero in 64 bits each, then the cell
        // 0, 0.
        return Concat({ Bytes { feature }, Le64(unit), Le64(0), CellBytes(0, 0) });
    }
};

TEST_F(ClanBonusPanel, TheColumnsFitTheScreenButNeverFewerThanThree)
{
    struct Case {
        size_t features;
        int32_t columns;
        int32_t rows;
    };
    // 800 pixels leave room for trunc(590 / 66) = 8 columns.
    for (const Case& c : { Case { 1, 3, 1 }, Case { 2, 3, 1 }, Case { 7, 7, 1 }, Case { 12, 8, 2 } }) {
        std::vector<std::pair<size_t, int8_t>> levels;
        for (size_t i = 0; i < c.features; ++i)
            levels.emplace_back(kBattleFeatures[i], 1);
        Own(levels);
        Open();
        ASSERT_EQ(Buttons().size(), c.features) << c.features;
        // For 12 features in 8 columns and 2 rows, half is 7 * 66 / 2 = 231, outer 269 and height
        // 66 + 33 = 99, so the panel is 538 wide and 174 high at x 69, y 86. A single feature
        // still gets three columns: half 66, outer 104, width 208.
        const float half = static_cast<float>((c.columns - 1) * 66) / 2;
        const float outer = half + 38;
        const float height = static_cast<float>((c.rows - 1) * 66 + 33);
        // Moved left by half the span from the first column to the last, which centres the grid in
        // the panel.
        EXPECT_EQ(Root()->GetPosition(), Vector3(-half, 0, -2)) << c.features;
        EXPECT_EQ(Screen().clanBonusPanel->GetPosition(), Vector3(outer + 200 - 400, 300 - 115 - height, -144))
            << c.features;
        EXPECT_EQ(Screen().clanBonusPanel->GetWidth(), static_cast<int32_t>(2 * outer)) << c.features;
        EXPECT_EQ(Screen().clanBonusPanel->GetHeight(), static_cast<int32_t>(height + 75)) << c.features;
        EXPECT_EQ(Screen().clanBonusPanel->FindChild("bonuspanelclosebtn", true)->GetPosition(),
            Vector3(outer - 20, -51, -10.2f))
            << c.features;
        const std::vector<GUIComponent::List::value_type>& buttons = Root()->GetChildren();
        for (size_t k = 0; k < buttons.size(); ++k) {
            // Rows are filled from the left: with 8 columns, k = 9 lands in column 1 of row 1, at
            // 66, 66. A button 62 wide in a step of 66 leaves 4 pixels to its neighbour.
            const auto column = static_cast<float>(static_cast<int32_t>(k) % c.columns);
            const auto row = static_cast<float>(static_cast<int32_t>(k) / c.columns);
            EXPECT_EQ(buttons[k]->GetPosition(), Vector3(column * 66, row * 66, -1)) << c.features << " " << k;
            EXPECT_EQ(buttons[k]->GetWidth(), 62);
            EXPECT_TRUE(buttons[k]->GetForceHint());
        }
        // The frame is rebuilt, not added to.
        EXPECT_EQ(Screen().clanBonusPanel->FindChild("cbpanel", true)->GetNode()->GetChildren()->Nodes().size(), 1u);
    }
}

TEST_F(ClanBonusPanel, FeaturesShortOfLivingUnitsGoToTheEndGreyedForTheRestOfTheBattle)
{
    // Battle features ascending as owned, one of them not ready yet; two passive ones.
    Own({ { 0, 1 }, { 5, 2 }, { 6, 1 }, { 8, -1 }, { 11, 3 }, { 15, 1 } });
    Open();
    // Usable features come first by descending index, so 5, 6, 11 turn into 11, 6, 5. The greyed
    // ones follow by ascending index: 0 and 15 are the passive ones, 8 the one not ready.
    EXPECT_EQ(Buttons(), (std::vector<std::string> { "cb11", "cb6", "cb5", "cb0", "cb8", "cb15" }));
    for (size_t feature : { 11, 6, 5 }) {
        EXPECT_TRUE(Button(feature)->IsOwnEnabled()) << feature;
        EXPECT_EQ(Button(feature)->GetCaptionStyle().color, 0xFFFFFFFFu) << feature;
        EXPECT_EQ(Button(feature)->GetCaption(), OwnFeatures().FormatButton(feature, true));
        EXPECT_EQ(Button(feature)->GetHint(), OwnFeatures().FormatHint(feature));
        EXPECT_EQ(Button(feature)->GetTag(), static_cast<int64_t>(feature));
    }
    for (size_t feature : { 0, 8, 15 }) {
        EXPECT_FALSE(Button(feature)->IsOwnEnabled()) << feature;
        EXPECT_EQ(Button(feature)->GetCaptionStyle().color, 0xFF777777u) << feature;
    }

    // Teleport and vampirism need two living units.
    Mate()->status.hp = 0;
    Open();
    const std::vector<std::string> short_ = { "cb5", "cb0", "cb6", "cb8", "cb11", "cb15" };
    EXPECT_EQ(Buttons(), short_);
    // Opening the panel with too few living units overwrites the level itself. In eight bits 254
    // is -2, which keeps it apart from the -1 of a feature not ready.
    EXPECT_EQ(static_cast<uint8_t>(OwnFeatures().GetLevel(6)), 254);
    EXPECT_EQ(static_cast<uint8_t>(OwnFeatures().GetLevel(11)), 254);
    EXPECT_FALSE(Button(6)->IsOwnEnabled());
    EXPECT_EQ(Button(11)->GetCaptionStyle().color, 0xFF777777u);

    // A second living unit does not bring the features back, as their former levels have been
    // overwritten.
    Mate()->status.hp = 40;
    Open();
    EXPECT_EQ(Buttons(), short_);
    EXPECT_EQ(static_cast<uint8_t>(OwnFeatures().GetLevel(6)), 254);
}

TEST_F(ClanBonusPanel, OutsideTheOwnTurnThePanelHidesAndAUsedFeatureDisarms)
{
    Own({ { 5, 1 } });
    // An armed feature outlasts opening the panel while none has been used, which -1 stands for;
    // once one is used, the next opening disarms it.
    battle->armedClanFeature = 7;
    battle->usedClanFeature = -1;
    Open();
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(battle->armedClanFeature, 7);
    battle->usedClanFeature = 3;
    Open();
    EXPECT_EQ(battle->armedClanFeature, -1);
    // Open makes the panel visible itself, so finding it closed shows that ShowClanBonusPanel hid
    // it.
    battle->turnPlayerId = kRivalId;
    Open();
    EXPECT_FALSE(IsOpen());
}

TEST_F(ClanBonusPanel, AClickLocksFirstAndEachRefusalFloatsUpWithThePanelOpen)
{
    // The key names the text expected to float up; null means that the click is refused without
    // one.
    struct Case {
        const char* name;
        size_t feature;
        std::function<void(ClanBonusPanel&)> arrange;
        const char* key;
    };
    const Case cases[] = {
        { "a unit walks", 5,
            [](ClanBonusPanel& t) {
                // A walker with a unit and a cell still ahead of it counts as a walk in progress.
                t.battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
                t.battle->wayPointWalker->unit = t.Actor();
                t.battle->wayPointWalker->way = { CellPoint(6, 5) };
            },
            nullptr },
        { "used in this turn", 5, [](ClanBonusPanel& t) { t.battle->usedClanFeature = 3; },
            "ClanFeatures.clanbonusmsg0" },
        { "their turn", 5, [](ClanBonusPanel& t) { t.battle->turnPlayerId = kRivalId; },
            "ClanFeatures.clanbonusmsg2" },
        { "no longer ready", 5, [](ClanBonusPanel& t) { t.OwnFeatures().entries[5].level = -1; },
            "ClanFeatures.clanbonusmsg1" },
        { "teleport beyond the main points", 6, [](ClanBonusPanel& t) { t.Actor()->status.commonAp = 5; },
            "ClanFeatures.clanbonusmsg3" },
        { "teleport without a unit", 6, [](ClanBonusPanel& t) { t.battle->selectedUnitId = 0; },
            "ClanFeatures.clanbonusmsg3" },
        { "stun recovery on a unit not stunned", 8, [](ClanBonusPanel& t) { t.Actor()->status.shock = 0.01f; },
            "ClanFeatures.clanbonusmsg5" },
        { "sight recovery on a unit not blind", 9, [](ClanBonusPanel&) { }, "ClanFeatures.clanbonusmsg5" },
        { "antidote on a unit not poisoned", 10, [](ClanBonusPanel&) { }, "ClanFeatures.clanbonusmsg5" },
        { "concentration without a unit", 7, [](ClanBonusPanel& t) { t.battle->selectedUnitId = 0; },
            "ClanFeatures.clanbonusmsg5" },
        { "second wind without a unit", 13, [](ClanBonusPanel& t) { t.battle->selectedUnitId = 0; },
            "ClanFeatures.clanbonusmsg5" },
    };
    std::vector<std::string> modes;
    for (const Case& c : cases) {
        // The arrangements change battle state that outlives a pass, so the features, turn,
        // selection and points are set back before the panel is opened.
        Own({ { 5, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 }, { 9, 1 }, { 10, 1 }, { 13, 1 } });
        battle->turnPlayerId = kOwnId;
        battle->selectedUnitId = kActor;
        battle->usedClanFeature = -1;
        battle->armedClanFeature = -1;
        battle->wayPointWalker = nullptr;
        Actor()->status.commonAp = 10;
        Open();
        const IntrusivePtr<GUIComponent> button = Button(c.feature);
        ASSERT_TRUE(button) << c.name;
        // Arranged after Open, so the button is still the enabled one from before and the click
        // has to check the state again.
        c.arrange(*this);
        floated.clear();
        // Clears the lock an earlier click has taken, or the check below could pass on that old
        // one.
        battle->LockActions(0);
        int32_t modeCalls = 0;
        // Counts the calls that change the mode or the selected unit. The probe refers to a local
        // variable, so it has to be removed before the pass ends.
        battle->SetEventProbe([&modeCalls](const std::string& operation, const std::vector<int64_t>&) {
            modeCalls += operation == "SetActionMode" || operation == "SelectUnit";
        });
        ClickOn(*button);
        battle->SetEventProbe(nullptr);
        EXPECT_TRUE(IsOpen()) << c.name;
        // The lock runs from the click; the 30 ms taken off allow for the time passed since.
        EXPECT_GE(battle->GetActionLockUntil(), CoreNow() + GameScreen::kClanBonusLockMs - 30) << c.name;
        EXPECT_EQ(battle->armedClanFeature, -1) << c.name;
        // A refusal before the mode is left enters no mode.
        const bool pastChecks = c.key && std::string(c.key) == "ClanFeatures.clanbonusmsg5";
        // The clanbonusmsg5 refusals come from checks on the unit made after the current mode has
        // been left, hence one call. The other refusals come before that and make none.
        EXPECT_EQ(modeCalls, pastChecks ? 1 : 0) << c.name;
        if (!c.key) {
            EXPECT_TRUE(floated.empty()) << c.name;
        } else {
            ASSERT_EQ(floated.size(), 1u) << c.name;
            EXPECT_EQ(floated[0].first, Text(c.key)) << c.name;
            EXPECT_EQ(floated[0].second, button->GetWorldPosition()) << c.name;
        }
        battle->wayPointWalker = nullptr;
    }
    ExpectNothingMoreSent();
}

TEST_F(ClanBonusPanel, AChoiceClosesThePanelArmsEntersItsModeOrSendsTheRequest)
{
    // The outcomes exclude one another in these cases: a mode is entered, a feature is armed, with
    // -1 for none, or a request is sent at once.
    struct Case {
        const char* name;
        size_t feature;
        std::function<void(ClanBonusPanel&)> arrange;
        int32_t mode;
        int32_t armed;
        bool sent;
    };
    // Satellite is accepted with no unit selected, unlike teleport, concentration and second wind,
    // which the test above sees refused.
    const Case cases[] = {
        { "satellite", 5, [](ClanBonusPanel&) { }, BattleController::kModeSatellite, -1, false },
        { "satellite without a unit", 5, [](ClanBonusPanel& t) { t.battle->selectedUnitId = 0; },
            BattleController::kModeSatellite, -1, false },
        { "teleport", 6, [](ClanBonusPanel&) { }, BattleController::kModeTeleport, -1, false },
        { "vampirism", 11, [](ClanBonusPanel&) { }, BattleController::kModeVampirism, -1, false },
        { "concentration", 7, [](ClanBonusPanel&) { }, BattleController::kModeNone, 7, false },
        { "retaliation", 12, [](ClanBonusPanel&) { }, BattleController::kModeNone, 12, false },
        { "marauder", 16, [](ClanBonusPanel&) { }, BattleController::kModeNone, 16, false },
        { "stun recovery", 8, [](ClanBonusPanel& t) { t.Actor()->status.shock = 0.02f; }, BattleController::kModeNone,
            -1, true },
        { "sight recovery", 9, [](ClanBonusPanel& t) { t.Actor()->status.blindness = 0.5f; },
            BattleController::kModeNone, -1, true },
        { "antidote", 10, [](ClanBonusPanel& t) { t.Actor()->status.poison = 1; }, BattleController::kModeNone, -1,
            true },
        { "second wind", 13, [](ClanBonusPanel&) { }, BattleController::kModeNone, -1, true },
        { "sprint", 14, [](ClanBonusPanel&) { }, BattleController::kModeNone, -1, true },
    };
    for (const Case& c : cases) {
        Own({ { c.feature, 5 } });
        battle->selectedUnitId = kActor;
        battle->armedClanFeature = -1;
        battle->usedClanFeature = -1;
        battle->SetActionMode(BattleController::kModeNone, 0);
        // A fresh status block takes away the stun, blindness or poison an earlier case gave the
        // unit; life and points are then set to what the cases count on.
        Actor()->status = UnitStatusBlock();
        Actor()->status.hp = 40;
        Actor()->status.commonAp = 10;
        Open();
        ASSERT_TRUE(Button(c.feature)) << c.name;
        c.arrange(*this);
        std::vector<int64_t> selected;
        // Keeps the arguments of the last SelectUnit call, since arming a feature is expected to
        // select the unit anew.
        battle->SetEventProbe([&selected](const std::string& operation, const std::vector<int64_t>& arguments) {
            if (operation == "SelectUnit")
                selected = arguments;
        });
        floated.clear();
        battle->LockActions(0);
        ClickOn(*Button(c.feature));
        battle->SetEventProbe(nullptr);
        EXPECT_FALSE(IsOpen()) << c.name;
        EXPECT_TRUE(floated.empty()) << c.name;
        EXPECT_EQ(battle->actionMode, c.mode) << c.name;
        EXPECT_EQ(battle->armedClanFeature, c.armed) << c.name;
        if (c.armed != -1) {
            EXPECT_EQ(selected, (std::vector<int64_t> { kActor, 1 })) << c.name;
        }
        if (c.sent)
            ExpectReceived(527, FeatureRequest(static_cast<uint8_t>(c.feature), kActor));
        // Catches a request sent for a feature that only arms or enters a mode, and a second copy
        // of one that was due.
        ExpectNothingMoreSent();
    }
}

TEST_F(ClanBonusPanel, TheHandlersInstallTheFloatingText)
{
    InstallHandlers();
    ASSERT_TRUE(GameScreen::onFloatingTextRequested);
    // A new node may be pending or already in the render list, so the sum of both is compared.
    const size_t before = graph->GetRenderCount() + graph->GetPendingCount();
    GameScreen::onFloatingTextRequested(Vector3(10, 20, 0), "note");
    EXPECT_GT(graph->GetRenderCount() + graph->GetPendingCount(), before);
}

} // namespace
