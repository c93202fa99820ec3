/*
 * Starts battles from the bytes of a start message and checks the state they build, the starts
 * that are refused and the notices, hints, colours, birds and pets that follow from the data.
 * TwoSides describes a valid battle; a test alters that description, and Start turns it into a
 * stream, hands it to the controller and calls StartBattle. Results are then read from the
 * controller, the client, the message queue and the logs. Controller, client and screen manager
 * are singletons, so the fixture sets the own player up for each test and takes it away
 * afterwards. Several tests start battle after battle without ending the one before.
 */
#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/log/GlobalLog.h"
#include "core/task/Timer.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "model/lobby/MessageQueue.h"
#include "model/world/MapRepository.h"
#include "model/world/TeamColorTable.h"
#include "rules/GameRules.h"
#include "support/BattleStartWire.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int64_t kOwnId = 700;
constexpr int64_t kEnemyId = 701;
constexpr int64_t kOwnUnit = 7001;
constexpr int64_t kEnemyUnit = 7011;
constexpr const char* kOwnNick = "Hero";
constexpr uint16_t kBattleStartYard = 3;
constexpr uint32_t kBattleStartSeed = 12345;
// Eight different bytes, so an id read with the wrong width or byte order cannot match.
constexpr int64_t kGameId = 0x0102030405060708LL;
// Both flags together are needed for the leave offer; the cases further down show that either one
// alone is not enough.
constexpr uint16_t kAttackMayLeave = GameParamsHeader::kFlagDuel | GameParamsHeader::kFlagAttackedMayLeave;

class BattleStart : public testing::Test {
protected:
    BattleStart()
    {
        // A static flag that outlives the fixture, so it is set here rather than left to whatever
        // ran before.
        BaseFile::ShortStringLengths = true;
        UseDataPrototypes(folder);
        // Moves well past zero, because the start time is the present minus the elapsed time. The
        // longest elapsed time used here is 30000 ms, so the result stays positive.
        Advance(100000);
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->id = kOwnId;
        client->ownPlayer->SetNick(kOwnNick);
        client->ownPlayer->unitIds = { kOwnUnit, 0, 0 };
        // At 0 this counter marks a new player and switches the hints on; 500 keeps them off in
        // the other tests.
        client->ownPlayer->counters[0] = 500;
        // A start replaces this unit with the battle's own, which the first test checks.
        client->units[0] = MakeCounted<::Unit>(kOwnId, kOwnUnit);
        // Called when a start is refused, with the text meant for the player. It captures this
        // fixture, as the probe does, so both are removed in the destructor.
        battle->onStartRefused = [this](const std::string& text) { refusals.push_back(text); };
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>&) {
            probed.push_back(operation);
        });
        // Empties the queue, so Notices returns just what the test itself caused.
        while (MessageQueue::Instance()->Pop()) { }
    }

    // The callbacks go first, so ending the battle cannot call back into the fixture. The battle
    // ends before the own player and the unit are taken from the client.
    ~BattleStart() override
    {
        battle->SetEventProbe(nullptr);
        battle->onStartRefused = nullptr;
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        client->ownPlayer = nullptr;
        client->units[0] = nullptr;
    }

    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // The start times of a battle are kept in the time of the application timer, not in game time.
    static int64_t CoreNow() { return Application::Instance()->GetTimer()->GetTime(); }

    // The own and an enemy participant with one unit each, on the yard.
    static BattleStartSpec TwoSides()
    {
        BattleStartSpec spec;
        spec.params.header.gameId = kGameId;
        spec.params.header.creatorNick = "Attacker";
        spec.params.settingId = kBattleStartYard;
        spec.params.seed = kBattleStartSeed;
        // After the name come team, colour index and state, where state 3 makes a watcher. The own
        // participant alone has 0x8000 in the last field, and its unit is the one that ends up
        // with a lookFlag of 1.
        spec.participants = { { kOwnId, kOwnNick, 1, 0, 0, 0x8000 }, { kEnemyId, "Rival", 2, 3, 0, 0 } };
        spec.units = { { kOwnId, kOwnUnit, 1 }, { kEnemyId, kEnemyUnit, 2 } };
        spec.hotItemIds = { 55, 56 };
        // Generated from the same setting and seed as above, so the check value is that of the map
        // the battle will build.
        spec.mapCheck = GeneratedMapCheck(kBattleStartYard, kBattleStartSeed, 0);
        spec.elapsedMs = 1500;
        return spec;
    }

    // For bodies a test has cut, lengthened or emptied. The controller reads from startMessage and
    // lets go of it during the start, so a fresh stream is needed each time.
    void Start(const Bytes& body)
    {
        battle->startMessage = Stream(body);
        battle->startMessage->Seek(0, BaseFile::kSeekBegin);
        battle->StartBattle();
    }

    // For a whole message built from a description.
    void Start(const BattleStartSpec& spec)
    {
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
    }

    IntrusivePtr<GameUnit> FindUnit(int64_t unitId) const { return battle->unitManager->FindUnit(unitId); }

    // Takes the lines out of the queue, so a second call returns what has come in since the first.
    // A line on another channel fails the test.
    std::vector<std::string> Notices()
    {
        std::vector<std::string> texts;
        while (IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop()) {
            EXPECT_EQ(line->channel, "$sd");
            texts.push_back(line->text);
        }
        return texts;
    }

    TempFolder folder;
    ManualClock clock;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    // Fetched when the fixture is made, before a start can put the battle log in its place; the
    // tests compare against it to see which log is in use.
    IntrusivePtr<Log> programLog { GlobalLog::Instance()->GetLog() };
    GameClient* client { GameClient::Instance() };
    BattleController* battle { BattleController::Instance() };
    std::vector<std::string> probed;
    // The texts the refused starts told the player.
    std::vector<std::string> refusals;
};

