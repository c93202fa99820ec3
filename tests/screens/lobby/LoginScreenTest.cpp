/*
 * Tests the login screen page by page: what its boxes accept, when its buttons are enabled, where
 * each button leads and how requests end. The screen and the tests share the login data of the
 * game client, so a test writes nicks, servers and flags there first and then calls the Show
 * method that reads them. Components are fetched by their layout names and mostly clicked
 * directly; one test sends real button events through the engine. Requests go to a closed port or
 * to a scripted peer on the loopback address, which lets time limits and sent bytes be checked.
 */
#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/GUIRepository.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "media/input/InputManager.h"
#include "screens/lobby/LoginScreen.h"
#include "support/Bytes.h"
#include "support/DrawnBox.h"
#include "support/EngineButtons.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/ProjectData.h"
#include "support/ScriptedPeer.h"
#include "ScreenFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kPassword = "correct-horse";

// In the cases below, a value of 0 marks a nick without a character, which blocks creating another
// nick and allows the selected one to be deleted.
AccountNick Nick(const std::string& name, int16_t flags, uint16_t value)
{
    AccountNick nick;
    nick.nick = name;
    nick.flags = flags;
    nick.value = value;
    return nick;
}

// Port 1 is the closed port used for the login requests too, so entering a game on such a server
// reaches nobody unless the test sets another port.
IntrusivePtr<GameServerInfo> Server(int8_t id, const std::string& name)
{
    auto server = MakeCounted<GameServerInfo>();
    server->id = id;
    server->name = name;
    server->port = 1;
    return server;
}

class LoginScreenTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        StartGraph();
        SetStartupPopupLayouts();
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        BaseFile::ShortStringLengths = true;
        // The data outlives each test, so it is reset before the screen is built and could pick up
        // a former login.
        data() = LoginData();
        // Requests go to a closed loopback port unless a test gives a peer.
        AutorizationClient::Instance()->host = "127.0.0.1";
        AutorizationClient::Instance()->port = 1;
        screen = MakeCounted<LoginScreen>();
        ASSERT_TRUE(screen->IsLoaded());
        ScreenManager::Instance()->Push(screen, 0, true);
    }

    void TearDown() override
    {
        // Both clients are shared and outlive the fixture; a connection left open here would carry
        // on into the next test.
        AutorizationClient::Instance()->Disconnect();
        GameClient::Instance()->Disconnect();
        ScreenFixture::TearDown();
    }

    // Returns a reference to the shared data itself, so a write through it is seen by the screen
    // at its next read.
    static LoginData& data() { return GameClient::Instance()->loginData; }

    IntrusivePtr<GUIEditBox> Box(const std::string& name) const { return screen->GetObject<GUIEditBox>(name); }
    IntrusivePtr<GUIComponent> Component(const std::string& name) const { return screen->GetComponent(name); }
    bool Enabled(const std::string& name) const { return Component(name)->IsOwnEnabled(); }

    // The text passes through the box's own filter and length limit and updates the buttons that
    // depend on it, as typed text would.
    void Type(const std::string& box, const std::string& text) const { Box(box)->SetText(text); }

    void SetNicks(std::vector<AccountNick> nicks) const { data().nicks.nicks = std::move(nicks); }

    IntrusivePtr<LoginScreen> screen;
};

TEST_F(LoginScreenTest, PagesAndTitles)
{
    EXPECT_EQ(LoginScreen::Find(), screen);
    for (int32_t page = 0; page < LoginScreen::kPageCount; ++page) {
        // Every page is compared with every other, so a page left visible beside the current one
        // is found.
        EXPECT_EQ(screen->SetPage(page), Component("page" + std::to_string(page)));
        for (int32_t other = 0; other < LoginScreen::kPageCount; ++other)
            EXPECT_EQ(Component("page" + std::to_string(other))->IsOwnVisible(), other == page);
        EXPECT_EQ(Component("title")->GetCaption(), Text("Autorization.pagetitle" + std::to_string(page)));
    }
    // An unknown page number is answered with null.
    EXPECT_EQ(screen->SetPage(7), nullptr);
    EXPECT_FALSE(Component("mergenickbtn")->IsOwnVisible());
}

