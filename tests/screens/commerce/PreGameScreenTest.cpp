#include "client/ChatSender.h"
#include "client/config/UserConfig.h"
#include "gui/FormatText.h"
#include "gui/InputHistory.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "client/FindScreen.h"
#include "screens/commerce/PreGameScreen.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "screens/team/UnitStorageScreen.h"
#include "sound/SoundRepository.h"
#include "support/EngineEvents.h"
#include "support/LobbyScreenStage.h"
#include "support/MessageDelivery.h"
#include "support/PreGameWire.h"
#include "support/SoundCheck.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kRoomOwnNick = "Kestrel";
constexpr int64_t kRoomFloodGapMs = 1000;

Bytes RoomWire(const GameSpec& game, const std::vector<SlotSpec>& slots)
{
    return Concat({ HeaderWire(game), SlotsWire(slots) });
}

// Message 204 to the channel.
Bytes RoomChatWire(const std::string& target, const std::string& text)
{
    return Concat({ WireText(target), WireText(text) });
}

// The room that the server's first message 403 opens, on a session with the scripted peer; the GUI on a window of
// the default size, the manual clock.
class PreGameScreenTest : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        UserConfig::Instance()->settings = UserSettings {};
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        client->ownPlayer->SetNick(kRoomOwnNick);
        client->ownPlayer->level = 5;
        PreGameScreen::Shared = PreGameSharedInput {};
    }

    void TearDown() override
    {
        engine_events::ReleaseKey(engine_events::Key::Return);
        LobbyScreenStage::TearDown();
        UserConfig::Instance()->settings = UserSettings {};
    }

    void SetArea(int8_t slots)
    {
        client->currentArea = MakeCounted<LocationArea>();
        client->currentArea->max_players_in_game = slots;
    }

    // The room as message 403 opens it: the fade to it, then its first frames.
    IntrusivePtr<PreGameScreen> Open(const GameSpec& game, const std::vector<SlotSpec>& slots)
    {
        EXPECT_TRUE(DeliverFrame(peer, *client, Message(403, RoomWire(game, slots))));
        for (int frame = 0; frame < 100 && !FindScreen<PreGameScreen>(kPreGameScreen); ++frame)
            Frame();
        IntrusivePtr<PreGameScreen> room = FindScreen<PreGameScreen>(kPreGameScreen);
        if (!room)
            return nullptr;
        while (ScreenManager::Instance()->Top() != room)
            Frame();
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
        return room;
    }

    IntrusivePtr<PreGameScreen> OpenAsCreator(const std::vector<SlotSpec>& slots, uint8_t teams = 2)
    {
        return Open({ .id = 77, .nick = kRoomOwnNick, .teams = teams }, slots);
    }

    IntrusivePtr<PreGameScreen> OpenAsGuest(const std::vector<SlotSpec>& slots)
    {
        return Open({ .id = 77, .nick = "Bo", .teams = 2 }, slots);
    }

    void Update(const GameSpec& game, const std::vector<SlotSpec>& slots)
    {
        ASSERT_TRUE(DeliverFrame(peer, *client, Message(403, RoomWire(game, slots))));
        Frame();
    }

    static bool IsEnabled(const IntrusivePtr<PreGameScreen>& room, const char* component)
    {
        IntrusivePtr<GUIComponent> found = room->GetComponent(component);
        return found && found->IsEnabled();
    }

    static bool IsPlaying(const char* music)
    {
        return AmbienceManager::Instance()->GetMusic() == SoundRepository::Instance()->GetPlaylist(music);
    }
};

TEST_F(PreGameScreenTest, OpeningSetsUpTheRoomAndItsChat)
{
    SetArea(4);
    client->autoCombat = true;
    MessageManager& chat = client->messages;
    chat.BindGui(nullptr, nullptr, nullptr);
    chat.CreateChannel("$bc", false, false);
    chat.CreateChannel("$bt", false, false);
    IntrusivePtr<PreGameScreen> room = OpenAsCreator({ { 1, kRoomOwnNick }, { 1, "Bo" } });
    ASSERT_TRUE(room);
    EXPECT_FALSE(client->IsIncomingPaused());
    EXPECT_FALSE(client->autoCombat);
    EXPECT_TRUE(IsPlaying(PreGameScreen::kCombatMusic));

    // The old battle channels made way for one new pair; the common one is the active one.
    int battleChannels = 0;
    for (const IntrusivePtr<MsgChannelData>& channel : chat.channels)
        battleChannels += channel->name == "$bc" || channel->name == "$bt" ? 1 : 0;
    EXPECT_EQ(battleChannels, 2);
    ASSERT_TRUE(chat.GetActiveChannel());
    EXPECT_EQ(chat.GetActiveChannel()->name, "$bc");
    EXPECT_EQ(chat.GetView(), room->GetObject<GUIEditBox>("messagelist"));
    IntrusivePtr<GUITab> tabs = room->GetObject<GUITab>("chattab");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(chat.GetTabs(), tabs);
    EXPECT_EQ(tabs->GetComponent()->GetWidth(), 440);
    const Vector3 at = tabs->GetComponent()->GetPosition();
    EXPECT_EQ(at.x, 105);
    EXPECT_EQ(at.y, -67);
    EXPECT_EQ(at.z, -1);
    ExpectNothingMoreSent();
}

