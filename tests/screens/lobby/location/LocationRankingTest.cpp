/*
 * Checks the ranking page of the lobby's location screen: clan and player lists, awards and
 * streaks, type buttons, search and double clicks. Clan data comes in by messages 119 and 122 and
 * the player top by 124, delivered before Open shows the page. BuildClanRankRows and
 * BuildPlayerRankRows turn that data into rows, and the page keeps a grid for each ranking type of
 * each group. The tests read the built rows for texts, hints and flags, and the grids for
 * selection, visibility and heights. Group 0 holds six clan rankings, group 1 five player
 * rankings.
 */
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIGridItem.h"
#include "gui/GUITab.h"
#include "gui/LanguageResources.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "screens/lobby/location/LocationRanking.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/EngineEvents.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/RankingWire.h"
#include "support/MessageDelivery.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRankingPage = LocationScreen::kPageRanking;
// The id of Charlie, so the own clan stands third in the clan lists.
constexpr uint16_t kRankOwnClan = 3;
// One hour in file time ticks of 100 nanoseconds: 3600 times 10000000.
constexpr int64_t kRankHour = 36000000000LL;

// Charlie's figures come back in the fame row: 120 as the points, and the 50 with the extra 5 as
// "45 (+5)".
const std::vector<ClanFixture> kClans = {
    { .id = 1, .name = "Alpha", .extra = 5 },
    { .id = 2, .name = "Bravo" },
    { .id = 3, .name = "Charlie", .categoryPoints = { { 0, 120 }, { 1, 50 } }, .extra = 5 },
    // Listed everywhere, but without tournament points.
    { .id = 4, .name = "Delta", .flags = 0x01, .categoryPoints = { { 10, 0 } } },
};

// The outer index is the ranking type, the inner one the place counted from 0. A cell holds the
// streak in weeks and the awards; a place not changed below has a streak of 1 and award 2. The
// first streak of 0 ends the closed week's list, so in type 2 the streaks 3, 1, 0, 2 give rows for
// the first two places, and the fourth is left out in spite of its 2.
AwardTable FixtureAwards()
{
    AwardTable awards {};
    for (auto& category : awards) {
        for (AwardCellSpec& cell : category)
            cell = { 1, { 2 } };
    }
    // Fame: the third clan three weeks running with the first award.
    awards[0][2] = { 3, { 1 } };
    // Wars (category 4): the third place has no streak, which ends the closed week.
    awards[2] = { { { 3, { 1, 2 } }, { 1, {} }, { 0, {} }, { 2, {} } } };
    // Tournaments: no streaks at all.
    for (AwardCellSpec& cell : awards[5])
        cell = {};
    return awards;
}

