/*
 * Drives the client's periodic updates with a clock the tests move by hand, and checks the packets
 * the peer receives and the system lines that are queued. A test calls Advance for the millisecond
 * timer or overrides the file time, runs an update method and compares the result before the next
 * step. The client is kept from step to step, so the order of rows in the step tables matters. The
 * last tests check the addresses built for the shop and the activation mail.
 */
#include "core/util/FileTime.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "media/input/InputManager.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/HttpTestServer.h"

#include "support/LobbyPeerFixture.h"

#include <utility>

namespace {

using Line = std::pair<std::string, std::string>;

// File times count units of 100 ns, so a second is 10,000,000 of them.
constexpr int64_t kFileTimeSecond = 10000000;
constexpr int64_t kSessionTimersFileTimeMinute = 60 * kFileTimeSecond;
constexpr int64_t kFileTimeYear = 365 * 24 * 60 * kSessionTimersFileTimeMinute;

class SessionTimers : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        Connect();
        EnterLobby();
    }

    // Every queued system line as channel and text, oldest first.
    std::vector<Line> TakeAllLines()
    {
        std::vector<Line> lines;
        while (IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop())
            lines.emplace_back(line->channel, line->text);
        return lines;
    }

    // The server's clock at 12:00:01, so that a blockpost at minute M of the day starts in (M - 720) * 60 - 1 s.
    void SetServerNoon()
    {
        // Minute 721 is thus 59 s away and minute 840 is 7199 s, which the notices round up to 1
        // min and 2 h 0 min.
        client->timeSync = MakeCounted<TimeSynchronizer>(MakeFileTime(2022, 6, 1, 12, 0, 1));
    }

    static void LoadLocations(const std::string& areas)
    {
        const std::string text = "<locations>" + areas + "</locations>";
        IntrusivePtr<MemoryFile> stream = Stream(Bytes(text.begin(), text.end()));
        stream->Seek(0, BaseFile::kSeekBegin);
        LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
    }

    static std::string Area(int32_t id, const std::string& extra)
    {
        return "<area><id>" + std::to_string(id) + "</id><setting><settingid>1</settingid></setting>" + extra
            + "</area>";
    }

    static std::string Blockpost(int32_t minuteOfDay, int32_t mainArea = 0)
    {
        return "<blockpost><time>" + std::to_string(minuteOfDay) + "</time><mainareaid>" + std::to_string(mainArea)
            + "</mainareaid></blockpost>";
    }
};

TEST_F(SessionTimers, AwayAfterFiveAndFifteenMinutesWithoutInput)
{
    InputManager::Instance()->NoteInput();
    const struct {
        int64_t advanceMs;
        bool input;
        int32_t sent;
        uint8_t state;
    } steps[] = {
        { 300000, false, -1, 0 },
        { 1, false, 1, 1 },
        { 599999, false, -1, 1 },
        { 1, false, 2, 2 },
        { 1000, true, 0, 0 },
    };
    for (const auto& step : steps) {
        // The clock moves before the input is noted, so the input of the last row carries the new
        // time and ends the away state. The limits are strict: 300000 ms sends nothing and 300001
        // sends 1; 900000 ms in total sends nothing more and 900001 sends 2.
        Advance(step.advanceMs);
        if (step.input)
            InputManager::Instance()->NoteInput();
        client->UpdateAwayState();
        if (step.sent >= 0)
            ExpectReceived(116, { static_cast<uint8_t>(step.sent) });
        EXPECT_EQ(client->awayState, step.state) << step.advanceMs;
    }
    ExpectNothingMoreSent();
}

TEST_F(SessionTimers, InactiveWindowGoesStraightToLongAwayAndBackOnActivation)
{
    InputManager::Instance()->NoteInput();
    Application::Instance()->SetActive(false);
    // Sixteen minutes in one step pass both limits, and the single update reports 1 and then 2.
    Advance(16 * 60000);
    client->UpdateAwayState();
    ExpectReceived(116, { 1 });
    ExpectReceived(116, { 2 });
    Application::Instance()->SetActive(true);
    Advance(10);
    client->UpdateAwayState();
    ExpectReceived(116, { 0 });
    // Returning to the window counts as input, stamped with the time of the update and not with
    // that of SetActive 10 ms before.
    EXPECT_EQ(InputManager::Instance()->GetLastInputTime(), Application::Instance()->GetTimer()->GetTime());
    client->state = GameClient::kStateEntered;
    Advance(16 * 60000);
    client->UpdateAwayState();
    ExpectNothingMoreSent();
}