// Where the rows of the slot panel stand: y in steps of 32, 20 more where a team starts, 20 at the top of a room
// where every player is a team of one.
TEST_F(PreGameScreenTest, RowsArePlacedByTeam)
{
    using Rows = std::array<float, PreGamePlayerSlots::kSlotCount>;
    const struct {
        const char* name;
        int8_t areaSlots;
        uint8_t teams;
        Rows y;
        std::vector<size_t> titles;
        std::vector<std::pair<size_t, uint8_t>> firstSlots;
    } cases[] = {
        { "free for all", 4, 4, { 20, 52, 84, 116, 148, 180, 212, 244, 276, 308 }, {},
            { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 } } },
        { "teams of 4 and 3", 7, 2, { 20, 52, 84, 116, 168, 200, 232, 284, 316, 348 }, { 0, 4, 7 },
            { { 1, 0 }, { 2, 4 } } },
        { "three teams", 6, 3, { 20, 52, 104, 136, 188, 220, 272, 304, 336, 368 }, { 0, 2, 4, 6 },
            { { 1, 0 }, { 2, 2 }, { 3, 4 } } },
    };
    for (const auto& c : cases) {
        SetArea(c.areaSlots);
        IntrusivePtr<PreGameScreen> room = OpenAsCreator({ { 1, kRoomOwnNick } }, c.teams);
        ASSERT_TRUE(room) << c.name;
        EXPECT_EQ(room->IsFreeForAll(), c.teams >= c.areaSlots) << c.name;
        for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot) {
            const Vector3 at = room->GetSlotComponent(slot)->GetPosition();
            EXPECT_EQ(at.x, 0) << c.name << " " << slot;
            EXPECT_EQ(at.y, c.y[slot]) << c.name << " " << slot;
            EXPECT_FLOAT_EQ(at.z, -10.1f) << c.name << " " << slot;
            const Vector3 info = room->GetInfoButton(slot)->GetPosition();
            EXPECT_EQ(info.x, -201) << c.name << " " << slot;
            EXPECT_EQ(info.y, at.y) << c.name << " " << slot;
            EXPECT_FLOAT_EQ(info.z, -10.1f + 1.1f) << c.name << " " << slot;
            EXPECT_EQ(room->GetSlotComponent(slot)->IsOwnVisible(), static_cast<int8_t>(slot) < c.areaSlots)
                << c.name << " " << slot;
            const bool title = std::find(c.titles.begin(), c.titles.end(), slot) != c.titles.end();
            EXPECT_EQ(room->GetTeamTitle(slot)->IsOwnVisible(), title) << c.name << " " << slot;
        }
        std::array<uint8_t, PreGameScreen::kTeamRecords - 1> firstSlots;
        firstSlots.fill(PreGameScreen::kNoFirstSlot);
        for (const auto& [team, slot] : c.firstSlots)
            firstSlots[team] = slot;
        for (size_t team = 0; team < firstSlots.size(); ++team)
            EXPECT_EQ(room->GetTeams()[team].firstSlot, firstSlots[team]) << c.name << " team " << team;
        ScreenManager::Instance()->RemoveAll();
        Frame();
    }
}

// Another player's nick is shown as typed: its markup is escaped in the row, and the row of a closed slot says so.
TEST_F(PreGameScreenTest, RowsShowNickLinesAndClosedSlots)
{
    SetArea(4);
    const std::string nick = "#{!0xFFFF0000}Bo";
    IntrusivePtr<PreGameScreen> room = OpenAsGuest({ { 1, nick, true }, { 1, kRoomOwnNick }, { -1 }, { 0 } });
    ASSERT_TRUE(room);
    const std::string& caption = room->GetSlotComponent(0)->GetCaption();
    EXPECT_NE(caption.find(EscapeMarkup(nick)), std::string::npos) << caption;
    EXPECT_EQ(room->GetSlotComponent(0)->GetCaptionStyle().color, 0xFFFFFF00u);
    EXPECT_EQ(room->GetSlotComponent(1)->GetCaptionStyle().color, 0xFFFF1100u);
    EXPECT_EQ(room->GetSlotComponent(2)->GetCaption(), Text("Screen.PreGame.slotclosed"));
    EXPECT_EQ(room->GetSlotComponent(3)->GetCaption(), "");
    EXPECT_TRUE(room->GetInfoButton(0)->IsOwnVisible());
    EXPECT_FALSE(room->GetInfoButton(3)->IsOwnVisible());
    EXPECT_FALSE(room->GetKickButton(0)->IsOwnVisible()) << "only the creator kicks";
    EXPECT_FALSE(room->GetComponent("banbutton")->IsOwnVisible());
}

