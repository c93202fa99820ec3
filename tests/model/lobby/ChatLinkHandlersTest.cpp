/*
 * Checks the chat's links for nicks, addresses and web pages, from the arguments of a link to the
 * scene node it draws and the action a click causes. The ChatLinkObjects tests call CreateTextNode
 * and Activate on the handlers directly, with callbacks that record player queries and opened
 * pages. The ChatLinkClicks tests load a sample screen, register the nick and address handlers,
 * send a line through the shared MessageQueue and click the link that appears in the view. There,
 * a line has to be delivered and drawn before its link can be located.
 */
#include "gui/EditBoxText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/TextBlock.h"
#include "model/lobby/ChatLinkHandlers.h"
#include "model/lobby/MSGData.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "platform/Shell.h"
#include "support/EditBoxLinks.h"
#include "support/EngineEvents.h"
#include "support/FixedFontLanguage.h"
#include "support/GuiSampleTest.h"
#include "support/SceneChildren.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// Glyphs of the fixed-font language.
constexpr float kGlyphWidth = 8;
// A one-line caption is measured by these sizes: "Alice" is 5 * 8 = 40 pixels wide and 12 high.
constexpr float kGlyphHeight = 12;

class ChatLinkObjects : public testing::Test {
protected:
    // Font 0, which Style asks for, comes from this language, so it has to be written before a
    // test builds a link.
    ChatLinkObjects() { WriteFixedFontLanguage(""); }

    TextRun Style(uint32_t color) const
    {
        // The run carries only font and colours; the caption's text comes from the link's
        // arguments.
        return TextRun("", LanguageResources::Instance()->GetFont(0), color, 0xFF000000);
    }

    // Declared ahead of the handlers because members are initialised in this order and two
    // handlers take it in their constructors.
    MessageManager chat;
    LinkHandler_Nick nick { chat };
    LinkHandler_WWW www;
    LinkHandler_IP ip { chat };
};

// The caption node under the underline node.
IntrusivePtr<SceneNode> CaptionOf(const TextObject& link)
{
    // Any other number of children gives null, which the tests report as a missing caption.
    std::vector<IntrusivePtr<SceneNode>> children = Children(*link.node);
    return children.size() == 1 ? children.front() : nullptr;
}

// The colours of the caption's glyphs, one entry per distinct colour in drawing order.
std::vector<uint32_t> GlyphColors(const SceneNode& caption)
{
    std::vector<uint32_t> colors;
    for (const IntrusivePtr<SceneNode>& paragraph : Children(caption)) {
        for (const IntrusivePtr<SceneNode>& glyph : Children(*paragraph)) {
            // One corner stands for the whole glyph. Only neighbours are compared, so red, green,
            // red would give three entries; a size of 1 therefore means one colour throughout.
            uint32_t color = glyph->GetGeometry().colors[0];
            if (colors.empty() || colors.back() != color)
                colors.push_back(color);
        }
    }
    return colors;
}

TEST_F(ChatLinkObjects, NicksAndAddressesMakeLinksOnlyWhenTheyPassTheirChecks)
{
    struct Case {
        LinkHandler* handler;
        Arguments arguments;
        bool made;
    };
    const Case cases[] = {
        { &nick, { "Bob" }, false },
        { &nick, { "Abcd" }, true },
        { &nick, { "Abcdefghijklmn" }, true },
        { &nick, { "Abcdefghijklmno" }, false },
        { &nick, { "Al ce" }, false },
        { &nick, { "Al.ce" }, false },
        { &nick, { "Al#{x}" }, false },
        { &nick, {}, false },
        { &ip, { "1.2.3.4" }, false },
        { &ip, { "10.0.0.1" }, true },
        { &ip, { "255.255.255.255" }, true },
        { &ip, { "255.255.255.2550" }, false },
        { &ip, { "1.2.3.a" }, false },
        { &ip, {}, false },
        { &www, { "https://example.org" }, true },
        { &www, { "" }, false },
        { &www, {}, false },
    };
    for (const Case& c : cases) {
        IntrusivePtr<TextObject> link = c.handler->CreateTextNode(c.arguments, Style(0xFFFFFFFF));
        EXPECT_EQ(link != nullptr, c.made) << c.handler->id << " " << testing::PrintToString(c.arguments);
    }
}

