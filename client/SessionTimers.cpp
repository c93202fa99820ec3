// The session's side work: away state, notices, standard chat channels and web addresses.
#include "client/GameClient.h"

#include "client/BattleSession.h"
#include "client/NameTables.h"
#include "client/messages/HandlerSupport.h"
#include "client/messages/LobbyRequests.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/net/DownloadUrl.h"
#include "core/util/FileTime.h"
#include "core/util/WebAddress.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "media/input/InputManager.h"
#include "model/lobby/MessageQueue.h"
#include "model/world/LocationManager.h"

#include <iterator>
#include <string_view>

namespace {

constexpr int64_t kAwayAfterMs = 300000;
constexpr int64_t kLongAwayAfterMs = 900000;
constexpr uint8_t kPresent = 0;
constexpr uint8_t kAway = 1;
constexpr uint8_t kLongAway = 2;

constexpr int64_t kFileTimeSecond = 10000000;
constexpr int64_t kFileTimeMinute = 60 * kFileTimeSecond;
constexpr int64_t kFileTimeHalfHour = 30 * kFileTimeMinute;
constexpr int64_t kFileTimeHour = 60 * kFileTimeMinute;
constexpr int64_t kFileTimeTenMinutes = 10 * kFileTimeMinute;
constexpr int64_t kFileTimeYear = 365 * 24 * kFileTimeHour;
constexpr int16_t kExclusiveBattleFlag = 0x0004;

constexpr int64_t kBlockpostCheckMs = 5000;
constexpr int64_t kRegistrationNoticeMs = 61000;
constexpr int64_t kClanNoticeHoldMs = 600000;
constexpr int64_t kClanNoticeDelayMs = 2000;
constexpr int64_t kClanNoticeSeconds = 600;
constexpr int64_t kBlockpostPanelSeconds = 900;
constexpr int64_t kMinutesPerHour = 60;
constexpr int64_t kSecondsPerMinute = 60;

constexpr uint32_t kActivationTimeoutMs = 10000;
constexpr const char* kMarketIdPlaceholder = "%I64X";

// Program-wide: they outlive every session.
int64_t s_lastBlockpostCheck = 0;
int64_t s_lastRegistrationNotice = 0;

// A query parameter of our own key and an outside value.
std::string Parameter(const char* key, const std::string& value)
{
    return std::string("&") + key + "=" + PercentEncode(value);
}

bool IsGivenText(const std::string& text)
{
    return !text.empty() && text != "0";
}

}

// Moves the player between present, away and long away, in the lobby only. Idle time is measured
// from the last input and from the last change of the window's activity. Each change of state is
// sent to the server once, because a branch runs only from the state before it.
void GameClient::UpdateAwayState()
{
    if (state != kStateLobby)
        return;
    Application* application = Application::Instance();
    InputManager* input = InputManager::Instance();
    const bool active = application->IsActive();
    const int64_t now = CoreNow();
    const int64_t sinceFocus = now - application->GetLastActivityChange();
    int64_t idle = now - input->GetLastInputTime();
    // Returning needs an active window and either recent input or a recent change of focus, so
    // switching back to the game is enough without touching a key.
    if (awayState != kPresent && active && (idle < kAwayAfterMs || sinceFocus < kAwayAfterMs)) {
        awayState = kPresent;
        input->NoteInput();
        // Counts as input now, so the same run does not send the player away again.
        idle = 0;
        SendAwayState(kPresent);
    }
    if (awayState == kPresent && (idle > kAwayAfterMs || (!active && sinceFocus > kAwayAfterMs))) {
        awayState = kAway;
        SendAwayState(kAway);
    }
    // Tested separately rather than as an else, so one call can pass through both steps: after
    // 1000000 ms without input a present player is sent as away and then at once as long away.
    if (awayState == kAway && (idle > kLongAwayAfterMs || (!active && sinceFocus > kLongAwayAfterMs))) {
        awayState = kLongAway;
        SendAwayState(kLongAway);
    }
}

