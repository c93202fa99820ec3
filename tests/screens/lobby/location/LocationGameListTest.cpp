/*
 * Exercises the game list and the new game page of the location screen: how games become sorted
 * rows, how a row's text and hint are put together, and what creating or joining a game sends.
 * Most tests fill the screen's gameList through SetGames, which rebuilds the grid, then click
 * cells and compare the grid, the Join button and the messages received by the server side. The
 * own player's flags decide which marks and ids show and whether a started game can be entered.
 * Settings and shared screen state outlive a test, so SetUp resets them before it opens the
 * screen.
 */
#include "client/ChatSender.h"
#include "client/config/UserConfig.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/lobby/PlayerTag.h"
#include "model/world/LocationArea.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/location/LocationGameList.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/DrawnBox.h"
#include "support/EngineEvents.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/SceneChildren.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kStarted = GameParamsHeader::kFlagStarted;
// Bits of a player's flags, a different set from a game's: 0x0008 marks a helper here, while in a
// game's flags the same bit gives the gamble mark.
constexpr uint16_t kHelper = 0x0008;
constexpr uint16_t kModerator = 0x0040;
constexpr uint16_t kAdministrator = 0x0080;

// The defaults make a complete row, so a case names only the fields it is about. Designated
// initializers must follow the order of declaration, which is why nick comes before title in the
// tables.
struct Game {
    int64_t id { 0 };
    uint16_t flags { 0 };
    std::string nick { "Alder" };
    std::string title { "Noon duel" };
    int32_t type { 1 };
    uint8_t teams { 2 };
    int8_t levelMin { 3 };
    int8_t levelMax { 9 };
    // Ends up as the last column of the row, the 4 that closes the expected lines.
    int8_t value { 4 };
};

// Builds a new header on each call; header fields that Game does not have keep their own defaults.
IntrusivePtr<GameParamsHeader> MakeGame(const Game& game)
{
    auto header = MakeCounted<GameParamsHeader>();
    header->gameId = game.id;
    header->flags = game.flags;
    header->creatorNick = game.nick;
    header->gametitle = game.title;
    header->gametype = game.type;
    header->teamCount = game.teams;
    header->level_min = game.levelMin;
    header->level_max = game.levelMax;
    header->listValue = game.value;
    return header;
}

// The lobby of a level 3 player in area 1 on the scripted session, driven by the engine's mouse and keys.
class LobbyGameList : public LobbyScreenStage {
protected:
    // The player, lists, settings and shared page are set before the screen opens on page 1, the
    // page with the game list.
    void SetUp() override
    {
        // Ends SetUp when the stage failed to start; the failed assertion alone would leave only
        // StartStage.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        LocationManager::Instance()->Load(kLocationsFileName);
        Player& own = *client->ownPlayer;
        own.SetNick("Hero");
        // The lower end of the default game's range of 3 to 9.
        own.level = 3;
        own.shortValues[2] = 1;
        own.counters[8] = 5;
        own.locationId = 1;
        // Empty lists, so that a creator counts as present or ignored only when a test inserts the
        // tag.
        for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
            list = MakeCounted<PlayerTagSortedBlock>();
        UserConfig::Instance()->settings = UserSettings {};
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        LocationScreen::Shared = LocationSharedState();
        LocationScreen::Shared.firstInputPending = false;
        LocationScreen::Shared.currentPage = 1;
        SwitchToLocationAction().Execute();
        location = DynamicPtrCast<LocationScreen>(ScreenManager::Instance()->FindByName("LocationScreen"));
        ASSERT_TRUE(location);
        Frame();
        // Waits out the pause in which clicks are ignored after a focus gain; the rows are clicked
        // with the mouse.
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
        // Messages queued while the screen opened must not run into the test's first frames.
        while (MessageQueue::Instance()->Pop()) { }
    }

    void TearDown() override
    {
        // The screen must be released before the base class takes the stage down.
        location = nullptr;
        LobbyScreenStage::TearDown();
    }

    // Changes the list first and the grid afterwards: the rows follow only with UpdateGameInfo, so
    // until then the grid still knows which game was selected, and the rebuild can keep it.
    void SetGames(const std::vector<Game>& games)
    {
        location->gameList->Clear();
        for (const Game& game : games)
            location->gameList->Add(MakeGame(game));
        location->UpdateGameInfo();
    }

