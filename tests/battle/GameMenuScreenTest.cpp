/*
 * Drives the in-battle menu and its quit popups against a scripted peer, checking both what
 * appears on screen and what is sent. A test describes a battle in a small spec, which the fixture
 * turns into participants, living units and a start time on the shared battle controller. It then
 * opens the menu, clicks at real window positions and runs frames until the screens react.
 * Messages are checked last, because a toggled abort switch is reported when the menu goes and
 * leaving is requested after the final Yes. The controller, screen stack, user settings and last
 * toggle time outlive a test, so they are set up and cleared around it.
 */
#include "battle/view/GameMenuScreen.h"
#include "battle/view/MarkManager.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "media/SceneGraph.h"
#include "model/world/GameTurnManager.h"
#include "model/world/GameUnitManager.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/PopupMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kMenuWidth = 800;
constexpr int kMenuHeight = 600;
constexpr int64_t kMenuFrameMs = 20;
// All eight bytes differ, so an id that was truncated or byte-swapped on its way through the wire
// format would not match.
constexpr int64_t kMenuOwnId = 0x0102030405060708LL;
// 0x55 is 85, while the other participants get ids from 101 up. The mate's units therefore count
// for the own team through their team field, without a matching entry in the participant list.
constexpr int64_t kMenuMateId = 0x55;
constexpr uint8_t kMenuOwnTeam = 1;
constexpr int64_t kMinuteMs = 60000;

// The defaults describe a battle that offers both switches: kind 1, six players, ten minutes old,
// with living units on both sides of the own team. The cases override single fields with
// designated initializers, which must follow the declaration order, so moving a field here can
// break them.
struct MenuBattle {
    int32_t kind { 1 };
    uint16_t flags { 0 };
    int64_t sinceStartMs { 10 * kMinuteMs };
    size_t participants { 6 };
    size_t watchers { 0 };
    bool ownWatching { false };
    int32_t ownUnits { 1 };
    int32_t mateUnits { 2 };
};

