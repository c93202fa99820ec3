/*
 * Tests the screen that shows a battle's results: its lines count up one after another, then a
 * gauge counts the experience in, and at last the buttons appear. The stage fixture puts the
 * screen on a manual clock, and a test fills the global result before it calls Open, because the
 * screen takes its numbers from there. Frames of 10 ms then make each step observable at an exact
 * time. Other tests call the message choice, the experience cap and the stamp effect directly,
 * inspect the project's icons, or open the screen with a damaged layout.
 */
#include "battle/view/GameFinishScreen.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/GUIVocabulary.h"
#include "gui/IconManager.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "rules/GameRules.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "support/DataItems.h"
#include "support/DrawnBox.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/SceneChildren.h"
#include "support/SceneGraphFolder.h"
#include "support/SceneGraphSetUp.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kGameFinishScreenWidth = 800;
constexpr int kGameFinishScreenHeight = 600;
// The times in the table of captions are multiples of this step, so each of them falls exactly on
// a frame.
constexpr int64_t kGameFinishScreenFrameMs = 10;
// Level 3 runs from 4150 to 8700 with the project's rules; level 5 begins at 14900.
constexpr int32_t kOwnExperience = 8000;
constexpr int16_t kOwnLevel = 3;

// The first number becomes the row's value and the second its raw experience. Each set bit of the
// marks is meant to show as a picture in the row.
IntrusivePtr<GameResultItem> Row(const std::string& nick, uint16_t first, uint16_t second, uint16_t marks)
{
    auto row = MakeCounted<GameResultItem>();
    row->player = MakeCounted<PlayerTag>(nick);
    row->player->level = 7;
    row->rowValue = first;
    row->rawExperience = second;
    row->marks = marks;
    return row;
}

// The results screen on a window of the default size, on the manual clock, for an own player of level 3.
class FinishScreenStage : public testing::Test {
protected:
    explicit FinishScreenStage(bool damagedLayout)
    {
        Application::Instance();
        BaseFile::ShortStringLengths = true;
        // A damaged layout needs a data folder of its own: the temporary folder becomes the
        // current one and gets the project's data with this one layout replaced. This has to
        // happen before the GUI scene starts on that data.
        if (damagedLayout) {
            std::filesystem::current_path(folder.Path());
            EXPECT_EQ(LinkDamagedProjectData({ "-gui/gamefinishscreen.xml" }), "");
            SceneGraphStoringIn(folder);
        } else {
            StartSceneGraph(folder, kGameFinishScreenWidth, kGameFinishScreenHeight);
            UseDataPrototypes(folder);
        }
        graph = StartGuiScene(folder, kGameFinishScreenWidth, kGameFinishScreenHeight);
        SetStartupPopupLayouts();
        // The button sounds as the loader sets them.
        ButtonSounds = { "/sound/mouseover.ogg", "", "/sound/mouseclick.ogg" };
        Advance(100000);
        // The capture is attached after the scene has started, so messages from the setup are not
        // taken for the screen's.
        capture = LogCapture::AttachToMainLog();
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->level = kOwnLevel;
        client->ownPlayer->counters[Player::kCounterExperience] = kOwnExperience;
        client->ownPlayer->SetLocation(1);
        client->tournament = nullptr;
        // The result and its rows are globals that outlive a test, so they are emptied here and
        // each test sets just the fields it needs.
        LastGameResult = GameResult();
        LastGameResultItems.clear();
        // The screen opens while incoming messages are held back and has to lift that pause itself
        // when it closes. Tests of closing depend on starting from the paused state.
        client->SetPauseIncoming(true);
    }

    ~FinishScreenStage() override
    {
        // The screens go first and the tasks run once, so that closing can finish while the player
        // still exists. The client is a singleton, and what the stage put into it must not reach
        // the next test.
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        client->ownPlayer = nullptr;
        client->tournament = nullptr;
        client->SetPauseIncoming(false);
    }

    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        // Moving the clock alone changes nothing for the code under test. Both timers have to run
        // to take over the new time.
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // One pass of the main loop's tasks with the mouse at the window point.
    void Frame(int64_t milliseconds = kGameFinishScreenFrameMs)
    {
        Advance(milliseconds);
        HGE* hge = graph->GetEngine();
        hge->Input_SetMousePos(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY));
        RunOneFrame(hge, [] { Application::Instance()->GetTaskManager()->Update(); });
    }

    IntrusivePtr<GameFinishScreen> Open()
    {
        auto screen = MakeCounted<GameFinishScreen>();
        // The screen is pushed and gets one frame, so it is loaded and laid out when a test first
        // looks at it. Changes to the global result after this call come too late for the screen.
        ScreenManager::Instance()->Push(screen, 0, true);
        Frame();
        return screen;
    }

    // Frames until the check holds; false when it did not within the time.
    bool RunUntil(const std::function<bool()>& check, int64_t limitMs = 60000)
    {
        // The limit is in synthetic time, so the default of 60000 ms means at most 6000 frames.
        for (int64_t passed = 0; passed < limitMs; passed += kGameFinishScreenFrameMs) {
            if (check())
                return true;
            Frame();
        }
        return check();
    }

    // The mouse over the middle of the component, pressed and released.
    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        const Vector3 at = component->GetWorldPosition();
        // The window's middle is the origin of world positions, hence half the width and height
        // are added. A component at the origin is clicked at (400, 300).
        m_mouseX = static_cast<int>(std::lround(at.x)) + kGameFinishScreenWidth / 2;
        m_mouseY = static_cast<int>(std::lround(at.y)) + kGameFinishScreenHeight / 2;
        Frame();
        engine_events::PressButton(1);
        Frame();
        engine_events::ReleaseButton(1);
        Frame();
        // The mouse goes back to the corner, so that it does not hover over the clicked component
        // in later frames. A click has by then used three frames, or 30 ms, of the clock.
        m_mouseX = 0;
        m_mouseY = 0;
    }

    static IntrusivePtr<GUIComponent> Value(GameFinishScreen& screen, const char* line)
    {
        // A missing line gives null here, so a caller that is not sure of the layout has to check
        // before it uses the result.
        IntrusivePtr<GUIComponent> component = screen.GetComponent(line);
        return component ? component->FindChild("value", true) : nullptr;
    }

    static bool IsShown(GameFinishScreen& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen.GetComponent(name);
        // IsVisible also depends on the parents, so a component on a hidden page counts as not
        // shown. Tests that ask for the component's own state use IsOwnVisible.
        return component && component->IsVisible();
    }

    ManualClock clock;
    TempFolder folder;
    SceneGraph* graph { nullptr };
    IntrusivePtr<LogCapture> capture;
    GameClient* client { GameClient::Instance() };