TEST_F(SessionTimers, TournamentNoticesHourlyThenEveryTenMinutes)
{
    ASSERT_EQ(LinkProjectData({ "language" }), "");
    ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(0));
    client->tournament->settings.flags = Tournament::kFlagActive;
    client->tournament->matchState.state = TournamentMatchState::kStateMatch;
    // The difference between local time and the fixture's wall clock. The start time is local and
    // the override is not, so the difference is subtracted again below.
    const int64_t localOffset = GetFileTimeNow(true) - kWallClock;
    const int64_t start = GetFileTimeNow(true) + 2 * 60 * kSessionTimersFileTimeMinute + 5 * kFileTimeSecond;
    client->tournament->settings.startTime = start;
    const std::string later = "Do not forget to take part.";
    const std::string soon = "Get ready for your match!";
    const struct {
        // After the notice at 120 min 5 s, the step at 61 min 5 s comes 59 minutes later and is
        // silent; 60 minutes are enough. From there on the gap is ten minutes, so 50 min 6 s is
        // silent and 50 min 5 s is not. At 30 min the closing sentence changes, and after the
        // start nothing is said.
        int64_t untilStart;
        std::string line;
    } steps[] = {
        { 2 * 60 * kSessionTimersFileTimeMinute + 5 * kFileTimeSecond, "The tournament starts in 2 h 0 min 5 s. " + later },
        { 61 * kSessionTimersFileTimeMinute + 5 * kFileTimeSecond, "" },
        { 60 * kSessionTimersFileTimeMinute + 5 * kFileTimeSecond, "The tournament starts in 1 h 0 min 5 s. " + later },
        { 50 * kSessionTimersFileTimeMinute + 6 * kFileTimeSecond, "" },
        { 50 * kSessionTimersFileTimeMinute + 5 * kFileTimeSecond, "The tournament starts in 0 h 50 min 5 s. " + later },
        { 40 * kSessionTimersFileTimeMinute + 5 * kFileTimeSecond, "The tournament starts in 0 h 40 min 5 s. " + later },
        { 30 * kSessionTimersFileTimeMinute, "The tournament starts in 0 h 30 min 0 s. " + soon },
        { -1, "" },
    };
    for (const auto& step : steps) {
        platform::SetFileTimeOverride(start - step.untilStart - localOffset);
        client->UpdateTournamentNotices();
        const std::vector<Line> expected = step.line.empty() ? std::vector<Line> {}
                                                             : std::vector<Line> { { "$sd", step.line } };
        EXPECT_EQ(TakeAllLines(), expected) << step.untilStart;
    }
}

TEST_F(SessionTimers, RegistrationNoticeEvery61SecondsWhileTheLocationScreenIsOpen)
{
    SetServerNoon();
    LoadLocations(Area(5, Blockpost(12 * 60 + 1)));
    client->ownPlayer->locationId = 5;
    // The notice interval is already over here, so the missing location screen is what keeps the
    // queue empty.
    Advance(61001);
    client->UpdateBlockpostNotices();
    EXPECT_TRUE(TakeAllLines().empty());

    IntrusivePtr<LocationScreen> screen = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(screen, 0, true);
    // After the first notice, 4999 and 55001 ms add up to 60000, short of 61 s; 5000 more make
    // 65000 and the next notice is due. The text stays 0|1, as Advance does not bring the start
    // nearer.
    const struct {
        int64_t advanceMs;
        bool notice;
    } steps[] = { { 5000, true }, { 4999, false }, { 55001, false }, { 5000, true } };
    int32_t notices = 0;
    for (const auto& step : steps) {
        Advance(step.advanceMs);
        client->UpdateBlockpostNotices();
        const std::vector<Line> expected
            = step.notice ? std::vector<Line> { { "$sd", "$blockpost.regnotify3|0|1" } } : std::vector<Line> {};
        EXPECT_EQ(TakeAllLines(), expected) << step.advanceMs;
        notices += step.notice ? 1 : 0;
    }
    EXPECT_EQ(screen->blockpostPanelUpdates, notices);
    ExpectNothingMoreSent();
}