TEST_F(PreGameScreenTest, WithoutAnAreaTheRoomHasTenSlots)
{
    client->currentArea = nullptr;
    IntrusivePtr<PreGameScreen> room = OpenAsCreator({ { 1, kRoomOwnNick }, { 0 }, { 0 }, { 0 }, { 0 }, { 0 }, { 0 },
        { 0 }, { 0 }, { 1, "Bo" } });
    ASSERT_TRUE(room);
    for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot)
        EXPECT_TRUE(room->GetSlotComponent(slot)->IsOwnVisible()) << slot;
    EXPECT_TRUE(room->GetKickButton(9)->IsOwnVisible());
    // Each panel holds only its selector.
    EXPECT_EQ(room->GetComponent("gametypepanel")->GetChildren().size(), 1u);
    EXPECT_EQ(room->GetComponent("teamcountpanel")->GetChildren().size(), 1u);
}

// Each click sends one 503; the ready and equip buttons wait for the server's next room state.
TEST_F(PreGameScreenTest, ReadyDeclaresAndWithdraws)
{
    SetArea(4);
    IntrusivePtr<PreGameScreen> room = OpenAsGuest({ { 1, "Bo" }, { 1, kRoomOwnNick } });
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->GetComponent("readybutton")->IsOwnVisible());
    EXPECT_FALSE(room->GetComponent("startbutton")->IsOwnVisible());
    Click(room->GetComponent("readybutton"));
    ExpectReceived(503, { 2 });
    EXPECT_FALSE(IsEnabled(room, "readybutton"));
    EXPECT_FALSE(IsEnabled(room, "equipbtn"));

    ASSERT_NO_FATAL_FAILURE(Update({ .id = 77, .nick = "Bo" }, { { 1, "Bo" }, { 1, kRoomOwnNick, true } }));
    EXPECT_TRUE(room->IsOwnReady());
    EXPECT_TRUE(IsEnabled(room, "readybutton"));
    EXPECT_FALSE(IsEnabled(room, "equipbtn"));
    Click(room->GetComponent("readybutton"));
    ExpectReceived(503, { 0 });

    ASSERT_NO_FATAL_FAILURE(Update({ .id = 77, .nick = "Bo" }, { { 1, "Bo" }, { 1, kRoomOwnNick } }));
    EXPECT_TRUE(IsEnabled(room, "equipbtn"));
    ExpectNothingMoreSent();
}

TEST_F(PreGameScreenTest, TheCreatorStartsOnceAllAreReady)
{
    SetArea(4);
    // Cy alone is as strong as the other team.
    IntrusivePtr<PreGameScreen> room
        = OpenAsCreator({ { 1, kRoomOwnNick }, { 1, "Bo" }, { 0 }, { 1, "Cy", false, 10 } });
    ASSERT_TRUE(room);
    EXPECT_FALSE(room->GetComponent("readybutton")->IsOwnVisible());
    EXPECT_FALSE(IsEnabled(room, "startbutton"));
    room->OnReady();

    const std::vector<SlotSpec> allReady
        = { { 1, kRoomOwnNick, true }, { 1, "Bo", true }, { 0 }, { 1, "Cy", true, 10 } };
    ASSERT_NO_FATAL_FAILURE(Update({ .id = 77, .nick = kRoomOwnNick }, allReady));
    ASSERT_TRUE(IsEnabled(room, "startbutton"));
    Click(room->GetComponent("startbutton"));
    ExpectReceived(409, {});
    EXPECT_FALSE(IsEnabled(room, "equipbtn"));
    ExpectNothingMoreSent();
}

// Automatic balance lets the creator declare ready like everybody else.
TEST_F(PreGameScreenTest, WithAutomaticBalanceTheCreatorDeclaresReady)
{
    SetArea(4);
    IntrusivePtr<PreGameScreen> room = Open({ .id = 77, .flags = GameParamsHeader::kFlagBalance, .nick = kRoomOwnNick },
        { { 1, kRoomOwnNick }, { 1, "Bo" }, { 1, "Cy" }, { 1, "Di" } });
    ASSERT_TRUE(room);
    EXPECT_FALSE(room->GetComponent("startbutton")->IsOwnVisible());
    Click(room->GetComponent("readybutton"));
    ExpectReceived(503, { 2 });
    ExpectNothingMoreSent();
}

TEST_F(PreGameScreenTest, QuitAsksToLeaveUnlessTheBattleJustStarted)
{
    SetArea(4);
    IntrusivePtr<PreGameScreen> room = OpenAsGuest({ { 1, "Bo" }, { 1, kRoomOwnNick } });
    ASSERT_TRUE(room);
    BattleController* battle = BattleController::Instance();
    battle->SetRunning(true);
    battle->battleStartTime = CoreNow();
    Click(room->GetComponent("quitbutton"));
    ExpectNothingMoreSent();
    battle->SetRunning(false);
    Click(room->GetComponent("quitbutton"));
    ExpectReceived(501, { 0 });
    ExpectNothingMoreSent();
    EXPECT_EQ(FindScreen<PreGameScreen>(kPreGameScreen), room);
}

