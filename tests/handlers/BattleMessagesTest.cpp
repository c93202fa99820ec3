/*
 * Sends battle messages through the peer and checks the controller calls, stored values, screens
 * and log lines they lead to. While a battle runs the client only queues such frames, so Replay
 * takes the queued message out and hands it to its handler directly. A probe on the controller
 * records each reported operation with its arguments, and tests compare that list as a whole,
 * order included. Battle start and result are also followed through their switch actions, which
 * the tests execute by hand. The controller and the screen stack are singletons, so the fixture
 * ends the battle and clears them on both sides of a test.
 */
#include "battle/control/SwitchToGameAction.h"
#include "battle/view/ChangeStuffScreen.h"
#include "battle/view/GameFinishScreen.h"
#include "client/FindScreen.h"
#include "client/MessageDispatch.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "gui/TransitionScreen.h"
#include "handlers/BattleMessages.h"
#include "handlers/MessagePopup.h"
#include "model/world/TeamColorTable.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/UnitInventoryScreen.h"
#include "support/BattleStartWire.h"
#include "support/DataItems.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"

#include <bit>
#include <string>
#include <vector>

namespace {

constexpr int64_t kOwnId = 700;
constexpr int64_t kRivalId = 40;
constexpr int64_t kStrayId = 41;
// Belongs to no participant and no unit, for messages about somebody the battle doesn't know.
constexpr int64_t kStrangerId = 999;
// Slot order of the own team. StartBattle places only the first two, which leaves 803 as an own
// unit without a battle unit.
constexpr int64_t kUnitIds[] = { 801, 802, 803 };
constexpr int64_t kRivalUnitId = 901;
constexpr int8_t kRivalColour = 3;
// Lies outside the team colour table, so this participant's name is shown without a colour code.
constexpr int8_t kStrayColour = 20;
// The number of unread bytes follows directly after this text in the log.
constexpr const char* kLeftOver = " ---->>>  Stream has unprocessed data: ";

// One operation reported by the controller's probe. All arguments are widened to 64 bits, so IDs,
// coordinates and flags fit in the same list.
struct Call {
    std::string operation;
    std::vector<int64_t> arguments;

    bool operator==(const Call&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print readable
// calls when two lists differ, so it has to stay in the namespace of Call.
void PrintTo(const Call& call, std::ostream* out)
{
    *out << call.operation << testing::PrintToString(call.arguments);
}

// The type of each argument decides how many bytes are written, which is why callers spell out
// int8_t or uint16_t; a bare 2 would go out as an int. The fold writes the values from left to
// right.
template<class... Values>
Bytes Fields(Values... values)
{
    Wire wire;
    (wire << ... << values);
    return wire.Get();
}

Bytes Cell(int16_t x, int16_t y)
{
    return Fields(x, y);
}

// The items are all rifles and differ only in their IDs, and the container writes itself in its
// own format.
Bytes ContainerWire(int64_t owner, std::initializer_list<int64_t> itemIds)
{
    GameContainer container(owner, 40);
    for (int64_t id : itemIds)
        container.AddStuff(MakeItem(id, kRifleProto));
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    container.Write(*stream);
    return Content(stream);
}

// Only the ID, nick and colour vary. The fixed values around them complete the entry as
// GameTurnManager::Read expects it.
Bytes ParticipantWire(int64_t id, const std::string& nick, int8_t colour)
{
    Player player;
    player.id = id;
    player.SetNick(nick);
    return Fields(int8_t { 0 }, uint8_t { 1 }, colour, uint32_t { 25000 }, int8_t { 0 }, PlayerWire(player),
        uint8_t { 0 });
}

// Builds the participants by reading a wire image, as a real list would arrive. The leading 3 must
// equal the number of entries that follow.
IntrusivePtr<GameTurnManager> Participants()
{
    const Bytes wire = Concat({ Fields(int16_t { 3 }), ParticipantWire(kOwnId, "Kestrel", 0),
        ParticipantWire(kRivalId, "Rival", kRivalColour), ParticipantWire(kStrayId, "Stray", kStrayColour) });
    IntrusivePtr<MemoryFile> stream = Stream(wire);
    // Reading has to begin at the first byte, wherever the stream stood after it was filled.
    stream->Seek(0, BaseFile::kSeekBegin);
    auto turns = MakeCounted<GameTurnManager>();
    EXPECT_TRUE(turns->Read(*stream));
    return turns;
}

// Sets just what the tests need: an owner, an ID, hit points and 5 common action points. The unit
// has no figure, so messages that have to change one find no target.
IntrusivePtr<GameUnit> MakeBattleUnit(int64_t owner, int64_t id, int16_t hp)
{
    auto unit = MakeCounted<GameUnit>();
    unit->unit = MakeCounted<Unit>(owner, id);
    unit->status.hp = hp;
    unit->status.commonAp = 5;
    return unit;
}

// Gives the opening colour tag as the game text contains it, with the table's value in decimal.
// The index must lie inside the table, so the stray participant's colour can't be passed.
std::string ColourCode(int32_t index)
{
    return "#{!" + std::to_string(static_cast<int32_t>(TeamColorTable[static_cast<size_t>(index)])) + "}";
}

// Prepares an own team of three but no running battle; tests that need one call StartBattle. The
// probe is attached last, so the clean-up calls of the constructor are not recorded.
class BattleMessages : public LobbyPeerFixture {
protected:
    BattleMessages()
    {
        EnterLobbyWithData();
        client->ownPlayer->id = kOwnId;
        client->ownPlayer->SetNick("Kestrel");
        for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
            // The ID is written both to the player's slot list and to the unit object, and the two
            // have to agree for a message to find the own unit.
            client->ownPlayer->unitIds[slot] = kUnitIds[slot];
            client->units[slot] = MakeCounted<Unit>(kOwnId, kUnitIds[slot]);
            client->unitContainers[slot] = MakeCounted<GameContainer>(kUnitIds[slot], 10);
        }
        battle->EndBattle();
        battle->ClearQueue();
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>& arguments) {
            calls.push_back({ operation, arguments });
        });
    }

