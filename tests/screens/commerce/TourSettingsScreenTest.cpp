/*
 * Drives the tournament settings screen through the buttons of its rows and checks the rows'
 * texts, the screen's settings and the chat commands that come out. SetUp gives each test a fresh
 * tournament; a test changes that tournament first and opens the screen afterwards, because the
 * screen edits its own copy of the settings. Rows are addressed by field number and their buttons
 * by pair number, through Button, Value and Press. Tests that send something compare the command
 * text, then check that the screen leaves the stack and that nothing more was sent.
 */
#include "client/ChatSender.h"
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "model/lobby/TimeSynchronizer.h"
#include "model/world/LocationManager.h"
#include "screens/commerce/TourSettingsScreen.h"
#include "support/Bytes.h"
#include "support/LobbyScreenStage.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// Same unit as startTime and the values of GetFileTimeNow, so multiples of it can be added to them
// directly.
constexpr int64_t kHour = Tournament::kHourUnits;
constexpr int64_t kDay = 24 * kHour;

// The moderator's settings screen over the lobby, with the data tree's locations (areas 1, 2, 3, 5 and 6 open
// from levels 1, 8, 20, 25 and 30; area 4 from 51).
class TourSettingsScreenTest : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        // A fatal assertion inside StartStage ends only that function; the wrapper makes SetUp
        // stop as well, so the lines below do not run on a stage that failed to start.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        LocationManager::Instance()->Load(std::string(kLocationsFileName));
        client->tournament = MakeCounted<Tournament>();
    }

    IntrusivePtr<TourSettingsScreen> Open()
    {
        auto screen = MakeCounted<TourSettingsScreen>();
        Show(screen);
        return screen;
    }

    // The child's name is made of the direction and the pair, so pair 2 increasing is
    // "incbutton2". A missing row or button gives null, which Press turns into a failed assertion.
    static IntrusivePtr<GUIComponent> Button(TourSettingsScreen& screen, int32_t field, int32_t pair, bool increase)
    {
        IntrusivePtr<GUIComponent> row = screen.GetField(field);
        return row ? row->FindChild((increase ? "incbutton" : "decbutton") + std::to_string(pair), true) : nullptr;
    }

    static std::string Value(TourSettingsScreen& screen, int32_t field)
    {
        IntrusivePtr<GUIComponent> row = screen.GetField(field);
        IntrusivePtr<GUIComponent> value = row ? row->FindChild("value", false) : nullptr;
        return value ? value->GetCaption() : "<none>";
    }

    // Presses the button that many times, the last by the mouse.
    void Press(TourSettingsScreen& screen, int32_t field, int32_t pair, bool increase, int32_t times = 1)
    {
        IntrusivePtr<GUIComponent> button = Button(screen, field, pair, increase);
        // A failed assertion leaves just this helper; the calling test goes on with its next line.
        ASSERT_TRUE(button) << field << " " << pair;
        // Starts at 1 because the click below is the last press: times = 6 makes five direct
        // handler calls and one click, times = 1 the click alone.
        for (int32_t time = 1; time < times; ++time)
            screen.OnFieldButton(button);
        Click(button);
    }

    // Closing may take some frames, so up to 30 are run, stopping as soon as the screen has left
    // the stack.
    void ExpectClosed(const IntrusivePtr<Screen>& screen)
    {
        for (int frame = 0; frame < 30 && OnStack(screen); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(screen));
    }
};

TEST_F(TourSettingsScreenTest, ANewTournamentIsEditableAndACreatedOneOnlyInItsPrizes)
{
    // Flags 0x0005 are the created bit 0x0001 together with 0x0004. In that state the prize rows
    // keep their buttons, and it is the "tour_setprizes" button that is disabled.
    const struct {
        const char* name;
        uint16_t flags;
        bool created;
        bool prizes;
    } cases[] = {
        { "new", 0x0000, false, true },
        { "created", 0x0001, true, true },
        { "finished", 0x0005, true, false },
    };
    for (const auto& c : cases) {
        // Removes the screen of the previous case, so that Open shows one built from the flags set
        // next.
        ScreenManager::Instance()->RemoveAll();
        client->tournament->settings.flags = c.flags;
        IntrusivePtr<TourSettingsScreen> screen = Open();
        ASSERT_TRUE(screen->IsLoaded()) << c.name;
        EXPECT_EQ(screen->name, "TourSettingsScreen");
        // Holds for the new tournament too, whose own flags are 0: the screen sets the created bit
        // in its copy.
        EXPECT_EQ(screen->GetSettings().flags & 1, 1) << c.name;
        for (int32_t field = 0; field < TourSettingsScreen::kFieldCount; ++field) {
            const bool editable = !c.created || field >= TourSettingsScreen::kFieldFirstPrize;
            IntrusivePtr<GUIComponent> button = Button(*screen, field, 1, true);
            ASSERT_TRUE(button) << field;
            EXPECT_EQ(button->IsOwnVisible(), editable) << c.name << " field " << field;
            EXPECT_EQ(button->GetTag(), 100 * field + 1);
        }
        // Both tag checks fit 100 * field + 10 * (pair - 1), plus 1 for an increase button: field
        // 10, pair 4, decreasing gives 1000 + 30 + 0 = 1030.
        EXPECT_EQ(Button(*screen, 10, 4, false)->GetTag(), 1030);
        EXPECT_EQ(screen->GetComponent("tour_create")->IsOwnEnabled(), !c.created) << c.name;
        EXPECT_EQ(screen->GetComponent("tour_finish")->IsOwnEnabled(), c.created) << c.name;
        EXPECT_EQ(screen->GetComponent("tour_setprizes")->IsOwnEnabled(), c.prizes) << c.name;
    }
}

