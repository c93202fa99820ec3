/*
 * Checks the limits of the message queue: a share of lines for each channel, and a number of lines
 * and of bytes for the whole queue. Lines carry their number at the start of their text, so
 * popping them shows which were dropped and in what order the rest stand. The queue is a single
 * instance shared by the tests, so lines left in it would count against the limits of whatever is
 * pushed next. The log capture is used to count the warnings about dropped lines.
 */
#include "model/lobby/MessageQueue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The common start of the warnings, so that one counter serves the channel limit and the limits of
// the whole queue.
constexpr const char* kWarning = "MessageQueue: more than ";

// The line's number, padded to the size.
std::string Numbered(int32_t number, size_t size)
{
    std::string text = std::to_string(number);
    // The larger of the two sizes is taken so that a number is never cut short. The dots end the
    // number for std::stoi: Numbered(7, 4) gives "7...", which is read back as 7.
    text.resize(std::max(size, text.size()), '.');
    return text;
}

std::vector<int32_t> TakeNumbers()
{
    std::vector<int32_t> numbers;
    // Popping ends at a null line, so this also empties the queue. Each text must begin with a
    // number, or std::stoi throws.
    while (IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop())
        numbers.push_back(std::stoi(line->text));
    return numbers;
}

size_t CountWarnings(const LogCapture& capture)
{
    return static_cast<size_t>(std::ranges::count_if(capture.GetEntries(), [](const LogCapture::Entry& entry) {
        return entry.level == LogLevelWarning.value && entry.text.starts_with(kWarning);
    }));
}

TEST(MessageQueue, PastALimitTheOldestLinesGoWithOneWarning)
{
    struct Case {
        const char* name;
        // Line n goes to channel n modulo their number; all names are as long.
        std::vector<std::string> channels;
        int32_t pushed;
        size_t textSize;
        size_t kept;
    };
    // Ten channels keep each one under its own share: 2005 lines make at most 201 a channel, and
    // 1000 lines make 100. Only the limits of the whole queue can then drop lines.
    const std::vector<std::string> ten = { "p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9" };
    const Case cases[] = {
        { "one channel past its share", { "" }, 305, 10, MessageQueue::kMaxLinesPerChannel },
        { "one channel in either letter case", { "$c", "$C" }, 305, 10, MessageQueue::kMaxLinesPerChannel },
        { "many channels past the line limit", ten, 2005, 10, MessageQueue::kMaxLines },
        { "many channels past the byte limit", ten, 1000, 9000, MessageQueue::kMaxBytes / (3 + 2 + 9000) },
    };
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    MessageQueue* queue = MessageQueue::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture->Clear();
        // Only the difference is compared, so drops counted before this case do not matter.
        const int64_t droppedBefore = queue->GetDropped();
        for (int32_t n = 0; n < c.pushed; ++n) {
            const std::string& channel = c.channels[static_cast<size_t>(n) % c.channels.size()];
            queue->Push(MakeCounted<MSGData>("Amy", channel, Numbered(n, c.textSize)));
        }
        // A line counts the bytes of its sender "Amy", its channel and its text. The first
        // channel's length serves for all, since the names in a case are equally long. In the byte
        // limit case this is 3 + 2 + 9000 = 9005.
        const size_t lineBytes = 3 + c.channels[0].size() + c.textSize;
        EXPECT_EQ(queue->GetCount(), c.kept);
        EXPECT_EQ(queue->GetBytes(), c.kept * lineBytes);
        EXPECT_EQ(queue->GetDropped() - droppedBefore, c.pushed - static_cast<int64_t>(c.kept));
        // Several lines are dropped in each case, 5 of 305 in the first two, yet only one warning
        // is logged for them.
        EXPECT_EQ(CountWarnings(*capture), 1u);
        // The newest lines stay, in the order they were pushed: with 305 pushed and 300 kept these
        // are 5 to 304.
        std::vector<int32_t> expected(c.kept);
        for (size_t i = 0; i < c.kept; ++i)
            expected[i] = c.pushed - static_cast<int32_t>(c.kept) + static_cast<int32_t>(i);
        EXPECT_EQ(TakeNumbers(), expected);
        EXPECT_EQ(queue->GetBytes(), 0u);
    }
}

TEST(MessageQueue, AChannelPastItsShareLosesOnlyItsOwnOldestLines)
{
    MessageQueue* queue = MessageQueue::Instance();
    // The oldest line of the whole queue, but in another channel. It must outlive the lines
    // dropped from the crowded one.
    queue->Push(MakeCounted<MSGData>("", "$c", "0 from the clan"));
    for (int32_t n = 1; n <= static_cast<int32_t>(MessageQueue::kMaxLinesPerChannel) + 5; ++n)
        queue->Push(MakeCounted<MSGData>("Amy", "", std::to_string(n)));
    std::vector<int32_t> expected = { 0 };
    for (int32_t n = 6; n <= static_cast<int32_t>(MessageQueue::kMaxLinesPerChannel) + 5; ++n)
        expected.push_back(n);
    EXPECT_EQ(TakeNumbers(), expected);
}