private:
    int m_mouseX { 0 };
    int m_mouseY { 0 };
};

class GameFinishScreenTest : public FinishScreenStage {
protected:
    GameFinishScreenTest()
        : FinishScreenStage(false)
    {
    }
};

struct LineCase {
    const char* name;
    // Changes a freshly reset result, so a field that a case does not set is 0.
    std::function<void(GameResult&)> set;
    const char* line;
    bool fast;
    // Captions of the value by the time since the line began to count.
    std::vector<std::pair<int64_t, std::string>> captions;
    // The line is done then; the next one comes in the frame after.
    int64_t endMs;
    // The line that follows in the order of counting. It must still be hidden in the frame at
    // endMs and shown one frame later.
    const char* next;
};

TEST_F(GameFinishScreenTest, EachLineCountsUpToItsTargetInItsTime)
{
    // The normal captions fit the target times the elapsed share, rounded: for 4 in 400 ms, 340 ms
    // gives 3.4 and shows 3, while 350 ms gives 3.5 and shows 4. A line can therefore be done
    // before its full time. The duration of 3725999 ms is 3725 whole seconds, one hour, two
    // minutes and five seconds, and the rest of 999 ms is dropped.
    const std::vector<LineCase> cases = {
        { "zero shows 0 at once", [](GameResult&) {}, "unitskilled", false, { { 10, "0" } }, 10, "unitslost" },
        // A positive target's count starts at 1, so the 0 of its first frames is never shown.
        { "one never shows 0", [](GameResult& r) { r.unitsKilled = 1; }, "unitskilled", false,
            { { 10, "" }, { 190, "" }, { 200, "1" } }, 200, "unitslost" },
        { "four counts in 400 ms", [](GameResult& r) { r.unitsLost = 4; }, "unitslost", false,
            { { 10, "" }, { 40, "" }, { 50, "1" }, { 340, "3" }, { 350, "4" } }, 350, "damagetaken" },
        { "four counts in 50 ms fast", [](GameResult& r) { r.unitsLost = 4; }, "unitslost", true,
            { { 10, "" }, { 20, "2" }, { 40, "3" }, { 50, "4" } }, 50, "damagetaken" },
        { "damage counts in 800 ms", [](GameResult& r) { r.damageGiven = 800; }, "damagegiven", false,
            { { 400, "400" }, { 790, "790" }, { 800, "800" } }, 800, "elapsed" },
        { "a duration in hours, minutes and seconds", [](GameResult& r) { r.elapsed = 3725999; }, "elapsed", false,
            { { 800, "1:02:05" } }, 800, "money" },
        { "money with its icon", [](GameResult& r) { r.money = 250; }, "money", true, { { 100, "250#{ec}" } }, 100,
            "exp" },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen of the case before is removed and the tasks run once, so that a single finish
        // screen is counting in each case.
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        LastGameResult = GameResult();
        c.set(LastGameResult);
        IntrusivePtr<GameFinishScreen> screen = Open();
        // The click comes before the awaited line is stamped in, so both its stamp and its count
        // run at the fast speed.
        if (c.fast)
            Click(screen->GetComponent("panel"));
        ASSERT_EQ(screen->GetCountDuration(), c.fast ? GameFinishScreen::kCountFastMs : GameFinishScreen::kCountNormalMs);
        IntrusivePtr<GUIComponent> value = Value(*screen, c.line);
        ASSERT_TRUE(value);
        // The line stamps in, then counts from the first frame after its stamp.
        ASSERT_TRUE(RunUntil([&] { return screen->GetComponent(c.line)->IsOwnVisible(); }));
        const int32_t appear = c.fast ? GameFinishScreen::kAppearFastMs : GameFinishScreen::kAppearNormalMs;
        // The loop includes the end value, which makes one frame more than the stamp takes. The
        // time measured below starts from there, and without that extra frame the captions would
        // be expected 10 ms too early.
        for (int64_t stamped = 0; stamped <= appear; stamped += kGameFinishScreenFrameMs)
            Frame();
        int64_t since = 0;
        for (const auto& [at, caption] : c.captions) {
            // The captions of a case are checked in rising order of time, since the clock can only
            // move forward between them.
            while (since < at) {
                Frame();
                since += kGameFinishScreenFrameMs;
            }
            EXPECT_EQ(value->GetCaption(), caption) << at << " ms";
        }
        while (since < c.endMs) {
            Frame();
            since += kGameFinishScreenFrameMs;
        }
        // The hand-over takes exactly one frame: a line that came early or late would fail one of
        // these two checks.
        EXPECT_FALSE(IsShown(*screen, c.next)) << c.next;
        Frame();
        EXPECT_TRUE(IsShown(*screen, c.next)) << c.next;
    }
}