// Posts the time left until the tournament starts as a line in the active channel. Times here are
// in file time units of 100 ns, unlike the millisecond clock of the away state.
void GameClient::UpdateTournamentNotices()
{
    if (state != kStateLobby || !IsTournamentMatchPhase() || tournament->settings.startTime == 0)
        return;
    const BattleSession& battle = BattleSession::Current();
    // No notice during a running battle that carries this flag; lastTournamentNotice stays as it
    // was, so an overdue notice appears on the first call after the battle.
    if (battle.IsRunning() && (battle.GetBattleFlags() & kExclusiveBattleFlag) != 0)
        return;
    const int64_t now = GetFileTimeNow(true);
    const int64_t remaining = tournament->settings.startTime - now;
    if (remaining < 0)
        return;
    // Hourly while more than an hour remains, then every ten minutes. The shorter interval applies
    // as soon as the last hour begins, even if the previous notice is only ten minutes old.
    const int64_t interval = remaining <= kFileTimeHour ? kFileTimeTenMinutes : kFileTimeHour;
    if (lastTournamentNotice + interval > now)
        return;
    LanguageResources* language = LanguageResources::Instance();
    const std::string addOn
        = language->GetText(remaining > kFileTimeHalfHour ? "tournament.timenotifyadd2" : "tournament.timenotifyadd");
    // Each remainder feeds the next unit: 5430 seconds left give 1 hour, 30 minutes and 30
    // seconds.
    const int64_t hours = remaining / kFileTimeHour;
    const int64_t minutes = remaining % kFileTimeHour / kFileTimeMinute;
    const int64_t seconds = remaining % kFileTimeHour % kFileTimeMinute / kFileTimeSecond;
    PushSystemLine(kChannelActive,
        FormatText(language->GetText("tournament.timenotify"), { hours, minutes, seconds }) + addOn);
    lastTournamentNotice = now;
}

// Does two separate jobs: a registration reminder for the blockpost at the player's own location,
// and a clan notice for any area whose blockpost is due soon. Both share the five-second check
// below, which keeps the scan over the areas from running on every call.
void GameClient::UpdateBlockpostNotices()
{
    if (!ownPlayer || state != kStateLobby)
        return;
    const int64_t now = CoreNow();
    if (s_lastBlockpostCheck + kBlockpostCheckMs > now)
        return;
    s_lastBlockpostCheck = now;
    // Without a synchronizer the local clock stands in for the server's.
    const int64_t serverNow = timeSync ? timeSync->GetTime() : GetFileTimeNow(true);
    LocationManager* locations = LocationManager::Instance();
    IntrusivePtr<LocationArea> area = locations->GetArea(static_cast<int16_t>(ownPlayer->locationId));
    const bool locationOpen = isLocationScreenOpen && isLocationScreenOpen();
    if (area && area->blockpost && s_lastRegistrationNotice + kRegistrationNoticeMs < now && locationOpen) {
        s_lastRegistrationNotice = now;
        const int64_t secs = area->blockpost->GetSecondsToTime(serverNow);
        // Adding one keeps the last minute from showing as zero: 59 seconds give 1, and 3700
        // seconds give 62, shown as 1 hour and 2 minutes.
        const int64_t m = secs / kSecondsPerMinute + 1;
        PushSystemLine(kChannelActive, "$blockpost.regnotify3|" + std::to_string(m / kMinutesPerHour) + "|"
                + std::to_string(m % kMinutesPerHour));
        // A player who is away while more than an hour remains is sent on to the blockpost's main
        // area, if it has one.
        if (awayState != kPresent && m > kMinutesPerHour && area->blockpost->mainareaid != 0)
            SendEnterLocation(static_cast<uint16_t>(area->blockpost->mainareaid));
        if (secs < kBlockpostPanelSeconds && onBlockpostPanelRefreshRequested)
            onBlockpostPanelRefreshRequested();
    }
    // A hold of zero skips the wait. After a notice the hold lies 2 seconds ahead, so the next one
    // comes 602 seconds after it at the earliest, whichever area it is for.
    if (blockpostNoticeHold != 0 && blockpostNoticeHold + kClanNoticeHoldMs > now)
        return;
    if (ownPlayer->clanId == 0)
        return;
    const int16_t level = static_cast<int16_t>(ownPlayer->level);
    for (const auto& [id, candidate] : locations->GetAreas()) {
        // Areas above the player's level are passed over, as are those without a blockpost.
        if (candidate->requiredlevel_min > level || !candidate->blockpost)
            continue;
        if (candidate->blockpost->GetSecondsToTime(serverNow) > kClanNoticeSeconds)
            continue;
        const bool ours = candidate->topClanId == ownPlayer->clanId;
        PushSystemLine(kChannelClan, std::string(ours ? "$blockpost.regnotify2|A~" : "$blockpost.regnotify1|A~")
                + std::to_string(id));
        // One notice per pass: the hold set here also delays the other areas that are due.
        blockpostNoticeHold = now + kClanNoticeDelayMs;
        return;
    }
}

