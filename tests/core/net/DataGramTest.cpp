/*
 * Checks how a message made of a 16-bit type and an optional body turns into a byte stream and
 * back. DataGramToStream puts the type first and the body after it; DataGramFromStream reads the
 * type and keeps the received stream itself as the body. Its second argument is a holder that the
 * caller keeps between messages, so that one object can serve several of them.
 */
#include "core/net/DataGram.h"
#include "core/util/file/StreamOperators.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DataGram, RequestWithoutFieldsTravelsAsItsTypeAlone)
{
    IntrusivePtr<MemoryFile> stream = DataGramToStream(MakeCounted<DataGram>(0x1234));
    EXPECT_EQ(Content(stream), (Bytes { 0x34, 0x12 }));
    EXPECT_EQ(stream->GetPosition(), 0);

    IntrusivePtr<DataGram> back = DataGramFromStream(stream);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, 0x1234);
    EXPECT_EQ(back->body, nullptr);
    EXPECT_EQ(DataGramToStream(nullptr), nullptr);
}

TEST(DataGram, BodyIsWrittenWholeWhateverItsPosition)
{
    IntrusivePtr<DataGram> request = MakeCounted<DataGram>(7);
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    *body << int32_t(-2) << uint8_t(9);
    // Writing left the body's position at its end, so a copy starting from there would send the
    // two type bytes and nothing else.
    request->body = body;
    EXPECT_EQ(body->GetPosition(), body->GetSize());
    EXPECT_EQ(Content(DataGramToStream(request)), (Bytes { 7, 0, 0xFE, 0xFF, 0xFF, 0xFF, 9 }));
}

TEST(DataGram, ReceivedStreamBecomesTheBodyAfterTheType)
{
    struct Case {
        Bytes payload;
        bool message;
        bool body;
    };
    const Case cases[] = {
        { {}, false, false },
        { { 5 }, false, false },
        { { 5, 0 }, true, false },
        { { 5, 0, 42 }, true, true },
    };
    for (const Case& c : cases) {
        IntrusivePtr<MemoryFile> stream = Stream(c.payload);
        IntrusivePtr<DataGram> message = DataGramFromStream(stream);
        ASSERT_EQ(message != nullptr, c.message) << c.payload.size();
        if (!message)
            continue;
        EXPECT_EQ(message->type, 5);
        EXPECT_EQ(message->body != nullptr, c.body);
        if (c.body) {
            // The body is the received stream itself, positioned just past the type, which is why
            // the first field read below is 42.
            EXPECT_EQ(message->body.Get(), stream.Get());
            uint8_t field = 0;
            *message->body >> field;
            EXPECT_EQ(field, 42);
        }
    }
}

TEST(DataGram, ASpareDatagramIsReusedOnlyWhileItsHolderAloneKeepsIt)
{
    IntrusivePtr<DataGram> spare;
    IntrusivePtr<MemoryFile> first = Stream({ 5, 0, 42 });
    IntrusivePtr<DataGram> kept = DataGramFromStream(first, spare);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.Get(), spare.Get());
    EXPECT_EQ(kept->type, 5);
    EXPECT_EQ(kept->body.Get(), first.Get());

    // A handler that keeps the message keeps it as it was.
    IntrusivePtr<DataGram> next = DataGramFromStream(Stream({ 6, 0 }), spare);
    ASSERT_TRUE(next);
    EXPECT_NE(next.Get(), kept.Get());
    EXPECT_EQ(kept->type, 5);
    EXPECT_EQ(kept->body.Get(), first.Get());
    EXPECT_EQ(next->type, 6);
    EXPECT_EQ(next->body, nullptr);

    const DataGram* reused = next.Get();
    // The raw pointer above does not count as a holder, so after this Reset spare is the sole
    // owner and the object may be filled again.
    next.Reset();
    IntrusivePtr<MemoryFile> third = Stream({ 7, 0, 1 });
    EXPECT_EQ(DataGramFromStream(third, spare).Get(), reused);
    EXPECT_EQ(spare->type, 7);
    EXPECT_EQ(spare->body.Get(), third.Get());
    // One byte is too short for a type. The failed read also drops the body of the previous
    // message, so spare does not keep the old stream alive.
    EXPECT_EQ(DataGramFromStream(Stream({ 8 }), spare), nullptr);
    EXPECT_EQ(spare->body, nullptr);
}

TEST(DataGram, ReadingPastTheBodyYieldsWhatIsLeftAndSetsOverrun)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<DataGram> message = DataGramFromStream(Stream({ 1, 0, 0xAB }));
    ASSERT_TRUE(message && message->body);
    uint16_t value = 0;
    *message->body >> value;
    // One byte is left for a two-byte field: it lands in the low half and the high half is zero,
    // giving 0x00AB.
    EXPECT_EQ(value, 0xAB);
    EXPECT_TRUE(message->body->HasOverrun());
    EXPECT_TRUE(capture->ContainsAtLevel("Trying to read data out file bounds.", LogLevelWarning.value));
}

}
