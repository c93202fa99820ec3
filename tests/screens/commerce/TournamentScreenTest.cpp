/*
 * Runs the tournament screen against a scripted peer: a test describes a bracket, Open delivers it
 * as a message, and the client opens or refreshes the screen from it. Mouse, wheel and keys then
 * go through engine frames, and the result is read from the screen, its components and the chat
 * commands sent. The current tab, the stored tree position and the edited match are shared by all
 * instances of the screen and outlive them, so SetUp resets them and OpenTree relies on them.
 * Later tests cover the moderator's match panel and the button for the next round.
 */
#include "client/ChatSender.h"
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "client/FindScreen.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "screens/commerce/TournamentScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/MessageDelivery.h"
#include "support/TournamentWire.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The GUI has its origin in the window's centre, so Frame adds half of these sizes to turn a GUI
// point into a mouse position.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int64_t kLongAgoMs = 100000;
// Also the nick of competitor 4 of EightPlayerBracket, which is how the tests get an own row and
// an own match slot to check.
constexpr const char* kOwnNick = "Eve";

// Competitors without matches, by nick.
BracketSpec Players(const std::vector<std::string>& nicks)
{
    BracketSpec spec;
    for (const std::string& nick : nicks)
        spec.competitors.push_back({ nick, 0 });
    return spec;
}

// A bracket of that many rounds; the first round holds the given number of matches, each later round one match.
BracketSpec Grid(size_t rounds, size_t firstMatches)
{
    BracketSpec spec;
    for (size_t c = 0; c < 2 * firstMatches; ++c)
        spec.competitors.push_back({ "P" + std::to_string(c), 0 });
    for (size_t r = 0; r < rounds; ++r) {
        // A match is written as slot, first player, first result, second player, second result,
        // with players as indices into the competitors. Match j pairs 2j with 2j + 1, so Grid(5,
        // 9) has 18 competitors, nine matches in the first round and players 0 and 1 in each of
        // the four later ones.
        std::vector<BracketMatch>& round = spec.rounds.emplace_back();
        const size_t count = r == 0 ? firstMatches : 1;
        for (size_t j = 0; j < count; ++j)
            round.push_back({ 0, static_cast<int16_t>(2 * j), 0, static_cast<int16_t>(2 * j + 1), 0 });
    }
    return spec;
}

// The tournament screen over the lobby of a session connected to the scripted peer, in a window of 800 x 600.
class TournamentScreenTest : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        // LinkProjectData returns an error text, which is empty on success.
        ASSERT_EQ(LinkProjectData(), "");
        SceneGraph* graph = StartGuiScene(folder, kWidth, kHeight);
        ASSERT_TRUE(graph);
        hge = graph->GetEngine();
        // These values are not tied to one test's objects: a click block or a tab, tree position
        // or match left by an earlier test would change how this one starts.
        ClickBlockedUntil = 0;
        TournamentScreen::ResetSharedState();
        Connect();
        EnterLobby();
        client->ownPlayer->SetNick(kOwnNick);
        // The screen below the tournament screen, which makes the stack two screens high once a
        // tournament is open.
        ScreenManager::Instance()->Push(MakeCounted<LocationScreen>(), 0, true);
        Advance(kLongAgoMs);
    }

    void TearDown() override
    {
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
    }

    // Does not create the screen itself: it delivers message 207 and then looks for a screen. The
    // result is null if none is open, and the same instance as before if the message refreshed an
    // open one.
    IntrusivePtr<TournamentScreen> Open(const BracketSpec& spec)
    {
        EXPECT_TRUE(DeliverFrame(peer, *client, Message(207, BracketWire(spec))));
        return FindScreen<TournamentScreen>(kTournamentScreen);
    }

    // A fresh screen that opens on the tree tab, its first tree built from the stored position when one is given.
    IntrusivePtr<TournamentScreen> OpenTree(const BracketSpec& spec, std::optional<IntPoint> stored = std::nullopt)
    {
        ScreenManager::Instance()->RemoveAll();
        // The tab is shared and survives the screen. A first screen is opened just to switch the
        // tab and is then removed, so that the one returned builds its tree while opening.
        if (TournamentScreen::GetCurrentTab() != TournamentScreen::kTabTree) {
            if (IntrusivePtr<TournamentScreen> first = Open(spec))
                first->SelectTab(TournamentScreen::kTabTree);
            ScreenManager::Instance()->RemoveAll();
        }
        // Set after that first screen is gone, because a screen with a tree writes its own
        // position back into the stored one.
        if (stored)
            TournamentScreen::SetStoredTreePosition(*stored);
        return Open(spec);
    }

    std::vector<std::string> ListedNicks(const TournamentScreen& screen) const
    {
        std::vector<std::string> nicks;
        for (const IntrusivePtr<CompetitorItem>& item : screen.GetCompetitors())
            nicks.push_back(item->GetNick());
        return nicks;
    }

    // One frame of the screens with the mouse at a GUI point (the window's centre is (0, 0)); the session's own
    // task does not run, so the silent peer does not time it out.
    void Frame(float x, float y)
    {
        Advance(10);
        hge->Input_SetMousePos(x + kWidth / 2.0f, y + kHeight / 2.0f);
        // The loop runs over a copy of the screen list, since executing a screen can remove it
        // from the manager.
        RunOneFrame(hge, [] {
            for (const IntrusivePtr<Screen>& screen : std::vector(ScreenManager::Instance()->GetScreens()))
                screen->Execute();
        });
    }

    // Three frames: the mouse arrives, the button goes down, the button comes up. Each state gets
    // a frame of its own, as input changed twice between two frames would not be seen.
    void Click(float x, float y)
    {
        Frame(x, y);
        engine_events::PressButton(1);
        Frame(x, y);
        engine_events::ReleaseButton(1);
        Frame(x, y);
    }

    // The clock moves 10 ms per frame, so the second press comes 30 ms after the first.
    void DoubleClick(float x, float y)
    {
        Click(x, y);
        Click(x, y);
    }

    void ExpectWhois(const std::string& nick) { ExpectChatCommand("/whois " + nick); }

    void ClickComponent(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        // The component's world position serves as the click point, so it must lie on the part
        // that reacts.
        const Vector3 at = component->GetWorldPosition();
        Click(at.x, at.y);
    }

    // Double-clicks the left edge of a match frame, where a moderator opens the match panel.
    void DoubleClickPanelEdge(TournamentScreen& screen, int32_t round, int32_t match)
    {
        IntrusivePtr<GUIComponent> frame = screen.FindMatchFrame(round, match);
        ASSERT_TRUE(frame);
        const Vector3 at = frame->GetWorldPosition();
        // A frame is 230 wide around its position, so its left edge lies at -115 and this point 15
        // pixels inside it.
        DoubleClick(at.x - 100, at.y);
    }

    // Side is 1 or 2 and result 1 to 4, so side 1 with result 4 looks for "m1state4". Gives null
    // if the holder or its switch is missing.
    IntrusivePtr<GUIComponent> ResultSwitch(TournamentScreen& screen, int32_t side, int32_t result)
    {
        IntrusivePtr<GUIComponent> holder
            = screen.GetComponent("m" + std::to_string(side) + "state" + std::to_string(result));
        return holder ? holder->FindChild("switch", false) : nullptr;
    }

    HGE* hge { nullptr };
};

