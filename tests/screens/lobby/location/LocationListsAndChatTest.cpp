/*
 * Checks the lobby's location screen by driving the real screen against a scripted peer and
 * reading back the resulting widgets, scene nodes and wire messages. The fixture builds the scene,
 * connects, enters the lobby and switches to the screen; the tests then put tags into
 * client->playerLists and have the screen fill or lay itself out. A fill turns a list into grid
 * rows plus a parallel list of shown nicks, and a row's value is the index that leads from a
 * selected or clicked row back to its nick. Chat tests set the selection, the clock and the typed
 * text first, then press Enter or the button and compare what the peer received with the box,
 * history and tabs.
 */
#include "client/ChatSender.h"
#include "client/config/UserConfig.h"
#include "gui/EditBoxText.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/IconManager.h"
#include "gui/InputHistory.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/lobby/Tournament.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyTagWire.h"
#include "support/SceneChildren.h"

#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

namespace {

using engine_events::Key;

// Widget positions are measured from the window's centre, so the layout tests expect the left edge
// at 800 * -0.5 = -400 and the page buttons at 30 - 300 = -270.
constexpr int kListsWidth = 800;
constexpr int kListsHeight = 600;
// The player stands in this area, and the online counter test sends the same id so that the first
// entry of its message counts as the current area.
constexpr uint16_t kListsArea = 1;
// Serves twice: SetUp moves the clock on by this much, and the chat cases use it as a gap since
// the last line that is long enough not to count as flooding.
constexpr int64_t kListsLongAgoMs = 100000;

// A nick alone gives a visible tag in the first group, since state and flags default to 0. A
// nonzero state moves the tag towards the offline or in-battle rows, and flags carry rank and
// invisibility bits.
struct Row {
    std::string nick;
    int32_t state { 0 };
    uint16_t flags { 0 };
};

// The lobby in a window taking keys, the session connected to the scripted peer, the player standing in area 1.
class LobbyListsOnScreen : public LobbyPeerFixture {
protected:
    // The order matters: prototypes and scene come first, then the session, then the player's
    // fields, and the switch to the location screen comes last so that the screen starts from
    // finished data.
    void SetUp() override
    {
        UseDataPrototypes(folder);
        graph = StartGuiScene(folder, kListsWidth, kListsHeight);
        ASSERT_TRUE(graph);
        SetStartupPopupLayouts();
        ClickBlockedUntil = 0;
        LocationManager::Instance()->Load(kLocationsFileName);
        Connect();
        EnterLobby();
        Advance(kListsLongAgoMs);
        // Dereferenced without a check, so this must stay after EnterLobby, by which time the
        // client is expected to hold its own player.
        Player& own = *client->ownPlayer;
        own.SetNick("Hero");
        own.level = 3;
        own.shortValues[2] = 1;
        own.counters[8] = 5;
        own.locationId = kListsArea;
        client->messages.ownNick = "Hero";
        // Gives each kind an empty block instead of leaving whatever the login produced, so a test
        // sees just the rows it sets itself.
        for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
            list = MakeCounted<PlayerTagSortedBlock>();
        // Shared is static and outlives the screen, so it is reset here or the current page, icons
        // and captions of one test would leak into the next. It must happen before the switch
        // below creates the screen.
        LocationScreen::Shared = LocationSharedState();
        LocationScreen::Shared.firstInputPending = false;
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        SwitchToLocationAction().Execute();
        // The cast gives null when the screen is absent or of another type, and the assertion
        // below then stops the test before anything uses it.
        location = IntrusivePtr<LocationScreen>(
            dynamic_cast<LocationScreen*>(ScreenManager::Instance()->FindByName("LocationScreen").Get()));
        ASSERT_TRUE(location);
        Frame();
        Frame();
        // Empties the queue of messages raised while entering, so they cannot be taken for the
        // effect of a test's own action.
        while (MessageQueue::Instance()->Pop()) { }
    }

    // The fixture's own reference is dropped first so that it does not keep the screen alive past
    // RemoveAll. The task manager then runs once more before the player is cleared.
    void TearDown() override
    {
        location = nullptr;
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        client->ownPlayer = nullptr;
    }

    // Moves the clock before running the tasks, so the tasks of this frame already see the new
    // time. The default step is 10 ms, which makes 100 frames one second of game time.
    void Frame(int64_t milliseconds = 10)
    {
        Advance(milliseconds);
        RunTasksAt(graph->GetEngine(), 2, 2);
    }

    // Puts the rows into the list of the kind, in place of what it held.
    void SetList(int32_t kind, const std::vector<Row>& rows)
    {
        // Only the client's list changes here. The grid keeps its old rows until the test calls
        // FillPlayerList.
        auto block = MakeCounted<PlayerTagSortedBlock>();
        for (const Row& row : rows) {
            auto tag = MakeCounted<PlayerTag>(row.nick);
            tag->locationState = row.state;
            tag->flags = row.flags;
            tag->level = 7;
            // Inserted after its fields are set, so the block never places a half-filled tag.
            block->Insert(tag);
        }
        client->playerLists[static_cast<size_t>(kind)] = block;
    }

    // The index is not checked, so the kind must be 0 to 3: location, friends, ignored, clan.
    GUIGrid& Grid(int32_t kind) const { return *location->GetPlayerGrids()[static_cast<size_t>(kind)]; }

