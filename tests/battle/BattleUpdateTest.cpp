/*
 * Checks what the battle controller does as time passes and turns change: delayed warnings, offers
 * and hints, turn announcements, unit selection and the automatic end of a turn. A test edits the
 * spec from TwoSides, hands it to Start, and then either calls the controller directly or moves
 * the clocks with Frame, which runs one controller update. Results are read from the controller's
 * fields, from the screen stack and from the messages that reach the scripted peer. The
 * controller, the screen manager and the application are shared singletons, so tests that run
 * several battles in a loop end each one and clear the screens before the next Start.
 */
#include "battle/control/BattleController.h"
#include "battle/view/GameMenuScreen.h"
#include "battle/view/HintScreen.h"
#include "client/NameTables.h"
#include "core/task/Timer.h"
#include "gui/FormatText.h"
#include "gui/GUIScreen.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/TextMarkup.h"
#include "model/world/SoundSurround.h"
#include "model/world/TeamColorTable.h"
#include "support/BattleStartWire.h"
#include "support/LobbyPeerFixture.h"
#include "support/SoundCheck.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int64_t kBattleUpdateOwnId = 700;
constexpr int64_t kRivalId = 701;
constexpr int64_t kFirstUnit = 7001;
constexpr int64_t kSecondUnit = 7002;
constexpr int64_t kRivalUnit = 7011;
constexpr const char* kBattleUpdateOwnNick = "Hero";
// The setting id and the seed below also stand as literals, 3 and 12345, in the expected text of
// the map warning, so a change here has to be made there too.
constexpr uint16_t kBattleUpdateYard = 3;
constexpr uint32_t kBattleUpdateSeed = 12345;
// A battle started with these flags has leaveOfferPending set as soon as Start returns; TwoSides
// itself leaves the flags alone, so its battles make no such offer.
constexpr uint16_t kBattleUpdateAttackMayLeave = GameParamsHeader::kFlagDuel | GameParamsHeader::kFlagAttackedMayLeave;