    ~BattleMessages() override
    {
        // Detached first, because the clean-up below may report operations and the controller
        // outlives this fixture.
        battle->SetEventProbe(nullptr);
        battle->EndBattle();
        battle->ClearQueue();
        // The kept start message belongs to the controller and would otherwise still be there in
        // the next test.
        battle->startMessage = nullptr;
        ScreenManager::Instance()->RemoveAll();
    }

    // A running battle: three participants, the own units standing, one rival unit.
    void StartBattle()
    {
        battle->SetRunning(true);
        battle->turnManager = Participants();
        // The third own unit is left out on purpose: the inventory tests use it as a unit the
        // client owns but the battle doesn't have.
        battle->unitManager = MakeCounted<GameUnitManager>(GameUnitManager::UnitList {
            MakeBattleUnit(kOwnId, kUnitIds[0], 10), MakeBattleUnit(kOwnId, kUnitIds[1], 10),
            MakeBattleUnit(kRivalId, kRivalUnitId, 10) });
        battle->gameScreen = MakeCounted<GameScreen>();
        ScreenManager::Instance()->Push(battle->gameScreen, 0, true);
    }

    // The peer's frame goes into the battle queue; its handler's result, run with the battle running or not.
    bool Replay(uint16_t type, const Bytes& body, bool running = true)
    {
        // Running must be on for the delivery whatever the test wants, since only then is the
        // frame queued. The client returns false for a queued frame, and that is the expected
        // result here.
        battle->SetRunning(true);
        EXPECT_FALSE(DeliverFrame(peer, *client, Message(type, body))) << type;
        if (battle->GetQueueSize() != 1) {
            ADD_FAILURE() << type << " was not queued";
            return false;
        }
        // The reference is taken before the queue is cleared, which keeps the message alive for
        // the handler.
        IntrusivePtr<DataGram> message = battle->GetOldestQueued();
        battle->ClearQueue();
        // Applied only now, so a handler can be tried with a message that was queued in a battle
        // that has since ended.
        battle->SetRunning(running);
        // Calls and log are emptied right before the handler runs, so later checks see its effects
        // and nothing from the delivery.
        calls.clear();
        capture->Clear();
        MessageHandler handler = FindQueuedBattleHandler(type);
        if (!handler) {
            ADD_FAILURE() << type << " has no handler";
            return false;
        }
        return handler(message);
    }

    // Looks the participant up afresh each time. It needs the turn manager that StartBattle
    // creates.
    IntrusivePtr<PlayerItem> Participant(int64_t id) { return battle->turnManager->FindPlayer(id); }

    BattleController* battle { BattleController::Instance() };
    std::vector<Call> calls;
};

// One row serves two tests: one sends the body as it is, the other sends it damaged or outside a
// battle.
struct ForwardCase {
    uint16_t type;
    Bytes body;
    std::vector<Call> expected;
    // False where the applier finds no such target (a unit without a figure, an item not carried).
    bool applied { true };
};

