/*
 * Checks the texts built for a player in lists and hints: rank icons, nick links, nick lines and
 * the longer hint. They depend on the player's tag and also on who is looking, on the known clans
 * and relations, and on the server's clock, all of which are reached through the session state.
 * The fixture fixes the clock, writes a small language with known texts and glyph widths, and
 * attaches its own stores to the session. Tests then change the tag or the viewer and compare
 * whole strings, markup included.
 */
#include "core/util/FileTime.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/CountryCodes.h"
#include "model/lobby/Player.h"
#include "model/lobby/PlayerTag.h"
#include "model/lobby/SessionState.h"
#include "model/lobby/TimeSynchronizer.h"
#include "platform/WallClock.h"
#include "support/FixedFontLanguage.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int64_t kWallClock = 133000000000000000LL;
// Seven hours ahead of the local clock. A penalty counted from the local clock instead would come
// out seven hours too long.
constexpr int64_t kServerNow = 133000000000000000LL + 7 * 36'000'000'000LL;
// Times are counted in steps of 100 nanoseconds, so a second is 10,000,000 of them.
constexpr int64_t kSecond = 10'000'000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr uint16_t kMale = Player::kFlagMale;
constexpr uint16_t kInvisible = PlayerTag::kFlagHidden;
constexpr uint16_t kModerator = 0x0040;
constexpr uint16_t kAdministrator = 0x0080;

// Most of the state texts begin with a bar, so the expected strings show where one piece ends and
// the next begins. Only the rank stages -2, 0 and 3 and the clan status 3 have a text here.
const char* const kPlayerTagFormatTexts = "<playerhint>%s [%d] %s</playerhint>"
                           "<playerhintmoderator1>|helper</playerhintmoderator1>"
                           "<playerhintmoderator2>|moderator</playerhintmoderator2>"
                           "<playerhintmoderator3>|administrator</playerhintmoderator3>"
                           "<playerhintinvisible>|invisible</playerhintinvisible>"
                           "<rank><stage-2>Deserter</stage-2><stage0>Recruit</stage0><stage3>Corporal</stage3></rank>"
                           "<clan><clanstatus3>diplomat</clanstatus3></clan>"
                           "<playerlocationstatus><combat>|combat</combat><offline>|offline</offline>"
                           "<tilltime>|seen %s</tilltime><afk>|afk</afk><areaname>|area %s</areaname>"
                           "<combatname>|battle %s</combatname><silencedfor>|silenced %d</silencedfor>"
                           "<bannedforever>|banned forever</bannedforever>"
                           "<bannedfor>|banned %d h %d min</bannedfor></playerlocationstatus>";

// A language of the texts above whose first font has glyphs 8 pixels wide, and a session to view tags from.
class PlayerTagFormat : public testing::Test {
protected:
    PlayerTagFormat()
    {
        // Must come first, since the synchronizer made below works out its offset from the clock
        // it finds at that moment.
        platform::SetFileTimeOverride(kWallClock);
        WriteFixedFontLanguage(kPlayerTagFormatTexts);
        clans->clans.push_back(MakeCounted<ClanTag>());
        // Clan 4 is the only one with a name. Clan 9 has just a relation, the one shown as an
        // enemy, and other ids are unknown.
        clans->clans.back()->clanId = 4;
        clans->clans.back()->name = "Wolves";
        relations->Set(MakeCounted<ClanDiplomacyTag>(9, 1, 0));
        // Made on the fixed clock, so that the server's now is exactly kServerNow.
        sync = MakeCounted<TimeSynchronizer>(kServerNow);
        // The session gets the addresses of the fixture's own handles, so a test can change the
        // viewer or the clock afterwards and the next text follows it.
        SessionState::Instance()->AttachStores({ &viewer, &sync, &clans, nullptr, &relations });
    }

    // The stores are detached while the members still exist, because these are destroyed only
    // after this body. The real clock is given back for the tests that follow.
    ~PlayerTagFormat() override
    {
        SessionState::Instance()->DetachStores();
        platform::SetFileTimeOverride(std::nullopt);
    }

    // With level 12 the level part of a line is " [12]". Flags without kMale make the player a
    // woman in the texts.
    static PlayerTag Tag(uint16_t flags)
    {
        PlayerTag tag("Kestrel");
        tag.level = 12;
        tag.flags = flags;
        return tag;
    }

