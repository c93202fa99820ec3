/*
 * Opens the main menu on a GUI graph fed with the project's data and checks what it shows and does
 * for different states of the shared GameClient. A test first writes login data, account, exit
 * reason or locks into the client, then creates and pushes the menu and looks up components by
 * their layout names. The login screen comes with the first input, so tests that expect it run a
 * frame after the push. The client and the screen manager are singletons, so SetUp resets the
 * client and the table loops empty the screen stack before they open another menu.
 */
#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIRepository.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/TransitionScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "support/ProjectData.h"
#include "ScreenFixture.h"

#include <string>

namespace {

// Times are counted in units of 100 nanoseconds, as in a Windows file time: 3600 seconds times
// 10,000,000 gives this hour, and the minute below is a sixtieth of it.
constexpr int64_t kHourUnits = 36000000000LL;
constexpr int64_t kDayUnits = 24 * kHourUnits;
constexpr int64_t kMinuteUnits = 600000000LL;

class MainMenuScreenTest : public ScreenFixture {
protected:
    // A failed ASSERT here ends SetUp and keeps the test body from running, so no test goes on
    // without its data. The popup layouts and the GUI repository come after StartGraph, and the
    // client fields are put back one by one so that no lock, exit reason or login error reaches
    // the next test.
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        StartGraph();
        SetStartupPopupLayouts();
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        client->Reset();
        client->loginData = LoginData();
        client->exitReason = 0;
        client->account = AccountInfo();
        client->playerLocks = PlayerLockList();
    }

    // The menu after the game server took the nick.
    IntrusivePtr<MainMenuScreen> OpenEntered()
    {
        client->state = GameClient::kStateEntered;
        // The clock starts from the same file time that AddLock uses, so remaining lock times come
        // out as the test set them.
        client->timeSync = MakeCounted<TimeSynchronizer>(GetFileTimeNow(true));
        return Open();
    }

    // Pushes the menu without running a frame, so a test can look at it before the first input.
    // Client fields must be set before this call.
    IntrusivePtr<MainMenuScreen> Open()
    {
        auto menu = MakeCounted<MainMenuScreen>();
        ScreenManager::Instance()->Push(menu, 0, true);
        return menu;
    }

    // A name the layout lacks counts as not visible, so a positive check also proves that the
    // component exists.
    bool Visible(const IntrusivePtr<MainMenuScreen>& menu, const std::string& name) const
    {
        IntrusivePtr<GUIComponent> component = menu->GetComponent(name);
        return component && component->IsVisible();
    }

    // The question mark for a missing component keeps it apart from a component whose caption is
    // empty, which several tests expect.
    std::string Caption(const IntrusivePtr<GUIScreen>& screen, const std::string& name) const
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        return component ? component->GetCaption() : "?";
    }

    // Appends a lock to whatever the list already holds, so a test that wants exactly one must
    // replace the list first. The end time is absolute, not a duration.
    void AddLock(uint16_t kind, int64_t endTime, int32_t cost = 100)
    {
        auto lock = MakeCounted<PlayerLock>();
        lock->kind = kind;
        lock->unlockCost = cost;
        lock->startTime = GetFileTimeNow(true);
        lock->endTime = endTime;
        lock->text = "reason";
        client->playerLocks.locks.push_back(lock);
    }

    // Gives null when the top screen is of another type, so callers assert the result before they
    // use it.
    IntrusivePtr<PopupScreen> TopPopup() const
    {
        return IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()));
    }

    // Points at the singleton and owns nothing. What a test writes through it stays until the next
    // SetUp.
    GameClient* client { GameClient::Instance() };
};

TEST_F(MainMenuScreenTest, LoadsItsLayoutWithTheBuildStamp)
{
    IntrusivePtr<MainMenuScreen> menu = Open();
    ASSERT_TRUE(menu->IsLoaded());
    EXPECT_EQ(MainMenuScreen::Find(), menu);
    EXPECT_EQ(menu->name, "MainMenuScreen");
    // This menu was opened without the entered state, so neither the buttons nor the lock panel
    // may show.
    EXPECT_FALSE(Visible(menu, "menublock"));
    EXPECT_FALSE(Visible(menu, "lockpanel"));
    // The stamp is cut out with its brackets, and a title without one gives an empty text.
    EXPECT_EQ(MainMenuScreen::BuildStampOf("Tarvex (build Jun 18 2012 10:42:29)"), "(build Jun 18 2012 10:42:29)");
    EXPECT_EQ(MainMenuScreen::BuildStampOf("Tarvex"), "");
    ASSERT_TRUE(menu->GetLockGrid());
    EXPECT_EQ(menu->GetLockGrid()->GetRows(), 4);
    EXPECT_EQ(menu->GetLockGrid()->GetCellWidth(), 520.0f);
}