TEST_F(TournamentScreenTest, OpenFlagOpensTheScreenOverTheLobbyOnceAndRefreshesItInPlace)
{
    BracketSpec spec = Players({ "Amy" });
    // With the open flag at 0 the bracket is delivered but no screen appears.
    spec.open = 0;
    EXPECT_FALSE(Open(spec));
    spec.open = 1;
    IntrusivePtr<TournamentScreen> screen = Open(spec);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(ScreenManager::Instance()->Top(), screen);
    EXPECT_EQ(screen->GetList()->GetRows(), 26);
    EXPECT_EQ(screen->GetList()->GetCellWidth(), 740.0f);
    // The view is 755 by 410; the 410 is the window's 600 less 190, the relation the scroll bar
    // test relies on.
    EXPECT_EQ(screen->GetViewTopLeft(), Vector2(-390, -175));
    EXPECT_EQ(screen->GetViewBottomRight(), Vector2(365, 235));

    spec.competitors.push_back({ "Bob", 0 });
    spec.open = 0;
    Open(spec);
    // Bob was delivered with flag 0, so the open screen still lists Amy alone until the message
    // with flag 1 arrives.
    EXPECT_EQ(screen->GetCompetitors().size(), 1u) << "flag 0 leaves the open screen";
    spec.open = 1;
    EXPECT_EQ(Open(spec), screen);
    EXPECT_EQ(screen->GetCompetitors().size(), 2u);
    EXPECT_EQ(screen->GetList()->GetItemCount(), 2);
    // The lobby's location screen and one tournament screen: the repeated message did not push a
    // second one.
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), 2u);
}