// Writes a 16-bit length, low byte first, and then the raw characters without a terminator. The 12
// characters of "/attack Hero" give 0C 00 and the text; a text longer than 65535 bytes would get a
// truncated length.
void AppendText(Bytes& bytes, const std::string& text)
{
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.push_back(static_cast<uint8_t>(text.size() >> 8));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

Bytes ChatBody(const std::string& text)
{
    Bytes body;
    // The empty first text still takes two zero length bytes, so the body for "/attack Hero" is 00
    // 00 0C 00 followed by the 12 characters.
    AppendText(body, "");
    AppendText(body, text);
    return body;
}

// Builds the body of message 512 by hand, low bytes first: player 700 becomes BC 02 and six zeros,
// and a turn time of 30000 becomes 30 75 00 00.
Bytes TurnBody(int64_t playerId, uint32_t turnTime)
{
    Bytes body;
    for (size_t i = 0; i < 8; ++i)
        body.push_back(static_cast<uint8_t>(static_cast<uint64_t>(playerId) >> (8 * i)));
    for (size_t i = 0; i < 4; ++i)
        body.push_back(static_cast<uint8_t>(turnTime >> (8 * i)));
    // The bytes 90 5F 01 00 are 0x15F90, or 90000, the value that the replayed message test later
    // finds in restTimeMs.
    body.insert(body.end(), { 0, 0, 0x90, 0x5F, 1, 0, 0, 0, 0, 0 });
    return body;
}

// A battle of the own player (two units) against a rival (one unit), started from its 505 body, with the
// connection to the scripted peer.
class BattleUpdate : public LobbyPeerFixture {
protected:
    BattleUpdate()
    {
        EnterLobbyWithData();
        SetStartupPopupLayouts();
        // Moves the clocks well away from their starting point, since fields such as tutorialTime
        // and flashTime use 0 for "not set" and are compared with clock readings.
        Advance(100000);
        client->ownPlayer->id = kBattleUpdateOwnId;
        client->ownPlayer->SetNick(kBattleUpdateOwnNick);
        client->ownPlayer->unitIds = { kFirstUnit, kSecondUnit, 0 };
        // One won game keeps the own player from counting as new; the objective test sets this
        // back to 0 to get the beginner's text.
        client->ownPlayer->counters[Player::kCounterGamesWon] = 1;
        // Collects the warnings instead of showing them, so the popups that tests look up on the
        // screen stack are not these. Each request must also ask for the log and the relaunch.
        battle->onMessagePopupRequested = [this](const std::string& text, bool log, bool relaunch) {
            popups.push_back(text);
            EXPECT_TRUE(log);
            EXPECT_TRUE(relaunch);
        };
    }

    // The battle is ended while the own player and the callback still exist. The callback holds
    // this fixture's address and the controller outlives the fixture, so it has to be cleared
    // here.
    ~BattleUpdate() override
    {
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        battle->onMessagePopupRequested = nullptr;
        client->ownPlayer = nullptr;
    }

    // The default spec, made to pass the map check. The rival's nick holds markup characters on
    // purpose, for the announcement test.
    static BattleStartSpec TwoSides()
    {
        BattleStartSpec spec;
        spec.params.header.gametype = 1;
        spec.params.header.creatorNick = "Rival";
        spec.params.settingId = kBattleUpdateYard;
        spec.params.seed = kBattleUpdateSeed;
        spec.participants = { { kBattleUpdateOwnId, kBattleUpdateOwnNick, 1, 0, 0, 0 }, { kRivalId, "Ri<v>al#{", 2, 3, 0, 0 } };
        spec.units = { { kBattleUpdateOwnId, kFirstUnit, 1 }, { kBattleUpdateOwnId, kSecondUnit, 1 }, { kRivalId, kRivalUnit, 2 } };
        // The check value is computed for this setting, this seed and flags 0. A test that changes
        // the seed or the flags must compute it again, or the battle may start with an expected
        // value that does not fit its map.
        spec.mapCheck = GeneratedMapCheck(kBattleUpdateYard, kBattleUpdateSeed, 0);
        return spec;
    }

    // The start message has to be in place before StartBattle reads it. A failed ASSERT here or in
    // SetPoints leaves only the helper, so the calling test runs on after it.
    void Start(const BattleStartSpec& spec)
    {
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
        ASSERT_TRUE(battle->gameScreen);
        // Own units begin without points, so an own turn is ready to end by itself unless the test
        // hands out points afterwards.
        for (const BattleStartSpec::BattleUnit& unit : spec.units) {
            if (unit.ownerId == kBattleUpdateOwnId)
                SetPoints(unit.unitId, 0);
        }
    }

    // Standing, with the points in the common pool.
    void SetPoints(int64_t unitId, int8_t points)
    {
        IntrusivePtr<GameUnit> unit = battle->unitManager->FindUnit(unitId);
        ASSERT_TRUE(unit);
        unit->status.hp = 40;
        unit->status.commonAp = points;
        // With no movement points left, the common pool alone decides whether the unit counts as
        // having points.
        unit->status.moveAp = 0;
    }

    // One frame, after the clocks moved on.
    void Frame(int64_t milliseconds)
    {
        Advance(milliseconds);
        battle->Update();
    }

    // A screen over the battle screen that leaves the game timer running.
    static IntrusivePtr<Screen> OtherScreen()
    {
        auto screen = MakeCounted<GameMenuScreen>();
        screen->name = ScreenNames[kGameMenuScreen];
        return screen;
    }

    // Gives null both when no screen has the popup's name and when the screen found is of another
    // type, because dynamic_cast passes a null pointer through.
    IntrusivePtr<PopupScreen> OpenPopup() const
    {
        return IntrusivePtr<PopupScreen>(
            dynamic_cast<PopupScreen*>(ScreenManager::Instance()->FindByName(ScreenNames[kPopupScreen]).Get()));
    }

    BattleController* battle { BattleController::Instance() };
    std::vector<std::string> popups;
};

TEST_F(BattleUpdate, TheMapCheckWaitsFiveSecondsAndTheBattleScreenAndRunsOnce)
{
    struct Case {
        bool mismatch;
        int64_t after;
        bool otherOnTop;
        size_t shown;
    };
    // The limit is strict: at 5000 ms nothing is told yet, at 5001 ms the warning comes. The third
    // case has the same mismatch and time, but the hint on top holds the warning back.
    const Case cases[] = {
        { true, 5000, false, 0 },
        { true, 5001, false, 1 },
        { true, 5001, true, 0 },
        { false, 5001, false, 0 },
    };
    for (const Case& c : cases) {
        BattleStartSpec spec = TwoSides();
        if (c.mismatch)
            spec.mapCheck += 1;
        Start(spec);
        popups.clear();
        if (c.otherOnTop)
            ScreenManager::Instance()->Push(MakeCounted<HintScreen>("x"), 0, true);
        Advance(c.after);
        battle->Update();
        ASSERT_EQ(popups.size(), c.shown) << c.after << c.otherOnTop;
        if (c.shown != 0) {
            EXPECT_EQ(popups[0], "Warning: Map generator CRC error.\nSetting id: 3, Gen: 12345");
        }
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(BattleUpdate, TheMapCheckWarningGivesTheSeedSignedAsTheBattleLogDoes)
{
    BattleStartSpec spec = TwoSides();
    // The seed lies above the signed 32-bit range, so as a signed number it reads 3000000000 -
    // 4294967296 = -1294967296, in the popup as well as in the log.
    spec.params.seed = 3000000000u;
    spec.mapCheck = GeneratedMapCheck(kBattleUpdateYard, spec.params.seed, 0) + 1;
    Start(spec);
    popups.clear();
    Frame(5001);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], "Warning: Map generator CRC error.\nSetting id: 3, Gen: -1294967296");
    std::ifstream battleLog(Application::Instance()->GetStoragePath() + "game.txt");
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function instead of reading the file.
    const std::string logged((std::istreambuf_iterator<char>(battleLog)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find(", seed: -1294967296, crc: "), std::string::npos) << logged;
}

TEST_F(BattleUpdate, AMismatchSeenUnderAnotherScreenIsToldOnceTheBattleScreenIsBack)
{
    BattleStartSpec spec = TwoSides();
    // Flipping one bit is certain to give a value that differs from the right one.
    spec.mapCheck ^= 0x10;
    Start(spec);
    auto hint = MakeCounted<HintScreen>("x");
    ScreenManager::Instance()->Push(hint, 0, true);
    Frame(6000);
    EXPECT_TRUE(popups.empty());
    ScreenManager::Instance()->Remove(hint);
    Frame(10);
    // The second frame shows that the warning is not repeated: once told, expectedMapCheck is 0,
    // the value that stands for nothing to check.
    Frame(10);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(battle->expectedMapCheck, 0);
}

TEST_F(BattleUpdate, WithoutAnExpectedValueTheMapIsNeverChecked)
{
    BattleStartSpec spec = TwoSides();
    spec.mapCheck = 0;
    Start(spec);
    Frame(60000);
    EXPECT_TRUE(popups.empty());
}

// The countdown ends 30 seconds after the start and sits on the button that will be taken by
// default: yes with a free leave, no without one. Running out sends the chat command only in the
// first case.
TEST_F(BattleUpdate, TheLeaveOfferCountsDownAndSendsTheAttackCommandOnlyWithAFreeLeave)
{
    struct Case {
        int8_t freeLeaves;
        const char* key;
    };
    for (const Case& c : { Case { 1, "attack.leavepopup1" }, Case { 0, "attack.leavepopup2" } }) {
        client->ownPlayer->attackCharges = { 0, c.freeLeaves };
        // Even with this many coins in hand, the case without a free leave lets the time run out
        // without sending a command.
        client->ownPlayer->counters[Player::kCounterCoins1] = 1000000;
        BattleStartSpec spec = TwoSides();
        spec.params.header.flags = kBattleUpdateAttackMayLeave;
        spec.mapCheck = GeneratedMapCheck(kBattleUpdateYard, kBattleUpdateSeed, kBattleUpdateAttackMayLeave);
        Start(spec);
        ASSERT_TRUE(battle->leaveOfferPending) << int(c.freeLeaves);
        const std::string button = c.freeLeaves ? Text("yes") : Text("no");

        // The offer opens at exactly 2000 ms, and the caption shows whole seconds rounded down:
        // (30000 - 2000) / 1000 = 28. At 29999 ms one millisecond is left, which shows as 0, and
        // the next frame reaches 30000 and closes the offer.
        Frame(1999);
        EXPECT_FALSE(OpenPopup());
        Frame(1);
        IntrusivePtr<PopupScreen> offer = OpenPopup();
        ASSERT_TRUE(offer);
        EXPECT_EQ(c.freeLeaves ? offer->GetYesCaption() : offer->GetNoCaption(), button + "#{!0xFFFF0000} (28)");
        Frame(27999);
        EXPECT_EQ(c.freeLeaves ? offer->GetYesCaption() : offer->GetNoCaption(), button + "#{!0xFFFF0000} (0)");
        // The same screen must still be there, so the countdown updates the caption in place and
        // does not open a new popup each second.
        EXPECT_EQ(OpenPopup(), offer);

        Frame(1);
        EXPECT_FALSE(battle->leaveOfferPending);
        EXPECT_FALSE(OpenPopup());
        if (c.freeLeaves)
            ExpectReceived(204, ChatBody("/attack Hero"));
        ExpectNothingMoreSent();
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        Advance(5000);
    }
}

TEST_F(BattleUpdate, AnotherPopupInPlaceOfTheOfferMakesTheNextFrameShowItAgain)
{
    client->ownPlayer->attackCharges = { 0, 1 };
    BattleStartSpec spec = TwoSides();
    spec.params.header.flags = kBattleUpdateAttackMayLeave;
    spec.mapCheck = GeneratedMapCheck(kBattleUpdateYard, kBattleUpdateSeed, kBattleUpdateAttackMayLeave);
    Start(spec);
    Frame(3000);
    IntrusivePtr<PopupScreen> offer = OpenPopup();
    ASSERT_TRUE(offer);
    ScreenManager::Instance()->Remove(offer);
    auto other = MakeCounted<PopupScreen>(kPopupInfo, "");
    ScreenManager::Instance()->Push(other, 0, true);

    // The frame must tell its own offer from any other popup of the same name. The new offer
    // continues the old countdown: 3010 ms have passed, and 26990 ms left show as 26.
    Frame(10);
    IntrusivePtr<PopupScreen> again = OpenPopup();
    ASSERT_TRUE(again);
    EXPECT_NE(again, other);
    EXPECT_EQ(ScreenManager::Instance()->Top(), again);
    EXPECT_EQ(again->GetYesCaption(), Text("yes") + "#{!0xFFFF0000} (26)");
    ExpectNothingMoreSent();
}

TEST_F(BattleUpdate, AnOfferWithoutItsLayoutPilesUpNoScreensAndTheCountdownStillLeaves)
{
    client->ownPlayer->attackCharges = { 0, 1 };
    // Points the confirm popup at a layout that does not exist, so the offer cannot be shown
    // although it stays pending.
    PopupLayoutPaths[kPopupConfirm] = "/-gui/missing.xml";
    BattleStartSpec spec = TwoSides();
    spec.params.header.flags = kBattleUpdateAttackMayLeave;
    spec.mapCheck = GeneratedMapCheck(kBattleUpdateYard, kBattleUpdateSeed, kBattleUpdateAttackMayLeave);
    Start(spec);
    // The program tells of the damaged layout once, in a notice of its own.
    Frame(3000);
    // Counted after the first attempt, so the notice is already included and any growth would come
    // from the failed attempts of later frames.
    const size_t screens = ScreenManager::Instance()->GetScreens().size();
    for (int32_t frame = 0; frame < 10; ++frame)
        Frame(1000);
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), screens);
    // 3000 + 10 * 1000 + 17000 = 30000 ms, exactly the end of the countdown, which must take the
    // default answer without a visible popup.
    Frame(17000);
    EXPECT_FALSE(battle->leaveOfferPending);
    ExpectReceived(204, ChatBody("/attack Hero"));
}