TEST_F(PreGameScreenTest, EquipOpensTheStorageOnTheFirstUnit)
{
    SetArea(4);
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    for (size_t unit = 0; unit < GameClient::kTeamSize; ++unit) {
        client->units[unit] = MakeCounted<Unit>(1, static_cast<int64_t>(unit + 10));
        client->unitContainers[unit] = MakeCounted<GameContainer>(static_cast<int64_t>(unit + 10), 6);
    }
    client->storage = MakeCounted<GameContainer>(1, 40);
    IntrusivePtr<PreGameScreen> room = OpenAsGuest({ { 1, "Bo" }, { 1, kRoomOwnNick } });
    ASSERT_TRUE(room);
    Click(room->GetComponent("equipbtn"));
    IntrusivePtr<UnitStorageScreen> storage = FindScreen<UnitStorageScreen>(kUnitStorageScreen);
    ASSERT_TRUE(storage);
    EXPECT_EQ(ScreenManager::Instance()->Top(), storage);
    EXPECT_EQ(storage->GetSelectedUnit(), 0);
    ExpectNothingMoreSent();
}

// Settings changes 100 ms apart leave as one message 405, 300 ms after the last, as the header stands then.
TEST_F(PreGameScreenTest, SettingsGoOutOnceAfterTheLastChange)
{
    SetArea(4);
    IntrusivePtr<PreGameScreen> room = OpenAsCreator({ { 1, kRoomOwnNick }, { 1, "Bo" } });
    ASSERT_TRUE(room);
    BattleController* controller = BattleController::Instance();
    GameParamsHeader header = controller->GetGameParams().header;
    header.timeout = 80;
    controller->SetGameHeader(header);
    room->CommitSettings();
    for (int64_t passed = 0; passed < 100; passed += kStageFrameMs)
        Frame();
    header.timeout = 100;
    controller->SetGameHeader(header);
    room->CommitSettings();
    int64_t waited = 0;
    while (room->IsSettingsChangePending() && waited < 1000) {
        Frame();
        waited += kStageFrameMs;
    }
    EXPECT_GT(waited, PreGameScreen::kSettingsDelayMs);
    EXPECT_LE(waited, PreGameScreen::kSettingsDelayMs + 2 * kStageFrameMs);
    ExpectReceived(405, HeaderWire({ .id = 77, .nick = kRoomOwnNick, .timeout = 100 }));
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    ExpectNothingMoreSent();
}

// Enter clicks the say button once per press; the line goes to the selected channel and into the history.
TEST_F(PreGameScreenTest, EnterSaysOneLinePerPress)
{
    SetArea(4);
    IntrusivePtr<PreGameScreen> room = OpenAsGuest({ { 1, "Bo" }, { 1, kRoomOwnNick } });
    ASSERT_TRUE(room);
    IntrusivePtr<GUIEditBox> input = room->GetObject<GUIEditBox>("inputbox");
    ASSERT_TRUE(input);
    input->SetText("ready when you are");
    PressEnter(5);
    ExpectReceived(kMessageChatText, RoomChatWire("$bc", "ready when you are"));
    ExpectNothingMoreSent();
    EXPECT_EQ(input->GetText(), "");
    EXPECT_EQ(InputHistory::Instance()->GetEntries().back(), "ready when you are");

    Advance(kRoomFloodGapMs);
    input->SetText("/bt team only");
    PressEnter(1);
    ExpectReceived(kMessageChatText, RoomChatWire("$bt", "team only"));
    EXPECT_EQ(InputHistory::Instance()->GetEntries().back(), "/bt team only");

    // Within the flood interval the line is refused and stays in the box.
    input->SetText("too soon");
    Click(room->GetComponent("saybutton"));
    ExpectNothingMoreSent();
    EXPECT_EQ(input->GetText(), "too soon");
}

TEST_F(PreGameScreenTest, DragPictureFollowsTheMouseUntilTheRightButtonIsReleased)
{
    SetArea(4);
    IntrusivePtr<PreGameScreen> room = OpenAsCreator({ { 1, kRoomOwnNick }, { 1, "Bo" } });
    ASSERT_TRUE(room);
    Click(room->GetSlotComponent(1));
    EXPECT_EQ(room->GetDraggedSlot(), 1);
    ASSERT_TRUE(room->GetDragNode());
    EXPECT_TRUE(room->GetComponent("banbutton")->IsEnabled());

    const WindowPoint to { 600, 500 };
    RunTasksAt(graph->GetEngine(), to.x, to.y);
    const Vector3 at = room->GetDragNode()->GetPosition();
    EXPECT_EQ(at.x, to.x - kStageWidth / 2);
    EXPECT_EQ(at.y, to.y - kStageHeight / 2);

    engine_events::PressButton(3);
    Frame();
    EXPECT_TRUE(PreGameScreen::Shared.rightDown);
    EXPECT_EQ(room->GetDraggedSlot(), 1);
    engine_events::ReleaseButton(3);
    Frame();
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);
    EXPECT_FALSE(room->GetDragNode());
    ExpectNothingMoreSent();
}

