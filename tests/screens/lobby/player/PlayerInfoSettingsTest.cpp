/*
 * Drives the player profile window end to end: a test prepares the two people of the stage, opens
 * the window through the scripted server message, presses buttons with the mouse, answers the
 * popups and compares the chat command that reaches the server. The players must be set up before
 * Open, because the message is built from the shown player at that moment. Most cases sit in
 * tables whose rows run through one loop, with the people rebuilt where a row changes them. Each
 * test ends by checking that no further command was sent, which also covers the refused inputs.
 */
#include "PlayerInfoStage.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "model/lobby/ChatWordFilter.h"
#include "screens/team/UnitPercScreen.h"

#include <string>
#include <vector>

namespace {

// Ability ids granted to the viewer through abilities->Add, for the buttons a player without the
// administrator bit may press on the own profile.
constexpr int32_t kAbilityDropQuitStat = 7;
constexpr int32_t kAbilityRenameUnit = 8;
constexpr uint16_t kAdministrator = 0x0080;

// Adds the two popup steps that the settings tests share. An ASSERT that fails in these helpers
// leaves only the helper, so the calling test records the failure and runs on.
class PlayerInfoSettings : public PlayerInfoStage {
protected:
    // Types the text into the input popup on top and answers yes.
    void TypeAndConfirm(const std::string& text)
    {
        // SetText replaces whatever the box was prefilled with, so a caller that checks the
        // initial text must do it before this call.
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(popup->GetEditBox());
        popup->GetEditBox()->SetText(text);
        ClickAndWaitGone(popup, popup->GetYesButton());
    }