TEST_F(SessionTimers, AwayPlayerMovesToTheMainAreaMoreThanAnHourAhead)
{
    SetServerNoon();
    LoadLocations(Area(5, Blockpost(14 * 60, 4)));
    client->ownPlayer->locationId = 5;
    // With the start 7199 s ahead, more than an hour, the client of an away player asks to move to
    // the blockpost's main area. The request holds area 4 as two bytes, low byte first, and the
    // panel is not refreshed.
    client->awayState = 1;
    IntrusivePtr<LocationScreen> screen = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(screen, 0, true);
    Advance(61001);
    client->UpdateBlockpostNotices();
    EXPECT_EQ(TakeAllLines(), (std::vector<Line> { { "$sd", "$blockpost.regnotify3|2|0" } }));
    ExpectReceived(201, { 4, 0 });
    EXPECT_EQ(screen->blockpostPanelUpdates, 0);
}

TEST_F(SessionTimers, ClanNoticeForTheFirstOpenBlockpostOncePer602Seconds)
{
    SetServerNoon();
    // The choice goes by eligibility and place in the list, not by start time. Area 3 needs level
    // 30 against the player's 20 and area 5 has no blockpost, so area 8 is named although area 9
    // starts eight minutes earlier. No notice names area 2, which lacks the setting element.
    LoadLocations(Area(3, "<requiredlevel_min>30</requiredlevel_min>" + Blockpost(12 * 60 + 5))
        + Area(5, "") + Area(8, Blockpost(12 * 60 + 9)) + Area(9, Blockpost(12 * 60 + 1))
        + "<area><id>2</id>" + Blockpost(12 * 60 + 1) + "</area>");
    LocationManager::Instance()->GetArea(9)->topClanId = 77;
    client->ownPlayer->level = 20;
    client->ownPlayer->clanId = 77;
    const struct {
        int64_t advanceMs;
        std::vector<Line> lines;
    } steps[] = {
        { 5000, { { "$c", "$blockpost.regnotify1|A~8" } } },
        { 600000, {} },
        { 5000, { { "$c", "$blockpost.regnotify1|A~8" } } },
    };
    for (const auto& step : steps) {
        Advance(step.advanceMs);
        client->UpdateBlockpostNotices();
        EXPECT_EQ(TakeAllLines(), step.lines) << step.advanceMs;
    }
    LocationManager::Instance()->GetArea(8)->blockpost.Reset();
    Advance(605000);
    client->UpdateBlockpostNotices();
    EXPECT_EQ(TakeAllLines(), (std::vector<Line> { { "$c", "$blockpost.regnotify2|A~9" } }));
    client->ownPlayer->clanId = 0;
    Advance(605000);
    client->UpdateBlockpostNotices();
    EXPECT_TRUE(TakeAllLines().empty());
}

TEST_F(SessionTimers, StandardChannelsFollowFlagsLocationAndClan)
{
    const struct {
        uint16_t flags;
        uint16_t location;
        uint16_t level;
        uint16_t clan;
        std::vector<std::string> keys;
    } steps[] = {
        { 0, 0, 10, 0, {} },
        { 0x40, 3, 4, 9, { "$m", "$t", "$c$9" } },
        { 0x08, 3, 4, 9, { "$m", "$t", "$c$9" } },
        { 0x80, 3, 3, 9, { "$m", "$c$9" } },
        { 0x01, 0, 4, 12, { "$c$9", "$c$12" } },
        { 0, 0, 4, 0, {} },
    };
    // The client is not reset between rows, so a row also depends on the one before. $m appears
    // with each of the bits 0x08, 0x40 and 0x80; $t needs a location and level 4, and is missing
    // with level 3 or location 0. Changing from clan 9 to 12 adds $c$12 behind $c$9, which goes
    // once the clan is 0.
    for (const auto& step : steps) {
        client->ownPlayer->flags = step.flags;
        client->ownPlayer->locationId = step.location;
        client->ownPlayer->level = step.level;
        client->ownPlayer->clanId = step.clan;
        client->UpdateStandardChannels();
        std::vector<std::string> keys;
        for (const IntrusivePtr<MsgChannelData>& channel : client->messages.channels)
            keys.push_back(channel->key);
        EXPECT_EQ(keys, step.keys) << step.flags << " " << step.clan;
    }
}

