/*
 * Checks the lobby records: how they are read from binary streams, and how the sorted block of
 * player tags keeps its order. The stream tests write a record field by field with Wire, read it
 * back and compare the stream position with the size, which catches a field of the wrong width
 * even where the values agree. The tests of the sorted block compare the listed nicks with an
 * expected order or with a second block filled by plain replacement. The streams depend on a
 * static setting for string lengths, which the fixture sets before a test reads anything.
 */
#include "model/lobby/BlockpostInfo.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/ClanTop.h"
#include "model/lobby/PlayerRequest.h"
#include "model/lobby/PlayerTag.h"
#include "model/lobby/PlayerTop.h"
#include "support/Bytes.h"
#include "support/LobbyWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class LobbyRecords : public testing::Test {
protected:
    // The setting is static and so shared by all streams. With it a string starts with a two-byte
    // length, as in the bytes 2, 0, 'B' further down.
    LobbyRecords() { BaseFile::ShortStringLengths = true; }

    static IntrusivePtr<MemoryFile> Read(const Bytes& bytes)
    {
        IntrusivePtr<MemoryFile> stream = Stream(bytes);
        // Rewinds the stream so that a record is read from its first byte.
        stream->Seek(0, BaseFile::kSeekBegin);
        return stream;
    }
};

TEST_F(LobbyRecords, PlayerTagReadsItsOptionalFieldsByTheFlags)
{
    // Bit 0x0001 announces the ban time and bit 0x0002 the silence time. With both set the silence
    // comes first, so 5 and -1 must not change places; a time that is not announced stays 0.
    const struct {
        const char* name;
        uint16_t flags;
        Bytes times;
        int64_t silence;
        int64_t ban;
    } cases[] = {
        { "neither", 0, {}, 0, 0 },
        { "silence first", 0x0003, (Wire() << int64_t { 5 } << int64_t { -1 }).Get(), 5, -1 },
        { "ban alone", 0x0001, (Wire() << int64_t { 9 }).Get(), 0, 9 },
    };
    for (const auto& c : cases) {
        Wire wire;
        // The times stand in the middle of the record, between the 12 and the last int16. A time
        // read by mistake or left out shifts all that follows.
        wire << WireText("Amy") << uint8_t { 7 } << int8_t { -2 } << uint16_t { 3 } << uint8_t { 1 } << c.flags
             << uint8_t { 1 } << uint8_t { 4 } << uint8_t { 12 } << c.times << int16_t { -1 };
        const Bytes bytes = wire.Get();
        IntrusivePtr<MemoryFile> stream = Read(bytes);
        PlayerTag tag;
        ASSERT_TRUE(tag.Read(*stream)) << c.name;
        // The whole record must be consumed. The areaId check could not show this alone, as -1 is
        // also its default.
        EXPECT_EQ(stream->GetPosition(), static_cast<int32_t>(bytes.size())) << c.name;
        EXPECT_EQ(tag.silenceEnd, c.silence) << c.name;
        EXPECT_EQ(tag.banEnd, c.ban) << c.name;
        EXPECT_EQ(tag.clanRank, 1) << c.name;
        EXPECT_EQ(tag.locationState, 4) << c.name;
        EXPECT_EQ(tag.areaId, -1) << c.name;
        EXPECT_TRUE(tag.gameName.empty()) << c.name;
    }
}

TEST_F(LobbyRecords, ShortPlayerTagLeavesTheLaterFieldsAtTheirDefaults)
{
    Wire wire;
    wire << WireText("Bo") << uint8_t { 3 } << int8_t { 0 } << uint16_t { 0 } << uint16_t { 0 };
    IntrusivePtr<MemoryFile> stream = Read(wire.Get());
    PlayerTag tag;
    // The second argument selects the short form, which ends early; the fields after that point
    // keep the values they were constructed with.
    ASSERT_TRUE(tag.Read(*stream, true));
    EXPECT_EQ(tag.nick, "Bo");
    EXPECT_EQ(tag.away, 0);
    EXPECT_EQ(tag.locationState, 0);
    EXPECT_EQ(tag.areaId, -1);
    // The length promises two characters but one follows, so the read must fail.
    IntrusivePtr<MemoryFile> cut = Read(Bytes { 2, 0, 'B' });
    EXPECT_FALSE(tag.Read(*cut));
}

