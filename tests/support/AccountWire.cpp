/*
 * Builds the bodies of the sign-in replies field by field through a Wire, so the order of the <<
 * operands is the order on the wire. The account record is made in one place, and both the enter
 * reply and the account update embed it between their own fields.
 */
#include "support/AccountWire.h"

#include "support/LobbyWire.h"

namespace {

constexpr const char* kServerHost = "127.0.0.1";
constexpr int32_t kNoCountdown = -1;

}

Bytes LoginReplyWire(bool extraNicks, const std::vector<WireNick>& nicks, const std::vector<WireServer>& servers)
{
    Wire wire;
    const bool shortForm = true;
    // The casts fix the operand type; a count above 32767 would not fit in it.
    wire << uint8_t(0) << extraNicks << shortForm << static_cast<int16_t>(nicks.size());
    for (const WireNick& nick : nicks)
        wire << nick.name << nick.flags << nick.value;
    wire << static_cast<int16_t>(servers.size());
    for (const WireServer& server : servers)
        wire << std::string(kServerHost) << server.port << server.id << uint8_t(0) << server.name;
    return wire.Get();
}

Bytes LoginRefusalWire(uint8_t error)
{
    // The braces make a vector holding this one value, not a vector of that many zero bytes.
    return { error };
}

Bytes AccountRecordWire(const std::string& nick, const std::string& hash, int8_t flags)
{
    Wire wire;
    wire << flags << int64_t(0) << hash << nick << std::string() << std::string() << std::string() << int64_t(0)
         << int32_t(0) << std::string();
    return wire.Get();
}

Bytes EnterReplyWire(const std::string& nick, const std::string& hash, int64_t serverTime)
{
    Wire wire;
    // The record's flags are left at their default of 0 here; only the account update lets a
    // caller set them.
    wire << uint8_t(0) << AccountRecordWire(nick, hash) << int32_t(0) << uint16_t(0) << serverTime;
    return wire.Get();
}

Bytes AccountUpdateWire(
    const std::string& nick, const std::string& hash, int64_t characterId, uint16_t level, int8_t flags)
{
    Wire wire;
    wire << uint8_t(1) << AccountRecordWire(nick, hash, flags) << characterId << level << kNoCountdown;
    return wire.Get();
}