// While the rows count up, a row's value shows only with a number in it, and the highlight around it comes with that
// number: never a frame around an empty place.
TEST_F(GameFinishScreenTest, NoRowShowsItsValueOrItsHighlightBeforeItsFirstNumber)
{
    // Two of the seven lines, the lost units and the damage taken, keep their 0, so the rule is
    // tried on zero as well as on positive targets.
    LastGameResult.outcome = 1;
    LastGameResult.unitsKilled = 3;
    LastGameResult.damageGiven = 320;
    LastGameResult.elapsed = 754000;
    LastGameResult.money = 250;
    LastGameResult.experience = 100;
    IntrusivePtr<GameFinishScreen> screen = Open();
    const char* const lines[] = { "unitskilled", "unitslost", "damagetaken", "damagegiven", "elapsed", "money", "exp" };
    int32_t highlights = 0;
    // The checks stand inside the condition, so they are made before each frame until the counting
    // is done. A single look at the end could not see a highlight that had come too early.
    ASSERT_TRUE(RunUntil([&] {
        for (const char* line : lines) {
            const IntrusivePtr<GUIComponent> value = Value(*screen, line);
            if (value->IsOwnVisible()) {
                EXPECT_NE(value->GetCaption(), "") << line;
            }
        }
        // The highlights are not components of the screen, so they are searched among everything
        // that is drawn and recognised by their texture's name.
        for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
            const auto* effect = dynamic_cast<const SceneNode*>(node.Get());
            if (!effect || !effect->IsAlive() || effect->GetTextureName().find("statchanged") == std::string::npos)
                continue;
            ++highlights;
            // The row whose value it lies on.
            for (const char* line : lines) {
                const IntrusivePtr<GUIComponent> value = Value(*screen, line);
                // A highlight is matched with its row by height alone: less than 5 units between
                // the two centres means the same line.
                if (std::abs(value->GetWorldPosition().y - effect->GetWorldPosition().y) < 5) {
                    EXPECT_TRUE(value->IsOwnVisible() && !value->GetCaption().empty()) << line;
                }
            }
        }
        return screen->GetDoneTime() != 0;
    }));
    // Without this count the test would also pass if no highlight had been found at all.
    EXPECT_GT(highlights, 0);
}

struct MessageCase {
    int32_t outcome;
    int32_t gameKind;
    int32_t experience;
    int32_t damageGiven;
    uint16_t flags;
    // An empty key means that no message is to be shown.
    const char* key;
};

TEST(GameFinishMessages, TheNoExperienceTextFollowsOutcomeKindDamageAndFactors)
{
    // The factors are single bits of expModifier, so several can apply to one battle, and the
    // table tries which text wins then.
    constexpr uint16_t kNoobKill = 1 << 2;
    constexpr uint16_t kEnemyNaked2 = 1 << 5;
    constexpr uint16_t kNaked3 = 1 << 9;
    constexpr uint16_t kBonusLevel = 1 << 11;
    // With no experience, the text depends on the kind of game and the damage dealt: kind 0 gives
    // the tutorial's, damage of 50 in kind 1 gives the third, and no damage gives none. With some
    // experience, a lost battle gives the first text whatever the factors. In a won one the
    // combination decides: the first factor with kNaked3 gives the second text, and adding
    // kBonusLevel turns that into the fifth.
    const MessageCase cases[] = {
        { 1, 0, 0, 50, 0, "Screen.GameFinish.NoExpTutorial" },
        { 2, 1, 0, 50, 0, "Screen.GameFinish.LessExpirience3" },
        { 1, 1, 0, 0, kNoobKill, "" },
        { 2, 1, 30, 0, kNoobKill, "Screen.GameFinish.LessExpirience" },
        { 1, 1, 30, 0, kNoobKill | kNaked3, "Screen.GameFinish.LessExpirience2" },
        { 1, 1, 30, 0, kNoobKill | kBonusLevel | kNaked3, "Screen.GameFinish.LessExpirience5" },
        { 1, 1, 30, 0, kNoobKill | kBonusLevel | kEnemyNaked2, "Screen.GameFinish.LessExpirience4" },
        { 1, 1, 30, 0, kNaked3 | kEnemyNaked2, "Screen.GameFinish.LessExpirience5" },
        { 1, 1, 30, 0, kBonusLevel, "" },
        { 4, 1, 30, 0, kNoobKill | kNaked3, "" },
    };
    for (const MessageCase& c : cases) {
        GameResult result;
        result.outcome = c.outcome;
        result.experience = c.experience;
        result.damageGiven = c.damageGiven;
        result.expModifier = c.flags;
        // The cases have no names, so the inputs are printed to tell which row failed.
        EXPECT_EQ(GameFinishScreen::ChooseNoExpMessage(result, c.gameKind), c.key)
            << c.outcome << " " << c.gameKind << " " << c.experience << " " << c.damageGiven << " " << c.flags;
    }
}

struct CapCase {
    int32_t e0;
    int32_t experience;
    int8_t maxLevel;
    int32_t expected;
};

