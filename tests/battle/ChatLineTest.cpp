/*
 * Runs the battle screen against a test peer and checks its chat: the input line, the stacked
 * announcements and the large battle notice. The ChatLine fixture arranges the player's own turn;
 * the tests then push key events or peer messages in and step the screen with Frame, whose
 * milliseconds decide how far time moves. Outgoing text is checked as the bytes the peer receives,
 * incoming text as rows and scene nodes under the announcement root. Time carries over within a
 * test, so the order and length of frames decide whether a line is refused as a flood, fading or
 * gone.
 */
#include "ScreenOnPeer.h"

#include "client/ChatSender.h"
#include "core/task/Timer.h"
#include "gui/InputHistory.h"
#include "gui/LanguageResources.h"
#include "gui/TextBlock.h"
#include "model/lobby/MSGData.h"
#include "platform/HGE.h"
#include "platform/TcpSocket.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kChatMessage = 204;

// "spam " so many times.
std::string Spam(size_t words)
{
    // Five characters a word, so 200 words make 1,000 characters and 1,000 words make 5,000.
    std::string text;
    for (size_t i = 0; i < words; ++i)
        text += "spam ";
    return text;
}

// Counts whole words only: one cut in two by a row break is found in neither row, so a sum over
// rows equals the words sent only if the wrapping broke between words and no row was dropped.
size_t CountSpam(const std::string& text)
{
    size_t count = 0;
    for (size_t at = text.find("spam"); at != std::string::npos; at = text.find("spam", at + 1))
        ++count;
    return count;
}

// Text blocks baked into a texture each, as the client's loader leaves them, for the test's length.
struct BakedTextBlocks {
    // The flag is global, so the destructor has to put it back or later tests would bake their
    // text blocks too. It resets to false and not to the former value, so two of these must not be
    // nested.
    BakedTextBlocks() { BakeTextBlocks = true; }
    ~BakedTextBlocks() { BakeTextBlocks = false; }
};

// Holds the steps the chat tests share. Its Frame hides the base one to add a resting pointer and
// a hook, so the helpers here that call Frame run afterFrame as well.
class ChatLine : public ScreenOnPeer {
protected:
    // A window point over the map, away from the screen's components.
    static constexpr int kRestX = 560;
    static constexpr int kRestY = 260;

    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function, so it is asked for
        // before a turn is arranged on a screen that may not be ready.
        ScreenOnPeer::SetUp();
        if (!HasFatalFailure())
            ArrangeOwnTurn();
    }

    void Frame(int x = kRestX, int y = kRestY, int64_t milliseconds = 10)
    {
        // The hook runs once the frame is complete, so its checks see the state the frame left
        // behind.
        ScreenOnPeer::Frame(x, y, milliseconds);
        if (afterFrame)
            afterFrame();
    }

    // The server sends a chat line of the rival to no channel; frames until the battle has shown it.
    void RivalSays(const std::string& text, int64_t frameMs = 10) { Says("Rival", text, frameMs); }

    // The same for a line of the sender, or of the server itself for none.
    void Says(const std::string& sender, const std::string& text, int64_t frameMs = 10)
    {
        // The body is three strings in a fixed order: sender, channel, text.
        ASSERT_TRUE(peer.Send(Message(kChatMessage, Concat({ WireText(sender), WireText(""), WireText(text) }))));
        // Taken before any frame runs, since the first one may already show the message. The loop
        // waits for a change and not for one more, as a long message is shown as several rows.
        const int32_t shown = Screen().announcementCount;
        for (int frame = 0; frame < 100 && Screen().announcementCount == shown; ++frame) {
            platform::SocketReadiness ready;
            // Waits briefly for the socket before each frame, so that the hundred frames are not
            // used up before the message arrives. Each pass also ages the lines already shown by
            // frameMs.
            platform::PollSocket(client->GetSocket()->GetClient()->GetSocket(), true, false, 1, ready);
            Frame(kRestX, kRestY, frameMs);
        }
        // A fatal failure here ends only this helper; the calling test goes on.
        ASSERT_NE(Screen().announcementCount, shown) << "the line was not shown";
    }

    // The key pressed and released, each with a frame, while the modifiers are held.
    void Tap(const char* key, const std::vector<const char*>& held = {})
    {
        // Modifiers go down a frame before the key and come up a frame after it, so the key is met
        // with them held. A tap takes four frames, 40 ms at the default step, which count towards
        // the flood interval and the fading.
        for (const char* modifier : held)
            engine_events::PressNamedKey(modifier);
        Frame();
        engine_events::PressNamedKey(key);
        Frame();
        engine_events::ReleaseNamedKey(key);
        Frame();
        for (const char* modifier : held)
            engine_events::ReleaseNamedKey(modifier);
        Frame();
    }

    bool LineOpen() const { return Screen().toolbar.inputBox->IsOwnVisible(); }

    // Enter on an open line with the text typed into it.
    void Send(const std::string& text, const std::vector<const char*>& held = {})
    {
        // Set directly instead of typed, so it replaces whatever the line held. The line must be
        // open already, or Return would open it instead of sending.
        Screen().editBox->SetText(text);
        Tap("Return", held);
    }

    std::string LastHistory() const
    {
        // Gives an empty string for an empty history, where back() would be undefined.
        const std::vector<std::string>& entries = InputHistory::Instance()->GetEntries();
        return entries.empty() ? std::string() : entries.back();
    }

    // Lines come oldest first, in the order they were added. Null slots and nodes whose life has
    // ended are left out, so the size is the number of lines still alive.
    std::vector<IntrusivePtr<SceneNode>> AnnouncementLines() const
    {
        std::vector<IntrusivePtr<SceneNode>> lines;
        const IntrusivePtr<SceneNode>& root = Screen().announcementRoot;
        if (!root->HasChildren())
            return lines;
        for (const IntrusivePtr<HierarchyNode>& node : root->GetChildren()->Nodes()) {
            if (node && node->IsAlive())
                lines.push_back(DynamicPtrCast<SceneNode>(node));
        }
        return lines;
    }

    // Run after each frame.
    std::function<void()> afterFrame;
};