    GUIGrid& Grid() const { return *location->GetGameGrid(); }

    std::optional<int64_t> SelectedId() const
    {
        // With nothing selected there is no item, and the result is empty rather than 0, so it
        // cannot be mistaken for a game's id.
        IntrusivePtr<GUIGridItem> item = Grid().GetItem(Grid().GetSelected());
        return item ? std::optional(item->GetValue()) : std::nullopt;
    }

    // The rows whose node carries the dotted line besides its text.
    std::vector<int32_t> SeparatorRows() const
    {
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < Grid().GetItemCount(); ++row) {
            const std::vector<IntrusivePtr<SceneNode>> parts = Children(*Grid().GetItem(row)->GetNode());
            // Starts at 1 because part 0 is the row's text. A row with two lines would be listed
            // twice and fail the comparison with the expected rows.
            for (size_t part = 1; part < parts.size(); ++part) {
                const SpriteGeometry& line = parts[part]->GetGeometry();
                EXPECT_EQ(parts[part]->GetTextureName(), "/texture/gui/screen/dot.png");
                EXPECT_EQ(line.displayWidth, kStageWidth - 198.0f);
                EXPECT_EQ(line.displayHeight, 1.0f);
                // Half the line's width less 15: the line is centred on its node except for a
                // shift of 15.
                EXPECT_EQ(line.anchorX, (kStageWidth - 198.0f) * 0.5f - 15.0f);
                EXPECT_EQ(line.anchorY, 9.0f);
                rows.push_back(row);
            }
        }
        return rows;
    }

    // A row clicked with the engine's mouse; the grid shows the game list page.
    void ClickRow(int32_t row)
    {
        // The cast turns a negative row into a huge number, so one comparison covers both ends.
        // The assertion leaves only this method, so callers wrap the call.
        ASSERT_LT(static_cast<size_t>(row), Grid().GetCells().size());
        Click(Grid().GetCells()[static_cast<size_t>(row)]);
    }

    IntrusivePtr<GUIComponent> Join() const { return location->GetComponent("joingamebutton"); }

    IntrusivePtr<LocationScreen> location;
};

