/*
 * Checks the stream form and the validation of a game's settings, the record of its ten player
 * slots, and the rules that map slots to teams. Streams are built by hand or by Write and read
 * into fresh objects, so a wrong field width or order shifts the values after it. Reading a header
 * also forces its values into range. The slot tests at the end need no stream: they set states and
 * team sizes directly and ask about teams and closing.
 */
#include "core/util/file/StreamOperators.h"
#include "gui/LanguageResources.h"
#include "model/world/GameParams.h"
#include "model/world/PreGamePlayerSlots.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "support/ProjectData.h"

#include <gtest/gtest.h>

namespace {

// 8 for the game id, 2 flags, 1 type, 1 team count, 2 timeout, 1 + 1 levels, 2 time limit, 2 + 2
// for the lengths of two empty texts, 1 list value and 2 for the last word.
constexpr size_t kHeaderSize = 25;
// The header's 25, then 2 for the length of an empty text, 2 for the setting id and 4 for the
// seed.
constexpr size_t kParamsSize = 33;

// A header's stream form field by field, texts with 2-byte lengths.
Bytes HeaderBytes(uint8_t gametype, int16_t timeout, int8_t levelMin, int8_t levelMax, int16_t timeLimit,
    const std::string& nick = "", const std::string& title = "")
{
    // How a text's length is written depends on the static setting made by the fixture, so this
    // helper gives the right bytes only while that is on.
    IntrusivePtr<MemoryFile> stream = Stream({});
    *stream << int64_t { 77 } << uint16_t { 0x0041 } << gametype << uint8_t { 4 } << timeout << levelMin << levelMax
            << timeLimit << nick << title << int8_t { 3 } << int16_t { 9 };
    return Content(stream);
}

GameParamsHeader ReadHeader(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    GameParamsHeader header;
    header.Read(*stream);
    return header;
}

// The setting is shared by the whole process, so it is put back after each test and does not
// change the streams of later ones.
class GameParamsStream : public testing::Test {
protected:
    void SetUp() override { BaseFile::ShortStringLengths = true; }
    void TearDown() override { BaseFile::ShortStringLengths = false; }
};

TEST_F(GameParamsStream, DefaultParamsWriteTheirFixedFields)
{
    GameParams params;
    EXPECT_EQ(params.settingId, 1);
    EXPECT_NE(params.seed, 0u);
    IntrusivePtr<MemoryFile> header = Stream({});
    params.header.Write(*header);
    EXPECT_EQ(Content(header).size(), kHeaderSize);
    IntrusivePtr<MemoryFile> stream = Stream({});
    params.Write(*stream);
    const Bytes bytes = Content(stream);
    ASSERT_EQ(bytes.size(), kParamsSize);
    // Reads as id 0, flags 0, type 1, two teams, timeout 60, levels 1 to 50, no time limit, two
    // empty texts, list value 0 and a last word of -1.
    const Bytes expectedHeader = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 60, 0, 1, 50, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF };
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + kHeaderSize), expectedHeader);
    const uint32_t seed = params.seed;
    // The seed is not a fixed number, so its four bytes are taken from the object itself, lowest
    // first.
    const Bytes tail = { 0, 0, 1, 0, static_cast<uint8_t>(seed), static_cast<uint8_t>(seed >> 8),
        static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 24) };
    EXPECT_EQ(Bytes(bytes.begin() + kHeaderSize, bytes.end()), tail);
}