TEST_F(LoginScreenTest, EditBoxesTakeTheirCharactersAndLengths)
{
    struct Case {
        const char* box;
        std::string typed;
        std::string kept;
    };
    const std::string fifty(50, 'a');
    // Over-long input is cut at the end: logins keep 50 characters, nicks 14, and the two password
    // boxes 35 and 60. Characters outside a box's set are dropped from the middle without ending
    // the input, so "a b!c" becomes "abc". The at sign and the dot belong to logins but not to
    // nicks.
    const Case cases[] = {
        { "editlogin", fifty + "b", fifty },
        { "editlogin", "mail@host.org", "mail@host.org" },
        { "editlogin", "a b!c", "abc" },
        { "editlogin2", "x@y.z#", "x@y.z" },
        { "editnick", "Hero_1-x@.", "Hero_1-x" },
        { "editnick", std::string(15, 'n'), std::string(14, 'n') },
        { "editpassword", std::string(36, 'p'), std::string(35, 'p') },
        { "editpassword2", std::string(61, 'p'), std::string(60, 'p') },
    };
    for (const Case& c : cases) {
        Type(c.box, c.typed);
        EXPECT_EQ(Box(c.box)->GetText(false, false), c.kept) << c.box << " " << c.typed;
    }
    // The masking changes only what is drawn; the cases above read the plain letters back from the
    // same boxes.
    EXPECT_EQ(Box("editpassword")->GetMaskingChar(), '*');
    EXPECT_EQ(Box("editpassword2")->GetMaskingChar(), '*');
    EXPECT_EQ(Box("editlogin")->GetMaskingChar(), 0);
}

TEST_F(LoginScreenTest, ButtonsFollowTheInputLengths)
{
    struct Case {
        const char* loginBox;
        const char* passwordBox;
        const char* button;
        size_t login;
        size_t password;
        bool enabled;
    };
    // Each limit is tried just below and at its value: a login needs 4 characters, its password 6,
    // and the password for merging 20. The pair 50 and 35 fills both boxes to their maximum and
    // must still pass.
    const Case cases[] = {
        { "editlogin", "editpassword", "loginbutton", 3, 6, false },
        { "editlogin", "editpassword", "loginbutton", 4, 5, false },
        { "editlogin", "editpassword", "loginbutton", 4, 6, true },
        { "editlogin", "editpassword", "loginbutton", 50, 35, true },
        { "editlogin2", "editpassword2", "mergeokbutton", 4, 19, false },
        { "editlogin2", "editpassword2", "mergeokbutton", 4, 20, true },
        { "editlogin2", "editpassword2", "mergeokbutton", 3, 20, false },
    };
    for (const Case& c : cases) {
        // Both boxes are set in each case, because their contents stay from the case before.
        Type(c.loginBox, std::string(c.login, 'l'));
        Type(c.passwordBox, std::string(c.password, 'p'));
        EXPECT_EQ(Enabled(c.button), c.enabled) << c.button << " " << c.login << "/" << c.password;
    }
    // A nick needs 4 characters; 14 is the most its box holds.
    for (const auto& [length, enabled] : { std::pair { 3, false }, { 4, true }, { 14, true } }) {
        Type("editnick", std::string(static_cast<size_t>(length), 'n'));
        EXPECT_EQ(Enabled("newnickokbtn"), enabled) << length;
    }
}