TEST_F(ChatLine, EnterOpensALineToAllCtrlToTheTeamAndShiftNothing)
{
    // Prompt and colour matter only where the line opens, so the Shift case leaves them blank.
    struct Case {
        std::vector<const char*> held;
        bool opens;
        bool toAll;
        const char* prompt;
        uint32_t colour;
    };
    const Case cases[] = {
        { {}, true, true, "Screen.Game.saytoall", 0xFFFFFFFF },
        { { "Left Ctrl" }, true, false, "Screen.Game.saytofriend", 0xFFFFFF00 },
        { { "Right Ctrl" }, true, false, "Screen.Game.saytofriend", 0xFFFFFF00 },
        { { "Left Shift" }, false, true, "", 0 },
    };
    for (const Case& c : cases) {
        // An earlier case may have left the line open and addressed to the team. Starting from
        // sayToAll set gives Ctrl something to change and lets Shift be seen to change nothing.
        Screen().toolbar.inputBox->SetVisible(false);
        Screen().sayToAll = true;
        Tap("Return", c.held);
        EXPECT_EQ(LineOpen(), c.opens) << c.prompt;
        EXPECT_EQ(Screen().sayToAll, c.toAll) << c.prompt;
        if (!c.opens)
            continue;
        EXPECT_EQ(Screen().toolbar.inputBox->GetCaption(), Text(c.prompt));
        // Colours are ARGB: opaque white for a line to all, opaque yellow for one to the team.
        EXPECT_EQ(Screen().toolbar.inputBox->GetCaptionStyle().color, c.colour) << c.prompt;
        EXPECT_TRUE(Screen().editBox->HasFocus());
    }
    // Shift keeps an open line as typed.
    Tap("Return");
    // The loop ended with the line hidden, so the plain Return above has just opened it.
    Send("still here", { "Left Shift" });
    EXPECT_TRUE(LineOpen());
    EXPECT_EQ(Screen().editBox->GetText(), "still here");
    ExpectNothingMoreSent();
}