TEST_F(GameParamsStream, WriteThenReadKeepsAllButTheListFlag)
{
    GameParams params;
    params.header.gameId = -5000000000LL;
    params.header.flags = 0x8125;
    params.header.gametype = 2;
    params.header.teamCount = 3;
    params.header.level_min = 7;
    params.header.level_max = 33;
    params.header.listValue = -4;
    params.header.tailWord = 1234;
    params.header.creatorNick = "Creator";
    params.header.gametitle = "A title";
    params.header.timeout = 100;
    params.header.timeLimit = 720;
    // Set so that the false found after reading proves the flag is not part of the stream.
    params.header.listFlag = true;
    params.text = "carried";
    // 513 is 0x0201, so swapped bytes would give 258 and be noticed. The other numbers lie inside
    // the ranges that Read enforces, otherwise they would come back changed.
    params.settingId = 513;
    IntrusivePtr<MemoryFile> stream = Stream({});
    params.Write(*stream);
    stream->Seek(0, BaseFile::kSeekBegin);
    GameParams read;
    read.Read(*stream);
    const GameParamsHeader& h = read.header;
    EXPECT_EQ(h.gameId, params.header.gameId);
    EXPECT_EQ(h.flags, params.header.flags);
    EXPECT_EQ(h.gametype, 2);
    EXPECT_EQ(h.teamCount, 3);
    EXPECT_EQ(h.level_min, 7);
    EXPECT_EQ(h.level_max, 33);
    EXPECT_EQ(h.listValue, -4);
    EXPECT_EQ(h.tailWord, 1234);
    EXPECT_EQ(h.creatorNick, "Creator");
    EXPECT_EQ(h.gametitle, "A title");
    EXPECT_EQ(h.timeout, 100);
    EXPECT_EQ(h.timeLimit, 720);
    EXPECT_FALSE(h.listFlag);
    EXPECT_EQ(read.text, "carried");
    EXPECT_EQ(read.settingId, 513);
    EXPECT_EQ(read.seed, params.seed);
    EXPECT_FALSE(stream->HasOverrun());

    GameParamsHeader copy(params.header);
    EXPECT_TRUE(copy.listFlag);
    GameParamsHeader target;
    target.CopyFrom(params.header);
    EXPECT_EQ(target.creatorNick, "Creator");
    EXPECT_TRUE(target.listFlag);

    auto held = MakeCounted<GameParamsHeader>();
    auto source = MakeCounted<GameParamsHeader>(params.header);
    // Raises the source's count to 2, so that a count copied along with the fields would differ
    // from the 1 expected of the target.
    IntrusivePtr<GameParamsHeader> second = source;
    held->CopyFrom(*source);
    EXPECT_EQ(held->gametitle, "A title");
    EXPECT_EQ(held->GetRefCount(), 1) << "the reference count is not copied";
}

TEST_F(GameParamsStream, ACutHeaderReadsZerosAndValidates)
{
    const Bytes whole = HeaderBytes(1, 80, 5, 9, 100);
    // Even the longest cut ends right before the timeout. Everything after it reads as 0 and is
    // then validated: the timeout rises to 40 and both levels to 1, while the last word stays 0
    // and does not keep its default of -1.
    for (size_t cut : { size_t { 0 }, size_t { 10 }, size_t { 12 } }) {
        GameParamsHeader header = ReadHeader(Bytes(whole.begin(), whole.begin() + cut));
        EXPECT_EQ(header.timeout, 40) << cut;
        EXPECT_EQ(header.level_min, 1) << cut;
        EXPECT_EQ(header.level_max, 1) << cut;
        EXPECT_EQ(header.timeLimit, 0) << cut;
        EXPECT_EQ(header.tailWord, 0) << cut;
        EXPECT_TRUE(header.creatorNick.empty()) << cut;
    }
}

TEST_F(GameParamsStream, ReadClampsEveryField)
{
    const struct {
        uint8_t gametype;
        int16_t timeout;
        int8_t levelMin;
        int8_t levelMax;
        int16_t timeLimit;
        int32_t wantType;
        int16_t wantTimeout;
        int8_t wantMin;
        int8_t wantMax;
        int16_t wantLimit;
    } cases[] = {
        { 7, 60, 1, 50, 0, 3, 60, 1, 50, 0 },
        { 255, 10, 1, 50, 9, 3, 40, 1, 50, 0 },
        { 2, 500, 1, 50, 721, 2, 120, 1, 50, 0 },
        { 0, -3, 1, 50, 10, 0, 40, 1, 50, 10 },
        { 3, 120, 40, 30, 720, 3, 120, 1, 30, 720 },
        { 1, 40, -5, 90, -1, 1, 40, 1, 50, 0 },
        { 1, 40, 60, 0, 11, 1, 40, 1, 1, 11 },
    };
    // Types above 3 become 3 and timeouts are held to 40..120. The upper level is held to 1..50,
    // and a lower level that is out of range or above the upper one becomes 1, so 40..30 turns
    // into 1..30. A time limit outside 10..720 is dropped to 0 and not moved to the nearest bound:
    // 9 and 721 both give 0.
    for (const auto& c : cases) {
        GameParamsHeader h = ReadHeader(HeaderBytes(c.gametype, c.timeout, c.levelMin, c.levelMax, c.timeLimit));
        EXPECT_EQ(h.gametype, c.wantType) << int(c.gametype);
        EXPECT_EQ(h.timeout, c.wantTimeout) << c.timeout;
        EXPECT_EQ(h.level_min, c.wantMin) << int(c.levelMin);
        EXPECT_EQ(h.level_max, c.wantMax) << int(c.levelMax);
        EXPECT_EQ(h.timeLimit, c.wantLimit) << c.timeLimit;
    }
}

