/*
 * Writes values into a memory file, compares the raw bytes or seeks back and reads them again, so
 * that both the byte format and the round trip are pinned. Strings get most of the tests: they
 * carry a length of two or four bytes, chosen by a switch shared by all files, and the reader has
 * rules for long, cut-off and zero-containing text. Several tests put a small number behind the
 * string, because reading it correctly proves that the string used up exactly its own bytes.
 */
#include "core/util/file/StreamOperators.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(MemoryFile& file)
{
    // Takes the whole contents whatever the current position, so it can be called right after
    // writing.
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

class StreamOperators : public testing::Test {
protected:
    // Some tests switch to four-byte lengths and the switch outlives them, so each test starts
    // again from two.
    void SetUp() override { BaseFile::ShortStringLengths = true; }
    MemoryFile stream;
};

TEST_F(StreamOperators, ValuesAreLittleEndian)
{
    // The low byte comes first: 0x1234 is written as 34 12, and the point as two 16-bit numbers,
    // with -4 as FC FF.
    stream << int32_t(-2) << uint16_t(0x1234) << int8_t(-1) << true << int64_t(0x0102030405060708LL) << CellPoint(3, -4)
           << BytePair { 7, 9 };
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t> { 0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xFF, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04,
                                 0x03, 0x02, 0x01, 0x03, 0x00, 0xFC, 0xFF, 7, 9 }));

    stream.Seek(0, BaseFile::kSeekBegin);
    int32_t i32 = 0;
    uint16_t u16 = 0;
    int8_t i8 = 0;
    bool flag = false;
    int64_t i64 = 0;
    CellPoint point;
    stream >> i32 >> u16 >> i8 >> flag >> i64 >> point;
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i8, -1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(i64, 0x0102030405060708LL);
    EXPECT_EQ(point, CellPoint(3, -4));
    EXPECT_FALSE(stream.HasOverrun());
}

TEST_F(StreamOperators, AnyNonZeroByteIsTrue)
{
    stream << uint8_t(7);
    stream.Seek(0, BaseFile::kSeekBegin);
    bool flag = false;
    stream >> flag;
    EXPECT_TRUE(flag);
}

TEST_F(StreamOperators, MissingBytesReadAsZeroAndFloatKeepsItsOwn)
{
    stream << uint8_t(0x34) << uint8_t(0x12);
    stream.Seek(0, BaseFile::kSeekBegin);
    // Starting from -1 shows that the two missing high bytes are set to zero and not left at FF.
    int32_t value = -1;
    stream >> value;
    EXPECT_EQ(value, 0x1234);
    EXPECT_TRUE(stream.HasOverrun());

    MemoryFile two;
    two << uint16_t(0);
    two.Seek(0, BaseFile::kSeekBegin);
    float number = 0;
    // These are the bits of 1.0. The two zero bytes read replace only the low half, so 3F80 stays
    // on top; clearing the missing bytes would give 0 instead.
    uint32_t bits = 0x3F800000;
    std::memcpy(&number, &bits, 4);
    two >> number;
    std::memcpy(&bits, &number, 4);
    EXPECT_EQ(bits, 0x3F800000u & 0xFFFF0000u);
}

TEST_F(StreamOperators, StringLengthWidthFollowsTheSwitch)
{
    stream << std::string("abc");
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t> { 3, 0, 'a', 'b', 'c' }));

    BaseFile::ShortStringLengths = false;
    MemoryFile wide;
    wide << std::string("abc") << std::string();
    EXPECT_EQ(Bytes(wide), (std::vector<uint8_t> { 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0 }));
    wide.Seek(0, BaseFile::kSeekBegin);
    // The old contents show that a length of 0 empties the string.
    std::string first = "x", second = "y";
    wide >> first >> second;
    EXPECT_EQ(first, "abc");
    EXPECT_EQ(second, "");
}

