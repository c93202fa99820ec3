/*
 * Turns the clan and player top lists into rows of marked-up text and shows them in the ranking
 * page's grids. BuildClanRankRows and BuildPlayerRankRows read the client's lists and produce
 * RankRow values, MakeRankItem wraps each as a grid item, and UpdateRankGrids fills the grids with
 * them. A row's value is what a later activation goes by: a clan's id in the clan group, the index
 * in the top list in the player group. Rebuilding a grid therefore has to keep rows, values and
 * lists in step. SelectRankGroup decides which grid is visible, and the search and activation
 * handlers work on that same grid.
 */
#include "screens/lobby/location/LocationRanking.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/util/FileTime.h"
#include "core/util/TextCase.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "rules/ClanMedalProto.h"
#include "screens/lobby/common/DottedLine.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/location/SmartName.h"

#include <algorithm>
#include <cmath>

// The first index is the group, clans and then players, the second the type within it, which also
// picks the list to show; reordering entries would put names on the wrong lists. An empty name key
// marks a slot without a ranking, and its button is hidden.
const std::array<std::array<RankTypeRow, kRankTypesPerGroup>, kRankGroupCount> RankTypes = { {
    { {
        { "Screen.Main.rank_clansbyrank", "#{top_fame}" },
        { "Screen.Main.rank_clansbygrow", "#{top_pipe1}" },
        { "Screen.Main.rank_clansbywar", "#{top_war1}" },
        { "Screen.Main.rank_clansbypaid", "#{clanaward621s}" },
        { "Screen.Main.rank_clansbyoutpost", "#{clanwar}" },
        { "Screen.Main.rank_clansbytournament", "#{tournament32}" },
    } },
    { {
        { "Screen.Main.rank_playersbygrowprev", "#{top_pipe1}" },
        { "Screen.Main.rank_playersbygrow", "#{top_pipe2}" },
        { "Screen.Main.rank_playersbyexp", "#{top_exp}" },
        { "Screen.Main.rank_playersbyrank", "#{top_rank}" },
        { "Screen.Main.rank_playersbyref", "#{top_promo}" },
        { "", "" },
    } },
} };