// A battle's session with the scripted peer, the GUI on screen and the project's data.
class GameMenuScreenTest : public LobbyPeerFixture {
protected:
    // A failed assertion here makes googletest skip the test body, so the tests can rely on the
    // graph. The own id is set after entering the lobby and must equal the one Participants
    // writes, or the menu finds no own participant.
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        graph = StartGuiScene(folder, kMenuWidth, kMenuHeight);
        ASSERT_TRUE(graph);
        SetStartupPopupLayouts();
        client->Reset();
        Connect();
        EnterLobby();
        client->ownPlayer->id = kMenuOwnId;
        Advance(1000);
        GameMenuScreen::LastAbortToggleTime = 0;
        // The settings object is shared, and the mark switch test leaves this option off. Setting
        // it here makes the mark box start as on in whichever order the tests run.
        UserConfig::Instance()->settings.showMarkFlag = true;
    }

    // Runs before the base fixture's destructor, so the client can still be used. The screens go
    // first and the tasks get one update, so that whatever the closing screens still do finds the
    // battle's managers in place; after that the managers are dropped.
    ~GameMenuScreenTest() override
    {
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        battle->EndBattle();
        battle->turnManager = nullptr;
        battle->unitManager = nullptr;
        battle->markManager = nullptr;
        battle->spectator = false;
        client->ownPlayer = nullptr;
        GameMenuScreen::LastAbortToggleTime = 0;
    }

    // The own player first, then the others; the first watchers others watch.
    static IntrusivePtr<GameTurnManager> Participants(const MenuBattle& spec)
    {
        BaseFile::ShortStringLengths = true;
        Wire wire;
        wire << static_cast<int16_t>(spec.participants);
        for (size_t i = 0; i < spec.participants; ++i) {
            Player player(0, "P" + std::to_string(i));
            player.id = i == 0 ? kMenuOwnId : 100 + static_cast<int64_t>(i);
            const bool watching = i == 0 ? spec.ownWatching : i <= spec.watchers;
            wire << int8_t { 0x41 } << uint8_t { kMenuOwnTeam } << static_cast<int8_t>(i) << uint32_t { 0 }
                 << static_cast<int8_t>(watching ? 3 : 0) << PlayerWire(player) << uint8_t { 0 };
        }
        IntrusivePtr<MemoryFile> stream = Stream(wire.Get());
        // Reading has to start at the participant count, the first value written.
        stream->Seek(0, BaseFile::kSeekBegin);
        auto turns = MakeCounted<GameTurnManager>();
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns one; a failed read is recorded and the test goes on.
        EXPECT_TRUE(turns->Read(*stream));
        return turns;
    }

    // A positive hp is what makes the unit count as living. Own and mate units share the team and
    // differ by owner.
    static IntrusivePtr<GameUnit> LivingUnit(int64_t owner, int64_t id)
    {
        auto unit = MakeCounted<GameUnit>();
        unit->unit = MakeCounted<Unit>(owner, id);
        unit->team = static_cast<int8_t>(kMenuOwnTeam);
        unit->status.hp = 30;
        return unit;
    }

    // Can be called again within a test: it replaces the turn, unit and mark managers, so a table
    // of cases starts each row from a fresh battle. Menus made earlier belong to the previous row.
    void StartBattle(const MenuBattle& spec)
    {
        battle->SetRunning(true);
        GameParams params;
        params.header.gametype = spec.kind;
        params.header.flags = spec.flags;
        battle->SetGameParams(params);
        // The start is counted back from the current clock: the default of 600000 ms puts it ten
        // minutes ago, and a negative value puts it in the future.
        battle->battleStartTime = Now() - spec.sinceStartMs;
        battle->ownTeam = static_cast<int8_t>(kMenuOwnTeam);
        battle->spectator = spec.ownWatching;
        battle->turnManager = Participants(spec);
        // Points at the entry inside the turn manager, so tests see the menu's changes to byte1
        // and can alter the player's id through it. It has to be fetched anew for each battle.
        participant = battle->turnManager->FindPlayer(kMenuOwnId);
        GameUnitManager::UnitList units;
        for (int32_t i = 0; i < spec.ownUnits; ++i)
            units.push_back(LivingUnit(kMenuOwnId, 1000 + i));
        for (int32_t i = 0; i < spec.mateUnits; ++i)
            units.push_back(LivingUnit(kMenuMateId, 2000 + i));
        battle->unitManager = MakeCounted<GameUnitManager>(units);
        battle->markManager = MakeCounted<MarkManager>(true);
    }

    static int64_t Now() { return Application::Instance()->GetTimer()->GetTime(); }

    // Moves the clock by 20 ms before the tasks run, with the pointer left where the last click
    // put it.
    void Frame()
    {
        Advance(kMenuFrameMs);
        RunTasksAt(graph->GetEngine(), m_mouseX, m_mouseY);
    }

    // The position is stored before clicking because the frames run during the click read it. The
    // assertion on a missing component leaves this method but not the calling test.
    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        const WindowPoint at = WindowPointOf(*component, kMenuWidth, kMenuHeight);
        m_mouseX = at.x;
        m_mouseY = at.y;
        ClickWithFrames(at, [this](WindowPoint) { Frame(); });
    }

    // The frame after the push lets the screen stack take the menu in, so that clicks can reach
    // it.
    IntrusivePtr<GameMenuScreen> OpenMenu()
    {
        auto menu = MakeCounted<GameMenuScreen>();
        EXPECT_TRUE(menu->IsLoaded());
        ScreenManager::Instance()->Push(menu, 0, true);
        Frame();
        return menu;
    }

    // Frames until the menu has left the stack and was let go.
    void CloseMenu(IntrusivePtr<GameMenuScreen>& menu, const char* button)
    {
        Click(menu->GetComponent(button));
        menu = nullptr;
        for (int i = 0; i < 50 && ScreenManager::Instance()->FindByName(ScreenNames[kGameMenuScreen]); ++i)
            Frame();
        Frame();
        EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kGameMenuScreen]));
    }

    // Gives null when the top screen is of another type, which lets tests check that no popup is
    // left.
    static IntrusivePtr<PopupScreen> TopPopup()
    {
        return IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()));
    }

    static std::string Text(const char* key) { return LanguageResources::Instance()->GetText(key); }

    SceneGraph* graph { nullptr };
    BattleController* battle { BattleController::Instance() };
    IntrusivePtr<PlayerItem> participant;