    // The rows whose node carries the separator line.
    std::vector<int32_t> SeparatorRows(int32_t kind) const
    {
        std::vector<int32_t> rows;
        // Child 0 of a row's node is the nick line, so whatever follows it must be a separator and
        // is checked for texture, size and place. A row is pushed once per extra child, so two
        // lines on row 2 would give { 2, 2 } and fail the comparison with { 2 }.
        for (int32_t row = 0; row < Grid(kind).GetItemCount(); ++row) {
            const std::vector<IntrusivePtr<SceneNode>> parts = Children(*Grid(kind).GetItem(row)->GetNode());
            for (size_t part = 1; part < parts.size(); ++part) {
                EXPECT_EQ(parts[part]->GetTextureName(), "/texture/gui/screen/dot.png");
                EXPECT_EQ(parts[part]->GetGeometry().displayWidth, 152.0f);
                EXPECT_EQ(parts[part]->GetGeometry().displayHeight, 1.0f);
                EXPECT_EQ(parts[part]->GetPosition().x, 69.0f);
                EXPECT_EQ(parts[part]->GetPosition().y, 9.0f);
                rows.push_back(row);
            }
        }
        return rows;
    }

    GUIEditBox& Input() const { return *location->GetObject<GUIEditBox>("inputbox"); }

    // Enter pressed and let go with the modifiers held, a frame each.
    void PressEnter(const std::vector<Key>& modifiers)
    {
        // Modifiers go down a frame ahead of Return, so they already count as held when the edit
        // box handles the key. They are let go only after Return has been released.
        for (Key key : modifiers)
            engine_events::PressKey(key);
        Frame();
        engine_events::PressKey(Key::Return);
        Frame();
        engine_events::ReleaseKey(Key::Return);
        for (Key key : modifiers)
            engine_events::ReleaseKey(key);
        Frame();
    }