TEST_F(StreamOperators, OverlongStringIsCutAndTheRestIsConsumed)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    stream << std::string(12000, 'q') << int32_t(77);
    stream.Seek(0, BaseFile::kSeekBegin);
    std::string text;
    int32_t next = 0;
    // The first 10000 of the 12000 characters are kept and the other 2000 skipped, or the number
    // would be read from the middle of the text.
    stream >> text >> next;
    EXPECT_EQ(text, std::string(10000, 'q'));
    EXPECT_EQ(next, 77);
    EXPECT_TRUE(capture->ContainsAtLevel("BaseFile: string truncated because it too long: 12000", LogLevelWarning.value));
}

TEST_F(StreamOperators, StringEndsAtItsFirstZeroWhereverItLies)
{
    // Names are scanned several bytes at a time, the last word overlapping the one before: a zero in any lane of
    // any length, or none, must be found exactly.
    for (size_t length = 1; length <= 25; ++length) {
        for (size_t zero = 0; zero <= length; ++zero) {
            std::string sent(length, 'n');
            // When zero equals length, the text holds no zero byte. Otherwise its last byte is
            // zero too, so a scan can meet a later zero and must still answer with the first.
            if (zero < length) {
                sent[zero] = '\0';
                sent[length - 1] = '\0';
            }
            MemoryFile body;
            body << sent << uint8_t(5);
            body.Seek(0, BaseFile::kSeekBegin);
            std::string text;
            uint8_t next = 0;
            body >> text >> next;
            EXPECT_EQ(text, std::string(std::min(zero, length), 'n')) << length << " " << zero;
            EXPECT_EQ(next, 5) << length << " " << zero;
        }
    }
}

TEST_F(StreamOperators, StringEndsAtAZeroByte)
{
    stream << std::string("ab\0cd", 5) << uint8_t(9);
    stream.Seek(0, BaseFile::kSeekBegin);
    std::string text;
    uint8_t next = 0;
    stream >> text >> next;
    EXPECT_EQ(text, "ab");
    // The 9 is found only if all five announced bytes were consumed, not just the two kept.
    EXPECT_EQ(next, 9);
}

TEST_F(StreamOperators, TruncatedStringKeepsOnlyTheBytesRead)
{
    stream << uint16_t(10) << uint8_t('h') << uint8_t('i');
    stream.Seek(0, BaseFile::kSeekBegin);
    std::string text;
    stream >> text;
    EXPECT_EQ(text, "hi");
    EXPECT_TRUE(stream.HasOverrun());
}

TEST_F(StreamOperators, StringTooLongForATwoByteLengthIsNotWritten)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    stream << std::string(70000, 'x') << int8_t(5);
    // 70000 exceeds 65535, the most a two-byte length can hold. Neither length nor text is
    // written, so the stream holds only the 5.
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t> { 5 }));
    EXPECT_TRUE(capture->ContainsAtLevel("string not written because it is too long: 70000", LogLevelError.value));
}

TEST_F(StreamOperators, StringsOfEveryCopyWidthRoundTripInBothLengthWidths)
{
    // Short texts are copied as overlapping words, so each width around a word boundary is checked,
    // written into a block with room (in one step) and into an empty one (growing).
    const size_t lengths[] = { 0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100 };
    for (bool shortLengths : { true, false }) {
        BaseFile::ShortStringLengths = shortLengths;
        const size_t prefix = shortLengths ? 2 : 4;
        for (int32_t capacity : { 0, 4096 }) {
            for (size_t length : lengths) {
                std::string sent;
                // Running letters make a misplaced word visible, which one repeated character
                // would hide.
                for (size_t i = 0; i < length; ++i)
                    sent += static_cast<char>('a' + i % 26);
                MemoryFile body(capacity);
                body << sent << uint8_t(0xEE);
                std::vector<uint8_t> expected(prefix, 0);
                // The longest text has 100 characters, so its length fits the first byte and the
                // rest of the prefix stays zero.
                expected[0] = static_cast<uint8_t>(length);
                expected.insert(expected.end(), sent.begin(), sent.end());
                expected.push_back(0xEE);
                EXPECT_EQ(Bytes(body), expected) << shortLengths << " " << capacity << " " << length;

                body.Seek(0, BaseFile::kSeekBegin);
                std::string text = "old";
                uint8_t next = 0;
                body >> text >> next;
                EXPECT_EQ(text, sent);
                EXPECT_EQ(next, 0xEE);
            }
        }
    }
}

}
