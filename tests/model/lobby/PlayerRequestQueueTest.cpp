/*
 * Checks the queue of requests that players send each other: the order they are offered in, how
 * long they last, and what goes to the server when one is answered. The fixture connects a client
 * to a test peer, enters the lobby and moves the clock by hand, so times are exact to the
 * millisecond. Requests are put in with chosen ids and kinds, taken with Next and answered. An
 * answer removes the request and sends message 211, which the peer must receive, and several tests
 * end by checking that nothing more was sent.
 */
#include "model/lobby/PlayerRequest.h"
#include "support/LobbyPeerFixture.h"

#include <vector>

namespace {

constexpr int32_t kFriend = 0;
constexpr int32_t kTrade = PlayerRequest::kKindTrade;
constexpr int32_t kAccept = PlayerRequestQueue::kAnswerAccept;
constexpr int32_t kRefuse = 1;
constexpr int32_t kLifetime = PlayerRequest::kDefaultLifetimeMs;
constexpr int64_t kSweep = PlayerRequestQueue::kSweepIntervalMs;
constexpr int64_t kTradeHold = PlayerRequestQueue::kTradeHoldMs;

// The body of message 211 going out: the request id and the answer, 32 bits each, little-endian.
Bytes AnswerBody(uint32_t id, uint32_t answer)
{
    Bytes body;
    for (uint32_t value : { id, answer }) {
        for (int32_t shift = 0; shift < 32; shift += 8)
            body.push_back(static_cast<uint8_t>(value >> shift));
    }
    return body;
}

class PlayerRequests : public LobbyPeerFixture {
protected:
    PlayerRequests()
    {
        // The queue is a single instance, so requests left by an earlier test are removed first.
        // The session must be connected and in the lobby before the tests answer anything.
        queue->Clear();
        client->Reset();
        Connect();
        EnterLobby();
        // No trade was accepted yet, yet the hold counts from time 0: the clock starts past it.
        Advance(kTradeHold + 1);
    }

    // Gives back the request itself, so tests can check that the very same object is offered. The
    // lifetime is set before the request enters the queue.
    IntrusivePtr<PlayerRequest> Put(int32_t id, int32_t kind, int32_t lifetime = kLifetime)
    {
        auto request = MakeCounted<PlayerRequest>(0, kind);
        request->requestId = id;
        request->lifetime = lifetime;
        EXPECT_TRUE(queue->Add(request));
        return request;
    }

    void AnswerAndExpectSent(int32_t id, int32_t answer)
    {
        EXPECT_TRUE(queue->Answer(id, answer)) << id;
        ExpectReceived(211, AnswerBody(static_cast<uint32_t>(id), static_cast<uint32_t>(answer)));
    }

    // The ids in the order they are offered, each refused when offered.
    std::vector<int32_t> RefuseAll()
    {
        std::vector<int32_t> ids;
        // Ends only because each answer takes the request out of the queue. If one stayed, Next
        // would offer it again and again.
        while (IntrusivePtr<PlayerRequest> next = queue->Next()) {
            ids.push_back(next->requestId);
            AnswerAndExpectSent(next->requestId, kRefuse);
        }
        return ids;
    }