TEST_F(TournamentScreenTest, ListOrderAndRowTexts)
{
    const std::string waitFirst = FormatText(Text("tournament.waitnewround"), { 1 });
    BracketSpec finished = EightPlayerBracket();
    // Eve (4) beats Hal (7) in round 2 and Ash (0) beats Eve in the final. That leaves Dace and
    // Hal out in round 2 and Bree, Cole, Finn and Gus out in round 1.
    finished.flags = 0x0007;
    finished.rounds[1][1] = { 4, 4, 4, 7, 1 };
    finished.rounds[2][0] = { 3, 0, 4, 4, 2 };
    finished.firstPlace = 0;
    finished.secondPlace = 4;
    // Higher values come first among players out in the same round: Hal with 9 before Dace with 5,
    // then Cole and Gus with 7, Finn with 3 and Bree with 1. Players out in a later round stand
    // above them whatever their values.
    for (auto [index, value] : std::vector<std::pair<size_t, int16_t>> { { 1, 1 }, { 2, 7 }, { 3, 5 }, { 5, 3 },
             { 6, 7 }, { 7, 9 } })
        finished.competitors[index].value = value;
    BracketSpec playing = EightPlayerBracket();
    // Without the final, round 2 is the last one. In its matches -1 stands for an empty side, so
    // Bree (1) and Cole (2) have no opponent and wait for round 3; Cole comes first because slot 1
    // is before slot 2.
    playing.rounds.pop_back();
    // Second round: pairs without a slot, a pair at slot 5, two players alone at slots 2 and 1.
    playing.rounds[1] = { { 0, 0, 0, 3, 0 }, { 5, 4, 0, 7, 0 }, { 2, 1, 0, -1, 0 }, { 0, 6, 0, 5, 0 },
        { 1, 2, 0, -1, 0 } };
    const std::string eliminated1 = FormatText(Text("tournament.eliminatedround"), { 1 });
    const std::string eliminated2 = FormatText(Text("tournament.eliminatedround"), { 2 });
    // Round 2 (index 1) starts a day after the start; slot s lies (2s - 1) tenths of a day later.
    const auto battle = [&](const std::string& nick, int32_t slot) {
        std::string text = FormatText(Text("tournament.waitbattle"), { nick });
        const int64_t day = 24 * Tournament::kHourUnits;
        // Slot 0 is a match without a time, whose row names just the opponent. Slot 5 adds a day
        // and nine tenths of a day to the start.
        if (slot != 0)
            text += "#{^450}" + FormatFileTime(client->ToLocalTime(BracketSpec().startTime) + day
                        + day / 10 * (2 * slot - 1), false, false);
        return text;
    };
    const std::string waitThird = FormatText(Text("tournament.waitnewround"), { 3 });
    struct Row {
        std::string nick;
        std::string state;
    };
    const struct {
        const char* name;
        BracketSpec spec;
        std::vector<Row> rows;
    } cases[] = {
        { "no rounds: by nick in any case", Players({ "carl", "Amy", "bob", "Eve" }),
            { { "Amy", waitFirst }, { "bob", waitFirst }, { "carl", waitFirst }, { "Eve", waitFirst } } },
        { "finished: places, then out by round and value", finished,
            { { "Ash", Text("tournament.place1") }, { "Eve", Text("tournament.place2") }, { "Hal", eliminated2 },
                { "Dace", eliminated2 }, { "Cole", eliminated1 }, { "Gus", eliminated1 }, { "Finn", eliminated1 },
                { "Bree", eliminated1 } } },
        { "playing: with opponent first, slots in order, then waiting", playing,
            { { "Eve", battle("Hal", 5) }, { "Hal", battle("Eve", 5) }, { "Ash", battle("Dace", 0) },
                { "Dace", battle("Ash", 0) }, { "Finn", battle("Gus", 0) }, { "Gus", battle("Finn", 0) },
                { "Cole", waitThird }, { "Bree", waitThird } } },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<TournamentScreen> screen = Open(c.spec);
        ASSERT_TRUE(screen) << c.name;
        ASSERT_EQ(screen->GetCompetitors().size(), c.rows.size()) << c.name;
        ASSERT_EQ(screen->GetList()->GetItemCount(), static_cast<int32_t>(c.rows.size())) << c.name;
        // Row numbers appear when bit 0x0004 is set, which the finished bracket has with its flags
        // 0x0007.
        const bool numbered = (c.spec.flags & 0x0004) != 0;
        int32_t number = 1;
        // The competitors and the list's items are walked side by side, which shows that both have
        // the same order.
        auto item = screen->GetCompetitors().begin();
        for (const Row& row : c.rows) {
            const CompetitorItem& shown = **item++;
            EXPECT_EQ(shown.GetNick(), row.nick) << c.name << " row " << number;
            EXPECT_EQ(screen->GetCompetitorStateText(shown), row.state) << c.name << " " << row.nick;
            const std::string text = screen->FormatCompetitorRow(shown, number);
            const std::string own = shown.GetNick() == kOwnNick ? "#{!0xFFFFFF00}" : "";
            const std::string start = numbered ? std::to_string(number) + ".#{^30}" + own : own;
            // Searching backwards from position 0 can match at the very start alone, so this is a
            // starts-with check. The check of the end compares the last match with the place where
            // the state text must begin.
            EXPECT_EQ(text.rfind(start, 0), 0u) << c.name << " " << text;
            EXPECT_NE(text.find(row.nick), std::string::npos) << c.name << " " << text;
            const std::string end = "#{^210}" + row.state;
            EXPECT_EQ(text.rfind(end), text.size() - end.size()) << c.name << " " << text;
            // The item carries the competitor's index in the bracket, which differs from the row
            // number once the list is sorted; it is the way back from a row to its competitor.
            EXPECT_EQ(screen->GetList()->GetItem(number - 1)->valueLow, shown.index) << c.name;
            ++number;
        }
    }
}

TEST_F(TournamentScreenTest, SearchFindsTheFirstNickStartingWithTheTextAndFindNextWalksItsRounds)
{
    IntrusivePtr<TournamentScreen> screen = Open(EightPlayerBracket());
    ASSERT_TRUE(screen);
    IntrusivePtr<GUIEditBox> box = screen->GetObject<GUIEditBox>("searcheditbox");
    ASSERT_TRUE(box);
    // Mixed case shows that the comparison ignores it: "dA" finds Dace, competitor 3. The row
    // holding Dace depends on the sorting, so it is read from the selection and checked through
    // its item.
    box->SetText("dA");
    EXPECT_EQ(screen->GetSearchedCompetitor(), 3);
    const int32_t daceRow = screen->GetList()->GetSelected();
    ASSERT_TRUE(screen->GetList()->IsValidIndex(daceRow));
    EXPECT_EQ(screen->GetList()->GetItem(daceRow)->valueLow, 3);

    // A miss resets the searched competitor to -1 and the highlight, but leaves the list's
    // selection where it was.
    box->SetText("zz");
    EXPECT_EQ(screen->GetSearchedCompetitor(), -1);
    EXPECT_EQ(screen->GetList()->GetSelected(), daceRow) << "a miss keeps the selection";
    EXPECT_EQ(screen->GetHighlightedRound(), -1) << "no highlight";

    screen->SelectTab(TournamentScreen::kTabTree);
    ASSERT_TRUE(screen->GetMarker());
    EXPECT_FALSE(screen->GetMarker()->IsOwnVisible());
    screen->Search("ash");
    // Ash plays match 0 in each of the three rounds, so the walk visits rounds 0, 1 and 2 and then
    // starts over at 0.
    const std::pair<int32_t, int32_t> walk[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, 0 }, { 1, 0 } };
    for (size_t step = 0; step < std::size(walk); ++step) {
        // Step 0 checks the match that the search itself highlights; FindNextMatch moves on from
        // there.
        if (step > 0)
            screen->FindNextMatch();
        EXPECT_EQ(screen->GetHighlightedRound(), walk[step].first) << step;
        EXPECT_EQ(screen->GetHighlightedMatch(), walk[step].second) << step;
        IntrusivePtr<GUIComponent> frame = screen->FindMatchFrame(walk[step].first, walk[step].second);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(screen->GetMarker()->IsOwnVisible());
        // The marker lies at the frame's place, one unit further along z.
        EXPECT_EQ(screen->GetMarker()->GetPosition(), frame->GetPosition() + Vector3(0, 0, 1)) << step;
    }
    screen->Search("x");
    EXPECT_FALSE(screen->GetMarker()->IsOwnVisible());
    EXPECT_EQ(screen->GetHighlightedRound(), -1);
    screen->HighlightMatch(7, 0);
    EXPECT_FALSE(screen->GetMarker()->IsOwnVisible()) << "a frame that is not there only hides the marker";
}