    IntrusivePtr<Player> viewer { MakeCounted<Player>() };
    // Left empty here, as it may only be made once the clock is fixed in the constructor.
    IntrusivePtr<TimeSynchronizer> sync;
    IntrusivePtr<ClanTagBlock> clans { MakeCounted<ClanTagBlock>() };
    IntrusivePtr<ClanDiplomacyTagBlock> relations { MakeCounted<ClanDiplomacyTagBlock>() };
};

TEST_F(PlayerTagFormat, RankIcons)
{
    struct Case {
        int8_t grade;
        uint16_t flags;
        uint16_t viewerFlags;
        const char* icons;
    };
    // The deserter flag wins over the grade, so grade 5 shows r-2. Negative grades stop at -1, so
    // -7 looks like -1. The donater icon is added for an administrator looking, but not for a
    // moderator.
    const Case cases[] = {
        { 0, 0, 0, "#{r0}" },
        { 5, PlayerTag::kFlagDeserter, 0, "#{r-deserter}#{<-18}#{r-2}" },
        { -1, 0, 0, "#{r-deserter}#{<-18}#{r-1}" },
        { -7, 0, 0, "#{r-deserter}#{<-18}#{r-1}" },
        { 3, 0x0200, 0, "#{r-promoter}#{<-18}#{r3}" },
        { 0, kAdministrator, 0, "#{r-promoter}#{<-18}#{r0}" },
        { 4, 0, 0, "#{r-normal}#{<-18}#{r4}" },
        { 4, 0x0020, kModerator, "#{r-normal}#{<-18}#{r4}" },
        { 4, 0x0020, kAdministrator, "#{r-normal}#{<-18}#{r4}#{<-18}#{r-donater}" },
    };
    for (const Case& c : cases) {
        viewer->flags = c.viewerFlags;
        EXPECT_EQ(FormatRankIcons(c.grade, c.flags), c.icons) << int(c.grade) << " " << c.flags;
    }
    // The flag leads to the text of stage -2 whatever the grade, as it does for the icon.
    EXPECT_EQ(FormatRankStage(5, PlayerTag::kFlagDeserter), "Deserter");
    EXPECT_EQ(FormatRankStage(3, 0), "Corporal");
}

TEST_F(PlayerTagFormat, NickLinkOnlyForANickALinkShows)
{
    struct Case {
        const char* nick;
        uint8_t level;
        bool withLevel;
        const char* text;
    };
    // The rows stand on both sides of the limits: 4 and 14 characters give a link, 3 and 15 do
    // not. A space or a bar in the nick also rules it out. Level 0 is left out of the link, and a
    // nick without a link never gets its level. A # in a plain nick is written so that it does not
    // start markup.
    const Case cases[] = {
        { "Kestrel", 9, false, "#{:nick|Kestrel}" },
        { "Kestrel", 9, true, "#{:nick|Kestrel|9}" },
        { "Kestrel", 0, true, "#{:nick|Kestrel}" },
        { "Amy_", 1, false, "#{:nick|Amy_}" },
        { "abcdefghijklmn", 1, false, "#{:nick|abcdefghijklmn}" },
        { "Amy", 1, true, "Amy" },
        { "abcdefghijklmno", 1, false, "abcdefghijklmno" },
        { "Ann Lee", 1, false, "Ann Lee" },
        { "a|bcd", 1, true, "a|bcd" },
        { "#[@1]x", 1, false, "##{<0}[@1]x" },
    };
    for (const Case& c : cases) {
        PlayerTag tag(c.nick);
        tag.level = c.level;
        EXPECT_EQ(tag.FormatNickLink(c.withLevel), c.text) << c.nick;
    }
}