    // The refusal on top shows the key's text; OK closes it.
    void ExpectRefusal(const char* key)
    {
        // The refusal can be looked up at once because TypeAndConfirm has already waited for the
        // input popup to leave the stack.
        IntrusivePtr<PopupScreen> refusal = TopPopup();
        ASSERT_TRUE(refusal) << key;
        EXPECT_EQ(PopupMessageOf(*refusal), Text(key));
        // A missing no button tells a plain notice from a question.
        EXPECT_FALSE(refusal->GetNoButton());
        ClickAndWaitGone(refusal, refusal->GetYesButton());
    }
};

TEST_F(PlayerInfoSettings, VisibilityTogglesAskSendAndShowTheNewStateAtOnce)
{
    // The two flags have opposite senses, one meaning visible and the other hidden. The rows are
    // arranged so that the first press sets the flag and the second clears it: "/statsvisible 1"
    // sets the first, "/awardsvisible 0" sets the second. That lets one loop check both.
    const struct {
        IntrusivePtr<GUIComponent> PlayerInfoScreen::*button;
        uint16_t flag;
        const char* firstQuestion;
        const char* firstCommand;
        const char* hintAfter;
        const char* secondQuestion;
        const char* secondCommand;
        // The awards' button stands on the second page.
        int32_t page;
    } cases[] = {
        { &PlayerInfoScreen::unhideStatsButton, Player::kFlagStatsVisible, "Stat.statvisible_on_ask",
            "/statsvisible 1", "Stat.statvisible_off_hint", "Stat.statvisible_off_ask", "/statsvisible 0", 0 },
        { &PlayerInfoScreen::unhideAwardButton, Player::kFlagAwardsHidden, "Stat.awardvisible_off_ask",
            "/awardsvisible 0", "Stat.awardvisible_on_hint", "Stat.awardvisible_on_ask", "/awardsvisible 1", 1 },
    };
    for (const auto& c : cases) {
        // Fresh people for each row, so no flag carries over. ViewOwnProfile must follow, since it
        // copies the id and nick of the new shown player to the new viewer.
        ResetPeople();
        ViewOwnProfile();
        shown->awards.fresh[0] = 1;
        // The page is static and outlives a window, so each row sets it before opening.
        PlayerInfoScreen::currentPage = c.page;
        IntrusivePtr<PlayerInfoScreen> screen = Open();
        ASSERT_TRUE(screen);
        const IntrusivePtr<GUIComponent> button = (*screen).*c.button;
        Click(button);
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.firstCommand;
        EXPECT_EQ(PopupMessageOf(*popup), Text(c.firstQuestion));
        ClickAndWaitGone(popup, popup->GetYesButton());
        ExpectCommand(c.firstCommand);
        EXPECT_TRUE(OnStack(screen)) << c.firstCommand;
        // No new profile message has been delivered since the press, so the changed flag shows
        // that the window updates its own copy without waiting for the server.
        EXPECT_NE(screen->GetPlayer()->flags & c.flag, 0) << c.firstCommand;
        EXPECT_EQ(button->GetHint(), Text(c.hintAfter));
        // Only the window's copy changes.
        EXPECT_EQ(viewer->flags & c.flag, 0);

        // The same button now has to ask the opposite question, which it can only pick from the
        // state changed by the first press.
        Click(button);
        popup = TopPopup();
        ASSERT_TRUE(popup) << c.secondCommand;
        EXPECT_EQ(PopupMessageOf(*popup), Text(c.secondQuestion));
        ClickAndWaitGone(popup, popup->GetYesButton());
        ExpectCommand(c.secondCommand);
        EXPECT_EQ(screen->GetPlayer()->flags & c.flag, 0) << c.secondCommand;
    }
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoSettings, TheInfoMessageIsStrippedCheckedTrimmedQuotedAndStored)
{
    // Supplies the one banned word that the last row types.
    BannedWordList::Instance()->Read("moron\n", "test");
    const struct {
        const char* what;
        bool admin;
        std::string typed;
        // Empty: refused, nothing sent.
        std::string command;
        // What the window holds afterwards. Five blanks are trimmed to nothing yet still sent, as
        // an empty quoted argument that clears the message, while the refused row keeps "Old
        // words". Double quotes become single ones, so the typed text stays one argument of the
        // command.
        std::string stored;
    } cases[] = {
        { "blanks only", false, "     ", "/setinfomsg Rival \"\"", "" },
        { "markup of a player", false, "  #{!0xFFFF0000}Scout of the north ",
            "/setinfomsg Rival \"Scout of the north\"", "Scout of the north" },
        { "markup of an administrator", true, "#{!0xFFFF0000}Scout", "/setinfomsg Rival \"#{!0xFFFF0000}Scout\"",
            "#{!0xFFFF0000}Scout" },
        { "a quote that would end the argument", false, "x\" /kick \"Bob", "/setinfomsg Rival \"x' /kick 'Bob\"",
            "x' /kick 'Bob" },
        { "a banned word", false, "you moron", "", "Old words" },
    };
    for (const auto& c : cases) {
        ResetPeople();
        shown->infoMessage = "Old words";
        // The administrator looks at a foreign profile, the player at the own one. The command
        // names Rival in both cases, because ViewOwnProfile gives the viewer that nick.
        if (c.admin)
            viewer->flags = kAdministrator;
        else
            ViewOwnProfile();
        // The info message stands on the second page.
        PlayerInfoScreen::currentPage = 1;
        IntrusivePtr<PlayerInfoScreen> screen = Open();
        ASSERT_TRUE(screen) << c.what;
        ASSERT_TRUE(screen->infoEditButton->IsVisible()) << c.what;
        Click(screen->infoEditButton);
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.what;
        // The limit of 80 named in the question must agree with the maximum length of the edit box
        // checked below.
        EXPECT_EQ(PopupMessageOf(*popup), FormatText(Text("Stat.infomsgbox"), { 80 })) << c.what;
        EXPECT_EQ(popup->GetYesCaption(), Text("ok"));
        EXPECT_EQ(popup->GetNoCaption(), Text("cancel"));
        ASSERT_TRUE(popup->GetEditBox());
        EXPECT_EQ(popup->GetEditBox()->GetText(), "Old words") << c.what;
        EXPECT_EQ(popup->GetEditBox()->GetMaxTextLength(), 80);
        TypeAndConfirm(c.typed);
        if (c.command.empty())
            ExpectRefusal("msg.antibrutal");
        else
            ExpectCommand(c.command);
        EXPECT_TRUE(OnStack(screen)) << c.what;
        EXPECT_EQ(screen->GetPlayer()->GetInfoMessage(), c.stored) << c.what;
        const std::string caption = screen->GetComponent("info")->GetCaption();
        // Compares the last five characters, for example "north" of "Scout of the north". A new
        // row needs a stored text that is empty or at least five characters long: with a shorter
        // one size() - 5 wraps around and substr throws.
        if (c.stored.empty())
            EXPECT_EQ(caption, Text("Stat.infomsgempty")) << c.what;
        else
            EXPECT_NE(caption.find(c.stored.substr(c.stored.size() - 5)), std::string::npos) << c.what;
    }
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoSettings, AUnitNameMustBeNewAndOfNickCharacters)
{
    BannedWordList::Instance()->Read("moron\n", "test");
    // The tag chooses the unit and is limited to the three that exist; the command counts from
    // one. Tag 1 gives Pike and number 2, tag 7 falls back to Flint and number 3, tag -4 to Rook
    // and number 1. Names are compared without regard to case, so "rOOK" is taken.
    const struct {
        const char* what;
        bool admin;
        int64_t tag;
        std::string initial;
        std::string typed;
        // Empty: refused with the key.
        std::string command;
        // Set exactly where command is empty; the loop branches on this field.
        const char* refusal;
    } cases[] = {
        { "the own name in another case", false, 0, "Rook", "rOOK", "", "Screen.MakeTeam.nexterror" },
        { "another unit's name", false, 0, "Rook", "pike", "", "Screen.MakeTeam.nexterror" },
        { "a blank", false, 1, "Pike", "Ha wk", "", "Screen.MakeTeam.nexterror" },
        { "nothing", false, 1, "Pike", "", "", "Screen.MakeTeam.nexterror" },
        { "a banned word", false, 1, "Pike", "moron", "", "Screen.MakeTeam.badnameerr" },
        { "markup of an administrator stays and is refused", true, 1, "Pike", "#{!0xFFFF0000}Hawk", "",
            "Screen.MakeTeam.nexterror" },
        { "markup of a player goes", false, 1, "Pike", "#{!0xFFFF0000}Hawk", "/renameunit Rival 2 Hawk", nullptr },
        { "a tag above the units", false, 7, "Flint", "Hawk", "/renameunit Rival 3 Hawk", nullptr },
        { "a negative tag", true, -4, "Rook", "Hawk", "/renameunit Rival 1 Hawk", nullptr },
    };
    for (const auto& c : cases) {
        ResetPeople();
        // The administrator bit alone is enough to rename, while a player gets the ability on the
        // own profile.
        if (c.admin) {
            viewer->flags = kAdministrator;
        } else {
            ViewOwnProfile();
            viewer->abilities->Add(kAbilityRenameUnit, 1);
        }
        IntrusivePtr<PlayerInfoScreen> screen = Open();
        ASSERT_TRUE(screen) << c.what;
        // Every row presses the button of this one panel; the tag written over it decides which
        // unit is meant.
        IntrusivePtr<GUIComponent> rename = screen->GetComponent("unitpanel2")->FindChild("renamebtn", true);
        ASSERT_TRUE(rename && rename->IsVisible()) << c.what;
        rename->SetTag(c.tag);
        Click(rename);
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.what;
        EXPECT_EQ(PopupMessageOf(*popup), Text("Screen.MakeTeam.unitname")) << c.what;
        ASSERT_TRUE(popup->GetEditBox());
        EXPECT_EQ(popup->GetEditBox()->GetText(), c.initial) << c.what;
        TypeAndConfirm(c.typed);
        if (c.refusal) {
            ExpectRefusal(c.refusal);
            EXPECT_TRUE(OnStack(screen)) << c.what;
            // The window is still open after a refusal; the next Open clears the stack.
            continue;
        }
        ExpectCommand(c.command);
        // An accepted name closes the window, unlike the visibility toggles and the info message.
        WaitGone(screen);
    }
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoSettings, DroppingTheQuitStatisticsAsksThenSendsAndCloses)
{
    ViewOwnProfile();
    // The ability and a nonzero count of quit games are both in place before the button is
    // expected to be enabled.
    viewer->abilities->Add(kAbilityDropQuitStat, 1);
    shown->counters[Player::kCounterGamesQuit] = 8;
    IntrusivePtr<PlayerInfoScreen> screen = Open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->dropQuitStatButton->IsVisible() && screen->dropQuitStatButton->IsEnabled());
    Click(screen->dropQuitStatButton);
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), Text("msg.dropquitstat_ask"));
    ClickAndWaitGone(popup, popup->GetYesButton());
    ExpectCommand("/dropquitstat Rival");
    WaitGone(screen);
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoSettings, TheAdministratorsCommandsSendTheNickAndClose)
{
    const struct {
        IntrusivePtr<GUIComponent> PlayerInfoScreen::*button;
        const char* command;
    } cases[] = {
        { &PlayerInfoScreen::traceButton, "/trace Rival" },
        { &PlayerInfoScreen::watchButton, "/watch Rival" },
        { &PlayerInfoScreen::expFarmButton, "/damageinfo Rival" },
        { &PlayerInfoScreen::payDisableButton, "/paydisable setstatus Rival" },
    };
    for (const auto& c : cases) {
        viewer->flags = kAdministrator;
        IntrusivePtr<PlayerInfoScreen> screen = Open();
        ASSERT_TRUE(screen) << c.command;
        ASSERT_TRUE(screen->adminPanel->IsVisible());
        // Waits for the profile window itself, not a popup: these commands go out without a
        // question.
        ClickAndWaitGone(screen, (*screen).*c.button);
        ExpectCommand(c.command);
    }

    viewer->flags = kAdministrator;
    IntrusivePtr<PlayerInfoScreen> screen = Open();
    // This button sends no command, which the last check of the test confirms.
    ClickAndWaitGone(screen, screen->skillButton);
    // The unit screen opens over the lobby, its first-visit hint over it.
    IntrusivePtr<UnitPercScreen> units = FindScreen<UnitPercScreen>(kUnitPercScreen);
    ASSERT_TRUE(units);
    EXPECT_TRUE(units->IsForeignTeam());
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoSettings, ThePanelRefusesAViewerWithoutTheAdministratorBit)
{
    std::vector<std::string> opened;
    // Records the targets instead of opening them. The lambda refers to a local vector, so the
    // override must not outlive the test; TearDown removes it.
    platform::SetDesktopOpenerOverride([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    // Opened as an administrator, the bit lost since: the panel still shows, the buttons do nothing.
    viewer->flags = kAdministrator;
    IntrusivePtr<PlayerInfoScreen> screen = Open();
    ASSERT_TRUE(screen);
    // The viewer is the same object as the client's own player, so the open window meets the lost
    // bit at the next press.
    viewer->flags = 0;
    for (const IntrusivePtr<GUIComponent>& button : { screen->traceButton, screen->watchButton,
             screen->expFarmButton, screen->payDisableButton, screen->skillButton, screen->accountInfoButton }) {
        Click(button);
        Frame();
        // The profile still being on top shows both that it did not close and that nothing opened
        // over it.
        EXPECT_EQ(ScreenManager::Instance()->Top(), screen) << button->name;
    }
    // A plain viewer's panel is hidden; its buttons pressed all the same do nothing.
    screen = Open();
    EXPECT_FALSE(screen->adminPanel->IsOwnVisible());
    // FireEvent hands the click straight to the button, without going through the mouse as Click
    // does.
    for (const IntrusivePtr<GUIComponent>& button : { screen->traceButton, screen->skillButton,
             screen->accountInfoButton })
        button->FireEvent(GUIComponent::kClick, 0, 0);
    Frame();
    EXPECT_EQ(ScreenManager::Instance()->Top(), screen);
    EXPECT_TRUE(opened.empty());
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoSettings, TheAccountPageGetsTheNickAndAddressEncodedAndStaysOutOfTheLog)
{
    std::vector<std::string> opened;
    platform::SetDesktopOpenerOverride([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    viewer->flags = kAdministrator;
    // The nick holds characters with a meaning in a URL: unencoded, "#" would cut off the query
    // and "&x=1" would add a parameter.
    shown->SetNick("Vex#{!}&x=1");
    // The lowest byte is the first number of the address: 0x0A gives 10, followed by 2, 3 and 4.
    shown->addresses.entries[0].ip = 0x0403020A;
    IntrusivePtr<PlayerInfoScreen> screen = Open();
    ASSERT_TRUE(screen);
    Click(screen->accountInfoButton);
    Frame();
    // Must hold before opened[0] is read.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0],
        "https://tarvex.example/features/admin/playerinfo.php?login=Vex%23%7B%21%7D%26x%3D1&currentip=10.2.3.4");
    EXPECT_EQ(opened[0].find('"'), std::string::npos);
    EXPECT_TRUE(OnStack(screen));
    // An opener that fails is logged with the page's address only.
    platform::SetDesktopOpenerOverride([](const std::string&) { return false; });
    Click(screen->accountInfoButton);
    Frame();
    const std::string log = capture->AllText();
    // Finding the page in the log proves that the failure was logged, so the two absence checks
    // after it mean something.
    EXPECT_NE(log.find("https://tarvex.example/features/admin/playerinfo.php"), std::string::npos) << log;
    EXPECT_EQ(log.find("currentip"), std::string::npos) << log;
    EXPECT_EQ(log.find("10.2.3.4"), std::string::npos) << log;
    ExpectNothingMoreSent();
}

}