TEST_F(TourSettingsScreenTest, TheRowsValuesAndTheirRanges)
{
    IntrusivePtr<TourSettingsScreen> screen = Open();
    const std::string no = Text("no");
    const std::string yes = Text("yes");
    EXPECT_EQ(Value(*screen, 0), "10 - 15");
    EXPECT_EQ(Value(*screen, 1), LocationManager::Instance()->GetArea(1)->GetTitle());
    EXPECT_EQ(Value(*screen, 2), no);
    EXPECT_EQ(Value(*screen, 9), "24");
    EXPECT_EQ(Value(*screen, 10), "#{!0xFFFF0000}<undefined>");

    // Levels: the minimum drags the maximum up and never goes below 3.
    Press(*screen, 0, 1, true, 6);
    // Six steps take the minimum from 10 to 16, past the maximum of 15, which follows to 16. Equal
    // bounds are shown as a single number.
    EXPECT_EQ(Value(*screen, 0), "16");
    Press(*screen, 0, 2, false);
    // The maximum cannot be lowered below the minimum, so the press changes nothing.
    EXPECT_EQ(Value(*screen, 0), "16");
    Press(*screen, 0, 1, false, 20);
    // Twenty steps down from 16 stop at 3, and the maximum stays at 16. Forty steps up would then
    // give 56 and stop at 50.
    EXPECT_EQ(Value(*screen, 0), "3 - 16");
    Press(*screen, 0, 2, true, 40);
    EXPECT_EQ(Value(*screen, 0), "3 - 50");

    // The flags of the yes-or-no rows.
    const uint16_t flags[] = { 0x100, 0x80, 0x200, 0x10, 0x20, 0x40 };
    for (int32_t field = 2; field <= 7; ++field) {
        // Even fields use the increase button and odd ones the decrease button, which shows that
        // either one toggles the row. The second press clears the flag again, so the next field is
        // compared against 0x0001 plus its own bit alone.
        Press(*screen, field, 1, field % 2 == 0);
        EXPECT_EQ(Value(*screen, field), yes) << field;
        EXPECT_EQ(screen->GetSettings().flags, 0x0001 | flags[field - 2]) << field;
        Press(*screen, field, 1, true);
        EXPECT_EQ(Value(*screen, field), no) << field;
    }

    // Hours per round 6..96.
    Press(*screen, 9, 1, false, 30);
    // 24 - 30 is held at 6, and 6 + 100 below is held at 96.
    EXPECT_EQ(Value(*screen, 9), "6");
    Press(*screen, 9, 1, true, 100);
    EXPECT_EQ(Value(*screen, 9), "96");
}

TEST_F(TourSettingsScreenTest, TheLocationStepsOverAreasClosedToTheMinimumLevelAndStopsAtTheEnds)
{
    IntrusivePtr<TourSettingsScreen> screen = Open();
    const auto title = [](int16_t id) { return LocationManager::Instance()->GetArea(id)->GetTitle(); };
    // Level 10: areas 1 and 2.
    Press(*screen, 1, 1, true, 3);
    // Three presses from area 1 end at area 2, as area 3 needs level 20 and the minimum is 10.
    EXPECT_EQ(screen->GetSettings().areaId, 2);
    EXPECT_EQ(Value(*screen, 1), title(2));
    Press(*screen, 0, 1, true, 15);
    ASSERT_EQ(screen->GetSettings().minLevel, 25);
    EXPECT_EQ(screen->GetAllowedLocations(), (std::set<uint16_t> { 1, 2, 3, 5 }));
    // At minimum level 25 the step up from 3 skips area 4 and lands on 5, and the next one stays
    // there because area 6 needs level 30. The way back skips 4 again and stops at 1.
    const struct {
        bool increase;
        uint16_t area;
    } steps[] = { { true, 3 }, { true, 5 }, { true, 5 }, { false, 3 }, { false, 2 }, { false, 1 }, { false, 1 } };
    for (const auto& step : steps) {
        Press(*screen, 1, 1, step.increase);
        EXPECT_EQ(screen->GetSettings().areaId, step.area);
        EXPECT_EQ(Value(*screen, 1), title(static_cast<int16_t>(step.area)));
    }
    // An area the new minimum level cannot enter falls back to area 1.
    Press(*screen, 0, 1, false, 17);
    // The minimum is now 25 - 17 = 8, just enough for area 2. One level less closes it while it is
    // selected, which forces the fallback.
    Press(*screen, 1, 1, true);
    EXPECT_EQ(screen->GetSettings().areaId, 2);
    Press(*screen, 0, 1, false);
    EXPECT_EQ(screen->GetSettings().minLevel, 7);
    EXPECT_EQ(screen->GetSettings().areaId, 1);
    EXPECT_EQ(screen->GetAllowedLocations(), (std::set<uint16_t> { 1 }));
    Press(*screen, 1, 1, true);
    EXPECT_EQ(screen->GetSettings().areaId, 1);
}