// A layer wider than the screen slides by just the part that sticks out. With a layer of 1000 on a
// screen of 800, pan 0 puts its left edge at -400, pan 0.5 at -500 and pan 1 at -600, where its
// right edge ends at 400, so no gap opens at either side.
TEST_F(MainMenuScreenTest, ParallaxMovesEachLayerByItsOverhang)
{
    IntrusivePtr<MainMenuScreen> menu = Open();
    for (float pan : { 0.0f, 0.5f, 1.0f }) {
        menu->SetPan(pan);
        IntrusivePtr<GUIComponent> layer = menu->GetComponent("bg-layer5");
        ASSERT_TRUE(layer);
        const auto width = static_cast<float>(layer->GetWidth());
        EXPECT_FLOAT_EQ(layer->GetPosition().x, -(width - ScreenWidth) * pan - ScreenWidth / 2) << pan;
    }
    // Pan is kept within 0 and 1, because beyond that range the formula above would pull the
    // layer's edge into view.
    menu->SetPan(3.0f);
    EXPECT_EQ(menu->GetPan(), 1.0f);
    menu->SetPan(-1.0f);
    EXPECT_EQ(menu->GetPan(), 0.0f);
}

TEST_F(MainMenuScreenTest, FirstInputOpensTheLoginScreenWithTheExitReason)
{
    struct Case {
        int32_t reason;
        std::string text;
    };
    // Reasons 2 and 6 share one text.
    const Case cases[] = {
        { 1, Text("msg.exit_secondclient") },
        { 2, Text("msg.exit_connection") },
        { 3, Text("msg.exit_srvrestarted") },
        { 4, Text("msg.exit_locked") },
        { 6, Text("msg.exit_connection") },
    };
    for (const Case& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->exitReason = c.reason;
        Open();
        // The login screen opens in this frame, not in the push, so the exit reason has to be set
        // before it.
        FrameAt(elapsed + 10);
        IntrusivePtr<LoginScreen> login = LoginScreen::Find();
        ASSERT_TRUE(login) << c.reason;
        EXPECT_EQ(TopName(), "LoginScreen");
        EXPECT_EQ(login->GetPage(), LoginScreen::kPageError) << c.reason;
        EXPECT_EQ(login->GetErrorText(), c.text) << c.reason;
        EXPECT_EQ(login->GetErrorReturnPage(), LoginScreen::kPageLogin);
        // The reason is used up once it is told. Otherwise the next menu would show the same error
        // again.
        EXPECT_EQ(client->exitReason, 0);
    }
}

TEST_F(MainMenuScreenTest, FirstPageFollowsTheLoginState)
{
    struct Case {
        uint8_t error;
        std::string unshown;
        int32_t state;
        int32_t page;
    };
    // An open login screen is expected unless the client has already entered, which the table
    // marks with page -1. With no reply the stored error text decides between the error page and
    // the login page.
    const Case cases[] = {
        { LoginData::kNoReply, "", GameClient::kStateNone, LoginScreen::kPageLogin },
        { 0, "", GameClient::kStateNone, LoginScreen::kPageNickCreation },
        { 0, "", GameClient::kStateEntered, -1 },
        // A command-line login that ended before any login screen was open.
        { LoginData::kNoReply, "Cannot connect", GameClient::kStateNone, LoginScreen::kPageError },
        { 6, "Wrong login or password.", GameClient::kStateNone, LoginScreen::kPageError },
        // A reply that came after the loader gave up wins.
        { 0, "The server did not answer.", GameClient::kStateNone, LoginScreen::kPageNickCreation },
    };
    for (const Case& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->loginData.error = c.error;
        client->loginData.unshownError = c.unshown;
        client->state = c.state;
        Open();
        FrameAt(elapsed + 10);
        IntrusivePtr<LoginScreen> login = LoginScreen::Find();
        EXPECT_EQ(login ? login->GetPage() : -1, c.page) << static_cast<int>(c.error) << " " << c.unshown;
        // Shown once.
        EXPECT_EQ(client->loginData.unshownError, "");
        // The remaining checks belong to the error page, and in the entered case there is no login
        // screen to ask.
        if (c.page != LoginScreen::kPageError)
            continue;
        EXPECT_EQ(login->GetErrorText(), c.unshown);
        EXPECT_EQ(login->GetErrorReturnPage(), LoginScreen::kPageLogin);
    }
}