TEST_F(LoginScreenTest, NickLimitAndDeletionRules)
{
    struct Case {
        const char* name;
        std::string login;
        bool extraNicks;
        std::vector<AccountNick> nicks;
        bool createEnabled;
        const char* createHint;
        bool deleteEnabled;
    };
    // Creating needs extra nicks to be allowed, room under the limit, and no nick without a
    // character. The last case breaks two of these rules, and its hint shows that the missing
    // permission is reported first. Deleting looks at the selected nick alone: in the second case
    // B has no character, but A is selected, so the button stays disabled.
    const Case cases[] = {
        { "three ordinary and marked", "a@b.c", true,
            { Nick("A", 1, 3), Nick("B", 0, 3), Nick("C", 1, 3), Nick("D", 2, 3), Nick("E", 4, 3) }, false,
            "Autorization.createnickerr1", false },
        { "one without character", "a@b.c", true, { Nick("A", 1, 3), Nick("B", 1, 0) }, false,
            "Autorization.createnickerr2", false },
        { "room left", "a@b.c", true, { Nick("A", 1, 3), Nick("B", 0, 3) }, true, nullptr, false },
        { "no extra nicks", "a@b.c", false, { Nick("A", 1, 3), Nick("B", 0, 3) }, false,
            "Autorization.createnickerr3", false },
        { "selected without character", "a@b.c", false, { Nick("A", 1, 0), Nick("B", 0, 3) }, false,
            "Autorization.createnickerr3", true },
    };
    for (const Case& c : cases) {
        data().login = c.login;
        data().replyFlag = c.extraNicks;
        SetNicks(c.nicks);
        // The grid, the buttons and their hints are worked out from the data in this call, so the
        // data has to be complete before it.
        screen->ShowNickSelection();
        EXPECT_EQ(screen->GetPage(), LoginScreen::kPageNickSelection) << c.name;
        EXPECT_EQ(screen->GetNickGrid()->GetItemCount(), static_cast<int32_t>(c.nicks.size())) << c.name;
        EXPECT_EQ(screen->GetNickGrid()->GetSelected(), 0) << c.name;
        // Selecting the first row also writes its nick to the login data, without a click.
        EXPECT_EQ(data().nick, c.nicks[0].nick) << c.name;
        EXPECT_EQ(Enabled("createnickbtn"), c.createEnabled) << c.name;
        EXPECT_EQ(Component("createnickbtn")->GetHint(), c.createHint ? Text(c.createHint) : "") << c.name;
        // Merging would add nicks as creating does, so it follows the same rule and gives the same
        // hint.
        EXPECT_EQ(Enabled("mergenickbtn"), c.createEnabled) << c.name;
        EXPECT_EQ(Component("mergenickbtn")->GetHint(), Component("createnickbtn")->GetHint()) << c.name;
        EXPECT_EQ(Enabled("deletenickbtn"), c.deleteEnabled) << c.name;
        EXPECT_EQ(Component("deletenickbtn")->GetHint(), c.deleteEnabled ? "" : Text("Autorization.deleteerr"));
        EXPECT_TRUE(Enabled("selnickokbtn")) << c.name;
    }
    data().login = "plain";
    // Two nicks keep the selection page open: with a login like "plain" a single nick would be
    // taken at once and the page skipped.
    SetNicks({ Nick("A", 1, 3), Nick("B", 1, 3) });
    screen->ShowNickSelection();
    EXPECT_FALSE(Component("createnickbtn")->IsOwnVisible());
}

TEST_F(LoginScreenTest, ASingleNickAndServerAreTakenWithoutAClick)
{
    struct Case {
        std::string login;
        bool extraNicks;
        size_t servers;
        int32_t page;
    };
    // A single nick is taken at once unless another could be created, which needs both a mail
    // login and the extra nicks flag; only the last case has both and stays on the nick page. The
    // same goes for the server: one is entered directly, two open the server page.
    const Case cases[] = {
        { "plain", true, 1, LoginScreen::kPageWaiting },
        { "a@b.c", false, 1, LoginScreen::kPageWaiting },
        { "plain", false, 2, LoginScreen::kPageServerSelection },
        { "a@b.c", true, 1, LoginScreen::kPageNickSelection },
    };
    for (const Case& c : cases) {
        // Servers are appended below, so without the reset those of earlier cases would add up.
        data() = LoginData();
        data().login = c.login;
        data().replyFlag = c.extraNicks;
        SetNicks({ Nick("Hero", 1, 3) });
        for (size_t server = 0; server < c.servers; ++server)
            data().servers.push_back(Server(static_cast<int8_t>(5 + server), "Server " + std::to_string(server)));
        screen->ShowNickSelection();
        EXPECT_EQ(screen->GetPage(), c.page) << c.login << " " << c.servers;
        // The nick page waits for the player, so no server has been chosen and the checks below do
        // not apply.
        if (c.page == LoginScreen::kPageNickSelection)
            continue;
        // Ids start at 5, so this is the first server, preselected even when the player still has
        // to confirm it.
        EXPECT_EQ(data().serverId, 5);
        EXPECT_EQ(screen->GetServerGrid()->GetItemCount(), static_cast<int32_t>(c.servers));
        EXPECT_EQ(screen->GetRequestState(),
            c.servers == 1 ? LoginScreen::kEnteringGame : LoginScreen::kIdle);
    }
}