TEST_F(TourSettingsScreenTest, PrizesMoveByThousandsOrTenThousandsWithShiftWithinTheirBounds)
{
    IntrusivePtr<TourSettingsScreen> screen = Open();
    Press(*screen, 10, 1, false);
    EXPECT_EQ(screen->GetSettings().prizes[0].money, 0);
    Press(*screen, 10, 1, true, 2);
    EXPECT_EQ(Value(*screen, 10), "2000#{ec}");
    engine_events::PressKey(engine_events::Key::LeftShift);
    // A frame runs after each key event so that the changed Shift state is in effect for the
    // presses that follow.
    Frame();
    Press(*screen, 10, 1, true);
    EXPECT_EQ(screen->GetSettings().prizes[0].money, 12000);
    // 12000 plus 200 steps of 10000 would be 2012000; the amount stops at exactly 1000000, so the
    // later step of 1000 down gives 999000.
    Press(*screen, 10, 1, true, 200);
    EXPECT_EQ(screen->GetSettings().prizes[0].money, 1000000);
    engine_events::ReleaseKey(engine_events::Key::LeftShift);
    Frame();
    Press(*screen, 10, 1, false);
    EXPECT_EQ(screen->GetSettings().prizes[0].money, 999000);

    const std::string format = Text("tournament.prizeart");
    // The second prize: artefacts only, then the third number by fives up to 50.
    Press(*screen, 11, 2, true, 2);
    Press(*screen, 11, 3, true, 20);
    Press(*screen, 11, 4, true, 11);
    // Pair 2 counts by ones to 2, pair 3 stops at 15 after twenty presses, and pair 4 would reach
    // 55 by fives but stops at 50.
    EXPECT_EQ(Value(*screen, 11), FormatText(format, { 2, 15, 50 }));
    Press(*screen, 11, 4, false, 11);
    Press(*screen, 11, 2, true, 12);
    // Eleven steps of five down from 50 stop at 0, and 2 + 12 presses of pair 2 stop at 10.
    EXPECT_EQ(Value(*screen, 11), FormatText(format, { 10, 15, 0 }));
    Press(*screen, 11, 1, true);
    EXPECT_EQ(Value(*screen, 11), "1000#{ec} + " + FormatText(format, { 10, 15, 0 }));
    Press(*screen, 11, 2, false, 10);
    // With pair 2 back at 0 the artefact part disappears from the text, although pair 3 was not
    // lowered.
    EXPECT_EQ(Value(*screen, 11), "1000#{ec}");
}

