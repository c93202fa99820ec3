/*
 * Checks the dialog that asks the player to accept or decline a request of another player. The
 * peer sends a request as message 211, it waits in the PlayerRequestQueue, and a later frame opens
 * the dialog for it; the answer goes back under the same number with the request's id and 1 for no
 * or 2 for yes. The tests drive real frames, clock and mouse, and cover waiting, ignoring, expiry,
 * the second question for money and the area that keeps the mouse from the lobby. The queue, the
 * screen manager and the settings are shared singletons, so SetUp puts them into a known state.
 */
#include "client/GameClient.h"
#include "client/config/UserConfig.h"
#include "gui/GUIScreen.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "model/lobby/PlayerRequest.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/ApproveScreen.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/SceneGraphSetUp.h"
#include "support/SoundCheck.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The scene and the conversion of a component's place to a mouse point both use this size; if they
// differed, clicks would miss.
constexpr int kApproveWidth = 800;
constexpr int kApproveHeight = 600;
constexpr int64_t kLongAgoMs = 100000;
// Default lifetime of a request; the expiry tests count from its creation to this many
// milliseconds later.
constexpr int32_t kLifetimeMs = 30000;
// The one clan the client knows. Any other id, such as 0 or 99, leaves the clan's name empty in
// the message.
constexpr uint16_t kKnownClan = 8;

// Kinds run from 0 to 6: friendship, clan invitation, trade, clan leadership, money, alliance and
// peace. Tests name the fields they care about and keep these defaults for the rest.
struct RequestSpec {
    int32_t id { 1 };
    std::string nick { "Ann" };
    uint16_t clan { 0 };
    int32_t kind { 0 };
    int32_t lifetime { kLifetimeMs };
};

Bytes RequestWire(const RequestSpec& spec)
{
    Wire wire;
    // The order and the widths are those of the message, so a field cannot be moved or retyped
    // here alone. The 500 is the same in each request, and no test depends on it.
    wire << spec.id << int64_t { 500 } << WireText(spec.nick) << spec.clan << spec.kind << spec.lifetime;
    return wire.Get();
}

Bytes AnswerWire(int32_t id, int32_t answer)
{
    // Both values go out as 32 bits, the id first.
    Wire wire;
    wire << static_cast<uint32_t>(id) << static_cast<uint32_t>(answer);
    return wire.Get();
}