TEST_F(ChatLine, TheLineGoesToTheBattleOrTheTeamIntoTheHistoryAndCloses)
{
    // The modifiers held on opening and on sending are kept apart. Target and body are the two
    // strings expected on the wire; the body differs from the typed text where a prefix is taken
    // off.
    struct Case {
        std::vector<const char*> openHeld;
        std::vector<const char*> sendHeld;
        const char* text;
        const char* target;
        const char* body;
    };
    // Ctrl counts at either moment: a line opened to all still goes to the team if Ctrl is held on
    // sending. A typed /bt has the same effect and is cut from the body, so "/bt typed prefix"
    // travels as "typed prefix".
    const Case cases[] = {
        { {}, {}, "hello all", "$bc", "hello all" },
        { { "Left Ctrl" }, {}, "hello team", "$bt", "hello team" },
        { {}, { "Left Ctrl" }, "to the team after all", "$bt", "to the team after all" },
        { {}, {}, "/bt typed prefix", "$bt", "typed prefix" },
    };
    for (const Case& c : cases) {
        // A second passes first, so that the line sent by the case before does not get this one
        // refused as a flood.
        Frame(kRestX, kRestY, 1000);
        Tap("Return", c.openHeld);
        ASSERT_TRUE(LineOpen()) << c.text;
        Send(c.text, c.sendHeld);
        ExpectReceived(kMessageChatText, Concat({ WireText(c.target), WireText(c.body) }));
        EXPECT_FALSE(LineOpen()) << c.text;
        EXPECT_EQ(Screen().editBox->GetText(), "") << c.text;
        // Compared with the typed text and not with the body, so a typed prefix has to be kept in
        // the history.
        EXPECT_EQ(LastHistory(), c.text);
    }
    ExpectNothingMoreSent();
}

TEST_F(ChatLine, KeysQueuedBetweenTwoFramesOpenTypeAndSendTheLine)
{
    // Each key pressed and released, with what it types, before the frames that show them.
    auto quickly = [this](const std::vector<std::pair<const char*, const char*>>& keys) {
        // Press, text and release enter the queue with no frame between them, so a screen that
        // looked only at the keys held down at frame time would miss them.
        for (const auto& [key, typed] : keys) {
            engine_events::PressNamedKey(key);
            if (typed)
                engine_events::TypeText(typed);
            engine_events::ReleaseNamedKey(key);
        }
        // One frame more than there are keys: two keys get three frames, enough even if one key is
        // handled in each.
        for (size_t frame = 0; frame <= keys.size(); ++frame)
            Frame();
    };
    quickly({ { "Return", nullptr } });
    ASSERT_TRUE(LineOpen());
    quickly({ { "H", "h" }, { "I", "i" } });
    EXPECT_EQ(Screen().editBox->GetText(), "hi");
    quickly({ { "Return", nullptr } });
    ExpectReceived(kMessageChatText, Concat({ WireText("$bc"), WireText("hi") }));
    EXPECT_FALSE(LineOpen());
    ExpectNothingMoreSent();
}

TEST_F(ChatLine, AnEmptyLineClosesAndSendsNothingARefusedLineStaysAsTyped)
{
    Tap("Return");
    Send("");
    EXPECT_FALSE(LineOpen());
    ExpectNothingMoreSent();

    // Steps past the flood interval, so that only the line after this one can be refused.
    Frame(kRestX, kRestY, 1000);
    Tap("Return");
    Send("first");
    ExpectReceived(kMessageChatText, Concat({ WireText("$bc"), WireText("first") }));
    // Within the flood interval the next line is refused.
    Tap("Return");
    Send("second");
    EXPECT_TRUE(LineOpen());
    EXPECT_EQ(Screen().editBox->GetText(), "second");
    // A refused line is not entered in the history, which still ends with the accepted one.
    EXPECT_EQ(LastHistory(), "first");
    // The refusal reaches the announcements while the chat window is hidden.
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_FALSE(Screen().GetAnnouncements().empty());
    // The row may carry more than the bare message, so the text is searched for within it.
    EXPECT_NE(Screen().GetAnnouncements().back().find(Text("msg.antiflood")), std::string::npos);
    ExpectNothingMoreSent();
}

TEST_F(ChatLine, WithTheChatWindowOpenTheLineGoesToTheSelectedTabAndStaysOpen)
{
    // The backquote key opens the chat window and the input line together, without the prompt that
    // Return gives the line on its own.
    Tap("`");
    ASSERT_TRUE(Screen().chatRoot->IsOwnVisible());
    ASSERT_TRUE(LineOpen());
    EXPECT_EQ(Screen().toolbar.inputBox->GetCaption(), "");
    Frame(kRestX, kRestY, 1000);
    Send("in the window");
    ExpectReceived(kMessageChatText, Concat({ WireText("$bc"), WireText("in the window") }));
    EXPECT_TRUE(LineOpen());
    EXPECT_EQ(Screen().editBox->GetText(), "");
    ExpectNothingMoreSent();
}