TEST_F(LoginScreenTest, ErrorPageShowsRedLinesAndReturns)
{
    struct Case {
        int32_t returnPage;
        int32_t page;
    };
    // Each known page is returned to as given; 7 is no valid page and falls back to the login
    // page.
    const Case cases[] = {
        { LoginScreen::kPageNickCreation, LoginScreen::kPageNickCreation },
        { LoginScreen::kPageNickSelection, LoginScreen::kPageNickSelection },
        { LoginScreen::kPageServerSelection, LoginScreen::kPageServerSelection },
        { LoginScreen::kPageLogin, LoginScreen::kPageLogin },
        { 7, LoginScreen::kPageLogin },
    };
    data().suggestedNick = "Hero1";
    for (const Case& c : cases) {
        // With two nicks the selection page stays open on return; a single one could be taken at
        // once and lead on to another page.
        SetNicks({ Nick("A", 1, 3), Nick("B", 1, 3) });
        data().login = "a@b.c";
        screen->ShowError("Bad nick.", c.returnPage);
        EXPECT_EQ(screen->GetPage(), LoginScreen::kPageError);
        EXPECT_EQ(screen->GetRequestState(), LoginScreen::kErrorShown);
        IntrusivePtr<GUIComponent> message = Component("page5")->FindChild("messagetext", true);
        // The error text follows a warning heading and starts with a colour code for opaque red.
        EXPECT_EQ(message->GetCaption(), "#[*0]#{warning}\n\n#{!0xFFFF0000}Bad nick.");
        Component("errokbutton")->Click(true);
        EXPECT_EQ(screen->GetPage(), c.page) << c.returnPage;
    }
    // On the way back to nick creation the suggested nick is put into the edit box, so the player
    // can accept or change it.
    data().suggestedNick = "Hero1";
    screen->ShowError("Taken.", LoginScreen::kPageNickCreation);
    Component("errokbutton")->Click(true);
    EXPECT_EQ(Box("editnick")->GetText(false, false), "Hero1");
}

TEST_F(LoginScreenTest, RequestsTimeOutAfterTenSeconds)
{
    // Both servers take the connection and never answer.
    ScriptedPeer silent;
    AutorizationClient::Instance()->port = silent.GetPort();
    struct Case {
        std::function<void()> show;
        const char* button;
        const char* waiting;
        const char* error;
        int32_t returnPage;
    };
    // Each case opens a page and fills it just far enough to enable its button: 4 characters for
    // the nick, 20 for the merge password. The server page needs no input, as its first server is
    // already selected.
    const Case cases[] = {
        { [&] {
             screen->ShowNickCreation();
             Type("editnick", "Hero");
         },
            "newnickokbtn", "Autorization.checkingnick", "loader_rid_26", LoginScreen::kPageLogin },
        { [&] {
             screen->ShowMergePage();
             Type("editlogin2", "old@mail.org");
             Type("editpassword2", std::string(20, 'x'));
         },
            "mergeokbutton", "Autorization.pagetitle1", "loader_rid_26", LoginScreen::kPageLogin },
        { [&] { screen->ShowServerSelection(); }, "selserverokbtn", "enteringgame", "msg.loginerr_response",
            LoginScreen::kPageServerSelection },
    };
    // Two servers keep the page open until the button is clicked; the first is the one selected,
    // so only its port has to lead to the silent peer.
    data().servers = { Server(5, "Main"), Server(6, "Other") };
    data().servers[0]->port = silent.GetPort();
    for (const Case& c : cases) {
        c.show();
        // Taken before the click, because the time limit counts from the moment the request is
        // made.
        const int64_t start = elapsed;
        Component(c.button)->Click(true);
        // The click also sets a shared time before which further clicks are refused, measured on
        // the application's timer and not on the test's elapsed time.
        EXPECT_EQ(ClickBlockedUntil, Application::Instance()->GetTimer()->GetTime() + LoginScreen::kClickLockMs);
        EXPECT_EQ(screen->GetPage(), LoginScreen::kPageWaiting) << c.button;
        EXPECT_EQ(Component("page1")->FindChild("messagetext", true)->GetCaption(), Text(c.waiting));
        // Exactly at the limit the request is still waiting; one millisecond later the error page
        // replaces it.
        FrameAt(start + LoginScreen::kReplyTimeoutMs);
        EXPECT_EQ(screen->GetPage(), LoginScreen::kPageWaiting) << c.button;
        FrameAt(start + LoginScreen::kReplyTimeoutMs + 1);
        EXPECT_EQ(screen->GetPage(), LoginScreen::kPageError) << c.button;
        EXPECT_EQ(screen->GetErrorText(), Text(c.error)) << c.button;
        // A game server that does not answer leads back to the choice of server, while a failed
        // request to the login service starts over at the login page.
        EXPECT_EQ(screen->GetErrorReturnPage(), c.returnPage) << c.button;
    }
}