// The lobby alone in an 800 x 600 window taking the mouse, the session connected to the scripted peer, one clan
// known; the requests come as message 211 from the peer.
class ApproveOnLobby : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        // The window's size is set by the first start of the engine.
        StartSceneGraph(folder, kApproveWidth, kApproveHeight);
        // The usual run takes the data as it is. With cut files the project's data is linked into
        // the folder and the named files are then removed, so the choice has to be made before
        // SetUp.
        if (cutFiles.empty()) {
            UseDataPrototypes(folder);
        } else {
            std::filesystem::current_path(folder.Path());
            // The helper returns a text, and an empty one means success.
            ASSERT_EQ(LinkDamagedProjectData(cutFiles), "");
            for (const std::string& cut : cutFiles)
                std::filesystem::remove(folder / ("data/" + cut));
        }
        graph = StartGuiScene(folder, kApproveWidth, kApproveHeight);
        ASSERT_TRUE(graph);
        SetStartupPopupLayouts();
        // A global that may still hold a time from an earlier test, which would swallow the first
        // clicks.
        ClickBlockedUntil = 0;
        LocationManager::Instance()->Load(kLocationsFileName);
        // A request left in the queue would open its dialog in the middle of the next test.
        PlayerRequestQueue::Instance()->Clear();
        Connect();
        EnterLobby();
        // Past the hold of trades, which counts from time 0.
        Advance(kLongAgoMs);
        client->ownPlayer->SetNick("Hero");
        client->ownPlayer->level = 3;
        client->ownPlayer->locationId = 1;
        // Empty lists mean that nobody is ignored until a test says so.
        for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
            list = MakeCounted<PlayerTagSortedBlock>();
        client->allClans = MakeCounted<ClanTagBlock>();
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = kKnownClan;
        // The name holds markup on purpose, to show that the dialog prints it as text.
        clan->name = "Grey #{Wolves}";
        client->allClans->Add(clan);
        // Static state of the lobby screen, reset so that pages and marks of earlier tests do not
        // carry over.
        LocationScreen::Shared = LocationSharedState();
        LocationScreen::Shared.firstInputPending = false;
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        SwitchToLocationAction().Execute();
        ASSERT_TRUE(ScreenManager::Instance()->FindByName("LocationScreen"));
        Frame();
        Frame();
    }

    void TearDown() override
    {
        ScreenManager::Instance()->RemoveAll();
        // Runs the task manager once more after the screens are removed, so that tasks still due
        // run before the fixture goes.
        Application::Instance()->GetTaskManager()->Update();
    }

    void Frame(int64_t milliseconds = 10)
    {
        // The clock moves first, so the tasks of this frame already see the new time. The expiry
        // tests rely on this to land on an exact millisecond.
        Advance(milliseconds);
        RunTasksAt(graph->GetEngine(), m_mouse.x, m_mouse.y);
    }

    // Delivers without running a frame: the request is in the queue, and its dialog opens in a
    // later Frame.
    void Send(const RequestSpec& spec) { ASSERT_TRUE(DeliverFrame(peer, *client, Message(211, RequestWire(spec)))); }

    static IntrusivePtr<ApproveScreen> Dialog()
    {
        // Searches the whole stack, not just the top, because the dialog can lie below the lobby
        // or a popup.
        IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName("ApproveScreen");
        return IntrusivePtr<ApproveScreen>(dynamic_cast<ApproveScreen*>(found.Get()));
    }

    static std::string Caption(const GUIScreen* screen, const char* component)
    {
        IntrusivePtr<GUIComponent> found = screen ? screen->GetComponent(component) : nullptr;
        // The marker tells a missing component or screen from one with an empty caption.
        return found ? found->GetCaption() : "<none>";
    }

    // Sets the point only; the next Frame carries the mouse there.
    void MoveTo(const GUIComponent& component) { m_mouse = WindowPointOf(component, kApproveWidth, kApproveHeight); }

    void ClickOn(const IntrusivePtr<GUIScreen>& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        ASSERT_TRUE(component) << name;
        MoveTo(*component);
        ClickWithFrames(m_mouse, [this](WindowPoint) { Frame(); });
    }

    // Frames until no dialog is on the stack; false when one stays.
    bool RunUntilNoDialog()
    {
        // At 10 ms a frame this waits one second of game time at most, so a dialog that stays
        // gives false and not an endless loop.
        for (int frame = 0; frame < 100 && Dialog(); ++frame)
            Frame();
        return !Dialog();
    }

    void AnswerWithMouse(const char* button, int32_t id, int32_t answer)
    {
        IntrusivePtr<ApproveScreen> dialog = Dialog();
        ASSERT_TRUE(dialog);
        ASSERT_NO_FATAL_FAILURE(ClickOn(dialog, button));
        ExpectReceived(211, AnswerWire(id, answer));
        // The dialog lets go of its request with the answer, though it may still be closing, so
        // nothing can answer a second time.
        EXPECT_FALSE(dialog->GetRequest());
        dialog = nullptr;
        ASSERT_TRUE(RunUntilNoDialog());
    }

    std::vector<std::string> cutFiles;
    SceneGraph* graph { nullptr };

private:
    // Starts in the window's corner, away from the dialog at the centre.
    WindowPoint m_mouse { 2, 2 };
};

class ApproveWithoutLayout : public ApproveOnLobby {
protected:
    // Set in the constructor because SetUp, which reads the list, runs right after it.
    ApproveWithoutLayout() { cutFiles = { "-gui/approvescreen.xml" }; }
};