    SceneGraph* graph { nullptr };
    IntrusivePtr<LocationScreen> location;
};

// What the nodes of a subtree draw: textures, quad sizes and colours, depth first.
std::string Looks(const SceneNode& node)
{
    // The brackets keep nesting distinct, so a child and a sibling with equal looks give different
    // strings. A separator, for example, reads "/texture/gui/screen/dot.png:152.000000x1.000000#"
    // followed by its first colour and "()". Positions are not part of the string, so tests that
    // care about them compare them separately.
    std::string looks = node.GetTextureName() + ":" + std::to_string(node.GetGeometry().displayWidth) + "x"
        + std::to_string(node.GetGeometry().displayHeight) + "#" + std::to_string(node.GetGeometry().colors[0]) + "(";
    for (const IntrusivePtr<SceneNode>& child : Children(node))
        looks += Looks(*child);
    return looks + ")";
}

// The looks of a nick line built on its own.
std::string LineLooks(const PlayerTag& tag, int32_t colorMode, int32_t iconKind)
{
    auto node = MakeCounted<SceneNode>();
    // The arguments must match what the screen passes when it builds a row, because the test
    // compares both results as strings. A change of width or colour on one side alone makes the
    // rows test fail.
    BuildTextBlock(tag.FormatNickLine(0, 125, colorMode, iconKind), node, 0, 0xFFFFFFFF, -1, 0xFF000000);
    return Looks(*node);
}

// One fill and its expected result. The rows are the raw list, shown is the order of nicks after
// filtering, and separators holds the row indexes that carry a line.
struct FillCase {
    const char* what;
    int32_t kind;
    uint16_t ownFlags;
    bool ignoreOption;
    std::vector<Row> rows;
    std::vector<std::string> shown;
    std::vector<int32_t> separators;
};

// In the location list a line marks the first tag with a nonzero state; among friends and clan
// mates it marks the first with state 4, so Cid with state 1 still belongs to the upper group.
// Flag 0x0400 hides Eve from an ordinary viewer, while a viewer with 0x08 sees her if she also has
// 0x08 but not if she has 0x40, and a viewer with 0x80 sees that one too.
TEST_F(LobbyListsOnScreen, FillsFollowTheOptionTheViewerAndTheGroups)
{
    // The ignore option is checked against this list, so Bob vanishes from the location list when
    // the option is on. In the mixed rows that moves the line from row 2 to row 1, as Cid moves
    // up.
    SetList(GameClient::kListIgnore, { { "Bob" } });
    const std::vector<Row> mixed = { { "Ann" }, { "Bob" }, { "Cid", 1 }, { "Dan", 4 } };
    // Whether a line is drawn depends on the tags in the block, not on the rows shown. With Cid
    // first in the block there is no line, but with Bob ahead of him and filtered out, Cid lands
    // on row 0 and still carries one.
    const FillCase cases[] = {
        { "all, option off", 0, 0, false, mixed, { "Ann", "Bob", "Cid", "Dan" }, { 2 } },
        { "all, option on", 0, 0, true, mixed, { "Ann", "Cid", "Dan" }, { 1 } },
        { "second group first in the block", 0, 0, false, { { "Cid", 1 }, { "Dan", 4 } }, { "Cid", "Dan" }, {} },
        { "second group first shown", 0, 0, true, { { "Bob" }, { "Cid", 2 } }, { "Cid" }, { 0 } },
        { "one group", 0, 0, false, { { "Ann" }, { "Bob" } }, { "Ann", "Bob" }, {} },
        { "invisible to a player", 0, 0, false, { { "Ann" }, { "Eve", 0, 0x0400 } }, { "Ann" }, {} },
        { "invisible helper to a helper", 0, 0x08, false, { { "Ann" }, { "Eve", 0, 0x0408 } }, { "Eve", "Ann" }, {} },
        { "invisible moderator to a helper", 0, 0x08, false, { { "Ann" }, { "Eve", 0, 0x0440 } }, { "Ann" }, {} },
        { "invisible moderator to the top level", 0, 0x80, false, { { "Eve", 0, 0x0440 } }, { "Eve" }, {} },
        { "friends: offline after the rest", 1, 0, true,
            { { "Ann" }, { "Cid", 1 }, { "Dan", 4 }, { "Eve", 0, 0x0400 } },
            { "Ann", "Eve", "Cid", "Dan" }, { 3 } },
        { "ignored: every tag, no separator", 2, 0, true, { { "Bob" }, { "Dan", 4 }, { "Eve", 0, 0x0400 } },
            { "Bob", "Eve", "Dan" }, {} },
        { "clan: offline after the rest", 3, 0, false, { { "Ann" }, { "Cid", 1 }, { "Dan", 4 } },
            { "Ann", "Cid", "Dan" }, { 2 } },
    };
    for (const FillCase& c : cases) {
        // Viewer flags, option and list all have to be in place before the fill, which applies
        // them as it builds the rows.
        client->ownPlayer->flags = c.ownFlags;
        UserConfig::Instance()->settings.ignore[UserSettings::kIgnorePlayerList] = c.ignoreOption;
        SetList(c.kind, c.rows);
        location->FillPlayerList(c.kind);
        EXPECT_EQ(location->shownNicks[static_cast<size_t>(c.kind)], c.shown) << c.what;
        ASSERT_EQ(Grid(c.kind).GetItemCount(), static_cast<int32_t>(c.shown.size())) << c.what;
        // The value must equal the row index, as it is what the selection, chat and right-click
        // code use to look up the nick.
        for (int32_t row = 0; row < Grid(c.kind).GetItemCount(); ++row)
            EXPECT_EQ(Grid(c.kind).GetItem(row)->GetValue(), row) << c.what;
        EXPECT_EQ(SeparatorRows(c.kind), c.separators) << c.what;
        // The ignored-list case overwrites the very list that the option is checked against, so
        // Bob is put back for the cases after it.
        if (c.kind == GameClient::kListIgnore)
            SetList(GameClient::kListIgnore, { { "Bob" } });
    }
}

// Each row is compared with a nick line built separately from the same tag, so a wrong icon or
// colour mode shows up as a different string of looks.
TEST_F(LobbyListsOnScreen, RowsCarryTheirIconKindHintAndTextPlace)
{
    // With the option on, Gus would be filtered out of the location list and his icon could not be
    // checked there.
    UserConfig::Instance()->settings.ignore[UserSettings::kIgnorePlayerList] = false;
    SetList(GameClient::kListFriends, { { "Fay" } });
    SetList(GameClient::kListIgnore, { { "Gus" } });
    SetList(GameClient::kListClan, { { "Ann" } });
    SetList(GameClient::kListLocation, { { "Ann" }, { "Def" }, { "Fay" }, { "Gus" }, { "Att" } });
    client->blockpostInfo = MakeCounted<BlockpostInfo>();
    // Fay is both a friend and a name on this side, which is what proves the precedence: her icon
    // is 4 for the side, and becomes 1 for the friend once the blockpost is gone.
    client->blockpostInfo->sideNames[0] = { "Def", "Fay" };
    client->blockpostInfo->sideNames[1] = { "Att" };
    location->FillPlayerList(0);
    location->FillPlayerList(1);
    location->FillPlayerList(2);
    location->FillPlayerList(3);

    struct IconCase {
        int32_t kind;
        std::string nick;
        int32_t colorMode;
        int32_t icon;
    };
    // A helper of a blockpost side shows the side before his relation.
    const IconCase cases[] = {
        { 0, "Ann", 2, 0 }, { 0, "Def", 2, 4 }, { 0, "Fay", 2, 4 }, { 0, "Gus", 2, 2 }, { 0, "Att", 2, 5 },
        { 1, "Fay", 3, 0 }, { 2, "Gus", 3, 0 }, { 3, "Ann", 3, 3 },
    };
    for (const IconCase& c : cases) {
        const std::vector<std::string>& nicks = location->shownNicks[static_cast<size_t>(c.kind)];
        // A nick that is not shown yields the size of the list, which the assertion below turns
        // into a failure before the index is used.
        const auto row = static_cast<int32_t>(std::find(nicks.begin(), nicks.end(), c.nick) - nicks.begin());
        ASSERT_LT(static_cast<size_t>(row), nicks.size()) << c.nick;
        IntrusivePtr<GUIGridItem> item = Grid(c.kind).GetItem(row);
        IntrusivePtr<PlayerTag> tag = client->playerLists[static_cast<size_t>(c.kind)]->FindByNick(c.nick);
        const std::vector<IntrusivePtr<SceneNode>> parts = Children(*item->GetNode());
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(Looks(*parts[0]), LineLooks(*tag, c.colorMode, c.icon)) << c.kind << " " << c.nick;
        EXPECT_EQ(parts[0]->GetPosition(), Vector3(-64, -9, -0.2f));
        EXPECT_EQ(item->caption, tag->FormatHint()) << c.nick;
    }
    // Without the blockpost the relation shows.
    client->blockpostInfo = nullptr;
    location->FillPlayerList(0);
    const IntrusivePtr<PlayerTag> fay = client->playerLists[0]->FindByNick("Fay");
    // The shown order is Ann, Att, Def, Fay, Gus whatever the order of insertion, which puts Fay
    // on row 3.
    ASSERT_EQ(location->shownNicks[0][3], "Fay");
    EXPECT_EQ(Looks(*Children(*Grid(0).GetItem(3)->GetNode())[0]), LineLooks(*fay, 2, 1));
}

// The cases run in sequence on one list and each builds on the one before, so their order cannot
// be changed without changing the expected rows.
TEST_F(LobbyListsOnScreen, SelectionFollowsTheNickAndTheScrollStays)
{
    std::vector<Row> many;
    // Forty rows plus Bob make 41, enough to overflow the grid. Without the overflow there would
    // be nothing to scroll and the scroll check would prove nothing.
    for (int32_t index = 10; index < 50; ++index)
        many.push_back({ "N" + std::to_string(index) });
    many.push_back({ "Bob" });
    SetList(0, many);
    location->FillPlayerList(0);
    GUIGrid& grid = Grid(0);
    ASSERT_GT(grid.GetItemCount(), grid.GetRows());
    grid.Select(0);
    ASSERT_EQ(location->shownNicks[0][0], "Bob");
    grid.SetScrollPos(34);

    struct SelectionCase {
        const char* what;
        const char* added;
        const char* removed;
        int32_t selected;
    };
    // Al sorts before Bob and pushes him from row 0 to row 1, while Zed sorts after him and
    // changes nothing. Once Bob has left, the selection is gone for good: his return does not
    // bring it back, so the last case still expects -1.
    const SelectionCase cases[] = {
        { "same rows", nullptr, nullptr, 0 },
        { "a row before", "Al", nullptr, 1 },
        { "a row after", "Zed", nullptr, 1 },
        { "the nick left", nullptr, "Bob", -1 },
        { "back again", "Bob", nullptr, -1 },
    };
    for (const SelectionCase& c : cases) {
        if (c.added)
            client->playerLists[0]->Insert(MakeCounted<PlayerTag>(c.added));
        if (c.removed)
            client->playerLists[0]->RemoveByNick(c.removed);
        location->FillPlayerList(0);
        EXPECT_EQ(grid.GetSelected(), c.selected) << c.what;
        if (c.selected >= 0) {
            EXPECT_EQ(location->shownNicks[0][static_cast<size_t>(c.selected)], "Bob") << c.what;
        }
        EXPECT_EQ(grid.GetScrollPos(), 34) << c.what;
    }
    // A kind out of range and a list the client does not hold fill nothing.
    location->FillPlayerList(-1);
    // Kinds run from 0 to 3, so -1 and 4 are the nearest values outside on either side.
    location->FillPlayerList(4);
    client->playerLists[1] = nullptr;
    location->FillPlayerList(1);
    EXPECT_EQ(Grid(1).GetItemCount(), 0);
}

TEST_F(LobbyListsOnScreen, TheOnlineCounterFollowsMessage205)
{
    Wire online;
    // The body is a count of 2 followed by an area id and two numbers for each area. The caption
    // is expected to show 12 for the current area and 12 + 30 = 42 for all areas together.
    online << int16_t { 2 } << int16_t { kListsArea } << uint16_t { 12 } << uint16_t { 0 } << int16_t { 2 }
           << uint16_t { 30 } << uint16_t { 0 };
    const int32_t before = location->onlineCounterUpdates;
    ASSERT_TRUE(peer.Send(Message(205, online.Get())));
    // The message arrives through the connection at some later frame, so the loop waits for the
    // screen's update count to change and gives up after 100 frames rather than hanging.
    for (int frame = 0; frame < 100 && location->onlineCounterUpdates == before; ++frame)
        Frame();
    const std::string text = FormatText(Text("Screen.Main.online"), { 12, 42 });
    EXPECT_EQ(location->GetComponent("onlinecounter")->GetCaption(), text);
    EXPECT_EQ(location->GetComponent("areatitle")->GetHint(), text);
    EXPECT_EQ(location->GetComponent("areatitle")->GetCaption(), client->currentArea->GetTitle());

    // Without a current area the counter stays as it was.
    client->ownPlayer->locationId = 999;
    Frame();
    ASSERT_FALSE(client->currentArea);
    ASSERT_TRUE(peer.Send(Message(205, online.Get())));
    const int32_t updates = location->onlineCounterUpdates;
    // Makes no claim about the update count: the loop ends on a counted update or after 100
    // frames, and the old caption must stand in both cases.
    for (int frame = 0; frame < 100 && location->onlineCounterUpdates == updates; ++frame)
        Frame();
    EXPECT_EQ(location->GetComponent("onlinecounter")->GetCaption(), text);
}

TEST_F(LobbyListsOnScreen, OneListShowsUnderItsPressedTab)
{
    const char* const tabs[] = { "playerlistall", "playerlistfriend", "playerlistignore", "playerlistclan" };
    // The second pass also proves that the list and tab of the first are put back, since kind 0
    // must then be hidden and its tab enabled again.
    for (int32_t kind : { 0, 2 }) {
        location->SelectPlayerList(kind);
        for (int32_t list = 0; list < LocationScreen::kPlayerListCount; ++list) {
            EXPECT_EQ(Grid(list).GetRoot()->IsVisible(), list == kind) << kind << " " << list;
            // The tab of the shown list is disabled, which is how it looks pressed and why it
            // cannot be clicked again.
            EXPECT_EQ(location->GetComponent(tabs[list])->IsEnabled(), list != kind) << kind << " " << list;
        }
    }
}

// One press of Enter: what was typed and held, and what must then be sent, left in the box, stored
// in the history and opened as a tab.
struct SayCase {
    const char* what;
    std::string typed;
    std::vector<Key> modifiers;
    // The row of the all list selected, -1 none.
    int32_t selected;
    // Game time between the last sent line and this one. A gap of 100 ms is refused as flooding,
    // one of 100000 ms is not.
    int64_t sinceLastLineMs;
    // The 204 body's target and text; nothing sent when sent is false.
    bool sent;
    std::string target;
    std::string text;
    // Empty when the line was used up, which includes a line dropped for a banned word. The typed
    // text stays when the player may want to try again: no row selected, or too soon after the
    // last line.
    std::string boxAfter;
    bool stored;
    // The private tab selected afterwards, or empty.
    std::string privateTab;
};

// Ctrl sends to the selected row and Shift overrides it. A private line that is empty or banned
// still opens the nick's tab though nothing goes out, whereas a flooded one opens none.
TEST_F(LobbyListsOnScreen, TheChatLineSendsAsTheKeysAndTheListSay)
{
    folder.WriteFile("bannedwords.txt", "idiot\n");
    ASSERT_TRUE(BannedWordList::Instance()->Load(folder / "bannedwords.txt"));
    SetList(0, { { "Ann" }, { "Bob" } });
    location->FillPlayerList(0);
    // Ctrl takes its target from the list currently shown, so the location list has to be the
    // current one.
    location->SelectPlayerList(0);
    const SayCase cases[] = {
        { "plain line", "hello all", {}, -1, kListsLongAgoMs, true, "", "hello all", "", true, "" },
        { "clan prefix", "/c clan news", {}, -1, kListsLongAgoMs, true, "$c", "clan news", "", true, "" },
        { "ctrl to the selected", "psst", { Key::RightCtrl }, 1, kListsLongAgoMs, true, "Bob", "psst", "", true,
            "Bob" },
        { "left ctrl, prefix dropped", "/t hi Ann", { Key::LeftCtrl }, 0, kListsLongAgoMs, true, "Ann", "hi Ann", "",
            true, "Ann" },
        { "shift and ctrl go to the tab", "to all", { Key::LeftShift, Key::RightCtrl }, 1, kListsLongAgoMs, true, "",
            "to all", "", true, "" },
        { "empty private line", "", { Key::RightCtrl }, 1, kListsLongAgoMs, false, "", "", "", false, "Bob" },
        { "no selection", "lost", { Key::RightCtrl }, -1, kListsLongAgoMs, false, "", "", "lost", false, "" },
        { "banned word", "you idiot", {}, -1, kListsLongAgoMs, false, "", "", "", false, "" },
        { "banned word privately", "idiot", { Key::RightCtrl }, 0, kListsLongAgoMs, false, "", "", "", false, "Ann" },
        { "flood", "again", {}, -1, 100, false, "", "", "again", false, "" },
        { "flood privately", "again", { Key::RightCtrl }, 1, 100, false, "", "", "again", false, "" },
    };
    MessageManager& chat = client->messages;
    for (const SayCase& c : cases) {
        // Clears the private channels of the previous case, so a channel found afterwards was
        // opened by this one.
        for (const char* nick : { "Ann", "Bob" })
            chat.RemoveChannels(nick);
        if (IntrusivePtr<MsgChannelData> area = chat.FindChannel(""))
            area->CreateTab(true);
        Grid(0).Select(c.selected);
        // Set back from the current time just before the key presses. The frames inside PressEnter
        // add some 20 ms before Return is handled, so the gap of 100 ms grows slightly but still
        // counts as flooding.
        client->lastChatTime = Application::Instance()->GetGameTimer()->GetTime() - c.sinceLastLineMs;
        // A copy taken before Enter, as the history keeps growing over the cases. The check
        // afterwards is that the same entries remain, plus the typed line if it was sent.
        const std::vector<std::string> history = InputHistory::Instance()->GetEntries();
        Input().SetText(c.typed);
        PressEnter(c.modifiers);
        if (c.sent)
            ExpectReceived(kMessageChatText, Concat({ WireText(c.target), WireText(c.text) }));
        // Runs for sent lines too, so a line that went out twice would also fail.
        ExpectNothingMoreSent();
        EXPECT_EQ(Input().GetText(), c.boxAfter) << c.what;
        std::vector<std::string> expected = history;
        if (c.stored)
            expected.push_back(c.typed);
        // The history holds the line as typed, prefix included: "/c clan news" is stored whole
        // although only "clan news" is sent.
        EXPECT_EQ(InputHistory::Instance()->GetEntries(), expected) << c.what;
        IntrusivePtr<MsgChannelData> selected = chat.GetSelectedChannel();
        ASSERT_TRUE(selected) << c.what;
        EXPECT_EQ(selected->name, c.privateTab) << c.what;
        // Looks for the channels themselves, not just the selected tab, so a private channel
        // opened in the background is caught as well.
        EXPECT_EQ(static_cast<bool>(chat.FindChannel("Ann")) || static_cast<bool>(chat.FindChannel("Bob")),
            !c.privateTab.empty())
            << c.what;
        while (MessageQueue::Instance()->Pop()) { }
    }
}

TEST_F(LobbyListsOnScreen, PrivateSayNeedsAListARowAndAShownNick)
{
    SetList(0, { { "Ann" }, { "Bob" } });
    location->FillPlayerList(0);
    IntrusivePtr<GUIComponent> button = location->GetComponent("privatesaybutton");
    ASSERT_TRUE(button);
    Input().SetText("psst");
    Grid(0).Select(1);
    struct PrivateCase {
        const char* what;
        int32_t list;
        int32_t valueLow;
        int32_t valueHigh;
    };
    // A row whose value names no shown nick is not sent to.
    const PrivateCase cases[] = {
        { "no list shown", -1, 1, 0 },
        { "negative value", 0, -1, -1 },
        { "value past the nicks", 0, 2, 0 },
        { "value past 32 bits", 0, 1, 1 },
    };
    for (const PrivateCase& c : cases) {
        // Sets the shown list directly. The first case passes -1 and the rest 0, so the valid
        // click after the loop finds the location list current again.
        location->currentPlayerList = c.list;
        // The two halves form one 64-bit value. Low 1 with high 1 is 4294967297, which would
        // wrongly name Bob on row 1 if only the low half were read, and 2 is just past the two
        // shown nicks.
        Grid(0).GetItem(1)->valueLow = c.valueLow;
        Grid(0).GetItem(1)->valueHigh = c.valueHigh;
        button->Click(true);
        EXPECT_EQ(Input().GetText(), "psst") << c.what;
        EXPECT_FALSE(client->messages.FindChannel("Bob")) << c.what;
    }
    ExpectNothingMoreSent();
    // Restores the value that the fill gave row 1, so the same click now finds Bob and sends. This
    // shows that the refusals above came from the values and not from the button.
    Grid(0).GetItem(1)->valueLow = 1;
    Grid(0).GetItem(1)->valueHigh = 0;
    button->Click(true);
    ExpectReceived(kMessageChatText, Concat({ WireText("Bob"), WireText("psst") }));
    EXPECT_TRUE(client->messages.FindChannel("Bob"));
    EXPECT_EQ(Input().GetText(), "");

    // The private tab of a nick holding markup shows the nick as typed.
    const std::string marked = "#{warning16}Mole";
    SetList(0, { { marked } });
    location->FillPlayerList(0);
    Grid(0).Select(0);
    // The box was emptied by the line to Bob, so this click has no text to send and is there for
    // the tab it opens.
    button->Click(true);
    IntrusivePtr<MsgChannelData> channel = client->messages.GetSelectedChannel();
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->name, marked);
    const GUITab& tabs = *client->messages.GetTabs();
    // The channel keeps the raw nick as its key, while the tab caption holds the escaped form, so
    // the markup is drawn as characters instead of an icon.
    EXPECT_EQ(tabs.GetItem(tabs.GetSelected())->captions[0], EscapeMarkup(marked));
}