TEST_F(LobbyRecords, SortedBlockOrdersOfflineBannedAndBusyPlayersLast)
{
    PlayerTagSortedBlock block;
    // Sets just the fields that decide the place in the order, besides the nick.
    const auto tag = [](const char* nick, int32_t state, uint16_t flags) {
        auto made = MakeCounted<PlayerTag>(nick);
        made->locationState = state;
        made->flags = flags;
        return made;
    };
    // Inserted out of order on purpose. The 0x0040 flag puts zed in front, then come state 0 and
    // state 1, then the banned Dan although his state is 0, and state 4 ends the list.
    block.Insert(tag("bob", 4, 0));
    block.Insert(tag("Dan", 0, PlayerTag::kFlagBanned));
    block.Insert(tag("carl", 1, 0));
    block.Insert(tag("Al", 0, 0));
    block.Insert(tag("zed", 0, 0x0040));
    std::vector<std::string> nicks;
    for (const IntrusivePtr<PlayerTag>& kept : block.GetTags())
        nicks.push_back(kept->nick);
    EXPECT_EQ(nicks, (std::vector<std::string> { "zed", "Al", "carl", "Dan", "bob" }));
    // The lookup ignores letter case and finds Al for "AL", while UpdateTag wants the exact
    // spelling and refuses "al".
    EXPECT_EQ(block.FindByNick("AL")->nick, "Al");
    EXPECT_FALSE(block.UpdateTag("al"));
    EXPECT_TRUE(block.UpdateTag("Al"));
    EXPECT_FALSE(block.GetTag(4));
}

// Nicks of players alike in all else sort by their bytes with ASCII letters in upper case, whatever their length.
TEST_F(LobbyRecords, NickOrderIgnoresAsciiLetterCaseOnly)
{
    // Several nicks agree in their first eight bytes and differ only later, or only in length. The
    // pair with [ and { matters because these two differ by 32, just as an upper and a lower case
    // letter do, and must still be told apart.
    const std::vector<std::string> nicks = { "", "a", "A", "abcdefgh", "ABCDEFGH", "abcdefghi", "abcdefgHi",
        "abcdefgh\xC3\xA9", "abcdefghZ", "Player12", "player123", "PLAYER124", "Player12x_y[z", "PLAYER12X_Y{Z",
        "LongNickOfSixteen", "longnickofsixteeN", "longnickofsixteen!" };
    // Compares as unsigned bytes, so that the bytes from 0x80 up in a UTF-8 nick sort after ASCII
    // and not before it. Folding to upper case also fixes the place of the underscore: 95 lies
    // after Y (89) but before y (121).
    const auto upper = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
    };
    // A nick that is the beginning of another sorts first, as "abcdefgh" does before "abcdefghi".
    const auto expectedLess = [&upper](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [&upper](char x, char y) { return upper(x) < upper(y); });
    };
    for (int32_t mode : { 0, 1 }) {
        const PlayerTagLess less { mode };
        for (const std::string& a : nicks) {
            // Takes all pairs in both directions and a nick with itself, where neither may be
            // less. Both modes must fall back to the same nick order when the tags are otherwise
            // alike.
            for (const std::string& b : nicks)
                EXPECT_EQ(less(PlayerTag(a), PlayerTag(b)), expectedLess(a, b)) << a << " < " << b << " mode " << mode;
        }
    }
}