TEST_F(LoginScreenTest, ButtonTagsLeadToTheirPages)
{
    struct Case {
        const char* button;
        int32_t from;
        bool nicks;
        int32_t page;
    };
    // Cancelling the server page depends on the data: with nicks it goes back to their selection,
    // without them to the login page. The other buttons have one target each.
    const Case cases[] = {
        { "createnickbtn", LoginScreen::kPageNickSelection, true, LoginScreen::kPageNickCreation },
        { "selnickcancelbtn", LoginScreen::kPageNickSelection, true, LoginScreen::kPageLogin },
        { "selnickokbtn", LoginScreen::kPageNickSelection, true, LoginScreen::kPageServerSelection },
        { "newnickcancelbtn", LoginScreen::kPageNickCreation, true, LoginScreen::kPageNickSelection },
        { "mergecancelbutton", LoginScreen::kPageMerge, true, LoginScreen::kPageNickSelection },
        { "selservercancelbtn", LoginScreen::kPageServerSelection, true, LoginScreen::kPageNickSelection },
        { "selservercancelbtn", LoginScreen::kPageServerSelection, false, LoginScreen::kPageLogin },
    };
    for (const Case& c : cases) {
        data() = LoginData();
        data().login = "a@b.c";
        data().replyFlag = true;
        if (c.nicks)
            SetNicks({ Nick("A", 1, 3), Nick("B", 1, 3) });
        // Two nicks and two servers stop the screen from choosing by itself and running past the
        // page the button should lead to.
        data().servers = { Server(1, "One"), Server(2, "Two") };
        // The nick page is opened by its Show method, which also fills the grid and takes the
        // first nick; for the other pages it is enough to be the current one.
        if (c.from == LoginScreen::kPageNickSelection)
            screen->ShowNickSelection();
        else
            screen->SetPage(c.from);
        Component(c.button)->Click(true);
        EXPECT_EQ(screen->GetPage(), c.page) << c.button;
    }
}

TEST_F(LoginScreenTest, GenderBoxesShowTheChoice)
{
    screen->ShowNickCreation();
    // Gender 1 is ticked when the page opens. The second caption is the ticked box and the first
    // the empty one, and a click must change both components, since the two exclude each other.
    EXPECT_EQ(Component("gender1")->GetCaption(), CheckboxCaptions[1]);
    EXPECT_EQ(Component("gender0")->GetCaption(), CheckboxCaptions[0]);
    Component("gender0")->Click(true);
    EXPECT_EQ(data().nickChoice, 0);
    EXPECT_EQ(Component("gender0")->GetCaption(), CheckboxCaptions[1]);
    EXPECT_EQ(Component("gender1")->GetCaption(), CheckboxCaptions[0]);
}

// Each gender's name stands beside its tick box, clear of the icon's cell, whose margin keeps a few pixels between
// the box and the name, and clear of the next box, in either language.
TEST_F(LoginScreenTest, GenderNamesStandBesideTheirBoxesInEitherLanguage)
{
    constexpr int32_t kEnglish = 0;
    constexpr int32_t kRussian = 12;
    constexpr float kGap = 3;
    for (const int32_t language : { kEnglish, kRussian }) {
        ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(language));
        // The screen is built anew after the switch, so that its captions and layout come from the
        // chosen language.
        ScreenManager::Instance()->RemoveAll();
        screen = MakeCounted<LoginScreen>();
        ASSERT_TRUE(screen->IsLoaded());
        ScreenManager::Instance()->Push(screen, 0, true);
        screen->ShowNickCreation();
        // One frame has to pass with the page shown before the drawn captions can be measured.
        FrameAt(elapsed + 20);
        // Measures the drawn caption and not the component's rectangle, as a longer word in one
        // language can outgrow the space it was given.
        const auto box = [this](const char* name) { return DrawnBox::Of(*Component(name)->GetCaptionNode()); };
        const DrawnBox maleBox = box("gender1");
        const DrawnBox male = box("gender1label");
        const DrawnBox femaleBox = box("gender0");
        const DrawnBox female = box("gender0label");
        EXPECT_GE(male.left, maleBox.right) << language << ": " << male << " beside " << maleBox;
        // Only the way to the next box needs the extra gap: a name ending at 97 allows that box
        // from 100 on. Beside its own box a name may start right at the edge.
        EXPECT_LE(male.right + kGap, femaleBox.left) << language << ": " << male << " before " << femaleBox;
        EXPECT_GE(female.left, femaleBox.right) << language << ": " << female << " beside " << femaleBox;
    }
    // The language is shared by the whole program, so later tests would otherwise run in the last
    // one used here.
    ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(kEnglish));
}