struct KindCase {
    RequestSpec request;
    std::string message;
    std::string caption;
};

// Nicks and clan names are escaped, so a nick with a colour code shows the code and does not
// change the colour. Alliance and peace name the clan, not the sender, and have no caption.
TEST_F(ApproveOnLobby, EachKindShowsItsMessageAndCaptionBesideTheLobby)
{
    const std::string clan = "#{clan8} " + EscapeMarkup("Grey #{Wolves}");
    const KindCase cases[] = {
        { { .id = 10, .kind = 0 }, "Ann wants to be your friend. Accept?", "#{friendplayer}" },
        { { .id = 11, .nick = "#{!0xFFFF0000}Eve", .kind = 0 },
            EscapeMarkup("#{!0xFFFF0000}Eve") + " wants to be your friend. Accept?", "#{friendplayer}" },
        { { .id = 12, .clan = kKnownClan, .kind = 1 }, "Ann invites you to the clan " + clan + ". Join it?",
            "#{clanplayer}" },
        { { .id = 13, .clan = 99, .kind = 1 }, "Ann invites you to the clan . Join it?", "#{clanplayer}" },
        { { .id = 14, .kind = 2 }, "Ann offers you a trade. Accept?", "#{btn_change}" },
        { { .id = 15, .clan = kKnownClan, .kind = 3 },
            "Ann hands you the leadership of the clan " + clan + ". Accept?", "#{clanleader}" },
        { { .id = 16, .kind = 4 }, "Ann wants to give you money. Accept?", "#{ec}" },
        { { .id = 17, .clan = kKnownClan, .kind = 5 }, "The clan " + clan + " offers your clan an alliance. Accept?",
            "" },
        { { .id = 18, .clan = kKnownClan, .kind = 6 }, "The clan " + clan + " offers your clan peace. Accept?", "" },
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.request.id);
        // Armed before the request arrives, so that a short sound still counts as playing when it
        // is checked.
        KeepPlayingOnceStarted(ApproveScreen::kInviteSound);
        ASSERT_NO_FATAL_FAILURE(Send(c.request));
        Frame();
        IntrusivePtr<ApproveScreen> dialog = Dialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(Caption(dialog.Get(), "messagetext"), c.message);
        EXPECT_EQ(Caption(dialog.Get(), "captiontext"), c.caption);
        EXPECT_TRUE(IsSoundPlaying(ApproveScreen::kInviteSound));
        // Silenced, so that the next kind has to start the sound itself.
        StopSound(ApproveScreen::kInviteSound);
        // At the bottom, the lobby still on top; the window is active, so it does not flash.
        const auto& screens = ScreenManager::Instance()->GetScreens();
        ASSERT_EQ(screens.size(), 2u);
        EXPECT_EQ(screens.front(), dialog);
        EXPECT_EQ(screens.back()->name, "LocationScreen");
        EXPECT_EQ(client->flashTime, 0);
        // No answers 1 at once, for money too.
        dialog = nullptr;
        // No on a money request answers directly; it is yes that leads to a second question.
        ASSERT_NO_FATAL_FAILURE(AnswerWithMouse("nobutton", c.request.id, 1));
    }
    ExpectNothingMoreSent();
}

TEST_F(ApproveOnLobby, YesAndCancelAnswerWithTheirTagsAndAnInactiveWindowFlashes)
{
    // The window has to be inactive when the dialog opens, as that is when the flashing starts; it
    // is made active again before the mouse is used.
    Application::Instance()->SetActive(false);
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 20 }));
    Frame();
    EXPECT_TRUE(Dialog());
    EXPECT_NE(client->flashTime, 0);
    Application::Instance()->SetActive(true);
    ASSERT_NO_FATAL_FAILURE(AnswerWithMouse("yesbutton", 20, 2));
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 21, .kind = 1 }));
    Frame();
    // Cancel gives the same answer as no.
    ASSERT_NO_FATAL_FAILURE(AnswerWithMouse("cancelbutton", 21, 1));
    EXPECT_EQ(PlayerRequestQueue::Instance()->GetCount(), 0u);
}