// Lists present besides the location list, and the tabs they must produce. An ignoreLimit of 0
// means that the hint is not checked in that case.
struct TabsCase {
    const char* what;
    std::vector<int32_t> present;
    uint16_t ownFlags;
    // Offsets from the all-list tab of the friend, ignore and clan tabs; -1 hidden.
    std::array<int32_t, 3> offsets;
    bool allShown;
    int32_t ignoreLimit;
};

// Tabs close up with 31 units between them, so a hidden one leaves no gap: with friends and clan
// present, clan sits at 62, and with all lists present at 93. When no other list has rows, the tab
// of the location list is hidden too.
TEST_F(LobbyListsOnScreen, ListTabsFollowThePresentListsWithTheirCountsAndLimits)
{
    const TabsCase cases[] = {
        { "only the location list", {}, 0, { -1, -1, -1 }, false, 0 },
        { "friends and clan", { 1, 3 }, 0, { 31, -1, 62 }, true, 0 },
        { "every list", { 1, 2, 3 }, 0, { 31, 62, 93 }, true, 0 },
        { "a moderator's ignore list", { 2 }, 0x0040, { -1, 31, -1 }, true, 1000 },
        { "a helper's ignore list", { 2 }, 0x0008, { -1, 31, -1 }, true, 1000 },
    };
    const char* const tabs[] = { "playerlistfriend", "playerlistignore", "playerlistclan" };
    const float allX = location->GetComponent("playerlistall")->GetPosition().x;
    for (const TabsCase& c : cases) {
        client->ownPlayer->flags = c.ownFlags;
        for (int32_t kind = 1; kind < LocationScreen::kPlayerListCount; ++kind) {
            const bool present = std::find(c.present.begin(), c.present.end(), kind) != c.present.end();
            // A list counts as present when it has rows, not merely a block. The two rows here are
            // also the 2 expected in the ignore tab's hint.
            SetList(kind, present ? std::vector<Row> { { "Ann" }, { "Bob" } } : std::vector<Row> {});
        }
        location->UpdatePlayerListTabs();
        EXPECT_EQ(location->GetComponent("playerlistall")->IsVisible(), c.allShown) << c.what;
        for (size_t k = 0; k < 3; ++k) {
            IntrusivePtr<GUIComponent> tab = location->GetComponent(tabs[k]);
            EXPECT_EQ(tab->IsVisible(), c.offsets[k] >= 0) << c.what << " " << tabs[k];
            if (c.offsets[k] >= 0) {
                EXPECT_EQ(tab->GetPosition().x - allX, static_cast<float>(c.offsets[k])) << c.what << " " << tabs[k];
            }
        }
        if (c.ignoreLimit != 0) {
            EXPECT_EQ(location->GetComponent("playerlistignore")->GetHint(),
                FormatText(Text("Screen.Main.playerlist_ignore"), { 2, c.ignoreLimit }))
                << c.what;
        }
    }
    // The clan page's button comes with the clan list and carries the clan's emblem and name as typed.
    SetList(GameClient::kListClan, { { "Ann" } });
    location->UpdatePlayerListTabs();
    EXPECT_TRUE(location->GetPageButton(5)->IsVisible());
    SetList(GameClient::kListClan, {});
    // Makes the clan list current after it was emptied, so that hiding its tab forces the screen
    // to fall back to the location list.
    location->SelectPlayerList(GameClient::kListClan);
    location->UpdatePlayerListTabs();
    EXPECT_FALSE(location->GetPageButton(5)->IsVisible());
    EXPECT_EQ(location->currentPlayerList, GameClient::kListLocation) << "the list of a hidden tab is left";
    auto clan = MakeCounted<ClanTag>();
    clan->clanId = 12;
    clan->name = "#{warning16}Wolves";
    client->allClans = MakeCounted<ClanTagBlock>();
    client->allClans->Add(clan);
    // The id ties the player to the entry in allClans. The tab and the page then take their emblem
    // from the id and their caption from the clan's name, which is escaped because it holds
    // markup.
    client->ownPlayer->clanId = 12;
    SetList(GameClient::kListClan, { { "Ann" } });
    location->UpdatePlayerListTabs();
    EXPECT_EQ(location->GetComponent("playerlistclan")->GetCaption(), "#{clan12}");
    EXPECT_EQ(LocationScreen::Shared.pageIcons[5], "#{shield}#{^7}#{clan12}");
    EXPECT_EQ(LocationScreen::Shared.pageCaptions[5], "  " + EscapeMarkup(clan->name));
}