TEST_F(BattleUpdate, TheOffersCancelEndsItWithoutACommand)
{
    client->ownPlayer->attackCharges = { 0, 1 };
    BattleStartSpec spec = TwoSides();
    spec.params.header.flags = kBattleUpdateAttackMayLeave;
    spec.mapCheck = GeneratedMapCheck(kBattleUpdateYard, kBattleUpdateSeed, kBattleUpdateAttackMayLeave);
    Start(spec);
    Frame(3000);
    IntrusivePtr<PopupScreen> offer = OpenPopup();
    ASSERT_TRUE(offer);
    // A click alone does not clear leaveOfferPending; that happens once the popup has finished
    // closing.
    offer->OnNoClick(offer->GetNoButton(), 0, 0);
    // The popup's closing looks run in the passes of the task manager.
    for (int32_t pass = 0; pass < 100 && battle->leaveOfferPending; ++pass) {
        Advance(20);
        Application::Instance()->GetTaskManager()->Update();
    }
    EXPECT_FALSE(battle->leaveOfferPending);
    Frame(40000);
    ExpectNothingMoreSent();
}

TEST_F(BattleUpdate, TheTutorialEndHintComesAfterTwoSecondsAndItsClosingSendsTheEndMarker)
{
    Start(TwoSides());
    // A time other than 0 arms the hint. It comes when strictly more than 2000 ms have passed, and
    // showing it sets the field back to 0 so that later frames do not open it again.
    battle->tutorialTime = Application::Instance()->GetTimer()->GetTime();
    Frame(2000);
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kHintScreen]));
    Frame(1);
    EXPECT_EQ(battle->tutorialTime, 0);
    IntrusivePtr<HintScreen> hint(dynamic_cast<HintScreen*>(ScreenManager::Instance()->Top().Get()));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->GetText(), Text("tutorial1.finish"));
    EXPECT_FALSE(Application::Instance()->GetGameTimer()->IsRunning());

    ScreenManager::Instance()->Remove(hint);
    // The test's own pointer would keep the screen alive. What follows the closing, the restarted
    // game timer and the end marker, comes with the release of the screen, not with its removal
    // from the stack.
    hint = nullptr;
    // The next pass drops the screen's task and with it the screen.
    Application::Instance()->GetTaskManager()->Update();
    EXPECT_TRUE(Application::Instance()->GetGameTimer()->IsRunning());
    // One pass of the socket hands the queued message to the peer before the test waits for it.
    client->GetSocket()->Poll(0);
    ASSERT_TRUE(peer.WaitForMessages(1));
    const Bytes sent = Payload(peer.GetMessages()[0]);
    EXPECT_EQ(peer.GetMessages()[0]->type, 509);
    // Must come before the two reads below, because the size is unsigned and size() - 2 would wrap
    // around on a shorter body.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], 255);
    EXPECT_EQ(sent[sent.size() - 1], 255);
    Frame(5000);
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kHintScreen]));
}

