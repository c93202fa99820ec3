#include "client/AutorizationClient.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"

void AutorizationClient::Login(const std::string& login, const std::string& digest)
{
    m_pendingLogin = login;
    m_pendingDigest = digest;
    LogLine(LogLevelInfo) << "Login request for " << OutsideText(login) << " to " << OutsideText(host) << ":" << port;
}