// Each case builds one list, may select a game in it, and then builds a second list over the
// first. The selection must follow the game's id, not its row: game 5 is clicked in row 1 and
// found again in row 2 once game 10 has come in above.
TEST_F(LobbyGameList, RebuildsKeepTheSelectedGameAndDrawOneSeparator)
{
    // Mole's games disappear only while the ignore option for created games is on; the last two
    // cases differ in just that.
    client->playerLists[GameClient::kListIgnore]->Insert(MakeCounted<PlayerTag>("Mole"));
    const struct {
        const char* what;
        std::vector<Game> before;
        std::optional<int64_t> select;
        std::vector<Game> after;
        bool ignoreOption;
        // Open games come first, then started ones, each group with the highest id on top: 5,
        // started 9, started 3 and 8 become 8, 5, 9, 3.
        std::vector<int64_t> shown;
        // The line belongs to the first started game, and only when an open game stands above it:
        // row 2 for 8, 5, 9, 3, and none when all games have started.
        std::vector<int32_t> separators;
        std::optional<int64_t> selected;
        // A game that starts while selected stays selected but can no longer be joined by this
        // player, who has no staff flags.
        bool joinEnabled;
    } cases[] = {
        { "only started games", {}, std::nullopt, { { .id = 1, .flags = kStarted }, { .id = 2, .flags = kStarted } },
            true, { 2, 1 }, {}, std::nullopt, false },
        { "open and started", {}, std::nullopt,
            { { .id = 5 }, { .id = 9, .flags = kStarted }, { .id = 3, .flags = kStarted }, { .id = 8 } }, true,
            { 8, 5, 9, 3 }, { 2 }, std::nullopt, false },
        { "the selected game moved down", { { .id = 5 }, { .id = 8 } }, 5,
            { { .id = 5 }, { .id = 8 }, { .id = 10 } }, true, { 10, 8, 5 }, {}, 5, true },
        { "the selected game started", { { .id = 5 }, { .id = 8 } }, 8,
            { { .id = 5 }, { .id = 8, .flags = kStarted } }, true, { 5, 8 }, { 1 }, 8, false },
        { "the selected game vanished", { { .id = 5 }, { .id = 8 } }, 8, { { .id = 5 } }, true, { 5 }, {},
            std::nullopt, false },
        { "ignored creator hidden", {}, std::nullopt, { { .id = 5, .nick = "Mole" }, { .id = 4 } }, true, { 4 }, {},
            std::nullopt, false },
        { "ignored creator shown with the option off", {}, std::nullopt,
            { { .id = 5, .nick = "Mole" }, { .id = 4 } }, false, { 5, 4 }, {}, std::nullopt, false },
    };
    for (const auto& c : cases) {
        UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreGameCreate] = c.ignoreOption;
        SetGames(c.before);
        if (c.select) {
            const std::vector<int64_t> ids = location->GetShownGameIds();
            // The ids come in row order, so the distance from the beginning is the row to click:
            // for 8, 5 the game 5 is row 1.
            const auto row = std::find(ids.begin(), ids.end(), *c.select) - ids.begin();
            ASSERT_NO_FATAL_FAILURE(ClickRow(static_cast<int32_t>(row))) << c.what;
            ASSERT_EQ(SelectedId(), c.select) << c.what;
            EXPECT_TRUE(Join()->IsEnabled()) << c.what;
        }
        SetGames(c.after);
        EXPECT_EQ(location->GetShownGameIds(), c.shown) << c.what;
        EXPECT_EQ(SeparatorRows(), c.separators) << c.what;
        EXPECT_EQ(SelectedId(), c.selected) << c.what;
        EXPECT_EQ(Join()->IsEnabled(), c.joinEnabled) << c.what;
        // Without this the next case's first rebuild would try to keep a selection from this one.
        Grid().Select(-1);
    }
}

// The list and the texts of its rows lie on the page's backdrop, in either language.
TEST_F(LobbyGameList, TheListAndItsRowsLieOnThePagesBackdrop)
{
    constexpr int32_t kEnglish = 0;
    constexpr int32_t kRussian = 12;
    // A creator found in the location list is written with the full nick line instead of a plain
    // name, so the rows are measured with that text.
    auto creator = MakeCounted<PlayerTag>("Alder");
    creator->level = 7;
    client->playerLists[GameClient::kListLocation]->Insert(creator);
    const IntrusivePtr<SceneNode> page = location->GetPage(1)->GetNode();
    // The page draws its backdrop first, under its components.
    const std::vector<IntrusivePtr<SceneNode>> parts = Children(*page);
    ASSERT_FALSE(parts.empty());
    // The box below is taken from this first part, so it has to have a size of its own.
    ASSERT_GT(parts.front()->GetGeometry().width, 0.0f);
    const DrawnBox backdrop = DrawnBox::Of(*parts.front());
    // The root's position is the centre of the grid, so half the width and half the height go to
    // each side.
    const Vector3 centre = Grid().GetRoot()->GetWorldPosition();
    const DrawnBox list { centre.x - Grid().GetWidth() / 2, centre.y - Grid().GetHeight() / 2,
        centre.x + Grid().GetWidth() / 2, centre.y + Grid().GetHeight() / 2 };
    EXPECT_TRUE(backdrop.Holds(list)) << backdrop << " " << list;
    for (const int32_t language : { kEnglish, kRussian }) {
        ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(language));
        // Three rows, 8, 5 and 9 from the top, with differing titles, types, team counts and
        // levels; the started one also brings the dotted line.
        SetGames({ { .id = 5, .title = "Pier fight", .value = 12 }, { .id = 8, .type = 0, .teams = 0 },
            { .id = 9, .flags = kStarted, .levelMin = 2, .levelMax = 10 } });
        Grid().Select(1);
        Frame();
        int32_t texts = 0;
        for (const IntrusivePtr<GUIComponent>& cell : Grid().GetCells()) {
            // Cells without a row are hidden and have no text to measure.
            if (!cell->IsVisible())
                continue;
            // The cell's copy of its row: the text, then the dotted line, which the grid clips.
            for (const IntrusivePtr<SceneNode>& row : Children(*cell->GetNode())) {
                const std::vector<IntrusivePtr<SceneNode>> rowParts = Children(*row);
                // A child without parts of its own is no row copy and holds no text.
                if (rowParts.empty())
                    continue;
                // Only the left and right edges are compared, since a text that is too long would
                // run out sideways.
                const DrawnBox text = DrawnBox::Of(*rowParts.front());
                EXPECT_GE(text.left, backdrop.left) << language << " " << text;
                EXPECT_LE(text.right, backdrop.right) << language << " " << text;
                ++texts;
            }
        }
        // Makes sure the loops met all three texts; had they skipped them, the checks inside would
        // pass unseen.
        EXPECT_EQ(texts, 3) << language;
    }
}