// The typed line and the chat window's messages are drawn over the pictures of their panels, not under them.
TEST_F(ChatLine, TheTypedLineAndTheMessagesAreDrawnOverTheirPanels)
{
    GameScreen& screen = Screen();
    Tap("`");
    ASSERT_TRUE(screen.chatRoot->IsOwnVisible() && LineOpen());
    screen.editBox->SetText("cover the door");
    screen.messageList->SetText("Rival: wait for me");
    // The texts are set first, then a frame is run and drawn, so that the order read next includes
    // their letters.
    Frame();
    RenderFrame(graph);
    const std::vector<IntrusivePtr<HierarchyNode>> order = graph->GetRenderOrder();
    // Gives the position in the drawing order, where a smaller number is drawn earlier and so lies
    // underneath. A node that was not drawn gets order.size(), which is why the panel's place is
    // checked before it is compared with.
    const auto place = [&order](const HierarchyNode* node) {
        return std::find_if(order.begin(), order.end(), [node](const auto& drawn) { return drawn.Get() == node; })
            - order.begin();
    };
    const struct {
        const char* name;
        GUIEditBox& box;
        GUIComponent& panel;
    } boxes[] = { { "typed line", *screen.editBox, *screen.toolbar.inputBox },
        { "messages", *screen.messageList, *screen.chatRoot } };
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.name);
        const auto panel = place(c.panel.GetNode().Get());
        ASSERT_LT(panel, static_cast<ptrdiff_t>(order.size()));
        int32_t letters = 0;
        int32_t under = 0;
        for (const IntrusivePtr<HierarchyNode>& node : order) {
            auto* visual = dynamic_cast<VisualNode*>(node.Get());
            if (!visual || !visual->IsVisible() || visual->GetTextureName().empty())
                continue;
            // Climbs the parents, since a letter may lie several levels below the box's line root.
            // The break stops the climb once the letter is counted.
            for (const HierarchyNode* up = node->GetParent(); up; up = up->GetParent()) {
                if (up != c.box.GetLineRoot()->GetNode().Get())
                    continue;
                ++letters;
                under += place(node.Get()) < panel ? 1 : 0;
                break;
            }
        }
        // With no letters found the next check would hold for nothing.
        EXPECT_GT(letters, 0);
        EXPECT_EQ(under, 0) << "letters under the panel's picture";
    }
}

TEST_F(ChatLine, AnnouncementsStackFourteenPixelsApartAndFadeEachAtItsOwnTime)
{
    GameScreen& screen = Screen();
    // Taken first because the checks look at the change: two lines move the root up by 2 * 14 = 28
    // pixels, and the empty text adds neither a line nor a count.
    const float rootY = screen.announcementRoot->GetPosition().y;
    const int32_t count = screen.announcementCount;
    screen.ShowAnnouncement("first");
    screen.ShowAnnouncement("second");
    screen.ShowAnnouncement("");
    Frame();
    std::vector<IntrusivePtr<SceneNode>> lines = AnnouncementLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(screen.announcementCount, count + 2);
    EXPECT_EQ(screen.announcementRoot->GetPosition().y, rootY - 28);
    EXPECT_EQ(screen.announcementRoot->GetLayer(), screen.GetLayer());
    // The newest line 154 pixels above the bottom edge, the one before 14 above it.
    EXPECT_EQ(lines[1]->GetWorldPosition().y, ScreenHeight / 2 - 154);
    EXPECT_EQ(lines[0]->GetWorldPosition().y, ScreenHeight / 2 - 168);
    // The origin is the centre of the screen with y growing downwards, so the bottom edge is at
    // ScreenHeight / 2 and this is ten pixels in from the left edge.
    EXPECT_EQ(lines[0]->GetWorldPosition().x, 10 - ScreenWidth / 2);
    EXPECT_EQ(screen.GetAnnouncements(), (std::vector<std::string> { "first", "second" }));

    // Lines live 8,000 ms. After the next two long frames the first two are 7,510 ms old and
    // fading, while the third is 4,500 ms old and still opaque. The 600 ms frame brings them to
    // 8,110 and 5,100, so only the third is left.
    Frame(kRestX, kRestY, 3000);
    screen.ShowAnnouncement("third");
    Frame(kRestX, kRestY, 4500);
    lines = AnnouncementLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LT(lines[0]->GetAlpha(), 255);
    EXPECT_EQ(lines[2]->GetAlpha(), 255);
    Frame(kRestX, kRestY, 600);
    EXPECT_EQ(AnnouncementLines().size(), 1u);

    // Dropped, not kept, while the chat window is open.
    screen.chatRoot->SetVisible(true);
    screen.ShowAnnouncement("while reading");
    EXPECT_EQ(AnnouncementLines().size(), 1u);
    EXPECT_EQ(screen.GetAnnouncements().back(), "third");
}