private:
    int m_mouseX { 0 };
    int m_mouseY { 0 };
};

TEST_F(GameMenuScreenTest, SwitchesShowByTheBattleAndTheButtonsCarryTheirIcons)
{
    struct Case {
        const char* name;
        MenuBattle battle;
        bool abortShown;
        bool markShown;
    };
    // Six playing participants are the least that show the abort switch: six with one watcher
    // leave five and hide it, seven with one leave six and show it. Exactly thirty minutes still
    // counts as in time. Kind 0 hides the mark switch instead, and kind 3 hides the abort switch.
    const Case cases[] = {
        { "six playing", {}, true, true },
        { "five playing", { .participants = 5 }, false, true },
        { "six with one watching", { .participants = 6, .watchers = 1 }, false, true },
        { "three with one watching count all", { .participants = 3, .watchers = 1 }, false, true },
        { "seven with one watching", { .participants = 7, .watchers = 1 }, true, true },
        { "kind 3", { .kind = 3 }, false, true },
        { "kind 0", { .kind = 0 }, true, false },
        { "thirty minutes", { .sinceStartMs = 30 * kMinuteMs }, true, true },
        { "thirty-one minutes", { .sinceStartMs = 31 * kMinuteMs }, false, true },
        { "a start in the future", { .sinceStartMs = -kMinuteMs }, true, true },
        { "the own player watching", { .ownWatching = true }, false, true },
    };
    for (const Case& c : cases) {
        StartBattle(c.battle);
        // The menu is built but not pushed, so the checks cover what its constructor sets up and
        // need no frames.
        auto menu = MakeCounted<GameMenuScreen>();
        ASSERT_TRUE(menu->IsLoaded()) << c.name;
        EXPECT_EQ(menu->GetComponent("abortswitch")->IsOwnVisible(), c.abortShown) << c.name;
        EXPECT_EQ(menu->GetComponent("markswitch")->IsOwnVisible(), c.markShown) << c.name;
        EXPECT_TRUE(menu->GetComponent("abortswitch")->IsEnabled()) << c.name;
        EXPECT_EQ(menu->GetSwitchBox(0)->GetCaption(), GameMenuScreen::kSwitchOff) << c.name;
        EXPECT_EQ(menu->GetSwitchBox(1)->GetCaption(), GameMenuScreen::kSwitchOn) << c.name;
    }
    // Built on the battle of the last row; the button captions do not depend on the switches being
    // shown.
    auto menu = MakeCounted<GameMenuScreen>();
    EXPECT_EQ(menu->GetComponent("optionsbutton")->GetCaption(), "#{btn_options} Options");
    EXPECT_EQ(menu->GetComponent("exitgamebutton")->GetCaption(), "#{btn_exit} Quit");
    EXPECT_EQ(menu->GetComponent("cancelbutton")->GetCaption(), "#{btn_cancel} Close");
    EXPECT_EQ(menu->name, ScreenNames[kGameMenuScreen]);

    // Without the own participant the switches keep the layout's state and there are no boxes.
    participant->player->id = kMenuOwnId + 1;
    auto stranger = MakeCounted<GameMenuScreen>();
    EXPECT_FALSE(stranger->GetSwitchBox(0));
    EXPECT_EQ(stranger->GetComponent("cancelbutton")->GetCaption(), "#{btn_cancel} Close");
    // Without a turn manager not even the button captions are set, unlike the case above where
    // just the own participant is missing.
    battle->turnManager = nullptr;
    auto bare = MakeCounted<GameMenuScreen>();
    EXPECT_EQ(bare->GetComponent("cancelbutton")->GetCaption(), "");
    ExpectNothingMoreSent();
}