TEST_F(MainMenuScreenTest, DeleteButtonFollowsTheCharacterLevelAndCountdown)
{
    struct Case {
        int64_t characterId;
        uint16_t level;
        int32_t countdown;
        bool shown;
    };
    // The button needs a character, a level below 20 and no countdown: level 19 shows it, level 20
    // does not. A negative countdown means that no deletion is running, so 12 hides the button
    // even at level 5.
    const Case cases[] = {
        { 7, 19, -1, true },
        { 7, 20, -1, false },
        { 0, 5, -1, false },
        { 7, 5, 12, false },
    };
    for (const Case& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->loginData.characterId = c.characterId;
        client->loginData.characterLevel = c.level;
        client->loginData.deletionCountdown = c.countdown;
        IntrusivePtr<MainMenuScreen> menu = OpenEntered();
        EXPECT_TRUE(Visible(menu, "menublock"));
        EXPECT_EQ(Visible(menu, "deletebutton"), c.shown) << c.level;
        // A running countdown takes over the attention line, which the account warnings use as
        // well.
        EXPECT_EQ(Visible(menu, "attentiontext"), c.countdown >= 0) << c.level;
    }
}

TEST_F(MainMenuScreenTest, DeletionAsksForACodeFromLevelSix)
{
    struct Case {
        uint16_t level;
        bool withCode;
        int32_t hours;
    };
    // The waiting time grows with the level: 120, 144 and 168 hours are five, six and seven days.
    // Levels 5 and 6 lie on the two sides of the limit for the code.
    const Case cases[] = { { 5, false, 120 }, { 6, true, 144 }, { 10, true, 168 } };
    for (const Case& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->loginData.characterId = 7;
        client->loginData.characterLevel = c.level;
        IntrusivePtr<MainMenuScreen> menu = OpenEntered();
        menu->GetComponent("deletebutton")->Click(true);
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.level;
        std::string message = Text("Autorization.playerdelete_popup");
        // The request for the code is joined on before formatting, so the hours are filled into
        // the combined text just as the popup has to show it.
        if (c.withCode)
            message += "\n\n#{!0xFFFF0000}" + Text("Autorization.playerdelete_code");
        EXPECT_EQ(Caption(popup, "messagetext"), FormatText(message, { c.hours })) << c.level;
        IntrusivePtr<GUIEditBox> box = popup->GetEditBox();
        EXPECT_EQ(box != nullptr, c.withCode) << c.level;
        // Below level 6 the popup has no edit box, and the checks on the code's length do not
        // apply.
        if (!box)
            continue;
        EXPECT_FALSE(popup->GetYesButton()->IsEnabled());
        // The yes button wakes up between 32 and 33 characters, and the box cuts longer input at
        // 40, so 50 letters leave 40.
        box->SetText(std::string(32, 'a'));
        EXPECT_FALSE(popup->GetYesButton()->IsEnabled());
        box->SetText(std::string(33, 'a'));
        EXPECT_TRUE(popup->GetYesButton()->IsEnabled());
        box->SetText(std::string(50, 'b'));
        EXPECT_EQ(box->GetTextLength(), 40);
    }
}

TEST_F(MainMenuScreenTest, LocksFillTheGridAndTheirPanels)
{
    struct Case {
        const char* name;
        uint16_t kind;
        int64_t remainingDays;
        bool unlockable;
        bool duration;
    };
    // The ban length is spelled out up to 999 days, which is 23976 hours. From 1000 days on the
    // line stays visible but empty, as it does for a fine.
    const Case cases[] = {
        { "ban of 999 days", 1, 999, true, true },
        { "ban of 1000 days", 1, 1000, true, false },
        { "fine", 2, 5, true, false },
        { "kind 0", 0, 5, false, false },
    };
    for (const Case& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // A fresh list drops the previous case's lock, so the grid count of one holds.
        client->playerLocks = PlayerLockList();
        client->playerLocks.value = 500;
        client->account.flags = AccountInfo::kFlagLocked;
        // The extra half minute absorbs the time that passes until the menu reads the lock. With
        // exactly 30 minutes the remainder would already be a little less and be cut to 29.
        AddLock(c.kind, GetFileTimeNow(true) + c.remainingDays * kDayUnits + 30 * kMinuteUnits + kMinuteUnits / 2);
        IntrusivePtr<MainMenuScreen> menu = OpenEntered();
        EXPECT_TRUE(Visible(menu, "lockpanel")) << c.name;
        EXPECT_EQ(menu->GetLockGrid()->GetItemCount(), 1) << c.name;
        for (const char* panel : { "unlockpanel", "chargepanel", "banduration" })
            EXPECT_EQ(Visible(menu, panel), c.unlockable) << c.name << " " << panel;
        EXPECT_EQ(!Caption(menu, "banduration").empty(), c.duration) << c.name;
        if (c.duration) {
            const auto hours = static_cast<int32_t>(c.remainingDays * 24);
            EXPECT_EQ(Caption(menu, "banduration"), FormatText(Text("playerlocationstatus.bannedfor"), { hours, 30 }));
        }
        EXPECT_EQ(menu->GetLockGrid()->GetItem(0)->caption, c.kind == 2 ? Text("msg.feeincluded") : "") << c.name;
        // A lock of any kind in the table blocks playing, even kind 0, which offers no unlocking.
        EXPECT_FALSE(menu->GetComponent("playbutton")->IsOwnEnabled());
        EXPECT_EQ(Caption(menu, "cashvalue"), "500#{ec}");
        // The expected cost comes from the list itself, so this checks that the caption shows the
        // list's total, not how that total is made up.
        const int64_t cost = client->playerLocks.GetTotalCost();
        EXPECT_EQ(Caption(menu, "unlockcost"), std::to_string(cost) + "#{ec}");
        // This asks for the button's own flag, which is set even for kind 0, where the panel
        // around it is hidden.
        EXPECT_TRUE(menu->GetComponent("unlockbutton")->IsOwnEnabled());
    }
}