TEST_F(TournamentScreenTest, TreeHasAHeaderPerRoundAFramePerMatchAndThePlacesBelowTheLastRound)
{
    BracketSpec spec = EightPlayerBracket();
    spec.flags = 0x0007;
    spec.rounds[2][0] = { 3, 0, 4, 4, 2 };
    // Sets a first place but no second, so the tree must show a single place frame.
    spec.firstPlace = 0;
    // Gus (6) gets result 1 and Hal (7) none, which makes the frame show the red cancel sign,
    // while the matches holding a 4 show the green one.
    spec.rounds[0][3] = { 3, 6, 1, 7, 0 };
    IntrusivePtr<TournamentScreen> screen = OpenTree(spec);
    ASSERT_TRUE(screen);
    const GUIComponent::List& headers = screen->GetHeaderRoot()->GetChildren();
    ASSERT_EQ(headers.size(), 3u);
    for (size_t r = 0; r < headers.size(); ++r) {
        EXPECT_EQ(headers[r]->GetPosition(), Vector3(240.0f * static_cast<float>(r), 0, -1));
        IntrusivePtr<GUIComponent> title = headers[r]->FindChild("titlelabel", false);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->GetCaption(), "Round " + std::to_string(r + 1));
    }
    const struct {
        int32_t round;
        int32_t match;
        const char* result;
    } frames[] = {
        { 0, 0, "#{!0xFF00FF00}#{btn_ok}" },
        { 0, 2, "#{!0xFF00FF00}#{btn_ok}" },
        { 0, 3, "#{!0xFFFF0000}#{btn_cancel}" },
        { 1, 1, "#{!0xFFFFFF00}#{btn_info}" },
        { 2, 0, "#{!0xFF00FF00}#{btn_ok}" },
    };
    for (const auto& f : frames) {
        IntrusivePtr<GUIComponent> frame = screen->FindMatchFrame(f.round, f.match);
        ASSERT_TRUE(frame) << f.round << " " << f.match;
        // The tag packs both numbers, so match 1 of round 1 has 10001.
        EXPECT_EQ(frame->GetTag(), 10000 * f.round + f.match);
        // Columns are 240 apart and rows 68. With frames of 230 by 46 this leaves gaps of 10 and
        // 22 pixels.
        const Vector3 position(240.0f * static_cast<float>(f.round), 68.0f * static_cast<float>(f.match), -1);
        EXPECT_EQ(frame->GetPosition(), position);
        EXPECT_EQ(frame->GetWidth(), 230);
        EXPECT_EQ(frame->GetHeight(), 46);
        IntrusivePtr<GUIComponent> result = frame->FindChild("resultlabel", false);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetCaption(), f.result) << f.round << " " << f.match;
    }
    IntrusivePtr<GUIComponent> open = screen->FindMatchFrame(1, 1);
    // A match without results hints at its battle time, a played one at the result of each player.
    EXPECT_NE(open->GetHint().find(Text("tournament.battletime")), std::string::npos) << open->GetHint();
    IntrusivePtr<GUIComponent> played = screen->FindMatchFrame(0, 2);
    EXPECT_EQ(played->GetHint(), "Eve: #{^100}" + Text("tournament.matchresult4") + "\nFinn: #{^100}"
            + Text("tournament.matchresult3"));
    IntrusivePtr<GUIComponent> ownSlot = played->FindChild("slot1", false);
    ASSERT_TRUE(ownSlot);
    EXPECT_EQ(ownSlot->GetCaptionStyle().color, 0xFFFFFF00);
    EXPECT_NE(ownSlot->GetCaption().find("#{^160}#{friendunit}"), std::string::npos);
    EXPECT_NE(played->FindChild("slot2", false)->GetCaption().find("#{^160}#{lost16}"), std::string::npos);

    std::vector<IntrusivePtr<GUIComponent>> places;
    // Place frames share the tree root with the match frames, so they are picked out by name.
    for (const IntrusivePtr<GUIComponent>& child : screen->GetTreeRoot()->GetChildren()) {
        if (child->name == "placeframe")
            places.push_back(child);
    }
    ASSERT_EQ(places.size(), 1u) << "no second place: the first alone, right below the final";
    // The final is match 0 of round 2, at x = 2 * 240 and y = 0; the place takes the next row, 68
    // below.
    EXPECT_EQ(places[0]->GetPosition(), Vector3(480, 68, -1));
    EXPECT_EQ(places[0]->FindChild("titlelabel", false)->GetCaption(), Text("tournament.place1"));
    EXPECT_EQ(screen->FindMatchFrame(2, 1), nullptr);

    // Leaving the tree tab empties both roots, so match frames must be looked up anew after a tab
    // change.
    screen->SelectTab(TournamentScreen::kTabList);
    EXPECT_TRUE(screen->GetTreeRoot()->GetChildren().empty());
    EXPECT_TRUE(screen->GetHeaderRoot()->GetChildren().empty());
}