TEST_F(GameFinishScreenTest, TheTournamentCapKeepsTheExperienceBelowTheLevelAboveTheMaximum)
{
    // The level limits that the table is built on follow from the rules. If the rules change, the
    // test stops here and does not report misleading numbers below.
    ASSERT_EQ(GameRules::Instance()->e_base, 1250);
    // Levels 4 and 5 begin at 8700 and 14900.
    const CapCase cases[] = {
        { 8000, 2000, 4, 2000 },
        { 8000, 6899, 4, 6899 },
        { 8000, 7000, 4, 6899 },
        { 8000, 7000, 5, 7000 },
        { 16000, 100, 4, 0 },
    };
    for (const CapCase& c : cases)
        EXPECT_EQ(GameFinishScreen::CapExperience(c.experience, c.e0, c.maxLevel), c.expected)
            << c.e0 << " + " << c.experience << " under " << int32_t { c.maxLevel };

    // The same cap is now tried through the screen. It takes effect when a tournament match is set
    // in the client, and it changes the global result itself, so later readers of that result see
    // 6899 too.
    client->tournament = MakeCounted<Tournament>();
    client->tournament->settings.maxLevel = 4;
    client->tournament->matchState.state = GameFinishScreen::kTournamentMatch;
    LastGameResult.outcome = 1;
    LastGameResult.experience = 7000;
    IntrusivePtr<GameFinishScreen> screen = Open();
    EXPECT_EQ(LastGameResult.experience, 6899);
    EXPECT_EQ(Value(*screen, "gameexp")->GetCaption(), "6899");
}

TEST_F(GameFinishScreenTest, TwoLevelsPassedInOneFrameAreAnnouncedOnce)
{
    LastGameResult.outcome = 1;
    // From 8000 this leads to 15000, past the beginnings of level 4 at 8700 and level 5 at 14900.
    LastGameResult.experience = 7000;
    IntrusivePtr<GameFinishScreen> screen = Open();
    // The gauge does not exist while the lines still count, so its appearance marks the start of
    // the experience phase.
    ASSERT_TRUE(RunUntil([&] { return screen->GetGauge() != nullptr; }));
    EXPECT_EQ(screen->GetGauge()->GetLevel(), kOwnLevel);
    EXPECT_EQ(screen->GetLevelUpCount(), 0);
    EXPECT_FALSE(IsShown(*screen, "levelup"));

    // One frame as long as the whole count makes the gauge jump from level 3 to level 5. The
    // announcement then names the level reached and comes once, not once for each level passed.
    Frame(GameFinishScreen::kExpNormalMs);
    EXPECT_EQ(screen->GetGauge()->GetLevel(), 5);
    EXPECT_EQ(screen->GetGauge()->GetExperience(), kOwnExperience + 7000);
    EXPECT_EQ(screen->GetShownLevel(), 5);
    EXPECT_EQ(screen->GetLevelUpCount(), 1);
    EXPECT_TRUE(IsShown(*screen, "levelup"));
    EXPECT_EQ(screen->GetComponent("levelup")->GetCaption(), "Level 5 reached!");
    EXPECT_NE(screen->GetDoneTime(), 0);
    // A further frame must not announce the same level again.
    Frame();
    EXPECT_EQ(screen->GetLevelUpCount(), 1);
}

TEST_F(GameFinishScreenTest, TheGaugeCountsTheExperienceInAndEachNewLevelIsAnnounced)
{
    LastGameResult.outcome = 1;
    LastGameResult.experience = 7000;
    IntrusivePtr<GameFinishScreen> screen = Open();
    ASSERT_TRUE(RunUntil([&] { return screen->GetGauge() != nullptr; }));
    IntrusivePtr<ExpirienceGauge> gauge = screen->GetGauge();
    EXPECT_EQ(gauge->GetExperience(), kOwnExperience);
    // The fill is the share of the current level already covered: 3850 of the 4550 points between
    // 4150 and 8700, about 0.85.
    EXPECT_FLOAT_EQ(gauge->GetFill(), (8000.0f - 4150.0f) / (8700.0f - 4150.0f));
    EXPECT_EQ(gauge->GetCaret()->GetCaption(), "8000");
    std::vector<int16_t> announced;
    ASSERT_TRUE(RunUntil([&] {
        // A level is noted just when it differs from the last one, so the list holds the sequence
        // of levels and not one entry for each frame.
        if (announced.empty() || announced.back() != screen->GetShownLevel())
            announced.push_back(screen->GetShownLevel());
        return screen->GetDoneTime() != 0;
    }));
    EXPECT_EQ(announced, (std::vector<int16_t> { 3, 4, 5 }));
    // In short frames each level is passed on its own, so there are two announcements here, where
    // one long frame gives a single one.
    EXPECT_EQ(screen->GetLevelUpCount(), 2);
    EXPECT_EQ(gauge->GetLevelLabel()->GetCaption(), "Level 5: 14900");
    // The done time is set in one frame, and the buttons come with the next.
    Frame();
    EXPECT_TRUE(IsShown(*screen, "okbutton"));
    EXPECT_TRUE(screen->GetComponent("cancelbutton")->IsEnabled());
}

