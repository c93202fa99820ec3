/*
 * Feeds message 208 to the lobby's blockpost page and checks the buttons, the clan grid, the
 * information text and the helper commands that result. Two builders write the message's forms,
 * one for the time before the battle and one for the battle itself; Send delivers a body through
 * the peer and runs a frame so that the panel follows. The panel also depends on the clock and on
 * the player's clan, rank, flags, level and relations, so tests set these before they send. The
 * fixture starts at 19:45 local time, 900 s before the battle.
 */
#include "core/util/FileTime.h"
#include "gui/GUIGrid.h"
#include "gui/GUIGridItem.h"
#include "gui/IconManager.h"
#include "gui/TextBlock.h"
#include "media/TextureData.h"
#include "model/lobby/BlockpostInfo.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/MessageQueue.h"
#include "screens/lobby/location/LocationBlockpost.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/DrawnBox.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyTagWire.h"
#include "support/MessageDelivery.h"
#include "support/SceneChildren.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The lobby opens on this page, and SetUp reaches the blockpost page by a click from here.
constexpr int32_t kBlockpostFirstPage = 4;
constexpr uint16_t kMessageBlockpost = 208;
// The data tree's blockpost area: its battle at 20:00, levels 20 to 50, a clan perk for the holder.
constexpr uint16_t kBlockpostArea = 3;
constexpr uint16_t kOpenArea = 1;
constexpr uint16_t kWolves = 40;
constexpr uint16_t kHolders = 10;
constexpr uint16_t kBears = 20;
constexpr uint16_t kUnknownClan = 25;
constexpr uint16_t kCrows = 30;
// Relations to another clan; the clan rows show them as the icons dip1 and dip2, and 0 stands for
// neither.
constexpr int8_t kWar = 1;
constexpr int8_t kAlliance = 2;
// The markup between a label and its value in the information text.
constexpr const char* kBlockpostValue = "#{^190}#{!0xFFFFFF00}";

// Message 208 before the battle: the registered clans and the helpers of each side.
Bytes RegistrationWire(uint16_t owner, int16_t holds, const std::vector<uint16_t>& clans,
    const std::vector<std::string>& defenders = {}, const std::vector<std::string>& attackers = {},
    uint16_t area = kBlockpostArea)
{
    // The order is area, holder, times held, a 64-bit game id, then the clan list and the two
    // lists of nicks, each led by a 16-bit count. The game id of 0 says that no battle is set yet.
    // Clans 30 and 20 are written as 2, 30, 20.
    Wire wire;
    wire << area << owner << holds << int64_t { 0 } << static_cast<uint16_t>(clans.size());
    for (uint16_t clan : clans)
        wire << clan;
    for (const std::vector<std::string>* names : { &defenders, &attackers }) {
        wire << static_cast<uint16_t>(names->size());
        for (const std::string& nick : *names)
            wire << WireText(nick);
    }
    return wire.Get();
}

// Message 208 while the battle runs: each side's clan and fighters.
Bytes BattleWire(int64_t game, const std::vector<TagSpec>& defenders, const std::vector<TagSpec>& attackers)
{
    // A game id other than 0 changes what follows it: instead of registrations come the defenders'
    // clan with their tags, then the attackers' clan with theirs. The sides are fixed here to the
    // holders and the crows.
    Wire wire;
    wire << kBlockpostArea << kHolders << int16_t { 1 } << game << kHolders << TagsWire(defenders) << kCrows
         << TagsWire(attackers);
    return wire.Get();
}