// Just the trade is held back by an open popup. It stays in the queue and is not declined, and it
// opens by itself, without a new message, when nothing is in its way.
TEST_F(ApproveOnLobby, ATradeWaitsUnderAPopupWhileOtherKindsOpenOverIt)
{
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    ScreenManager::Instance()->Push(popup, 0, true);
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 30, .kind = 2 }));
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_FALSE(Dialog());
    EXPECT_EQ(PlayerRequestQueue::Instance()->GetCount(), 1u);

    // A friendship opens over the popup, and the trade waits for it too.
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 31 }));
    Frame();
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(Dialog()->GetRequest()->requestId, 31);
    // Answered by a direct call and not with the mouse, since the popup is still open.
    Dialog()->OnAnswerClick(Dialog()->GetComponent("yesbutton"));
    ExpectReceived(211, AnswerWire(31, 2));
    ASSERT_TRUE(RunUntilNoDialog());
    // The friendship is gone but the popup is not, so five more frames must still not bring the
    // trade.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_FALSE(Dialog());

    popup->OnYesClick(nullptr, 0, 0);
    popup = nullptr;
    for (int frame = 0; frame < 100 && !Dialog(); ++frame)
        Frame();
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(Dialog()->GetRequest()->requestId, 30);
    ASSERT_NO_FATAL_FAILURE(AnswerWithMouse("yesbutton", 30, 2));
}

// One dialog at a time: the second request keeps its place in the queue and gets its own dialog,
// with its own nick, one frame after the first has gone.
TEST_F(ApproveOnLobby, ASecondRequestWaitsUntilTheFirstIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 40 }));
    Frame();
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 41, .nick = "Bob", .kind = 1 }));
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(Dialog()->GetRequest()->requestId, 40);
    ASSERT_NO_FATAL_FAILURE(AnswerWithMouse("nobutton", 40, 1));
    Frame();
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(Dialog()->GetRequest()->requestId, 41);
    EXPECT_EQ(Caption(Dialog().Get(), "messagetext"), "Bob invites you to the clan . Join it?");
}

TEST_F(ApproveOnLobby, AnIgnoredPlayersRequestIsDeclinedWithoutADialogWhileTheOptionIsOn)
{
    auto ignored = MakeCounted<PlayerTagSortedBlock>();
    ignored->Insert(MakeCounted<PlayerTag>("Bob"));
    client->playerLists[GameClient::kListIgnore] = ignored;
    // It takes both the list and this option. The sender gets the same 1 as for a no, and the
    // player neither sees nor hears anything.
    UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreRequest] = true;
    KeepPlayingOnceStarted(ApproveScreen::kInviteSound);
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 50, .nick = "Bob" }));
    Frame();
    ExpectReceived(211, AnswerWire(50, 1));
    EXPECT_FALSE(Dialog());
    EXPECT_FALSE(IsSoundPlaying(ApproveScreen::kInviteSound));
    EXPECT_EQ(PlayerRequestQueue::Instance()->GetCount(), 0u);

    // Bob is still on the list here; switching off the option is enough to bring the dialog and
    // its sound back.
    UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreRequest] = false;
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 51, .nick = "Bob" }));
    Frame();
    ASSERT_TRUE(Dialog());
    EXPECT_TRUE(IsSoundPlaying(ApproveScreen::kInviteSound));
}