TEST_F(TournamentScreenTest, TheClampKeepsTheTreeAtTheViewsEdges)
{
    enum Edge { kLeft, kRight, kTop, kBottom };
    const struct {
        const char* name;
        IntPoint stored;
        size_t rounds;
        size_t matches;
        Edge horizontal;
        Edge vertical;
    } cases[] = {
        { "first build, wider and taller", { -100000, 100000 }, 5, 9, kRight, kTop },
        { "first build, narrower and lower", { -100000, 100000 }, 2, 2, kLeft, kBottom },
        { "none stored, wider and lower", { 0, 0 }, 5, 2, kRight, kTop },
        { "none stored, narrower and taller", { 0, 5 }, 2, 9, kLeft, kTop },
    };
    for (const auto& c : cases) {
        // The frames of five rounds span 4 * 240 + 230 = 1190 pixels against a view 755 wide,
        // those of two rounds 470. Nine matches span 8 * 68 + 46 = 590 against a height of 410,
        // two matches 114.
        IntrusivePtr<TournamentScreen> screen = OpenTree(Grid(c.rounds, c.matches), c.stored);
        ASSERT_TRUE(screen) << c.name;
        const Vector3 p = screen->GetTreeRoot()->GetPosition();
        const Vector2& min = screen->GetContentMin();
        const Vector2& max = screen->GetContentMax();
        const Vector2& t = screen->GetViewTopLeft();
        const Vector2& b = screen->GetViewBottomRight();
        // Content bounds are relative to the tree root, so the root's position is added before
        // comparing with the view. A wider tree ends at the right edge, where the last round is; a
        // narrower one starts at the left.
        EXPECT_FLOAT_EQ(c.horizontal == kLeft ? min.x + p.x : max.x + p.x, c.horizontal == kLeft ? t.x : b.x)
            << c.name;
        EXPECT_FLOAT_EQ(c.vertical == kTop ? min.y + p.y : max.y + p.y, c.vertical == kTop ? t.y : b.y) << c.name;
        // The headers follow the tree sideways, so each stays above its round.
        EXPECT_EQ(screen->GetHeaderRoot()->GetPosition().x, p.x) << c.name;
        EXPECT_EQ(TournamentScreen::GetStoredTreePosition(),
            IntPoint(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)))
            << c.name;

        // Moved far off either way, no gap opens inside the view and a fitting tree stays inside it.
        for (const float far : { 5000.0f, -5000.0f }) {
            // x and y move in opposite directions, so the two passes together push the tree past
            // all four edges.
            screen->GetTreeRoot()->SetPosition(p.x + far, p.y - far, p.z);
            screen->ClampTreePosition(true);
            const Vector3 q = screen->GetTreeRoot()->GetPosition();
            // One row per axis: content start, content end, view start, view end.
            const float axes[2][4] = { { min.x + q.x, max.x + q.x, t.x, b.x }, { min.y + q.y, max.y + q.y, t.y, b.y } };
            for (const auto& axis : axes) {
                const bool larger = axis[1] - axis[0] > axis[3] - axis[2];
                // Content larger than the view must begin at or before the view's start and end at
                // or after its end, so no gap opens. Content that fits may touch an edge but not
                // pass it; there the comparison holds just when both values are equal.
                EXPECT_EQ(axis[0] <= axis[2], larger || axis[0] == axis[2]) << c.name << " " << far;
                EXPECT_EQ(axis[1] >= axis[3], larger || axis[1] == axis[3]) << c.name << " " << far;
            }
        }
    }
}

TEST_F(TournamentScreenTest, TheScrollBarShowsWhenTheTreeIsMoreThanFivePixelsTallerThanTheView)
{
    IntrusivePtr<TournamentScreen> screen = OpenTree(Grid(1, 6));
    ASSERT_TRUE(screen);
    // The content's height is measured first, so that the window can then be sized to be short by
    // exactly the wanted number of pixels.
    const float content = screen->GetContentMax().y - screen->GetContentMin().y;
    const float height = ScreenHeight;
    for (const float over : { 5.0f, 6.0f }) {
        // The view is the window's height less 190 pixels.
        ScreenHeight = content - over + 190.0f;
        // Reopened because the screen must be built with the changed window height.
        screen = OpenTree(Grid(1, 6));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->GetScrollBar());
        EXPECT_EQ(screen->GetScrollBar()->IsVisible(), over == 6.0f) << over;
        // The range is set even while the bar is hidden: at 5 pixels over, the maximum is 5 and
        // the bar does not show.
        EXPECT_EQ(screen->GetScrollBar()->GetMaxValue(), static_cast<int32_t>(over)) << over;
    }
    // ScreenHeight is global, so it is put back for the tests that follow.
    ScreenHeight = height;
}

TEST_F(TournamentScreenTest, DoubleClicksAskTheServerAboutTheCompetitor)
{
    IntrusivePtr<TournamentScreen> screen = Open(EightPlayerBracket());
    ASSERT_TRUE(screen);
    Frame(0, 0);
    IntrusivePtr<GUIComponent> firstRow = screen->GetList()->GetCells().front();
    const Vector3 row = firstRow->GetWorldPosition();
    DoubleClick(row.x, row.y);
    // The first row belongs to the first competitor of the sorted set, whoever that is.
    const std::string firstNick = (*screen->GetCompetitors().begin())->GetNick();
    ExpectWhois(firstNick);

    IntrusivePtr<GUIComponent> tab = screen->GetComponent("tab2");
    ASSERT_TRUE(tab);
    const Vector3 at = tab->GetWorldPosition();
    Click(at.x, at.y);
    ASSERT_EQ(TournamentScreen::GetCurrentTab(), TournamentScreen::kTabTree);
    IntrusivePtr<GUIComponent> frame = screen->FindMatchFrame(0, 1);
    ASSERT_TRUE(frame);
    const Vector3 p = frame->GetWorldPosition();
    // The frame's position is its centre: 12 pixels above lies the first player's slot and 12
    // below the second's.
    DoubleClick(p.x, p.y - 12);
    ExpectWhois("Cole");
    DoubleClick(p.x, p.y + 12);
    ExpectWhois("Dace");
    // The left edge of a frame of the last round belongs to the match panel.
    IntrusivePtr<GUIComponent> final = screen->FindMatchFrame(2, 0);
    const Vector3 f = final->GetWorldPosition();
    // The same offset as in DoubleClickPanelEdge: no question about a player goes out here, and no
    // match is taken either, as the final lacks an opponent.
    DoubleClick(f.x - 100, f.y);
    ExpectNothingMoreSent();
    EXPECT_EQ(TournamentScreen::GetPanelMatch(), -1) << "the final has one side only";
}