// The copy that flies up from a counting number, at its largest, stays on its own line: it meets no other line of
// the counted-out screen, and the gauge's copy meets neither the level-up announcement nor the lines.
TEST_F(GameFinishScreenTest, AFlyingNumberStaysOnItsOwnLine)
{
    LastGameResult.unitsKilled = 3;
    LastGameResult.unitsLost = 1;
    LastGameResult.damageTaken = 145;
    LastGameResult.damageGiven = 320;
    LastGameResult.outcome = 1;
    // From 8000 this gives 9250, past the 8700 where level 4 begins. The announcement is therefore
    // on the screen and its text is among those a flying number must not touch.
    LastGameResult.experience = 1250;
    LastGameResult.elapsed = 754000;
    LastGameResult.money = 120;
    IntrusivePtr<GameFinishScreen> screen = Open();
    Click(screen->GetComponent("panel"));
    ASSERT_TRUE(RunUntil([&] { return screen->GetDoneTime() != 0 && screen->GetGauge(); }));
    const char* const lines[] = { "unitskilled", "unitslost", "damagetaken", "damagegiven", "elapsed", "money", "exp" };
    // The boxes are measured after the counting has ended, when the captions have their final text
    // and width.
    std::vector<std::pair<std::string, DrawnBox>> texts;
    for (const char* line : lines) {
        texts.emplace_back(line, DrawnBox::Of(*screen->GetComponent(line)->GetCaptionNode()));
        texts.emplace_back(std::string(line) + " value", DrawnBox::Of(*Value(*screen, line)->GetCaptionNode()));
    }
    ASSERT_TRUE(IsShown(*screen, "levelup"));
    texts.emplace_back("levelup", DrawnBox::Of(*screen->GetComponent("levelup")->GetCaptionNode()));
    std::vector<std::pair<std::string, IntrusivePtr<SceneNode>>> sources;
    for (const char* line : lines)
        sources.emplace_back(std::string(line) + " value", Value(*screen, line)->GetCaptionNode());
    sources.emplace_back("gauge", screen->GetGauge()->GetCaret()->GetCaptionNode());
    for (const auto& [name, source] : sources) {
        SCOPED_TRACE(name);
        const IntrusivePtr<SceneNode> copy = AmbienceManager::Instance()->PlayFlyUpEffect(source);
        ASSERT_TRUE(copy);
        // Its first update starts the move; the last frame before it goes shows it at its largest.
        graph->Update();
        // The frame stops 10 ms before the effect's end. One frame later the copy would be gone
        // and there would be nothing to measure.
        Frame(AmbienceManager::kFlyUpMs - kGameFinishScreenFrameMs);
        graph->Update();
        ASSERT_TRUE(copy->IsAlive());
        const DrawnBox flying = DrawnBox::Of(*copy);
        EXPECT_GT(flying.right - flying.left, DrawnBox::Of(*source).right - DrawnBox::Of(*source).left) << "it grows";
        for (const auto& [other, box] : texts) {
            // The number's own text is left out, because the copy starts from it and may well
            // cover it.
            if (other != name) {
                EXPECT_FALSE(flying.Meets(box)) << flying << " meets " << other << " " << box;
            }
        }
        // Two more frames carry this copy past its end, so it is out of the way before the next
        // one is made.
        Frame(2 * kGameFinishScreenFrameMs);
        graph->Update();
    }
}

// Every icon of the project's icon sets (the perks' small pictures of a unit's hint among them), and the marks and
// pictures that screens spawn beside texts (the shop's cell marks, the game types, the results' flags), are drawn
// pictures: none is a square of one colour, counted over the part of its texture that its quad shows, and none shows
// only a corner of a picture that another icon shows whole. A node thinner than 8 pixels is a line or a pole.
TEST_F(GameFinishScreenTest, TheIconsAndMarksArePictures)
{
    HGE* hge = graph->GetEngine();
    // Counts the different pixel values in the part of the texture that the node's quad shows. A
    // node without a usable texture gives 1, so it fails the demand for two colours just like a
    // plain square.
    const auto colourCount = [hge](const SceneNode& node) -> size_t {
        const IntrusivePtr<TextureData> texture = node.GetTexture();
        if (!texture || !texture->GetHandle())
            return 1;
        const int width = hge->Texture_GetWidth(texture->GetHandle(), true);
        const int height = hge->Texture_GetHeight(texture->GetHandle(), true);
        const uint32_t* pixels = hge->Texture_Lock(texture->GetHandle(), true);
        if (!pixels)
            return 1;
        const SpriteGeometry& g = node.GetGeometry();
        // A quad may reach beyond its texture, so its edges are limited to the picture before
        // pixels are read. A part that lies wholly outside gives an empty range and a count of 0,
        // which fails as well.
        const int left = std::clamp(static_cast<int>(g.textureX), 0, width);
        const int top = std::clamp(static_cast<int>(g.textureY), 0, height);
        const int right = std::clamp(static_cast<int>(g.textureX + g.width), left, width);
        const int bottom = std::clamp(static_cast<int>(g.textureY + g.height), top, height);
        std::set<uint32_t> colours;
        for (int y = top; y < bottom; ++y)
            colours.insert(pixels + y * width + left, pixels + y * width + right);
        // The lock is released as soon as the pixels are counted, since many icons can share one
        // texture and will lock it again.
        hge->Texture_Unlock(texture->GetHandle());
        return colours.size();
    };

    std::vector<std::string> icons;
    // The names are taken from the text of the icon files, so an icon added there is tested
    // without a change here.
    const std::regex iconName("<icon name=\"([^\"]+)\"");
    for (const auto& file : std::filesystem::directory_iterator(std::string(ProjectDataFolder()) + "/-gui/icons")) {
        std::ifstream in(file.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator found(text.begin(), text.end(), iconName); found != std::sregex_iterator(); ++found)
            icons.push_back((*found)[1]);
    }
    // Guards against a test that passes for lack of icons, should the folder be empty or the
    // pattern no longer match.
    ASSERT_GT(icons.size(), 300u);
    // Per texture, the icons that show it whole and those that show a part of it.
    std::map<std::string, std::vector<std::string>> whole;
    std::map<std::string, std::vector<std::string>> parts;
    for (const std::string& icon : icons) {
        SCOPED_TRACE(icon);
        const IntrusivePtr<SceneNode> node = IconManager::Instance()->CreateIconNode(icon, 0xFFFFFFFF, 12, 0, 0, true);
        ASSERT_TRUE(node);
        EXPECT_GE(colourCount(*node), 2u) << "a plain square";
        const IntrusivePtr<TextureData> texture = node->GetTexture();
        if (!texture || !texture->GetHandle())
            continue;
        const SpriteGeometry& g = node->GetGeometry();
        // An icon shows its texture whole when its part starts at the corner and is at least as
        // large as the picture in both directions.
        const bool all = g.textureX == 0 && g.textureY == 0
            && static_cast<int>(g.width) >= hge->Texture_GetWidth(texture->GetHandle(), true)
            && static_cast<int>(g.height) >= hge->Texture_GetHeight(texture->GetHandle(), true);
        (all ? whole : parts)[node->GetTextureName()].push_back(icon);
    }
    for (const auto& [picture, cut] : parts) {
        // Icons that share one sheet are all parts of it, which is fine. The fault is a texture
        // that one icon shows whole and another in part.
        if (whole.contains(picture)) {
            ADD_FAILURE() << cut.front() << " shows a corner of " << picture << ", which " << whole[picture].front()
                          << " shows whole";
        }
    }

    const std::vector<std::string> templates = { "/-object/shop-item-hot.xml", "/-object/shop-item-new.xml",
        "/-object/shop-item-warn.xml", "/-object/iconbasket.xml", "/-object/status/gametype0.xml",
        "/-object/status/gametype1.xml", "/-object/status/gametype2.xml", "/-object/status/gametype3.xml",
        GameFinishScreen::kWinPicture, GameFinishScreen::kLosePicture };
    // The function is stored under a declared type so that it can call itself for the children.
    std::function<void(const SceneNode&)> check = [&](const SceneNode& node) {
        const SpriteGeometry& g = node.GetGeometry();
        if (g.displayWidth >= 8 && g.displayHeight >= 8) {
            EXPECT_GE(colourCount(node), 2u) << "a plain square of " << g.displayWidth << " x " << g.displayHeight;
        }
        for (const IntrusivePtr<SceneNode>& child : Children(node))
            check(*child);
    };
    for (const std::string& path : templates) {
        SCOPED_TRACE(path);
        // A template that cannot be spawned ends the test, because there would be no nodes to look
        // at.
        const IntrusivePtr<SceneNode> spawned = NodeTemplateCache::Instance()->Spawn(path, 0);
        ASSERT_TRUE(spawned);
        check(*spawned);
    }
}