TEST_F(PreGameScreenTest, AStateThatMovesTheDraggedPlayerAwayEndsTheDrag)
{
    SetArea(4);
    IntrusivePtr<PreGameScreen> room = OpenAsCreator({ { 1, kRoomOwnNick }, { 1, "Bo" } });
    ASSERT_TRUE(room);
    Click(room->GetSlotComponent(1));
    ASSERT_EQ(room->GetDraggedSlot(), 1);
    ASSERT_NO_FATAL_FAILURE(Update({ .id = 77, .nick = kRoomOwnNick }, { { 1, kRoomOwnNick }, { 1, "Bo", true } }));
    EXPECT_EQ(room->GetDraggedSlot(), 1);
    EXPECT_TRUE(room->GetDragNode());
    ASSERT_NO_FATAL_FAILURE(Update({ .id = 77, .nick = kRoomOwnNick }, { { 1, kRoomOwnNick }, { 0 }, { 1, "Bo" } }));
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);
    EXPECT_FALSE(room->GetDragNode());
    ExpectNothingMoreSent();
}

TEST_F(PreGameScreenTest, ClosingKeepsTheBattleMusicWhileABattleRuns)
{
    for (bool running : { false, true }) {
        SetArea(4);
        IntrusivePtr<PreGameScreen> room = OpenAsGuest({ { 1, "Bo" }, { 1, kRoomOwnNick } });
        ASSERT_TRUE(room) << running;
        ASSERT_TRUE(IsPlaying(PreGameScreen::kCombatMusic)) << running;
        BattleController::Instance()->SetRunning(running);
        IntrusivePtr<GUIEditBox> list = room->GetObject<GUIEditBox>("messagelist");
        ScreenManager::Instance()->RemoveAll();
        room = nullptr;
        Application::Instance()->GetTaskManager()->Update();
        EXPECT_EQ(IsPlaying(PreGameScreen::kMenuMusic), !running) << running;
        EXPECT_EQ(IsPlaying(PreGameScreen::kCombatMusic), running) << running;
        EXPECT_NE(client->messages.GetView(), list) << running;
        BattleController::Instance()->SetRunning(false);
    }
}

}

namespace {

// The creator of a room of two teams of two in an area of four slots, Bo beside the creator and Cy in team 2.
class PreGameRoomPanelTest : public PreGameScreenTest {
protected:
    IntrusivePtr<PreGameScreen> OpenFour()
    {
        SetArea(4);
        return OpenAsCreator({ { 1, kRoomOwnNick }, { 1, "Bo" }, { 0 }, { 1, "Cy" } });
    }
};

TEST_F(PreGameRoomPanelTest, TheCreatorArrangesTheRoomWithTheMouse)
{
    IntrusivePtr<PreGameScreen> room = OpenFour();
    ASSERT_TRUE(room);
    // A press on a player and its release over another slot moves the player.
    Drag(PointOf(room->GetSlotComponent(1)), PointOf(room->GetSlotComponent(2)));
    ExpectReceived(407, { 1, 2 });
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);
    // Pressed and released on one player: picked up until the next press.
    Click(room->GetSlotComponent(3));
    EXPECT_EQ(room->GetDraggedSlot(), 3);
    EXPECT_EQ(room->GetSlotComponent(3)->GetCaptionStyle().color, 0xFF555555u);
    Click(room->GetSlotComponent(3));
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);
    Click(room->GetSlotComponent(3));
    Click(room->GetSlotComponent(0));
    ExpectReceived(407, { 3, 0 });
    // Dropped on the ban button: banned.
    Click(room->GetSlotComponent(1));
    Click(room->GetComponent("banbutton"));
    ExpectReceived(406, Concat({ WireText("Bo"), { 1 } }));
    EXPECT_EQ(room->GetDraggedSlot(), PreGameScreen::kNoSlot);
    // The free slot closes (two teams keep a slot), the kick and info buttons ask about their row's player.
    Click(room->GetSlotComponent(2));
    ExpectReceived(408, { 2, 0 });
    EXPECT_FALSE(room->GetKickButton(0)->IsOwnVisible()) << "never the creator's own row";
    EXPECT_TRUE(room->GetKickButton(3)->IsOwnVisible());
    Click(room->GetKickButton(3));
    ExpectReceived(406, Concat({ WireText("Cy"), { 0 } }));
    Click(room->GetInfoButton(1));
    ExpectChatCommand("/whois Bo");
    ExpectNothingMoreSent();
}

TEST_F(PreGameRoomPanelTest, RightClicksPutTheNickIntoTheChatLineOrToggleAFreeSlot)
{
    IntrusivePtr<PreGameScreen> room = OpenFour();
    ASSERT_TRUE(room);
    const auto rightClick = [this](const IntrusivePtr<GUIComponent>& row) { RightClick(PointOf(row)); };
    rightClick(room->GetSlotComponent(3));
    EXPECT_EQ(room->GetObject<GUIEditBox>("inputbox")->GetText(), "Cy ");
    rightClick(room->GetSlotComponent(2));
    ExpectReceived(408, { 2, 0 });
    ExpectNothingMoreSent();

    ScreenManager::Instance()->RemoveAll();
    room = OpenAsGuest({ { 1, "Bo" }, { 1, kRoomOwnNick }, { 0 }, { -1 } });
    ASSERT_TRUE(room);
    rightClick(room->GetSlotComponent(2));
    rightClick(room->GetSlotComponent(3));
    Click(room->GetSlotComponent(3));
    ExpectNothingMoreSent();
}