    // Set by its initializer before the constructor's body runs, which already uses it.
    PlayerRequestQueue* queue { PlayerRequestQueue::Instance() };
};

TEST_F(PlayerRequests, ALifetimeRunsOutOnlyAfterItsLastMillisecond)
{
    // A request is expired once more time has passed than its lifetime, not when both are equal:
    // 60000 ms is still in time and 60001 is not. A lifetime of -1 is over at once, since 0 is
    // more than -1.
    const struct {
        int32_t lifetime;
        int64_t elapsed;
        bool expired;
    } cases[] = {
        { 0, 0, false },
        { 0, 1, true },
        { 60000, 60000, false },
        { 60000, 60001, true },
        { -1, 0, true },
    };
    for (const auto& c : cases) {
        PlayerRequest request(0, kFriend);
        request.lifetime = c.lifetime;
        Advance(c.elapsed);
        EXPECT_EQ(request.IsExpired(), c.expired) << c.lifetime << " after " << c.elapsed;
    }
}

TEST_F(PlayerRequests, OtherKindsAreOfferedLatestFirstAndTradesEarliestFirstAfterThem)
{
    // Ids follow the order of adding, from 1. In the mixed case 2 and 4 are not trades and come
    // first, latest first, and then the trades 1 and 3, earliest first.
    const struct {
        const char* name;
        std::vector<int32_t> kinds;
        std::vector<int32_t> offered;
    } cases[] = {
        { "two friend invitations", { kFriend, kFriend }, { 2, 1 } },
        { "two trades", { kTrade, kTrade }, { 1, 2 } },
        { "a friend invitation after a trade", { kTrade, kFriend }, { 2, 1 } },
        { "mixed", { kTrade, 5, kTrade, 1 }, { 4, 2, 1, 3 } },
    };
    for (const auto& c : cases) {
        for (size_t index = 0; index < c.kinds.size(); ++index)
            Put(static_cast<int32_t>(index) + 1, c.kinds[index]);
        EXPECT_EQ(RefuseAll(), c.offered) << c.name;
        EXPECT_FALSE(queue->HasPending()) << c.name;
    }
    ExpectNothingMoreSent();
}

TEST_F(PlayerRequests, OnlyAnAcceptedTradeHoldsBackTradesForTenSecondsWhileOtherKindsAreOffered)
{
    const struct {
        const char* name;
        int32_t kind;
        int32_t answer;
        bool holds;
    } cases[] = {
        { "a trade accepted", kTrade, kAccept, true },
        { "a trade refused", kTrade, kRefuse, false },
        { "a friend invitation answered with 2", kFriend, kAccept, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(10, c.kind);
        AnswerAndExpectSent(10, c.answer);
        IntrusivePtr<PlayerRequest> trade = Put(11, kTrade);
        // Right after an accepted trade the waiting one is held back. After a refusal, or the same
        // answer given to another kind, it is offered at once.
        EXPECT_EQ(queue->Next(), c.holds ? nullptr : trade);
        // Exactly the length of the hold, which still counts as held. The trade is free only one
        // millisecond later, and that extra step also ends the hold before the next case begins.
        Advance(kTradeHold);
        IntrusivePtr<PlayerRequest> invitation = Put(12, kFriend);
        // The invitation comes before the trade in all cases, so it shows that a hold does not
        // stop other kinds.
        EXPECT_EQ(queue->Next(), invitation);
        AnswerAndExpectSent(12, kRefuse);
        EXPECT_EQ(queue->Next(), c.holds ? nullptr : trade);
        Advance(1);
        EXPECT_EQ(queue->Next(), trade);
        AnswerAndExpectSent(11, kRefuse);
    }
    ExpectNothingMoreSent();
}

TEST_F(PlayerRequests, ASweepDropsTheExpiredRequestsAtMostOnceASecondKeepingTheOthersInOrder)
{
    Put(1, kFriend);
    Put(2, kFriend, 2 * kLifetime);
    Put(3, kFriend);
    Put(4, kFriend, 2 * kLifetime);
    // The times add up from step to step. Requests 1 and 3 reach exactly their lifetime at the
    // second step and are past it at the third, but that is 999 ms after the last sweep. One
    // millisecond later the sweep runs and takes both. Expire gives true only when it removed
    // something.
    const struct {
        const char* name;
        int64_t advance;
        bool removed;
        size_t left;
    } steps[] = {
        { "a second after the last sweep, none expired", kSweep, false, 4 },
        { "the lifetime just run out", kLifetime - kSweep, false, 4 },
        { "expired, but 999 ms after the last sweep", kSweep - 1, false, 4 },
        { "the first sweep more than the lifetime after", 1, true, 2 },
        { "nothing more to drop", kSweep, false, 2 },
    };
    for (const auto& step : steps) {
        Advance(step.advance);
        EXPECT_EQ(queue->Expire(), step.removed) << step.name;
        EXPECT_EQ(queue->GetCount(), step.left) << step.name;
    }
    EXPECT_EQ(queue->FindById(1), nullptr);
    // 2 and 4 live twice as long and remain, still offered latest first.
    EXPECT_EQ(RefuseAll(), (std::vector<int32_t> { 4, 2 }));
    EXPECT_FALSE(queue->HasPending());
}

TEST_F(PlayerRequests, PendingRequestsAreSweptFirstAndAnExpiredUnsweptOneIsStillOfferedAndAnswered)
{
    Advance(kSweep);
    IntrusivePtr<PlayerRequest> request = Put(5, kTrade);
    EXPECT_TRUE(queue->HasPending());
    // Past its lifetime, but nothing has swept since. Next, FindById and Answer do not sweep by
    // themselves, so the request can still be offered and accepted.
    Advance(kLifetime + 1);
    EXPECT_TRUE(request->IsExpired());
    EXPECT_EQ(queue->Next(), request);
    EXPECT_EQ(queue->FindById(5), request);
    AnswerAndExpectSent(5, kAccept);
    EXPECT_FALSE(queue->HasPending());

    Put(6, kFriend);
    Advance(kLifetime + 1);
    // HasPending sweeps before it looks, so the expired request is gone and Next has nothing to
    // offer.
    EXPECT_FALSE(queue->HasPending());
    EXPECT_EQ(queue->Next(), nullptr);
    ExpectNothingMoreSent();
}

TEST_F(PlayerRequests, AnswersToIdsNoLongerQueuedSendNothing)
{
    Put(0x01020304, kFriend);
    Put(2, kTrade);
    // With a lifetime of 0 it is expired after the step below, and the call to HasPending sweeps
    // it out.
    Put(3, kFriend, 0);
    Advance(kSweep);
    EXPECT_TRUE(queue->HasPending());
    // The rows depend on their order: the third answers the id that the second has just removed.
    const struct {
        const char* name;
        int32_t id;
        bool sent;
    } answers[] = {
        { "never queued", 7, false },
        { "queued", 0x01020304, true },
        { "already answered", 0x01020304, false },
        { "swept", 3, false },
        { "the trade", 2, true },
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        EXPECT_EQ(queue->Answer(answer.id, kAccept), answer.sent);
        if (answer.sent)
            ExpectReceived(211, AnswerBody(static_cast<uint32_t>(answer.id), kAccept));
    }
    EXPECT_TRUE(capture->Contains("PlayerRequestQueue: no request 7 to answer"));
    ExpectNothingMoreSent();
}

TEST_F(PlayerRequests, AnAnswerTheSessionCannotSendStillRemovesTheRequest)
{
    Put(8, kFriend);
    // The answer cannot go out, so Answer gives false, but the request is removed all the same and
    // will not be offered again.
    client->Disconnect();
    EXPECT_FALSE(queue->Answer(8, kRefuse));
    EXPECT_EQ(queue->FindById(8), nullptr);
    EXPECT_TRUE(capture->Contains("Cannot send data: game is not connected to server"));
}

TEST_F(PlayerRequests, FindByIdGivesTheFirstOfAnIdAndNoRequestIsNotAdded)
{
    Put(4, kTrade);
    IntrusivePtr<PlayerRequest> invitation = Put(4, kFriend);
    // Both requests have id 4. The search follows the order of offering, in which the invitation
    // comes before the earlier trade.
    EXPECT_EQ(queue->FindById(4), invitation);
    EXPECT_EQ(queue->FindById(5), nullptr);
    EXPECT_FALSE(queue->Add(nullptr));
    EXPECT_EQ(queue->GetCount(), 2u);
}

}