// The lobby of "Hero", a member of clan 3. A test delivers its data first and calls Open
// afterwards, so that the rows are there when the page is shown; lobby is null until then.
class LobbyRankingPage : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        client->ownPlayer->SetNick("Hero");
        client->ownPlayer->clanId = kRankOwnClan;
        // The last search is static and outlives the screen. A text left from an earlier test
        // would not count as a new search when it is typed again.
        LocationScreen::LastRankSearch.clear();
    }

    void TearDown() override
    {
        lobby = nullptr;
        LobbyScreenStage::TearDown();
    }

    // The assertion ends only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Deliver(uint16_t type, const Bytes& body) { ASSERT_TRUE(DeliverFrame(peer, *client, Message(type, body))); }

    // The clan tags go out before the top that ranks the same clans. The top is dated an hour
    // before the stage's wall clock.
    void DeliverClans(const std::vector<ClanFixture>& clans = kClans)
    {
        ASSERT_NO_FATAL_FAILURE(Deliver(119, ClanTagsWire(clans)));
        ASSERT_NO_FATAL_FAILURE(Deliver(122, ClanTopWire(clans, FixtureAwards(), kWallClock - kRankHour)));
    }

    // The own clan is set again once the lobby is open, and the page selected once more, so that
    // the rows are built for a member of clan 3 whatever entering the lobby did to the player.
    void Open()
    {
        lobby = OpenLobby(kRankingPage);
        ASSERT_TRUE(lobby);
        client->ownPlayer->clanId = kRankOwnClan;
        lobby->SelectPage(kRankingPage);
        Frame();
    }

    // The grids of both groups lie in one array, the clans' first: clan type 2 is at index 2,
    // player type 2 at kClanRankGrids + 2.
    IntrusivePtr<GUIGrid> Grid(int32_t group, int32_t type) const
    {
        return lobby->GetRankGrids()[static_cast<size_t>(group == 0 ? type : LocationScreen::kClanRankGrids + type)];
    }

    // The row's window point in the grid as it is scrolled now.
    static WindowPoint RowPoint(const GUIGrid& grid, int32_t row)
    {
        // A row above the view gives a negative difference, which becomes a huge size_t, so the
        // single check below covers both ends. A row out of view yields a default point.
        const size_t cell = static_cast<size_t>(row - grid.GetFirstVisibleItem());
        return cell < grid.GetCells().size() ? PointOf(grid.GetCells()[cell]) : WindowPoint {};
    }

    // The point is taken once, so both clicks land on the same spot even if the first one moves
    // the rows.
    void DoubleClickRow(const GUIGrid& grid, int32_t row)
    {
        const WindowPoint at = RowPoint(grid, row);
        ClickWithFrames(at, [this](WindowPoint point) { FrameAt(point); });
        ClickWithFrames(at, [this](WindowPoint point) { FrameAt(point); });
    }

    // Without replace the text is added to what the box holds, so "a", "n" and "d" build up "and".
    // With it the old text is selected and typed over. The box needs the focus first, or the typed
    // keys would not reach it.
    void TypeSearch(const std::string& text, bool replace)
    {
        IntrusivePtr<GUIEditBox> box = lobby->GetObject<GUIEditBox>("searcheditbox");
        ASSERT_TRUE(box);
        box->SetFocus(true);
        if (replace)
            box->SelectAll();
        engine_events::TypeText(text.c_str());
        Frame();
    }

    // The shown tab of the rank group.
    static IntrusivePtr<GUIComponent> RankTab(const GUITab& tabs, int32_t group)
    {
        // A slot's number is not its group. The group is the tag of the tab's first child, and
        // slots that are empty or hidden are passed over.
        for (int32_t slot = 0; slot < GUITab::kPoolSize; ++slot) {
            IntrusivePtr<GUIComponent> tab = tabs.GetTabComponent(slot);
            if (tab && tab->IsOwnVisible() && !tab->GetChildren().empty() && tab->GetChildren()[0]->GetTag() == group)
                return tab->GetChildren()[0];
        }
        return nullptr;
    }

    IntrusivePtr<LocationScreen> lobby;
};

// The clan ids by row. A header row is not active and reads as -1, which is how the cases below
// write it.
std::vector<int64_t> Values(const GUIGrid& grid)
{
    std::vector<int64_t> values;
    for (int32_t row = 0; row < grid.GetItemCount(); ++row)
        values.push_back(grid.GetItem(row)->active ? grid.GetItem(row)->GetValue() : -1);
    return values;
}

std::vector<bool> AwardFlags(const std::vector<RankRow>& rows)
{
    std::vector<bool> flags;
    for (const RankRow& row : rows)
        flags.push_back(row.awardRow);
    return flags;
}

