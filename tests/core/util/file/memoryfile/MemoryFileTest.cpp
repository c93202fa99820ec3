/*
 * Checks the in-memory stream through its public calls: how its block grows, how size and position
 * move, and what short reads and calls on a closed stream give back. Writing moves the position
 * forward, so a test that reads back what it wrote either seeks first or looks at the block
 * through GetData. Assign differs: it leaves the position at the start, ready for reading. Where a
 * log line is checked, a LogCapture is attached before the call that writes it.
 */
#include "core/util/file/memoryfile/MemoryFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MemoryFile, GrowthFollowsTheFifthOrAtLeast256Rule)
{
    MemoryFile empty;
    EXPECT_EQ(empty.GetCapacity(), 0);
    EXPECT_EQ(empty.GetData(), nullptr);
    uint8_t byte = 1;
    empty.Write(&byte, 1);
    // The spare is the larger of 256 and a fifth of the needed size: one byte needs max(256, 0)
    // more, which makes 257.
    EXPECT_EQ(empty.GetCapacity(), 257);

    MemoryFile reserved(4096);
    // Here the fifth wins: 4096 / 5 is 819 in whole numbers, and 4096 + 819 = 4915. Size and
    // position stay 0, since only room was made.
    EXPECT_EQ(reserved.GetCapacity(), 4915);
    EXPECT_EQ(reserved.GetSize(), 0);
    EXPECT_EQ(reserved.GetPosition(), 0);
}

TEST(MemoryFile, ReserveMakesRoomWithoutSpareAndKeepsTheContent)
{
    MemoryFile file;
    file.Reserve(22);
    EXPECT_EQ(file.GetCapacity(), 22);
    // The text has 21 characters and the array's 22nd byte is the terminator. It is written too,
    // so the block can later be read as a C string without a length.
    const char bytes[22] = "twenty-one characters";
    EXPECT_EQ(file.WriteInline(bytes, 22), 22);
    EXPECT_EQ(file.GetCapacity(), 22) << "an exact fit does not grow";
    file.Reserve(10);
    EXPECT_EQ(file.GetCapacity(), 22) << "never shrinks";
    file.Reserve(40);
    EXPECT_EQ(file.GetCapacity(), 40);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData())), "twenty-one characters");

    // A small reserve grows by the usual rule once written past, keeping what it held, and again after a reopen.
    MemoryFile small;
    small.Reserve(8);
    small.WriteInline("abcdefgh", 8);
    small.Write("ijkl", 4);
    // The spare is counted from the size needed, not from the old capacity: 8 + 4 = 12 bytes, and
    // 12 + 256 = 268.
    EXPECT_EQ(small.GetCapacity(), 268);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(small.GetData()), 12), "abcdefghijkl");
    small.Open();
    EXPECT_EQ(small.GetData(), nullptr);
    small.Reserve(4);
    small.Write("mn", 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(small.GetData()), 2), "mn");
}

TEST(MemoryFile, WritingPastAGapGrowsTheSizeAndZeroesTheGap)
{
    MemoryFile file;
    const char ten[10] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j' };
    file.Write(ten, 10);
    // The block still holds the ten letters after the size is set to 0. The next write starts at
    // 20, so the gap runs from 0 to 19, and old bytes inside it must come out as zeros too.
    file.SetSize(0);
    file.Seek(20, BaseFile::kSeekBegin);
    file.Write("z", 1);
    EXPECT_EQ(file.GetSize(), 21);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(file.GetData()[i], 0) << i;
    EXPECT_EQ(file.GetData()[20], 'z');
}

TEST(MemoryFile, SeekClampsBelowZeroAndCountsFromTheEnd)
{
    MemoryFile file;
    file.Write("0123456789", 10);
    EXPECT_EQ(file.Seek(-5, BaseFile::kSeekBegin), 0);
    // An offset from the end is taken backwards: 10 - 3 = 7. A positive value therefore moves into
    // the content, not past it.
    EXPECT_EQ(file.Seek(3, BaseFile::kSeekEnd), 7);
    EXPECT_EQ(file.Seek(-2, BaseFile::kSeekCurrent), 5);
    // An unknown seek type counts from the beginning. From position 5, the current-position rule
    // would give 9 and the end rule 6.
    EXPECT_EQ(file.Seek(4, static_cast<BaseFile::ESeekType>(9)), 4);
    EXPECT_FALSE(file.IsEOF());
    EXPECT_EQ(file.Seek(0, BaseFile::kSeekEnd), 10);
    EXPECT_TRUE(file.IsEOF());
}