TEST_F(GameFinishScreenTest, ALostBattleExplainsTheLessExperienceAndShowsTheRowsOnTheSecondPage)
{
    LastGameResult.outcome = 2;
    LastGameResult.experience = 30;
    // noobkill and naked1: only naked1 is among the factors shown, with the lost battle's.
    LastGameResult.expModifier = (1 << 2) | (1 << 7);
    // Anna's marks have two bits set, the lowest and the highest of the sixteen, and the other row
    // has none. The second nick carries a colour code, which must not get into the row's text.
    LastGameResultItems = { Row("Anna", 12, 40, (1 << 0) | (1 << 15)), Row("Bo#{!0xFFFF0000}b", 3, 5, 0) };
    IntrusivePtr<GameFinishScreen> screen = Open();

    IntrusivePtr<GUIComponent> modifiers = screen->GetComponent("expmodifiers");
    // Two pictures come from one flag that is shown and the lost battle. The second stands 29 to
    // the right of the first and has the lost battle's hint.
    ASSERT_EQ(modifiers->GetChildren().size(), 2u);
    EXPECT_EQ(modifiers->GetChildren()[1]->GetPosition().x, 25.0f + 29.0f);
    EXPECT_EQ(modifiers->GetChildren()[1]->GetHint(),
        "#[*0]#{exp_lost}\n" + Text("Screen.GameFinish.expfactor_lost"));
    // The sum of the raw experience of both rows, 40 + 5.
    EXPECT_EQ(Value(*screen, "rawexperience")->GetCaption(), "45");
    // The second page is still hidden here, so the component is asked for its own state and not
    // whether it can be seen.
    EXPECT_EQ(screen->GetComponent("rawexperience")->IsOwnVisible(), true);

    std::vector<IntrusivePtr<GUIComponent>> rows;
    for (const IntrusivePtr<GUIComponent>& child : screen->GetComponent("page2")->GetChildren()) {
        // The rows are added without a name, which tells them from the components that the layout
        // puts on the same page.
        if (child->name.empty())
            rows.push_back(child);
    }
    ASSERT_EQ(rows.size(), 2u);
    const float titleY = screen->GetComponent("listtitle")->GetPosition().y;
    // The rows stand below the list's title at steps of 30, in the order of the results.
    EXPECT_EQ(rows[0]->GetPosition().y, titleY + 30);
    EXPECT_EQ(rows[1]->GetPosition().y, titleY + 60);
    EXPECT_NE(rows[0]->GetCaption().find("Anna"), std::string::npos);
    EXPECT_NE(rows[0]->GetCaption().find("#{!}#{^150}12#{^270}40"), std::string::npos);
    EXPECT_EQ(rows[1]->GetCaption().find("#{!0xFFFF0000}"), std::string::npos) << rows[1]->GetCaption();
    // One picture for each of the two marks, so the bits at both ends of the field are covered.
    ASSERT_EQ(rows[0]->GetChildren().size(), 2u);
    EXPECT_EQ(rows[0]->GetChildren()[0]->GetPosition().x, 395.0f);
    EXPECT_EQ(rows[0]->GetChildren()[0]->GetWidth(), 26);

    EXPECT_TRUE(IsShown(*screen, "page1"));
    EXPECT_FALSE(IsShown(*screen, "page2"));
    IntrusivePtr<GUITab> tabs = screen->GetObject<GUITab>("tabs");
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(RunUntil([&] { return screen->GetGauge() != nullptr; }));
    EXPECT_TRUE(IsShown(*screen, "noexpiriencemsg"));
    EXPECT_EQ(screen->GetComponent("noexpiriencemsg")->GetCaption(), Text("Screen.GameFinish.LessExpirience"));
    // The explanation takes the place of the level-up announcement, so the two are not meant to be
    // shown together.
    EXPECT_EQ(screen->GetComponent("noexpiriencemsg")->GetPosition(), screen->GetComponent("levelup")->GetPosition());
    // The tabs stay hidden while the gauge counts and come with the button, so the player cannot
    // leave the first page before the counting is over.
    EXPECT_FALSE(tabs->GetOwner()->IsVisible());

    ASSERT_TRUE(RunUntil([&] { return IsShown(*screen, "okbutton"); }));
    EXPECT_TRUE(tabs->GetOwner()->IsVisible());
    tabs->Select(1);
    EXPECT_FALSE(IsShown(*screen, "page1"));
    EXPECT_TRUE(IsShown(*screen, "page2"));
}