TEST_F(MainMenuScreenTest, WelcomeAndWarningLines)
{
    struct Case {
        std::string nick;
        std::string warning;
        int8_t flags;
        std::string welcome;
        std::string attention;
        bool playEnabled;
    };
    // The second warning differs from the first by the account flag alone. It picks the other text
    // and also disables playing, while the first one leaves the play button usable.
    const Case cases[] = {
        { "", "", 0, "", "", true },
        { "Hero", "", 0, FormatText(Text("Screen.Main.welcomeText"), { "Hero" }), "", true },
        { "Hero", "spam", 0, FormatText(Text("Screen.Main.welcomeText"), { "Hero" }),
            FormatText(Text("Screen.Main.warning1"), { "spam" }), true },
        { "Hero", "spam", AccountInfo::kFlagWarning2, FormatText(Text("Screen.Main.welcomeText"), { "Hero" }),
            FormatText(Text("Screen.Main.warning2"), { "spam" }), false },
    };
    for (const Case& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->account.nick = c.nick;
        client->account.warning = c.warning;
        client->account.flags = c.flags;
        IntrusivePtr<MainMenuScreen> menu = OpenEntered();
        EXPECT_EQ(Caption(menu, "welcometext"), c.welcome);
        // Visibility is checked apart from the caption, because without a warning the line must be
        // hidden whatever text it holds.
        EXPECT_EQ(Visible(menu, "attentiontext"), !c.attention.empty()) << c.warning;
        if (!c.attention.empty()) {
            EXPECT_EQ(Caption(menu, "attentiontext"), c.attention);
        }
        EXPECT_EQ(menu->GetComponent("playbutton")->IsOwnEnabled(), c.playEnabled) << int(c.flags);
    }
}

TEST_F(MainMenuScreenTest, PlayWithoutACharacterGoesToTheTeamCreation)
{
    client->loginData.characterId = 0;
    IntrusivePtr<MainMenuScreen> menu = OpenEntered();
    menu->GetComponent("playbutton")->Click(true);
    // The button goes dead at once, so a second click during the transition cannot start it twice.
    // Incoming messages wait until the new screen is in place.
    EXPECT_FALSE(menu->GetComponent("playbutton")->IsOwnEnabled());
    EXPECT_TRUE(client->IsIncomingPaused());
    EXPECT_EQ(TopName(), "*TransitionScreen");
    // One step past the switch point the new screen already lies under the transition, which is
    // still running, and messages flow again.
    FrameAt(elapsed + TransitionScreen::kSwitchPointMs + 1);
    EXPECT_EQ(Names(), (std::vector<std::string> { "MakeTeamScreen", "*TransitionScreen" }));
    EXPECT_FALSE(client->IsIncomingPaused());
}

TEST_F(MainMenuScreenTest, PlayDuringADeletionAsksFirst)
{
    client->loginData.characterId = 7;
    client->loginData.deletionCountdown = 20;
    IntrusivePtr<MainMenuScreen> menu = OpenEntered();
    menu->GetComponent("playbutton")->Click(true);
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(Caption(popup, "messagetext"), Text("Autorization.playerdelete_cancel"));
    // The question has not been answered yet, so the menu must stay usable, unlike in the test
    // above where the transition starts at once.
    EXPECT_TRUE(menu->GetComponent("playbutton")->IsOwnEnabled());
}

}