// "Hero", level 8, of the clan "Wolves", walks into the blockpost area and opens its page; the holders, the bears
// and the crows are known clans.
class LobbyBlockpost : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // The panel state is static, so a help click remembered from an earlier test would
        // otherwise hold back the first one here.
        LocationScreen::Blockpost = BlockpostPanelState();
        SetLocalClock(19, 45, 0);
        client->allClans = MakeCounted<ClanTagBlock>();
        // Clans 10, 20, 30 and 40 get names; 25 is left out on purpose, so that tests have a clan
        // the client does not know.
        for (const auto& [id, name] : { std::pair<uint16_t, const char*> { kHolders, "Holders" }, { kBears, "Bears" },
                 { kCrows, "Crows" }, { kWolves, "Wolves" } }) {
            auto clan = MakeCounted<ClanTag>();
            clan->clanId = id;
            clan->name = name;
            client->allClans->Add(clan);
        }
        client->clanDiplomacy = MakeCounted<ClanDiplomacyTagBlock>();
        location = OpenLobby(kBlockpostFirstPage);
        ASSERT_TRUE(location);
        // Without an offset the server's time follows the overridden wall clock, and the cases can
        // count on exact seconds.
        client->timeSync->offset = 0;
        client->ownPlayer->SetClanId(kWolves);
        // Rank 7 is the clan's leader; the join cases also use 1 for a coordinator and 3 for a
        // diplomat.
        client->ownPlayer->SetClanRank(7);
        client->ownPlayer->locationId = kBlockpostArea;
        // The lobby notices the new area during a frame and then shows the blockpost's page
        // button, so the click has to wait for it.
        Frame();
        ASSERT_TRUE(location->GetPageButton(LocationScreen::kPageBlockpost)->IsOwnVisible());
        Click(location->GetPageButton(LocationScreen::kPageBlockpost));
        ASSERT_EQ(LocationScreen::Shared.currentPage, LocationScreen::kPageBlockpost);
    }

    void TearDown() override
    {
        location = nullptr;
        // The record belongs to the client and not to the screen, so it is dropped separately.
        client->blockpostInfo = nullptr;
        LobbyScreenStage::TearDown();
    }

    // The wall clock at that local time of a day.
    static void SetLocalClock(int hour, int minute, int second)
    {
        // Takes the wanted time as local and subtracts the zone's offset to get the universal time
        // the override needs: two hours east of UTC, 19:45 becomes 17:45. The result reads the
        // same in any zone, and the date returns in the expected information texts.
        const int64_t wanted = MakeFileTime(2012, 6, 18, hour, minute, second);
        platform::SetFileTimeOverride(wanted - (ToLocalFileTime(wanted) - wanted));
    }

    void Send(const Bytes& body)
    {
        // A body that cannot be delivered ends the test here, as long as the caller wraps the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(DeliverFrame(peer, *client, Message(kMessageBlockpost, body)));
        Frame();
    }

    void SetRelation(uint16_t clan, int8_t relation)
    {
        client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(clan, relation));
    }

    static std::string ClanMarkup(uint16_t id, const std::string& name)
    {
        // The emblem's icon is named after the clan's id: clan 30 gives "#{clan30} Crows".
        return "#{clan" + std::to_string(id) + "} " + name;
    }

    std::string Caption(const char* name) const { return LobbyButton(name)->GetCaption(); }
    bool Shown(const char* name) const { return LobbyButton(name)->IsOwnVisible(); }

    IntrusivePtr<LocationScreen> location;
};

TEST_F(LobbyBlockpost, RegistrationStateAndJoinButton)
{
    // A null refusal means that the join button shows; otherwise the reason takes its place. The
    // last row would be refused on three counts, being a second early, of the wrong rank and
    // allied with the holders, yet it reads as registered: that state comes before the reasons.
    const struct {
        const char* what;
        int second;
        uint8_t rank;
        uint16_t ownFlags;
        int8_t ownerRelation;
        std::vector<uint16_t> registered;
        const char* refusal;
    } cases[] = {
        { "901 s before the start: not yet", 59, 7, 0, 0, {}, "Registration opens 15 minutes before the battle." },
        { "900 s: a leader registers", 0, 7, 0, 0, { kBears }, nullptr },
        { "900 s: a coordinator registers", 0, 1, 0, 0, {}, nullptr },
        { "900 s: a diplomat does not", 0, 3, 0, 0, {}, "Only the clan leader or a coordinator registers the clan." },
        { "900 s: an administrator of any rank does", 0, 0, 0x0080, 0, {}, nullptr },
        { "allied with the holders", 0, 7, 0, kAlliance, {}, "Your clan is allied with the holders." },
        { "at war with the holders", 0, 7, 0, kWar, {}, nullptr },
        { "registered already", 59, 3, 0, kAlliance, { kBears, kWolves }, "Your clan is registered for the battle." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second chooses the minute too: 59 stands for 19:44:59, which is 901 s before 20:00,
        // and 0 for 19:45:00, exactly 900 s before.
        SetLocalClock(19, c.second == 59 ? 44 : 45, c.second);
        client->ownPlayer->SetClanRank(c.rank);
        client->ownPlayer->flags = c.ownFlags;
        // Set in every row, also to 0, so that the relation of the row before does not linger.
        SetRelation(kHolders, c.ownerRelation);
        ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 1, c.registered)));
        EXPECT_EQ(Shown("bp_joinbtn"), c.refusal == nullptr);
        EXPECT_EQ(Shown("bp_joinerr"), c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_EQ(Caption("bp_joinerr"), c.refusal);
        }
    }

    // The holders' own leader has nothing to register and no reason shown.
    SetLocalClock(19, 45, 0);
    // Clears the war left by the last rows' settings or any alliance, so that holding the
    // blockpost is the one thing that can keep the button away.
    SetRelation(kHolders, 0);
    client->ownPlayer->SetClanId(kHolders);
    client->ownPlayer->SetClanRank(7);
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 1, {})));
    EXPECT_FALSE(Shown("bp_joinbtn"));
    EXPECT_TRUE(Shown("bp_joinerr"));
    EXPECT_EQ(Caption("bp_joinerr"), "");
}