// The clan lists open with the closed week, whose rows carry awards, and go on with the running
// week, each under a header. Tournaments have the award rows alone and no header. Each case
// selects the page again, so that the rows are rebuilt for the viewer's flags, and then compares
// the grid with freshly built rows.
TEST_F(LobbyRankingPage, TheClanGridsFollowTheStreaksTheWeeksAndTheViewer)
{
    struct Case {
        const char* name;
        int32_t type;
        bool moderator;
        // Clan ids by row, -1 for a header row.
        std::vector<int64_t> rows;
        std::vector<bool> awardRows;
        // Found in the text of the first clan row.
        std::string points;
        bool idsInHints;
    };
    const std::string idHint = "\nid: ";
    const Case cases[] = {
        { "fewer than ten clans: every row has its awards", 1, false, { -1, 1, 2, 3, 4, -1, 1, 2, 3, 4 },
            { false, true, true, true, true, false, false, false, false, false }, "#{^^0.38}100#{^^0.1}", false },
        { "a streak of 0 ends the closed week; the running week follows", 2, false, { -1, 1, 2, -1, 1, 2, 3, 4 },
            { false, true, true, false, false, false, false, false }, "#{^^0.38}100#{^^0.1}", false },
        { "tournaments: a clan without points is left out, no streak ends the awards", 5, false, { 1, 2, 3 },
            { true, true, true }, "#{^^0.38}#{^^0.1}", false },
        { "contributions are hidden from a plain player", 3, false, { -1, 1, 2, 3, 4, -1, 1, 2, 3, 4 },
            { false, true, true, true, true, false, false, false, false, false }, "#{^^0.38}#{^^0.1}", false },
        { "a moderator sees contributions and clan ids", 3, true, { -1, 1, 2, 3, 4, -1, 1, 2, 3, 4 },
            { false, true, true, true, true, false, false, false, false, false }, "#{^^0.38}100#{^^0.1}", true },
    };
    ASSERT_NO_FATAL_FAILURE(DeliverClans());
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->ownPlayer->flags = c.moderator ? Player::kFlagAdministrator : 0;
        lobby->SelectPage(kRankingPage);
        const IntrusivePtr<GUIGrid> grid = Grid(0, c.type);
        EXPECT_EQ(Values(*grid), c.rows);
        const std::vector<RankRow> rows = BuildClanRankRows(c.type);
        EXPECT_EQ(AwardFlags(rows), c.awardRows);
        // The first clan row is row 1 under a header, or row 0 in a list without one.
        const size_t first = c.rows.front() < 0 ? 1 : 0;
        ASSERT_LT(first, rows.size());
        EXPECT_NE(rows[first].text.find(c.points), std::string::npos) << rows[first].text;
        for (int32_t row = 0; row < grid->GetItemCount(); ++row) {
            const IntrusivePtr<GUIGridItem> item = grid->GetItem(row);
            const bool hasId = item->caption.find(idHint) != std::string::npos;
            EXPECT_EQ(hasId, c.idsInHints && item->active) << row << ": " << item->caption;
            // An award row is as tall as its award icons.
            const int32_t plain = item->active ? 17 : 20;
            // A plain clan row is 17 high and a header 20. An award row may grow, so it has only a
            // lower bound.
            if (rows[static_cast<size_t>(row)].awardRow)
                EXPECT_GE(item->rowHeight, 17) << row;
            else
                EXPECT_EQ(item->rowHeight, plain) << row;
        }
    }
    EXPECT_GT(Grid(0, 1)->GetItem(1)->rowHeight, 20) << "a row with award icons grows to hold them";
    // Type 2 has its closed week in rows 0 to 2, a header and two clans, so the running week's
    // header is row 3.
    EXPECT_EQ(Text("Screen.Main.rank_prevweek"), BuildClanRankRows(2)[0].text);
    EXPECT_EQ(Text("Screen.Main.rank_thisweek"), BuildClanRankRows(2)[3].text);
    EXPECT_TRUE(BuildClanRankRows(2)[3].separator) << "the running week is set off from the closed one";
    // Without a streak in the first place the closed week is empty: nothing to set off.
    AwardTable none = FixtureAwards();
    none[2][0] = {};
    ASSERT_NO_FATAL_FAILURE(Deliver(122, ClanTopWire(kClans, none, kWallClock)));
    // The first place now ends the closed week at once. Its header stays in row 0 and the running
    // week's header follows directly in row 1.
    const std::vector<RankRow> running = BuildClanRankRows(2);
    ASSERT_GE(running.size(), 2u);
    EXPECT_TRUE(running[1].header);
    EXPECT_FALSE(running[1].separator);
}