TEST_F(ChatLine, ANoticeGrowsStaysAndShrinksOnTheCoreClockWhileTheGameTimerIsHeld)
{
    GameScreen& screen = Screen();
    screen.ShowBattleNotice("", 0);
    EXPECT_FALSE(screen.GetNoticeNode());

    // With the game timer held, the frames below can move the notice only if it runs on the core
    // clock.
    Application::Instance()->GetGameTimer()->AddHold();
    screen.ShowBattleNotice("Your turn.", 0);
    const IntrusivePtr<SceneNode> notice = screen.GetNoticeNode();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->GetLayer(), 20);
    EXPECT_EQ(notice->GetScale(), Vector2(0, 0));

    struct Step {
        int64_t advance;
        float scale;
    };
    // Growing takes 300 ms, so 150 ms give half the size and 300 the full one. It lasts until
    // 2,700 ms, and at 2,850 the notice is halfway through shrinking. The frame after the loop
    // reaches 3,050 ms, past the end at 3,000.
    for (const Step& step : { Step { 150, 0.5f }, Step { 150, 1.0f }, Step { 2400, 1.0f }, Step { 150, 0.5f } }) {
        Frame(kRestX, kRestY, step.advance);
        EXPECT_NEAR(notice->GetScale().x, step.scale, 0.05f) << step.advance;
        EXPECT_NEAR(notice->GetScale().y, step.scale, 0.05f) << step.advance;
    }
    Frame(kRestX, kRestY, 200);
    EXPECT_FALSE(notice->IsAlive());
    Application::Instance()->GetGameTimer()->RemoveHold();
}

TEST_F(ChatLine, ANoticeHasATenPixelDarkMarginAndWaitsForItsDelay)
{
    Screen().ShowBattleNotice("Hold the line", 500);
    const IntrusivePtr<SceneNode> notice = Screen().GetNoticeNode();
    ASSERT_TRUE(notice);
    const auto text = DynamicPtrCast<SceneNode>(notice->GetChildren()->Nodes().front());
    // The text alone, laid out as the notice lays it out.
    auto alone = MakeCounted<SceneNode>();
    BuildTextBlock("Hold the line", alone, 2, 0xFFFFFFFF, -1, 0xFF000000);
    Vector2 low;
    Vector2 high;
    // These bounds are the reference for the margin, so the arguments of the build above must stay
    // the same as the notice's.
    alone->GetBounds(low, high, false, false);
    IntrusivePtr<SceneNode> background;
    for (const IntrusivePtr<HierarchyNode>& node : text->GetChildren()->Nodes()) {
        auto scene = DynamicPtrCast<SceneNode>(node);
        // The background is one more child beside the text's own, so it is told apart by its
        // colour, black at alpha 0xAA.
        if (scene && scene->GetGeometry().colors[0] == 0xAA000000)
            background = scene;
    }
    ASSERT_TRUE(background);
    // Ten pixels on either side make 20 in width and 20 in height.
    EXPECT_EQ(background->GetGeometry().width, high.x - low.x + 20);
    EXPECT_EQ(background->GetGeometry().height, high.y - low.y + 20);
    EXPECT_EQ(background->GetGeometry().anchorX, 10);
    EXPECT_EQ(background->GetPosition(), Vector3(0, 0, 0.01f));

    // The delay of 500 ms comes on top of the notice's own times: at 400 ms nothing has grown, 800
    // is 500 plus the 300 of growth, 3,400 is still within its life and 3,600 is past the end at
    // 3,500.
    Frame(kRestX, kRestY, 400);
    EXPECT_EQ(notice->GetScale().x, 0.0f);
    Frame(kRestX, kRestY, 400);
    EXPECT_EQ(notice->GetScale().x, 1.0f);
    Frame(kRestX, kRestY, 2600);
    EXPECT_TRUE(notice->IsAlive());
    Frame(kRestX, kRestY, 200);
    EXPECT_FALSE(notice->IsAlive());
}