// The rows run in one battle and leave their changes behind, so their order matters. Field values
// within a row mostly differ, so that two swapped fields change the expected call.
std::vector<ForwardCase> ForwardCases()
{
    // 50001 is above 32767, the largest int16_t, so it arrives intact only if the ID is read as
    // unsigned.
    const Bytes outfit = Fields(uint16_t { 50001 }, int16_t { 1 }, int16_t { 2 }, int16_t { 3 }, int16_t { 4 },
        int16_t { 5 }, uint8_t { 0 }, uint8_t { 0 }, uint8_t { 0 }, int16_t { 0 }, uint16_t { 10001 }, uint8_t { 1 },
        uint8_t { 0 }, uint8_t { 0 });
    // The wire carries floating point values as their 32-bit patterns, hence the casts. The 30 at
    // the front is the value that OnDamage reports right after the unit's ID.
    const Bytes status = Fields(uint16_t { 30 }, std::bit_cast<uint32_t>(1.0f), uint8_t { 2 }, uint8_t { 4 },
        std::bit_cast<uint32_t>(0.0f), uint16_t { 0 }, std::bit_cast<uint32_t>(0.0f));
    const Bytes shot = Concat({ Fields(int64_t { 801 }), Cell(1, 2), Cell(3, 4),
        Fields(uint16_t { 50001 }, uint8_t { 0 }, uint8_t { 0 }, uint8_t { 0 }, int16_t { 0x11 }, uint8_t { 7 },
            uint16_t { 9 }, int64_t { 555 }) });
    // Two entries, of which only the second ends in an ID. The expected call therefore lists the
    // count 2, then 0 for the first entry and 77 for the second.
    const Bytes mapObjects = Concat({ Fields(uint16_t { 2 }, uint8_t { 0 }, uint8_t { 1 }), Cell(4, 4),
        Fields(uint8_t { 1 }, uint8_t { 0 }), Cell(5, 5), Fields(int64_t { 77 }) });
    // The 2 before the last two cells is their count. The expected call has the ID, the position,
    // the 3, this count and then the cells one after another.
    const Bytes marks = Concat({ Fields(uint8_t { 1 }, uint8_t { 5 }, int64_t { 12 }), Cell(5, 6),
        Fields(uint16_t { 3 }, uint16_t { 2 }), Cell(1, 1), Cell(2, 2) });
    // Some bytes are signed once they arrive: 255 in message 507 is reported as -1 and 0xFE in 508
    // as -2. Message 512 checks the danger zone of the three standing units in turn, own and rival
    // alike. Messages 506 and 522 report their call although they return false, because the call
    // is made before the missing target is noticed or regardless of it.
    return {
        { 503, Fields(kRivalId, int8_t { 4 }), { { "SetPlayerByte", { kRivalId, 4 } } } },
        { 504, Fields(kRivalId, uint32_t { 2 }), { { "SetPlayerValue", { kRivalId, 2 } } } },
        { 506, Concat({ Fields(int64_t { 801 }), outfit }), { { "UpdateUnitState", { 801, 50001, 0, 10001 } } }, false },
        { 507, Fields(int64_t { 801 }, uint8_t { 5 }, uint8_t { 2 }, uint8_t { 255 }),
            { { "OnUnitEvent", { 801, 5, 2, -1 } } } },
        { 508, Concat({ Fields(int64_t { 801 }), status, Fields(int32_t { -12 }, uint8_t { 0xFE }, uint8_t { 3 }) }),
            { { "OnDamage", { 801, 30, -12, -2, 3 } }, { "DropPathPreview", {} }, { "UpdateTutorialEquip", { 801 } },
                { "OnUnitEvent", { 801, 4, 2, -1 } }, { "UpdatePathPreview", { 0 } } } },
        { 510, shot, { { "OnShotResult", { 801, 1, 2, 3, 4, 50001, 0x11, 7, 9, 555 } } } },
        { 511, mapObjects,
            { { "OnMapItemsUpdate", { 2, 0, 77 } }, { "RebuildVisibility", { 0 } }, { "SetActionMode", { 0, 0 } },
                { "UpdatePathPreview", { 0 } } } },
        { 512, Fields(kRivalId, uint32_t { 30000 }, uint16_t { 2 }, int64_t { 90000 }),
            { { "OnNextTurn", { kRivalId, 30000, 2 } }, { "OnDangerZone", { 801, 0 } },
                { "OnDangerZone", { 802, 0 } }, { "OnDangerZone", { 901, 0 } }, { "DropPathPreview", {} },
                { "UpdatePathPreview", { 0 } }, { "RebuildVisibility", { 1 } }, { "RebuildRouteManager", {} },
                { "SetActionMode", { 0, 0 } }, { "UpdatePathPreview", { 0 } } } },
        { 513, Fields(kOwnId),
            { { "SetActionMode", { 0, 0 } }, { "UpdatePathPreview", { 0 } }, { "DropPathPreview", {} },
                { "UpdatePathPreview", { 0 } } } },
        { 519, Fields(int64_t { 801 }),
            { { "OnWeaponSwitched", { 801 } }, { "UpdateTutorialInventory", { 801 } }, { "UpdateTutorialEquip", { 801 } },
                { "SetActionMode", { 0, 0 } }, { "UpdatePathPreview", { 0 } } } },
        { 521, Concat({ Fields(int64_t { 801 }, int16_t { 30001 }), Cell(7, 8) }),
            { { "OnViewZoneUpdate", { 801, 7, 8, 30001 } }, { "RebuildVisibility", { 0 } } } },
        { 522, Fields(int64_t { 801 }, int64_t { 9001 }), { { "OnItemConsumed", { 801, 9001 } } }, false },
        { 523, marks, { { "OnMapMarks", { 12, 5, 6, 3, 2, 1, 1, 2, 2 } } } },
        { 524, Fields(kRivalId, uint16_t { 2 }, int16_t { -5 }, int64_t { 9002 }, uint16_t { 7 }),
            { { "OnTrapPlaced", { kRivalId, 2, -5, 9002, 7 } } } },
        { 526, Concat({ Fields(kRivalId), Cell(9, 10) }), { { "AddMarkObject", { kRivalId, 9, 10 } } } },
        // Last: the rival leaves the battle.
        { 501, Fields(kRivalId), { { "OnPlayerQuit", { kRivalId } }, { "AddMarkObject", { kRivalId, -1, -1 } } } },
    };
}