TEST_F(LobbyGameList, RowsCarryTheirLineHintAndId)
{
    auto creator = MakeCounted<PlayerTag>("Alder");
    creator->level = 7;
    client->playerLists[GameClient::kListLocation]->Insert(creator);
    // Stands in front of the rest of the hint when the game has started, even if the creator is
    // elsewhere.
    const std::string started = Text("Screen.NewGame.gamealreadystarted") + "\n";
    const struct {
        const char* what;
        uint16_t ownFlags;
        Game game;
        // The creator's own hint appears only if he is in the location list, and the id only for a
        // helper or moderator. The id 0x100000007 must read 4294967303; cut to 32 bits it would
        // read 7.
        std::string hint;
    } cases[] = {
        { "open game of a player here", 0, { .id = 7 }, creator->FormatHint() },
        { "started game of a player here", 0, { .id = 7, .flags = kStarted }, started + creator->FormatHint() },
        { "creator elsewhere", 0, { .id = 7, .nick = "Gone" }, "" },
        { "helper sees the id", kHelper, { .id = 0x100000007, .nick = "Gone" }, "\n#[*0]GameID: 4294967303" },
        { "moderator, started", kModerator, { .id = 7, .flags = kStarted, .nick = "Gone" },
            started + "\n#[*0]GameID: 7" },
    };
    for (const auto& c : cases) {
        // Set before the rebuild, because the hint is put together while the rows are made.
        client->ownPlayer->flags = c.ownFlags;
        SetGames({ c.game });
        ASSERT_EQ(Grid().GetItemCount(), 1) << c.what;
        IntrusivePtr<GUIGridItem> item = Grid().GetItem(0);
        EXPECT_EQ(item->GetValue(), c.game.id) << c.what;
        EXPECT_EQ(item->caption, c.hint) << c.what;
        const std::vector<IntrusivePtr<SceneNode>> parts = Children(*item->GetNode());
        // Text only: a single game, started or not, has no open game above it and so gets no
        // dotted line.
        ASSERT_EQ(parts.size(), 1u) << c.what;
        EXPECT_EQ(parts[0]->GetPosition(), Vector3((kStageWidth - 240) * -0.5f - 7, -9, -0.2f)) << c.what;
        // An empty text node would still have the right position, so its content is checked
        // separately.
        EXPECT_FALSE(Children(*parts[0]).empty()) << c.what;
    }
}

