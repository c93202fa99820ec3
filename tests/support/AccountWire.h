#pragma once

#include "support/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// Bodies of the authorization and sign-in replies as the servers send them.
struct WireNick {
    std::string name;
    int16_t flags { 1 };
    uint16_t value { 1 };
};

struct WireServer {
    uint16_t port { 0 };
    int8_t id { 0 };
    std::string name;
};

// Reply 7: error 0, the extra-nick flag, short-form nicks and game servers on 127.0.0.1.
Bytes LoginReplyWire(bool extraNicks, const std::vector<WireNick>& nicks, const std::vector<WireServer>& servers);
// Reply 7 with an error code.
Bytes LoginRefusalWire(uint8_t error);
// The account record of replies 13 and 104.
Bytes AccountRecordWire(const std::string& nick, const std::string& hash, int8_t flags = 0);
// Reply 13: accepted, the account, no locks, the server's time.
Bytes EnterReplyWire(const std::string& nick, const std::string& hash, int64_t serverTime);
// Message 104 with a character and no deletion pending.
Bytes AccountUpdateWire(
    const std::string& nick, const std::string& hash, int64_t characterId, uint16_t level, int8_t flags = 0);