TEST_F(ChatLine, ABakedNoticeKeepsItsMarginAroundTheText)
{
    // Baking is on only while the notice is built, and the flag goes back before the first
    // assertion that could leave the test early.
    BakeTextBlocks = true;
    Screen().ShowBattleNotice("Hold the line", 0);
    BakeTextBlocks = false;
    const IntrusivePtr<SceneNode> notice = Screen().GetNoticeNode();
    ASSERT_TRUE(notice);
    const auto text = DynamicPtrCast<SceneNode>(notice->GetChildren()->Nodes().front());
    ASSERT_TRUE(text->GetTexture()) << "the text is the node's own picture";
    IntrusivePtr<SceneNode> background;
    for (const IntrusivePtr<HierarchyNode>& node : text->GetChildren()->Nodes()) {
        auto scene = DynamicPtrCast<SceneNode>(node);
        if (scene && scene->GetGeometry().colors[0] == 0xAA000000)
            background = scene;
    }
    ASSERT_TRUE(background);
    // A baked text has its size in its own geometry, so no separate copy is built to measure
    // against.
    EXPECT_EQ(background->GetGeometry().width, text->GetGeometry().width + 20);
    EXPECT_EQ(background->GetGeometry().height, text->GetGeometry().height + 20);
}

TEST_F(ChatLine, AChatLineIsWrappedToTheAnnouncementWidthInItsFontAndKeepsTheFirstRowsThatFit)
{
    const IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(GameScreen::kAnnouncementFont);
    ASSERT_TRUE(font);
    const size_t room = GameScreen::GetAnnouncementRoom();
    // (600 - 140) / 14 is 32.86, cut down to 32 whole rows.
    EXPECT_EQ(room, 32u) << "600 pixels less the 140 under the lowest line, 14 a line";
    struct Case {
        size_t words;
        bool fits;
    };
    // 1 KB, and 5 KB: more rows than fit.
    for (const Case& c : { Case { 200, true }, Case { 1000, false } }) {
        SCOPED_TRACE(c.words);
        RivalSays(Spam(c.words));
        const std::vector<std::string> rows = Screen().GetAnnouncements();
        ASSERT_GT(rows.size(), 1u);
        // For 1,000 words the rows must fill the room exactly: this check rules out fewer, the
        // next one more.
        EXPECT_EQ(rows.size() < room, c.fits);
        EXPECT_LE(rows.size(), room);
        EXPECT_NE(rows.front().find("Rival"), std::string::npos) << "the first rows are kept";
        size_t words = 0;
        for (const std::string& row : rows) {
            EXPECT_LT(MeasureText(font, row).x, GameScreen::kAnnouncementWidth) << row;
            words += CountSpam(row);
        }
        EXPECT_EQ(words == c.words, c.fits) << words;
        // Each line's node is no wider than its text's row and the background's margin.
        for (const IntrusivePtr<SceneNode>& line : AnnouncementLines()) {
            Vector2 low;
            Vector2 high;
            line->GetBounds(low, high, true, false);
            EXPECT_LE(high.x - low.x, GameScreen::kAnnouncementWidth + 2);
        }
        // A whole lifetime passes, so the next case starts with no rows left from this one.
        Frame(kRestX, kRestY, GameScreen::kAnnouncementLifetimeMs);
        EXPECT_TRUE(Screen().GetAnnouncements().empty());
    }
}