TEST_F(TournamentScreenTest, ANickWithABlankIsNotAskedAbout)
{
    BracketSpec spec = Players({ "Two words", "Sol" });
    spec.rounds = { { { 0, 0, 0, 1, 0 } } };
    IntrusivePtr<TournamentScreen> screen = OpenTree(spec);
    ASSERT_TRUE(screen);
    Frame(0, 0);
    const Vector3 p = screen->FindMatchFrame(0, 0)->GetWorldPosition();
    // Both slots are double-clicked, and the checks below allow one question in total, the one
    // about Sol.
    DoubleClick(p.x, p.y - 12);
    DoubleClick(p.x, p.y + 12);
    ExpectWhois("Sol");
    ExpectNothingMoreSent();
}

TEST_F(TournamentScreenTest, CtrlTabSwitchesBetweenTheShownTabsAndOkCloses)
{
    BracketSpec spec = EightPlayerBracket();
    // Bit 0x0002 is missing, which hides the tree tab; 0x0003 further down shows it again.
    spec.flags = 0x0001;
    IntrusivePtr<TournamentScreen> screen = Open(spec);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->GetComponent("tab2")->IsOwnVisible());
    // The modifiers go down a frame before Tab and come up a frame after it, so the Tab press is
    // seen while they are held. With Shift the direction is reversed.
    const auto ctrlTab = [this](bool shift) {
        engine_events::PressKey(engine_events::Key::LeftCtrl);
        if (shift)
            engine_events::PressKey(engine_events::Key::LeftShift);
        Frame(0, 0);
        engine_events::PressKey(engine_events::Key::Tab);
        Frame(0, 0);
        engine_events::ReleaseKey(engine_events::Key::Tab);
        if (shift)
            engine_events::ReleaseKey(engine_events::Key::LeftShift);
        engine_events::ReleaseKey(engine_events::Key::LeftCtrl);
        Frame(0, 0);
    };
    ctrlTab(false);
    EXPECT_EQ(TournamentScreen::GetCurrentTab(), TournamentScreen::kTabList) << "the tree tab is hidden";

    spec.flags = 0x0003;
    ASSERT_EQ(Open(spec), screen);
    ctrlTab(false);
    EXPECT_EQ(TournamentScreen::GetCurrentTab(), TournamentScreen::kTabTree);
    EXPECT_FALSE(screen->GetTreeRoot()->GetChildren().empty());
    ctrlTab(true);
    EXPECT_EQ(TournamentScreen::GetCurrentTab(), TournamentScreen::kTabList);

    spec.flags = 0x0001;
    // The tree tab is chosen while it is still shown; the changed flags reach the screen with the
    // Open below, which must then move it back to the list.
    screen->SelectTab(TournamentScreen::kTabTree);
    Open(spec);
    EXPECT_EQ(TournamentScreen::GetCurrentTab(), TournamentScreen::kTabList) << "a hidden tree tab falls back";

    const Vector3 ok = screen->GetComponent("okbutton")->GetWorldPosition();
    Click(ok.x, ok.y);
    // Closing takes some frames, so up to 100 are run and the loop ends once the screen is gone.
    for (int frame = 0; frame < 100 && FindScreen<TournamentScreen>(kTournamentScreen); ++frame)
        Frame(0, 0);
    EXPECT_FALSE(FindScreen<TournamentScreen>(kTournamentScreen));
}

TEST_F(TournamentScreenTest, TheWheelAndDraggingMoveTheTreeInsideTheView)
{
    // Twelve matches span 11 * 68 + 46 = 794 pixels against a view of 410, which leaves room to
    // scroll.
    IntrusivePtr<TournamentScreen> screen = OpenTree(Grid(5, 12));
    ASSERT_TRUE(screen);
    Frame(0, 0);
    const Vector3 start = screen->GetTreeRoot()->GetPosition();
    hge->Input_SetMousePos(kWidth / 2.0f, kHeight / 2.0f);
    engine_events::TurnWheel(-1);
    Frame(0, 0);
    EXPECT_FLOAT_EQ(screen->GetTreeRoot()->GetPosition().y, start.y - 68) << "a notch is a match's height";
    EXPECT_EQ(screen->GetScrollBar()->GetValue(), 68);

    engine_events::PressButton(1);
    // This frame starts the drag at (0, 0), the point from which the following moves are measured.
    Frame(0, 0);
    EXPECT_TRUE(screen->IsDragging());
    Frame(30, 20);
    EXPECT_FLOAT_EQ(screen->GetTreeRoot()->GetPosition().x, start.x + 30);
    // The notch moved the tree 68 up and the drag brings it 20 down again: -68 + 20 = -48.
    EXPECT_FLOAT_EQ(screen->GetTreeRoot()->GetPosition().y, start.y - 48);
    Frame(350, 250);
    // A drag of 250 down would put the tree at start.y + 182, but the clamp holds it at the top
    // position.
    EXPECT_FLOAT_EQ(screen->GetTreeRoot()->GetPosition().y, start.y) << "no gap above the top";
    EXPECT_LE(screen->GetTreeRoot()->GetPosition().x + screen->GetContentMin().x, screen->GetViewTopLeft().x);
    engine_events::ReleaseButton(1);
    Frame(350, 250);
    EXPECT_FALSE(screen->IsDragging());
}