namespace {

constexpr const char* kClanLine = "#{!%s}#{^5}%d#{^^0.13}%s#{^^0.38}%s#{^^0.1}%s";
// Appended to the clan line for a row with awards. The name moves to this second line, so the
// first one gets an empty text in its place.
constexpr const char* kClanAwardLine = "\n#[^]#[@1]#{^26}#{!0xFFFFFF22}%s#{!%s}#{^^0.13}%s#{^^0.44}%s";
constexpr const char* kPlayerLine = " #{!%s}#{^5}%d#{^^0.10}%s#{^^0.36}%d#{^^0.49}%s";
constexpr const char* kPlayerAwardLine = "\n#[^]#[@1]#{^26}#{!0xFFFFFF22}%s#{!%s}#{^^0.10}%s#{^^0.40}%s";
// The arguments in FormatFameRow must match these places one by one: thirteen here, eleven in the
// plain line, which leaves out the streak icons and the discs.
constexpr const char* kFameAwardLine
    = "#{!%s}#{^5}%d#{^^0.1}%s#{^^0.49}%s\n#[^]#[@1]#{^26}#{!0xFFFFFF22} %s\n#[^-25]#[@1]#{!%s}#{^^0.13}%s\n"
      "#{^^0.13}#{<18}%s\n#[^-30]#[@1]#{!%s}#{^^0.38}%d\n#{!%s}#{^^0.38} %d %s";
constexpr const char* kFamePlainLine = "#{!%s}#{^5}%d#{^^0.1}%s#{^^0.49}%s\n#[^]#{!%s}#{^^0.13}%s\n"
                                       "#[^-24]#[@1]#{!%s}#{^^0.38}%d\n#{!%s}#{^^0.38} %d %s";
constexpr const char* kFameGroupLine = "\n#[^-31]#[@2]#{^^0.06}#{!0x22FFFFFF}";
constexpr const char* kFameBattleLine = "\n#[^-26]#[@0]#{^^0.43}#{!0xFFFFFF00}";
constexpr const char* kNullPlayerRow = "    ...";

constexpr const char* kOwnColour = "0xFFFFFF00";
constexpr const char* kLeaderColour = "0xFFFFFF22";
constexpr const char* kTopTenColour = "0xFFFFFFFF";
constexpr const char* kOtherColour = "0xFF9393AA";
constexpr const char* kOwnClanColour = "0xFF33DDDD";

constexpr int32_t kRowHeight = 17;
constexpr int32_t kHeaderHeight = 20;
constexpr int32_t kPlayerAwardHeight = 28;
constexpr int32_t kFameAwardHeight = 40;
constexpr int32_t kFamePlainHeight = 30;
constexpr int32_t kAwardPlaces = 10;
constexpr int32_t kLastAwardRow = kAwardPlaces - 1;
// Fame places come in groups of five, and the letter stands at the middle row of each: rows 2, 7,
// 12 and so on, counted from 0.
constexpr int32_t kFameGroupSize = 5;
constexpr int32_t kFameGroupStart = 2;
constexpr int32_t kPlayerPlacesListed = 100;
constexpr int32_t kStreakIconsShown = 4;
// Categories index the clan lists, the clans' rating values and the award table alike. A weekly
// category is followed directly by the one of its running week, as 6 by 7.
constexpr size_t kFameCategory = 0;
constexpr size_t kTournamentCategory = 10;
constexpr size_t kPaidCategory = 6;
constexpr size_t kPaidRunningCategory = 7;
constexpr size_t kFameRunningCategory = 1;
// Player types below this show their rating value as a number, the others show the rank's stage.
constexpr int32_t kValuedPlayerTypes = 2;

constexpr int32_t kRowFont = 0;
constexpr uint32_t kRowColour = 0xFFFFFFFF;
constexpr int32_t kRowShadowType = -1;
constexpr uint32_t kRowShadowColour = 0xFF000000;
constexpr float kRowZ = -0.2f;
// The dotted line's hot spot: it lies this far above the point it is placed at.
constexpr float kSeparatorHotSpotY = 9.0f;

// Who is looking at the ranking: it decides the highlighted rows and what only an administrator
// sees. Without an own player the defaults stay, so clan 0 must not be taken for a clan in common.
struct RankViewer {
    std::string nick;
    uint16_t clanId { 0 };
    bool moderator { false };
};

RankViewer CurrentViewer()
{
    RankViewer viewer;
    if (const Player* own = GameClient::Instance()->ownPlayer.Get()) {
        viewer.nick = own->GetNick();
        viewer.clanId = own->clanId;
        viewer.moderator = (own->flags & Player::kFlagAdministrator) != 0;
    }
    return viewer;
}

// These two have one continuous list; the other categories are split into the previous and the
// running week, each under a header.
bool IsSingleList(size_t category)
{
    return category == kFameCategory || category == kTournamentCategory;
}

std::string ClanIdHint(const RankViewer& viewer, uint16_t clanId)
{
    return viewer.moderator ? "\nid: " + std::to_string(clanId) : std::string();
}

void AppendHintLine(std::string& hint, const std::string& line)
{
    if (!hint.empty())
        hint += "\n";
    hint += line;
}

// Empty for a viewer without a clan, for a clan without an entry and for relation 0, so the caller
// can put it into the line unconditionally.
std::string DiplomacyMark(const RankViewer& viewer, uint16_t clanId)
{
    const IntrusivePtr<ClanDiplomacyTagBlock>& relations = GameClient::Instance()->clanDiplomacy;
    if (viewer.clanId == 0 || !relations)
        return "";
    IntrusivePtr<ClanDiplomacyTag> relation = relations->Find(clanId);
    if (!relation || relation->relation == 0)
        return "";
    return "#{dip" + std::to_string(relation->relation) + "}";
}

// Tournament points are hidden from everybody, those of the paid rankings from all but
// administrators. An empty text is returned so that the line's format still gets its argument.
std::string ClanPoints(const RankViewer& viewer, const ClanTag& clan, size_t category)
{
    const bool hidden = category == kTournamentCategory
        || (!viewer.moderator && (category == kPaidCategory || category == kPaidRunningCategory));
    return hidden ? std::string() : std::to_string(clan.ratingValues[category]);
}

RankRow HeaderRow(const char* key)
{
    RankRow row;
    row.text = Text(key);
    row.height = kHeaderHeight;
    row.header = true;
    return row;
}

// The clan line of a clan without awards.
RankRow PlainClanRow(const RankViewer& viewer, const ClanTag& clan, size_t category, int32_t place,
    const std::string& colour)
{
    // The clan id goes into the value for OnRankRowActivated and the bare name into the row for
    // the search; the caller adds the hint.
    RankRow row;
    row.text = FormatText(kClanLine,
        { colour, place, clan.GetNameMarkup(), ClanPoints(viewer, clan, category), DiplomacyMark(viewer, clan.clanId) });
    row.value = clan.clanId;
    row.height = kRowHeight;
    row.clanName = clan.name;
    return row;
}

// The running week of a closed week's ranking: every clan of the category, without awards; a dotted line above it
// when clan rows came before.
void AppendRunningWeek(std::vector<RankRow>& rows, const RankViewer& viewer, size_t category, bool separator)
{
    // The header goes in even if the running week's list is missing, so the section then stands
    // empty.
    RankRow header = HeaderRow("Screen.Main.rank_thisweek");
    header.separator = separator;
    rows.push_back(header);
    const IntrusivePtr<ClanTagBlock>& block = GameClient::Instance()->clanTopLists[category];
    if (!block)
        return;
    // Places are counted along the list; clans with equal points still get different ones.
    int32_t place = 0;
    for (const IntrusivePtr<ClanTag>& clan : block->clans) {
        ++place;
        RankRow row = PlainClanRow(
            viewer, *clan, category, place, clan->clanId == viewer.clanId && viewer.clanId != 0 ? kOwnColour : kOtherColour);
        row.hint = ClanIdHint(viewer, clan->clanId);
        rows.push_back(row);
    }
}

// The fame ranking's discs and battle icons of a leading place, with their hint.
void FameDiscs(int32_t row, std::string& icons, std::string& hint)
{
    // The row counts from 0. The first three have discs of their own, later ones share the iron
    // disc.
    switch (row) {
    case 0:
        icons = "#{top_fame16}#{disc_gold}";
        hint = Text("fame.unlock1") + "\n" + Text("fame.bonus1");
        break;
    case 1:
        icons = "#{disc_silver}";
        hint = Text("fame.bonus2");
        break;
    case 2:
        icons = "#{disc_bronze}";
        hint = Text("fame.bonus3");
        break;
    default:
        icons = "#{disc_iron}";
        hint = Text("fame.bonus4");
        break;
    }
    if (row >= kAwardPlaces)
        return;
    // The first place gets two attack and two defence icons, places 2 to 5 one of each, places 6
    // to 10 a single attack. The hint mentions defences only where there are any.
    const int32_t attacks = row == 0 ? 2 : 1;
    const int32_t defences = row == 0 ? 2 : row <= 4 ? 1 : 0;
    for (int32_t k = 0; k < attacks; ++k)
        icons += "#{attack16}";
    for (int32_t k = 0; k < defences; ++k)
        icons += "#{defence16}";
    hint += "\n" + Text("fame.bonus5");
    if (defences > 0)
        hint += "\n" + Text("fame.bonus6");
}

int32_t ClampedStreak(int32_t streak)
{
    return std::max(streak, 0);
}

}

