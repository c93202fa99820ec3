/*
 * Drives NetClient without a socket: bytes are handed to OnData and fetched with PopOutgoing, so
 * queues, states and log lines can be checked directly. On the way out, Send packs a datagram and
 * queues it while the client is open, and PopOutgoing joins what is queued into one stream. On the
 * way in, OnData cuts whole frames from the bytes, and PopReceived or TakeReceived hands them on.
 * Broken data moves the client to closing, while a socket error closes it and records the cause.
 */
#include "core/net/DataGram.h"
#include "core/net/NetClient.h"
#include "platform/SystemInfo.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

const platform::SocketAddress kPeer { 0x0A000102, 7000 };

// The payload takes 2 + 4 * fieldCount bytes: Frame(1, 1) carries 6 and Frame(2, 40) carries 162,
// enough to be compressed. With no fields the body stays null and the payload is the type alone.
IntrusivePtr<NetDatagram> Frame(uint16_t type, int32_t fieldCount)
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(type);
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    for (int32_t i = 0; i < fieldCount; ++i)
        body->Write(&i, sizeof i);
    if (fieldCount > 0)
        message->body = body;
    IntrusivePtr<NetDatagram> frame = MakeCounted<NetDatagram>();
    frame->payload = DataGramToStream(message);
    return frame;
}

// Packs a fresh datagram with the same options the tests pass to Send, so the result is byte for
// byte what the client should queue.
Bytes Packed(uint16_t type, int32_t fieldCount)
{
    return Content(GetRawDataFromDatagram(Frame(type, fieldCount), NetDatagram::kDefaultOptions));
}

TEST(NetClient, SendQueuesOnlyWhileOpen)
{
    ManualClock clock;
    IntrusivePtr<NetClient> client = MakeCounted<NetClient>(platform::kInvalidSocket, kPeer, 0);
    EXPECT_EQ(client->GetIPText(), "10.0.1.2");
    EXPECT_TRUE(client->Send(Frame(1, 0), NetDatagram::kDefaultOptions));
    EXPECT_TRUE(client->HasOutgoing());
    // Empties the queue, so that HasOutgoing in the loop below speaks for the refused frames
    // alone.
    client->PopOutgoing();

    for (int32_t state : { int32_t(NetClient::kStateClosing), int32_t(NetClient::kStateClosed) }) {
        client->SetState(state);
        EXPECT_FALSE(client->Send(Frame(1, 0), NetDatagram::kDefaultOptions)) << state;
        EXPECT_FALSE(client->HasOutgoing()) << state;
    }

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    client->SetState(NetClient::kStateOpen);
    IntrusivePtr<NetDatagram> huge = MakeCounted<NetDatagram>();
    // Pseudo-random bytes are needed because a regular pattern would compress below the 20000-byte
    // limit and be accepted. Unsigned arithmetic wraps by definition, so the sequence is the same
    // on each run.
    uint32_t state = 1;
    for (int32_t i = 0; i < 30000; ++i) {
        state = state * 1103515245u + 12345u;
        uint8_t byte = static_cast<uint8_t>(state >> 16);
        huge->payload->Write(&byte, 1);
    }
    EXPECT_FALSE(client->Send(huge, NetDatagram::kDefaultOptions));
    EXPECT_FALSE(client->HasOutgoing());
    EXPECT_TRUE(capture->ContainsAtLevel("GetRawDataFromDatagram: datagram of ", LogLevelError.value));
}

TEST(NetClient, PopOutgoingJoinsEverythingQueuedInQueueOrder)
{
    ManualClock clock;
    IntrusivePtr<NetClient> client = MakeCounted<NetClient>(platform::kInvalidSocket, kPeer, 0);
    EXPECT_EQ(client->PopOutgoing(), nullptr);
    client->Send(Frame(1, 1), NetDatagram::kDefaultOptions);
    client->Send(Frame(2, 40), NetDatagram::kDefaultOptions);
    client->Send(Frame(3, 0), NetDatagram::kDefaultOptions);
    IntrusivePtr<MemoryFile> all = client->PopOutgoing();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->GetPosition(), 0);
    Bytes expected = Packed(1, 1);
    for (const Bytes& part : { Packed(2, 40), Packed(3, 0) })
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(Content(all), expected);
    EXPECT_FALSE(client->HasOutgoing());

    // What the socket did not take goes first next time.
    client->Send(Frame(4, 0), NetDatagram::kDefaultOptions);
    IntrusivePtr<MemoryFile> tail = MakeCounted<MemoryFile>();
    // The first frame is 8 header and 6 payload bytes, 14 in all, so this tail holds its last 4
    // bytes and the first byte of the second frame. Returned bytes need not start or end at a
    // frame border.
    tail->Write(expected.data() + 10, 5);
    // Frame 4 is already queued at this point, yet the tail has to go before it; behind it, the
    // peer would receive torn frames.
    client->ReturnUnsent(tail);
    Bytes next(expected.begin() + 10, expected.begin() + 15);
    const Bytes fourth = Packed(4, 0);
    next.insert(next.end(), fourth.begin(), fourth.end());
    EXPECT_EQ(Content(client->PopOutgoing()), next);
}