TEST_F(LobbyRankingPage, AStreakShowsItsIconsAndTheWeeksInARow)
{
    // The first week is not counted: a streak of n shows n - 1 icons up to three, and beyond that
    // one icon with the number, so 5 gives x4.
    EXPECT_EQ(FormatStreakIcons(0), "");
    EXPECT_EQ(FormatStreakIcons(1), "");
    EXPECT_EQ(FormatStreakIcons(4), "#{ap}#{ap}#{ap}");
    EXPECT_EQ(FormatStreakIcons(5), "#{ap}x4");
    // Letters run on as spreadsheet columns do: 26 single letters, then 676 pairs, so the first
    // triple is number 26 + 676 = 702.
    EXPECT_EQ(FormatRankGroupLetters(0), "A");
    EXPECT_EQ(FormatRankGroupLetters(25), "Z");
    EXPECT_EQ(FormatRankGroupLetters(26), "AA");
    EXPECT_EQ(FormatRankGroupLetters(27), "AB");
    EXPECT_EQ(FormatRankGroupLetters(702), "AAA");

    ASSERT_NO_FATAL_FAILURE(DeliverClans());
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<RankRow> wars = BuildClanRankRows(2);
    ASSERT_GE(wars.size(), 2u);
    // Row 0 is the header, so this is the first place, with a streak of 3 and the awards 1 and 2:
    // two streak icons and two award icons.
    EXPECT_NE(wars[1].text.find("#{ap}#{ap}"), std::string::npos);
    EXPECT_NE(wars[1].text.find("#{clanaward1s}#{clanaward2s}"), std::string::npos);
    EXPECT_EQ(wars[1].hint, FormatText(Text("Screen.Main.inrow"), { 3 }));
    EXPECT_EQ(wars[2].hint, "") << "a streak of one week is no run";
}

TEST_F(LobbyRankingPage, TheFameRowOfTheOwnClan)
{
    ASSERT_NO_FATAL_FAILURE(DeliverClans());
    // The own clan's fame history: one won battle against the first clan.
    auto battle = MakeCounted<ClanBattleTag>();
    battle->clanId = 1;
    battle->points = 7;
    battle->mods = 0x01;
    // Added before Open, so that the rows are built with the battle in place.
    client->clanBattles->Add(battle);
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<RankRow> fame = BuildClanRankRows(0);
    // The fame list has no headers, so four clans make four rows and the index is the place: the
    // own clan is row 2.
    ASSERT_EQ(fame.size(), 4u);
    // Third place, the own clan: growth 5 of 50 this week, three weeks running, the first group's letter.
    EXPECT_EQ(fame[2].text,
        "#{!0xFFFFFF00}#{^5}3#{^^0.1}#{^^0.49}#{clanaward1s}\n"
        "#[^]#[@1]#{^26}#{!0xFFFFFF22} #{ap}#{ap}\n"
        "#[^-25]#[@1]#{!0xFFFFFF00}#{^^0.13}#{clan3} Charlie\n"
        "#{^^0.13}#{<18}#{disc_bronze}#{attack16}#{defence16}\n"
        "#[^-30]#[@1]#{!0xFFFFFF00}#{^^0.38}120\n"
        "#{!0xFFFFFF00}#{^^0.38} 45 (+5)\n"
        "#[^-31]#[@2]#{^^0.06}#{!0x22FFFFFF}A");
    // The lines come in a fixed order: the bonuses, the total with the battle's 7 points, the
    // battle itself and the streak.
    EXPECT_EQ(fame[2].hint,
        Text("fame.bonus3") + "\n" + Text("fame.bonus5") + "\n" + Text("fame.bonus6") + "\n"
            + FormatText(Text("fame.totalpoints"), { 7, 0 }) + "\n" + battle->FormatHint(true) + "\n"
            + FormatText(Text("Screen.Main.inrow"), { 3 }));
    EXPECT_EQ(fame[2].height, 40);
    // The first clan: the gold disc, and the battle against it.
    EXPECT_EQ(fame[0].hint.rfind(Text("fame.unlock1") + "\n" + Text("fame.bonus1"), 0), 0u);
    // The same battle stands in both hints, formatted with true for the own clan and with false
    // for the clan it was fought against.
    EXPECT_NE(fame[0].hint.find("\n" + battle->FormatHint(false)), std::string::npos);
    const std::string battleLine = "\n#[^-26]#[@0]#{^^0.43}#{!0xFFFFFF00}#{friendunit} +7";
    // Compares the end of the text, since the battle has to be the row's last line.
    EXPECT_EQ(fame[0].text.substr(fame[0].text.size() - battleLine.size()), battleLine);
    EXPECT_EQ(fame[0].text.find("#{^^0.06}"), std::string::npos) << "no group letter on the first row";
}

