/*
 * Carries the session from the server's entry reply through the own player's record to the exit or
 * ban notice. The entry reply sets the account, the server clock and the user's settings; the own
 * player messages then fill the player, storage, units and containers, and may bring just some of
 * them. What a message leaves out keeps its earlier value, and the open team screens are reloaded
 * from the result. The clock made at entry is what the deserter and ban times are later measured
 * against.
 */
#include "handlers/SessionMessages.h"

#include "battle/control/BattleController.h"
#include "client/AutorizationClient.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "core/log/LogLine.h"
#include "core/util/FileTime.h"
#include "core/util/MathHelpers.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "handlers/MessagePopup.h"
#include "media/SceneGraph.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "sound/SoundRepository.h"

#include <array>
#include <vector>

namespace {

constexpr uint8_t kVersionErrorCode = 17;
constexpr int32_t kVersionErrorPage = 7;
// One second in file time units, added to the server's time when the clock is set at entry.
constexpr int64_t kEnterClockLead = 10000000;
constexpr const char* kEnterSound = "/sound/player_enter_game.ogg";

constexpr uint8_t kMaskPlayer = 1;
constexpr uint8_t kMaskStorage = 2;
// Each slot owns two neighbouring bits, the unit's and then its container's. A mask of 17 is 1 +
// 16: the player and the unit of slot 1.
constexpr std::array<uint8_t, GameClient::kTeamSize> kMaskUnits = { 4, 16, 64 };
constexpr std::array<uint8_t, GameClient::kTeamSize> kMaskContainers = { 8, 32, 128 };

constexpr int8_t kReasonBanned = 2;
constexpr int64_t kBanForever = -1;
constexpr int64_t kHourUnits = 36000000000LL;
constexpr int64_t kMinuteUnits = 600000000LL;
constexpr float kBanTextWidth = 400.0f;

// Falls back on the local clock while no entry reply has set up the synchronizer.
int64_t ServerNow()
{
    GameClient* client = GameClient::Instance();
    return client->timeSync ? client->timeSync->GetTime() : GetFileTimeNow(true);
}

// With no login screen to show the error, it goes to a logged popup that relaunches the program
// when closed. Returns false so the handler can pass the result straight on.
bool ShowEnterError(uint8_t error)
{
    const std::string text = LoginErrorText(error);
    if (IntrusivePtr<LoginScreen> login = LoginScreen::Find())
        login->ShowError(text, error == kVersionErrorCode ? kVersionErrorPage : LoginScreen::kPageLogin);
    else
        ShowMessagePopup(text, true, true);
    return false;
}

struct OwnPlayerBody {
    uint8_t mask { 0 };
    IntrusivePtr<Player> player;
    IntrusivePtr<GameContainer> storage;
    std::array<IntrusivePtr<Unit>, GameClient::kTeamSize> units;
    std::array<IntrusivePtr<GameContainer>, GameClient::kTeamSize> containers;
};

// Parts come in a fixed order: player, storage, all units, then all containers. A mask of 28 (4 +
// 8 + 16) is read as unit 0, unit 1, container 0, which is why units and containers have separate
// loops.
bool ReadOwnPlayerBody(MessageReader& reader, OwnPlayerBody& body)
{
    reader >> body.mask;
    if ((body.mask & kMaskPlayer) != 0) {
        body.player = MakeCounted<Player>();
        reader.Record([&](BaseFile& stream) {
            body.player->Read(stream);
            return true;
        });
    }
    if ((body.mask & kMaskStorage) != 0)
        body.storage = ReadContainer(reader);
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        if ((body.mask & kMaskUnits[slot]) == 0)
            continue;
        body.units[slot] = MakeCounted<Unit>(0, 0);
        reader.Record([&](BaseFile& stream) {
            body.units[slot]->Read(stream);
            return true;
        });
    }
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        if ((body.mask & kMaskContainers[slot]) != 0)
            body.containers[slot] = ReadContainer(reader);
    }
    return reader.Finish(false);
}

// Keeps the level and awards from before this record, so they can be compared with the new ones.
// If level 4 is followed by 5, previousLevel is 4 after that message.
void ApplyOwnPlayer(GameClient& client, const IntrusivePtr<Player>& read, bool created)
{
    Player& player = *client.ownPlayer;
    // Zero means no record has been taken yet; HandleOwnPlayer then sets the starting values from
    // the first one.
    if (client.previousLevel != 0) {
        client.previousLevel = player.level;
        client.previousAwards.CopyFrom(player.awards);
    }
    // The contents are copied into the existing object, so pointers to the own player stay valid.
    player = *read;
    // The flag is worked out from the end time and must come after the copy, which overwrites the
    // flags.
    if (player.times[Player::kTimeDeserterEnd] > ServerNow())
        player.flags |= Player::kFlagDeserter;
    if (created)
        client.BuildShopUrls();
}