// Yes on a money request sends nothing yet. It opens a question and disables all three buttons
// while the request stays with the dialog, and the answer to the question decides between 2 and 1.
TEST_F(ApproveOnLobby, MoneyAsksOnceMoreBeforeYesAnswers)
{
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 60, .nick = "Eve", .kind = 4 }));
    Frame();
    IntrusivePtr<ApproveScreen> dialog = Dialog();
    ASSERT_TRUE(dialog);
    ASSERT_NO_FATAL_FAILURE(ClickOn(dialog, "yesbutton"));
    ExpectNothingMoreSent();
    auto popup = IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()));
    ASSERT_TRUE(popup);
    EXPECT_EQ(Caption(popup.Get(), "messagetext"), "Do you really accept the money from Eve?");
    for (const char* button : { "yesbutton", "nobutton", "cancelbutton" })
        EXPECT_FALSE(dialog->GetComponent(button)->IsOwnEnabled()) << button;
    EXPECT_EQ(dialog->GetRequest()->requestId, 60);

    // The question lies over the dialog; its own button takes the click there.
    ASSERT_NO_FATAL_FAILURE(ClickOn(popup, "yesbutton"));
    popup = nullptr;
    dialog = nullptr;
    for (int frame = 0; frame < 100 && Dialog(); ++frame)
        Frame();
    ExpectReceived(211, AnswerWire(60, 2));
    EXPECT_FALSE(Dialog());

    // No to the question declines.
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 61, .nick = "Eve", .kind = 4 }));
    Frame();
    ASSERT_TRUE(Dialog());
    Dialog()->OnAnswerClick(Dialog()->GetComponent("yesbutton"));
    // The callback gets the request's id, not the dialog; the test calls it directly as the
    // question's no.
    ApproveScreen::OnBigMoneyDeclined(61);
    ExpectReceived(211, AnswerWire(61, 1));
    ExpectNothingMoreSent();
}

TEST_F(ApproveOnLobby, ExpiryAtTheLifetimesEdgeClicksCancel)
{
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 70 }));
    // Read before the first frame, from the request in the queue, so that the edge is counted from
    // its true creation time.
    const int64_t created = PlayerRequestQueue::Instance()->FindById(70)->created;
    Frame();
    ASSERT_TRUE(Dialog());
    // The queue sweeps out expired requests once a second; its sweeps fall 999 ms before the edge and 1 ms after,
    // and the dialog still answers its own request.
    const int64_t edge = created + kLifetimeMs;
    const int64_t beforeEdge = PlayerRequestQueue::kSweepIntervalMs - 1;
    // The argument is what is left from the current time to 999 ms before the edge. Counted from
    // the creation the three frames end at 29001, 30000 and 30001 ms: the request is still alive
    // at exactly 30000 and is declined one millisecond later.
    Frame(edge - beforeEdge - Application::Instance()->GetTimer()->GetTime());
    Frame(beforeEdge);
    ASSERT_EQ(Application::Instance()->GetTimer()->GetTime(), edge);
    ASSERT_TRUE(Dialog());
    EXPECT_TRUE(Dialog()->GetRequest());
    ExpectNothingMoreSent();
    Frame(1);
    ExpectReceived(211, AnswerWire(70, 1));
    ASSERT_TRUE(RunUntilNoDialog());
}

// The question outlives the request it belongs to. Its late answer carries id 80, and since the
// dialog then open holds 81, the answer must go nowhere.
TEST_F(ApproveOnLobby, ExpiryDuringTheMoneyQuestionDeclinesAndALateYesSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 80, .kind = 4 }));
    Frame();
    ASSERT_TRUE(Dialog());
    Dialog()->OnAnswerClick(Dialog()->GetComponent("yesbutton"));
    auto popup = IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()));
    ASSERT_TRUE(popup);
    // One frame of 10 ms has already passed, so this one ends 10 ms beyond the lifetime.
    Frame(kLifetimeMs);
    ExpectReceived(211, AnswerWire(80, 1));
    ASSERT_TRUE(RunUntilNoDialog());
    EXPECT_EQ(ScreenManager::Instance()->Top(), popup);

    // The next request's dialog opens under the question, which must not answer it.
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 81 }));
    Frame();
    ASSERT_TRUE(Dialog());
    // Tried twice, by a direct call with the old id and by the popup's own yes.
    ApproveScreen::OnBigMoneyAccepted(80);
    popup->OnYesClick(nullptr, 0, 0);
    for (int frame = 0; frame < 100 && ScreenManager::Instance()->Contains(popup.Get()); ++frame)
        Frame();
    ExpectNothingMoreSent();
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(Dialog()->GetRequest()->requestId, 81);
}