TEST_F(LobbyRecords, NickLinkKeepsItsLinkOnlyForANickThatCannotBreakIt)
{
    PlayerTag tag("Amyas");
    tag.level = 9;
    EXPECT_EQ(tag.FormatNickLink(false), "#{:nick|Amyas}");
    EXPECT_EQ(tag.FormatNickLink(true), "#{:nick|Amyas|9}");
    // The bar separates the parts of a link, so a nick that contains one is returned as plain
    // text, without the level even when it is asked for.
    tag.nick = "a|b";
    EXPECT_EQ(tag.FormatNickLink(true), "a|b");
    // Here too the link is dropped, and "#{<0}" is put in right after the nick's own # sign.
    tag.nick = "#[@1]x";
    EXPECT_EQ(tag.FormatNickLink(false), "##{<0}[@1]x");
}

TEST_F(LobbyRecords, SortedBlockKeepsThePresentTagOfANickDifferingOnlyInCase)
{
    const auto tag = [](const char* nick, int32_t state, uint16_t flags) {
        auto made = MakeCounted<PlayerTag>(nick);
        made->locationState = state;
        made->flags = flags;
        return made;
    };
    // Starts from four players with a settled order, so that the inserts below can be followed by
    // position.
    PlayerTagSortedBlock block;
    block.Insert(tag("bob", 4, 0));
    block.Insert(tag("Al", 0, 0));
    block.Insert(tag("carl", 1, 0));
    block.Insert(tag("Dan", 0, PlayerTag::kFlagBanned));
    const auto nicks = [&block] {
        std::vector<std::string> order;
        for (const IntrusivePtr<PlayerTag>& kept : block.GetTags())
            order.push_back(kept->nick);
        return order;
    };
    EXPECT_EQ(nicks(), (std::vector<std::string> { "Al", "carl", "Dan", "bob" }));

    IntrusivePtr<PlayerTag> present = block.FindByNick("carl");
    // In the same state CARL and carl are equal to the order, so the insert changes nothing, and
    // the tag found afterwards is the very object from before.
    block.Insert(tag("CARL", 1, 0));
    EXPECT_EQ(nicks(), (std::vector<std::string> { "Al", "carl", "Dan", "bob" }));
    EXPECT_EQ(block.FindByNick("carl"), present);
    // Told apart by the order, both nicks stay.
    block.Insert(tag("CARL", 0, 0));
    EXPECT_EQ(nicks(), (std::vector<std::string> { "Al", "CARL", "carl", "Dan", "bob" }));
    // The exact spelling decides which tag is replaced: the new carl takes the place of the old
    // one at index 2, CARL stays at index 1, and the count remains 5.
    IntrusivePtr<PlayerTag> replacement = tag("carl", 2, 0);
    block.Insert(replacement);
    EXPECT_EQ(block.GetTag(2), replacement);
    EXPECT_EQ(block.GetCount(), 5u);
}

