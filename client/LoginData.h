#pragma once

#include "core/object/IntrusivePtr.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class MessageReader;

// One nick of the account.
class AccountNick {
public:
    static constexpr int16_t kFlagMale = 1;
    static constexpr int16_t kFlagMarked = 2 | 4;
    // Name, flags and value; the full form adds three int64 and a uint32.
    static constexpr int32_t kShortWireSize = 2 + 2 + 2;
    static constexpr int32_t kFullWireSize = kShortWireSize + 3 * 8 + 4;

    bool Read(MessageReader& reader, bool shortForm);

    std::string nick;
    int16_t flags { 0 };
    uint16_t value { 0 };
    std::array<int64_t, 3> values {};
    uint32_t number { 0 };
};

// The account's nicks as a reply carries them.
class AccountNickHolder {
public:
    // Leaves the list untouched unless the whole list reads.
    bool Read(MessageReader& reader);

    size_t GetCount() const { return nicks.size(); }

    std::vector<AccountNick> nicks;
};

// One game server of the account.
class GameServerInfo : public Object {
public:
    static constexpr int32_t kMinWireSize = 2 + 2 + 1 + 1 + 2;

    bool Read(MessageReader& reader);

    std::string host;
    uint16_t port { 0 };
    int8_t id { 0 };
    uint8_t value { 0 };
    std::string name;
};

using GameServerList = std::vector<IntrusivePtr<GameServerInfo>>;

// Leaves the list untouched unless the whole list reads.
bool ReadGameServerList(MessageReader& reader, GameServerList& servers);

IntrusivePtr<GameServerInfo> FindGameServerById(const GameServerList& servers, int8_t id);

// What the player signs in with and what the authorization server answered. The password and its
// digest stay in memory only.
struct LoginData {
    static constexpr size_t kDigestLength = 32;
    static constexpr uint8_t kNoReply = 255;
    static constexpr int32_t kDefaultNickChoice = 1;
    static constexpr int32_t kNoCountdown = -1;

    // Forgets the last replies; keeps login, password and digest.
    void Reset();
    bool HasCredentials() const { return login.size() > 3 && passwordDigest.size() == kDigestLength; }
    // A reply came, or the request ended without one and left its words for the player.
    bool IsAnswered() const { return error != kNoReply || !unshownError.empty(); }

    std::string login;
    std::string password;
    std::string passwordDigest;
    std::string nick;
    int8_t serverId { 0 };
    AccountNickHolder nicks;
    GameServerList servers;
    std::string suggestedNick;
    int32_t nickChoice { kDefaultNickChoice };
    bool replyFlag { false };
    int64_t characterId { 0 };
    uint16_t characterLevel { 0 };
    int32_t deletionCountdown { kNoCountdown };
    uint8_t error { kNoReply };
    // What a request that ended while no login screen was open has to tell the player; the next login screen
    // shows it.
    std::string unshownError;
};
