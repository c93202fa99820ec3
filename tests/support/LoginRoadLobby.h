#pragma once

#include "support/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// The sign-in road's lobby area: who is there and what was said. The road's tests and the road server share it.
namespace LoginRoad {

inline constexpr int64_t kServerTime = 133000000000000000LL;
inline constexpr uint16_t kLobbyArea = 1;
// Nicks that hold markup, shown as typed.
inline constexpr const char* kIconNick = "#{warning16}Mole";
inline constexpr const char* kColourNick = "Vex#{!0xFFFF0000}";
inline constexpr const char* kFirstHistoryLine = "Morning, harbour!";
// A player who joins after the entry (202) and one who leaves (203).
inline constexpr const char* kArrivingNick = "Zoe";
inline constexpr const char* kLeavingNick = "Old";
// The area's players online and the total.
inline constexpr uint16_t kAreaOnline = 14;
inline constexpr uint16_t kOtherAreaOnline = 9;

// The entry into the lobby area (201) with the own nick, the others and two chat lines (none without the history).
Bytes LobbyEntryWire(const std::string& ownNick, bool history = true);
// The area's online counts (205).
Bytes LobbyOnlineWire();
// A player arriving (202) and one leaving (203).
Bytes LobbyArrivalWire();
Bytes LobbyLeaverWire();
// The all list once the arrival and the leaver are in, in its order.
std::vector<std::string> LobbyListAfterChanges(const std::string& ownNick);

}