TEST_F(GameParamsStream, LongTextsAreCut)
{
    const std::string title40(40, 't');
    // Sixteen letters are cut to 15 and 41 characters to 40; a title of exactly 40 is kept.
    GameParamsHeader h = ReadHeader(HeaderBytes(1, 60, 1, 50, 0, "ABCDEFGHIJKLMNOP", title40 + "x"));
    EXPECT_EQ(h.creatorNick, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(h.gametitle, title40);
    h = ReadHeader(HeaderBytes(1, 60, 1, 50, 0, "Nick", title40));
    EXPECT_EQ(h.gametitle, title40);
}

TEST(GameParamsHeader, ValidateWidensTheRangeToTheEditorsLevel)
{
    const struct {
        int8_t playerLevel;
        int8_t levelMin;
        int8_t levelMax;
        int8_t wantMin;
        int8_t wantMax;
    } cases[] = {
        { 1, 1, 50, 1, 2 },
        { 5, 1, 3, 2, 5 },
        { 2, 1, 1, 1, 2 },
        { 0, 4, 9, 4, 9 },
        { 3, 1, 50, 2, 50 },
        { 2, 1, 50, 1, 50 },
        { 30, 35, 50, 30, 50 },
        { 1, 5, 9, 1, 2 },
    };
    // The range must include the player's level: for level 5, 1..3 becomes 2..5, where the lower
    // end also rises because levels from 3 up do not admit level 1. A player of level 1 gets at
    // most 2 as the upper end, so 5..9 becomes 1..2. Level 0 leaves the range as it is.
    for (const auto& c : cases) {
        GameParamsHeader h;
        h.level_min = c.levelMin;
        h.level_max = c.levelMax;
        h.Validate(c.playerLevel);
        EXPECT_EQ(h.level_min, c.wantMin) << int(c.playerLevel) << " " << int(c.levelMin) << ".." << int(c.levelMax);
        EXPECT_EQ(h.level_max, c.wantMax) << int(c.playerLevel) << " " << int(c.levelMin) << ".." << int(c.levelMax);
    }
}

TEST(GameParamsHeader, CaptionsComeFromTheLanguageTexts)
{
    ASSERT_EQ(LinkProjectData(), "");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    LanguageResources* language = LanguageResources::Instance();
    const std::string all = language->GetText("Screen.NewGame.teamcount0");
    // Zero teams and as many teams as the maximum share one caption; numbers in between are
    // spelled out.
    EXPECT_EQ(GetTeamCountText(0, 10), all);
    EXPECT_EQ(GetTeamCountText(10, 10), all);
    EXPECT_EQ(GetTeamCountText(2, 10), "2 teams");
    EXPECT_EQ(GetTeamCountText(6, 8), "6 teams");
    for (int32_t type = 0; type <= 3; ++type)
        EXPECT_EQ(GetGameTypeText(type), language->GetText("Screen.NewGame.GameType" + std::to_string(type)));
    // Would fail if a missing text gave the same placeholder for each type, which the loop above
    // could not notice.
    EXPECT_NE(GetGameTypeText(1), GetGameTypeText(2));
    EXPECT_FALSE(capture->Contains("Local resources not found")) << capture->AllText();
}

// A full player tag without optional fields: nick, level, grade, clan 0, flags 0, away, state, country, area -1.
Bytes TagBytes(const std::string& nick)
{
    return Concat({ WireText(nick), { 12, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF } });
}

class PreGameSlots : public GameParamsStream {
protected:
    // Takes the slots by value, so a record can be read over an earlier one while the caller's
    // object stays as it was.
    PreGamePlayerSlots ReadSlots(const Bytes& bytes, PreGamePlayerSlots slots = {})
    {
        IntrusivePtr<MemoryFile> stream = Stream(bytes);
        stream->Seek(0, BaseFile::kSeekBegin);
        slots.Read(*stream);
        return slots;
    }
};

TEST_F(PreGameSlots, TwentyZeroBytesAreTenOpenSlots)
{
    // Ten state bytes followed by ten ready bytes; no slot in state 1 means no tags or keys
    // between them.
    PreGamePlayerSlots slots = ReadSlots(Bytes(20, 0));
    for (size_t i = 0; i < PreGamePlayerSlots::kSlotCount; ++i) {
        EXPECT_EQ(slots.state[i], PreGamePlayerSlots::kStateOpen);
        EXPECT_FALSE(slots.player[i]);
        EXPECT_FALSE(slots.ready[i]);
        EXPECT_EQ(slots.identityKey[i], 0u);
    }
}

TEST_F(PreGameSlots, OnlyStateOneBringsAPlayerAndAKey)
{
    // A state of 1 is followed by a tag and a 4-byte key, lowest byte first, before the next
    // slot's state; the 2 in slot 1 brings neither. After the six zeros for slots 4 to 9 come the
    // ten ready bytes, of which any nonzero value counts as ready.
    const Bytes bytes = Concat({ { 0xFF, 2, 1 }, TagBytes("Ann"), { 0x11, 0x22, 0x33, 0x44 }, { 1 },
        TagBytes("Bob"), { 0x11, 0x22, 0x33, 0x44 }, { 0, 0, 0, 0, 0, 0 }, { 0, 0x02, 1, 0, 0, 0, 0, 0, 0, 0xFF } });
    PreGamePlayerSlots slots = ReadSlots(bytes);
    EXPECT_EQ(slots.state[0], PreGamePlayerSlots::kStateClosed);
    EXPECT_EQ(slots.state[1], 2);
    EXPECT_FALSE(slots.player[1]);
    ASSERT_TRUE(slots.player[2] && slots.player[3]);
    EXPECT_EQ(slots.player[2]->nick, "Ann");
    EXPECT_EQ(slots.player[3]->nick, "Bob");
    EXPECT_EQ(slots.identityKey[2], 0x44332211u);
    EXPECT_EQ(slots.ready, (std::array<bool, 10> { false, true, true, false, false, false, false, false, false, true }));
    EXPECT_TRUE(slots.SharesIdentity(2));
    EXPECT_TRUE(slots.SharesIdentity(3));
    // Slots 4 to 9 all hold key 0, yet equal zero keys do not count as a shared identity.
    EXPECT_FALSE(slots.SharesIdentity(4));

    // A later record over this one: slots no longer in state 1 lose their player and key.
    PreGamePlayerSlots again = ReadSlots(Concat({ { 0, 0, 0, 1 }, TagBytes("Bob"), { 9, 0, 0, 0 }, Bytes(16, 0) }),
        slots);
    EXPECT_FALSE(again.player[2]);
    EXPECT_EQ(again.identityKey[2], 0u);
    EXPECT_EQ(again.identityKey[3], 9u);
    // Bob's former partner in slot 2 is gone, so no other slot has his key.
    EXPECT_FALSE(again.SharesIdentity(3));
}

TEST_F(PreGameSlots, AShortBodyLeavesOpenSlotsAndNobodyReady)
{
    // The body ends right after the state of slot 1, which still gets a player object, only with
    // an empty nick. The missing states read as 0, which is open.
    PreGamePlayerSlots slots = ReadSlots({ 0xFF, 1 });
    EXPECT_EQ(slots.state[0], -1);
    EXPECT_EQ(slots.state[1], 1);
    ASSERT_TRUE(slots.player[1]);
    EXPECT_TRUE(slots.player[1]->nick.empty());
    for (size_t i = 2; i < PreGamePlayerSlots::kSlotCount; ++i)
        EXPECT_EQ(slots.state[i], 0);
    EXPECT_EQ(slots.ready, (std::array<bool, 10> {}));
}

TEST(PreGameSlotStates, StateOfASlotAndBadIndexes)
{
    PreGamePlayerSlots slots;
    // Only -1 and 0 are returned as they are; other values, here 2 and -5, count as taken. Unset
    // entries are 0, and an index outside the ten slots answers as closed.
    slots.state = { -1, 0, 1, 2, -5 };
    const struct {
        int32_t slot;
        int32_t state;
    } cases[] = { { 0, -1 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 9, 0 }, { 10, -1 }, { -1, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(slots.GetSlotState(c.slot), c.state) << c.slot;
}

TEST(PreGameSlotStates, TeamsOfTheLayout)
{
    // Teams count from 1 and fill the slots in order: 0 to 3 for the first, 4 to 6 for the second.
    // Slots behind them get 0, meaning no team.
    const TeamCounters layout = { 4, 3 };
    const struct {
        int32_t slot;
        int32_t team;
    } slotTeams[] = { { 0, 1 }, { 3, 1 }, { 4, 2 }, { 6, 2 }, { 7, 0 }, { 9, 0 } };
    for (const auto& c : slotTeams)
        EXPECT_EQ(GetTeamOfSlot(c.slot, layout), c.team) << c.slot;
    int32_t first = -1;
    int32_t last = -1;
    // Team 3 has no slots in this layout, while 0 and 11 are not team numbers at all. The range of
    // team 2 below includes both its ends.
    EXPECT_FALSE(GetTeamSlotRange(3, layout, first, last));
    EXPECT_FALSE(GetTeamSlotRange(0, layout, first, last));
    EXPECT_FALSE(GetTeamSlotRange(11, layout, first, last));
    ASSERT_TRUE(GetTeamSlotRange(2, layout, first, last));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 6);
}

// The room's layouts as the area's slot count and the game's team count make them, and the team of every slot.
TEST(PreGameSlotStates, RoomLayoutsAndTheTeamsOfTheirSlots)
{
    const struct {
        int8_t slots;
        int8_t teams;
        TeamCounters layout;
        std::array<int8_t, PreGamePlayerSlots::kSlotCount> slotTeams;
    } cases[] = {
        { 10, 3, { 4, 3, 3 }, { 1, 1, 1, 1, 2, 2, 2, 3, 3, 3 } },
        { 7, 2, { 4, 3 }, { 1, 1, 1, 1, 2, 2, 2, 0, 0, 0 } },
        { 6, 6, { 1, 1, 1, 1, 1, 1 }, { 1, 2, 3, 4, 5, 6, 0, 0, 0, 0 } },
        { 5, 12, { 1, 1, 1, 1, 1 }, { 1, 2, 3, 4, 5, 0, 0, 0, 0, 0 } },
        { 4, 0, { 4 }, { 1, 1, 1, 1, 0, 0, 0, 0, 0, 0 } },
        { 4, -3, { 4 }, { 1, 1, 1, 1, 0, 0, 0, 0, 0, 0 } },
    };
    // Feeds the dealt sizes straight into the slot lookup. Five slots for twelve teams give five
    // teams of one, and the remaining slots belong to nobody.
    for (const auto& c : cases) {
        TeamCounters layout;
        DistributeOverTeams(c.slots, c.teams, layout);
        EXPECT_EQ(layout, c.layout) << int(c.slots) << "/" << int(c.teams);
        for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot)
            EXPECT_EQ(GetTeamOfSlot(static_cast<int8_t>(slot), layout), c.slotTeams[slot])
                << int(c.slots) << "/" << int(c.teams) << " slot " << slot;
    }
    // The sizes add up in a signed byte: past 127 the sum turns negative and no later team holds the slot.
    const TeamCounters wide = { 127, 1 };
    EXPECT_EQ(GetTeamOfSlot(126, wide), 1);
    // The first sum is 127, which slot 127 is not below; adding 1 wraps to -128, so the second
    // team does not match either.
    EXPECT_EQ(GetTeamOfSlot(127, wide), 0);
    // A negative slot is below the first sum and therefore falls to team 1.
    EXPECT_EQ(GetTeamOfSlot(-1, wide), 1);
}

// A slot may be closed only when two teams keep an open or taken slot without it.
TEST(PreGameSlotStates, ClosingASlotKeepsTwoUsableTeams)
{
    const struct {
        const char* name;
        TeamCounters layout;
        std::array<int64_t, PreGamePlayerSlots::kSlotCount> state;
        int32_t slot;
        bool canClose;
    } cases[] = {
        { "one slot each", { 1, 1 }, {}, 0, false },
        { "two and one", { 2, 1 }, {}, 0, true },
        { "other slot of the team closed", { 2, 1 }, { 0, -1 }, 0, false },
        { "taken slots count", { 2, 2 }, { 1, 0, 1, -1 }, 1, true },
        { "the other team all closed", { 2, 2 }, { 1, 0, -1, -1 }, 1, false },
        { "three teams, one emptied", { 1, 1, 1 }, {}, 2, true },
        { "one team", { 4 }, {}, 0, false },
    };
    // With sizes 2 and 1, closing slot 0 leaves slot 1 to the first team and slot 2 to the second,
    // so it is allowed. If slot 1 is already closed, the first team would have nothing left and
    // only one usable team would remain. With three teams of one, emptying the third still leaves
    // two.
    for (const auto& c : cases) {
        PreGamePlayerSlots slots;
        slots.state = c.state;
        EXPECT_EQ(slots.CanCloseSlot(c.slot, c.layout), c.canClose) << c.name;
    }
}

}
