/*
 * Checks that a click bound to OpenRechargePage opens the shop's charge address in the browser, or
 * shows a popup instead when the player's shop-locked flag is set. The fixture signs in a session,
 * replaces the browser opener with a recorder and puts a screen with the button on the screen
 * stack. The test then changes only the player's flags between clicks and looks at the recorded
 * openings and the top screen.
 */
#include "client/GameClient.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "model/lobby/Player.h"
#include "platform/Shell.h"
#include "screens/RechargePage.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The recharge button on a screen over a signed-in session; the browser's openings are recorded.
class RechargeButton : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnterLobbyWithData());
        ASSERT_TRUE(StartGuiScene(folder, 320, 240));
        SetStartupPopupLayouts();
        // The recorder writes into the fixture, so TearDown has to take it out before the fixture
        // is destroyed.
        platform::SetDesktopOpenerOverride([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        screen = MakeCounted<GUIScreen>();
        ASSERT_TRUE(screen->Load("/-gui/hintscreen.xml"));
        ScreenManager::Instance()->Push(screen, 0, true);
        button = screen->GetComponent("okbutton");
        ASSERT_TRUE(button);
        button->SetHandler(GUIComponent::kClick, OpenRechargePage);
    }

    void TearDown() override
    {
        platform::SetDesktopOpenerOverride(nullptr);
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
    }

    std::vector<std::string> opened;
    IntrusivePtr<GUIScreen> screen;
    IntrusivePtr<GUIComponent> button;
};

TEST_F(RechargeButton, OpensTheSignedChargePageUnlessTheShopIsLocked)
{
    client->account.nick = "Hero";
    client->account.hash = "0fa1c3e5";
    client->loginData.passwordDigest = "5F9706BFAF87B74CDA08AE7B830DC6D0";
    client->shopHost = "https://shop.example";
    // The charge address carries the nick and the hash, so the account is filled in before the
    // addresses are built.
    client->BuildShopUrls();
    const struct {
        uint16_t flags;
        bool opens;
    } cases[] = { { Player::kFlagShopLocked, false }, { Player::kFlagShopLocked | 0x0002, false }, { 0x0002, true },
        { 0, true } };
    for (const auto& c : cases) {
        opened.clear();
        client->ownPlayer->flags = c.flags;
        const size_t screens = ScreenManager::Instance()->GetScreens().size();
        button->Click(true);
        // Null when the top screen is no popup, as after a click that opened the browser; only the
        // locked cases use it.
        auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u) << c.flags;
            EXPECT_EQ(opened.front(), client->shopChargeUrl);
            EXPECT_NE(opened.front().find("login=Hero&hash=0fa1c3e5"), std::string::npos) << opened.front();
            EXPECT_EQ(opened.front().find(client->loginData.passwordDigest), std::string::npos);
            EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), screens);
            continue;
        }
        EXPECT_TRUE(opened.empty()) << c.flags;
        ASSERT_TRUE(popup) << c.flags;
        EXPECT_EQ(popup->GetComponent("messagetext")->GetCaption(), Text("Screen.Main.ShopLocked"));
        // Had the lookup given back the key itself, the caption check above would only have
        // compared the key with itself.
        EXPECT_NE(Text("Screen.Main.ShopLocked"), "Screen.Main.ShopLocked");
        // With the popup gone, the next case clicks with the button's own screen on top again.
        ScreenManager::Instance()->Remove(IntrusivePtr<Screen>(popup));
    }
    EXPECT_FALSE(capture->Contains(client->loginData.passwordDigest));
}

}