// Markup left as it is in a name would recolour the row or put a link into it. The raw name must
// therefore appear in no row of the six types, and the row with value 2, the id of this clan, must
// hold the escaped form right after the clan's icon.
TEST_F(LobbyRankingPage, AClanNamedWithMarkupIsDrawnAsTyped)
{
    std::vector<ClanFixture> clans = kClans;
    clans[1].name = "#{!0xFFFF0000}Red#{:url|x}";
    ASSERT_NO_FATAL_FAILURE(DeliverClans(clans));
    ASSERT_NO_FATAL_FAILURE(Open());
    for (int32_t type = 0; type < 6; ++type) {
        for (const RankRow& row : BuildClanRankRows(type)) {
            EXPECT_EQ(row.text.find(clans[1].name), std::string::npos) << type << ": " << row.text;
            if (row.value == 2) {
                EXPECT_NE(row.text.find("#{clan2} " + EscapeMarkup(clans[1].name)), std::string::npos) << row.text;
            }
        }
    }
}

TEST_F(LobbyRankingPage, TheGroupsShowTheirTypeButtonsHeaderAndTime)
{
    ASSERT_NO_FATAL_FAILURE(DeliverClans());
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto& buttons = lobby->GetRankTypeButtons();
    const IntrusivePtr<GUITab> tabs = lobby->GetObject<GUITab>("ranktab");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->GetItemCount(), 2);

    EXPECT_EQ(lobby->currentRankGroup, 0);
    for (int32_t type = 0; type < 6; ++type) {
        EXPECT_TRUE(buttons[static_cast<size_t>(type)]->IsVisible());
        // The button of the type on show is the disabled one, and type 0 is shown first.
        EXPECT_EQ(buttons[static_cast<size_t>(type)]->IsEnabled(), type != 0);
        EXPECT_EQ(buttons[static_cast<size_t>(type)]->GetPosition().y, 48.0f * static_cast<float>(type));
    }
    EXPECT_EQ(buttons[3]->GetCaption(), "#{clanaward621s}");
    EXPECT_EQ(buttons[3]->GetHint(), Text("Screen.Main.rank_clansbypaid"));
    EXPECT_EQ(LobbyButton("rankheader")->GetCaption(), Text("Screen.Main.rankheader0"));
    // Keeps the next check from passing on a top that has brought no time.
    ASSERT_NE(client->clanTopTime, 0);
    EXPECT_EQ(LobbyButton("rankupdatetime")->GetCaption(), FormatFileTime(client->clanTopTime, false, false));

    Click(buttons[2]);
    // Each group remembers its own type, so this entry belongs to the clans alone.
    EXPECT_EQ(lobby->rankKinds[0], 2);
    EXPECT_FALSE(buttons[2]->IsEnabled());
    EXPECT_TRUE(Grid(0, 2)->GetRoot()->IsVisible());
    EXPECT_FALSE(Grid(0, 0)->GetRoot()->IsVisible());

    // The six buttons are shared by both groups. After the change they take the players' captions,
    // and the sixth, which has no player ranking, is hidden.
    Click(RankTab(*tabs, 1));
    EXPECT_EQ(lobby->currentRankGroup, 1);
    EXPECT_FALSE(buttons[5]->IsVisible()) << "players have five rankings";
    EXPECT_EQ(buttons[4]->GetCaption(), "#{top_promo}");
    EXPECT_TRUE(Grid(1, 0)->GetRoot()->IsVisible());
    EXPECT_FALSE(Grid(0, 2)->GetRoot()->IsVisible());
    EXPECT_EQ(LobbyButton("rankheader")->GetCaption(), Text("Screen.Main.rankheader1"));
    EXPECT_EQ(LobbyButton("rankupdatetime")->GetCaption(), "") << "no player top yet";
}