TEST_F(ChatLinkObjects, CaptionsAreDrawnAsTyped)
{
    struct Case {
        LinkHandler* handler;
        Arguments arguments;
        std::string caption;
    };
    // A second argument is put in brackets after a nick but replaces the address of a web link.
    // The address stays when that caption is empty or a single character such as "x". Markup
    // inside an argument has to appear as plain characters.
    const Case cases[] = {
        { &nick, { "Alice" }, "Alice" },
        { &nick, { "Alice", "Wolves" }, "Alice [Wolves]" },
        { &nick, { "Alice", "#{!0xFFFF0000}W#[!0xFF00FF00]" }, "Alice [#{!0xFFFF0000}W#[!0xFF00FF00]]" },
        { &ip, { "10.0.0.1" }, "10.0.0.1" },
        { &www, { "https://example.org", "x" }, "https://example.org" },
        { &www, { "https://example.org", "" }, "https://example.org" },
        { &www, { "https://example.org", "Go" }, "Go" },
        { &www, { "https://example.org", "#{:nick|Alice}" }, "#{:nick|Alice}" },
        { &www, { "#{!0xFFFF0000}#" }, "#{!0xFFFF0000}#" },
    };
    for (const Case& c : cases) {
        const std::string what = testing::PrintToString(c.arguments);
        IntrusivePtr<TextObject> link = c.handler->CreateTextNode(c.arguments, Style(0xFFFFFFFF));
        ASSERT_TRUE(link) << what;
        IntrusivePtr<SceneNode> caption = CaptionOf(*link);
        ASSERT_TRUE(caption) << what;
        Vector2 min;
        Vector2 max;
        caption->GetBounds(min, max, true, true);
        // Markup that took effect would swallow its characters and make the caption narrower:
        // "Alice [Wolves]" has to be 14 * 8 = 112 pixels wide.
        EXPECT_EQ(max.x - min.x, kGlyphWidth * static_cast<float>(c.caption.size())) << what;
        // A second colour would mean that a colour code inside an argument had been applied.
        EXPECT_EQ(GlyphColors(*caption).size(), 1u) << what;
        // The link keeps its first argument as text, whatever the caption shows.
        EXPECT_EQ(link->text, c.arguments.front()) << what;
    }
}