TEST_F(BattleUpdate, TheMapsAmbientSoundIsCheckedByTheFrame)
{
    Start(TwoSides());
    const IntrusivePtr<XMLElement> element
        = ParseXmlText("<soundsurround><item><sound>/sound/tone.ogg</sound><period>20000</period></item></soundsurround>");
    auto ambient = MakeCounted<SoundSurround>(element.Get());
    // Makes sure the text was parsed into an item, so that the check below is made on a sound with
    // something to play.
    ASSERT_EQ(ambient->items.size(), 1u);
    battle->ambientSound = ambient;
    Frame(10);
    // The check is stamped with the game timer, the clock that stops while the tutorial hint is
    // open, and not with the application's general timer.
    EXPECT_EQ(ambient->lastCheck, Application::Instance()->GetGameTimer()->GetTime());
}

// An empty way means the walk is over. The probe records the names of the controller's operations,
// so the count shows that the preview is dropped once, and not while a cell remains.
TEST_F(BattleUpdate, AWalkWithNoCellsLeftDropsThePathPreview)
{
    Start(TwoSides());
    std::vector<std::string> calls;
    battle->SetEventProbe([&calls](const std::string& operation, const std::vector<int64_t>&) {
        calls.push_back(operation);
    });
    auto walker = MakeCounted<UnitWayPointManager>();
    walker->way = { CellPoint(3, 4) };
    battle->wayPointWalker = walker;
    Frame(10);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DropPathPreview"), 0);
    walker->way.clear();
    Frame(10);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DropPathPreview"), 1);
    // The probe refers to the local list of calls and the controller lives on, so it must be
    // removed before the test returns.
    battle->SetEventProbe(nullptr);
    battle->wayPointWalker = nullptr;
}