TEST_F(LobbyRankingPage, TheRowsExistOnlyWhileThePageIsShownAndKeepTheirView)
{
    ASSERT_NO_FATAL_FAILURE(DeliverClans());
    ASSERT_NO_FATAL_FAILURE(Open());
    const IntrusivePtr<GUIGrid> grid = Grid(0, 1);
    // Two headers and four clans in each of the two weeks.
    ASSERT_EQ(grid->GetItemCount(), 10);
    // Row 7 is Bravo in the running week: the second header is row 5 and Alpha row 6. The rows are
    // dropped when the page is left, so the selection has to be kept apart from them and put back
    // once they are refilled.
    grid->Select(7);
    lobby->SelectPage(LocationScreen::kPageClan);
    EXPECT_EQ(grid->GetItemCount(), 0);
    lobby->SelectPage(kRankingPage);
    EXPECT_EQ(grid->GetItemCount(), 10);
    EXPECT_EQ(grid->GetSelected(), 7);
}

TEST_F(LobbyRankingPage, EachRowInViewIsBakedOnceAndNoneToMeasureIt)
{
    // The client bakes its text blocks. A row of the clans' awards is measured for the grid's layout when the grids
    // are filled, and baked only when it shows. The engine numbers its textures as it makes them.
    ASSERT_NO_FATAL_FAILURE(DeliverClans());
    ASSERT_NO_FATAL_FAILURE(Open());
    HGE* hge = graph->GetEngine();
    BakeTextBlocks = true;
    // Two small textures enclose the update. Handles are given out in sequence, so the difference
    // less one is the number made in between: handles 10 and 15 would mean four.
    const HTEXTURE before = hge->Texture_Create(1, 1);
    lobby->UpdateRankGrids();
    const HTEXTURE after = hge->Texture_Create(1, 1);
    BakeTextBlocks = false;
    // A row in a grid's view holds its node.
    size_t shown = 0;
    // The grids of both groups and all types are counted, headers included, because a header in
    // view is baked like a clan row.
    for (const IntrusivePtr<GUIGrid>& grid : lobby->GetRankGrids()) {
        for (int32_t row = 0; row < grid->GetItemCount(); ++row)
            shown += grid->GetItem(row)->node ? 1 : 0;
    }
    EXPECT_GT(shown, 0u);
    EXPECT_EQ(after - before - 1, shown);
    hge->Texture_Free(before);
    hge->Texture_Free(after);
}

TEST_F(LobbyRankingPage, ADoubleClickOnAClanAsksForItsInformation)
{
    ASSERT_NO_FATAL_FAILURE(DeliverClans());
    ASSERT_NO_FATAL_FAILURE(Open());
    const IntrusivePtr<GUIGrid> grid = Grid(0, 0);
    // The fame list has no header, so row 1 is the second clan, Bravo with id 2. The pair of
    // clicks must send one request and no more.
    DoubleClickRow(*grid, 1);
    EXPECT_EQ(grid->GetSelected(), 1);
    ExpectChatCommand("/claninfo 2");
    ExpectNothingMoreSent();
}

// The same page with the players' group on show. OpenPlayers delivers a player top, opens the page
// and leads it to the wanted type.
class LobbyPlayerRanking : public LobbyRankingPage {
protected:
    // Counted from 0, so the page shows it as 251.
    static constexpr int16_t kOwnPlace = 250;
    static constexpr int32_t kListed = 103;
    static constexpr int32_t kGapRow = 5;

    // Player type 0: 103 players ranked with a gap at row 5, then the handler's gap and the own tag: 105 rows.
    void DeliverPlayers()
    {
        // The special nicks serve single tests: three that begin with A for the search, a clan
        // mate, a member of an enemy clan and a nick with markup. The others are P and their
        // index, so row 9 is P9.
        PlayerTopSpec top;
        for (int32_t index = 0; index < kListed; ++index)
            top.tags.push_back({ .nick = "P" + std::to_string(index), .level = 9 });
        top.tags[1].nick = "Anna";
        top.tags[2].nick = "Andrew";
        top.tags[3].nick = "Amy";
        top.tags[4] = { .nick = "Clanmate", .level = 12, .clanId = kRankOwnClan };
        top.tags[6] = { .nick = "Raider", .level = 10, .clanId = 9 };
        top.tags[7] = { .nick = "#{!0xFFFF0000}Mal", .level = 10 };
        // Each list holds indexes into the tags. With 103 tags the index 900 names nobody, and
        // such an entry is drawn as a gap row.
        for (auto& list : top.lists) {
            for (int16_t index = 0; index < kListed; ++index)
                list.push_back(index == kGapRow ? int16_t { 900 } : index);
        }
        // The first place has a streak of 3, which gives two icons and a hint; the second has a
        // streak of 1 and gets no hint.
        top.awards[0] = { 3, 2 };
        top.awards[1] = { 1, 0 };
        top.ownPlaces = { kOwnPlace, kOwnPlace, kOwnPlace, kOwnPlace, kOwnPlace };
        client->enemyClans = { 9 };
        ASSERT_NO_FATAL_FAILURE(Deliver(124, PlayerTopWire(top, kWallClock)));
    }