TEST_F(ChatLinkObjects, ColoursUnderlineAndHintByKind)
{
    struct Case {
        LinkHandler* handler;
        Arguments arguments;
        // A style colour of 0 counts as no colour, and a nick is then drawn white. Web links
        // ignore the style and use their own colour in both cases.
        uint32_t styleColor;
        uint32_t textColor;
        // Nicks and addresses underline in the text's colour with the alpha set to 0x88, so
        // 0x40445566 gives 0x88445566. A web link's line has exactly the text's colour.
        uint32_t lineColor;
        // Web links underline one pixel further on each side, so "Guide" gets 5 * 8 + 2 = 42.
        float lineWidth;
        // Counted from the middle of the 14 pixel high link: 2 - 7 = -5 for nicks and addresses, 3
        // - 7 = -4 for web links.
        float anchorY;
        // Web links alone carry a hint. It is shown as markup, so a # in the address is written as
        // ##{<0} to appear as typed.
        std::string hint;
    };
    // Captions 12 pixels high: the link is 14 high, and its underline sits 2 or 3 pixels above its bottom.
    const Case cases[] = {
        { &nick, { "Alice" }, 0xFF112233, 0xFF112233, 0x88112233, 5 * kGlyphWidth, 2 - 7, "" },
        { &nick, { "Alice" }, 0, 0xFFFFFFFF, 0x88FFFFFF, 5 * kGlyphWidth, 2 - 7, "" },
        { &ip, { "10.0.0.1" }, 0x40445566, 0x40445566, 0x88445566, 8 * kGlyphWidth, 2 - 7, "" },
        { &www, { "https://a.org", "Guide" }, 0xFF112233, 0xFF00FFFF, 0xFF00FFFF, 5 * kGlyphWidth + 2, 3 - 7,
            "Open link: https://a.org" },
        { &www, { "https://a.org/#{x}" }, 0, 0xFF00FFFF, 0xFF00FFFF, 18 * kGlyphWidth + 2, 3 - 7,
            "Open link: https://a.org/##{<0}{x}" },
    };
    for (const Case& c : cases) {
        const std::string what = testing::PrintToString(c.arguments);
        IntrusivePtr<TextObject> link = c.handler->CreateTextNode(c.arguments, Style(c.styleColor));
        ASSERT_TRUE(link && link->node) << what;
        const SpriteGeometry& line = link->node->GetGeometry();
        EXPECT_EQ(line.colors[0], c.lineColor) << what;
        EXPECT_EQ(line.width, c.lineWidth) << what;
        EXPECT_EQ(line.height, 1.0f) << what;
        EXPECT_EQ(line.anchorX, c.lineWidth / 2) << what;
        EXPECT_EQ(line.anchorY, c.anchorY) << what;
        EXPECT_EQ(link->node->GetPosition().z, -0.2f) << what;

        IntrusivePtr<SceneNode> caption = CaptionOf(*link);
        ASSERT_TRUE(caption) << what;
        EXPECT_EQ(GlyphColors(*caption), std::vector<uint32_t> { c.textColor }) << what;
        EXPECT_EQ(caption->GetPosition().z, -0.2f) << what;
        Vector2 min;
        Vector2 max;
        caption->GetBounds(min, max, true, true);
        EXPECT_EQ(max.y - min.y, kGlyphHeight) << what;
        // Centred on the link's origin, the odd half pixel to the left.
        Vector2 captionMin = min + Vector2(caption->GetPosition().x, caption->GetPosition().y);
        // Twice the left edge plus the width is twice the centre, so a bound of 1 allows half a
        // pixel of offset.
        EXPECT_LE(std::abs(2 * captionMin.x + (max.x - min.x)), 1.0f) << what;
        EXPECT_LE(std::abs(2 * captionMin.y + (max.y - min.y)), 1.0f) << what;

        EXPECT_EQ(link->hint, c.hint) << what;
        EXPECT_EQ(link->flag, 1) << what;
        EXPECT_EQ(link->offset.x, 0.0f) << what;
        EXPECT_EQ(link->offset.y, 0.0f) << what;
        EXPECT_EQ(link->text, c.arguments.front()) << what;
    }
}