TEST_F(TourSettingsScreenTest, TheStartCountsFromTheDayOfAnHourFromNow)
{
    const int64_t now = GetFileTimeNow(true);
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    // Day and hour both come from an hour ahead of now. At 14:20 that gives hour 15 of the same
    // day; at 23:30 it gives hour 0 of the next day, so midnight is the next day's.
    SplitFileTime(now + kHour, year, month, day, hour, minute, second, millisecond);
    const int64_t midnight = MakeFileTime(year, month, day, 0, 0, 0);

    const struct {
        const char* name;
        int64_t start;
        int64_t shown;
    } cases[] = {
        { "none: midnight of that day", 0, midnight },
        { "less than an hour ahead: kept until a date button", now + kHour / 2, now + kHour / 2 },
        { "later: kept", now + 3 * kDay, now + 3 * kDay },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->tournament->settings.startTime = c.start;
        IntrusivePtr<TourSettingsScreen> screen = Open();
        EXPECT_EQ(screen->GetSettings().startTime, c.shown) << c.name;
        EXPECT_EQ(Value(*screen, 8), FormatFileTime(c.shown, false, false)) << c.name;
    }

    ScreenManager::Instance()->RemoveAll();
    client->tournament->settings.startTime = now + kHour / 2;
    IntrusivePtr<TourSettingsScreen> screen = Open();
    EXPECT_EQ(screen->GetStartDay(), midnight);
    // The hour is that of an hour from now and not that of the stored start: at 14:20 the start is
    // 14:50, but the hour buttons count from 15.
    EXPECT_EQ(screen->GetStartHour(), hour);
    Press(*screen, 8, 2, true);
    // The first press of a date button replaces the kept start by midnight plus whole hours. The
    // min covers a run in which the hour is already 23 and cannot rise.
    EXPECT_EQ(screen->GetSettings().startTime, midnight + std::min(hour + 1, 23) * kHour);
    Press(*screen, 8, 2, false, 30);
    EXPECT_EQ(screen->GetSettings().startTime, midnight);
    Press(*screen, 8, 1, false);
    // The day offset does not go below 0, so the start stays on the first day; upwards it stops at
    // 30 days.
    EXPECT_EQ(screen->GetSettings().startTime, midnight);
    Press(*screen, 8, 1, true, 40);
    Press(*screen, 8, 2, true, 40);
    EXPECT_EQ(screen->GetDayOffset(), 30);
    EXPECT_EQ(screen->GetStartHour(), 23);
    EXPECT_EQ(screen->GetSettings().startTime, midnight + 30 * kDay + 23 * kHour);
    EXPECT_EQ(Value(*screen, 8), FormatFileTime(midnight + 30 * kDay + 23 * kHour, false, false));
}

TEST_F(TourSettingsScreenTest, CreateAndSetPrizesSendTheCopyOnTheServersClockAndClose)
{
    // The server's clock runs two hours ahead of the local one.
    client->timeSync->offset = 2 * kHour;
    client->tournament->settings.startTime = GetFileTimeNow(true) + 3 * kDay;
    IntrusivePtr<TourSettingsScreen> screen = Open();
    Press(*screen, 0, 2, true, 5);
    Press(*screen, 3, 1, true);
    Press(*screen, 9, 1, true, 12);
    // Read before the click, to compare the sent time with the start the screen held in local
    // time.
    const int64_t local = screen->GetSettings().startTime;
    Click(screen->GetComponent("tour_create"));
    // Flags 129 are 0x0001 plus the 0x80 set by row 3. Then follow area 1, levels 10 and 20 (15 +
    // 5), 36 hours per round (24 + 12) and the start moved two hours on to the server's clock.
    ExpectChatCommand("/tournament 1 129 1 10 20 36 " + std::to_string(local + 2 * kHour));
    ExpectClosed(screen);
    EXPECT_EQ(client->tournament->settings.flags, 0) << "the copy is the screen's own";

    client->tournament->settings.flags = 0x0001;
    screen = Open();
    Press(*screen, 10, 1, true, 3);
    Press(*screen, 10, 2, true, 2);
    Press(*screen, 11, 4, true, 2);
    Click(screen->GetComponent("tour_setprizes"));
    // After the 2 come four numbers for each of two prizes: 3000, 2, 1, 0 and 0, 0, 1, 10. The
    // third number of a prize is 1 without any press, and two steps of pair 4 make 10.
    ExpectChatCommand("/tournament 2 3000 2 1 0 0 0 1 10");
    ExpectClosed(screen);
    ExpectNothingMoreSent();
}

TEST_F(TourSettingsScreenTest, DeletingAsksFirstAndSendsOnlyOnYes)
{
    client->tournament->settings.flags = 0x0001;
    IntrusivePtr<TourSettingsScreen> screen = Open();
    // The refusal comes first and must leave the screen open and send nothing, so the second round
    // can ask again on the same screen.
    for (const char* answer : { "nobutton", "yesbutton" }) {
        Click(screen->GetComponent("tour_finish"));
        Frame();
        IntrusivePtr<GUIScreen> popup(dynamic_cast<GUIScreen*>(ScreenManager::Instance()->Top().Get()));
        ASSERT_TRUE(popup && popup != screen) << answer;
        EXPECT_EQ(popup->GetComponent("messagetext")->GetCaption(), "Do you REALLY want\nto DELETE tournament?");
        // Clicks are blocked for this long after a screen gains focus, so without the wait the
        // click on the answer would be ignored.
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
        Click(popup->GetComponent(answer));
        ExpectClosed(popup);
        // The answer is a plain character pointer; turning it into a string compares the text and
        // not the address.
        if (std::string(answer) == "nobutton") {
            ExpectNothingMoreSent();
            EXPECT_TRUE(OnStack(screen));
        }
    }
    ExpectChatCommand("/tournament -1");
    ExpectClosed(screen);
    ExpectNothingMoreSent();
}

}