    // The type is written straight into rankKinds, so the group is selected a second time for the
    // page to take it up.
    void OpenPlayers(int32_t type)
    {
        ASSERT_NO_FATAL_FAILURE(DeliverPlayers());
        ASSERT_NO_FATAL_FAILURE(Open());
        lobby->SelectRankGroup(1);
        lobby->rankKinds[1] = type;
        lobby->SelectRankGroup(1);
        Frame();
    }
};

TEST_F(LobbyPlayerRanking, PlacesColoursGapsAndAwards)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers(0));
    const std::vector<RankRow> rows = BuildPlayerRankRows(0);
    ASSERT_EQ(rows.size(), 105u);
    ASSERT_EQ(Grid(1, 0)->GetItemCount(), 105);
    EXPECT_EQ(rows[kGapRow].text, "    ...");
    EXPECT_EQ(rows[103].text, "    ...");
    // Places are printed from 1, so row 99 reads 100. Row 100 and the own row at the end both
    // carry the own place, 250 + 1.
    EXPECT_NE(rows[99].text.find("#{^5}100#"), std::string::npos);
    EXPECT_NE(rows[100].text.find("#{^5}251#"), std::string::npos) << "past 100 rows the own place is shown";
    EXPECT_NE(rows[104].text.find("#{!0xFFFFFF00}#{^5}251#"), std::string::npos) << rows[104].text;
    EXPECT_NE(rows[104].text.find("Hero"), std::string::npos);

    // A search that may match only at position 0 makes this a test of how the text begins.
    EXPECT_EQ(rows[0].text.rfind(" #{!0xFFFFFF22}#{^5}1#", 0), 0u) << rows[0].text;
    EXPECT_NE(rows[0].text.find("#{award172s}"), std::string::npos);
    EXPECT_NE(rows[0].text.find("#{ap}#{ap}"), std::string::npos);
    EXPECT_EQ(rows[0].hint, FormatText(Text("Screen.Main.inrow"), { 3 }));
    EXPECT_EQ(rows[0].height, 28);
    EXPECT_EQ(rows[1].hint, "");
    EXPECT_EQ(rows[3].text.rfind(" #{!0xFFFFFFFF}#{^5}4#", 0), 0u) << rows[3].text;
    EXPECT_EQ(rows[4].text.rfind(" #{!0xFF33DDDD}", 0), 0u) << "a clan mate";
    EXPECT_NE(rows[6].text.find("#{<-18}#{r-enemy}#{clan9} Raider"), std::string::npos) << rows[6].text;
    EXPECT_NE(rows[7].text.find(EscapeMarkup("#{!0xFFFF0000}Mal")), std::string::npos);
    EXPECT_EQ(rows[7].text.find("#{!0xFFFF0000}Mal"), std::string::npos);
    // Row 10 is the eleventh place, the first past the top ten: another colour, a separator above
    // the rest and the plain height of 17, against 28 for the first row with its award.
    EXPECT_EQ(rows[10].text.rfind(" #{!0xFF9393AA}#{^5}11#", 0), 0u) << rows[10].text;
    EXPECT_TRUE(rows[10].separator);
    EXPECT_EQ(rows[10].height, 17);
    EXPECT_NE(rows[10].text.find("#{^^0.49}" + std::to_string(1000 - 10)), std::string::npos);

    // Type 3 shows a rank stage in the column where type 0 shows a number.
    const std::vector<RankRow> ranks = BuildPlayerRankRows(3);
    EXPECT_EQ(ranks[0].text.rfind(" #{!0xFFFFFFFF}#{^5}1#", 0), 0u);
    EXPECT_NE(ranks[0].text.find("#{^^0.49}" + FormatRankStage(0, 0)), std::string::npos) << ranks[0].text;
}