TEST_F(BattleUpdate, ChatLinesBecomeAnnouncementsButNotThoseOfTheTradeChannel)
{
    Start(TwoSides());
    // The chat delivers only into bound widgets, as the battle screen binds them.
    auto chat = MakeCounted<GUIScreen>();
    ASSERT_TRUE(chat->Load("/-gui/samples/chat.xml"));
    MessageManager& messages = client->messages;
    messages.BindGui(chat->GetObject<GUITab>("tabs"), chat->GetObject<GUIEditBox>("view"),
        chat->GetObject<GUIEditBox>("input"));
    messages.CreateChannel("$bc", true, true);
    // Empties the queue first, because the two frames below rely on each taking one message: the
    // trade line in the first, the "$bc" line in the second. A leftover message would shift them.
    while (MessageQueue::Instance()->Pop()) { }
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("", "$t", "sell cheap"));
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("", "$bc", "good luck"));
    Frame(10);
    EXPECT_TRUE(battle->gameScreen->GetAnnouncements().empty());
    Frame(10);
    ASSERT_EQ(battle->gameScreen->GetAnnouncements().size(), 1u);
    EXPECT_NE(battle->gameScreen->GetAnnouncements()[0].find("good luck"), std::string::npos);
    messages.RemoveChannels("$bc");
    // The widgets go away with the local chat screen, so the message manager is unbound from them
    // here.
    messages.BindGui(nullptr, nullptr, nullptr);
}

