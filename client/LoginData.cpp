/*
 * Reads the nick list and the game server list out of login replies, looks servers up by id, and
 * clears what earlier replies left behind. Both list readers build a local list and move it into
 * place as their last step, so a message that breaks off halfway costs nothing already stored.
 */
#include "client/LoginData.h"

#include "client/MessageReader.h"

bool AccountNick::Read(MessageReader& reader, bool shortForm)
{
    reader >> nick >> flags >> value;
    if (!shortForm)
        reader >> values[0] >> values[1] >> values[2] >> number;
    return reader.IsValid();
}

bool AccountNickHolder::Read(MessageReader& reader)
{
    bool shortForm = false;
    int16_t count = 0;
    reader >> shortForm >> count;
    // The entry size follows the form, 6 bytes short or 34 full. The count is checked before it
    // sizes the vector, because a negative int16 cast to size_t would turn into a huge allocation.
    if (!reader.CheckCount(count, shortForm ? AccountNick::kShortWireSize : AccountNick::kFullWireSize))
        return false;
    std::vector<AccountNick> read(static_cast<size_t>(count));
    for (AccountNick& entry : read) {
        if (!entry.Read(reader, shortForm))
            return false;
    }
    nicks = std::move(read);
    return true;
}

bool GameServerInfo::Read(MessageReader& reader)
{
    reader >> host >> port >> id >> value >> name;
    return reader.IsValid();
}

bool ReadGameServerList(MessageReader& reader, GameServerList& servers)
{
    int16_t count = 0;
    reader >> count;
    if (!reader.CheckCount(count, GameServerInfo::kMinWireSize))
        return false;
    GameServerList read;
    read.reserve(static_cast<size_t>(count));
    for (int16_t i = 0; i < count; ++i) {
        IntrusivePtr<GameServerInfo> server = MakeCounted<GameServerInfo>();
        if (!server->Read(reader))
            return false;
        read.push_back(server);
    }
    servers = std::move(read);
    return true;
}

IntrusivePtr<GameServerInfo> FindGameServerById(const GameServerList& servers, int8_t id)
{
    for (const IntrusivePtr<GameServerInfo>& server : servers) {
        if (server && server->id == id)
            return server;
    }
    return nullptr;
}

void LoginData::Reset()
{
    // IsAnswered tests this value together with unshownError, so both have to be cleared before a
    // new request can be waited for.
    error = kNoReply;
    nicks.nicks.clear();
    servers.clear();
    characterId = 0;
    characterLevel = 0;
    deletionCountdown = kNoCountdown;
    serverId = 0;
    nickChoice = kDefaultNickChoice;
    replyFlag = false;
    nick.clear();
    suggestedNick.clear();
    unshownError.clear();
}