TEST_F(LobbyBlockpost, DuringTheBattleARegisteredClanStillReadsRegistered)
{
    ASSERT_NO_FATAL_FAILURE(Send(BattleWire(77, { { .nick = "Amy" } }, { { .nick = "Bob" } })));
    EXPECT_EQ(Caption("bp_joinerr"), "The battle for the blockpost is under way.");
    EXPECT_FALSE(Shown("bp_entergamebtn")) << "only for staff";

    // The battle's form of the message lists no registrations: a record that kept them.
    client->blockpostInfo->registeredClans = { kWolves };
    // This flag is what brings up the button into the game, which stayed hidden above without it.
    client->ownPlayer->flags = 0x0040;
    // No message arrives after the record was edited by hand, so the panel has to be refreshed
    // directly.
    location->UpdateBlockpostPanel();
    EXPECT_EQ(Caption("bp_joinerr"), "Your clan is registered for the battle.");
    EXPECT_TRUE(Shown("bp_entergamebtn"));
    EXPECT_TRUE(LobbyButton("bp_entergamebtn")->IsOwnEnabled());
}

TEST_F(LobbyBlockpost, ClanGridListsKnownRegisteredClansByIdWithTheirRelation)
{
    SetRelation(kCrows, kWar);
    SetRelation(kBears, kAlliance);
    // The ids arrive as 30, 25, 20. The grid must hold 20 and then 30: sorted by id, with the
    // unknown 25 left out and no gap in the numbering.
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 1, { kCrows, kUnknownClan, kBears })));
    IntrusivePtr<GUIGrid> grid = location->GetBlockpostClanGrid();
    ASSERT_EQ(grid->GetItemCount(), 2);
    EXPECT_EQ(grid->GetItem(0)->GetValue(), kBears);
    EXPECT_EQ(grid->GetItem(1)->GetValue(), kCrows);

    bool allied = false;
    // Builds the rows apart from the grid to compare their exact markup. The last argument is an
    // output that reports whether one of the registered clans is an ally of the given clan, here
    // through the bears.
    const std::vector<BlockpostClanRow> rows = BuildBlockpostClanRows(*client->blockpostInfo, kWolves, allied);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].line, "1.#{^15}" + ClanMarkup(kBears, "Bears") + "#{^155}#{dip2}");
    EXPECT_EQ(rows[1].line, "2.#{^15}" + ClanMarkup(kCrows, "Crows") + "#{^155}#{dip1}");
    EXPECT_TRUE(allied);

    // Without a clan of one's own no relation counts.
    allied = false;
    const std::vector<BlockpostClanRow> clanless = BuildBlockpostClanRows(*client->blockpostInfo, 0, allied);
    EXPECT_EQ(clanless[0].line, "1.#{^15}" + ClanMarkup(kBears, "Bears") + "#{^155}");
    EXPECT_FALSE(allied);

    // A double click asks about the clan of the row.
    grid->Select(1);
    // Row 1 carries clan 30 as its value, and the command takes the id from there.
    location->OnBlockpostClanRowActivated();
    ExpectChatCommand("/claninfo 30");
}