TEST_F(TournamentScreenTest, ModeratorsSeeTheNextRoundButtonAndTheCloseButtonsCloseTheirMatchPanelFirst)
{
    BracketSpec decided = EightPlayerBracket();
    // With the final removed and Eve's win over Hal entered, both matches of the last round have
    // results, which enables the button. In the full bracket the final still lacks a side.
    decided.rounds.pop_back();
    decided.rounds[1][1] = { 4, 4, 4, 7, 1 };
    const struct {
        const char* name;
        uint16_t playerFlags;
        BracketSpec spec;
        bool shown;
        bool enabled;
    } cases[] = {
        { "a player", 0x0000, decided, false, true },
        { "a moderator, a match open", 0x0080, EightPlayerBracket(), true, false },
        { "a moderator, the last round decided", 0x0080, decided, true, true },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // Bit 0x0080 makes the own player a moderator. It is set before the bracket arrives, so
        // the screen finds it when it opens.
        client->ownPlayer->flags = c.playerFlags;
        IntrusivePtr<TournamentScreen> screen = Open(c.spec);
        ASSERT_TRUE(screen) << c.name;
        IntrusivePtr<GUIComponent> next = screen->GetComponent("nextbutton");
        ASSERT_TRUE(next);
        EXPECT_EQ(next->IsOwnVisible(), c.shown) << c.name;
        EXPECT_EQ(next->IsOwnEnabled(), c.enabled) << c.name;
    }

    // Goes on with the screen of the last case, in which the own player is a moderator.
    IntrusivePtr<TournamentScreen> screen = FindScreen<TournamentScreen>(kTournamentScreen);
    screen->ShowMatchPanel(0);
    IntrusivePtr<GUIComponent> panel = screen->GetComponent("matchpanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsOwnVisible());
    EXPECT_EQ(TournamentScreen::GetPanelMatch(), 0);
    Frame(0, 0);
    const Vector3 cancel = screen->GetComponent("cancelbutton")->GetWorldPosition();
    // The first click closes the panel and leaves the screen; the second, at the same point,
    // closes the screen itself.
    Click(cancel.x, cancel.y);
    EXPECT_FALSE(panel->IsOwnVisible());
    EXPECT_EQ(FindScreen<TournamentScreen>(kTournamentScreen), screen);
    Click(cancel.x, cancel.y);
    for (int frame = 0; frame < 100 && FindScreen<TournamentScreen>(kTournamentScreen); ++frame)
        Frame(0, 0);
    EXPECT_FALSE(FindScreen<TournamentScreen>(kTournamentScreen));
}

TEST_F(TournamentScreenTest, AnOpenMatchPanelHoldsTheTreeAndClosesAfterTheTournamentEnded)
{
    client->ownPlayer->flags = 0x0080;
    IntrusivePtr<TournamentScreen> screen = OpenTree(Grid(5, 12));
    ASSERT_TRUE(screen);
    screen->ShowMatchPanel(0);
    IntrusivePtr<GUIComponent> panel = screen->GetComponent("matchpanel");
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->IsOwnVisible());
    Frame(0, 0);
    const Vector3 start = screen->GetTreeRoot()->GetPosition();
    // Both inputs move the tree in the wheel and drag test; with the panel open the tree's
    // position must stay exactly the same.
    engine_events::TurnWheel(-1);
    Frame(0, 0);
    engine_events::PressButton(1);
    Frame(0, 0);
    Frame(30, 20);
    engine_events::ReleaseButton(1);
    Frame(30, 20);
    EXPECT_FALSE(screen->IsDragging());
    EXPECT_EQ(screen->GetTreeRoot()->GetPosition(), start);

    // The flag is set on the client's tournament while the panel is open, without a new message. A
    // finished tournament does not let a panel open, but it must still let an open one close and
    // give the tree back.
    client->tournament->settings.flags |= Tournament::kFlagFinished;
    const Vector3 cancel = screen->GetComponent("cancelbutton")->GetWorldPosition();
    Click(cancel.x, cancel.y);
    EXPECT_FALSE(panel->IsOwnVisible());
    EXPECT_TRUE(screen->GetTreeRoot()->IsOwnEnabled());
}


// The last round of EightPlayerBracket without its final: Ash beat Dace, Eve and Hal still play.
BracketSpec SecondRoundLast()
{
    BracketSpec spec = EightPlayerBracket();
    spec.rounds.pop_back();
    return spec;
}

