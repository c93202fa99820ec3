#pragma once

#include "support/ClientProcess.h"
#include "support/LoginRoadLobby.h"
#include "support/ScriptedPeer.h"
#include "support/TempFolder.h"

#include <cstdint>

// The road of the real binary from its command line into the lobby, against a scripted authorization peer and a
// scripted game peer, checked step by step.
namespace LoginRoad {

inline constexpr int64_t kWaitMs = 60000;
inline constexpr const char* kLogin = "player";
inline constexpr const char* kPassword = "hunter2-password";
inline constexpr const char* kNick = "Hero";
inline constexpr const char* kAccountHash = "0fa1c3e5d7b9a2c4e6f8";

// A windowed configuration in the client's storage folder.
void WriteConfig(const ClientProcess& client);
// Starts the client and leads it into the lobby: the game peer then holds the enter request and the answer to
// its poll. Use ASSERT_NO_FATAL_FAILURE.
void EnterLobby(ScriptedPeer& auth, ScriptedPeer& game, ClientProcess& client);
// The client ends on SIGTERM with code 0, sending the logout (106) as its last message.
void QuitWithLogout(ScriptedPeer& game, ClientProcess& client);

}