TEST_F(LoginScreenTest, ClicksQueuedBetweenTwoFramesTickABoxAndPressOk)
{
    // The buttons now come from the engine's events, so the clicks below take the same way as a
    // player's.
    InputManager::Instance()->ReplaceMouse(MakeCounted<EngineButtons>(graph->GetEngine()));
    screen->ShowNickCreation();
    Type("editnick", "Hero");
    struct Case {
        const char* component;
        std::function<bool()> done;
    };
    const Case cases[] = {
        { "gender0", [] { return data().nickChoice == 0; } },
        { "gender1", [] { return data().nickChoice == 1; } },
        { "newnickokbtn", [this] { return screen->GetPage() == LoginScreen::kPageWaiting; } },
    };
    for (const Case& c : cases) {
        // The point is worked out for each component in window coordinates, which is what the
        // engine's mouse position uses.
        const WindowPoint at = WindowPointOf(*Component(c.component), kWidth, kHeight);
        auto frame = [&] {
            // The clock, the elapsed time and the application's timer advance together by hand,
            // because this frame has to run its tasks with the mouse at a given point. Keeping
            // elapsed in step means a later FrameAt would not go back in time.
            clock.AdvanceMilliseconds(10);
            elapsed += 10;
            Application::Instance()->GetTimer()->Execute();
            RunTasksAt(graph->GetEngine(), at.x, at.y);
        };
        // The mouse has to rest on the component before the press, so that the press belongs to
        // it.
        frame();
        // Press and release are queued with no frame between them. A check of the button's present
        // state in the next frame would find it up, so the click is seen only if the queued events
        // are taken one by one.
        engine_events::PressButton(1);
        engine_events::ReleaseButton(1);
        // Two frames leave room for the press and the release to be handled in one frame each.
        frame();
        frame();
        EXPECT_TRUE(c.done()) << c.component;
    }
    // Pressing OK must leave the last choice ticked.
    EXPECT_EQ(Component("gender1")->GetCaption(), CheckboxCaptions[1]);
}

TEST_F(LoginScreenTest, LoginSendsTheUpperCaseDigestAndLogsNoSecret)
{
    ScriptedPeer peer;
    AutorizationClient::Instance()->port = peer.GetPort();
    data().login = "earlier";
    data().password = "earlier-password";
    // The page fills its boxes from the login data, so the earlier values must appear before the
    // new ones are typed over them.
    screen->ShowLoginPage();
    EXPECT_EQ(Box("editlogin")->GetText(false, false), "earlier");
    EXPECT_EQ(Box("editpassword")->GetText(false, false), "earlier-password");
    Type("editlogin", "player@mail.org");
    Type("editpassword", kPassword);
    Component("loginbutton")->Click(true);
    EXPECT_EQ(screen->GetRequestState(), LoginScreen::kLoginSent);
    // The click stores the typed password and its digest side by side; the request below carries
    // the digest alone.
    EXPECT_EQ(data().password, kPassword);
    const std::string digest = MakePasswordDigest(kPassword);
    EXPECT_EQ(data().passwordDigest, digest);
    // The digest is 32 characters long and made of digits and capital letters A to F only; lower
    // case would give other bytes in the request.
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digest;

    // The client's passes carry the connect on; the peer takes it and then the request.
    for (int pass = 0; pass < 50 && peer.GetMessages().empty(); ++pass) {
        FrameAt(elapsed + AutorizationClient::kTaskPeriodMs);
        // The connection is accepted only once; after that each pass just reads what has arrived.
        if (!peer.IsConnected())
            peer.Accept(10);
        peer.Pump();
    }
    ASSERT_EQ(peer.GetMessages().size(), 1u);
    // The whole message is compared byte for byte, so a password sent anywhere beside the login
    // and digest would be noticed.
    EXPECT_EQ(Payload(peer.GetMessages()[0]),
        Concat({ { 7, 0 }, WireText("player@mail.org"), WireText(digest), { 1, 0, 0, 0, 0 } }));
    // The digest counts as a secret as well, since it is what the request sends in place of the
    // password. The log is searched after the sending, so lines written for the request are
    // covered.
    for (const std::string& secret : { std::string(kPassword), digest })
        EXPECT_EQ(log->AllText().find(secret), std::string::npos) << secret;
}

}