TEST_F(ChatLinkObjects, ClicksByKindButtonAndChecks)
{
    std::vector<std::string> asked;
    // Records the names the handlers ask about in place of sending a request.
    chat.onWhoisRequested = [&asked](const std::string& name) {
        asked.push_back(name);
        return true;
    };
    std::vector<std::string> opened;
    // Takes the place of the desktop's opener, so no browser starts during the test. It refers to
    // the local vector and therefore has to be removed before the test returns.
    platform::SetDesktopOpenerOverride([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    struct Case {
        LinkHandler* handler;
        Arguments arguments;
        int32_t button;
        bool handled;
        std::vector<std::string> whois;
    };
    // A nick accepts buttons 1, 2 and 15, and only the last two ask about the player; the clan in
    // the second argument is not part of the query. An address accepts button 1 alone. The
    // arguments are checked again on the click, so a name that could not have made a link, such as
    // one with a line break, is refused here too.
    const Case cases[] = {
        { &nick, { "Alice" }, 1, true, {} },
        { &nick, { "Alice", "Wolves" }, 2, true, { "Alice" } },
        { &nick, { "Alice" }, 15, true, { "Alice" } },
        { &nick, { "Alice" }, 3, false, {} },
        { &nick, { "Alice" }, 6, false, {} },
        { &nick, { "Bob" }, 2, false, {} },
        { &nick, { "Al ce" }, 15, false, {} },
        { &nick, { "Alice\n/kick" }, 2, false, {} },
        { &nick, {}, 2, false, {} },
        { &ip, { "10.0.0.1" }, 1, true, {} },
        { &ip, { "10.0.0.1" }, 2, false, {} },
        { &ip, { "1.2.3.a" }, 1, false, {} },
        { &ip, {}, 1, false, {} },
        { &www, { "https://example.org" }, 2, false, {} },
        { &www, {}, 1, false, {} },
    };
    for (const Case& c : cases) {
        // Each case starts with an empty record, so a query from the case before cannot satisfy
        // it.
        asked.clear();
        EXPECT_EQ(c.handler->Activate(c.arguments, c.button), c.handled)
            << c.handler->id << " " << testing::PrintToString(c.arguments) << " " << c.button;
        EXPECT_EQ(asked, c.whois) << testing::PrintToString(c.arguments) << " " << c.button;
    }
    // No nick or address click reaches the opener, and neither do the two web cases, one with the
    // wrong button and one without an address.
    EXPECT_TRUE(opened.empty());
    platform::SetDesktopOpenerOverride(nullptr);
}

TEST_F(ChatLinkObjects, WebLinksOpenOnlyWebAddresses)
{
    std::vector<std::string> opened;
    platform::SetDesktopOpenerOverride([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    struct Case {
        std::string address;
        bool opens;
    };
    // The address has to start with http or https in either case; other schemes, paths and options
    // are refused. A blank or control character anywhere refuses it, and so does excessive length:
    // the last address has 20 + 2048 = 2068 characters.
    const Case cases[] = {
        { "https://example.org/a?b=1", true },
        { "HTTP://example.org", true },
        { "file:///etc/passwd", false },
        { "/home", false },
        { "-x", false },
        { "javascript:x", false },
        { "http://exa mple", false },
        { "http://example.org/\x1B[2J", false },
        { "http://\x01", false },
        { "https://example.org/" + std::string(2048, 'a'), false },
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(www.Activate({ c.address, "Caption" }, 1), c.opens) << c.address;
        // The opener receives the address exactly as given and never the caption. A refused
        // address must leave the record empty.
        EXPECT_EQ(opened, c.opens ? std::vector<std::string> { c.address } : std::vector<std::string> {})
            << c.address;
    }
    platform::SetDesktopOpenerOverride(nullptr);
}

constexpr const char* kSample = "/-gui/samples/chat.xml";
// Given to both the player and the message manager, so that the chat can tell own lines from those
// of others.
constexpr const char* kOwnNick = "Kestrel";
// Somewhere over the window's background.
constexpr float kIdleX = 0;
constexpr float kIdleY = 135;

// The chat sample with the chat's link handlers on its model, a location channel selected.
class ChatLinkClicks : public GuiSampleTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns only from that helper, so SetUp has to check for
        // it and stop before it uses the screen.
        OpenSample(kSample);
        if (HasFatalFailure())
            return;
        player->SetNick(kOwnNick);
        player->locationId = 7;
        SessionState::Stores stores;
        // The stores get the address of the fixture's pointer, so they have to be detached before
        // the fixture is destroyed.
        stores.ownPlayer = &player;
        SessionState::Instance()->AttachStores(stores);
        tabs = screen->GetObject<GUITab>("tabs");
        view = screen->GetObject<GUIEditBox>("view");
        input = screen->GetObject<GUIEditBox>("input");
        ASSERT_TRUE(tabs && view && input);
        manager.ownNick = kOwnNick;
        // Stands in for the request to the server and notes each nick asked about.
        manager.onWhoisRequested = [this](const std::string& nick) {
            asked.push_back(nick);
            return true;
        };
        LinkManager* links = LinkManager::Instance();
        // The name is the one written in markup: "#{:nick|Alice}" leads to this handler.
        // Registration comes before any line is delivered, so the links find their handlers.
        links->RegisterHandler("nick", MakeCounted<LinkHandler_Nick>(manager));
        links->RegisterHandler("ip", MakeCounted<LinkHandler_IP>(manager));
        manager.BindGui(tabs, view, input);
        // The empty name is the location channel, the starting point of each click test.
        location = manager.CreateChannel("", true, true);
        ASSERT_TRUE(location);
    }

    void TearDown() override
    {
        // The manager lets go of the widgets and the session of the player while both still exist;
        // the base class closes the sample last.
        manager.BindGui(nullptr, nullptr, nullptr);
        SessionState::Instance()->DetachStores();
        GuiSampleTest::TearDown();
    }

    // Sends a line along the chat's own path: into the shared queue, then through Update into the
    // channel. The cursor is parked away from the links meanwhile, so no hover or click
    // interferes.
    void Deliver(const std::string& sender, const std::string& text)
    {
        MessageQueue::Instance()->Push(MakeCounted<MSGData>(sender, "", text));
        Frame(kIdleX, kIdleY);
        manager.Update();
    }

    // The last link shown in the view.
    Vector2 LinkPoint() const
    {
        // A function that returns a value cannot use a fatal assertion, so a missing link is
        // reported and the default point is returned.
        Vector2 point;
        EXPECT_TRUE(FindLastLink(*view, point));
        return point;
    }

    // Move, press and release each get a frame of their own so the screen sees them one after the
    // other. The 3 is the number of the input event, not the one passed to Activate, which refuses
    // 3 for a nick.
    void RightClick(const Vector2& point)
    {
        Frame(point.x, point.y);
        engine_events::PressButton(3);
        Frame(point.x, point.y);
        engine_events::ReleaseButton(3);
        Frame(point.x, point.y);
    }

    // Gives the input's content with links in markup form, for example "hi #{:nick|Alice} ",
    // however the box displays them.
    std::string Typed() const { return input->GetText(false, true); }

    IntrusivePtr<Player> player { MakeCounted<Player>() };
    IntrusivePtr<GUITab> tabs;
    IntrusivePtr<GUIEditBox> view;
    IntrusivePtr<GUIEditBox> input;
    MessageManager manager;
    IntrusivePtr<MsgChannelData> location;
    std::vector<std::string> asked;
};

TEST_F(ChatLinkClicks, AClickTypesTheNickAndADoubleClickTakesBothClicksBackAndAsksOnce)
{
    // The typed text must be the same whether the input box draws links or shows their markup as
    // characters.
    for (bool inputShowsLinks : { false, true }) {
        input->SetMarkupFlags(true, false, inputShowsLinks, false);
        input->SetText("hi ");
        asked.clear();
        Deliver("Alice", "hello");
        const Vector2 link = LinkPoint();

        Click(link.x, link.y);
        EXPECT_EQ(Typed(), "hi #{:nick|Alice} ") << inputShowsLinks;
        EXPECT_TRUE(input->HasFocus());
        // Chunks 0 to 2 are the three characters of "hi ", so chunk 3 is the first one the click
        // added: a whole link, or just the character # when links are not shown.
        const int32_t typedKind = input->GetLine(0)->GetChunk(3)->kind;
        EXPECT_EQ(typedKind, inputShowsLinks ? GUIEditBox::Chunk::kLink : GUIEditBox::Chunk::kCharacter);
        EXPECT_TRUE(asked.empty());

        input->SetText("hi ");
        // Enough time passes that the earlier click cannot pair with the next one into a double
        // click.
        Advance(1000);
        Click(link.x, link.y);
        // The first click types the nick and the second turns the pair into a double click, which
        // takes the typed text out again and asks once.
        Click(link.x, link.y);
        EXPECT_EQ(Typed(), "hi ") << inputShowsLinks;
        EXPECT_EQ(asked, std::vector<std::string> { "Alice" }) << inputShowsLinks;
        // Keeps the last click from pairing with the first click of the next round.
        Advance(1000);
    }
}

TEST_F(ChatLinkClicks, ARightClickAsksWhoThePlayerIs)
{
    input->SetText("hi");
    Deliver("Alice", "hello");
    const Vector2 link = LinkPoint();
    RightClick(link);
    EXPECT_EQ(asked, std::vector<std::string> { "Alice" });
    // Unlike a plain click, the right click leaves the input as it was.
    EXPECT_EQ(Typed(), "hi");
}

TEST_F(ChatLinkClicks, CtrlClickOpensThePrivateChannelOfAnotherPlayerOnly)
{
    struct Case {
        const char* sender;
        bool hiddenChannelBefore;
        const char* selected;
        size_t channels;
    };
    // The own nick is recognised in any case, so "kestrel" opens nothing and the location channel
    // stays the only one. A hidden channel is selected again and not doubled, so the count is 2 in
    // both rounds for Alice.
    const Case cases[] = {
        { "kestrel", false, "", 1 },
        { "Alice", false, "Alice", 2 },
        { "Alice", true, "Alice", 2 },
    };
    for (const Case& c : cases) {
        // Drops the channel the previous round opened, so the count starts again from the location
        // channel.
        manager.RemoveChannels(c.sender);
        // The ctrl-click of an earlier round may have changed the tab. A tab item is found by its
        // channel's serial, and the location has to be in view for the new line's link to be
        // found.
        tabs->Select(tabs->IndexOf(tabs->FindItem(static_cast<int64_t>(location->serial)).Get()));
        if (c.hiddenChannelBefore)
            manager.CreateChannel(c.sender, false, false)->hidden = true;
        Deliver(c.sender, "hello");
        const Vector2 link = LinkPoint();
        // Takes the focus away, so that the check below shows the click gave it back.
        screen->SetFocusedEditBox(nullptr);

        // The key stays down for the whole click and is let go afterwards; otherwise the click
        // would type the nick.
        engine_events::PressKey(engine_events::Key::LeftCtrl);
        Click(link.x, link.y, 400);
        engine_events::ReleaseKey(engine_events::Key::LeftCtrl);
        Frame(kIdleX, kIdleY, 400);

        EXPECT_EQ(manager.GetSelectedChannel()->name, c.selected) << c.sender;
        EXPECT_EQ(manager.channels.size(), c.channels) << c.sender;
        EXPECT_TRUE(input->HasFocus()) << c.sender;
        EXPECT_EQ(Typed(), "") << c.sender;
        EXPECT_TRUE(asked.empty()) << c.sender;
    }
}

TEST_F(ChatLinkClicks, AnAddressClickTypesTheAddress)
{
    input->SetText("at ");
    Deliver("", "Server at #{:ip|10.0.0.1}");
    const Vector2 link = LinkPoint();
    // The address handler takes button 1 alone, so the right click must leave the input untouched.
    RightClick(link);
    EXPECT_EQ(Typed(), "at ");
    Click(link.x, link.y, 400);
    // The whole link is typed, followed by a space, so typing can go on directly after it.
    EXPECT_EQ(Typed(), "at #{:ip|10.0.0.1} ");
    EXPECT_TRUE(input->HasFocus());
}

TEST_F(ChatLinkClicks, WithBakingOnALinkIsOneTexturedNode)
{
    // A global switch, turned off right after the one call that needs it, so a failed assertion
    // below cannot leave it on for other tests.
    BakeTextBlocks = true;
    LinkHandler_Nick nick(manager);
    IntrusivePtr<TextObject> link = nick.CreateTextNode({ "Alice" }, TextRun("", nullptr, 0xFFFFFFFF, 0));
    BakeTextBlocks = false;
    ASSERT_TRUE(link && link->node);
    EXPECT_TRUE(link->node->GetTexture());
    int32_t drawn = 0;
    // A node without descendants may give null, and the count then stays 0.
    if (IntrusivePtr<HierarchyNode::Attachment> below = link->node->CollectDescendants()) {
        for (const IntrusivePtr<HierarchyNode>& node : below->Nodes())
            drawn += DynamicPtrCast<SceneNode>(node)->GetGeometry().width > 0 ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0) << "the caption's glyphs are painted into the underline's texture";
    // The link still needs an area to be clicked, even though its glyphs are no nodes of their
    // own.
    EXPECT_GT(link->max.x - link->min.x, 0.0f);
}

}