// The rows are the message's own, each with its colours: the battle does not wrap them again. A long word is cut
// in the server's own line as in a player's, so that no row runs past the width (a server's line of one word of
// 9,000 characters is one row).
TEST_F(ChatLine, AChatLineShowsTheRowsOfItsMessage)
{
    const IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(GameScreen::kAnnouncementFont);
    struct Case {
        std::string sender;
        std::string text;
    };
    // The first two texts have 471 characters, with a word of 70 between ordinary ones, once from
    // a player and once from the server.
    for (const Case& c : { Case { "Rival", Spam(40) + std::string(70, 'x') + " " + Spam(40) },
             Case { "", Spam(40) + std::string(70, 'x') + " " + Spam(40) }, Case { "", std::string(9000, 'x') } }) {
        SCOPED_TRACE(c.sender + " " + std::to_string(c.text.size()));
        Says(c.sender, c.text);
        std::vector<std::string> rows;
        // Formats the same message separately, with the announcements' width, font and word limit.
        // Comparing whole lists shows that the battle adds no break and drops no row here.
        MakeCounted<MSGData>(c.sender, "", c.text)
            ->Format(rows, GameScreen::kAnnouncementWidth, font, false, GameScreen::kAnnouncementWordLimit);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(Screen().GetAnnouncements(), rows);
        for (const std::string& row : Screen().GetAnnouncements())
            EXPECT_LT(MeasureText(font, row).x, GameScreen::kAnnouncementWidth) << row;
        Frame(kRestX, kRestY, GameScreen::kAnnouncementLifetimeMs);
        ASSERT_TRUE(Screen().GetAnnouncements().empty());
    }
}

TEST_F(ChatLine, UnderAFloodTheAnnouncementsKeepWhatFitsAndEachGoesWithItsTextureInTheFrameItEnds)
{
    // Baking gives each line a texture of its own, which the end of the test follows until it is
    // freed.
    BakedTextBlocks baked;
    GameScreen& screen = Screen();
    const size_t room = GameScreen::GetAnnouncementRoom();
    // In every frame the root holds the lines shown and nothing more: none that has ended, none beyond the room.
    afterFrame = [&screen, room] {
        const IntrusivePtr<HierarchyNode::Attachment> children = screen.announcementRoot->GetChildren();
        const size_t held = children ? children->Size() : 0;
        EXPECT_EQ(held, screen.GetAnnouncements().size());
        EXPECT_LE(held, room);
        if (children) {
            for (const IntrusivePtr<HierarchyNode>& line : children->Nodes())
                EXPECT_TRUE(line->IsAlive()) << "an ended line is still held";
        }
    };
    // Short lines, one every 500 ms: each ends while later ones come.
    for (int i = 0; i < 24; ++i) {
        // Each pass takes at least 500 ms, 100 in the frame that shows the line and 400 in the
        // next, so 24 lines span 12 seconds and the first ones end on the way. The last 8,000 ms
        // hold at most 8,000 / 500 = 16.
        RivalSays("hello " + std::to_string(i), 100);
        Frame(kRestX, kRestY, 400);
    }
    EXPECT_LE(screen.GetAnnouncements().size(), 16u) << "only those of the last eight seconds";

    // Lines of 1 KB: each takes a third of the room.
    for (int i = 0; i < 4; ++i)
        RivalSays(Spam(200));
    // Four such messages ask for more than the room, so older rows have to make way for the
    // newest.
    ASSERT_EQ(screen.GetAnnouncements().size(), room);
    EXPECT_NE(screen.GetAnnouncements().back().find("spam"), std::string::npos);
    std::vector<HTEXTURE> textures;
    // Only the handles are kept: holding the texture objects here would keep them alive and spoil
    // the check that they go with their lines.
    for (const IntrusivePtr<SceneNode>& line : AnnouncementLines()) {
        ASSERT_TRUE(line->GetTexture()) << "the line is baked into one texture";
        textures.push_back(line->GetTexture()->GetHandle());
    }
    HGE* engine = graph->GetEngine();
    // A freed texture is known by its width of 0. The check that none reads so yet shows that live
    // ones differ, without which the last check would prove nothing.
    const auto textureFreed = [engine](HTEXTURE texture) { return engine->Texture_GetWidth(texture) == 0; };
    EXPECT_TRUE(std::none_of(textures.begin(), textures.end(), textureFreed));

    // The last line came in the last frame: its rows, the last lines shown, end in the frame 8 s from it.
    Frame(kRestX, kRestY, GameScreen::kAnnouncementLifetimeMs - 10);
    EXPECT_FALSE(screen.GetAnnouncements().empty());
    Frame(kRestX, kRestY, 10);
    EXPECT_TRUE(screen.GetAnnouncements().empty());
    EXPECT_FALSE(screen.announcementRoot->HasChildren());
    EXPECT_TRUE(std::all_of(textures.begin(), textures.end(), textureFreed)) << "a texture outlived its line";
}

} // namespace