TEST_F(GameMenuScreenTest, TheAbortWishReachesThePeerOnceWhenTheMenuGoes)
{
    StartBattle({});
    IntrusivePtr<GameMenuScreen> menu = OpenMenu();
    Click(menu->GetSwitchBox(0));
    // The wish is bit 0x04 of the participant's byte: 0x41 becomes 0x45 when switched on and
    // returns to 0x41 when switched off.
    EXPECT_EQ(participant->byte1, 0x45);
    EXPECT_EQ(menu->GetSwitchBox(0)->GetCaption(), GameMenuScreen::kSwitchOn);
    EXPECT_EQ(GameMenuScreen::LastAbortToggleTime, Now());

    // Within the cooldown the box refuses; after it, it flips back.
    Click(menu->GetSwitchBox(0));
    EXPECT_EQ(participant->byte1, 0x45);
    // The frames of the clicks add to this minute, so the third click falls clearly after the
    // cooldown that began with the first.
    Advance(kMinuteMs);
    Click(menu->GetSwitchBox(0));
    EXPECT_EQ(participant->byte1, 0x41);
    EXPECT_EQ(menu->GetSwitchBox(0)->GetCaption(), GameMenuScreen::kSwitchOff);
    ExpectNothingMoreSent();
    CloseMenu(menu, "cancelbutton");
    // The byte is back at its starting value and is still sent once: having toggled is what
    // counts, not a difference from the start.
    ExpectReceived(503, { 0x41 });
    ExpectNothingMoreSent();
}

TEST_F(GameMenuScreenTest, TheMarkSwitchChangesTheOptionAndSendsNothing)
{
    StartBattle({});
    IntrusivePtr<GameMenuScreen> menu = OpenMenu();
    Click(menu->GetSwitchBox(1));
    EXPECT_FALSE(UserConfig::Instance()->settings.showMarkFlag);
    // The change must reach the running battle's mark manager as well as the stored option.
    EXPECT_FALSE(battle->markManager->IsShowingAll());
    EXPECT_EQ(menu->GetSwitchBox(1)->GetCaption(), GameMenuScreen::kSwitchOff);
    EXPECT_EQ(participant->byte1, 0x41);
    // The mark switch must not start the cooldown of the abort switch.
    EXPECT_EQ(GameMenuScreen::LastAbortToggleTime, 0);
    CloseMenu(menu, "cancelbutton");
    ExpectNothingMoreSent();
}

TEST_F(GameMenuScreenTest, AMenuOpenedWithinAMinuteOfAToggleGreysTheAbortSwitch)
{
    StartBattle({});
    const std::string caption = Text("Screen.Game.menuabort");
    struct Case {
        int64_t agoMs;
        bool enabled;
    };
    // The two rows sit one second either side of the minute, wide enough that the 20 ms frames
    // cannot push the first one over. They share one battle, which works because the greyed row
    // leaves the byte at 0x41 for the second.
    for (const Case& c : { Case { 59000, false }, Case { 61000, true } }) {
        GameMenuScreen::LastAbortToggleTime = Now() - c.agoMs;
        IntrusivePtr<GameMenuScreen> menu = OpenMenu();
        IntrusivePtr<GUIComponent> abort = menu->GetComponent("abortswitch");
        EXPECT_EQ(abort->IsEnabled(), c.enabled) << c.agoMs;
        EXPECT_EQ(abort->GetCaption(), (c.enabled ? "" : GameMenuScreen::kGreyed) + caption) << c.agoMs;
        if (!c.enabled) {
            // A click on the disabled box changes nothing.
            menu->OnSwitchClick(menu->GetSwitchBox(0));
            // The handler was just called directly; this goes through the window as well, so the
            // refusal is checked both in the handler and for a real click.
            Click(menu->GetSwitchBox(0));
            EXPECT_EQ(participant->byte1, 0x41);
            EXPECT_EQ(menu->GetSwitchBox(0)->GetCaption(), GameMenuScreen::kSwitchOff);
            CloseMenu(menu, "cancelbutton");
            ExpectNothingMoreSent();
        } else {
            Click(menu->GetSwitchBox(0));
            EXPECT_EQ(participant->byte1, 0x45);
            CloseMenu(menu, "cancelbutton");
            ExpectReceived(503, { 0x45 });
        }
    }
}