TEST_F(PreGameRoomPanelTest, HintsTitlesAndSigns)
{
    IntrusivePtr<PreGameScreen> room = OpenFour();
    ASSERT_TRUE(room);
    EXPECT_EQ(room->GetSlotComponent(1)->GetHint(), Text("Screen.PreGame.clicktorelocate"));
    EXPECT_EQ(room->GetSlotComponent(2)->GetHint(), Text("Screen.PreGame.clicktoclose"));
    EXPECT_EQ(room->GetTeamTitle(0)->GetCaption(), FormatText(Text("Screen.PreGame.teamnumber"), { 1 })
            + FormatText(Text("Screen.PreGame.teamlevel"), { 10 }));
    EXPECT_FALSE(room->GetComponent("sign_suspicious")->IsOwnVisible());

    // Two players with one key: both marked, the sign shown. A free slot of a one-slot team cannot close.
    SetArea(2);
    ASSERT_NO_FATAL_FAILURE(Update({ .id = 77, .nick = kRoomOwnNick },
        { { 1, kRoomOwnNick, false, 5, 0, 9 }, { 1, "Bo", false, 5, 0, 9 } }));
    EXPECT_TRUE(room->GetComponent("sign_suspicious")->IsOwnVisible());
    EXPECT_EQ(room->GetSlots().player[0]->flags & 1, 1);
    EXPECT_EQ(room->GetSlots().player[1]->flags & 1, 1);
    ASSERT_NO_FATAL_FAILURE(Update({ .id = 77, .nick = kRoomOwnNick }, { { 1, kRoomOwnNick }, { 0 } }));
    EXPECT_EQ(room->GetSlotComponent(1)->GetHint(), "");
    Click(room->GetSlotComponent(1));
    ExpectNothingMoreSent();

    // In a free-for-all room the creator's row has no cursor and no relocation hint.
    SetArea(4);
    ASSERT_NO_FATAL_FAILURE(
        Update({ .id = 77, .nick = kRoomOwnNick, .teams = 4 }, { { 1, kRoomOwnNick }, { 1, "Bo" } }));
    ASSERT_TRUE(room->IsFreeForAll());
    EXPECT_EQ(room->GetSlotComponent(0)->GetHint(), "");
    EXPECT_EQ(room->GetSlotComponent(1)->GetHint(), Text("Screen.PreGame.clicktorelocate"));
}

TEST_F(PreGameRoomPanelTest, AJoiningPlayerSoundsTheCall)
{
    IntrusivePtr<PreGameScreen> room = OpenFour();
    ASSERT_TRUE(room);
    KeepPlayingOnceStarted("/sound/enter_combat.ogg");
    StopSound("/sound/enter_combat.ogg");
    ASSERT_NO_FATAL_FAILURE(Update({ .id = 77, .nick = kRoomOwnNick }, { { 1, kRoomOwnNick }, { 1, "Bo" }, { 0 } }));
    EXPECT_FALSE(IsSoundPlaying("/sound/enter_combat.ogg")) << "a player left";
    ASSERT_NO_FATAL_FAILURE(
        Update({ .id = 77, .nick = kRoomOwnNick }, { { 1, kRoomOwnNick }, { 1, "Bo" }, { 1, "Di" } }));
    EXPECT_TRUE(IsSoundPlaying("/sound/enter_combat.ogg"));
    StopSound("/sound/enter_combat.ogg");
}

// The room's checks, by the levels, the units and the tournament.
class PreGameChecksTest : public PreGameScreenTest {
protected:
    IntrusivePtr<PreGameScreen> Room(const std::vector<SlotSpec>& slots, const GameSpec& game)
    {
        if (IntrusivePtr<PreGameScreen> room = FindScreen<PreGameScreen>(kPreGameScreen)) {
            room->ApplyGameState(ReadHeader(game), ReadSlots(slots));
            return room;
        }
        return Open(game, slots);
    }
};

TEST_F(PreGameChecksTest, TeamsAreUnbalancedWhenTheLargestLevelSumExceedsTheSmallestByTheFactor)
{
    SetArea(4);
    const struct {
        const char* name;
        std::vector<uint8_t> levels;
        bool unbalanced;
    } cases[] = {
        { "33 against 20", { 5, 28, 10, 10 }, true },
        { "32 against 20", { 5, 27, 10, 10 }, false },
        { "a total of 10", { 5, 3, 1, 1 }, false },
        { "one team", { 5, 28, 0, 0 }, false },
    };
    for (const auto& c : cases) {
        std::vector<SlotSpec> slots { { 1, kRoomOwnNick, false, c.levels[0] }, { 1, "Bo", false, c.levels[1] } };
        for (const auto& [nick, level] : { std::pair { "Cy", c.levels[2] }, std::pair { "Di", c.levels[3] } })
            slots.push_back(level != 0 ? SlotSpec { 1, nick, false, level } : SlotSpec {});
        IntrusivePtr<PreGameScreen> room = Room(slots, { .id = 77, .nick = kRoomOwnNick });
        ASSERT_TRUE(room) << c.name;
        EXPECT_EQ(room->GetChecks().unbalanced, c.unbalanced) << c.name;
        EXPECT_EQ(room->GetComponent("overloadedmsg")->IsOwnVisible(), c.unbalanced) << c.name;
        EXPECT_EQ(room->GetComponent("startbutton")->IsOwnVisible(), !c.unbalanced) << c.name;
        if (c.unbalanced) {
            EXPECT_EQ(room->GetComponent("overloadedmsg")->GetCaption(), Text("Screen.PreGame.unbalanced"));
        }
    }
}