// Calls the formatter directly and compares whole strings, so the order of the marks, the colours
// and the tab stops are all fixed by the cases.
TEST_F(LobbyGameList, LinesFollowTheFlagsLevelsAndCreator)
{
    auto here = MakeCounted<PlayerTag>("Here");
    here->level = 12;
    client->playerLists[GameClient::kListLocation]->Insert(here);
    auto area = MakeCounted<LocationArea>();
    // A game with as many teams as this has one player per team, which the line calls free for
    // all.
    area->max_players_in_game = 6;
    // The icons put before the name of a creator who is not in the location list; his real rank is
    // not known to the client.
    const std::string rank = FormatRankIcons(0, 0);
    // Title, type, teams, creator, levels and the last byte at the English text's tab stops.
    auto line = [](const std::string& title, const std::string& teams, const std::string& creator,
                    const std::string& levels) {
        // The type's name and the closing 4 are fixed here because no case changes the default
        // type 1 or value 4.
        return "#{<10}" + title + "#{^^0.2}Team battle#{^^0.34}" + teams + "#{^^0.43}" + creator + "#{^^0.63}" + levels
            + "#{^^0.68}4";
    };
    const struct {
        const char* what;
        uint16_t ownFlags;
        Game game;
        // With the area, 6 teams equal its limit and read as free for all; without one the
        // formatter gets null, and 0 teams must still read the same.
        bool withArea;
        // Marks stand in the order warning, diplomacy, gamble, fame, tournament; 0x003E sets all
        // five bits. The warning shows for a helper but not for a plain player, and two different
        // bits give the gamble mark. Equal levels shrink to one number. Percent signs become
        // question marks, and a hash sign before a brace gets a tag put after it, so a player's
        // text cannot open markup of its own.
        std::string expected;
    } cases[] = {
        { "plain", 0, {}, true, line("Noon duel", "2 teams", rank + "Alder", "3-9") },
        { "one level", 0, { .levelMin = 5, .levelMax = 5 }, true, line("Noon duel", "2 teams", rank + "Alder", "5") },
        { "the area's most players", 0, { .teams = 6 }, true, line("Noon duel", "Free for all", rank + "Alder", "3-9") },
        { "no area", 0, { .teams = 0 }, false, line("Noon duel", "Free for all", rank + "Alder", "3-9") },
        { "diplomacy", 0, { .flags = 0x0020 }, true, line("#{dip1} Noon duel", "2 teams", rank + "Alder", "3-9") },
        { "gamble", 0, { .flags = 0x0008 }, true, line("#{gamble16} Noon duel", "2 teams", rank + "Alder", "3-9") },
        { "balance gamble", 0, { .flags = 0x8000 }, true,
            line("#{gamble16} Noon duel", "2 teams", rank + "Alder", "3-9") },
        { "fame", 0, { .flags = 0x0010 }, true, line("#{top_fame16} Noon duel", "2 teams", rank + "Alder", "3-9") },
        { "tournament", 0, { .flags = 0x0004 }, true,
            line("#{tournament16} Noon duel", "2 teams", rank + "Alder", "3-9") },
        { "every mark in order", kHelper, { .flags = 0x003E }, true,
            line("#{warning16}#{dip1} #{gamble16} #{top_fame16} #{tournament16} Noon duel", "2 teams",
                rank + "Alder", "3-9") },
        { "warning unseen by a player", 0, { .flags = 0x0002 }, true,
            line("Noon duel", "2 teams", rank + "Alder", "3-9") },
        { "started", 0, { .flags = kStarted }, true,
            "#{!0xFF639BBB}" + line("Noon duel", "2 teams", rank + "Alder", "3-9") },
        { "percent signs", 0, { .title = "50% off %s" }, true, line("50? off ?s", "2 teams", rank + "Alder", "3-9") },
        { "markup in the title and nick", 0, { .nick = "A#{!0xFFFF0000}", .title = "#{:url|http://x}" }, true,
            line("##{<0}{:url|http://x}", "2 teams", rank + "A##{<0}{!0xFFFF0000}", "3-9") },
        { "creator here", 0, { .nick = "Here" }, true,
            line("Noon duel", "2 teams", here->FormatNickLine(0, 150.0f, 0, 0), "3-9") },
    };
    for (const auto& c : cases) {
        // The formatter takes the viewer's flags from the client, not from an argument, so they
        // must be set before the call.
        client->ownPlayer->flags = c.ownFlags;
        EXPECT_EQ(FormatGameListLine(*MakeGame(c.game), c.withArea ? area.Get() : nullptr), c.expected) << c.what;
    }
}