// Recomputes the layout from the left edge: the current page's button takes 168 units, the others
// 54, and x moves half a slot to each centre and half a slot on to the next edge.
TEST_F(LobbyListsOnScreen, PageButtonsLineUpWideForTheCurrentPageAndNarrowForTheOthers)
{
    location->SelectPage(4);
    std::vector<int32_t> shown;
    for (int32_t page = 0; page < LocationScreen::kPageCount; ++page) {
        if (location->GetPageButton(page)->IsVisible())
            shown.push_back(page);
    }
    ASSERT_GE(shown.size(), 2u);
    // A narrow first button is centred at -400 + 27 = -373 and ends at -346, where the next slot
    // begins.
    float x = kListsWidth * -0.5f;
    for (int32_t page : shown) {
        const float half = page == 4 ? 84.0f : 27.0f;
        x += half;
        IntrusivePtr<GUIComponent> button = location->GetPageButton(page);
        EXPECT_EQ(button->GetPosition().x, x) << page;
        EXPECT_EQ(button->GetPosition().y, 30.0f - kListsHeight * 0.5f) << page;
        EXPECT_EQ(button->IsEnabled(), page != 4) << page;
        const std::string& caption = button->GetCaption();
        EXPECT_EQ(caption, LocationScreen::Shared.pageIcons[static_cast<size_t>(page)]
                + (page == 4 ? LocationScreen::Shared.pageCaptions[4] : std::string()))
            << page;
        x += half;
    }
    // This is the right edge of the last slot, where the line begins. With two buttons shown it is
    // 168 - 400 + 54 = -178, the same as x after the loop.
    const float end = 168.0f - kListsWidth * 0.5f + static_cast<float>(shown.size() - 1) * 54.0f;
    EXPECT_EQ(location->GetComponent("hline")->GetPosition().x, end);

    // The current page's button hidden: the first shown page becomes current and is the one shown.
    location->GetPageButton(4)->SetVisible(false);
    location->LayoutPageButtons();
    // The list of shown pages was collected before page 4 was hidden, so this holds only while
    // some page before 4 is shown and stands at the front.
    EXPECT_EQ(LocationScreen::Shared.currentPage, shown.front());
    EXPECT_TRUE(location->GetPage(shown.front())->IsVisible());
    EXPECT_FALSE(location->GetPage(4)->IsVisible());
}