// Brings the moderator, trade and clan channels in line with the player's current flags, location,
// level and clan. It can be called repeatedly, since a channel that already exists is left alone.
void GameClient::UpdateStandardChannels()
{
    if (!ownPlayer)
        return;
    const bool present[] = {
        (ownPlayer->flags & Player::kFlagsStaff) != 0,
        ownPlayer->locationId != 0 && ownPlayer->level > 3,
        ownPlayer->clanId != 0,
    };
    // Same order as the conditions above; the loop pairs them by index, so a new channel needs an
    // entry in both.
    const EChatChannel names[] = { kChannelModerator, kChannelTrade, kChannelClan };
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string name = ChatChannelNames[names[i]];
        if (!present[i])
            messages.RemoveChannels(name);
        else if (!messages.FindChannel(name))
            messages.CreateChannel(name, true, false);
    }
}

// Builds the shop addresses from the account and player data of this moment, so it has to run
// again after those change. Affiliate and referrer are added only when they are neither empty nor
// "0".
void GameClient::BuildShopUrls()
{
    // Whole years of 365 days, leap days ignored: an account 800 days old counts as 2.
    const int64_t years = (GetFileTimeNow(true) - account.accountDate) / kFileTimeYear;
    std::string extra;
    if (ownPlayer && IsGivenText(ownPlayer->affiliate))
        extra += Parameter("affiliate", ownPlayer->affiliate);
    if (ownPlayer && IsGivenText(ownPlayer->referrer))
        extra += Parameter("ref", ownPlayer->referrer);
    const int32_t g = (account.flags & AccountInfo::kFlagShopG) != 0 ? 1 : 0;
    const std::string login = "?login=" + PercentEncode(account.nick) + Parameter("hash", account.hash);
    const std::string counts = "&s=" + std::to_string(years) + "&g=" + std::to_string(g);
    shopChargeUrl = shopHost + "/shop/charge.php" + login + counts + extra;
    shopFreeUrl = shopHost + "/shop/free.php" + login + counts + extra;
    // The placeholder is appended as it stands, because GetShopMarketUrl searches for exactly this
    // text.
    shopMarketUrl = shopHost + "/shop/charge.php" + login + extra + "&marketid=" + kMarketIdPlaceholder;
}

// Works on a copy, so the stored address keeps its placeholder for the next item. An address
// without the placeholder is returned unchanged.
std::string GameClient::GetShopMarketUrl(uint64_t itemId) const
{
    std::string url = shopMarketUrl;
    const size_t placeholder = url.find(kMarketIdPlaceholder);
    if (placeholder == std::string::npos)
        return url;
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    // Takes the lowest four bits each time and puts the digit in front: 0x2F gives "F", then "2F".
    // Testing at the end makes an id of 0 yield "0" rather than nothing.
    do {
        digits.insert(digits.begin(), kDigits[itemId & 0x0F]);
        itemId >>= 4;
    } while (itemId != 0);
    return url.replace(placeholder, std::string_view(kMarketIdPlaceholder).size(), digits);
}

// Identifies the account by login and account date; only year, month and day of the split date are
// used. A failed request is logged and returns false, with no second attempt here.
bool GameClient::ResendActivation()
{
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    SplitFileTime(account.accountDate, year, month, day, hour, minute, second, millisecond);
    const std::string url = platformHost + "/platform/resendactivation.php?email=" + PercentEncode(loginData.login)
        + "&year=" + std::to_string(year) + "&month=" + std::to_string(month) + "&day=" + std::to_string(day)
        + "&game=tarvex";
    if (DownloadUrl(url, kActivationTimeoutMs, nullptr, nullptr))
        return true;
    LogLine(LogLevelError) << "Cannot access script: " << AddressForLog(url);
    return false;
}