// Runs each name through the real button. A refused name brings a popup, stays in the box and
// sends nothing; an accepted one is cleaned, sent and stored in the settings.
TEST_F(LobbyGameList, CreateCleansTheNameAndSendsTheGameOrRefuses)
{
    BannedWordList::Instance()->Read("moron\n", "test");
    const struct {
        const char* what;
        std::string typed;
        // The name after cleaning: 25 characters are cut to the first 20, leading blanks go and a
        // percent sign becomes a question mark. A name made of markup alone leaves nothing and is
        // refused like an empty one.
        std::string sent;
        // The key of the popup's text, or null when the game is to be sent.
        const char* refusal;
    } cases[] = {
        { "blanks only", "    ", "", "Screen.Main.gamenamerequire" },
        { "markup only", "#{warning16}#{!0xFFFF0000}", "", "Screen.Main.gamenamerequire" },
        { "banned word", "you moron", "", "Screen.Main.gamenamereinvalid" },
        { "25 characters", "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst", nullptr },
        { "percent sign and leading blanks", "  50% off", "50? off", nullptr },
    };
    location->SelectPage(2);
    Frame();
    IntrusivePtr<GUIEditBox> name = location->GetObject<GUIEditBox>("gamenameeditbox");
    ASSERT_TRUE(name);
    for (const auto& c : cases) {
        name->SetText(c.typed);
        Click(location->GetComponent("newgamebutton"));
        if (c.refusal) {
            IntrusivePtr<PopupScreen> popup = DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
            ASSERT_TRUE(popup) << c.what;
            IntrusivePtr<GUIComponent> message = popup->GetComponent("messagetext");
            ASSERT_TRUE(message) << c.what;
            EXPECT_EQ(message->GetCaption(), Text(c.refusal)) << c.what;
            popup->Close();
            // The popup needs some frames to leave; until the location screen is on top again, the
            // next case's click would not reach the button.
            for (int frame = 0; frame < 200 && ScreenManager::Instance()->Top() != location; ++frame)
                Frame();
            // The player can correct what he typed, so it must come back unchanged, blanks and
            // markup included.
            EXPECT_EQ(name->GetText(), c.typed) << c.what;
            ExpectNothingMoreSent();
            continue;
        }
        // The seed, the timeout and the levels are not set by the test, so they are read from the
        // game just created; the other fields of the message are written out.
        const GameParams& sent = location->GetNewGame();
        Wire wire;
        wire << int64_t { 0 } << uint16_t { 0 } << uint8_t { 1 } << uint8_t { 2 } << sent.header.timeout
             << sent.header.level_min << sent.header.level_max << uint16_t { 0 } << WireText("") << WireText(c.sent)
             << int8_t { 0 } << int16_t { -1 } << WireText("") << uint16_t { 1 } << sent.seed;
        ExpectReceived(401, wire.Get());
        const UserSettings& settings = UserConfig::Instance()->settings;
        // The settings keep the cleaned name, not the typed one.
        EXPECT_EQ(settings.gameTitle, c.sent) << c.what;
        EXPECT_EQ(settings.gameType, 1) << c.what;
        EXPECT_EQ(settings.timeout, sent.header.timeout) << c.what;
        EXPECT_EQ(settings.levelMin, sent.header.level_min) << c.what;
        EXPECT_EQ(settings.levelMax, sent.header.level_max) << c.what;
    }
}

// Row 0 is the open game and row 1 the started one, as open games are listed first.
TEST_F(LobbyGameList, JoinSendsTheRequestOrTheSlashCommand)
{
    SetGames({ { .id = 0x123456789 }, { .id = 40, .flags = kStarted } });
    ASSERT_NO_FATAL_FAILURE(ClickRow(0));
    EXPECT_TRUE(Join()->IsEnabled());
    Click(Join());
    // The id travels as eight bytes, lowest first: 0x123456789 becomes 89 67 45 23 01 and three
    // zeros. The fifth byte would be lost if the id were cut to 32 bits.
    ExpectReceived(404, Concat({ { 0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0 }, WireText("") }));

    // A started game is entered by command, and by a moderator only.
    ASSERT_NO_FATAL_FAILURE(ClickRow(1));
    EXPECT_FALSE(Join()->IsEnabled());
    // The helper bit alone is enough to enter a started game.
    client->ownPlayer->flags = kHelper;
    // New flags do not refresh the button by themselves; the handler is called as if the row had
    // just been selected.
    location->OnGameRowSelected();
    EXPECT_TRUE(Join()->IsEnabled());
    Click(Join());
    ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText("/entergame 40") }));

    // Nothing during the action pause, nor for a game gone from the list.
    client->AbortActivities(60000);
    location->OnJoinGame();
    // Ends the pause, so that the second call can be stopped only by the missing game.
    client->actionPauseUntil = 0;
    // Taken from the list without a rebuild: the grid still has row 40 selected, and the handler
    // has to notice that the game behind it is gone.
    location->gameList->Remove(40);
    location->OnJoinGame();
    // Covers both calls, the one in the pause and the one for the removed game.
    ExpectNothingMoreSent();
}