// Inserting values updates the one tag of the nick in place when nothing else holds it and its place stays; the
// block must end as a replacement by a new tag would leave it, its nick index in step.
TEST_F(LobbyRecords, SortedBlockTakesValuesInPlaceOnlyWhereAReplacementWouldLeaveTheSameOrder)
{
    // Returns a tag by value, which lets the test choose between inserting the values and
    // inserting a counted pointer.
    const auto values = [](const char* nick, int32_t state, uint16_t flags, uint8_t level) {
        PlayerTag made(nick);
        made.locationState = state;
        made.flags = flags;
        made.level = level;
        return made;
    };
    // Lists order and content together, for example "carl/5/1", so a tag in the right place with
    // stale values is noticed too.
    const auto listed = [](const PlayerTagSortedBlock& block) {
        std::vector<std::string> order;
        for (const IntrusivePtr<PlayerTag>& kept : block.GetTags())
            order.push_back(kept->nick + "/" + std::to_string(kept->level) + "/" + std::to_string(kept->locationState));
        return order;
    };
    // held says whether someone else owns the present tag during the insert; sameTag says whether
    // the same object must be found afterwards. Dan without his ban passes carl, since state 0
    // precedes state 1, and so needs a new tag. CARL in state 1 is equal to carl and takes over
    // the old object; in state 0 it is a second player.
    const struct {
        const char* name;
        PlayerTag update;
        bool held;
        bool sameTag;
    } cases[] = {
        { "same place", values("carl", 1, 0, 5), false, true },
        { "same place, held elsewhere", values("carl", 1, 0, 5), true, false },
        { "moves to the offline end", values("carl", 4, 0, 5), false, false },
        { "moves past a neighbour", values("Dan", 0, 0, 2), false, false },
        { "staff first", values("bob", 0, 0x0040, 1), false, false },
        { "other letter case, equivalent", values("CARL", 1, 0, 7), false, true },
        { "other letter case, told apart", values("CARL", 0, 0, 7), false, false },
        { "new nick", values("Eve", 0, 0, 3), false, false },
    };
    for (const auto& c : cases) {
        PlayerTagSortedBlock block;
        PlayerTagSortedBlock reference;
        for (PlayerTag tag : { values("bob", 4, 0, 1), values("Al", 0, 0, 1), values("carl", 1, 0, 1),
                 values("Dan", 0, PlayerTag::kFlagBanned, 1) }) {
            // Both blocks get a copy of their own, so a change made in place in one cannot show up
            // in the other.
            block.Insert(MakeCounted<PlayerTag>(tag));
            reference.Insert(MakeCounted<PlayerTag>(tag));
        }
        // Kept as a raw pointer on purpose: a counted one would itself hold the tag and force the
        // replacement that the in-place cases must not see.
        const PlayerTag* beforeTag = block.FindByNick(c.update.nick).Get();
        // Keeps the present tag owned from outside for the duration of the insert, but only in the
        // case that asks for it.
        IntrusivePtr<PlayerTag> holder = c.held ? block.FindByNick(c.update.nick) : nullptr;

        // The reference takes the update as a new tag, the block as values; the two must end up
        // alike.
        reference.Insert(MakeCounted<PlayerTag>(c.update));
        block.Insert(PlayerTag(c.update));
        EXPECT_EQ(listed(block), listed(reference)) << c.name;
        const IntrusivePtr<PlayerTag> after = block.FindByNick(c.update.nick);
        EXPECT_EQ(after.Get() == beforeTag, c.sameTag) << c.name;
        // Whoever held the old tag must still see level 1, because the new level went into a
        // separate tag.
        if (holder) {
            EXPECT_EQ(holder->level, 1) << c.name;
        }
        // Removing by nick tests the index behind the list: both blocks must give the same answer
        // for each nick, including the spelling or newcomer that is absent, and nothing may be
        // left at the end.
        for (const char* nick : { "bob", "Al", "carl", "Dan", "CARL", "Eve" })
            EXPECT_EQ(block.RemoveByNick(nick), reference.RemoveByNick(nick)) << c.name << " " << nick;
        EXPECT_EQ(block.GetCount(), 0u) << c.name;
    }
}