TEST_F(PreGameChecksTest, BalanceNeedsTwoTeamsAndFourPlayers)
{
    SetArea(4);
    const struct {
        const char* name;
        int players;
        bool shown;
    } cases[] = { { "three players", 3, false }, { "four players", 4, true } };
    for (const auto& c : cases) {
        std::vector<SlotSpec> slots { { 1, kRoomOwnNick }, { 1, "Bo" }, { 1, "Cy" }, { 0 } };
        if (c.players == 4)
            slots[3] = { 1, "Di" };
        IntrusivePtr<PreGameScreen> room = Room(slots, { .id = 77, .flags = 0x8000, .nick = kRoomOwnNick });
        ASSERT_TRUE(room);
        EXPECT_EQ(room->GetComponent("balancetitle")->IsOwnVisible(), c.shown) << c.name;
        EXPECT_EQ((BattleController::Instance()->GetGameParams().header.flags & 0x8000) != 0, c.shown) << c.name;
        if (c.shown) {
            EXPECT_FALSE(room->GetComponent("balanceautobtn")->IsOwnEnabled()) << "the selected one";
        }
    }
    // The manual button switches balance off and commits the change.
    Click(FindScreen<PreGameScreen>(kPreGameScreen)->GetComponent("balancemanualbtn"));
    EXPECT_EQ(BattleController::Instance()->GetGameParams().header.flags & 0x8000, 0);
    EXPECT_TRUE(FindScreen<PreGameScreen>(kPreGameScreen)->IsSettingsChangePending());
}

TEST_F(PreGameChecksTest, ATournamentMatchListsItsConditions)
{
    SetArea(4);
    client->currentArea->id = 2;
    auto tournament = MakeCounted<Tournament>();
    tournament->settings.flags = Tournament::kFlagActive;
    tournament->settings.areaId = 2;
    tournament->matchState.state = TournamentMatchState::kStateMatch;
    tournament->matchState.opponent->nick = "Bo";
    client->tournament = tournament;
    auto special = MakeCounted<Stuff>();
    special->id = 9;
    special->modifications.ids = { 3, 0, 0 };
    const struct {
        const char* name;
        bool specialItem;
        uint8_t type;
        bool removeItems;
        std::string conditions;
    } cases[] = {
        { "a valid match", false, 1, false, "" },
        { "only a special item", true, 1, true, Text("tournament.battlecondition4") },
        { "a special item and the game type", true, 2, false,
            Text("tournament.battlecondition3") + Text("tournament.battlecondition4") },
    };
    for (const auto& c : cases) {
        client->unitContainers[1] = MakeCounted<GameContainer>(1, 10);
        if (c.specialItem)
            client->unitContainers[1]->AddStuff(special);
        IntrusivePtr<PreGameScreen> room
            = Room({ { 1, kRoomOwnNick }, { 0 }, { 1, "Bo" } }, { .id = 77, .nick = kRoomOwnNick, .type = c.type });
        ASSERT_TRUE(room) << c.name;
        EXPECT_EQ(room->GetOpponentSlot(), 2) << c.name;
        IntrusivePtr<GUIComponent> sign = room->GetComponent("sign_tournament");
        EXPECT_TRUE(sign->IsOwnVisible()) << c.name;
        EXPECT_EQ(room->GetChecks().removeItems, c.removeItems) << c.name;
        EXPECT_EQ(room->GetChecks().tournamentConditions, c.conditions) << c.name;
        EXPECT_EQ(sign->GetCaption(), Text(c.conditions.empty() ? "tournament.battle_valid" : "tournament.battle_invalid"))
            << c.name;
        EXPECT_EQ(room->GetComponent("startbutton")->IsOwnVisible(), !c.removeItems) << c.name;
        EXPECT_EQ(room->GetComponent("overloadedmsg")->IsOwnVisible(), c.removeItems) << c.name;
        if (c.removeItems) {
            EXPECT_EQ(room->GetComponent("overloadedmsg")->GetCaption(), Text("Screen.PreGame.removeart"));
        }
    }
    client->unitContainers[1] = nullptr;
    client->tournament = nullptr;
}