TEST_F(LobbyListsOnScreen, EveryPageButtonDrawsInsideItsSlotWithItsIcon)
{
    // Every page's icon is one of the data tree's icons, so no caption shows the markup as text.
    const std::regex iconName(R"(#\{([A-Za-z_][A-Za-z0-9_]*)\})");
    for (int32_t page = 0; page < LocationScreen::kPageCount; ++page) {
        const std::string& icon = LocationScreen::Shared.pageIcons[static_cast<size_t>(page)];
        std::smatch match;
        ASSERT_TRUE(std::regex_search(icon, match, iconName)) << page << " " << icon;
        EXPECT_TRUE(IconManager::Instance()->FindIcon(match[1].str())) << page << " " << icon;
    }

    // All nine buttons shown, the current page first, in the middle and last: each drawn button lies inside the
    // slot that the layout gives it (the current one wide, the others narrow), so none overlaps its neighbour.
    client->account.flags = 0x02;
    client->tournament->settings.flags = Tournament::kFlagActive;
    for (int32_t page = 0; page < LocationScreen::kPageCount; ++page)
        location->GetPageButton(page)->SetVisible(true);
    // Covers the wide slot at both ends and in the middle. In each case the nine slots span 168 +
    // 8 * 54 = 600 units, from -400 to 200, which fits the window.
    for (int32_t current : { 0, 4, 8 }) {
        location->SelectPage(current);
        float left = kListsWidth * -0.5f;
        for (int32_t page = 0; page < LocationScreen::kPageCount; ++page) {
            const float slot = page == current ? 168.0f : 54.0f;
            IntrusivePtr<GUIComponent> button = location->GetPageButton(page);
            const float width = button->GetNode()->GetGeometry().width;
            const float centre = button->GetPosition().x;
            // A lower bound on the width, since a button with no width would pass both edge checks
            // below without drawing anything.
            EXPECT_GT(width, slot * 0.5f) << current << " " << page;
            EXPECT_GE(centre - width * 0.5f, left) << current << " " << page;
            EXPECT_LE(centre + width * 0.5f, left + slot) << current << " " << page;
            left += slot;
        }
    }
}

