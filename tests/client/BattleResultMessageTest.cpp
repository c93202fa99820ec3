/*
 * Feeds hand-built battle result bodies to ReadBattleResult and checks the parsed values, the
 * return value and the log. A body is the fixed-size own result, a 16-bit row count, then the
 * rows, whose length varies. OwnResult and ItemWire build the parts, Received puts the message id
 * in front and turns the bytes into a data gram, and the reader fills the fixture's body. The
 * result is true when the announced rows use up the bytes exactly, and false when bytes are left
 * over or missing.
 */
#include "client/messages/BattleResultMessage.h"
#include "support/Bytes.h"
#include "support/LobbyWire.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kBattleResult = 502;

// The widths written add up to 39 bytes: 2+2+4+4+4+1+1+4+8+1+2+2+4. The last four are the bits of
// the float 0.5, which the first test reads back as value13.
Bytes OwnResult()
{
    Wire wire;
    wire << uint16_t { 4 } << uint16_t { 1 } << int32_t { 300 } << int32_t { 450 } << int32_t { 0 } << uint8_t { 1 }
         << uint8_t { 0 } << int32_t { 120 } << int64_t { 95000 } << uint8_t { 0 } << uint16_t { 3 }
         << int16_t { -20 } << uint32_t { 0x3F000000 };
    return wire.Get();
}

// A short-form tag and the row's three values.
Bytes ItemWire(const std::string& nick, uint16_t clanId, uint16_t rowValue, uint16_t experience, uint16_t marks)
{
    Wire wire;
    wire << WireText(nick) << uint8_t { 12 } << int8_t { 0 } << clanId;
    // The rank byte is on the wire only for a player with a clan, so a row without one is a byte
    // shorter.
    if (clanId != 0)
        wire << uint8_t { 7 };
    wire << uint16_t { 0 } << rowValue << experience << marks;
    return wire.Get();
}

Bytes U16(uint16_t value)
{
    Wire wire;
    wire << value;
    return wire.Get();
}

// The body as received: positioned after the id.
IntrusivePtr<DataGram> Received(const Bytes& body)
{
    IntrusivePtr<MemoryFile> stream = Stream(Concat({ U16(kBattleResult), body }));
    stream->Seek(0, BaseFile::kSeekBegin);
    return DataGramFromStream(stream);
}

class BattleResultMessage : public testing::Test {
protected:
    BattleResultMessage() { BaseFile::ShortStringLengths = true; }

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    BattleResultBody body;
};

TEST_F(BattleResultMessage, ReadsTheOwnResultAndEveryRow)
{
    ASSERT_EQ(OwnResult().size(), static_cast<size_t>(GameResult::kRecordSize));
    const Bytes wire = Concat({ OwnResult(), U16(2), ItemWire("Anna", 0, 3, 40, 0x0005),
        ItemWire("Boris", 9, 1, 65000, 0x8000) });
    ASSERT_TRUE(ReadBattleResult(Received(wire), body));
    EXPECT_TRUE(body.own.IsWin());
    EXPECT_EQ(body.own.experience, 120);
    EXPECT_EQ(body.own.money, -20);
    EXPECT_EQ(body.own.value13, 0.5f);
    ASSERT_EQ(body.items.size(), 2u);
    EXPECT_EQ(body.items[0]->player->nick, "Anna");
    EXPECT_EQ(body.items[0]->rowValue, 3);
    EXPECT_EQ(body.items[0]->rawExperience, 40);
    EXPECT_EQ(body.items[0]->marks, 0x0005);
    EXPECT_EQ(body.items[1]->player->clanRank, 7);
    // 65000 does not fit a signed 16-bit field, where it would read as -536.
    EXPECT_EQ(body.items[1]->rawExperience, 65000);
    EXPECT_EQ(body.items[1]->marks, 0x8000);
    for (const LogCapture::Entry& entry : capture->GetEntries())
        ADD_FAILURE() << entry.text;
}

TEST_F(BattleResultMessage, TellsWhetherBytesRemain)
{
    struct Case {
        const char* name;
        Bytes wire;
        bool complete;
        size_t items;
        const char* line;
    };
    // Named so that begin and end below come from the same vector; two calls of OwnResult would
    // give iterators into different ones.
    const Bytes own = OwnResult();
    const Case cases[] = {
        { "no rows", Concat({ OwnResult(), U16(0) }), true, 0, nullptr },
        { "two bytes more", Concat({ OwnResult(), U16(0), { 1, 2 } }), false, 0,
            " ---->>>  Stream has unprocessed data: 2" },
        { "a row and a byte more", Concat({ OwnResult(), U16(1), ItemWire("Anna", 0, 1, 2, 0), { 9 } }), false, 1,
            " ---->>>  Stream has unprocessed data: 1" },
        { "cut row", Concat({ OwnResult(), U16(1), { 4, 0, 'A' } }), false, 0, "refused" },
        { "cut result", Bytes(own.begin(), own.end() - 1), false, 0, "refused" },
        { "more rows than bytes", Concat({ OwnResult(), U16(0xFFFF), ItemWire("Anna", 0, 1, 2, 0) }), false, 0,
            "refused: a count exceeds the body" },
    };
    // The same body is reused from case to case. It holds one row after the third case, so the
    // zero expected for the cut row shows that a refused read drops earlier rows.
    for (const auto& c : cases) {
        IntrusivePtr<LogCapture> lines = LogCapture::AttachToMainLog();
        EXPECT_EQ(ReadBattleResult(Received(c.wire), body), c.complete) << c.name;
        EXPECT_EQ(body.items.size(), c.items) << c.name;
        if (c.line)
            EXPECT_TRUE(lines->ContainsAtLevel(c.line, LogLevelWarning.value)) << c.name;
        else
            EXPECT_TRUE(lines->GetEntries().empty()) << c.name;
    }
}

// Taken as a signed 16-bit number the count would be -1. The rows are really there, 14 bytes
// apiece with an empty nick, so the count does not exceed the body.
TEST_F(BattleResultMessage, ACountOfFFFFIsTakenUnsigned)
{
    Bytes wire = Concat({ OwnResult(), U16(0xFFFF) });
    const Bytes item = ItemWire("", 0, 1, 2, 0);
    for (int32_t index = 0; index < 0xFFFF; ++index)
        wire.insert(wire.end(), item.begin(), item.end());
    ASSERT_TRUE(ReadBattleResult(Received(wire), body));
    EXPECT_EQ(body.items.size(), 65535u);
    EXPECT_EQ(body.items.back()->rawExperience, 2);
}

}
