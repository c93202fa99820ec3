/*
 * Checks the text shown for a clan fame entry, both as a one-line list form and as a full hint
 * with the players of both sides. The fixture builds one ClanBattleTag, attaches a clan store so
 * that clan ids resolve to names, and loads real texts and locations. Tests then alter that tag
 * and compare FormatHint with expected markup. Expected player lines come from FormatNickLine
 * itself, so these tests cover the arrangement and not the look of a nick.
 */
#include "core/util/FileTime.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ClanBattleTagBlock.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"
#include "support/ProjectData.h"

#include <gtest/gtest.h>

namespace {

IntrusivePtr<PlayerTag> Nick(const std::string& nick, uint8_t level)
{
    auto tag = MakeCounted<PlayerTag>(nick);
    tag->level = level;
    return tag;
}

// An entry of 14/03/2026 09:05:07 in area 2 ("Ash Fields") with the players of both sides, on the real texts.
class ClanFameText : public testing::Test {
protected:
    ClanFameText()
    {
        // Texts and locations are read from the linked folders, so linking comes first.
        EXPECT_EQ(LinkProjectData({ "language", "preset" }), "");
        EXPECT_TRUE(LanguageResources::Instance()->SwitchTo(0));
        LocationManager::Instance()->Load(std::string(kLocationsFileName));
        clans->clans.push_back(MakeCounted<ClanTag>());
        clans->clans.back()->clanId = 4;
        clans->clans.back()->name = "Wolves";
        // The session receives the address of the fixture's own pointer, which has to stay valid
        // until DetachStores.
        SessionState::Instance()->AttachStores({ nullptr, nullptr, &clans, nullptr, nullptr });
        tag->time = MakeFileTime(2026, 3, 14, 9, 5, 7);
        tag->clanId = 4;
        tag->points = 12;
        tag->sides[0]->tags = { Nick("Amy", 7), Nick("Bo", 9), Nick("Cy", 3) };
        tag->sides[1]->tags = { Nick("Dee", 8) };
    }

    // Detaching in the destructor body happens before the members are destroyed, so the session
    // does not keep the address of a dead pointer.
    ~ClanFameText() override { SessionState::Instance()->DetachStores(); }

    // The index must lie within the side's tags, as nothing here checks it.
    static std::string Line(const IntrusivePtr<PlayerTagBlock>& side, int32_t index, float width)
    {
        return side->tags[static_cast<size_t>(index)]->FormatNickLine(0, width, 0, 0);
    }

    // Side 0 has three players and side 1 has one. Only the first row holds both; the next two end
    // after the left player, without the column jump to 150.
    std::string Rows() const
    {
        const std::string band = "\n#[!0x33008800]";
        return band + Line(tag->sides[0], 0, 150.0f) + "#{!}#{^150}" + Line(tag->sides[1], 0, 200.0f) + band
            + Line(tag->sides[0], 1, 150.0f) + band + Line(tag->sides[0], 2, 150.0f);
    }

    IntrusivePtr<ClanTagBlock> clans = MakeCounted<ClanTagBlock>();
    IntrusivePtr<ClanBattleTag> tag = MakeCounted<ClanBattleTag>();
};

TEST_F(ClanFameText, PenaltyIsClan0WithoutGain)
{
    const struct {
        uint16_t clanId;
        int16_t points;
        bool penalty;
    } cases[] = { { 0, 0, true }, { 0, -30, true }, { 0, 5, false }, { 4, -30, false } };
    // Both conditions are needed: clan id 0 and points of zero or less.
    for (const auto& c : cases) {
        tag->clanId = c.clanId;
        tag->points = c.points;
        EXPECT_EQ(tag->IsPenalty(), c.penalty) << c.clanId << " " << c.points;
    }
}

TEST_F(ClanFameText, BattleResultNamesTheModifiersOfTheirBits)
{
    const struct {
        uint8_t mods;
        std::string texts;
    } cases[] = {
        { 0x00, "" },
        { 0x40, " #{!0xFFFF9933}[clan features used]#{!}" },
        { 0x02 | 0x10, "" },
        { 0x01 | 0x08 | 0xA0,
            " #{!0xFF66FF66}[first battle of the day]#{!} #{!0xFF66FF66}[stronger opponent]#{!}"
            " #{!0xFFFF9933}[clan features used]#{!}" },
        { 0x04, " #{!0xFF66FF66}[outnumbered]#{!}" },
    };
    // 0xA0 is 0x80 | 0x20 and gives the "clan features used" text once, just as 0x40 does alone.
    // Bits 0x02 and 0x10 give no text.
    for (const auto& c : cases) {
        tag->mods = c.mods;
        EXPECT_EQ(tag->FormatHint(false), "#[@1]Fame: 12" + c.texts + "\n#[@0]14/03/2026 09:05:07, Ash Fields" + Rows())
            << int(c.mods);
    }
}

TEST_F(ClanFameText, PointsPenaltyAndUnknownPlaceForms)
{
    // The steps build on one another: the tag keeps its points of -7, and later its area 999,
    // until the end of the test.
    tag->points = -7;
    EXPECT_EQ(tag->FormatHint(true), "14/03/2026 09:05:07#{^150}-7#{^200}#{clan4} Wolves");
    tag->clanId = 9;
    EXPECT_EQ(tag->FormatHint(true), "14/03/2026 09:05:07#{^150}-7#{^200}") << "an unknown clan";

    tag->areaId = 999;
    EXPECT_EQ(tag->FormatHint(false), "#[@1]Fame: -7\n#[@0]14/03/2026 09:05:07, ???" + Rows());

    // A penalty shows its first row alone, without the band, in either form.
    tag->clanId = 0;
    const std::string penalty = "14/03/2026 09:05:07#{^150}#{!0xFFFF5500}-7#{!} penalty\n" + Line(tag->sides[0], 0, 150.0f);
    EXPECT_EQ(tag->FormatHint(false), penalty);
    EXPECT_EQ(tag->FormatHint(true), penalty);
    tag->sides[0]->tags.clear();
    EXPECT_EQ(tag->FormatHint(true), "14/03/2026 09:05:07#{^150}#{!0xFFFF5500}-7#{!} penalty\n")
        << "side 0 empty: the row is side 0's missing line";
}

TEST_F(ClanFameText, AtMostFiveRowsStoppingAtTheFirstEmptyOne)
{
    tag->sides[0]->tags.clear();
    // Side 1 already holds Dee, so it ends with 8 players, more than the five rows allowed.
    for (int32_t index = 0; index < 7; ++index)
        tag->sides[1]->tags.push_back(Nick("P" + std::to_string(index), 1));
    const std::string text = tag->FormatHint(false);
    size_t rows = 0;
    for (size_t at = text.find("#[!0x33008800]"); at != std::string::npos; at = text.find("#[!0x33008800]", at + 1))
        ++rows;
    EXPECT_EQ(rows, 5u);
    // Index 4 is the fifth and last row, player P3. With side 0 empty the jump to the right column
    // follows the band directly, so a row still counts while one side has a player.
    EXPECT_NE(text.find("\n#[!0x33008800]#{!}#{^150}" + Line(tag->sides[1], 4, 200.0f)), std::string::npos);
}

}