// A selected nick and which of the three buttons must be visible for it.
struct ButtonsCase {
    const char* what;
    const char* nick;
    bool info;
    bool whisper;
    bool trade;
};

TEST_F(LobbyListsOnScreen, PlayerButtonsFollowTheSelectedRow)
{
    SetList(0, { { "Ann" }, { "Hero" }, { "Cid", 1 } });
    location->FillPlayerList(0);
    location->SelectPlayerList(0);
    // Ann has to stay last, because the hints checked after the loop belong to the row selected by
    // the final case. Her case is also the only one with the trade button shown: the own nick
    // allows just the info button, and Cid's state of 1 rules out trading.
    const ButtonsCase cases[] = {
        { "the own nick", "Hero", true, false, false },
        { "a player in a battle", "Cid", true, true, false },
        { "a player in the area", "Ann", true, true, true },
    };
    for (const ButtonsCase& c : cases) {
        const auto& nicks = location->shownNicks[0];
        const auto row = static_cast<int32_t>(std::find(nicks.begin(), nicks.end(), c.nick) - nicks.begin());
        Grid(0).Select(row);
        // Called directly after the selection, so the check does not depend on a frame running in
        // between.
        location->UpdatePlayerButtons();
        EXPECT_EQ(location->GetComponent("playerinfobutton")->IsVisible(), c.info) << c.what;
        EXPECT_EQ(location->GetComponent("privatesaybutton")->IsVisible(), c.whisper) << c.what;
        EXPECT_EQ(location->GetComponent("tradebutton")->IsVisible(), c.trade) << c.what;
    }
    EXPECT_EQ(location->GetComponent("tradebutton")->GetHint(), FormatText(Text("Screen.Main.trade_with"), { "Ann" }));
    EXPECT_EQ(location->GetComponent("privatesaybutton")->GetHint(),
        FormatText(Text("Screen.Main.whisper_to"), { "Ann" }));
}