TEST(MemoryFile, ShortReadSetsTheOverrunFlagAndWarns)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    MemoryFile file;
    file.Write("abcdef", 6);
    file.Seek(4, BaseFile::kSeekBegin);
    char buffer[4] = {};
    // Two bytes are left after position 4, so a request for four delivers those two and marks the
    // overrun instead of failing outright.
    EXPECT_EQ(file.Read(buffer, 4), 2);
    EXPECT_TRUE(file.HasOverrun());
    EXPECT_TRUE(capture->ContainsAtLevel("Trying to read data out file bounds.", LogLevelWarning.value));
    EXPECT_EQ(file.Read(buffer, 1), 0);
    EXPECT_TRUE(file.HasOverrun());
}

TEST(MemoryFile, AssignReplacesTheContentReadFromTheStartAndKeepsABlockLargeEnough)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    MemoryFile file;
    const std::string longer(100, 'x');
    file.Assign(reinterpret_cast<const uint8_t*>(longer.data()), 100);
    EXPECT_EQ(file.GetSize(), 100);
    const uint8_t* block = file.GetData();
    char buffer[200] = {};
    EXPECT_EQ(file.Read(buffer, 200), 100);
    EXPECT_TRUE(file.HasOverrun());

    // A shorter content reuses the block of the first Assign, hence the same pointer. It also
    // clears the overrun flag left by the 200-byte read and rewinds, so the next read starts at
    // "abc".
    file.Assign(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_FALSE(file.HasOverrun());
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(file.GetSize(), 3);
    EXPECT_EQ(file.GetData(), block);
    EXPECT_EQ(file.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    file.Assign(nullptr, 0);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.GetPosition(), 0);
    file.Close();
    // Assign also works on a closed stream and makes it readable again.
    file.Assign(reinterpret_cast<const uint8_t*>("de"), 2);
    EXPECT_EQ(file.GetSize(), 2);
    EXPECT_EQ(file.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "de");
}

TEST(MemoryFile, OperationsOnAClosedStreamFailWithALogLine)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    MemoryFile file;
    file.Write("abc", 3);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetSize(), 0);
    char buffer[4];
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.Read(buffer, 1), 0);
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_EQ(file.Seek(1, BaseFile::kSeekBegin), 0);
    for (const char* text : { "Trying to close memory file that is not opened.", "Trying to read from memory file that is not opened.",
             "Trying to write to memory file that is not opened.", "Trying to seek on memory file that is not opened." })
        EXPECT_TRUE(capture->ContainsAtLevel(text, LogLevelError.value)) << text;
    // Each report sits in its own indented section named after the place in the source.
    const LogCapture::Entry& header = capture->GetEntries()[capture->GetEntries().size() - 2];
    EXPECT_EQ(header.level, -1);
    EXPECT_NE(header.section.find("MemoryFile.cpp("), std::string::npos);
    EXPECT_EQ(capture->GetEntries().back().depth, 1);
}

TEST(MemoryFile, WriteToAppendsTheWholeContentAndReadFromCopies)
{
    MemoryFile source;
    source.Write("hello", 5);
    source.Seek(2, BaseFile::kSeekBegin);
    MemoryFile target;
    target.Write("<<", 2);
    target.Seek(0, BaseFile::kSeekBegin);
    // Neither position matters here: the source stands at 2 and still gives its five bytes, and
    // the target stands at 0 and still receives them behind "<<".
    EXPECT_EQ(source.WriteTo(target), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.GetData()), target.GetSize()), "<<hello");

    MemoryFile copy;
    source.Seek(1, BaseFile::kSeekBegin);
    // ReadFrom does start at the source's position and stops at its end: from 1 there are four
    // bytes to copy, although 100 are asked for.
    copy.ReadFrom(source, 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.GetData()), copy.GetSize()), "ello");
}

}