TEST_F(SessionTimers, ShopAddressesCarryEncodedValuesWithoutQuotes)
{
    client->account.nick = "Bob & Co";
    client->account.hash = "a+b/c=d";
    client->account.flags = AccountInfo::kFlagShopG | AccountInfo::kFlagLocked;
    // This is 20.9 years of 365 days, and s comes out as 20, so the part year is cut off and not
    // rounded. Multiplying by 209 before dividing by 10 keeps the fraction in integer arithmetic.
    client->account.accountDate = GetFileTimeNow(true) - kFileTimeYear * 209 / 10;
    client->ownPlayer->affiliate = "0";
    client->ownPlayer->referrer = "x y&z";
    client->shopHost = "https://shop.example";
    client->BuildShopUrls();
    const std::string query = "?login=Bob%20%26%20Co&hash=a%2Bb%2Fc%3Dd";
    EXPECT_EQ(client->shopChargeUrl, "https://shop.example/shop/charge.php" + query + "&s=20&g=1&ref=x%20y%26z");
    EXPECT_EQ(client->shopFreeUrl, "https://shop.example/shop/free.php" + query + "&s=20&g=1&ref=x%20y%26z");
    // %I64X stays in this address as the place for the market id, which GetShopMarketUrl fills in
    // as upper-case hex without leading zeros: 0x00AB12CD becomes AB12CD.
    EXPECT_EQ(client->shopMarketUrl, "https://shop.example/shop/charge.php" + query + "&ref=x%20y%26z&marketid=%I64X");
    EXPECT_EQ(client->GetShopMarketUrl(0x00AB12CDULL),
        "https://shop.example/shop/charge.php" + query + "&ref=x%20y%26z&marketid=AB12CD");
    EXPECT_EQ(client->GetShopMarketUrl(0),
        "https://shop.example/shop/charge.php" + query + "&ref=x%20y%26z&marketid=0");

    // Percent signs are encoded as %25, so a value that looks like a printf format goes out as
    // plain characters.
    client->ownPlayer->affiliate = "%s%n";
    client->ownPlayer->referrer = "";
    client->account.flags = 0;
    client->BuildShopUrls();
    EXPECT_EQ(client->shopChargeUrl, "https://shop.example/shop/charge.php" + query + "&s=20&g=0&affiliate=%25s%25n");
}

TEST_F(SessionTimers, ActivationRequestEncodesTheMailAndLogsNoQuery)
{
    HttpTestServer server;
    // The server is given an answer for exactly this target, so the request must encode + as %2B
    // and send month and day without leading zeros.
    const std::string target = "/platform/resendactivation.php?email=ann%2Bx%40mail.example&year=2020&month=2&day=29"
                               "&game=tarvex";
    server.Set(target, HttpTestServer::Answer::Ok(""));
    client->platformHost = server.Url("");
    client->loginData.login = "ann+x@mail.example";
    client->account.accountDate = MakeFileTime(2020, 2, 29, 13, 0, 0);
    EXPECT_TRUE(client->ResendActivation());
    EXPECT_EQ(server.RequestLines(), std::vector<std::string> { "GET " + target + " HTTP/1.1" });

    client->platformHost = "http://127.0.0.1:1";
    EXPECT_FALSE(client->ResendActivation());
    EXPECT_TRUE(capture->Contains("Cannot access script: http://127.0.0.1:1/platform/resendactivation.php"));
    // The log names the script but leaves out the query, which holds the player's mail address.
    EXPECT_FALSE(capture->Contains("mail.example"));
}

}