void RefreshTeamScreens(GameClient& client)
{
    if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
        location->UpdatePlayerInfo();
    if (IntrusivePtr<UnitPercScreen> perks = FindScreen<UnitPercScreen>(kUnitPercScreen)) {
        BattleController::Instance()->ClosePopups();
        // Another player's team is not reloaded with the own record.
        if (!perks->IsForeignTeam()) {
            // The selection is put aside while the team reloads and then made again, so the player
            // stays on the same unit.
            const int32_t shown = perks->GetSelectedUnit();
            perks->SetSelectedUnit(UnitPercScreen::kChooseUnit);
            perks->ReloadTeam();
            perks->SelectUnit(shown);
        }
    }
    if (IntrusivePtr<UnitStorageScreen> storage = FindScreen<UnitStorageScreen>(kUnitStorageScreen)) {
        const int32_t slot = storage->GetSelectedUnit();
        // A selection that is no team slot gets no unit container, and this check keeps it from
        // indexing the array.
        const bool valid = slot >= 0 && static_cast<size_t>(slot) < GameClient::kTeamSize;
        storage->SetContainers(valid ? client.unitContainers[static_cast<size_t>(slot)] : nullptr, client.storage);
        storage->Refresh();
        ClickBlockedUntil = 0;
    }
}

}

bool HandleEnterGameReply(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (reader.Remaining() == 0)
        return false;
    uint8_t error = 0;
    reader >> error;
    if (error != 0)
        return ShowEnterError(error);

    AccountInfo account;
    PlayerLockList locks;
    int64_t serverTime = 0;
    account.Read(reader);
    reader.Record([&](BaseFile& stream) {
        locks.Read(stream);
        return true;
    });
    reader >> serverTime;
    if (!reader.Finish())
        return false;

    GameClient* client = GameClient::Instance();
    client->account = account;
    client->playerLocks = locks;
    LogLine(LogLevelInfo) << "* Entered to GameServer";
    client->state = GameClient::kStateEntered;
    client->timeSync = MakeCounted<TimeSynchronizer>(serverTime + kEnterClockLead);
    PlaySound(kEnterSound);
    UserConfig::Instance()->Load(UserConfig::MakeFileName(account.nick));
    // ownNick still holds the nick of the last own player record here, so the chat channels
    // survive a return with the same nick and are cleared for another.
    if (account.nick != client->messages.ownNick)
        client->messages.channels.clear();
    if (IntrusivePtr<LoginScreen> login = LoginScreen::Find())
        ScreenManager::Instance()->Remove(login);
    if (IntrusivePtr<MainMenuScreen> menu = MainMenuScreen::Find())
        menu->Refresh();
    return true;
}

bool HandleOwnPlayer(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (reader.Remaining() == 0)
        return false;
    OwnPlayerBody body;
    if (!ReadOwnPlayerBody(reader, body))
        return false;

    GameClient& client = *GameClient::Instance();
    const bool created = !client.ownPlayer;
    if (created)
        client.ownPlayer = MakeCounted<Player>();
    client.state = GameClient::kStateLobby;
    if (body.player)
        ApplyOwnPlayer(client, body.player, created);
    client.UpdateStandardChannels();
    if (body.storage)
        client.storage = body.storage;
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        // A null entry means the mask left this unit out, not that the slot is empty, so the old
        // unit stays.
        if (body.units[slot])
            client.units[slot] = body.units[slot];
    }
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        if (body.containers[slot])
            client.unitContainers[slot] = body.containers[slot];
    }
    client.messages.ownNick = client.ownPlayer->GetNick();
    client.currentArea = LocationManager::Instance()->GetArea(static_cast<int16_t>(client.ownPlayer->locationId));
    // On the first record the previous values equal the current ones, so nothing looks like a
    // gain.
    if (client.previousLevel == 0 && body.player) {
        client.previousLevel = client.ownPlayer->level;
        client.previousAwards.CopyFrom(client.ownPlayer->awards);
    }
    RefreshTeamScreens(client);
    return true;
}

bool HandleLocationStatus(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    int8_t reason = 0;
    // An empty body is valid and leaves reason 0, which returns to the main menu like every reason
    // except the ban.
    if (reader.Remaining() > 0)
        reader >> reason;
    GameClient* client = GameClient::Instance();
    if (reason != kReasonBanned) {
        client->exitReason = reason;
        client->ReturnToMainMenu();
        return true;
    }
    int64_t banEnd = 0;
    std::string banText;
    reader >> banEnd >> banText;
    if (!reader.Finish())
        return false;
    // The popup is not logged, and closing it relaunches the program.
    ShowMessagePopup(BuildBanNotice(banEnd, banText, ServerNow()), false, true);
    return true;
}

std::string BuildBanNotice(int64_t banEnd, const std::string& banText, int64_t serverNow)
{
    std::string notice = "#[@1]" + Text("msg.exit_cannotplay");
    if (banEnd == kBanForever)
        notice += Text("playerlocationstatus.bannedforever");
    notice += "#[@2]";
    if (banEnd != kBanForever) {
        // A far-off end or clock from the server must not overflow the difference.
        const int64_t remaining = SaturatingSub(banEnd, serverNow);
        // Whole hours, then the whole minutes of the remainder; seconds are dropped. 75300000000
        // units give 2 hours and 5 minutes. Even the largest difference is about 256 million
        // hours, which fits 32 bits.
        const auto hours = static_cast<int32_t>(remaining / kHourUnits);
        const auto minutes = static_cast<int32_t>((remaining % kHourUnits) / kMinuteUnits);
        notice += FormatText(Text("playerlocationstatus.bannedfor"), { hours, minutes });
    }
    if (banText.empty())
        return notice;
    std::vector<std::string> lines;
    // The text is wrapped before the markup is added, so the prefix takes up no width and every
    // line gets its own.
    WordWrap(banText, kBanTextWidth, LanguageResources::Instance()->GetFont(0), 0, &lines, nullptr);
    for (const std::string& line : lines)
        notice += "\n#[*0]#[!0x66000000]" + line;
    return notice;
}