TEST_F(LobbyBlockpost, InformationTextBeforeTheBattle)
{
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 3, { kBears }, { "Amy", "Ann" }, { "Bob" })));
    const std::string info = Caption("bp_info");
    const std::string bonus = "\nBonus of the holding clan: ";
    // Only the start and the end of the text are compared, since the wording of the bonus between
    // them comes from the area's data.
    ASSERT_EQ(info.compare(0, bonus.size(), bonus), 0) << info;
    const std::string rest = std::string("\n\nHeld by:") + kBlockpostValue + ClanMarkup(kHolders, "Holders") + " (x3)\n\n"
        + "Battle starts:" + kBlockpostValue + "18/06/2012 20:00:00\nLevels:" + kBlockpostValue + "20-50\nHelpers:" + kBlockpostValue + "2:1\n";
    // Without this check a shorter text would make the subtraction below wrap around, as sizes are
    // unsigned.
    ASSERT_GE(info.size(), rest.size());
    EXPECT_EQ(info.substr(info.size() - rest.size()), rest);

    // Held once, no helpers, an unknown holder: neither the count, the helpers nor the holder.
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kUnknownClan, 1, {})));
    const std::string plain = std::string("\n\nBattle starts:") + kBlockpostValue + "18/06/2012 20:00:00\nLevels:" + kBlockpostValue
        + "20-50\n";
    EXPECT_EQ(Caption("bp_info").substr(Caption("bp_info").size() - plain.size()), plain);
    EXPECT_EQ(Caption("bp_info").find("Held by"), std::string::npos);
}

TEST_F(LobbyBlockpost, InformationTextDuringTheBattleListsFiveRowsOfFighters)
{
    // One fighter more than the panel has rows for, so that the cut after the fifth can be seen.
    std::vector<TagSpec> holders;
    for (const char* nick : { "Amy", "Ann", "Ada", "Abe", "Ari", "Alf" })
        holders.push_back({ .nick = nick, .clanId = kHolders });
    ASSERT_NO_FATAL_FAILURE(
        Send(BattleWire(77, holders, { { .nick = "Bob", .clanId = kCrows }, { .nick = "Ben", .clanId = kCrows } })));
    const BlockpostInfo& info = *client->blockpostInfo;
    // Formats a fighter as the panel is expected to, with 150 units of width for the defenders'
    // column and 200 for the attackers'.
    auto line = [&info](int side, int row) {
        return info.sides[side]->tags[row]->FormatNickLine(0, side == 0 ? 150.0f : 200.0f, 0, 0);
    };
    std::string expected = "Battle for the blockpost:\n" + ClanMarkup(kHolders, "Holders") + "#{!}#{^150}"
        + ClanMarkup(kCrows, "Crows");
    // Rows 0 and 1 pair a defender with an attacker; rows 2 to 4 have a defender alone, as only
    // two attackers fight.
    for (int row = 0; row < 5; ++row)
        expected += "\n#[!0x33008800]" + line(0, row) + (row < 2 ? "#{!}#{^150}" + line(1, row) : "");
    const std::string shown = Caption("bp_info");
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(shown.substr(shown.size() - expected.size()), expected);
    EXPECT_EQ(shown.find("Alf"), std::string::npos) << "a sixth row";
    EXPECT_FALSE(LobbyButton("bp_helper")->IsOwnVisible());
}