TEST_F(PlayerTagFormat, NickLinePerKindAndColourMode)
{
    struct Case {
        const char* name;
        uint16_t flags;
        int32_t state;
        int32_t kind;
        int32_t colorMode;
        uint16_t clanId;
        uint8_t away;
        const char* line;
    };
    // The state is 0 in the location, 1 in a battle and 4 offline. Mode 2 dims a player in a
    // battle, while mode 3 does so only offline: the same woman is FFFBC3E3 in a battle and
    // FFB0889F offline. Mode 4 leaves even an offline player undimmed. The enemy mark of clan 9
    // appears with the rank of kind 0 but not for a friend, who gets only the emblem.
    const Case cases[] = {
        { "rank, no colour", kMale, 0, 0, 0, 0, 0, "#{~-1}#{r0}#{~}Kestrel [12]" },
        { "a white level in the location", kMale, 0, 0, 1, 0, 0, "#{~-1}#{r0}#{~}Kestrel#{!0xFFFFFFFF} [12]#{!}" },
        { "friend in a battle, dimmed", kMale, 1, 1, 2, 0, 0, "#{friend16}#{!0xFF9393AA}Kestrel [12]" },
        { "ignored woman in a battle", 0, 1, 2, 3, 0, 0, "#{ignore16}#{!0xFFFBC3E3}Kestrel [12]" },
        { "offline woman, dimmed", 0, 4, 2, 3, 0, 0, "#{ignore16}#{!0xFFB0889F}Kestrel [12]" },
        { "clan member without emblem", kMale, 4, 3, 4, 5, 0,
            "#{~-1}#{r0}#{clanleader16}#{~}#{!0xFFD9D9FB}Kestrel [12]" },
        { "banned defender", kMale | PlayerTag::kFlagBanned, 1, 4, 0, 0, 0, "#{warning16}#{bp_defence16}Kestrel [12]" },
        { "punished attacker, away", kMale | 0x0003, 0, 5, 2, 0, 1,
            "#{warning16}#{bp_attack16}#{<-18}#{afk}#{!0xFFD9D9FB}#{!0xFFFF5500}Kestrel#{!0xFFFFFFFF} [12]#{!}" },
        { "no away mark", kMale, 1, -1, 0, 0, 1, "Kestrel [12]" },
        { "staff", kModerator, 1, 7, 0, 0, 0, "*Kestrel [12]" },
        { "enemy clan", kMale, 1, 0, 0, 9, 0, "#{~-1}#{r0}#{~}#{<-18}#{~-1}#{r-enemy}#{~}#{clan9} Kestrel [12]" },
        { "friendly clan", kMale, 1, 2, 0, 4, 0, "#{ignore16}#{clan4} Kestrel [12]" },
        { "enemy clan as a friend", kMale, 1, 1, 0, 9, 0, "#{friend16}#{clan9} Kestrel [12]" },
    };
    for (const Case& c : cases) {
        PlayerTag tag = Tag(c.flags);
        tag.locationState = c.state;
        tag.clanId = c.clanId;
        // The leader's rank is given for kind 3 alone, so the leader icon is expected in that row
        // only.
        tag.clanRank = c.kind == 3 ? PlayerTag::kRankLeader : 0;
        tag.away = c.away;
        // A width of 200 leaves room for the longest of these lines, so no nick is shortened here.
        EXPECT_EQ(tag.FormatNickLine(0, 200.0f, c.colorMode, c.kind), c.line) << c.name;
    }
}

TEST_F(PlayerTagFormat, NickLineMarksInvisiblePlayersForStaffAndShortensLongNicks)
{
    PlayerTag tag = Tag(kMale | kInvisible);
    tag.locationState = 1;
    EXPECT_EQ(tag.FormatNickLine(0, 200.0f, 1, 7), "Kestrel [12]");
    // Only now does the colour for invisible players appear; a viewer without a staff flag was
    // shown the plain line.
    viewer->flags = kModerator;
    EXPECT_EQ(tag.FormatNickLine(0, 200.0f, 1, 7), "#{!0xFFB464FF}Kestrel [12]");
    tag.flags = kAdministrator | kInvisible;
    EXPECT_EQ(tag.FormatNickLine(0, 200.0f, 1, 7), "*Kestrel [12]") << "a higher rank stays unseen";
    // From here the viewer is an ordinary player again and the tag has an emblem, so the widths
    // below cover two icons and no staff marks.
    viewer->flags = 0;
    tag.flags = kMale;
    tag.clanId = 4;
    tag.clanRank = 7;

    struct Case {
        float width;
        const char* line;
    };
    // The level text is 5 glyphs; icons take 16 twice: from 100 the nick keeps 100 - 40 - 32 = 28 and may overhang
    // that by 15, so 5 of its glyphs stay. With 20 or less there is nothing to shorten to.
    const Case cases[] = {
        { 200.0f, "#{ignore16}#{clan4} Kestrel [12]" },
        { 100.0f, "#{ignore16}#{clan4} Kestr... [12]" },
        { 93.0f, "#{ignore16}#{clan4} Kest... [12]" },
        { 92.0f, "#{ignore16}#{clan4} Kestrel [12]" },
    };
    // At 93 there are 93 - 40 - 32 = 21 left, and with the 15 of overhang 36, enough for 4 glyphs
    // of 8. At 92 only 20 are left, which is the limit, so the nick stays whole.
    for (const Case& c : cases)
        EXPECT_EQ(tag.FormatNickLine(0, c.width, 0, 2), c.line) << c.width;
    // Without a font there is nothing to measure with, so even a width of 40 leaves the nick
    // whole.
    EXPECT_EQ(tag.FormatNickLine(5, 40.0f, 0, 2), "#{ignore16}#{clan4} Kestrel [12]") << "no such font";
    // A nick that looks like markup must come out as text. Only the real emblem of clan 4 may
    // appear as an icon.
    tag.nick = "#{clan1}";
    EXPECT_EQ(tag.FormatNickLine(0, 200.0f, 0, 7), "#{clan4} ##{<0}{clan1} [12]");
}