// No row may log a warning, not even the two whose target is missing.
TEST_F(BattleMessages, EachQueuedMessageReachesTheControllerWithItsFieldsInOrder)
{
    StartBattle();
    for (const ForwardCase& c : ForwardCases()) {
        EXPECT_EQ(Replay(c.type, c.body), c.applied) << c.type;
        EXPECT_EQ(calls, c.expected) << c.type;
        EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "") << c.type;
    }
}

// Tries each row with a byte too many, with its last byte cut off, and intact but after the
// battle. The empty call lists show that a body is read and checked to its end before the first
// operation runs.
TEST_F(BattleMessages, LeftOverCutOrOutOfBattleBodiesChangeNothing)
{
    StartBattle();
    for (const ForwardCase& c : ForwardCases()) {
        EXPECT_FALSE(Replay(c.type, Concat({ c.body, { 0 } }))) << c.type;
        EXPECT_TRUE(calls.empty()) << c.type;
        EXPECT_TRUE(capture->ContainsAtLevel(std::string(kLeftOver) + "1", LogLevelWarning.value)) << c.type;

        // Even with all earlier fields complete, the missing last byte must stop the message as a
        // whole.
        EXPECT_FALSE(Replay(c.type, Bytes(c.body.begin(), c.body.end() - 1))) << c.type;
        EXPECT_TRUE(calls.empty()) << c.type;

        // The frame is queued as usual, but the battle is switched off before the handler runs.
        EXPECT_FALSE(Replay(c.type, c.body, false)) << c.type;
        EXPECT_TRUE(calls.empty()) << c.type;
    }
}