// A fighter's rank takes one slot: the tab of his grade beside its badge, and the ring of an enemy clan and the moon
// of an away player over the badge; his clan's emblem and his nick stand clear of the slot.
TEST_F(LobbyBlockpost, AFightersMarksLieOverHisRankAndClearOfHisClanAndNick)
{
    {
        // The inner block closes the file, and so writes it out, before the icon set is loaded
        // from it. The icon takes the name that clan 30's markup asks for and a texture that can
        // be told from the rank pictures.
        std::ofstream emblems(folder / "emblems.xml");
        emblems << "<icons><icon name=\"clan30\" fixedsize=\"true\" fixedcolor=\"true\"><node><texture>"
                   "/-gui/art/list_team.png</texture><mesh width=\"12\" height=\"12\"/></node></icon></icons>";
    }
    ASSERT_TRUE(IconManager::Instance()->LoadIconSet(folder / "emblems.xml"));
    // War makes Bob an enemy and so adds the ring; his grade and his absence in the tag below add
    // the tab and the moon.
    SetRelation(kCrows, kWar);
    ASSERT_NO_FATAL_FAILURE(
        Send(BattleWire(77, {}, { { .nick = "Bob", .clanId = kCrows, .grade = 5, .away = 1 } })));
    const std::string row = client->blockpostInfo->sides[1]->tags[0]->FormatNickLine(0, 200.0f, 0, 0);
    auto text = MakeCounted<SceneNode>();
    ASSERT_TRUE(BuildTextBlock(row, text, 0, 0xFFFFFFFF, -1, 0xFF000000));

    // The row's pictures by their textures, then the box of the glyphs after them: the nick and the level.
    std::map<std::string, DrawnBox> pictures;
    std::optional<DrawnBox> nick;
    // Held in a std::function because the lambda calls itself for the children of each node.
    std::function<void(const SceneNode&)> walk = [&](const SceneNode& node) {
        for (const IntrusivePtr<SceneNode>& child : Children(node)) {
            const std::string texture = child->GetTexture() ? child->GetTexture()->GetName() : "";
            const size_t art = texture.find("/-gui/art/");
            const DrawnBox box = DrawnBox::Of(*child);
            // A picture is filed under its path from "/-gui/art/" on, whatever folder stands
            // before it. Other leaves with an extent are glyphs, and their boxes grow into one
            // that spans them all.
            if (art != std::string::npos)
                pictures[texture.substr(art)] = box;
            else if (!box.IsEmpty() && Children(*child).empty())
                nick = nick ? DrawnBox { std::min(nick->left, box.left), std::min(nick->top, box.top),
                                  std::max(nick->right, box.right), std::max(nick->bottom, box.bottom) }
                            : box;
            walk(*child);
        }
    };
    walk(*text);
    // Checked before the lookups below, because operator[] on a missing name would quietly insert
    // a default box.
    for (const char* picture : { "rank_normal", "rank_5", "rank_enemy", "rank_away", "list_team" })
        ASSERT_TRUE(pictures.contains(std::string("/-gui/art/") + picture + ".png")) << picture << " in " << row;
    const DrawnBox slot = pictures["/-gui/art/rank_normal.png"];
    for (const char* mark : { "rank_5", "rank_enemy", "rank_away" }) {
        const DrawnBox box = pictures[std::string("/-gui/art/") + mark + ".png"];
        // Two boxes that hold each other cover the same area, so each mark must fill the slot
        // exactly.
        EXPECT_TRUE(slot.Holds(box) && box.Holds(slot)) << mark << " " << box << " off the slot " << slot;
    }
    const DrawnBox emblem = pictures["/-gui/art/list_team.png"];
    EXPECT_GE(emblem.left, slot.right) << "the emblem " << emblem << " meets the rank " << slot;
    ASSERT_TRUE(nick);
    EXPECT_GE(nick->left, emblem.right) << "the nick " << *nick << " meets the emblem " << emblem;
}