TEST_F(GameMenuScreenTest, LeavingAsksByTheLadderAndEndsInTheLeaveRequest)
{
    const std::string first = Text("Screen.Game.quitpopup");
    const std::string units = first + Text("Screen.Game.quitwarning1");
    const std::string second = Text("Screen.Game.quitwarning2");
    const std::string third = Text("Screen.Game.quitwarning3");
    struct Case {
        const char* name;
        MenuBattle battle;
        std::vector<std::string> popups;
    };
    // The unit warning joins the first question when the own player has living units and the kind
    // is not 0. Kind 3 or bit 0x20 then adds the third text whatever the time. Otherwise the
    // second text follows after the first minute, or earlier with bit 0x04 or 0x8000. It is left
    // out when no teammate has units: two own and no mate units end after one popup, even at ten
    // minutes.
    const Case cases[] = {
        { "kind 0", { .kind = 0, .ownUnits = 2, .mateUnits = 2 }, { first } },
        { "bit 0x20", { .flags = 0x20 }, { units, third } },
        { "kind 3", { .kind = 3 }, { units, third } },
        { "kind 3 early", { .kind = 3, .sinceStartMs = 30000 }, { units, third } },
        { "early", { .sinceStartMs = 30000 }, { units } },
        { "early but bit 0x04", { .flags = 0x04, .sinceStartMs = 30000 }, { units, second } },
        { "early but bit 0x8000", { .flags = 0x8000, .sinceStartMs = 30000 }, { units, second } },
        { "past the first minute", { .kind = 2, .sinceStartMs = 61000 }, { units, second } },
        { "no own units", { .ownUnits = 0 }, { first } },
        { "the team's last units", { .ownUnits = 2, .mateUnits = 0 }, { units } },
    };
    for (const Case& c : cases) {
        StartBattle(c.battle);
        IntrusivePtr<GameMenuScreen> menu = OpenMenu();
        CloseMenu(menu, "exitgamebutton");
        for (const std::string& text : c.popups) {
            IntrusivePtr<PopupScreen> popup = TopPopup();
            ASSERT_TRUE(popup) << c.name;
            EXPECT_EQ(PopupMessageOf(*popup), text) << c.name;
            // Checked before each Yes, so a request sent while questions are still open fails
            // here.
            ExpectNothingMoreSent();
            Click(popup->GetYesButton());
            // A follow-up popup also ends the wait, as it is a different object. Holding the old
            // popup keeps its address from being reused, so the comparison stays reliable.
            for (int i = 0; i < 20 && TopPopup() == popup; ++i)
                Frame();
        }
        EXPECT_FALSE(TopPopup()) << c.name;
        // One leave request per row, after the last Yes; consuming it here keeps the next row's
        // check for silence valid.
        ExpectReceived(501, { 1 });
    }
    ExpectNothingMoreSent();
}

TEST_F(GameMenuScreenTest, AWatcherLeavesWithoutAPopup)
{
    StartBattle({ .ownWatching = true });
    IntrusivePtr<GameMenuScreen> menu = OpenMenu();
    CloseMenu(menu, "exitgamebutton");
    EXPECT_FALSE(TopPopup());
    ExpectReceived(501, { 1 });
    // The window's close button takes the same way.
    GameMenuScreen::ShowQuitPopup(nullptr);
    EXPECT_FALSE(TopPopup());
    ExpectReceived(501, { 1 });
    ExpectNothingMoreSent();
}

TEST_F(GameMenuScreenTest, TheOptionsButtonSwapsTheMenuForTheOptionsAndTheClockRunsForTheQuitPopup)
{
    StartBattle({});
    IntrusivePtr<GameMenuScreen> menu = OpenMenu();
    CloseMenu(menu, "optionsbutton");
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name, ScreenNames[kOptionsScreen]);
    // Clears the options screen so that the timer checks below start from an empty stack.
    ScreenManager::Instance()->RemoveAll();

    // The quit popup lets the game clock run, but not past another screen's hold.
    IntrusivePtr<Timer> gameTimer = Application::Instance()->GetGameTimer();
    gameTimer->SetRunning(false);
    // The timer has a running switch and a separate count of holds, and runs when the switch is on
    // and no hold is left. Here the switch is off and one hold stands in for another screen; the
    // popup may turn the switch on, but the hold must still win.
    gameTimer->AddHold();
    GameMenuScreen::ShowQuitPopup(nullptr);
    EXPECT_FALSE(gameTimer->IsRunning());
    gameTimer->RemoveHold();
    ScreenManager::Instance()->RemoveAll();
    Frame();
    EXPECT_TRUE(gameTimer->IsRunning()) << "the switch is on once the holds are gone";
    ExpectNothingMoreSent();
}

}
