#include "client/GameClient.h"

#include "core/util/Md5.h"
#include "gui/TextMarkup.h"

void GameClient::Disconnect()
{
    m_state = 0;
}

std::string MakePasswordDigest(const std::string& password)
{
    return ToUpper(Md5::HashToHex(password));
}

void SetLoginCredentials(LoginData& data, const std::string& login, const std::string& secret)
{
    data.login = login;
    if (secret.size() == LoginData::kDigestLength) {
        data.passwordDigest = secret;
        data.password.clear();
    } else if (!secret.empty()) {
        data.password = secret;
        data.passwordDigest = MakePasswordDigest(secret);
    }
}
