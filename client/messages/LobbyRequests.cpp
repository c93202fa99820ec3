/*
 * Turns calls into lobby and character requests. A builder with fields takes a message with an
 * empty body from NewRequest, writes the fields in a fixed order and passes it to SendRequest; one
 * without fields makes the DataGram straight from its type. Some builders check the client's state
 * first and return false before sending. The storage change also edits the units' slots while it
 * writes them.
 */
#include "client/messages/LobbyRequests.h"

#include "client/BattleSession.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/RequestSupport.h"
#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"
#include "core/util/xml/TextHelpers.h"

namespace {

constexpr uint8_t kAwayPresent = 0;

// The storage and every unit's slots and inventory; false when one of them is missing.
bool WriteStorageChange(BaseFile& body, GameClient& client)
{
    if (!client.storage)
        return false;
    client.storage->Write(body);
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        const IntrusivePtr<Unit>& unit = client.units[slot];
        const IntrusivePtr<GameContainer>& inventory = client.unitContainers[slot];
        // One gap in the team fails the whole write, although the storage and earlier slots are
        // already in the body; the caller must drop it.
        if (!unit || !inventory)
            return false;
        // The slots are cleaned against the inventory first, because WriteEquipSlots takes them
        // from the unit as they then stand.
        CleanEquipSlots(*unit, *inventory);
        WriteEquipSlots(body, *unit);
        inventory->Write(body);
    }
    return true;
}

}

bool SendCreateTeam(const StartingTeam& team)
{
    // NewRequest has already attached a MemoryFile, so the body can be dereferenced without a
    // check.
    IntrusivePtr<DataGram> message = NewRequest(kMessageCreateTeam);
    team.Write(*message->body);
    return SendRequest(message);
}

bool SendDeleteCharacter(const std::string& text)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageDeleteCharacter);
    *message->body << FilterChars(text, kNickCharacters);
    return SendRequest(message);
}

bool SendJoinWorld(int64_t characterId)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageJoinWorld);
    // The casts below fix the types written: a 64-bit machine id, then one zero byte.
    const GameClient* client = GameClient::Instance();
    *message->body << characterId << static_cast<int64_t>(client->machineId) << static_cast<uint8_t>(0);
    return SendRequest(message);
}

bool SendLogout()
{
    GameClient* client = GameClient::Instance();
    if (!client->IsConnected())
        return false;
    return client->Send(MakeCounted<DataGram>(kMessageLogout));
}

bool SendPlayRequest()
{
    return SendRequest(MakeCounted<DataGram>(kMessagePlayRequest));
}

bool SendUnitUpdate(int8_t unitIndex, int64_t playerId, const StatManager& stats)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageUnitUpdate);
    *message->body << unitIndex << playerId;
    stats.Write(*message->body);
    return SendRequest(message);
}

bool SendOpenShop()
{
    if (GameClient::Instance()->IsActionPaused())
        return false;
    return SendRequest(MakeCounted<DataGram>(kMessageOpenShop));
}

bool SendAwayState(uint8_t state)
{
    // State 0 goes straight to sending; state 2, for example, aborts first, and the abort stands
    // even when the send then fails.
    if (state != kAwayPresent)
        GameClient::Instance()->AbortActivities(0);
    IntrusivePtr<DataGram> message = NewRequest(kMessageAwayState);
    *message->body << state;
    return SendRequest(message);
}

bool SendPollAnswer()
{
    return SendRequest(MakeCounted<DataGram>(kMessagePollAnswer));
}

bool SendAwardArrangement(uint16_t clanId, const ClanMedalList* awards)
{
    if (!awards)
        return false;
    IntrusivePtr<DataGram> message = NewRequest(kMessageAwardArrangement);
    *message->body << clanId;
    awards->Write(*message->body);
    return SendRequest(message);
}

bool SendEnterLocation(uint16_t areaId)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageEnterLocation);
    *message->body << areaId;
    return SendRequest(message);
}

bool SendUnitStorageChange()
{
    BattleSession& battle = BattleSession::Current();
    if (battle.IsRunning())
        return false;
    GameClient* client = GameClient::Instance();
    IntrusivePtr<DataGram> message = NewRequest(kMessageUnitStorageChange);
    // A failure drops the partly written message and leaves the weapon switch's charge alone, but
    // slots cleaned so far stay cleaned.
    if (!WriteStorageChange(*message->body, *client)) {
        LogLine(LogLevelWarning) << "SendUnitStorageChange: no storage or team to send";
        return false;
    }
    // Cleared before sending, so a failed send does not bring the charge back.
    battle.SetWeaponSwitchCharged(false);
    return SendRequest(message);
}

bool SendRequestAnswer(uint32_t requestId, uint32_t answer)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageRequestAnswer);
    *message->body << requestId << answer;
    return SendRequest(message);
}
