/*
 * Feeds hand-written message bodies to a MessageReader and checks that a damaged one is refused
 * with a single logged warning. MessageReaderReceived turns the bytes into a datagram, ReadRecord
 * reads it the way a handler would, and the log capture shows which fault was found.
 */
#include "client/MessageReader.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

IntrusivePtr<DataGram> MessageReaderReceived(uint16_t id, const Bytes& body)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    stream->Write(&id, 2);
    if (!body.empty())
        stream->Write(body.data(), static_cast<int32_t>(body.size()));
    // Writing leaves the position at the end, so without this rewind the datagram would find
    // nothing to read.
    stream->Seek(0, BaseFile::kSeekBegin);
    return DataGramFromStream(stream);
}

int Warnings(const LogCapture& capture)
{
    int count = 0;
    for (const LogCapture::Entry& entry : capture.GetEntries())
        count += entry.level == LogLevelWarning.value ? 1 : 0;
    return count;
}

// A record as a handler reads it: a byte, a string of at most 4 bytes, a count of int16 entries, an index.
struct Record {
    uint8_t kind { 0 };
    std::string name;
    std::vector<int16_t> values;
    uint8_t index { 0 };
};

bool ReadRecord(MessageReader& reader, Record& record)
{
    // The reads run on after a failure and Finish gives the verdict, so a handler needs no check
    // after each one.
    reader >> record.kind;
    reader.ReadString(record.name, 4);
    uint16_t count = 0;
    reader >> count;
    // The count sizes an allocation, so it is held against the bytes left first: 0x7FFF entries
    // would need 65534 bytes where the body has 2.
    if (!reader.CheckCount(count, sizeof(int16_t)))
        return false;
    record.values.resize(count);
    for (int16_t& value : record.values)
        reader >> value;
    reader >> record.index;
    reader.CheckIndex(record.index, 3);
    return reader.Finish();
}

TEST(MessageReader, RefusesEveryIncompleteOrInvalidBodyNamingTheId)
{
    BaseFile::ShortStringLengths = true;
    struct Case {
        const char* what;
        Bytes body;
        bool valid;
        const char* warning;
    };
    // In the case of the long string the last three bytes form a valid count and index, so the
    // length 5 against the limit of 4 is its one fault.
    const Case cases[] = {
        { "whole", { 7, 2, 0, 'a', 'b', 2, 0, 1, 0, 2, 0, 1 }, true, "" },
        { "no body", {}, false, "message 400 refused: the body ends early" },
        { "ends in a value", { 7, 2, 0, 'a', 'b', 1, 0, 1, 0 }, false, "the body ends early" },
        { "string past the end", { 7, 3, 0, 'a' }, false, "the body ends early" },
        { "string too long", { 7, 5, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0 }, false, "a string is too long" },
        { "count past the end", { 7, 0, 0, 0xFF, 0x7F, 1, 0 }, false, "a count exceeds the body" },
        { "index outside", { 7, 0, 0, 0, 0, 3 }, false, "an index is outside its table" },
        { "left over", { 7, 0, 0, 0, 0, 2, 9, 9 }, false, " ---->>>  Stream has unprocessed data: 2" },
    };
    for (const Case& c : cases) {
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        MessageReader reader(MessageReaderReceived(400, c.body));
        Record record;
        EXPECT_EQ(ReadRecord(reader, record), c.valid) << c.what;
        EXPECT_EQ(Warnings(*capture), c.valid ? 0 : 1) << c.what;
        if (!c.valid) {
            EXPECT_TRUE(capture->Contains(c.warning)) << c.what;
        }
    }
}

TEST(MessageReader, TextEndsAtItsFirstZeroByte)
{
    BaseFile::ShortStringLengths = true;
    // The length covers three bytes. The text stops at the zero, yet 'b' is consumed too, or
    // Finish would report it as left over.
    MessageReader reader(MessageReaderReceived(204, { 3, 0, 'a', 0, 'b' }));
    std::string text;
    reader >> text;
    EXPECT_EQ(text, "a");
    EXPECT_TRUE(reader.Finish());
}

}