TEST_F(LobbyListsOnScreen, ARightClickedRowPutsTheNickAtTheCaretAsTyped)
{
    struct LinkCase {
        const char* nick;
    };
    // Besides a plain nick, these hold a closing brace, a bar and a complete icon markup,
    // characters that could end or split the inserted link if they were not escaped.
    const LinkCase cases[] = { { "Bob" }, { "Bo}b" }, { "Bo|b" }, { "#{warning16}Mole" } };
    for (const LinkCase& c : cases) {
        SetList(0, { { c.nick } });
        location->FillPlayerList(0);
        location->SelectPlayerList(0);
        Input().SetText("hi ");
        // Column 3 is the end of "hi ", so the nick lands behind the text and gets a space after
        // it, as in "hi Bob ".
        Input().MoveCaret(GUIEditBox::Position { 3, 0 }, false);
        // The list holds a single row, so the first cell is that row and the event goes through
        // the same path as a real right click.
        Grid(0).GetCells().front()->FireEvent(GUIComponent::kRightClick, 0, 0);
        EXPECT_EQ(Input().GetText(false, false), std::string("hi ") + c.nick + " ") << c.nick;
        // Markup in a nick stays characters: no icon, colour or link of its own.
        IntrusivePtr<GUIEditBox::Line> line = Input().GetLine(0);
        for (int32_t i = 0; i < line->GetChunkCount(); ++i)
            EXPECT_NE(line->GetChunk(i)->kind, GUIEditBox::Chunk::kIcon) << c.nick;
    }
    // A row whose value names no shown nick inserts nothing.
    Grid(0).GetItem(0)->valueLow = 5;
    Input().SetText("");
    Grid(0).GetCells().front()->FireEvent(GUIComponent::kRightClick, 0, 0);
    EXPECT_EQ(Input().GetText(), "");
}

}