TEST_F(LobbyBlockpost, HelperBoxOffersTheSidesOfTheAlliesAndMarksTheOneHelped)
{
    // 899 s before the battle: the helper box opens one second later than registration does.
    SetLocalClock(19, 45, 1);
    client->ownPlayer->SetClanRank(0);
    SetRelation(kHolders, kAlliance);
    SetRelation(kCrows, kWar);
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 1, { kCrows }, { "Hero" }, {})));
    ASSERT_TRUE(Shown("bp_helper"));
    EXPECT_TRUE(Shown("bp_helpteam0"));
    EXPECT_FALSE(Shown("bp_helpteam1")) << "at war with the only attacker";
    // The side already helped gets a tick and green text, and its tag turns to -1; a click sends
    // the tag as the side, so -1 withdraws the help.
    EXPECT_EQ(Caption("bp_helpteam0"), "#{checkbox}#{<-32}#{btn_ok}#{!0xFF00FF00} Help the holders");
    EXPECT_EQ(LobbyButton("bp_helpteam0")->GetTag(), -1);

    // Allied with both sides and helping neither: both boxes show, tagged 0 for the holders and 1
    // for the attackers.
    SetRelation(kCrows, kAlliance);
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 1, { kCrows }, {}, {})));
    EXPECT_TRUE(Shown("bp_helpteam1"));
    EXPECT_EQ(Caption("bp_helpteam0"), "#{checkbox} Help the holders");
    EXPECT_EQ(LobbyButton("bp_helpteam0")->GetTag(), 0);
    EXPECT_EQ(Caption("bp_helpteam1"), "#{checkbox} Help the attackers");
    EXPECT_EQ(LobbyButton("bp_helpteam1")->GetTag(), 1);

    // Both sides are still allies from above, so each hidden row has one cause of its own. Level
    // 50 is the last that may help and 51 is too high; the default level 8 got the box above
    // although the area's levels begin at 20.
    const struct {
        const char* what;
        int second;
        int16_t level;
        uint16_t owner;
        bool shown;
    } cases[] = {
        { "900 s before: too early", 0, 8, kHolders, false },
        { "above the levels", 1, 51, kHolders, false },
        { "no holder", 1, 8, 0, false },
        { "the own clan holds it", 1, 8, kWolves, false },
        { "899 s before", 1, 50, kHolders, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLocalClock(19, 45, c.second);
        client->ownPlayer->level = c.level;
        ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(c.owner, 1, { kCrows })));
        EXPECT_EQ(Shown("bp_helper"), c.shown);
    }
}

TEST_F(LobbyBlockpost, HelperClicksSendTheCommandAtMostOnceIn2500Ms)
{
    SetLocalClock(19, 45, 1);
    SetRelation(kHolders, kAlliance);
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 1, {}, { "Hero" }, {})));
    IntrusivePtr<GUIComponent> help = LobbyButton("bp_helpteam0");
    ASSERT_TRUE(help->IsVisible());
    while (MessageQueue::Instance()->Pop()) { }
    // A real click, which sets the time that the limit counts from.
    Click(help);
    ExpectChatCommand("/blockpost 3 helper Hero -1");
    ASSERT_TRUE(LocationScreen::Blockpost.lastHelpClick);

    // Moves the clock to 2499 ms after the remembered click, whatever the frames in between have
    // taken: 40 ms later, it advances by 2459. The handler is then called directly, since a
    // simulated click would spend frames and miss the exact millisecond.
    Advance(*LocationScreen::Blockpost.lastHelpClick + 2499 - CoreNow());
    location->OnBlockpostHelp(help);
    EXPECT_EQ(TakeLines("$sc"), std::vector<std::string> { "$msg.antiflood" });
    ExpectNothingMoreSent();

    // One more millisecond makes 2500, and the command goes out again; the refused attempt did not
    // restart the wait.
    Advance(1);
    location->OnBlockpostHelp(help);
    ExpectChatCommand("/blockpost 3 helper Hero -1");
    EXPECT_TRUE(TakeLines("$sc").empty());

    // Nothing once the battle is set.
    Advance(3000);
    // The 3000 ms before this put the flood limit out of play, so the silence that follows comes
    // from the game id 77.
    ASSERT_NO_FATAL_FAILURE(Send(BattleWire(77, {}, {})));
    location->OnBlockpostHelp(help);
    ExpectNothingMoreSent();
}

TEST_F(LobbyBlockpost, LeavingTheAreaDropsTheRecordAndKeepsThePanel)
{
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 1, { kBears })));
    const std::string info = Caption("bp_info");
    ASSERT_FALSE(info.empty());
    client->ownPlayer->locationId = kOpenArea;
    // The change of area is noticed during a frame, which clears the record but leaves the text on
    // the panel as it was.
    Frame();
    EXPECT_FALSE(client->blockpostInfo);
    EXPECT_EQ(Caption("bp_info"), info);

    // A record of another area is dropped when it arrives.
    client->ownPlayer->locationId = kBlockpostArea;
    Frame();
    // The message names area 5 while the player stands in area 3.
    ASSERT_NO_FATAL_FAILURE(Send(RegistrationWire(kHolders, 1, {}, {}, {}, 5)));
    EXPECT_FALSE(client->blockpostInfo);
}

}
