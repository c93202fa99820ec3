#pragma once

#include "support/ClientProcess.h"
#include "support/ScriptedPeer.h"
#include "support/TempFolder.h"

#include "support/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// The road of the real binary from its command line into the lobby, against a scripted authorization peer and a
// scripted game peer, checked step by step.
namespace LoginRoad {

inline constexpr int64_t kWaitMs = 60000;
inline constexpr const char* kLogin = "player";
inline constexpr const char* kPassword = "hunter2-password";
inline constexpr const char* kNick = "Hero";
inline constexpr const char* kAccountHash = "0fa1c3e5d7b9a2c4e6f8";
inline constexpr int64_t kServerTime = 133000000000000000LL;

// A windowed configuration in the client's storage folder.
void WriteConfig(const ClientProcess& client);
// Starts the client and leads it into the lobby: the game peer then holds the enter request and the answer to
// its poll. Use ASSERT_NO_FATAL_FAILURE.
void EnterLobby(ScriptedPeer& auth, ScriptedPeer& game, ClientProcess& client);
// The client ends on SIGTERM with code 0, sending the logout (106) as its last message.
void QuitWithLogout(ScriptedPeer& game, ClientProcess& client);

// The road's lobby area: who is there and what was said.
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

// The entry into the lobby area (201) with the own nick, the others and two chat lines.
Bytes LobbyEntryWire(const std::string& ownNick);
// The area's online counts (205).
Bytes LobbyOnlineWire();
// A player arriving (202) and one leaving (203).
Bytes LobbyArrivalWire();
Bytes LobbyLeaverWire();
// The all list once the arrival and the leaver are in, in its order.
std::vector<std::string> LobbyListAfterChanges(const std::string& ownNick);

}