TEST_F(PlayerTagFormat, HintNamesRankClanAndWhereThePlayerIs)
{
    PlayerTag tag = Tag(kMale);
    EXPECT_EQ(tag.FormatHint(), "#{g-male} Kestrel [12] #{r0} Recruit");

    // This replaces the flag for a man too, so the hint changes to the woman's icon.
    tag.flags = kModerator;
    tag.ratingGrade = 3;
    tag.clanId = 4;
    tag.clanRank = 3;
    // Country 1 is "AD" in the table. It is missing from the first hint below, as the viewer is no
    // administrator yet.
    tag.country = 1;
    EXPECT_EQ(tag.FormatHint(),
        "#{g-female} Kestrel [12] #{r-normal}#{<-18}#{r3} Corporal\n#[*0]#{clan4}#{!0xFF33FFFF} Wolves#{!} (diplomat)"
        "|moderator");
    viewer->flags = kAdministrator;
    // No clan has this id, so the whole clan line is left out, while the rest of the hint stays.
    tag.clanId = 77;
    tag.clanRank = 0;
    tag.flags = kAdministrator;
    EXPECT_EQ(tag.FormatHint(), "#{g-female} Kestrel #{!0xFF00FF00}AD#{!} [12] #{r-promoter}#{<-18}#{r3} Corporal"
                                "|administrator")
        << "an unknown clan shows nothing; the country only to administrators";
}

TEST_F(PlayerTagFormat, HintStates)
{
    auto outfit = MakeCounted<PlayerOutfit>();
    // Day and month differ, so the expected text shows that the day is written first.
    outfit->lastOnline = MakeFileTime(2021, 3, 4, 5, 6, 7);
    struct Case {
        const char* name;
        uint16_t flags;
        int32_t state;
        uint8_t away;
        int16_t area;
        const char* gameName;
        uint16_t viewerFlags;
        const char* tail;
    };
    // Away is shown in the location only, and a battle's name only during a battle. The last time
    // online is for the player's own clan and for administrators. An invisible player seems to be
    // in a plain battle to others, while a moderator also sees the mark and the battle's name.
    // Area 3 has no name here and adds nothing, and state 9 gives no text at all.
    const Case cases[] = {
        { "away in the location", kMale, 0, 1, -1, "", 0, "|afk" },
        { "away in a battle", kMale, 1, 1, -1, "", 0, "|combat" },
        { "in a battle of an unknown area", kMale, 1, 0, 3, "Duel", 0, "|combat|battle Duel" },
        { "offline, seen by a stranger", kMale, 4, 0, 3, "Duel", 0, "|offline" },
        { "offline, seen by the clan", kMale, 4, 0, -1, "", 0, "|offline|seen 04/03/2021 05:06:07" },
        { "offline, seen by an administrator", kMale, 4, 0, -1, "", kAdministrator,
            "|offline|seen 04/03/2021 05:06:07" },
        { "invisible, seen by a player", kMale | kInvisible, 1, 0, 3, "#{x}", 0, "|combat" },
        { "invisible, seen by a moderator", kMale | kInvisible, 1, 0, 3, "#{x}", kModerator,
            "|invisible|combat|battle ##{<0}{x}" },
        { "an unknown state", kMale, 9, 1, -1, "", 0, "" },
    };
    for (const Case& c : cases) {
        PlayerTag tag = Tag(c.flags);
        tag.locationState = c.state;
        tag.away = c.away;
        tag.areaId = c.area;
        tag.gameName = c.gameName;
        // The clan comes from the end of the case's name, so renaming a case can change what it
        // tests.
        tag.clanId = std::string(c.name).ends_with("clan") ? 4 : 0;
        tag.outfit = outfit;
        viewer->flags = c.viewerFlags;
        // The viewer is of clan 4; cases named for the clan are too.
        viewer->clanId = 4;
        const std::string prefix = "#{g-male} Kestrel [12] #{r0} Recruit";
        const std::string hint = tag.FormatHint();
        // The clan line stands between the rank and the state. No status is expected after the
        // name, as the tag has no clan rank.
        const std::string shownClan = tag.clanId != 0 ? "\n#[*0]#{clan4}#{!0xFF33FFFF} Wolves" : "";
        EXPECT_EQ(hint, prefix + shownClan + c.tail) << c.name;
    }
}

