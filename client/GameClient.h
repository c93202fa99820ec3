#pragma once

#include "core/object/Singleton.h"

#include <cstdint>
#include <string>

// What the player signs in with; the password and its digest stay in memory only.
struct LoginData {
    static constexpr size_t kDigestLength = 32;

    std::string login;
    std::string password;
    std::string passwordDigest;

    bool HasCredentials() const { return login.size() > 3 && passwordDigest.size() == kDigestLength; }
};

// The session with a game server.
class GameClient {
public:
    GameClient() = default;
    virtual ~GameClient() = default;

    static GameClient* Instance() { return Singleton<GameClient>::Instance(); }

    // Safe when already disconnected.
    void Disconnect();
    void SetPauseIncoming(bool pause) { m_pauseIncoming = pause; }
    bool IsIncomingPaused() const { return m_pauseIncoming; }
    int32_t GetState() const { return m_state; }

    uint64_t machineId { 0 };
    int32_t receivedBytes { 0 };
    int32_t sentBytes { 0 };
    LoginData loginData;

private:
    int32_t m_state { 0 };
    bool m_pauseIncoming { false };
};

// The login digest of a password: its MD5 as 32 upper-case hexadecimal digits.
std::string MakePasswordDigest(const std::string& password);

// The command line's secret is a digest when it has exactly 32 characters, else a password (or nothing).
void SetLoginCredentials(LoginData& data, const std::string& login, const std::string& secret);