// A channel's share counts its name in any letter case; a channel whose lines are all gone starts again from none.
TEST(MessageQueue, AChannelIsCountedInAnyLetterCaseAndAfreshOnceEmpty)
{
    MessageQueue* queue = MessageQueue::Instance();
    const int32_t share = static_cast<int32_t>(MessageQueue::kMaxLinesPerChannel);
    const char* spellings[] = { "Main", "MAIN", "main" };
    for (int32_t n = 0; n < share + 2; ++n) {
        queue->Push(MakeCounted<MSGData>("Amy", spellings[n % 3], std::to_string(n)));
        if (n % 50 == 0)
            queue->Push(MakeCounted<MSGData>("Bo", "$c", "-1"));
    }
    std::vector<int32_t> numbers = TakeNumbers();
    std::erase(numbers, -1);
    ASSERT_EQ(numbers.size(), static_cast<size_t>(share));
    // Two lines more than the share were pushed under three spellings, so 0 and 1 are gone.
    // Counted by spelling, each would have had about a third and nothing would have been dropped.
    EXPECT_EQ(numbers.front(), 2);

    // Each round fills the share exactly. The second loses nothing only if emptying the queue also
    // brought the channel's count back to zero, whatever the spelling.
    for (int32_t round = 0; round < 2; ++round) {
        for (int32_t n = 0; n < share; ++n)
            queue->Push(MakeCounted<MSGData>("Amy", spellings[round], std::to_string(n)));
        EXPECT_EQ(TakeNumbers().size(), static_cast<size_t>(share)) << round;
    }
}

TEST(MessageQueue, ABlankLineTakesTheRecordOfADroppedLineThatNoOneElseHolds)
{
    MessageQueue* queue = MessageQueue::Instance();
    std::vector<const MSGData*> records;
    IntrusivePtr<MSGData> held;
    for (int32_t n = 0; n < static_cast<int32_t>(MessageQueue::kMaxLinesPerChannel); ++n) {
        IntrusivePtr<MSGData> line = MakeCounted<MSGData>("Amy", "", std::to_string(n));
        // Set against the default, so that the check for true further down proves that a reused
        // record was reset.
        line->playSound = false;
        records.push_back(line.Get());
        queue->Push(line);
        if (n == 0)
            held = line;
    }
    // Nothing of this test has been dropped yet, so the blank line must not be a record that still
    // waits in the queue.
    IntrusivePtr<MSGData> fresh = queue->TakeBlankLine();
    EXPECT_EQ(std::ranges::count(records, fresh.Get()), 0);

    // Line 0 goes while still held, line 1 goes alone.
    queue->Push(MakeCounted<MSGData>("Amy", "", "300"));
    EXPECT_NE(queue->TakeBlankLine().Get(), held.Get());
    EXPECT_EQ(held->text, "0");
    queue->Push(MakeCounted<MSGData>("Amy", "", "301"));
    IntrusivePtr<MSGData> blank = queue->TakeBlankLine();
    EXPECT_EQ(blank.Get(), records[1]);
    EXPECT_TRUE(blank->sender.empty() && blank->channel.empty() && blank->text.empty());
    EXPECT_EQ(blank->time, 0);
    EXPECT_TRUE(blank->playSound);
    EXPECT_EQ(queue->GetCount(), MessageQueue::kMaxLinesPerChannel);
    EXPECT_EQ(TakeNumbers().front(), 2);
}

TEST(MessageQueue, ABurstEndsOnceTheQueueIsEmpty)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    MessageQueue* queue = MessageQueue::Instance();
    const auto flood = [queue](int32_t lines) {
        for (int32_t n = 0; n < lines; ++n)
            queue->Push(MakeCounted<MSGData>("Amy", "$t", std::to_string(n)));
    };
    flood(static_cast<int32_t>(MessageQueue::kMaxLinesPerChannel) + 10);
    // One line less does not end the burst. Of the next 10 lines the first fills the gap and 9
    // push others out, still under the first warning.
    queue->Pop();
    flood(10);
    EXPECT_EQ(CountWarnings(*capture), 1u);
    EXPECT_TRUE(capture->ContainsAtLevel(
        "MessageQueue: more than 300 lines wait for channel \"$t\"; the oldest are dropped", LogLevelWarning.value));

    // Only once the queue is empty may the next overflow warn again.
    while (queue->Pop()) { }
    flood(static_cast<int32_t>(MessageQueue::kMaxLinesPerChannel) + 1);
    EXPECT_EQ(CountWarnings(*capture), 2u);
    // 10 + 9 lines before the queue was emptied and 1 after it. The total is compared as it
    // stands, so the count must be at 0 when the test begins.
    EXPECT_EQ(queue->GetDropped(), 20);
}

}