TEST_F(BattleStart, BuildsTheBattleFromTheMessage)
{
    const BattleStartSpec spec = TwoSides();
    // A check value of 0 would also match a field that was not filled in.
    ASSERT_NE(spec.mapCheck, 0);
    Start(spec);

    ASSERT_TRUE(battle->IsRunning());
    EXPECT_TRUE(refusals.empty());
    EXPECT_FALSE(battle->startMessage);
    ASSERT_TRUE(battle->gameScreen);
    EXPECT_EQ(ScreenManager::Instance()->Top(), battle->gameScreen);
    EXPECT_EQ(battle->gameScreen->GetPlayerListUpdateCount(), 1);
    EXPECT_EQ(battle->GetGameId(), kGameId);
    EXPECT_EQ(battle->GetGameParams().seed, kBattleStartSeed);
    EXPECT_EQ(battle->expectedMapCheck, spec.mapCheck);
    ASSERT_TRUE(battle->visualMap && battle->visualMap->GetMap());
    // The map is generated during the start, so an equal value means it came out as the message
    // expects. The cast brings both sides to the same signed type.
    EXPECT_EQ(static_cast<int32_t>(battle->visualMap->GetMap()->checkValue), spec.mapCheck);
    // The message says the battle has been running for 1500 ms, so its start lies that far back,
    // while startAppliedTime is the present.
    EXPECT_EQ(battle->battleStartTime, CoreNow() - 1500);
    EXPECT_EQ(battle->startAppliedTime, CoreNow());
    EXPECT_EQ(battle->hotItemIds, (std::set<int64_t> { 55, 56 }));
    EXPECT_EQ(battle->ownTeam, 1);
    EXPECT_FALSE(battle->spectator);
    // The two participants are in different teams, so no team has more than one member.
    EXPECT_TRUE(battle->soloTeams);
    EXPECT_TRUE(battle->clanFeaturesEnabled);
    EXPECT_TRUE(battle->clanData && battle->turnManager && battle->trapManager && battle->markManager);
    EXPECT_TRUE(battle->dynamicObjects && battle->birdManager && battle->petManager);
    EXPECT_TRUE(battle->selectionNode);
    EXPECT_FALSE(containerHintsOn);
    EXPECT_FALSE(battle->leaveOfferPending);
    EXPECT_NE(GlobalLog::Instance()->GetLog(), programLog) << "the battle log is the global log";
    // Checks that the operations took place, in whatever order.
    for (const char* operation : { "UpdateTutorialEquip", "SetActionMode", "RebuildVisibility" })
        EXPECT_NE(std::ranges::find(probed, operation), probed.end()) << operation;

    const IntrusivePtr<GameUnit> own = FindUnit(kOwnUnit);
    const IntrusivePtr<GameUnit> enemy = FindUnit(kEnemyUnit);
    ASSERT_TRUE(own && enemy);
    EXPECT_EQ(own->relation, GameUnit::kRelationOwn);
    EXPECT_EQ(enemy->relation, GameUnit::kRelationEnemy);
    // The index of the participant, not its team number 2, becomes the colour index.
    EXPECT_EQ(enemy->colourIndex, 3);
    EXPECT_EQ(own->lookFlag, 1);
    EXPECT_EQ(enemy->lookFlag, 0);
    // Units start at (-1, -1), because the start message gives them no cell here.
    EXPECT_EQ(own->GetPosition(), CellPoint(-1, -1));
    ASSERT_TRUE(own->visual && enemy->visual);
    // The own unit has no team colour and a black shadow. The enemy is coloured by its index, and
    // its shadow has a fixed colour as long as the own player takes part.
    EXPECT_EQ(own->visual->teamColor, UnitFigure::kNoColor);
    EXPECT_EQ(own->visual->GetShadowColor(), 0xFF000000u);
    EXPECT_EQ(enemy->visual->teamColor, TeamColorTable[3]);
    EXPECT_EQ(enemy->visual->GetShadowColor(), 0xFF900000u);
    EXPECT_EQ(enemy->visual->ownerName, "Rival");
    EXPECT_EQ(client->units[0], own->unit) << "the inventory screens work on the battle's unit";
}