TEST_F(BattleMessages, ParticipantAndTurnValuesAreStored)
{
    StartBattle();
    // Set to a value other than -1, so the reset by the new turn in message 512 becomes visible.
    battle->usedClanFeature = 3;
    EXPECT_TRUE(Replay(503, Fields(kRivalId, int8_t { 4 })));
    EXPECT_TRUE(Replay(504, Fields(kRivalId, uint32_t { 2 })));
    // Besides the participant's time, this sets whose turn it is, the danger zone margin of 2 and
    // the rest time of 90000 on the game screen.
    EXPECT_TRUE(Replay(512, Fields(kRivalId, uint32_t { 30000 }, uint16_t { 2 }, int64_t { 90000 })));
    EXPECT_EQ(Participant(kRivalId)->byte1, 4);
    EXPECT_EQ(Participant(kRivalId)->value, 2);
    EXPECT_EQ(Participant(kRivalId)->timeLeft, 30000u);
    EXPECT_EQ(battle->turnPlayerId, kRivalId);
    EXPECT_EQ(battle->dangerZoneMargin, 2);
    EXPECT_EQ(battle->usedClanFeature, -1);
    EXPECT_EQ(battle->gameScreen->restTimeMs, 90000);

    // An unknown participant has nowhere to store the value, so the message is refused.
    EXPECT_FALSE(Replay(503, Fields(kStrangerId, int8_t { 4 })));
    EXPECT_FALSE(Replay(504, Fields(kStrangerId, uint32_t { 2 })));

    // Another participant's end of turn only clears its time.
    EXPECT_TRUE(Replay(513, Fields(kRivalId)));
    // The time falls from the 30000 set above to 0. No operation is reported, unlike for the own
    // player's end of turn, which resets mode and preview.
    EXPECT_EQ(Participant(kRivalId)->timeLeft, 0u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(BattleMessages, MapMarksOfOtherKindsAndEmptyMapObjectListsAreAccepted)
{
    StartBattle();
    // For a kind other than 5 the rest of the body is not read: the trailing 9 would count as left
    // over, yet the message is accepted without a warning.
    EXPECT_TRUE(Replay(523, Fields(uint8_t { 1 }, uint8_t { 4 }, int64_t { 12 }, uint8_t { 9 })));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");

    // A count of 0 is a valid list. The map objects are still updated and the visibility and
    // action mode still refreshed, as with a filled one.
    EXPECT_TRUE(Replay(511, Fields(uint16_t { 0 })));
    EXPECT_EQ(calls,
        (std::vector<Call> { { "OnMapItemsUpdate", { 0 } }, { "RebuildVisibility", { 0 } },
            { "SetActionMode", { 0, 0 } }, { "UpdatePathPreview", { 0 } } }));
}

// For message 526 the 41 filler bytes are far more than the four of a cell, yet no left-over
// warning appears. The participant is therefore looked up before the rest of the body is judged.
TEST_F(BattleMessages, MarkAndClanFeaturesOfAnUnknownParticipantAreRefusedSilently)
{
    StartBattle();
    for (uint16_t type : { 526, 527 }) {
        EXPECT_FALSE(Replay(type, Concat({ Fields(kStrangerId), Bytes(41, 0) }))) << type;
        EXPECT_TRUE(calls.empty()) << type;
        EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "") << type;
    }
}

// Each entry is a cap of 3 followed by its own index as the level, so a shifted or repeated entry
// shows in the level.
Bytes ClanFeaturesBody(int64_t playerId, uint8_t used)
{
    Wire wire;
    wire << playerId << used;
    for (int8_t index = 0; index < static_cast<int8_t>(ClanFeatures::kCount); ++index)
        wire << int8_t { 3 } << index;
    return wire.Get();
}

// The marker is the used feature minus 256: 3 becomes -253 and 255 becomes -1, the value that also
// stands for none. The danger zone is checked only when the features are the own player's and the
// margin isn't 0, and then only for the two own units. The panel of the selected unit is refreshed
// in all three cases.
TEST_F(BattleMessages, ClanFeaturesMarkTheTurnRefreshThePanelAndCheckTheDangerZone)
{
    const struct {
        int64_t playerId;
        int16_t zone;
        uint8_t used;
        int32_t marker;
        std::vector<Call> expected;
    } cases[] = {
        { kOwnId, 2, 3, -253,
            { { "UpdateTutorialInventory", { 802 } }, { "UpdateTutorialEquip", { 802 } }, { "OnDangerZone", { 801, 1 } },
                { "OnDangerZone", { 802, 1 } } } },
        { kOwnId, 0, 3, -253, { { "UpdateTutorialInventory", { 802 } }, { "UpdateTutorialEquip", { 802 } } } },
        { kRivalId, 2, 255, -1, { { "UpdateTutorialInventory", { 802 } }, { "UpdateTutorialEquip", { 802 } } } },
    };
    for (const auto& c : cases) {
        StartBattle();
        // The selected unit is the second one, so the refresh is seen to follow the selection and
        // not simply the first slot.
        battle->selectedUnitId = kUnitIds[1];
        battle->dangerZoneMargin = c.zone;
        battle->usedClanFeature = -1;
        EXPECT_TRUE(Replay(527, ClanFeaturesBody(c.playerId, c.used)));
        EXPECT_EQ(battle->usedClanFeature, c.marker);
        EXPECT_EQ(calls, c.expected);
        const ClanFeatures& features = Participant(c.playerId)->clanFeatures;
        // Index 19 is deep in the list, where an error in the entry size would have added up.
        EXPECT_EQ(features.entries[19].level, 19);
        EXPECT_EQ(features.entries[19].cap, 3);
        ASSERT_TRUE(battle->gameScreen->GetPanelUnit());
        EXPECT_EQ(battle->gameScreen->GetPanelUnit()->unit->unitId, kUnitIds[1]);
        battle->EndBattle();
    }
}

// The flag travels as a whole byte holding 1 or 0.
Bytes FlagEntry(int64_t playerId, uint16_t count, uint16_t target, bool announce)
{
    return Fields(playerId, count, target, static_cast<uint8_t>(announce ? 1 : 0));
}

// The line names the newly gained flags: 3 counted with 1 stored gives 2. The winner's notice
// needs such a gain and a count that reaches the target, so 3 of 3 with 3 already stored shows
// nothing. A stored -1 means nothing was counted before and silences the first count. Count and
// target are stored in all seven cases.
TEST_F(BattleMessages, FlagCountsAnnounceNewCapturesAndTheWinner)
{
    const std::string rival = ColourCode(kRivalColour) + "Rival#{!}";
    const struct {
        const char* name;
        int64_t playerId;
        int16_t stored;
        uint16_t count;
        uint16_t target;
        bool announce;
        std::vector<std::string> lines;
        std::string notice;
    } cases[] = {
        { "own capture", kOwnId, 0, 2, 12, true, { "You captured flags: 2." }, "" },
        { "rival wins", kRivalId, 1, 3, 3, true, { rival + " captured flags: 2." }, rival + " wins the battle!" },
        { "colour outside the table", kStrayId, 0, 12, 12, true, { "Stray captured flags: 12." },
            "Stray wins the battle!" },
        { "no counting yet", kRivalId, -1, 3, 12, true, {}, "" },
        { "no new flag", kRivalId, 3, 3, 3, true, {}, "" },
        { "fewer flags", kRivalId, 4, 3, 3, true, {}, "" },
        { "not announced", kRivalId, 1, 12, 12, false, {}, "" },
    };
    for (const auto& c : cases) {
        StartBattle();
        Participant(c.playerId)->flagCount = c.stored;
        // The unknown participant comes first, to show that its entry is passed over and the one
        // behind it is still applied.
        const Bytes body = Concat({ Fields(uint16_t { 2 }), FlagEntry(kStrangerId, 5, 5, true),
            FlagEntry(c.playerId, c.count, c.target, c.announce) });
        EXPECT_TRUE(Replay(525, body)) << c.name;
        EXPECT_EQ(TakeLines(""), c.lines) << c.name;
        EXPECT_EQ(battle->gameScreen->GetNotice(), c.notice) << c.name;
        EXPECT_EQ(Participant(c.playerId)->flagCount, static_cast<int16_t>(c.count)) << c.name;
        EXPECT_EQ(Participant(c.playerId)->flagTarget, static_cast<int16_t>(c.target)) << c.name;
        battle->EndBattle();
        // StartBattle pushes a new game screen each round, so the old one is removed to keep the
        // stack from growing.
        ScreenManager::Instance()->RemoveAll();
    }
}

// Markup in a nick must come out as plain characters in both the line and the notice, so it can't
// colour the text or insert an image. The stray participant is used because no colour code is put
// around its name.
TEST_F(BattleMessages, AWinnersNickWithMarkupIsShownAsTyped)
{
    const std::string nick = "#{!0xFF00FF00}#{clan1}Stray";
    StartBattle();
    Participant(kStrayId)->player->SetNick(nick);
    Participant(kStrayId)->flagCount = 0;
    EXPECT_TRUE(Replay(525, Concat({ Fields(uint16_t { 1 }), FlagEntry(kStrayId, 3, 3, true) })));
    const std::vector<std::string> lines = TakeLines("");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], EscapeMarkup(nick) + " captured flags: 3.");
    EXPECT_EQ(battle->gameScreen->GetNotice(), EscapeMarkup(nick) + " wins the battle!");
}