TEST_F(LobbyGameList, RightClickCopiesTheIdForModeratorsOnly)
{
    SetGames({ { .id = 77 } });
    IntrusivePtr<GUIEditBox> input = location->GetObject<GUIEditBox>("inputbox");
    // A helper can read the id in the row's hint but does not get it copied. The blank after the
    // id lets the moderator type on at once.
    const struct {
        uint16_t flags;
        std::string text;
    } cases[] = { { 0, "" }, { kHelper, "" }, { kModerator, "77 " }, { kAdministrator, "77 " } };
    for (const auto& c : cases) {
        // The rows are not rebuilt between cases, so the flags must be looked up when the click
        // arrives.
        client->ownPlayer->flags = c.flags;
        // Clears the id left by the case before, which would hide a missing copy.
        input->SetText("");
        Grid().GetCells()[0]->FireEvent(GUIComponent::kRightClick, 0, 0);
        EXPECT_EQ(input->GetText(), c.text) << c.flags;
    }
}

TEST_F(LobbyGameList, GameTypeButtonsShowTheAreasTypesAndTheMarker)
{
    location->SelectPage(2);
    auto area = MakeCounted<LocationArea>();
    // Types 3 and 2, listed in that order; the buttons are still placed by type, so 2 comes first.
    area->settings = { { 3, 1 }, { 2, 1 } };
    client->currentArea = area;
    UserConfig::Instance()->settings.gameType = 0;
    // Begins with type 0, which the area does not offer, so the update has to move the choice to
    // the first type it does offer, 2.
    location->OnGameType(location->GetGameTypeButtons()[0]);
    location->UpdateGameTypeButtons();

    const auto& buttons = location->GetGameTypeButtons();
    EXPECT_FALSE(buttons[0]->IsOwnVisible());
    EXPECT_FALSE(buttons[1]->IsOwnVisible());
    // Shown buttons close up from the first place, 100 apart: type 2 at -122 and type 3 at -22.
    EXPECT_EQ(buttons[2]->GetPosition(), Vector3(-122, -6, -1));
    EXPECT_EQ(buttons[3]->GetPosition(), Vector3(-22, -6, -1));
    EXPECT_EQ(buttons[3]->GetHint(), Text("Screen.NewGame.GameTypeHint3"));
    EXPECT_EQ(location->GetNewGameParams().gametype, 2);
    // The chosen type's button is disabled while the other stays open for a click.
    EXPECT_FALSE(buttons[2]->IsOwnEnabled());
    EXPECT_TRUE(buttons[3]->IsOwnEnabled());
    IntrusivePtr<GUIComponent> marker = location->GetComponent("gametypeswitch");
    // The marker shares the chosen button's place and differs only in depth, -0.9 against -1.
    EXPECT_EQ(marker->GetPosition(), Vector3(-122, -6, -0.9f));

    // A click moves the marker and stores the type.
    Click(buttons[3]);
    EXPECT_EQ(location->GetNewGameParams().gametype, 3);
    EXPECT_EQ(UserConfig::Instance()->settings.gameType, 3);
    EXPECT_EQ(marker->GetPosition(), Vector3(-22, -6, -0.9f));

    // A blockpost area leaves the buttons as they are.
    area->blockpost = MakeCounted<BlockpostSettings>();
    // Only type 0 is listed now, so an ordinary update would hide button 3 and change the chosen
    // type; neither may happen.
    area->settings = { { 0, 1 } };
    location->UpdateGameTypeButtons();
    EXPECT_TRUE(buttons[3]->IsOwnVisible());
    EXPECT_EQ(location->GetNewGameParams().gametype, 3);
}

}
