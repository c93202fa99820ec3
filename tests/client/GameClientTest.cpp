/*
 * Checks the parts of the client that need no server: how a login and a command line secret fill
 * LoginData, which chat link kinds are registered, and what Disconnect does to an idle client. The
 * login cases work on a local LoginData. The other two tests go through the shared GameClient and
 * LinkManager instances.
 */
#include "client/GameClient.h"
#include "gui/LinkManager.h"
#include "model/lobby/ChatLinkHandlers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(GameClient, CommandLineSecretIsADigestOrAPassword)
{
    // Thirty-two hexadecimal digits are taken as a digest and put in upper case; password31 is one
    // digit shorter, so it is hashed as a password.
    const std::string digest32 = "0123456789abcdefABCDEF0123456789";
    const std::string password31 = "0123456789abcdefABCDEF012345678";
    struct Case {
        std::string login;
        std::string secret;
        std::string password;
        std::string digest;
        bool credentials;
    };
    // HasCredentials depends on the login's length too: "play" passes and "pla" fails with the
    // same digest.
    const Case cases[] = {
        { "player", digest32, "", "0123456789ABCDEFABCDEF0123456789", true },
        // md5sum's lower case signs in as the typed password does.
        { "player", "5eb65d433a752f20d1da4eb86c784c8a", "", MakePasswordDigest("secret"), true },
        { "player", password31, password31, MakePasswordDigest(password31), true },
        { "player", "secret", "secret", "5EF50BDFAEBA5BE9DABDC9804099A663", true },
        { "play", "secret", "secret", "5EF50BDFAEBA5BE9DABDC9804099A663", true },
        { "pla", "secret", "secret", "5EF50BDFAEBA5BE9DABDC9804099A663", false },
        { "player", "", "", "", false },
    };
    for (const Case& c : cases) {
        LoginData data;
        SetLoginCredentials(data, c.login, c.secret);
        EXPECT_EQ(data.login, c.login);
        EXPECT_EQ(data.password, c.password) << c.secret;
        EXPECT_EQ(data.passwordDigest, c.digest) << c.secret;
        EXPECT_EQ(data.HasCredentials(), c.credentials) << c.login << " " << c.secret;
    }
}

TEST(GameClient, RegistersTheChatLinkHandlers)
{
    // The client must exist before the handlers are looked up, so it is fetched here and the
    // result dropped.
    GameClient::Instance();
    const struct {
        const char* kind;
        int32_t id;
    } cases[] = { { "nick", LinkHandler_Nick::kId }, { "www", LinkHandler_WWW::kId }, { "ip", LinkHandler_IP::kId } };
    for (const auto& c : cases) {
        IntrusivePtr<LinkHandler> handler = LinkManager::Instance()->GetHandler(c.kind);
        ASSERT_TRUE(handler) << c.kind;
        EXPECT_EQ(handler->id, c.id) << c.kind;
    }
    EXPECT_FALSE(LinkManager::Instance()->Activate(":www|", 1));
    EXPECT_FALSE(LinkManager::Instance()->Activate(":www|https://tarvex.example/", 2));
}

TEST(GameClient, DisconnectWhenNotConnectedResetsTheState)
{
    GameClient* client = GameClient::Instance();
    client->Disconnect();
    client->Disconnect();
    EXPECT_EQ(client->GetState(), 0);
}

}
