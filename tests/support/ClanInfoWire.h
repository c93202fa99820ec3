#pragma once

#include "support/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A clan member's tag as message 123 carries it.
struct ClanMemberSpec {
    std::string nick;
    uint16_t flags { 0 };
    uint8_t state { 0 };
    uint8_t away { 0 };
    uint16_t clanId { 8 };
    uint8_t rank { 0 };
    // With an outfit of bare units, when the member was last online on the server's clock.
    std::optional<int64_t> lastOnline {};
};

Bytes ClanMemberWire(const ClanMemberSpec& member);

// Message 123: the clan in its full form, its members and one relation (clan 3, relation 3).
Bytes ClanInfoWire(uint16_t clanId, const std::vector<ClanMemberSpec>& members, const std::string& name = "Wolves",
    const std::string& description = "Howl");

// One relation of message 123; its time goes on the wire for the relations 2 and 4.
struct ClanRelationSpec {
    uint16_t clanId { 0 };
    int8_t relation { 0 };
    int64_t time { 0 };
};

// Message 123 with the relations given.
Bytes ClanInfoWireWithRelations(uint16_t clanId, const std::vector<ClanMemberSpec>& members,
    const std::vector<ClanRelationSpec>& relations);