// The former game.txt becomes game_old.txt and overwrites the one kept there, so one earlier
// battle is preserved. The new log holds nothing of the old.
TEST_F(BattleStart, TheBattleLogReplacesTheOldOneAndBeginsWithTheGame)
{
    std::ofstream(folder / "game.txt") << "the last battle\n";
    std::ofstream(folder / "game_old.txt") << "the one before\n";
    const BattleStartSpec spec = TwoSides();
    Start(spec);
    ASSERT_TRUE(battle->IsRunning());
    EXPECT_EQ(folder.ReadFile("game_old.txt"), "the last battle\n");
    const std::string log = folder.ReadFile("game.txt");
    // The log prints the check value unsigned, so a negative one has to be converted first: -1
    // would appear as 4294967295.
    const std::string line = "GameID: " + std::to_string(kGameId) + ", seed: 12345, crc: "
        + std::to_string(static_cast<uint32_t>(spec.mapCheck));
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find("the last battle"), std::string::npos);
    // Only the owner may read and write the log; group and others have no rights.
    EXPECT_EQ(std::filesystem::status(folder / "game.txt").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(BattleStart, NoUnitsAndNoHotItemsStillBuildEveryManagerTheScreenAndTheMap)
{
    BattleStartSpec spec = TwoSides();
    spec.units.clear();
    spec.hotItemIds.clear();
    Start(spec);
    ASSERT_TRUE(battle->IsRunning());
    EXPECT_TRUE(battle->gameScreen && battle->visualMap && battle->unitManager && battle->turnManager);
    EXPECT_TRUE(battle->trapManager && battle->dynamicObjects && battle->markManager && battle->birdManager);
    EXPECT_TRUE(battle->hotItemIds.empty());
    // With no units in the message the team has to come from the participant list.
    EXPECT_EQ(battle->ownTeam, 1) << "from the own participant";
}

// In each case the start has to be undone as a whole: no screen, no map, the program's log back in
// place, one text for the player and one warning with the reason.
TEST_F(BattleStart, ABodyThatIsCutHasBytesLeftNamesNoSettingOrLeavesTheOwnPlayerOutGoesBackToTheLobby)
{
    const Bytes whole = BattleStartWire(TwoSides());
    BattleStartSpec unknown = TwoSides();
    unknown.params.settingId = 999;
    BattleStartSpec others = TwoSides();
    // The own participant gets the id 702, which leaves nobody with the own player's id.
    others.participants.front().playerId = kEnemyId + 1;
    // One byte more than the message needs, which is the 1 in the expected log text.
    Bytes longer = whole;
    longer.push_back(0);
    // logged is what is noted while the body is read, reason is the warning that closes the
    // refusal, and reasonKey names the text shown to the player.
    const struct {
        const char* name;
        Bytes body;
        const char* logged;
        const char* reasonKey;
        const char* reason;
    } cases[] = {
        { "cut", Bytes(whole.begin(), whole.end() - 3), "refused: the body ends early", "msg.battle_damaged",
            "its message is cut or malformed (map setting 3)" },
        { "left over", longer, " ---->>>  Stream has unprocessed data: 1", "msg.battle_damaged",
            "its message is cut or malformed (map setting 3)" },
        { "unknown setting", BattleStartWire(unknown), "MapSetting not found. ID: 999", "msg.battle_nomap",
            "its map setting is unknown (map setting 999)" },
        { "empty", Bytes {}, "refused: the body ends early", "msg.battle_damaged",
            "its message is cut or malformed (no map setting)" },
        { "cut in its parameters", Bytes(whole.begin(), whole.begin() + 4), "refused: the body ends early",
            "msg.battle_damaged", "its message is cut or malformed (no map setting)" },
        { "without the own player", BattleStartWire(others), "", "msg.battle_notyours",
            "the own player takes no part in it (map setting 3)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capture->Clear();
        refusals.clear();
        Start(c.body);
        EXPECT_FALSE(battle->IsRunning());
        // The text is made of two parts: the general refusal with the reason of the case filled
        // in.
        EXPECT_EQ(refusals, std::vector<std::string> { FormatText(Text("msg.battle_not_started"), { Text(c.reasonKey) }) });
        EXPECT_TRUE(client->IsDroppingRefusedBattle());
        EXPECT_FALSE(battle->gameScreen);
        EXPECT_FALSE(battle->visualMap);
        EXPECT_EQ(GlobalLog::Instance()->GetLog(), programLog);
        EXPECT_TRUE(capture->Contains(c.logged)) << capture->AllText();
        EXPECT_TRUE(capture->ContainsAtLevel(std::string("the battle is not started: ") + c.reason, LogLevelWarning.value))
            << capture->AllText();
        // The client is still dropping the refused battle, so it is reset before the next case.
        client->Reset();
    }
    // A refused start must not leave a battle log on disk.
    EXPECT_FALSE(std::filesystem::exists(folder / "game.txt"));
}

// The offer needs both flags, another player as creator, less than 30000 ms elapsed, and either a
// free leave or enough coins for the tax.
TEST_F(BattleStart, TheLeaveOfferNeedsAnEarlyAttackThatMayBeLeftAndAFreeLeaveOrTheTax)
{
    const int32_t tax = GameRules::Instance()->attack_tax2;
    const struct {
        uint16_t flags;
        int64_t elapsed;
        int8_t freeLeaves;
        int32_t coins;
        const char* creator;
        bool offered;
    } cases[] = {
        { kAttackMayLeave, 29999, 1, 0, "Attacker", true },
        { kAttackMayLeave, 30000, 1, 0, "Attacker", false },
        { kAttackMayLeave, 0, 0, tax, "Attacker", true },
        { kAttackMayLeave, 0, 0, tax - 1, "Attacker", false },
        { kAttackMayLeave, 0, 1, 0, kOwnNick, false },
        { GameParamsHeader::kFlagDuel, 0, 1, tax, "Attacker", false },
        { GameParamsHeader::kFlagAttackedMayLeave, 0, 1, tax, "Attacker", false },
    };
    for (const auto& c : cases) {
        BattleStartSpec spec = TwoSides();
        spec.params.header.flags = c.flags;
        spec.params.header.creatorNick = c.creator;
        spec.elapsedMs = c.elapsed;
        // The flags go into the check value too, so it is worked out again for the case.
        spec.mapCheck = GeneratedMapCheck(kBattleStartYard, kBattleStartSeed, c.flags);
        client->ownPlayer->attackCharges = { 0, c.freeLeaves };
        client->ownPlayer->counters[Player::kCounterCoins1] = c.coins;
        // The second coin counter is emptied, so that it cannot make up for the coin lacking in
        // the case below the tax.
        client->ownPlayer->counters[Player::kCounterCoins2] = 0;
        Start(spec);
        ASSERT_TRUE(battle->IsRunning());
        EXPECT_EQ(battle->leaveOfferPending, c.offered) << c.flags << " " << c.elapsed << " " << c.coins;
    }
}

TEST_F(BattleStart, TheFlagsQueueTheirNotices)
{
    const struct {
        uint16_t flags;
        std::vector<std::string> notices;
    } cases[] = {
        { 0, {} },
        { GameParamsHeader::kFlagTournament, { "$tournament.battle_valid_hint" } },
        { GameParamsHeader::kFlagTopFame, { "$fame.battlefame" } },
        { GameParamsHeader::kFlagDuel, { "$attack.cannotevade" } },
        { kAttackMayLeave, {} },
    };
    for (const auto& c : cases) {
        BattleStartSpec spec = TwoSides();
        spec.params.header.flags = c.flags;
        Start(spec);
        ASSERT_TRUE(battle->IsRunning());
        // Reading the notices also empties the queue for the next case.
        EXPECT_EQ(Notices(), c.notices) << c.flags;
    }
}

// Switching clan features off is worth a notice only if the own clan loses something by it: with
// no feature there is none, with one at level 2 there is.
TEST_F(BattleStart, ClanFeaturesOffAreNoticedWhenTheOwnClanHasActiveOnes)
{
    client->ownPlayer->clanId = 4;
    client->clanData = MakeCounted<ClanData>(4, kOwnId, "Own");
    BattleStartSpec spec = TwoSides();
    spec.params.header.flags = GameParamsHeader::kFlagNoClanFeatures;
    Start(spec);
    EXPECT_FALSE(battle->clanFeaturesEnabled);
    EXPECT_EQ(Notices(), std::vector<std::string> {}) << "no feature owned";

    client->clanData->features.entries[3].level = 2;
    Start(spec);
    EXPECT_EQ(Notices(), std::vector<std::string> { "$ClanFeatures.disabled" });
}

// For a watcher the shadow carries the colour. With one member per team it comes from the
// participant's index; once two share a team it comes from the team number.
TEST_F(BattleStart, ASpectatorSeesTeamColoursOnTheShadows)
{
    const struct {
        uint8_t enemyTeam;
        int8_t enemyIndex;
        bool solo;
        uint32_t shadow;
    } cases[] = {
        { 2, 3, true, TeamColorTable[3] },
        { 1, 3, false, TeamColorTable[1] },
        { 2, 14, true, 0xFF900000 },
        { 2, -1, true, 0xFF900000 },
    };
    for (const auto& c : cases) {
        BattleStartSpec spec = TwoSides();
        // State 3 turns the own participant into a watcher.
        spec.participants[0].state = 3;
        spec.participants[1].team = c.enemyTeam;
        spec.participants[1].index = c.enemyIndex;
        // Participant and unit each carry a team, so both have to be changed together.
        spec.units[1].team = static_cast<int8_t>(c.enemyTeam);
        Start(spec);
        ASSERT_TRUE(battle->IsRunning());
        EXPECT_TRUE(battle->spectator);
        EXPECT_EQ(battle->soloTeams, c.solo);
        const IntrusivePtr<GameUnit> enemy = FindUnit(kEnemyUnit);
        ASSERT_TRUE(enemy && enemy->visual);
        EXPECT_EQ(enemy->visual->GetShadowColor(), c.shadow) << static_cast<int32_t>(c.enemyIndex);
    }
}

// Here the own player takes part. The unit keeps the index as it came, 14 or -1, but the figure
// gets no team colour because the table has no such entry.
TEST_F(BattleStart, AnIndexOutsideTheColourTableKeepsTheDefaultMarker)
{
    for (int8_t index : { int8_t { 14 }, int8_t { -1 } }) {
        BattleStartSpec spec = TwoSides();
        spec.participants[1].index = index;
        Start(spec);
        const IntrusivePtr<GameUnit> enemy = FindUnit(kEnemyUnit);
        ASSERT_TRUE(enemy && enemy->visual);
        EXPECT_EQ(enemy->colourIndex, index);
        EXPECT_EQ(enemy->visual->teamColor, UnitFigure::kNoColor) << static_cast<int32_t>(index);
        EXPECT_EQ(enemy->visual->GetShadowColor(), 0xFF900000u);
    }
}

TEST_F(BattleStart, BirdsShareTheCountOfTheMapViewAmongTheSettingsKinds)
{
    // The settings are written as files and loaded through the repository, so their sizes and bird
    // kinds take the same path as real ones. The list file names the files to be loaded.
    std::filesystem::create_directories(folder / "birds");
    std::ofstream(folder / "birds/filelist.xml") << "<filelist><file>small.xml</file><file>large.xml</file></filelist>";
    const char* kinds = "<enablebird>parrot</enablebird><enablebird>owl</enablebird>";
    std::ofstream(folder / "birds/small.xml") << "<mapsetting><id>50</id><width>10</width><height>10</height>" << kinds
                                              << "</mapsetting>";
    std::ofstream(folder / "birds/large.xml") << "<mapsetting><id>51</id><width>60</width><height>60</height>" << kinds
                                              << "</mapsetting>";
    MapRepository::Instance()->Preload();
    MapRepository::Instance()->LoadMapSettings("birds/");
    const struct {
        uint16_t setting;
        int32_t perKind;
    } cases[] = { { 50, 0 }, { 51, 3 } };
    for (const auto& c : cases) {
        BattleStartSpec spec = TwoSides();
        spec.params.settingId = c.setting;
        spec.mapCheck = GeneratedMapCheck(c.setting, kBattleStartSeed, 0);
        Start(spec);
        ASSERT_TRUE(battle->IsRunning()) << c.setting;
        // Reading an absent key gives 0, so the case without birds needs no branch of its own.
        std::map<int32_t, int32_t> perKind;
        for (const IntrusivePtr<Bird>& bird : battle->birdManager->GetBirds())
            ++perKind[bird->GetKind()];
        EXPECT_EQ(battle->birdManager->GetBirds().size(), static_cast<size_t>(2 * c.perKind)) << c.setting;
        // The parrot is kind 0 and the owl kind 5.
        EXPECT_EQ(perKind[0], c.perKind) << c.setting;
        EXPECT_EQ(perKind[5], c.perKind) << c.setting;
    }
    // The battle before this one had 6 birds, so an empty list also shows that they did not carry
    // over.
    Start(TwoSides());
    EXPECT_TRUE(battle->birdManager->GetBirds().empty()) << "a setting without kinds";
}

// Without the flag 0x80 on the own player no pets are made. With it, the own player and the enemy
// get one each, in the order of the participants, while the watcher with state 3 is left out.
TEST_F(BattleStart, APrivilegedPlayerSeesThePetsOfEveryoneButTheWatchers)
{
    BattleStartSpec spec = TwoSides();
    spec.participants.push_back({ 702, "Watcher", 3, 4, 3, 0 });
    Start(spec);
    EXPECT_TRUE(battle->petManager->GetPets().empty());

    client->ownPlayer->flags = 0x80;
    Start(spec);
    std::vector<int64_t> owners;
    for (const IntrusivePtr<VisualPet>& pet : battle->petManager->GetPets())
        owners.push_back(pet->GetOwnerId());
    EXPECT_EQ(owners, (std::vector<int64_t> { kOwnId, kEnemyId }));
}

// With counters[0] at 0 the start turns on both global hint switches; the fixture's 500 leaves the
// container hints off.
TEST_F(BattleStart, ANewPlayerGetsTheHints)
{
    client->ownPlayer->counters[0] = 0;
    Start(TwoSides());
    EXPECT_TRUE(containerHintsOn);
    EXPECT_TRUE(enemyHintsOn);
}

} // namespace