TEST_F(BattleUpdate, TheTurnAnnouncementColoursAndEscapesTheNickAndIsLeftOutInATutorial)
{
    struct Case {
        int32_t gametype;
        int8_t index;
        std::string nick;
    };
    const std::string escaped = EscapeMarkup("Ri<v>al#{");
    // Index 3 has a team colour and wraps the nick in colour markup, with the colour written as a
    // signed number. Indices 14 and -1 give the escaped nick alone. An empty nick in this table
    // means that no announcement is expected, as for game type 0.
    const Case cases[] = {
        { 1, 3, "#{!" + std::to_string(static_cast<int32_t>(TeamColorTable[3])) + "}" + escaped + "#{!}" },
        { 1, 14, escaped },
        { 1, -1, escaped },
        { 0, 3, "" },
    };
    for (const Case& c : cases) {
        BattleStartSpec spec = TwoSides();
        spec.params.header.gametype = c.gametype;
        spec.participants[1].index = c.index;
        Start(spec);
        ASSERT_TRUE(battle->OnNextTurn(kRivalId, 30000, 0));
        const std::vector<std::string>& lines = battle->gameScreen->GetAnnouncements();
        if (c.nick.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u) << int(c.index);
            EXPECT_EQ(lines[0], FormatText(Text("gamehint.otherturn"), { c.nick })) << int(c.index);
            EXPECT_EQ(battle->gameScreen->GetNotice(), lines[0]);
        }
        // The turn itself passes to the rival in each case, including the one without an
        // announcement.
        EXPECT_EQ(battle->turnPlayerId, kRivalId);
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(BattleUpdate, TheOwnTurnWhileInactiveFlashesLocksAndSelectsTheFirstUnit)
{
    Start(TwoSides());
    Application::Instance()->SetActive(false);
    // Cleared beforehand so that a value other than 0 can only come from this turn.
    client->flashTime = 0;
    KeepPlayingOnceStarted("/sound/startround.ogg");
    ASSERT_TRUE(battle->OnNextTurn(kBattleUpdateOwnId, 30000, 0));
    EXPECT_TRUE(IsSoundPlaying("/sound/startround.ogg"));
    EXPECT_NE(client->flashTime, 0);
    EXPECT_TRUE(battle->AreActionsLocked());
    EXPECT_EQ(battle->GetActionLockUntil(), Application::Instance()->GetTimer()->GetTime() + 500);
    // Start left both units at 0 points, and the first one is selected all the same, as in the
    // case of SelectNextUnit where no unit has points.
    EXPECT_EQ(battle->selectedUnitId, kFirstUnit);
    EXPECT_TRUE(battle->gameScreen->IsOwnTurn());
    EXPECT_EQ(battle->gameScreen->GetNotice(), FormatText(Text("gamehint.youturn"), {}));
    // The application is shared with the other tests, so it must not be left inactive.
    Application::Instance()->SetActive(true);
}

TEST_F(BattleUpdate, BeforeTheBattleIsSetUpATurnIsIgnored)
{
    EXPECT_FALSE(battle->OnNextTurn(kBattleUpdateOwnId, 30000, 2));
    // A turnPlayerId of 0 stands for nobody's turn, the same value an own turn leaves behind when
    // it ends.
    EXPECT_EQ(battle->turnPlayerId, 0);
}

TEST_F(BattleUpdate, TheMarginAndTheClanFeatureMarksChangeWithTheTurn)
{
    Start(TwoSides());
    battle->usedClanFeature = 4;
    battle->armedClanFeature = 2;
    // The margin is given twice and then taken back to 0, so it is replaced by each turn and not
    // added up. The marks are set only before the first turn and must stay at -1 through the later
    // ones.
    for (int16_t margin : { 2, 2, 0 }) {
        ASSERT_TRUE(battle->OnNextTurn(kRivalId, 1000, static_cast<uint16_t>(margin)));
        EXPECT_EQ(battle->dangerZoneMargin, margin);
        EXPECT_EQ(battle->usedClanFeature, -1);
        EXPECT_EQ(battle->armedClanFeature, -1);
    }
}

TEST_F(BattleUpdate, ANewPlayerSeesTheObjectiveOfTheTurn)
{
    client->ownPlayer->counters[Player::kCounterGamesWon] = 0;
    Start(TwoSides());
    ASSERT_TRUE(battle->OnNextTurn(kRivalId, 1000, 0));
    EXPECT_EQ(battle->gameScreen->GetObjective(),
        Text("gamehint.objective") + battle->gameScreen->GetNotice() + Text("gamehint.waitturn"));
}

TEST_F(BattleUpdate, SelectNextUnitCyclesThroughTheUnitsWithPoints)
{
    struct Case {
        int8_t firstPoints;
        int8_t secondPoints;
        int64_t selected;
        bool anyUnit;
        bool keepCurrent;
        int64_t chosen;
    };
    // The search starts after the current unit and wraps around, so with 5 and 5 points the second
    // unit leads to the first. A unit that alone has points is chosen again. If none has points,
    // or anyUnit is set, points do not matter and the next unit in order is taken; keepCurrent
    // stays with a current unit that has points.
    const Case cases[] = {
        { 0, 5, kFirstUnit, false, false, kSecondUnit },
        { 0, 5, kSecondUnit, false, false, kSecondUnit },
        { 5, 5, kFirstUnit, false, false, kSecondUnit },
        { 5, 5, kSecondUnit, false, false, kFirstUnit },
        { 5, 5, kSecondUnit, false, true, kSecondUnit },
        { 0, 0, 0, false, false, kFirstUnit },
        { 0, 0, kSecondUnit, true, false, kFirstUnit },
        { 5, 0, 0, false, false, kFirstUnit },
    };
    Start(TwoSides());
    for (const Case& c : cases) {
        SetPoints(kFirstUnit, c.firstPoints);
        SetPoints(kSecondUnit, c.secondPoints);
        battle->selectedUnitId = c.selected;
        EXPECT_TRUE(battle->SelectNextUnit(c.anyUnit, c.keepCurrent));
        EXPECT_EQ(battle->selectedUnitId, c.chosen) << c.selected << " " << c.anyUnit << c.keepCurrent;
        EXPECT_EQ(battle->gameScreen->GetPanelUnit(), battle->unitManager->FindUnit(c.chosen));
    }
}

TEST_F(BattleUpdate, SelectNextUnitWithoutOwnLivingUnitsSelectsNothing)
{
    BattleStartSpec spec = TwoSides();
    // Only the rival has a unit here, and neither the search nor a direct SelectUnit may pick it.
    spec.units = { { kRivalId, kRivalUnit, 2 } };
    Start(spec);
    EXPECT_FALSE(battle->SelectNextUnit(true, false));
    EXPECT_FALSE(battle->SelectUnit(kRivalUnit, false));
    EXPECT_EQ(battle->selectedUnitId, 0);
}

TEST_F(BattleUpdate, TheOwnTurnEndsByItselfOnceWhenNoUnitHasPointsLeft)
{
    Start(TwoSides());
    Frame(10);
    ASSERT_TRUE(battle->OnNextTurn(kBattleUpdateOwnId, 30000, 0));
    // One second lies beyond the 500 ms action lock that an own turn sets. The turn is given up
    // locally and message 513 goes out with an empty body; the longer frame after it must not send
    // a second one.
    Frame(1000);
    EXPECT_EQ(battle->turnPlayerId, 0);
    ExpectReceived(513, {});
    Frame(5000);
    ExpectNothingMoreSent();
}

TEST_F(BattleUpdate, AnAutomaticEndWaitsForTheWalkAndForTheBattleScreenOnTop)
{
    struct Case {
        uint32_t turnTime;
        bool walking;
        int8_t points;
        bool otherOnTop;
        bool ends;
    };
    // Two reasons end a turn. Time running out waits for a walk while the unit has points, but not
    // for the screen on top. Having no points left needs the battle screen on top, as the sixth
    // case shows. The last two times would be negative as signed numbers and must not count as
    // already run out.
    const Case cases[] = {
        { 30000, false, 3, false, false },
        { 0, true, 3, false, false },
        { 0, true, 0, false, true },
        { 0, false, 3, false, true },
        { 0, false, 3, true, true },
        { 30000, false, 0, true, false },
        { 0xFFFFFFFF, false, 3, false, false },
        { 0x80000000, false, 3, false, false },
    };
    for (const Case& c : cases) {
        Start(TwoSides());
        ASSERT_TRUE(battle->OnNextTurn(kBattleUpdateOwnId, c.turnTime, 0));
        // The second unit still has 0 points from Start, so a 0 here means that no own unit has
        // any. It is set after the turn begins and before the frame that decides.
        SetPoints(kFirstUnit, c.points);
        // A walk with cells still to go, waiting for its unit; an empty one is over and is dropped.
        if (c.walking) {
            battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
            battle->wayPointWalker->way = { { 2, 1 }, { 3, 1 } };
        }
        if (c.otherOnTop)
            ScreenManager::Instance()->Push(OtherScreen(), 0, true);
        Frame(1000);
        EXPECT_EQ(battle->turnPlayerId == 0, c.ends) << c.turnTime << c.walking << int(c.points) << c.otherOnTop;
        if (c.ends)
            ExpectReceived(513, {});
        ExpectNothingMoreSent();
        battle->wayPointWalker = nullptr;
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(BattleUpdate, ATurnTimePastTheSignedRangeIsKeptAsTheLargestSignedValue)
{
    Start(TwoSides());
    // The first two values exceed 2147483647 and are cut down to it; the third is exactly that
    // number and stays. No frame runs in between, so timeLeft still holds what the turn set, as
    // the plain 1234 below shows.
    for (uint32_t time : { 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu }) {
        ASSERT_TRUE(battle->OnNextTurn(kRivalId, time, 0));
        EXPECT_EQ(battle->turnManager->FindPlayer(kRivalId)->timeLeft,
            static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));
    }
    ASSERT_TRUE(battle->OnNextTurn(kRivalId, 1234, 0));
    EXPECT_EQ(battle->turnManager->FindPlayer(kRivalId)->timeLeft, 1234u);
}

TEST_F(BattleUpdate, TheReplayedNextTurnMessageEndsAnOwnTurnWithoutPoints)
{
    Start(TwoSides());
    IntrusivePtr<DataGram> turn = Message(512, TurnBody(kBattleUpdateOwnId, 30000));
    // Rewinds the body so that reading begins at its first byte, the player id.
    turn->body->Seek(0, BaseFile::kSeekBegin);
    battle->QueueDatagram(turn);
    Frame(10);
    // The rest time comes from the message body and is separate from the turn time of 30000. The
    // turn then ends within the next second because the own units have no points.
    EXPECT_EQ(battle->gameScreen->restTimeMs, 90000);
    Frame(1000);
    ExpectReceived(513, {});
}

}