// In the clan's order (leader, then the latest online first) the outfit's last-online time decides the place.
TEST_F(LobbyRecords, ClanOrderTakesValuesInPlaceOnlyWhileTheLastOnlineTimeKeepsThePlace)
{
    // A negative time makes a member without an outfit, which is a different case from an outfit
    // with the time 0.
    const auto member = [](const char* nick, int64_t lastOnline, uint8_t level) {
        PlayerTag made(nick);
        made.level = level;
        if (lastOnline >= 0) {
            made.outfit = MakeCounted<PlayerOutfit>();
            made.outfit->lastOnline = lastOnline;
        }
        return made;
    };
    const auto listed = [](const PlayerTagSortedBlock& block) {
        std::vector<std::string> order;
        for (const IntrusivePtr<PlayerTag>& kept : block.GetTags())
            order.push_back(kept->nick + "/" + std::to_string(kept->level));
        return order;
    };
    // The neighbours of bob are al with 30 and cy with 10. A time of 25 still lies between them
    // and keeps the tag, 40 moves bob ahead of al and needs a new one. Without an outfit his nick
    // decides, and bob also stands between al and cy.
    const struct {
        const char* name;
        PlayerTag update;
        bool sameTag;
    } cases[] = {
        { "same time", member("bob", 20, 9), true },
        { "later than all", member("bob", 40, 9), false },
        { "no outfit, by the nick between its neighbours", member("bob", -1, 9), true },
        { "between its neighbours", member("bob", 25, 9), true },
    };
    for (const auto& c : cases) {
        // The argument 1 selects the clan's order; the reference must use the same one to be
        // comparable.
        PlayerTagSortedBlock block(1);
        PlayerTagSortedBlock reference(1);
        for (const PlayerTag& tag : { member("al", 30, 1), member("bob", 20, 1), member("cy", 10, 1) }) {
            block.Insert(MakeCounted<PlayerTag>(tag));
            reference.Insert(MakeCounted<PlayerTag>(tag));
        }
        // A raw pointer again, so that the test does not hold the tag itself.
        const PlayerTag* before = block.FindByNick("bob").Get();
        reference.Insert(MakeCounted<PlayerTag>(c.update));
        block.Insert(PlayerTag(c.update));
        EXPECT_EQ(listed(block), listed(reference)) << c.name;
        EXPECT_EQ(block.FindByNick("bob").Get() == before, c.sameTag) << c.name;
    }
}

TEST_F(LobbyRecords, ClanTagBlockFindsAndRemovesTheFirstOfAnIdAndNeverId0)
{
    Wire wire;
    // Three clans with the ids 0, 4 and 4: the first is present yet must not be found, and the
    // other two share an id.
    wire << uint16_t { 3 } << uint16_t { 0 } << uint8_t { 0 } << WireText("Zero") << uint16_t { 4 } << uint8_t { 0 }
         << WireText("A") << uint16_t { 4 } << uint8_t { 0 } << WireText("B");
    ClanTagBlock block;
    ASSERT_TRUE(block.Read(*Read(wire.Get())));
    EXPECT_FALSE(block.FindClan(0));
    EXPECT_EQ(block.FindClan(4)->name, "A");
    // Removes A alone, so the next lookup of id 4 reaches B.
    EXPECT_TRUE(block.RemoveClan(4));
    EXPECT_EQ(block.FindClan(4)->name, "B");
    // An unknown id gives an empty text, whichever form is asked for.
    EXPECT_EQ(block.FormatClanName(9, true), "");
    EXPECT_EQ(block.FormatClanName(9, false), "");
    EXPECT_EQ(block.FormatClanName(4, true), "#{clan4} B");
    // The count 0x8000 is negative as a signed 16-bit number. It reads as no clans and does not
    // fail, and the B left from before is gone as well.
    ASSERT_TRUE(block.Read(*Read(Bytes { 0x00, 0x80 })));
    EXPECT_TRUE(block.clans.empty());
}

TEST_F(LobbyRecords, DiplomacyTagCarriesATimeOnlyForRelations2And4)
{
    // The size is two bytes of id and one of relation, 3 in all, or 11 with the eight bytes of
    // time.
    const struct {
        int8_t relation;
        int32_t size;
    } cases[] = { { 3, 3 }, { 2, 11 }, { 4, 11 }, { -1, 3 } };
    for (const auto& c : cases) {
        Wire wire;
        // The time is written in all cases, so the position afterwards tells whether it was read.
        wire << uint16_t { 6 } << c.relation << int64_t { 1 };
        IntrusivePtr<MemoryFile> stream = Read(wire.Get());
        ClanDiplomacyTag tag;
        ASSERT_TRUE(tag.Read(*stream));
        EXPECT_EQ(stream->GetPosition(), c.size) << int(c.relation);
    }
    Wire twice;
    twice << uint16_t { 2 } << uint16_t { 6 } << int8_t { 1 } << uint16_t { 6 } << int8_t { 3 };
    ClanDiplomacyTagBlock block;
    ASSERT_TRUE(block.Read(*Read(twice.Get())));
    // The id 6 comes twice in the block; the later relation, 3, is the one found.
    EXPECT_EQ(block.Find(6)->relation, 3);
}