TEST_F(PreGameChecksTest, TheExtraExperienceBonusByLevelAndFactor)
{
    const struct {
        int32_t level;
        double factor;
        int32_t bonus;
    } cases[] = {
        { 0, 1.0, 3 }, // the rate of level 1
        { 1, 0.0, 0 }, { 1, 0.5, 2 }, { 1, 1.0, 3 },
        { 4, 0.0, 0 }, { 4, 0.5, 21 }, { 4, 1.0, 43 },
        { 6, 0.0, 0 }, { 6, 0.5, 150 }, { 6, 1.0, 300 },
        { 40, 1.0, 300 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreGameScreen::ExtraExperienceBonus(c.level, c.factor), c.bonus) << c.level << " " << c.factor;
}

TEST_F(PreGameChecksTest, TurnTimeAndLevelButtons)
{
    SetArea(4);
    IntrusivePtr<PreGameScreen> room
        = Room({ { 1, kRoomOwnNick }, { 1, "Bo" } }, { .id = 77, .nick = kRoomOwnNick, .timeout = 120 });
    ASSERT_TRUE(room);
    EXPECT_EQ(room->GetComponent("turntimevalue")->GetCaption(), "02:00");
    EXPECT_FALSE(room->GetComponent("timeaddbtn")->IsOwnEnabled());
    // A click the disabled button would not take: the header holds 140, shows and sends 120, stores 140.
    room->OnTurnTime(1);
    EXPECT_EQ(UserConfig::Instance()->settings.timeout, 140);
    EXPECT_EQ(BattleController::Instance()->GetGameParams().header.timeout, 120);
    EXPECT_EQ(room->GetComponent("turntimevalue")->GetCaption(), "02:00");
    Click(room->GetComponent("timedecbtn"));
    EXPECT_EQ(room->GetComponent("turntimevalue")->GetCaption(), "01:40");
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    ExpectReceived(405, HeaderWire({ .id = 77, .nick = kRoomOwnNick, .timeout = 100 }));

    // Level buttons by the own level, in a room of level-5 players.
    const struct {
        uint8_t level;
        int8_t min;
        int8_t max;
        std::array<bool, 4> enabled; // min down, min up, max down, max up
    } cases[] = {
        { 1, 1, 2, { false, false, false, false } },
        { 2, 2, 50, { true, false, true, false } },
        { 3, 2, 50, { false, true, true, false } },
        { 3, 3, 49, { true, false, true, true } },
    };
    for (const auto& c : cases) {
        client->ownPlayer->level = c.level;
        room = Room({ { 1, kRoomOwnNick, false, c.level }, { 1, "Bo" } },
            { .id = 77, .nick = kRoomOwnNick, .levelMin = c.min, .levelMax = c.max });
        const char* names[] = { "levelmindecbtn", "levelminaddbtn", "levelmaxdecbtn", "levelmaxaddbtn" };
        for (size_t button = 0; button < 4; ++button)
            EXPECT_EQ(room->GetComponent(names[button])->IsOwnEnabled(), c.enabled[button])
                << int(c.level) << " " << names[button];
    }
    // A level-1 player cannot raise the maximum above 2.
    client->ownPlayer->level = 1;
    room = Room({ { 1, kRoomOwnNick, false, 1 }, { 1, "Bo", false, 1 } },
        { .id = 77, .nick = kRoomOwnNick, .levelMin = 1, .levelMax = 2 });
    room->OnLevelLimit(2);
    EXPECT_EQ(BattleController::Instance()->GetGameParams().header.level_max, 2);
    EXPECT_EQ(UserConfig::Instance()->settings.levelMax, 2);
    EXPECT_EQ(room->GetComponent("levelvalue")->GetCaption(), "1-2");
}

TEST_F(PreGameChecksTest, GameTypeAndTeamCountButtonsFollowTheArea)
{
    SetArea(4);
    client->currentArea->max_teams_in_game = 3;
    client->currentArea->settings = { { 1, 1 }, { 3, 2 } };
    IntrusivePtr<PreGameScreen> room = Room({ { 1, kRoomOwnNick }, { 1, "Bo" } }, { .id = 77, .nick = kRoomOwnNick });
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->GetGameTypeButton(1) && room->GetGameTypeButton(3));
    EXPECT_FALSE(room->GetGameTypeButton(2));
    EXPECT_FALSE(room->GetGameTypeButton(1)->IsOwnEnabled()) << "the current type";
    EXPECT_TRUE(room->GetGameTypeButton(3)->IsOwnEnabled());
    const std::vector<int64_t> tags { 4, 2, 3 };
    for (size_t j = 0; j < 10; ++j) {
        IntrusivePtr<GUIComponent> button = room->GetTeamCountButton(j);
        EXPECT_EQ(button->IsOwnVisible(), j < 3) << j;
        if (j < 3) {
            EXPECT_EQ(button->GetTag(), tags[j]) << j;
        }
    }
    EXPECT_FALSE(room->GetTeamCountButton(1)->IsOwnEnabled()) << "two teams now";
    Click(room->GetGameTypeButton(3));
    EXPECT_EQ(BattleController::Instance()->GetGameParams().header.gametype, 3);
    EXPECT_EQ(UserConfig::Instance()->settings.gameType, 3);
    Click(room->GetTeamCountButton(0));
    EXPECT_EQ(BattleController::Instance()->GetGameParams().header.teamCount, 4);
    EXPECT_TRUE(room->IsFreeForAll());

    // Without a current area the room builds neither.
    ScreenManager::Instance()->RemoveAll();
    client->currentArea = nullptr;
    room = Open({ .id = 78, .nick = kRoomOwnNick }, { { 1, kRoomOwnNick } });
    ASSERT_TRUE(room);
    EXPECT_FALSE(room->GetGameTypeButton(1));
    EXPECT_FALSE(room->GetTeamCountButton(0));
}

}