TEST_F(ApproveOnLobby, KindsOutsideTheTablesAreDeclinedWithoutADialog)
{
    // One value just above the known kinds and one just below. Each is declined at once and logged
    // as a warning that names the kind, so the sender is not left waiting.
    for (const int32_t kind : { 7, -1 }) {
        ASSERT_NO_FATAL_FAILURE(Send({ .id = 90, .kind = kind }));
        Frame();
        ExpectReceived(211, AnswerWire(90, 1));
        EXPECT_FALSE(Dialog()) << kind;
        EXPECT_TRUE(capture->ContainsAtLevel("unknown kind " + std::to_string(kind), LogLevelWarning.value)) << kind;
    }
    EXPECT_EQ(PlayerRequestQueue::Instance()->GetCount(), 0u);
}

TEST_F(ApproveOnLobby, TheModalAreaKeepsTheLobbysMouseOutAndGoesWithTheAnswer)
{
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 100 }));
    Frame();
    IntrusivePtr<ApproveScreen> dialog = Dialog();
    ASSERT_TRUE(dialog);
    auto location = IntrusivePtr<GUIScreen>(
        dynamic_cast<GUIScreen*>(ScreenManager::Instance()->FindByName("LocationScreen").Get()));
    ASSERT_TRUE(location);
    // 240 x 170 around the window's centre; the lobby's input keeps the last point outside it.
    const struct {
        Vector2 point;
        bool inside;
    } points[] = { { { 0, 0 }, true }, { { -119, -84 }, true }, { { 119, 84 }, true }, { { -122, 0 }, false },
        { { 0, 87 }, false } };
    for (const auto& p : points) {
        EXPECT_EQ(ApproveAreas::IsOutside(location.Get(), p.point), !p.inside) << p.point.x << "," << p.point.y;
        // The area shuts out the other screen, not the dialog that set it: for the dialog itself
        // each point counts as outside.
        EXPECT_TRUE(ApproveAreas::IsOutside(dialog.Get(), p.point));
    }
    MoveTo(*dialog->GetComponent("messagetext"));
    Frame();
    Frame();
    const int32_t x = dialog->GetInput().x;
    const int32_t y = dialog->GetInput().y;
    EXPECT_FALSE(location->GetInput().x == x && location->GetInput().y == y);

    dialog->OnAnswerClick(dialog->GetComponent("nobutton"));
    ExpectReceived(211, AnswerWire(100, 1));
    dialog = nullptr;
    ASSERT_TRUE(RunUntilNoDialog());
    Frame();
    // The mouse has not moved since the dialog had it. With the area gone the centre is free
    // again, and the next frame gives the lobby that same point.
    EXPECT_TRUE(ApproveAreas::IsOutside(location.Get(), Vector2(0, 0)));
    Frame();
    EXPECT_EQ(location->GetInput().x, x);
    EXPECT_EQ(location->GetInput().y, y);
}

// With its layout file removed the dialog cannot ask, so the request is declined for the player,
// without a sound, and leaves neither a screen, a queue entry nor a blocked area behind.
TEST_F(ApproveWithoutLayout, TheRequestIsDeclinedAndTheDialogCloses)
{
    KeepPlayingOnceStarted(ApproveScreen::kInviteSound);
    ASSERT_NO_FATAL_FAILURE(Send({ .id = 110 }));
    Frame();
    ExpectReceived(211, AnswerWire(110, 1));
    ASSERT_TRUE(RunUntilNoDialog());
    EXPECT_FALSE(IsSoundPlaying(ApproveScreen::kInviteSound));
    EXPECT_EQ(PlayerRequestQueue::Instance()->GetCount(), 0u);
    EXPECT_TRUE(ApproveAreas::IsOutside(nullptr, Vector2(0, 0)));
}

}