// A gap row can be selected like any other, but it stands for no player, so the double click sends
// nothing. Row 2 is the tag with index 2, Andrew.
TEST_F(LobbyPlayerRanking, ADoubleClickOnAGapSendsNothingAndOnAPlayerAsksWhoHeIs)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers(1));
    const IntrusivePtr<GUIGrid> grid = Grid(1, 1);
    ASSERT_TRUE(grid->GetRoot()->IsVisible());
    DoubleClickRow(*grid, kGapRow);
    EXPECT_EQ(grid->GetSelected(), kGapRow);
    ExpectNothingMoreSent();
    DoubleClickRow(*grid, 2);
    ExpectChatCommand("/whois Andrew");
    ExpectNothingMoreSent();

    // A new top shorter than the rows still shown: a row past its end names nobody either.
    PlayerTopSpec shorter;
    shorter.tags = { { .nick = "Solo" } };
    for (auto& list : shorter.lists)
        list = { 0 };
    ASSERT_NO_FATAL_FAILURE(Deliver(124, PlayerTopWire(shorter, kWallClock)));
    // The rows on show are still those of the old top. Row 9 exists in the grid but lies past the
    // new list's single entry, so the double click has to check the row against the new data.
    ASSERT_GT(grid->GetItemCount(), 9);
    DoubleClickRow(*grid, 9);
    EXPECT_EQ(grid->GetSelected(), 9);
    ExpectNothingMoreSent();
}

TEST_F(LobbyPlayerRanking, TheSearchJumpsToTheFirstNickThatBeginsWithTheText)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers(1));
    const IntrusivePtr<GUIGrid> grid = Grid(1, 1);
    // Upper and lower case count alike: "a" finds Anna in row 1, "an" still fits her, and "and"
    // moves on to Andrew in row 2.
    ASSERT_NO_FATAL_FAILURE(TypeSearch("a", false));
    EXPECT_EQ(grid->GetSelected(), 1);
    ASSERT_NO_FATAL_FAILURE(TypeSearch("n", false));
    EXPECT_EQ(grid->GetSelected(), 1);
    ASSERT_NO_FATAL_FAILURE(TypeSearch("d", false));
    EXPECT_EQ(grid->GetSelected(), 2) << "the third letter jumps again";
    // Moves the selection away, so that a jump back to row 2 would be seen.
    grid->Select(0);
    lobby->GetObject<GUIEditBox>("searcheditbox")->SetText("AND");
    EXPECT_EQ(grid->GetSelected(), 0) << "a change of case only is no new search";
    // Past the gap, which counts as a row.
    ASSERT_NO_FATAL_FAILURE(TypeSearch("p9", true));
    EXPECT_EQ(grid->GetSelected(), 9);
    // P99 stands in row 99, since the gap in row 5 takes the place of P5 and shifts nobody.
    ASSERT_NO_FATAL_FAILURE(TypeSearch("p99", true));
    EXPECT_EQ(grid->GetSelected(), 99);
    EXPECT_GT(grid->GetScrollPos(), 0) << "scrolled to the row";
}

// The fame list has no header, so the selected row is the clan's place from 0: Charlie is 2 and
// Delta 3. Lower case "ch" and upper case "DE" both match the beginning of a name.
TEST_F(LobbyRankingPage, TheSearchFindsAClanByItsName)
{
    ASSERT_NO_FATAL_FAILURE(DeliverClans());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(TypeSearch("ch", false));
    EXPECT_EQ(Grid(0, 0)->GetSelected(), 2);
    ASSERT_NO_FATAL_FAILURE(TypeSearch("DE", true));
    EXPECT_EQ(Grid(0, 0)->GetSelected(), 3);
}

}
