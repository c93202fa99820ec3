#include "client/AutorizationClient.h"

#include "core/log/LogLine.h"

void AutorizationClient::Login(const std::string& login, const std::string& digest)
{
    m_pendingLogin = login;
    m_pendingDigest = digest;
    LogLine(LogLevelInfo) << "Login request for " << login << " to " << host << ":" << port;
}