TEST_F(TournamentScreenTest, TheMatchPanelTakesTheMatchsResultsAndItsSwitchesDecideTheApplyButton)
{
    client->ownPlayer->flags = 0x0080;
    IntrusivePtr<TournamentScreen> screen = OpenTree(SecondRoundLast());
    ASSERT_TRUE(screen);
    Frame(0, 0);
    DoubleClickPanelEdge(*screen, 1, 0);
    IntrusivePtr<GUIComponent> panel = screen->GetComponent("matchpanel");
    IntrusivePtr<GUIComponent> apply = screen->GetComponent("match_applybtn");
    ASSERT_TRUE(panel && apply);
    ASSERT_TRUE(panel->IsOwnVisible());
    // The tree is disabled while the panel is open, so clicks on the panel do not reach the frames
    // behind it.
    EXPECT_FALSE(screen->GetTreeRoot()->IsOwnEnabled());
    EXPECT_EQ(screen->GetComponent("m1")->GetCaption(), "Ash");
    EXPECT_EQ(screen->GetComponent("m2")->GetCaption(), "Dace");
    EXPECT_EQ(ResultSwitch(*screen, 1, 4)->GetCaption(), "#{checkbox}#{<-32}#{btn_ok}");
    EXPECT_EQ(ResultSwitch(*screen, 2, 1)->GetCaption(), "#{checkbox}#{<-32}#{btn_ok}");
    EXPECT_EQ(ResultSwitch(*screen, 1, 1)->GetCaption(), "#{checkbox}");
    EXPECT_TRUE(apply->IsOwnEnabled());

    // Each step clicks one switch (side, result); the edited results and the apply button after it.
    const struct {
        int32_t side;
        int32_t result;
        uint8_t first;
        uint8_t second;
        bool enabled;
    } steps[] = {
        { 2, 1, 4, 0, false }, // the checked switch clears its side
        { 2, 4, 4, 4, false },
        { 2, 1, 4, 1, true },
        { 1, 1, 1, 1, true },
        { 2, 2, 1, 2, true },
        { 1, 3, 3, 2, true },
        { 2, 3, 3, 3, true },
        { 1, 3, 0, 3, false },
    };
    // The steps build on one another, and a click on an unchecked result replaces that side's
    // earlier one. Apply needs a result on both sides and refuses 4 against 4; the other pairs
    // tried here, such as 1 and 1 or 3 and 3, are accepted.
    for (const auto& step : steps) {
        ClickComponent(ResultSwitch(*screen, step.side, step.result));
        const Match& edited = TournamentScreen::GetEditedMatch();
        EXPECT_EQ(edited.resultA, step.first) << step.side << "/" << step.result;
        EXPECT_EQ(edited.resultB, step.second) << step.side << "/" << step.result;
        EXPECT_EQ(apply->IsOwnEnabled(), step.enabled) << step.side << "/" << step.result;
        // Result 0 means no choice and matches none of the four switches, so a cleared side shows
        // four empty boxes.
        for (int32_t result = 1; result <= 4; ++result) {
            const auto caption = [](bool checked) { return checked ? "#{checkbox}#{<-32}#{btn_ok}" : "#{checkbox}"; };
            EXPECT_EQ(ResultSwitch(*screen, 1, result)->GetCaption(), caption(step.first == result));
            EXPECT_EQ(ResultSwitch(*screen, 2, result)->GetCaption(), caption(step.second == result));
        }
    }

    // Another match overwrites the edited results with its own.
    ClickComponent(screen->GetComponent("match_cancelbtn"));
    EXPECT_FALSE(panel->IsOwnVisible());
    EXPECT_TRUE(screen->GetTreeRoot()->IsOwnEnabled());
    DoubleClickPanelEdge(*screen, 1, 1);
    ASSERT_TRUE(panel->IsOwnVisible());
    EXPECT_EQ(TournamentScreen::GetPanelMatch(), 1);
    EXPECT_EQ(screen->GetComponent("m1")->GetCaption(), "Eve");
    EXPECT_EQ(screen->GetComponent("m2")->GetCaption(), "Hal");
    // Eve and Hal have no results yet, so nothing of the previous match's 0 and 3 may remain.
    EXPECT_EQ(TournamentScreen::GetEditedMatch().resultA, 0);
    EXPECT_EQ(TournamentScreen::GetEditedMatch().resultB, 0);
    EXPECT_FALSE(apply->IsOwnEnabled());
    ClickComponent(ResultSwitch(*screen, 1, 4));
    ClickComponent(ResultSwitch(*screen, 2, 1));
    ClickComponent(apply);
    // After the leading 4 come the match's number 1 and the two results, 4 for Eve and 1 for Hal.
    ExpectChatCommand("/tournament 4 1 4 1");
    EXPECT_TRUE(panel->IsOwnVisible()) << "the next tournament message closes it";
    ExpectNothingMoreSent();
}

TEST_F(TournamentScreenTest, ThePanelOpensOnlyForAModeratorOnAnActiveTournamentsMatchWithBothSides)
{
    BracketSpec finished = SecondRoundLast();
    finished.flags |= Tournament::kFlagFinished;
    const struct {
        const char* name;
        uint16_t playerFlags;
        BracketSpec spec;
        int32_t round;
        int32_t match;
        bool shown;
        // The player's case expects 1 although no panel shows: the double click still records the
        // match. The finished tournament and the one-sided match leave it at -1.
        int32_t panelMatch;
    } cases[] = {
        { "a moderator", 0x0080, SecondRoundLast(), 1, 1, true, 1 },
        { "a player", 0x0000, SecondRoundLast(), 1, 1, false, 1 },
        { "a finished tournament", 0x0080, finished, 1, 1, false, -1 },
        { "a match with one side", 0x0080, EightPlayerBracket(), 2, 0, false, -1 },
    };
    for (const auto& c : cases) {
        // The panel's match is shared by all instances, so without the reset a case expecting -1
        // would see the 1 of the case before.
        TournamentScreen::ResetSharedState();
        client->ownPlayer->flags = c.playerFlags;
        IntrusivePtr<TournamentScreen> screen = OpenTree(c.spec);
        ASSERT_TRUE(screen) << c.name;
        Frame(0, 0);
        DoubleClickPanelEdge(*screen, c.round, c.match);
        EXPECT_EQ(screen->GetComponent("matchpanel")->IsOwnVisible(), c.shown) << c.name;
        EXPECT_EQ(screen->GetTreeRoot()->IsOwnEnabled(), !c.shown) << c.name;
        EXPECT_EQ(TournamentScreen::GetPanelMatch(), c.panelMatch) << c.name;
    }
    ExpectNothingMoreSent();
}

TEST_F(TournamentScreenTest, TheNextRoundButtonStartsTheNextRound)
{
    client->ownPlayer->flags = 0x0080;
    BracketSpec decided = SecondRoundLast();
    // Enters the result still missing, since an undecided match in the last round would leave the
    // button disabled and the click without effect.
    decided.rounds[1][1] = { 4, 4, 4, 7, 1 };
    IntrusivePtr<TournamentScreen> screen = Open(decided);
    ASSERT_TRUE(screen);
    Frame(0, 0);
    ClickComponent(screen->GetComponent("nextbutton"));
    ExpectChatCommand("/tournament 3");
    ExpectNothingMoreSent();
}

}