TEST(NetClient, TakeReceivedMovesEveryFrameInOrderAfterThoseHeld)
{
    ManualClock clock;
    IntrusivePtr<NetClient> client = MakeCounted<NetClient>(platform::kInvalidSocket, kPeer, 0);
    ReceivedFrames taken;
    client->TakeReceived(taken);
    EXPECT_TRUE(taken.Empty());
    // ASSERT_TRUE returns from the lambda alone, so a failure in here is recorded but the test
    // goes on.
    const auto receive = [&client](std::initializer_list<uint16_t> types) {
        for (uint16_t type : types) {
            const Bytes frame = Packed(type, 1);
            ASSERT_TRUE(client->OnData(frame.data(), static_cast<int32_t>(frame.size())));
        }
    };
    receive({ 1, 2 });
    client->TakeReceived(taken);
    receive({ 3 });
    EXPECT_EQ(client->GetReceivedCount(), 1u);
    // The count covers payload bytes, the type and one field, without the 8-byte header.
    EXPECT_EQ(client->GetReceivedBytes(), 2 + 4);
    // The first two frames are still in taken, so the third has to be appended and not replace
    // them.
    client->TakeReceived(taken);
    EXPECT_FALSE(client->HasReceived());
    EXPECT_EQ(client->GetReceivedBytes(), 0);
    std::vector<uint16_t> types;
    while (std::optional<NetDatagram> frame = taken.PopDatagram())
        types.push_back(DataGramFromStream(frame->payload)->type);
    EXPECT_EQ(types, (std::vector<uint16_t> { 1, 2, 3 }));
}

TEST(NetClient, OnDataQueuesWholeFramesAndClosesOnBrokenOnes)
{
    ManualClock clock;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<NetClient> client = MakeCounted<NetClient>(platform::kInvalidSocket, kPeer, 0);
    const Bytes frame = Packed(9, 30);
    // Five bytes do not even fill the 8-byte header. OnData keeps them and reports success, and
    // the next call completes the frame.
    EXPECT_TRUE(client->OnData(frame.data(), 5));
    EXPECT_FALSE(client->HasReceived());
    EXPECT_TRUE(client->OnData(frame.data() + 5, static_cast<int32_t>(frame.size() - 5)));
    std::optional<NetDatagram> received = client->PopReceived();
    ASSERT_TRUE(received);
    EXPECT_EQ(DataGramFromStream(received->payload)->type, 9);
    EXPECT_FALSE(client->PopReceived());

    // The first byte is 17 where a frame has to start with 18. OnData then returns false and
    // leaves the client closing, not yet closed.
    const uint8_t broken[8] = { 0x11, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_FALSE(client->OnData(broken, 8));
    EXPECT_EQ(client->GetState(), NetClient::kStateClosing);
    EXPECT_TRUE(capture->ContainsAtLevel("NetClientManager: incorrect data received from ip: 10.0.1.2: connection will terminate.",
        LogLevelError.value));
}

TEST(NetClient, SocketErrorsEndTheConnectionWithTheirCauseInOneLine)
{
    struct Case {
        int error;
        DisconnectCause cause;
        std::string words;
        int32_t level;
    };
    const Case cases[] = {
        { ECONNRESET, DisconnectCause::Reset, "by a reset", LogLevelWarning.value },
        { ECONNABORTED, DisconnectCause::Reset, "by a reset", LogLevelWarning.value },
        { EPIPE, DisconnectCause::ClosedByServer, "by the server", LogLevelInfo.value },
        { ETIMEDOUT, DisconnectCause::NetworkTimedOut, "by a network time-out", LogLevelWarning.value },
        { EHOSTUNREACH, DisconnectCause::Unreachable, "by an unreachable network", LogLevelWarning.value },
        { ENETUNREACH, DisconnectCause::Unreachable, "by an unreachable network", LogLevelWarning.value },
        { ENETDOWN, DisconnectCause::Unreachable, "by an unreachable network", LogLevelWarning.value },
        { EACCES, DisconnectCause::SocketError, "by a socket error", LogLevelWarning.value },
    };
    ManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        IntrusivePtr<NetClient> client = MakeCounted<NetClient>(platform::kInvalidSocket, kPeer, 0);
        client->OnSocketError(c.error);
        // Neither of these later events may change the cause or add a line; the exact comparison
        // of the log text below would show it.
        client->OnSocketError(ECONNRESET);
        client->OnPeerClosed();
        EXPECT_EQ(client->GetState(), NetClient::kStateClosed);
        EXPECT_EQ(client->GetDisconnectCause(), c.cause) << "the first cause is kept";
        std::string detail;
        // An end by the server is logged at info level and without an error number, even though it
        // was reported here as EPIPE.
        if (c.cause != DisconnectCause::ClosedByServer)
            detail = " (error " + std::to_string(c.error) + ": " + platform::DescribeSystemError(c.error) + ")";
        EXPECT_EQ(capture->TextsFromLevel(LogLevelInfo.value), "NetClient: disconnected " + c.words + detail + ". ID: 0, IP: 10.0.1.2\n");
        EXPECT_TRUE(capture->ContainsAtLevel("NetClient: disconnected " + c.words, c.level));
    }
}

}