TEST_F(LobbyRecords, QuietBlockpostStreamReadsItsLists)
{
    // Apart from the first six bytes all are zero, so the lists that follow are empty and the read
    // must still arrive at the last byte.
    const Bytes bytes = { 1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    IntrusivePtr<MemoryFile> stream = Read(bytes);
    BlockpostInfo info;
    ASSERT_TRUE(info.Read(*stream));
    EXPECT_EQ(stream->GetPosition(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(info.ownerCount, 3);
    // A nick on neither side gives -1.
    EXPECT_EQ(info.FindSide("Amy"), -1);
}

TEST_F(LobbyRecords, ClanTopCarriesSixAwardCategories)
{
    Wire wire;
    // One item with the id 8, followed by eleven pairs of a 16-bit and a 32-bit number and then
    // the extra value 3.
    wire << uint16_t { 1 } << uint16_t { 8 };
    for (int32_t k = 0; k < 11; ++k)
        wire << uint16_t { 1 } << uint32_t { 2 };
    wire << uint16_t { 3 };
    // Sixty cells are six categories of ten. Only cell 59 announces an award, so the 77 after the
    // loop belongs to it and must turn up in awards[10][9], the last place.
    for (int32_t cell = 0; cell < 60; ++cell)
        wire << int8_t { 1 } << uint8_t { cell == 59 ? uint8_t { 1 } : uint8_t { 0 } };
    wire << uint16_t { 77 };
    const Bytes bytes = wire.Get();
    IntrusivePtr<MemoryFile> stream = Read(bytes);
    ClanTop top;
    ASSERT_TRUE(top.Read(*stream));
    EXPECT_EQ(stream->GetPosition(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(top.items.at(8)->extraValue, 3);
    EXPECT_EQ(top.awards[10][9].awards, (std::vector<uint16_t> { 77 }));
    EXPECT_TRUE(top.awards[1][0].awards.empty());
    EXPECT_EQ(top.awards[1][0].streak, 0);
}

TEST_F(LobbyRecords, PlayerTopListsBeyondTheFirstTwoCarryNoValues)
{
    Wire wire;
    // The entry in the first list is an int16 and the value 5 as an int32, while the one in the
    // third list is the int16 alone. Reading a value there too would take four bytes from the data
    // that follows and spoil the end position.
    wire << uint16_t { 0 } << uint16_t { 1 } << int16_t { 0 } << int32_t { 5 } << uint16_t { 0 } << uint16_t { 1 }
         << int16_t { 0 } << uint16_t { 0 } << uint16_t { 0 };
    for (int32_t pair = 0; pair < 10; ++pair)
        wire << uint8_t { 0 } << uint8_t { 0 };
    const Bytes bytes = wire.Get();
    IntrusivePtr<MemoryFile> stream = Read(bytes);
    PlayerTop top;
    ASSERT_TRUE(top.Read(*stream));
    EXPECT_EQ(stream->GetPosition(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(top.lists[0][0].value, 5);
    EXPECT_EQ(top.lists[2][0].value, 0);
}

TEST_F(LobbyRecords, RequestsGetConsecutiveIdsUntilTheWireReplacesThem)
{
    PlayerRequest first(0, -1);
    PlayerRequest second(0, -1);
    // Compares the two ids with each other and not with fixed numbers, since requests made earlier
    // in the same process may have used up some ids.
    EXPECT_EQ(second.requestId, first.requestId + 1);
    EXPECT_EQ(first.lifetime, PlayerRequest::kDefaultLifetimeMs);
}

}