TEST_F(GameFinishScreenTest, WithoutExperienceTheMessageShowsAndNoGaugeComes)
{
    LastGameResult.outcome = 1;
    // No experience in spite of some damage is the case that has a text of its own. Without the
    // damage there would be no message to check.
    LastGameResult.damageGiven = 10;
    IntrusivePtr<GameFinishScreen> screen = Open();
    ASSERT_TRUE(RunUntil([&] { return screen->GetDoneTime() != 0; }));
    EXPECT_FALSE(screen->GetGauge());
    EXPECT_TRUE(IsShown(*screen, "noexpiriencemsg"));
    EXPECT_EQ(screen->GetComponent("noexpiriencemsg")->GetCaption(), Text("Screen.GameFinish.LessExpirience3"));
    // Without rows the tabs stay hidden.
    Frame();
    EXPECT_TRUE(IsShown(*screen, "okbutton"));
    EXPECT_FALSE(screen->GetObject<GUITab>("tabs")->GetOwner()->IsVisible());
}

TEST_F(GameFinishScreenTest, OutcomeThreeHasNoExperiencePhaseAndNeverShowsTheTabs)
{
    LastGameResult.outcome = GameFinishScreen::kOutcomeNoExperience;
    // The experience is set to show that it appears as a number in its line, while this outcome
    // still gets neither a gauge nor a message about it.
    LastGameResult.experience = 500;
    LastGameResult.unitsKilled = 2;
    LastGameResultItems = { Row("Anna", 12, 40, 0) };
    IntrusivePtr<GameFinishScreen> screen = Open();
    EXPECT_EQ(screen->GetComponent("title")->GetCaption(), Text("Screen.GameFinish.Abort"));
    EXPECT_FALSE(screen->GetHillNode());
    ASSERT_TRUE(RunUntil([&] { return IsShown(*screen, "okbutton"); }));
    for (const char* line : { "unitskilled", "unitslost", "damagetaken", "damagegiven", "elapsed", "money", "exp" })
        EXPECT_TRUE(IsShown(*screen, line)) << line;
    EXPECT_EQ(Value(*screen, "exp")->GetCaption(), "500");
    EXPECT_FALSE(screen->GetGauge());
    EXPECT_FALSE(IsShown(*screen, "noexpiriencemsg"));
    // Ten more seconds show that the tabs are not merely late, although there is a row they could
    // lead to.
    Frame(10000);
    EXPECT_FALSE(screen->GetObject<GUITab>("tabs")->GetOwner()->IsVisible());
}

TEST_F(GameFinishScreenTest, AClickOnThePanelSpeedsUpOnceAndOkLetsTheMessagesFlow)
{
    LastGameResult.outcome = 1;
    LastGameResult.experience = 100;
    IntrusivePtr<GameFinishScreen> screen = Open();
    EXPECT_TRUE(client->IsIncomingPaused());
    // The screen switches the baking of text blocks off while it is open.
    EXPECT_FALSE(BakeTextBlocks);
    ASSERT_TRUE(screen->GetHillNode());
    IntrusivePtr<GUIComponent> panel = screen->GetComponent("panel");
    Click(panel);
    EXPECT_EQ(screen->GetCountDuration(), GameFinishScreen::kCountFastMs);
    // The panel disables itself after the first click, so a second one cannot change the speed
    // again.
    EXPECT_FALSE(panel->IsOwnEnabled());

    ASSERT_TRUE(RunUntil([&] { return IsShown(*screen, "okbutton"); }, 5000));
    EXPECT_TRUE(client->IsIncomingPaused());
    // The button has to do both: lift the pause and remove the screen. If the pause stayed, the
    // client's incoming messages would remain held back with nothing left to release them.
    Click(screen->GetComponent("okbutton"));
    EXPECT_FALSE(client->IsIncomingPaused());
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kGameFinishScreen]));
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");
}

TEST_F(GameFinishScreenTest, TheScreenClosesItselfAfterFiveMinutesAndLiftsThePause)
{
    // The flag starts as true, so that its return after the screen is gone can be told from a
    // value that was just left at false.
    BakeTextBlocks = true;
    IntrusivePtr<GameFinishScreen> screen = Open();
    EXPECT_FALSE(BakeTextBlocks);
    // The whole time but one frame passes in a single step. The pause must still be there at that
    // point, and the next 10 ms reach the limit.
    Frame(GameFinishScreen::kAutoCloseMs - kGameFinishScreenFrameMs);
    EXPECT_TRUE(client->IsIncomingPaused());
    Frame();
    EXPECT_FALSE(client->IsIncomingPaused());
    Frame();
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kGameFinishScreen]));
    // The flag comes back when the screen is destroyed and not when it closes, so the last
    // reference has to go and the tasks have to run first.
    screen = nullptr;
    Application::Instance()->GetTaskManager()->Update();
    EXPECT_TRUE(BakeTextBlocks);
    // The flag is global, so it is set back for the tests that follow.
    BakeTextBlocks = false;
}