// The single entry is complete and would win the battle. The surplus byte behind it must hold back
// the stored count as well as the line and the notice.
TEST_F(BattleMessages, FlagCountsWithBytesLeftOverApplyNoEntry)
{
    StartBattle();
    Participant(kRivalId)->flagCount = 0;
    EXPECT_FALSE(Replay(525, Concat({ Fields(uint16_t { 1 }), FlagEntry(kRivalId, 3, 3, true), { 0 } })));
    EXPECT_EQ(Participant(kRivalId)->flagCount, 0);
    EXPECT_TRUE(TakeLines("").empty());
    EXPECT_EQ(battle->gameScreen->GetNotice(), "");
}

// Names the acting unit, the other unit and the contents of what is opened: a container of owner 5
// holding item 31.
Bytes InventoryUseBody(int64_t unitId, int64_t otherId)
{
    return Concat({ Fields(unitId, otherId), ContainerWire(5, { 31 }) });
}

// The first message opens the screen, takes the cost of opening a bag from the unit's action
// points and locks the inventory.
TEST_F(BattleMessages, InventoryUseOpensTheItemChangeScreenOnceAndChargesTheUnit)
{
    StartBattle();
    IntrusivePtr<GameUnit> unit = battle->unitManager->FindUnit(kUnitIds[0]);
    EXPECT_TRUE(Replay(517, InventoryUseBody(kUnitIds[0], kUnitIds[1])));
    IntrusivePtr<ChangeStuffScreen> screen = FindScreen<ChangeStuffScreen>(kChangeStuffScreen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(ScreenManager::Instance()->Top(), screen);
    EXPECT_EQ(screen->GetActingSlot(), 0);
    EXPECT_EQ(screen->GetOtherSlot(), 1);
    ASSERT_TRUE(screen->GetContainer());
    EXPECT_TRUE(screen->GetContainer()->FindById(31));
    // Measured against the 5 points that MakeBattleUnit gives, so the check holds whatever the
    // action costs.
    EXPECT_EQ(unit->status.commonAp, 5 - unit->GetActionCost(GameUnit::kActionOpenBag));
    EXPECT_TRUE(battle->IsInventoryLocked());
    EXPECT_EQ(calls, (std::vector<Call> { { "UpdateTutorialInventory", { kUnitIds[0] } } }));

    // With the screen already open the second message updates that same object. An other unit that
    // isn't one of the own team leaves the screen without a second slot.
    EXPECT_TRUE(Replay(517, InventoryUseBody(kUnitIds[0], kStrangerId)));
    EXPECT_EQ(FindScreen<ChangeStuffScreen>(kChangeStuffScreen), screen);
    EXPECT_EQ(screen->GetOtherSlot(), ChangeStuffScreen::kNoSlot);
    EXPECT_TRUE(calls.empty());
}

// Covers three refusals: a unit with no hit points left, a rival's unit, and an own unit that has
// no place in this battle. The fallen unit keeps its 5 points, so nothing is charged before the
// checks are done.
TEST_F(BattleMessages, InventoryUseOfAFallenOrForeignUnitOpensNothing)
{
    StartBattle();
    IntrusivePtr<GameUnit> unit = battle->unitManager->FindUnit(kUnitIds[0]);
    unit->status.hp = 0;
    EXPECT_FALSE(Replay(517, InventoryUseBody(kUnitIds[0], kUnitIds[1])));
    EXPECT_EQ(unit->status.commonAp, 5);
    EXPECT_FALSE(Replay(517, InventoryUseBody(kRivalUnitId, kUnitIds[1])));
    EXPECT_FALSE(Replay(517, InventoryUseBody(kUnitIds[2], kUnitIds[1])));
    EXPECT_FALSE(FindScreen<ChangeStuffScreen>(kChangeStuffScreen));
    EXPECT_FALSE(battle->IsInventoryLocked());
}

// Three equipment slots, of which the middle one holds item 31, then the container. The container
// lists item 31 too, so the equipped ID can be found in it.
Bytes InventoryBody(int64_t unitId)
{
    return Concat({ Fields(unitId, int64_t { 0 }, int64_t { 31 }, int64_t { 0 }), ContainerWire(unitId, { 31, 32 }) });
}

TEST_F(BattleMessages, InventoryUpdateOfAForeignUnitIsRefused)
{
    StartBattle();
    // Comparing the pointer afterwards shows that the container object was neither replaced by the
    // rival's nor dropped.
    IntrusivePtr<GameContainer> before = client->unitContainers[0];
    EXPECT_FALSE(Replay(518, InventoryBody(kRivalUnitId)));
    EXPECT_TRUE(capture->ContainsAtLevel("InventoryUpdate: unknown own unit ID: 901", LogLevelWarning.value));
    EXPECT_EQ(client->unitContainers[0], before);
    EXPECT_EQ(client->units[0]->equipSlots, (Unit::EquipSlots {}));
}

// The lobby needs this message too: the client's unit gets its slots and container, and the open
// inventory screen selects its unit again. No controller operation may run, as there is no battle
// to refresh.
TEST_F(BattleMessages, InventoryUpdateOutsideABattleStoresTheUnitAndShowsItAgain)
{
    auto inventory = MakeCounted<UnitInventoryScreen>(1);
    ScreenManager::Instance()->Push(inventory, 0, true);
    EXPECT_TRUE(Replay(518, InventoryBody(kUnitIds[1]), false));
    EXPECT_EQ(client->units[1]->equipSlots, (Unit::EquipSlots { 0, 31, 0 }));
    ASSERT_TRUE(client->unitContainers[1]);
    EXPECT_EQ(client->unitContainers[1]->GetCount(), 2);
    EXPECT_EQ(inventory->GetUnitIndex(), 1);
    EXPECT_EQ(inventory->GetSelectCount(), 2);
    EXPECT_TRUE(calls.empty());
}

// The battle unit must hold the very container object the client stores; a copy would drift apart
// from it with the next change.
TEST_F(BattleMessages, InventoryUpdateInABattleGivesTheSelectedUnitItsContainer)
{
    StartBattle();
    battle->selectedUnitId = kUnitIds[1];
    EXPECT_TRUE(Replay(518, InventoryBody(kUnitIds[1])));
    IntrusivePtr<GameUnit> unit = battle->unitManager->FindUnit(kUnitIds[1]);
    EXPECT_EQ(unit->container, client->unitContainers[1]);
    EXPECT_EQ(battle->gameScreen->GetPanelUnit(), unit);
    // The popups close first; the panel's refresh runs the tutorial checks again. The mode is reset by the popups'
    // closing and again at the end; each reset clears the preview off the map.
    EXPECT_EQ(calls,
        (std::vector<Call> { { "SetActionMode", { 0, 0 } }, { "UpdatePathPreview", { 0 } },
            { "UpdateTutorialEquip", { kUnitIds[1] } }, { "UpdateTutorialInventory", { kUnitIds[1] } },
            { "UpdateTutorialEquip", { kUnitIds[1] } }, { "SetActionMode", { 0, 0 } }, { "UpdatePathPreview", { 0 } } }));

    // An own unit without a battle unit is stored but not applied to the battle.
    EXPECT_FALSE(Replay(518, InventoryBody(kUnitIds[2])));
    EXPECT_EQ(client->unitContainers[2]->GetCount(), 2);
    EXPECT_TRUE(calls.empty());
}

// A result with one participant, Anna, and an own experience of 120, the values the tests read
// back.
Bytes ResultBody()
{
    Wire wire;
    wire << uint16_t { 4 } << uint16_t { 1 } << int32_t { 300 } << int32_t { 450 } << int32_t { 0 } << uint8_t { 1 }
         << uint8_t { 0 } << int32_t { 120 } << int64_t { 95000 } << uint8_t { 0 } << uint16_t { 3 }
         << int16_t { -20 } << uint32_t { 0x3F000000 } << uint16_t { 1 } << WireText("Anna") << uint8_t { 12 }
         << int8_t { 0 } << uint16_t { 0 } << uint16_t { 0 } << uint16_t { 3 } << uint16_t { 40 } << uint16_t { 5 };
    return wire.Get();
}

// Incoming messages stay paused from the result's arrival until the player closes the results
// screen, so nothing from the lobby interferes with the switch or the screen.
TEST_F(BattleMessages, BattleResultPausesIncomingMessagesAndSwitchesToTheResults)
{
    StartBattle();
    EXPECT_TRUE(Replay(502, ResultBody()));
    EXPECT_TRUE(client->IsIncomingPaused());
    EXPECT_EQ(LastGameResult.experience, 120);
    ASSERT_EQ(LastGameResultItems.size(), 1u);
    EXPECT_EQ(LastGameResultItems[0]->player->nick, "Anna");
    EXPECT_TRUE(dynamic_cast<TransitionScreen*>(ScreenManager::Instance()->Top().Get()));

    // Runs the action directly instead of waiting for the fade to reach it.
    SwitchToResultsAction().Execute();
    EXPECT_FALSE(battle->IsRunning());
    IntrusivePtr<GameFinishScreen> results = FindScreen<GameFinishScreen>(kGameFinishScreen);
    ASSERT_TRUE(results);
    EXPECT_TRUE(client->IsIncomingPaused());
    results->OnCloseClick();
    EXPECT_FALSE(client->IsIncomingPaused());
    // Its layout closes at once: the next run takes it off the stack.
    results->Execute();
    EXPECT_FALSE(FindScreen<GameFinishScreen>(kGameFinishScreen));
}

// A damaged result still has to end the battle. The handler returns false, but the player is back
// on the location screen and incoming messages are not held up, since no results screen will come
// to release them.
TEST_F(BattleMessages, ARefusedBattleResultEndsTheBattleAndLetsMessagesFlow)
{
    StartBattle();
    // This list is global and may hold the entries of another test, so it is emptied to show that
    // the refused body adds none.
    LastGameResultItems.clear();
    EXPECT_FALSE(Replay(502, Concat({ ResultBody(), { 0 } })));
    EXPECT_FALSE(client->IsIncomingPaused());
    EXPECT_FALSE(battle->IsRunning());
    EXPECT_TRUE(capture->ContainsAtLevel("the battle ends without it", LogLevelWarning.value));
    EXPECT_TRUE(LastGameResultItems.empty());
    EXPECT_FALSE(FindScreen<GameScreen>(kGameScreen));
    EXPECT_TRUE(FindScreen<LocationScreen>(kLocationScreen));
}

// The start message is not queued but handled at once, as no battle runs yet. The handler only
// keeps the body and starts the fade; the switch action reads it later and releases the paused
// messages.
TEST_F(BattleMessages, BattleStartKeepsTheBodyAndSwitchesToTheBattle)
{
    // A battle message left over from before must be dropped when a new battle starts, or it would
    // be applied to the wrong one.
    battle->QueueDatagram(Message(519, Fields(int64_t { 801 })));
    BattleStartSpec spec;
    spec.participants = { { kOwnId, "Kestrel" } };
    const Bytes body = BattleStartWire(spec);
    EXPECT_TRUE(DeliverFrame(peer, *client, Message(505, body)));
    EXPECT_EQ(battle->GetQueueSize(), 0u);
    ASSERT_TRUE(battle->startMessage);
    // The kept message is two bytes longer than the body, the size of the 16-bit type in front of
    // it.
    EXPECT_EQ(battle->startMessage->GetSize(), static_cast<int32_t>(body.size() + 2));
    EXPECT_TRUE(capture->ContainsAtLevel("* Battle started", LogLevelInfo.value));
    EXPECT_TRUE(client->IsIncomingPaused());
    EXPECT_TRUE(dynamic_cast<TransitionScreen*>(ScreenManager::Instance()->Top().Get()));

    SwitchToGameAction().Execute();
    EXPECT_TRUE(battle->IsRunning());
    EXPECT_FALSE(client->IsIncomingPaused());
    ASSERT_TRUE(battle->gameScreen);
    EXPECT_EQ(FindScreen<GameScreen>(kGameScreen), battle->gameScreen);

    // In a battle a second start is queued, and the kept body stays.
    IntrusivePtr<BaseFile> kept = battle->startMessage;
    EXPECT_FALSE(DeliverFrame(peer, *client, Message(505, body)));
    EXPECT_EQ(battle->GetQueueSize(), 1u);
    EXPECT_EQ(battle->startMessage, kept);
}

// Nine bytes are far too few for a battle, but the delivery still succeeds because the body isn't
// read until the switch action runs. The action then has to undo the pause, return to the location
// screen and tell the player why.
TEST_F(BattleMessages, ARefusedBattleStartReturnsToTheLobbyWithMessagesFlowing)
{
    EXPECT_TRUE(DeliverFrame(peer, *client, Message(505, Fields(int64_t { 1234 }, uint8_t { 7 }))));
    SwitchToGameAction().Execute();
    EXPECT_FALSE(battle->IsRunning());
    EXPECT_FALSE(client->IsIncomingPaused());
    EXPECT_FALSE(FindScreen<GameScreen>(kGameScreen));
    EXPECT_TRUE(FindScreen<LocationScreen>(kLocationScreen));
    EXPECT_TRUE(capture->ContainsAtLevel("the battle is not started", LogLevelWarning.value));
    EXPECT_EQ(GetNoticeText(), FormatText(Text("msg.battle_not_started"), { Text("msg.battle_damaged") }));
}

// The fixture's constructor ends the battle, so a shot result finds neither a queue that takes it
// nor a lobby handler, and is logged as unknown.
TEST_F(BattleMessages, BattleMessagesOutsideABattleAreUnknownCommands)
{
    EXPECT_FALSE(DeliverFrame(peer, *client, Message(510, Fields(int64_t { 1 }))));
    EXPECT_TRUE(capture->ContainsAtLevel("Client: unknown command: 510", LogLevelWarning.value));
    EXPECT_EQ(battle->GetQueueSize(), 0u);
}

} // namespace