TEST_F(PlayerTagFormat, HintPenaltiesFromTheServersClock)
{
    struct Case {
        const char* name;
        uint16_t flags;
        int64_t silenceEnd;
        int64_t banEnd;
        const char* tail;
    };
    constexpr int64_t kFar = std::numeric_limits<int64_t>::max();
    // The expected hours and minutes are worked out here in whole numbers. Both times are
    // positive, so the subtraction cannot overflow.
    const std::string farHours = std::to_string((kFar - kServerNow) / kHour);
    const std::string farMinutes = std::to_string((kFar - kServerNow) % kHour / kMinute);
    const std::string farLine = "|banned " + farHours + " h " + farMinutes + " min";
    // Parts of a minute are dropped: 10 minutes and 1 second show as 10. Ends only 3 or 5 seconds
    // ahead show nothing. An end at the lowest int64 would overflow in a plain subtraction of the
    // server's time, and must simply count as over. An end without its flag is ignored.
    const Case cases[] = {
        { "silenced", PlayerTag::kFlagSilenced, kServerNow + 10 * kMinute + kSecond, 0, "|silenced 10" },
        { "silenced 5 s ahead", PlayerTag::kFlagSilenced, kServerNow + 5 * kSecond, 0, "" },
        { "silence long over", PlayerTag::kFlagSilenced, std::numeric_limits<int64_t>::min(), 0, "" },
        { "banned 3 s ahead", PlayerTag::kFlagBanned, 0, kServerNow + 3 * kSecond, "" },
        { "banned", PlayerTag::kFlagBanned, 0, kServerNow + 2 * kHour + 5 * kMinute + kSecond, "|banned 2 h 5 min" },
        { "banned forever", PlayerTag::kFlagBanned, 0, PlayerTag::kBanForever, "|banned forever" },
        { "ban long over", PlayerTag::kFlagBanned, 0, std::numeric_limits<int64_t>::min(), "" },
        { "ends unflagged", 0, kServerNow + kHour, kServerNow + kHour, "" },
    };
    for (const Case& c : cases) {
        PlayerTag tag = Tag(c.flags);
        tag.silenceEnd = c.silenceEnd;
        tag.banEnd = c.banEnd;
        EXPECT_EQ(tag.FormatHint(), std::string("#{g-female} Kestrel [12] #{r0} Recruit") + c.tail) << c.name;
    }
    // The largest possible end is not the value that means forever, so it is still shown in hours
    // and minutes.
    PlayerTag far = Tag(PlayerTag::kFlagBanned);
    far.banEnd = kFar;
    EXPECT_EQ(far.FormatHint(), "#{g-female} Kestrel [12] #{r0} Recruit" + farLine);
    // A server clock far in the past leaves no room to overflow either.
    sync->offset = std::numeric_limits<int64_t>::min();
    // The distance between the two times no longer fits in an int64, so only the presence of the
    // line is checked and not its numbers.
    EXPECT_NE(far.FormatHint().find("|banned "), std::string::npos);
}

TEST_F(PlayerTagFormat, TablesInTheirOrder)
{
    // The codes are looked up by number, so an entry added or lost in between would shift all
    // later ones. Checking both ends shows that. Index 0 is two blanks, and after "ZW" at 236 more
    // codes follow out of alphabetical order.
    EXPECT_STREQ(CountryCodes[0], "  ");
    EXPECT_STREQ(CountryCodes[1], "AD");
    EXPECT_STREQ(CountryCodes[236], "ZW");
    EXPECT_STREQ(CountryCodes[237], "GG");
    EXPECT_STREQ(CountryCodes[248], "SJ");
    EXPECT_STREQ(LocationStateNames[4], "offline");
    EXPECT_STREQ(ClanStatusIcons[7], "#{clanleader16}");
    // A rank may have no icon. Its entry is an empty string and not a null pointer.
    EXPECT_STREQ(ClanStatusIcons[5], "");
}

}