TEST(GameFinishStamp, ThePiecesPopInOneAfterAnotherFromLeftToRightAndTheirShadowsLast)
{
    ManualClock clock;
    clock.AdvanceMilliseconds(5000);
    Application::Instance()->GetTimer()->Execute();
    // Keyframes are stored with absolute times, so the expected ones are counted from here.
    const int64_t now = Application::Instance()->GetTimer()->GetTime();
    auto caption = MakeCounted<SceneNode>();
    auto text = MakeCounted<SceneNode>();
    caption->Attach(text);
    std::vector<IntrusivePtr<SceneNode>> pieces;
    // The pieces are attached out of order on purpose: if they were stamped in the order of
    // attaching, the times below would not match.
    for (float x : { 20.0f, 0.0f, 10.0f }) {
        auto piece = MakeCounted<SceneNode>();
        piece->SetPosition(x, 0, 0);
        piece->Attach(MakeCounted<SceneNode>());
        text->Attach(piece);
        pieces.push_back(piece);
    }
    caption->SetTimer(Application::Instance()->GetTimer(), true, true);

    GameFinishScreen::StampText(caption, true, 300);
    // By x: the piece at 0 first, then 10, then 20.
    const std::vector<std::vector<int64_t>> times = { { 200, 300 }, { 100 }, { 100, 200 } };
    for (size_t i = 0; i < pieces.size(); ++i) {
        SceneNode& piece = *pieces[i];
        EXPECT_EQ(piece.GetAlpha(), 0) << i;
        EXPECT_EQ(piece.GetScale().x, 3.0f) << i;
        ASSERT_EQ(piece.GetKeyframeCount(), times[i].size()) << i;
        IntrusivePtr<Keyframe> last = piece.FindKeyframe(now + times[i].back());
        ASSERT_TRUE(last) << i;
        EXPECT_EQ(last->GetColor(), 0xFFFFFFFFu);
        EXPECT_EQ(last->GetScale().x, 1.0f);
        if (times[i].size() == 2) {
            IntrusivePtr<Keyframe> first = piece.FindKeyframe(now + times[i].front());
            ASSERT_TRUE(first) << i;
            // No alpha and a scale of 3 are the state the piece began with, so nothing changes
            // before its turn.
            EXPECT_EQ(first->GetColor(), 0x00FFFFFFu);
            EXPECT_EQ(first->GetScale().x, 3.0f);
        }
        auto shadow = DynamicPtrCast<SceneNode>(piece.GetChildren()->Nodes().front());
        // All shadows share the same times: still transparent at 280 ms and fully black at 300,
        // when the last piece has landed.
        ASSERT_TRUE(shadow->FindKeyframe(now + 280)) << i;
        EXPECT_EQ(shadow->FindKeyframe(now + 280)->GetColor(), 0x00FFFFFFu);
        ASSERT_TRUE(shadow->FindKeyframe(now + 300)) << i;
        EXPECT_EQ(shadow->FindKeyframe(now + 300)->GetColor(), 0xFF000000u);
    }

    // A node without a text leaves nothing to stamp.
    auto empty = MakeCounted<SceneNode>();
    GameFinishScreen::StampText(empty, true, 300);
    EXPECT_EQ(empty->GetKeyframeCount(), 0u);
}

// Opens the screen on a data folder whose layout for it is damaged.
class GameFinishScreenWithoutLayout : public FinishScreenStage {
protected:
    GameFinishScreenWithoutLayout()
        : FinishScreenStage(true)
    {
    }
};

TEST_F(GameFinishScreenWithoutLayout, ADamagedLayoutClosesTheScreenAndLetsTheMessagesFlow)
{
    IntrusivePtr<GameFinishScreen> screen = Open();
    EXPECT_FALSE(screen->IsLoaded());
    // The screen must give the messages free even when it cannot be shown, or the client would
    // wait behind a screen that is not there. One frame, the one in Open, is enough for that.
    EXPECT_FALSE(client->IsIncomingPaused());
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kGameFinishScreen]));
    EXPECT_TRUE(capture->ContainsAtLevel("did not load", LogLevelWarning.value));
}

// The layout without the gauge's page: the experience has nowhere to be counted.
class GameFinishScreenWithoutGaugePage : public FinishScreenStage {
protected:
    GameFinishScreenWithoutGaugePage()
        : FinishScreenStage(true)
    {
        namespace fs = std::filesystem;
        // The relative path works because the base constructor has made the temporary folder the
        // current one.
        const fs::path layout = "data/-gui/gamefinishscreen.xml";
        // A neighbouring file in the linked folder is a symbolic link into the project's data, and
        // its target shows where the intact layout lies.
        const fs::path original = fs::read_symlink("data/-gui/_repository.xml").parent_path() / layout.filename();
        std::ifstream in(original, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        std::string text = content.str();
        const std::string page = "<name>page1</name>";
        const size_t at = text.find(page);
        EXPECT_NE(at, std::string::npos);
        // The page is renamed and not removed, so the layout still loads and just the lookup of
        // "page1" finds nothing.
        if (at != std::string::npos)
            text.replace(at, page.size(), "<name>page9</name>");
        // Replaces the damaged layout in the temporary folder. The binary mode on both sides keeps
        // the remaining bytes as they were.
        std::ofstream(layout, std::ios::binary | std::ios::trunc) << text;
    }
};

TEST_F(GameFinishScreenWithoutGaugePage, TheCountingEndsAndShowsItsButtons)
{
    LastGameResult.outcome = 1;
    // There is experience to count, but no page to put the gauge on. The screen still has to set
    // its done time and show the button, or the player could not leave it by hand.
    LastGameResult.experience = 100;
    IntrusivePtr<GameFinishScreen> screen = Open();
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_FALSE(screen->GetGauge());
    EXPECT_TRUE(RunUntil([&] { return IsShown(*screen, "okbutton"); }, 20000));
    EXPECT_NE(screen->GetDoneTime(), 0);
}

}
