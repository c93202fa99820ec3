#pragma once

#include "core/object/Singleton.h"

#include <cstdint>
#include <string>

// The client of the authorization server: one connection per request.
class AutorizationClient {
public:
    AutorizationClient() = default;
    virtual ~AutorizationClient() = default;

    static AutorizationClient* Instance() { return Singleton<AutorizationClient>::Instance(); }

    // Queues the login request; the digest is never logged.
    void Login(const std::string& login, const std::string& digest);

    bool HasPendingLogin() const { return !m_pendingLogin.empty(); }
    const std::string& GetPendingLogin() const { return m_pendingLogin; }

    std::string host;
    uint16_t port { 0 };

private:
    std::string m_pendingLogin;
    std::string m_pendingDigest;
};
