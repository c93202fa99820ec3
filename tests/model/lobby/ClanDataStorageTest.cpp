/*
 * Builds clan lists as raw bytes, reads them through ClanDataStorage and checks order, lookup by
 * id and what remains after a failed read. The bytes are a 16-bit count followed by that many
 * records. A separate table test pins the action point bonus that ClanFeatures gives for an index
 * and level.
 */
#include "model/lobby/ClanDataStorage.h"
#include "support/LobbyWire.h"

#include <gtest/gtest.h>

namespace {

// The stream is put back to its start so that Read begins at the count.
IntrusivePtr<MemoryFile> Rewound(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

// The count is cut to 16 bits, so the helper suits lists of up to 65535 records.
Bytes Clans(const std::vector<Bytes>& records)
{
    Wire wire;
    wire << static_cast<uint16_t>(records.size());
    for (const Bytes& record : records)
        wire << record;
    return wire.Get();
}

class ClanStorage : public testing::Test {
protected:
    // The flag is static and decides how string lengths are read, so it is set before any storage
    // reads a stream.
    ClanStorage() { BaseFile::ShortStringLengths = true; }
};

TEST_F(ClanStorage, ReadsTheClansInOrderAndFindsThemById)
{
    ClanDataStorage storage;
    ASSERT_TRUE(storage.Read(*Rewound(Clans(
        { ClanDataWire(true, 7, "Seven", ""), ClanDataWire(false, 0, "Nobody", "x"), ClanDataWire(true, 7, "Again", "") }))));
    ASSERT_EQ(storage.GetClans().size(), 3u);
    ASSERT_TRUE(storage.FindClan(7));
    // Two records carry id 7, and the first in list order is the one found.
    EXPECT_EQ(storage.FindClan(7)->name, "Seven");
    EXPECT_FALSE(storage.FindClan(0)) << "a stored record of id 0 is never found";
    EXPECT_FALSE(storage.FindClan(8));
}

TEST_F(ClanStorage, AReadReplacesTheListAndACutStreamKeepsTheOldOne)
{
    ClanDataStorage storage(*Rewound(Clans({ ClanDataWire(true, 3, "Three", "") })));
    ASSERT_EQ(storage.GetClans().size(), 1u);
    ASSERT_TRUE(storage.Read(*Rewound(Clans({}))));
    EXPECT_TRUE(storage.GetClans().empty());

    ASSERT_TRUE(storage.Read(*Rewound(Clans({ ClanDataWire(false, 9, "Nine", "") }))));
    const Bytes whole = Clans({ ClanDataWire(true, 3, "Three", ""), ClanDataWire(true, 4, "Four", "") });
    // Announces two records but carries one, so reading must fail after a valid first record.
    Wire claimsMore;
    claimsMore << uint16_t { 2 } << ClanDataWire(true, 3, "Three", "");
    std::vector<Bytes> broken = { claimsMore.Get() };
    // Length 1 cuts the count itself, 30 cuts later, and size - 1 lacks just the last byte.
    for (size_t length : { size_t { 1 }, size_t { 30 }, whole.size() - 1 })
        broken.emplace_back(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
    for (const Bytes& body : broken) {
        EXPECT_FALSE(storage.Read(*Rewound(body))) << body.size();
        ASSERT_EQ(storage.GetClans().size(), 1u) << body.size();
        // Clan 9 comes from the last good read. Finding it after each broken body shows that
        // records read before the failure do not replace the list.
        EXPECT_TRUE(storage.FindClan(9)) << body.size();
    }
}

TEST(ClanFeaturesBonus, TheActionPointsOfTeleportAndVampirismWhileOwned)
{
    struct Case {
        size_t index;
        int8_t level;
        int16_t bonus;
    };
    const Case cases[] = {
        { ClanFeatures::kTeleport, 1, 6 },
        { ClanFeatures::kTeleport, 10, 6 },
        { ClanFeatures::kTeleport, 0, 0 },
        { ClanFeatures::kVampirism, 4, 6 },
        { ClanFeatures::kVampirism, 10, 0 },
        { ClanFeatures::kVampirism, 0, 0 },
        // Ready to apply and to be discarded.
        { ClanFeatures::kVampirism, -1, 0 },
        { ClanFeatures::kVampirism, -2, 0 },
        { ClanFeatures::kSatellite, 5, 0 },
        { ClanFeatures::kConcentration, 3, 0 },
    };
    // Teleport gives 6 at levels 1 and 10, while vampirism gives 6 at level 4 but 0 at 10. Zero
    // and the negative states give nothing.
    for (const Case& test : cases) {
        ClanFeatures features;
        features.entries[test.index].level = test.level;
        EXPECT_EQ(features.GetBonus(test.index), test.bonus) << test.index << " " << int(test.level);
    }
    // kCount is the first index past the table and must yield 0.
    EXPECT_EQ(ClanFeatures().GetBonus(ClanFeatures::kCount), 0);
}

} // namespace
