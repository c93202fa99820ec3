/*
 * Writes a unit status block to a memory file as a fixed-size record and reads it back, once whole
 * and once with its last byte missing.
 */
#include "core/object/IntrusivePtr.h"
#include "core/util/file/StreamOperators.h"
#include "model/world/UnitStatusBlock.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitStatusBlock, EighteenBytesReadBackAsWritten)
{
    UnitStatusBlock block;
    block.hp = -3001;
    block.value = 2.5f;
    block.moveAp = 3;
    block.commonAp = -2;
    block.shock = 0.25f;
    block.poison = 12;
    block.blindness = 0.7f;
    auto stream = MakeCounted<MemoryFile>();
    WriteUnitStatusRecord(*stream, block);
    ASSERT_EQ(stream->GetSize(), UnitStatusBlock::kRecordSize);
    // hp, then the carried float's first byte: 2.5 is 0x40200000.
    EXPECT_EQ(stream->GetData()[0], 0x47);
    // -3001 is 0xF447, stored low byte first. The float takes bytes 2 to 5 in the same order,
    // which puts its top byte, 0x40, at 5; the two single-byte values follow, -2 as 0xFE.
    EXPECT_EQ(stream->GetData()[1], 0xF4);
    EXPECT_EQ(stream->GetData()[5], 0x40);
    EXPECT_EQ(stream->GetData()[6], 3);
    EXPECT_EQ(stream->GetData()[7], 0xFE);

    // Writing left the position at the end, so the read has to start over from 0.
    stream->Seek(0, BaseFile::kSeekBegin);
    UnitStatusBlock read;
    ReadUnitStatusRecord(*stream, read);
    EXPECT_FALSE(stream->HasOverrun());
    EXPECT_EQ(read.hp, -3001);
    EXPECT_EQ(read.value, 2.5f);
    EXPECT_EQ(read.moveAp, 3);
    EXPECT_EQ(read.commonAp, -2);
    EXPECT_EQ(read.shock, 0.25f);
    EXPECT_EQ(read.poison, 12);
    EXPECT_EQ(read.blindness, 0.7f);
    EXPECT_TRUE(read.LeftBattle());
}

TEST(UnitStatusBlock, ACutRecordReportsAnOverrun)
{
    auto stream = MakeCounted<MemoryFile>();
    WriteUnitStatusRecord(*stream, UnitStatusBlock());
    auto cut = MakeCounted<MemoryFile>();
    cut->Write(stream->GetData(), UnitStatusBlock::kRecordSize - 1);
    cut->Seek(0, BaseFile::kSeekBegin);
    UnitStatusBlock read;
    ReadUnitStatusRecord(*cut, read);
    // A short read is told by the stream's overrun flag, which the caller has to ask for.
    EXPECT_TRUE(cut->HasOverrun());
    EXPECT_FALSE(UnitStatusBlock().LeftBattle());
}

}