// The first win in a row is not counted: a streak of 1 shows nothing, 3 shows two icons, and from
// 5 on one icon with the number stands for them, "x4" in that case.
std::string FormatStreakIcons(int32_t streak)
{
    const int32_t extra = ClampedStreak(streak - 1);
    if (extra >= kStreakIconsShown)
        return "#{ap}x" + std::to_string(extra);
    std::string icons;
    for (int32_t k = 0; k < extra; ++k)
        icons += "#{ap}";
    return icons;
}

// Letters run like spreadsheet columns: 0 is A, 25 is Z, 26 is AA. For 26, n starts at 27 and
// gives A, then (27 - 1) / 26 = 1 gives another A in front. The wide type keeps the added 1 from
// overflowing, and a negative index counts as 0.
std::string FormatRankGroupLetters(int32_t index)
{
    std::string letters;
    for (int64_t n = static_cast<int64_t>(std::max(index, 0)) + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

// Builds the text, height and hint of one fame row; the value, the clan's name and the award mark
// are filled in by BuildClanRankRows. Without a clan the row comes back untouched.
RankRow FormatFameRow(const FameRow& fame)
{
    RankRow row;
    if (!fame.clan)
        return row;
    const ClanTag& clan = *fame.clan;
    GameClient* client = GameClient::Instance();
    const int32_t growth = clan.extraValue;
    const std::string growthText = growth >= 1 ? "(+" + std::to_string(growth) + ")" : "";
    // The running week's points are split into what was there before and the growth: 120 with a
    // growth of 20 reads "100 (+20)". Without a positive growth the bracket is left out, and the
    // first number never drops below 0.
    const int32_t shown = std::max(clan.ratingValues[kFameRunningCategory] - growth, 0);
    const int32_t place = fame.row + 1;
    const int32_t points = clan.ratingValues[kFameCategory];
    if (fame.awardRow) {
        std::string discs;
        FameDiscs(fame.row, discs, row.hint);
        row.text = FormatText(kFameAwardLine,
            { fame.colour, place, fame.diplomacy, fame.awardText, fame.streakIcons, fame.colour, fame.name, discs,
                fame.colour, points, fame.colour, shown, growthText });
        row.height = kFameAwardHeight;
    } else {
        row.text = FormatText(kFamePlainLine,
            { fame.colour, place, fame.diplomacy, fame.awardText, fame.colour, fame.name, fame.colour, points,
                fame.colour, shown, growthText });
        row.height = kFamePlainHeight;
    }
    // Row 2 gives 2 / 5 = 0 and the letter A, row 7 gives B, row 12 gives C.
    if (fame.row >= kFameGroupStart && (fame.row - kFameGroupStart) % kFameGroupSize == 0)
        row.text += kFameGroupLine + FormatRankGroupLetters(fame.row / kFameGroupSize);

    const IntrusivePtr<ClanBattleTagBlock>& battles = client->clanBattles;
    const Player* own = client->ownPlayer.Get();
    // The viewer's own clan gets the totals and each battle in its hint. The test for clan 0 keeps
    // a viewer without a clan from matching.
    if (battles && own && own->clanId != 0 && own->clanId == clan.clanId) {
        std::string totals = FormatText(Text("fame.totalpoints"), { battles->SumValues(), battles->SumPenalties() });
        for (const IntrusivePtr<ClanBattleTag>& entry : battles->tags)
            totals += "\n" + entry->FormatHint(true);
        AppendHintLine(row.hint, totals);
    }
    // A battle entry for this clan adds its hint and, on the row itself, an icon and the points;
    // the lowest bit of mods picks the icon.
    if (IntrusivePtr<ClanBattleTag> entry = battles ? battles->FindByKey(clan.clanId) : nullptr) {
        row.hint += "\n" + entry->FormatHint(false);
        row.text += kFameBattleLine;
        row.text += (entry->mods & 0x01) != 0 ? "#{friendunit} +" : "#{lost16} +";
        row.text += std::to_string(entry->points);
    }
    return row;
}

// Walks the list once, taking awards for up to ten leading rows, then adds the running week where
// the category has one. An unknown type or a missing list gives no rows at all, not even a header.
std::vector<RankRow> BuildClanRankRows(int32_t type)
{
    std::vector<RankRow> rows;
    GameClient* client = GameClient::Instance();
    if (type < 0 || type >= kRankTypesPerGroup)
        return rows;
    const auto category = static_cast<size_t>(IndexToEvenCount(type));
    const IntrusivePtr<ClanTagBlock>& block = client->clanTopLists[category];
    if (!block)
        return rows;
    const RankViewer viewer = CurrentViewer();
    const bool single = IsSingleList(category);
    if (!single)
        rows.push_back(HeaderRow("Screen.Main.rank_prevweek"));

    // Once set it stays set, so awards can only form an unbroken run from the top. Without the
    // award table no row gets any.
    bool awardsEnded = !client->clanTop;
    bool separatorDrawn = false;
    // Counts the rows made, not the clans read: a tournament clan without points is skipped and
    // leaves no gap in the places.
    int32_t r = 0;
    for (const IntrusivePtr<ClanTag>& clan : block->clans) {
        if (category == kTournamentCategory && clan->ratingValues[category] <= 0)
            continue;
        int32_t streak = 0;
        const ClanTop::AwardCell* cell = nullptr;
        if (r <= kLastAwardRow && !awardsEnded) {
            cell = &client->clanTop->awards[category][static_cast<size_t>(r)];
            streak = cell->streak;
            // A streak below 1 marks the end of the awards, except in the tournament, where each
            // of the first ten rows uses its cell whatever the streak.
            if (streak < 1 && category != kTournamentCategory) {
                awardsEnded = true;
                cell = nullptr;
            }
        } else {
            awardsEnded = true;
        }
        const bool award = cell != nullptr;
        // The previous week lists the awarded clans only, so the first one without an award ends
        // it.
        if (!single && !award)
            break;

        const bool own = viewer.clanId != 0 && clan->clanId == viewer.clanId;
        const int32_t place = r + 1;
        // The viewer's own clan wins over the place. After that come rows without an award, the
        // first three places and the rest of the awarded ones.
        const char* colour = own ? kOwnColour : !award ? kOtherColour : place <= 3 ? kLeaderColour : kTopTenColour;
        const std::string streakIcons = award ? FormatStreakIcons(streak) : "";
        std::string awardText;
        if (award) {
            for (uint16_t id : cell->awards)
                awardText += FormatClanAwardIcon(id, false);
        }
        const std::string name = clan->GetNameMarkup();
        const std::string diplomacy = DiplomacyMark(viewer, clan->clanId);

        RankRow row;
        if (category == kFameCategory) {
            row = FormatFameRow({ clan.Get(), r, award, streakIcons, colour, name, diplomacy, awardText });
        } else if (award) {
            // No height is set here, unlike in the plain row: the award icons can make the row
            // taller, and MakeRankItem measures a row whose height is 0.
            row.text = FormatText(std::string(kClanLine) + kClanAwardLine,
                { colour, place, "", ClanPoints(viewer, *clan, category), diplomacy, streakIcons, colour, name,
                    awardText });
        } else {
            row.text = FormatText(
                kClanLine, { colour, place, name, ClanPoints(viewer, *clan, category), diplomacy });
            row.height = kRowHeight;
        }
        if (award && streak - 1 != 0)
            AppendHintLine(row.hint, FormatText(Text("Screen.Main.inrow"), { streak }));
        // One dotted line parts the awarded tournament places from the rest, and none is drawn if
        // the very first row has no award.
        if (category == kTournamentCategory && !award && r > 0 && !separatorDrawn) {
            row.separator = true;
            separatorDrawn = true;
        }
        // Falls above rows 5, 10, 15, the start of each new group of five.
        if (category == kFameCategory && r > 0 && r % kFameGroupSize == 0)
            row.separator = true;
        row.hint += ClanIdHint(viewer, clan->clanId);
        row.value = clan->clanId;
        row.awardRow = award;
        row.clanName = clan->name;
        rows.push_back(row);
        ++r;
    }
    // The neighbouring category holds the running week. Its header gets the dotted line only if
    // awarded clans stand above it.
    if (!single)
        AppendRunningWeek(rows, viewer, category + 1, r > 0 && !separatorDrawn);
    return rows;
}

// Makes exactly one row for each entry of the list, gaps included. OnRankRowActivated and
// OnRankSearch rely on this, as they go back from a row to the entry by its index.
std::vector<RankRow> BuildPlayerRankRows(int32_t type)
{
    std::vector<RankRow> rows;
    GameClient* client = GameClient::Instance();
    if (type < 0 || static_cast<size_t>(type) >= GameClient::kPlayerTopCount)
        return rows;
    const auto slot = static_cast<size_t>(type);
    const IntrusivePtr<PlayerTagBlock>& block = client->topLists[slot];
    if (!block)
        return rows;
    const RankViewer viewer = CurrentViewer();
    const int32_t ownPlace = static_cast<uint16_t>(client->topPlaces[slot]);
    int32_t r = 0;
    for (const IntrusivePtr<PlayerTag>& tag : block->tags) {
        RankRow row;
        row.value = r;
        row.height = kRowHeight;
        const bool award = type == 0 && r <= kLastAwardRow;
        // Only the first type has awards, so only there a line parts the ten awarded rows from the
        // others.
        row.separator = type == 0 && r == kAwardPlaces;
        if (!tag) {
            row.text = kNullPlayerRow;
            rows.push_back(row);
            ++r;
            continue;
        }
        // The first hundred rows count up; a row beyond them shows the viewer's own place from the
        // client instead. A stored place of 249, counted from 0, reads 250.
        const int32_t place = r < kPlayerPlacesListed ? r + 1 : ownPlace + 1;
        const char* colour = kTopTenColour;
        // The viewer comes first, then members of the same clan; colours by place are left to the
        // first type, and other types show everyone else alike.
        if (tag->nick == viewer.nick)
            colour = kOwnColour;
        else if (viewer.clanId != 0 && tag->clanId == viewer.clanId)
            colour = kOwnClanColour;
        else if (type == 0)
            colour = r <= 2 ? kLeaderColour : r <= kLastAwardRow ? kTopTenColour : kOtherColour;

        std::string nick = FormatRankIcons(tag->ratingGrade, tag->flags);
        // The enemy mark goes between the rank icons and the clan's icon, and not for the viewer's
        // own clan.
        if (tag->clanId != 0 && tag->clanId != viewer.clanId && client->enemyClans.count(tag->clanId) != 0)
            nick += "#{<-18}#{r-enemy}";
        if (tag->clanId != 0)
            nick += "#{clan" + std::to_string(tag->clanId) + "} ";
        nick += EscapeMarkup(tag->nick);
        const std::string value
            = type < kValuedPlayerTypes ? std::to_string(tag->ratingValues[slot]) : FormatRankStage(tag->ratingGrade, tag->flags);
        const int32_t level = tag->level;
        if (award) {
            // Without the award table the pair keeps its defaults, and the row is still laid out
            // in two lines at the award height.
            PlayerTop::Award pair;
            if (client->playerTop)
                pair = client->playerTop->awards[static_cast<size_t>(r)];
            const std::string icon = pair.award != 0 ? "#{award17" + std::to_string(pair.award) + "s}" : "";
            row.text = FormatText(std::string(kPlayerLine) + kPlayerAwardLine,
                { colour, place, "", level, value, FormatStreakIcons(pair.streak), colour, nick, icon });
            row.height = kPlayerAwardHeight;
            row.awardRow = true;
            if (pair.streak > 1)
                row.hint = FormatText(Text("Screen.Main.inrow"), { static_cast<int32_t>(pair.streak) });
        } else {
            row.text = FormatText(kPlayerLine, { colour, place, nick, level, value });
        }
        rows.push_back(row);
        ++r;
    }
    return rows;
}

namespace {

// Measuring and drawing both build their text here, with the same leading blank and font, so the
// measured height fits what is drawn later.
IntrusivePtr<SceneNode> MakeRankText(const std::string& line)
{
    auto text = MakeCounted<SceneNode>();
    BuildTextBlock(" " + line, text, kRowFont, kRowColour, kRowShadowType, kRowShadowColour);
    return text;
}

// The height the row's text takes, at least a plain row's: laid out, but not baked, as it is not drawn.
int32_t MeasureRankRow(const std::string& line)
{
    // The flag is shared by all text building, so it is put back right after this one text.
    const bool bake = BakeTextBlocks;
    BakeTextBlocks = false;
    IntrusivePtr<SceneNode> text = MakeRankText(line);
    BakeTextBlocks = bake;
    Vector2 min;
    Vector2 max;
    text->GetBounds(min, max, true, false);
    // Rounded up so that no part of a line is cut off: 27.2 becomes 28, while anything below 17
    // becomes 17.
    return std::max(kRowHeight, static_cast<int32_t>(std::ceil(max.y - min.y)));
}

// The row's text laid out at the grid's left edge, a dotted line above it where asked.
IntrusivePtr<SceneNode> MakeRankNode(const std::string& line, bool separator, float width, int32_t height)
{
    IntrusivePtr<SceneNode> text = MakeRankText(line);
    // The row's origin is its centre, so the text starts half a height above it: at -13.5 for a
    // height of 28.
    const float top = 0.5f - 0.5f * static_cast<float>(height);
    text->SetPosition(-0.5f * width, top, kRowZ);
    auto node = MakeCounted<SceneNode>();
    node->Attach(text);
    if (separator) {
        IntrusivePtr<SceneNode> dots = MakeDottedLine(width, Vector2(0, kSeparatorHotSpotY));
        // Moves the line down by its hot spot so that it ends up on the row's upper edge: for a
        // height of 28, -13.5 + 9 - 0.5 = -5, and 9 above that is -14, half the height.
        dots->SetPosition(-0.5f * width, top + kSeparatorHotSpotY - 0.5f, 0);
        node->Attach(dots);
    }
    return node;
}

// The row's node is made when the row shows; its height is measured now, for the grid's layout.
IntrusivePtr<GUIGridItem> MakeRankItem(const RankRow& row, float width)
{
    // The 64-bit value is handed over in two halves, the low one first; the low half is what
    // GetValue is later read for.
    const int32_t height = row.height != 0 ? row.height : MeasureRankRow(row.text);
    auto item = MakeCounted<GUIGridItem>(nullptr, row.hint, static_cast<int32_t>(row.value),
        static_cast<int32_t>(static_cast<uint64_t>(row.value) >> 32));
    // Text and sizes are captured by copy, as the row itself is gone by the time the grid asks for
    // the node.
    item->makeNode = [line = row.text, separator = row.separator, width, height] {
        return MakeRankNode(line, separator, width, height);
    };
    item->rowHeight = height;
    item->active = !row.header;
    // The companion carries the clan's name for OnRankSearch; headers and player rows have none.
    if (!row.clanName.empty())
        item->companion = MakeCounted<SmartName>(row.clanName);
    return item;
}

}

// Switches the visible grid, relabels the shared type buttons and renews the heading and the
// update time. It fills no grid: the rows come from UpdateRankGrids. A group out of range changes
// nothing.
void LocationScreen::SelectRankGroup(int32_t group)
{
    if (group < 0 || group >= kRankGroupCount)
        return;
    currentRankGroup = group;
    const int32_t selected = rankKinds[static_cast<size_t>(group)];
    for (size_t index = 0; index < m_rankGrids.size(); ++index) {
        // The clan grids come first in the list and the player grids follow, so a player type is
        // the index less the number of clan grids. All grids must exist, as they are used without
        // a check.
        const int32_t gridGroup = index < static_cast<size_t>(kClanRankGrids) ? 0 : 1;
        const auto type = static_cast<int32_t>(gridGroup == 0 ? index : index - kClanRankGrids);
        SetShown(m_rankGrids[index]->GetRoot(), gridGroup == group && type == selected);
    }
    // Counts the buttons shown, not the types, so a slot without a ranking leaves no gap in the
    // column; each button stands 48 further on.
    int32_t shown = 0;
    for (int32_t type = 0; type < kRankTypeCount; ++type) {
        const IntrusivePtr<GUIComponent>& button = m_rankTypeButtons[static_cast<size_t>(type)];
        if (!button)
            continue;
        const RankTypeRow& entry = RankTypes[static_cast<size_t>(group)][static_cast<size_t>(type)];
        const bool named = entry.nameKey[0] != '\0';
        button->SetVisible(named);
        if (!named)
            continue;
        button->SetPosition(0, static_cast<float>(48 * shown), -1.1f);
        button->SetCaption(entry.icon);
        button->SetHint(Text(entry.nameKey));
        // The selected type's button is disabled, which marks it as the current one.
        button->SetEnabled(type != selected);
        ++shown;
    }
    // Skipped if the tab is already the right one, so a call for the selected tab does not select
    // it once more.
    if (m_rankTabs && m_rankTabs->GetSelected() != group)
        m_rankTabs->Select(group);
    SetCaptionOf(GetComponent("rankheader"), Text("Screen.Main.rankheader" + std::to_string(group)));
    GameClient* client = GameClient::Instance();
    // A time of 0 means that no list has come yet, and the caption stays blank.
    const int64_t time = group == 0 ? client->clanTopTime : client->playerTopTime;
    SetCaptionOf(GetComponent("rankupdatetime"), time != 0 ? FormatFileTime(time, false, false) : "");
}

// Rebuilds every grid, visible or not, while the ranking page is open, and empties them all when
// another page is. The scroll position and selection live in rankGridViews, so they outlast the
// emptying.
void LocationScreen::UpdateRankGrids()
{
    const bool shown = Shared.currentPage == kPageRanking;
    for (size_t index = 0; index < m_rankGrids.size(); ++index) {
        GUIGrid& grid = *m_rankGrids[index];
        RankGridView& view = rankGridViews[index];
        // An empty grid has no view worth keeping; saving it would overwrite the one stored before
        // the page was left.
        if (grid.GetItemCount() > 0) {
            view.scroll = grid.GetScrollPos();
            view.selected = grid.GetSelected();
        }
        grid.BeginUpdate();
        grid.Clear();
        if (shown) {
            const bool clans = index < static_cast<size_t>(kClanRankGrids);
            const auto type = static_cast<int32_t>(clans ? index : index - kClanRankGrids);
            for (const RankRow& row : clans ? BuildClanRankRows(type) : BuildPlayerRankRows(type))
                grid.AddItem(MakeRankItem(row, grid.GetWidth()));
            // Restored after the rows are in, since an empty grid has nothing to scroll or select.
            grid.SetScrollPos(view.scroll);
            grid.Select(view.selected);
        }
        grid.EndUpdate();
    }
}

namespace {

// The grid of the group's selected type; null for no group.
IntrusivePtr<GUIGrid> SelectedRankGrid(const LocationScreen& lobby)
{
    // The counterpart of the index split in SelectRankGroup: player type 2 lies at the number of
    // clan grids plus 2. The type is checked against its own group's count, so it can't run over
    // into the other group's grids.
    const int32_t group = lobby.currentRankGroup;
    if (group < 0 || group >= kRankGroupCount)
        return nullptr;
    const int32_t type = lobby.rankKinds[static_cast<size_t>(group)];
    const int32_t count = group == 0 ? LocationScreen::kClanRankGrids : LocationScreen::kPlayerRankGrids;
    if (type < 0 || type >= count)
        return nullptr;
    const auto index = static_cast<size_t>(group == 0 ? type : LocationScreen::kClanRankGrids + type);
    const std::vector<IntrusivePtr<GUIGrid>>& grids = lobby.GetRankGrids();
    return index < grids.size() ? grids[index] : nullptr;
}

void SelectAndShow(GUIGrid& grid, int32_t row)
{
    grid.Select(row);
    grid.ScrollTo(row);
}

}

// Asks the server about the selected row's clan or player, according to the group. Clan rows carry
// the id itself, and an id of 0 sends nothing.
void LocationScreen::OnRankRowActivated()
{
    IntrusivePtr<GUIGrid> grid = SelectedRankGrid(*this);
    IntrusivePtr<GUIGridItem> item = grid ? grid->GetItem(grid->GetSelected()) : nullptr;
    if (!item)
        return;
    if (currentRankGroup == 0) {
        const auto clanId = static_cast<uint16_t>(item->GetValue());
        if (clanId != 0)
            SendClanInfo(clanId);
        return;
    }
    // Here the value is an index into the top list, which may have been replaced since the grid
    // was filled, so the tag is looked up afresh.
    const IntrusivePtr<PlayerTagBlock>& block
        = GameClient::Instance()->topLists[static_cast<size_t>(rankKinds[static_cast<size_t>(currentRankGroup)])];
    // A gap row, or a row past the list, names nobody.
    IntrusivePtr<PlayerTag> tag = block ? block->GetTag(static_cast<int32_t>(item->GetValue())) : nullptr;
    if (tag)
        SendWhois(tag->nick);
}

// Finds the first name that begins with the typed text, regardless of case, then selects and
// scrolls to it. Without a match the selection stays. An empty text is the beginning of any name,
// so clearing the box leads to the first named row.
void LocationScreen::OnRankSearch()
{
    IntrusivePtr<GUIGrid> grid = SelectedRankGrid(*this);
    IntrusivePtr<GUIEditBox> box = GetObject<GUIEditBox>("searcheditbox");
    if (!grid || !box)
        return;
    const std::string text = ToLower(box->GetText());
    // The same text again does nothing, so the player's own selection isn't pulled back to the
    // match.
    if (text == LastRankSearch)
        return;
    LastRankSearch = text;
    if (currentRankGroup == 1) {
        const IntrusivePtr<PlayerTagBlock>& block
            = GameClient::Instance()->topLists[static_cast<size_t>(rankKinds[static_cast<size_t>(currentRankGroup)])];
        if (!block)
            return;
        // The list is searched in place of the grid, as player rows carry no name. A gap must
        // still be counted, or each row after it would be off by one.
        int32_t row = 0;
        for (const IntrusivePtr<PlayerTag>& tag : block->tags) {
            if (tag && ToLower(tag->nick).starts_with(text)) {
                SelectAndShow(*grid, row);
                return;
            }
            ++row;
        }
        return;
    }
    // Clan rows don't match the list one to one because of headers and skipped clans, so the
    // grid's own items are searched. A header has no companion and is passed over; a clan listed
    // in both weeks is found in the upper part.
    for (int32_t row = 0; row < grid->GetItemCount(); ++row) {
        auto* name = dynamic_cast<SmartName*>(grid->GetItem(row)->companion.Get());
        if (name && ToLower(name->name).starts_with(text)) {
            SelectAndShow(*grid, row);
            return;
        }
    }
}
