/*
 * Runs a SocketClient over real loopback sockets against a scripted peer, from connecting through
 * framing, time-outs and disconnects to closing. The client's time comes from a manual clock that
 * the tests move before the task manager runs its poll task, while waits for the kernel use real
 * time. Outgoing messages are queued on the NetClient and leave on a later pass or at close;
 * incoming bytes are read by a pass, cut into frames and popped by the test. The NetClient exists
 * only once the connection stands, so tests connect before they send or receive.
 */
#include "core/app/Application.h"
#include "core/net/SocketClient.h"
#include "platform/TcpSocket.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ScriptedPeer.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Starts over at 'a' after 26 letters, so the same size gives the same bytes and expected bodies
// can be rebuilt.
Bytes SocketClientText(int32_t size)
{
    Bytes bytes;
    for (int32_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>('a' + i % 26));
    return bytes;
}

// A linear congruential generator whose unsigned arithmetic wraps by design. Size and seed fix the
// result, so a test can rebuild the expected bytes without keeping them, and different seeds tell
// frames apart.
Bytes SocketClientNoise(int32_t size, uint32_t seed)
{
    Bytes bytes;
    for (int32_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes.push_back(static_cast<uint8_t>(seed >> 16));
    }
    return bytes;
}

// What a handler would read: the body from its position on.
Bytes Body(const IntrusivePtr<DataGram>& message)
{
    if (!message || !message->body)
        return {};
    BaseFile& body = *message->body;
    // Counts only what lies after the current position, as the bytes before it are not part of the
    // body.
    Bytes bytes(static_cast<size_t>(body.GetSize() - body.GetPosition()));
    body.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

Bytes SocketClientConcat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Fixture with one client, a listening peer, a captured log and a hand-moved clock. Connecting
// replaces the client, so a test can go through several connections in turn, with a peer of its
// own for each.
class Connection : public testing::Test {
protected:
    explicit Connection(int32_t peerReceiveBuffer = 0)
        : peer(peerReceiveBuffer)
    {
        // Its clocks start on the manual clock.
        Application::Instance();
    }

    void Connect() { ConnectTo(peer); }

    // The connect completes on the client's next pass; this one waits (bounded) for the peer's answer.
    void ConnectTo(ScriptedPeer& server)
    {
        // The ASSERT macros return from the function they stand in, which must therefore be void;
        // they end this helper and not the calling test.
        ASSERT_TRUE(server.IsListening());
        socket = MakeCounted<SocketClient>("127.0.0.1", server.GetPort());
        ASSERT_TRUE(socket->IsConnecting());
        ASSERT_FALSE(socket->IsDisconnected());
        socket->Poll(ScriptedPeer::kWaitMs);
        ASSERT_FALSE(socket->IsConnecting());
        ASSERT_FALSE(socket->IsDisconnected());
        // Accepting last works because the kernel completes the handshake for a listening socket
        // before the server takes the connection.
        ASSERT_TRUE(server.Accept());
    }

    // One pass of the task manager, 50 ms later: the socket client's task runs once.
    void Pass()
    {
        // The clock moves first: the task is periodic and would not be due again on a manual clock
        // that stands still.
        clock.AdvanceMilliseconds(SocketClient::kPollPeriodMs);
        Application::Instance()->GetTaskManager()->Update();
    }

    // Waits (on the real clock, bounded) until the peer's bytes have reached the client's socket.
    void PassWhenReadable()
    {
        platform::SocketReadiness ready;
        // A close or a reset by the peer makes a socket readable too, so tests of disconnects can
        // also wait here.
        ASSERT_TRUE(platform::PollSocket(socket->GetClient()->GetSocket(), true, false, ScriptedPeer::kWaitMs, ready));
        ASSERT_TRUE(ready.readable);
        Pass();
    }

    // Only queues the frame; the bytes leave on a later pass or when the socket is closed. Returns
    // false once the connection is down.
    bool ClientSend(const IntrusivePtr<DataGram>& message, uint8_t options = NetDatagram::kDefaultOptions)
    {
        IntrusivePtr<NetDatagram> frame = MakeCounted<NetDatagram>();
        frame->payload = DataGramToStream(message);
        return socket->GetClient()->Send(frame, options);
    }

    // Takes the oldest frame, or gives null when none is queued. Frames received before a
    // disconnect can still be taken until the client is closed.
    IntrusivePtr<DataGram> ClientReceive()
    {
        std::optional<NetDatagram> frame = socket->GetClient()->PopReceived();
        return frame ? DataGramFromStream(frame->payload) : nullptr;
    }

    // Declared first, so it is in place before the other members are built and is destroyed after
    // them.
    ManualClock clock;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    ScriptedPeer peer;
    IntrusivePtr<SocketClient> socket;
};

TEST_F(Connection, ConnectsAcrossPassesOfItsOwnTask)
{
    socket = MakeCounted<SocketClient>("127.0.0.1", peer.GetPort());
    EXPECT_TRUE(socket->IsConnecting());
    // The constructor only prepares the connect; the NetClient comes with the established
    // connection.
    EXPECT_EQ(socket->GetClient(), nullptr);
    ASSERT_TRUE(socket->GetTask());
    // Other tests search the task manager's statistics for the start of this name to see whether
    // the task is gone.
    EXPECT_EQ(socket->GetTask()->name, "SocketClient. Port: " + std::to_string(peer.GetPort()));
    EXPECT_EQ(socket->GetTask()->GetPeriod(), 50);
    EXPECT_FALSE(capture->Contains("* Connection established"));

    // The kernel answers for the loopback peer while the pass starts the connect.
    Pass();
    ASSERT_TRUE(peer.Accept());
    EXPECT_FALSE(socket->IsConnecting());
    EXPECT_FALSE(socket->IsDisconnected());
    EXPECT_TRUE(capture->ContainsAtLevel("* Connection established: 127.0.0.1:" + std::to_string(peer.GetPort()), LogLevelInfo.value));
    ASSERT_TRUE(socket->GetClient());
    EXPECT_EQ(socket->GetClient()->GetId(), 0);
    EXPECT_EQ(socket->GetClient()->GetIPText(), "127.0.0.1");
}

TEST_F(Connection, NameIsResolvedAwayFromTheMainLoop)
{
    socket = MakeCounted<SocketClient>("localhost", peer.GetPort());
    // Looking up the name and connecting may finish in different polls, so up to three are
    // allowed; the loop ends as soon as the connect is decided.
    for (int pass = 0; pass < 3 && socket->IsConnecting(); ++pass)
        socket->Poll(ScriptedPeer::kWaitMs);
    EXPECT_FALSE(socket->IsDisconnected());
    ASSERT_TRUE(socket->GetClient());
    EXPECT_EQ(socket->GetClient()->GetIPText(), "127.0.0.1");
    EXPECT_TRUE(peer.Accept());
}

TEST(SocketClient, RefusedConnectionLogsTheErrorAndDropsItsTask)
{
    ManualClock clock;
    // The port number outlives the peer that held it, so the client connects to a port where
    // nobody listens.
    uint16_t port = 0;
    {
        ScriptedPeer closed;
        port = closed.GetPort();
    }
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<SocketClient> socket = MakeCounted<SocketClient>("127.0.0.1", port);
    socket->Poll(ScriptedPeer::kWaitMs);
    EXPECT_TRUE(socket->IsDisconnected());
    EXPECT_FALSE(socket->IsConnecting());
    EXPECT_EQ(socket->GetTask(), nullptr);
    // 111 is ECONNREFUSED on Linux.
    EXPECT_EQ(socket->GetLastError(), 111);
    EXPECT_TRUE(capture->ContainsAtLevel("ClientID 0: error 111", LogLevelWarning.value));
    EXPECT_FALSE(socket->Poll(0));
    // A task that has ended stays listed until the manager's next update, so one runs before the
    // statistics are read.
    Application::Instance()->GetTaskManager()->Update();
    EXPECT_FALSE(Application::Instance()->GetTaskManager()->GetStatistics().find("SocketClient") != std::string::npos);
}

TEST(SocketClient, PeerThatNeverAnswersTimesOutAcrossPasses)
{
    ManualClock clock;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // A listener whose accept queue is full drops further connection requests unanswered.
    uint16_t port = 0;
    int listener = platform::ListenTcp({ platform::kLoopbackAddress, 0 }, 0, port);
    ASSERT_NE(listener, platform::kInvalidSocket);
    // With a backlog of 0, Linux still queues one connection. This one takes that place and is
    // never accepted, which leaves the client's own request unanswered.
    int first = platform::CreateTcpSocket();
    ASSERT_TRUE(platform::SetNonBlocking(first));
    ASSERT_TRUE(platform::ConnectSocket(first, { platform::kLoopbackAddress, port }, ScriptedPeer::kWaitMs));

    IntrusivePtr<SocketClient> socket = MakeCounted<SocketClient>("127.0.0.1", port);
    // The loop runs one pass fewer than fit in the time-out, so the client must still be
    // connecting after it. The single pass that follows brings the clock to the full time-out.
    const int64_t passes = SocketClient::ConnectTimeoutMs / SocketClient::kPollPeriodMs;
    for (int64_t pass = 1; pass < passes; ++pass) {
        clock.AdvanceMilliseconds(SocketClient::kPollPeriodMs);
        Application::Instance()->GetTaskManager()->Update();
    }
    EXPECT_TRUE(socket->IsConnecting());
    EXPECT_FALSE(capture->Contains("error"));
    clock.AdvanceMilliseconds(SocketClient::kPollPeriodMs);
    Application::Instance()->GetTaskManager()->Update();
    EXPECT_TRUE(socket->IsDisconnected());
    EXPECT_EQ(socket->GetTask(), nullptr);
    // 110 is ETIMEDOUT on Linux.
    EXPECT_TRUE(capture->ContainsAtLevel("ClientID 0: error 110", LogLevelWarning.value));
    platform::CloseSocket(first);
    platform::CloseSocket(listener);
}

TEST_F(Connection, FramesTravelBothWays)
{
    Connect();
    ASSERT_TRUE(ClientSend(Message(0x0101, SocketClientText(10))));
    ASSERT_TRUE(ClientSend(Message(0x0102, SocketClientText(3000))));
    // Has no body at all, and must arrive with a null body rather than an empty one.
    ASSERT_TRUE(ClientSend(Message(0x0103, {})));
    Pass();
    ASSERT_TRUE(peer.WaitForMessages(3));
    const auto& messages = peer.GetMessages();
    EXPECT_EQ(messages[0]->type, 0x0101);
    EXPECT_EQ(Body(messages[0]), SocketClientText(10));
    EXPECT_EQ(peer.GetFrames()[0].checksum != 0, true);
    EXPECT_EQ(messages[1]->type, 0x0102);
    EXPECT_EQ(Body(messages[1]), SocketClientText(3000));
    EXPECT_EQ(messages[2]->type, 0x0103);
    EXPECT_EQ(messages[2]->body, nullptr);
    // Queued between two passes, they left together in queue order.
    EXPECT_EQ(peer.GetReceivedBytes(), SocketClientConcat({ ScriptedPeer::Pack(Message(0x0101, SocketClientText(10))), ScriptedPeer::Pack(Message(0x0102, SocketClientText(3000))),
                                           ScriptedPeer::Pack(Message(0x0103, {})) }));
    EXPECT_FALSE(peer.HasBadData());

    ASSERT_TRUE(peer.Send(Message(0x0201, SocketClientText(500))));
    PassWhenReadable();
    IntrusivePtr<DataGram> received = ClientReceive();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->type, 0x0201);
    EXPECT_EQ(Body(received), SocketClientText(500));
    EXPECT_FALSE(socket->IsDisconnected());
}

TEST_F(Connection, SeveralFramesInOneReadAreAllQueued)
{
    Connect();
    // One write holds three whole frames, so a single pass has to cut them all. The middle one has
    // no body, which checks that the next frame is found right behind it.
    ASSERT_TRUE(peer.SendRaw(SocketClientConcat({ ScriptedPeer::Pack(Message(1, SocketClientText(5))), ScriptedPeer::Pack(Message(2, {})),
        ScriptedPeer::Pack(Message(3, SocketClientText(200))) })));
    PassWhenReadable();
    for (uint16_t type : { 1, 2, 3 }) {
        IntrusivePtr<DataGram> message = ClientReceive();
        ASSERT_TRUE(message) << type;
        EXPECT_EQ(message->type, type);
    }
    EXPECT_EQ(ClientReceive(), nullptr);
}

TEST_F(Connection, FrameSplitAcrossReadsIsCutWhenComplete)
{
    Connect();
    const Bytes frame = ScriptedPeer::Pack(Message(7, SocketClientText(300)));
    // Five bytes are less than the 8-byte header, so not even the frame's length is known after
    // this read.
    ASSERT_TRUE(peer.SendRaw(Bytes(frame.begin(), frame.begin() + 5)));
    PassWhenReadable();
    EXPECT_EQ(ClientReceive(), nullptr);
    ASSERT_TRUE(peer.SendRaw(Bytes(frame.begin() + 5, frame.end())));
    PassWhenReadable();
    IntrusivePtr<DataGram> message = ClientReceive();
    ASSERT_TRUE(message);
    EXPECT_EQ(Body(message), SocketClientText(300));

    // More than one read's worth: 4096 bytes a pass.
    const Bytes large = ScriptedPeer::Pack(Message(8, SocketClientNoise(10000, 3)), NetDatagram::kFlagChecksum);
    // Two reads bring at most 2 * 4096 = 8192 bytes, short of the 10000 in the body, so the frame
    // can only be complete on the third pass.
    ASSERT_TRUE(peer.SendRaw(large));
    PassWhenReadable();
    PassWhenReadable();
    EXPECT_EQ(ClientReceive(), nullptr);
    PassWhenReadable();
    message = ClientReceive();
    ASSERT_TRUE(message);
    EXPECT_EQ(Body(message), SocketClientNoise(10000, 3));
}

TEST_F(Connection, BrokenFrameClosesAtTheEndOfThePassKeepingEarlierFrames)
{
    struct Case {
        const char* name;
        Bytes broken;
    };
    Bytes payload = SocketClientText(8);
    Bytes wrongChecksum = { 18, 0x01, 8, 0, 0, 0, 0, 0 };
    // The payload follows in full, so the frame fails on its checksum and not for want of bytes.
    wrongChecksum.insert(wrongChecksum.end(), payload.begin(), payload.end());
    const Case cases[] = {
        { "bad marker", { 0x13, 0, 0, 0, 0, 0, 0, 0 } },
        { "wrong checksum", wrongChecksum },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer own;
        ConnectTo(own);
        // Lines logged for the previous case would otherwise satisfy the check below.
        capture->Clear();
        // Good and broken frame share one write, so the good one is cut in the same pass that
        // finds the fault.
        ASSERT_TRUE(own.SendRaw(SocketClientConcat({ ScriptedPeer::Pack(Message(4, SocketClientText(3))), c.broken })));
        PassWhenReadable();
        EXPECT_TRUE(capture->ContainsAtLevel("NetClientManager: incorrect data received from ip: 127.0.0.1: connection will terminate.",
            LogLevelError.value));
        EXPECT_TRUE(socket->IsDisconnected());
        IntrusivePtr<DataGram> first = ClientReceive();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->type, 4);
        socket->Close();
    }
}

TEST_F(Connection, EveryDisconnectLogsItsCauseInOneLine)
{
    // One way for the server to end the connection, with the cause the client must record and the
    // exact line and level it must log.
    struct Case {
        const char* name;
        std::function<void(ScriptedPeer&)> serverDoes;
        DisconnectCause cause;
        std::string line;
        int32_t level;
    };
    const Bytes frame = ScriptedPeer::Pack(Message(7, SocketClientNoise(300, 1)), NetDatagram::kFlagChecksum);
    const std::string frameSize = std::to_string(frame.size());
    // Sends the first count bytes and closes. All of them end between frames, 3 stop inside the
    // 8-byte header, and 108 stop 100 bytes into the payload.
    auto sendPart = [&frame](size_t count) {
        // The count is copied because the outer call has returned by the time this runs; the frame
        // is referenced, as it outlives the cases.
        return [&frame, count](ScriptedPeer& server) {
            ASSERT_TRUE(server.SendRaw(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(count))));
            server.Close();
        };
    };
    const Case cases[] = {
        { "close between frames", sendPart(frame.size()), DisconnectCause::ClosedByServer,
            "NetClient: disconnected by the server. ID: 0, IP: 127.0.0.1", LogLevelInfo.value },
        { "close mid-header", sendPart(3), DisconnectCause::ClosedMidHeader,
            "NetClient: disconnected by the server within a frame header (3 of 8 bytes). ID: 0, IP: 127.0.0.1",
            LogLevelWarning.value },
        { "close mid-frame", sendPart(108), DisconnectCause::ClosedMidFrame,
            "NetClient: disconnected by the server within a frame (108 of " + frameSize + " bytes). ID: 0, IP: 127.0.0.1",
            LogLevelWarning.value },
        { "reset", [](ScriptedPeer& server) { server.Reset(); }, DisconnectCause::Reset,
            "NetClient: disconnected by a reset (error 104: Connection reset by peer). ID: 0, IP: 127.0.0.1",
            LogLevelWarning.value },
        { "bad frame", [](ScriptedPeer& server) { ASSERT_TRUE(server.SendRaw({ 0x13, 0, 0, 0, 0, 0, 0, 0 })); },
            DisconnectCause::BadFrame, "NetClient: disconnected by a bad frame (a wrong frame marker). ID: 0, IP: 127.0.0.1",
            LogLevelWarning.value },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer own;
        ConnectTo(own);
        capture->Clear();
        c.serverDoes(own);
        // Data and the close behind it may take separate reads, so a few passes are allowed.
        for (int pass = 0; pass < 4 && !socket->IsDisconnected(); ++pass)
            PassWhenReadable();
        ASSERT_TRUE(socket->IsDisconnected());
        EXPECT_EQ(socket->GetClient()->GetDisconnectCause(), c.cause);
        // Later passes add nothing.
        Pass();
        Pass();
        // Adds 1 for an entry that contains the text and 0 for one that does not.
        int lines = 0;
        for (const LogCapture::Entry& entry : capture->GetEntries())
            lines += entry.text.find("NetClient: disconnected") != std::string::npos;
        EXPECT_EQ(lines, 1) << capture->AllText();
        EXPECT_TRUE(capture->ContainsAtLevel(c.line, c.level)) << capture->AllText();
        socket->Close();
    }
}

TEST_F(Connection, PeerThatClosesIsNoticedOnTheNextPass)
{
    Connect();
    peer.Close();
    PassWhenReadable();
    EXPECT_TRUE(socket->IsDisconnected());
    EXPECT_FALSE(ClientSend(Message(1, {})));
}

TEST_F(Connection, ReceiveTimeOutClosesAfterTheWaitSinceTheLastFrame)
{
    // Moves time on before connecting, so that the receive time taken at the connect is not 0.
    Pass();
    Connect();
    IntrusivePtr<NetClient> client = socket->GetClient();
    const int64_t connected = client->GetLastReceiveTime();
    ASSERT_NE(connected, 0);
    client->SetReceiveTimeout(120000);

    // A keep-alive frame restarts the wait.
    clock.AdvanceMilliseconds(100000);
    ASSERT_TRUE(peer.SendKeepAlive());
    PassWhenReadable();
    const int64_t keptAlive = client->GetLastReceiveTime();
    EXPECT_EQ(keptAlive, Application::Instance()->GetTimer()->GetTime());
    EXPECT_EQ(ClientReceive(), nullptr);

    // The timer stands at keptAlive, so this adds 120000 - 50 = 119950 ms and the next pass ends
    // exactly 120000 ms after the keep-alive. That is still within the limit; only the pass after
    // it, at 120050 ms, goes over.
    clock.AdvanceMilliseconds(keptAlive + 120000 - SocketClient::kPollPeriodMs - Application::Instance()->GetTimer()->GetTime());
    Pass();
    // Counted from the connect the wait is already over, so staying connected proves that the
    // keep-alive restarted it.
    ASSERT_GT(Application::Instance()->GetTimer()->GetTime(), connected + 120000);
    EXPECT_FALSE(socket->IsDisconnected());
    EXPECT_FALSE(capture->Contains("disconnected by timeout"));

    Pass();
    EXPECT_TRUE(socket->IsDisconnected());
    EXPECT_TRUE(capture->ContainsAtLevel("NetClient: disconnected by timeout. ID: 0, IP: 127.0.0.1", LogLevelWarning.value));
    EXPECT_EQ(client->GetDisconnectCause(), DisconnectCause::TimedOut);
    Pass();
    // First and last occurrence are the same only if the text does not occur twice.
    EXPECT_EQ(capture->AllText().find("NetClient: disconnected"), capture->AllText().rfind("NetClient: disconnected"))
        << "one line";
}

TEST_F(Connection, ReadingWaitsWhileTheReceivedFramesAreAtTheirLimitAndNothingIsLost)
{
    constexpr int32_t kFrames = static_cast<int32_t>(NetClient::kMaxReceivedFrames) * 2;
    // Longer than the receive time-out.
    constexpr int32_t kPasses = 30;
    Connect();
    IntrusivePtr<NetClient> client = socket->GetClient();
    // Thirty passes of 50 ms make 1500 ms, so a wait that went on counting while reading is held
    // back would close the connection.
    client->SetReceiveTimeout(1000);
    Bytes all;
    for (int32_t index = 0; index < kFrames; ++index) {
        // The index serves as message type, which lets the end of the test check the order.
        const Bytes frame = ScriptedPeer::Pack(Message(static_cast<uint16_t>(index), SocketClientText(20)));
        all.insert(all.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(peer.SendRaw(all));
    PassWhenReadable();
    for (int32_t pass = 0; pass < kPasses; ++pass)
        Pass();
    // One read of 4096 bytes may take the queue past its limit; then the socket waits unread, past the time-out too.
    EXPECT_TRUE(client->IsReceiveFull());
    const size_t held = client->GetReceivedCount();
    // A read starts only below the limit and adds at most 4096 / 8 = 512 frames, since no frame is
    // shorter than its header.
    EXPECT_LT(held, NetClient::kMaxReceivedFrames + SocketClient::kReadSize / NetDatagram::kHeaderSize);
    EXPECT_LT(held, static_cast<size_t>(kFrames));
    // Each payload is a 2-byte type and 20 bytes of body; headers are not counted. Ten held frames
    // would make 220 bytes.
    EXPECT_EQ(client->GetReceivedBytes(), static_cast<int64_t>(held) * (2 + 20));
    EXPECT_FALSE(socket->IsDisconnected());

    std::vector<int32_t> types;
    for (int32_t pass = 0; pass < kPasses; ++pass) {
        // Emptying the queue brings it below its limit, which lets the following pass read again.
        while (IntrusivePtr<DataGram> message = ClientReceive())
            types.push_back(message->type);
        // Checked before waiting: with all frames in, nothing more would arrive and the wait for a
        // readable socket would fail.
        if (types.size() >= static_cast<size_t>(kFrames))
            break;
        PassWhenReadable();
    }
    ASSERT_EQ(types.size(), static_cast<size_t>(kFrames));
    for (int32_t index = 0; index < kFrames; ++index)
        EXPECT_EQ(types[static_cast<size_t>(index)], index);
    EXPECT_EQ(client->GetReceivedBytes(), 0);
}

TEST_F(Connection, CloseSendsWhatIsQueuedThenShutsDown)
{
    Connect();
    ASSERT_TRUE(ClientSend(Message(21, SocketClientText(100))));
    ASSERT_TRUE(ClientSend(Message(22, {})));
    // No pass has run since the sends, so Close itself has to put both frames on the wire.
    socket->Close();
    EXPECT_TRUE(socket->IsDisconnected());
    EXPECT_EQ(socket->GetClient(), nullptr);
    EXPECT_EQ(socket->GetTask(), nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("* Socket closed manually.", LogLevelInfo.value));
    ASSERT_TRUE(peer.WaitForClientClose());
    ASSERT_EQ(peer.GetMessages().size(), 2u);
    EXPECT_EQ(peer.GetMessages()[0]->type, 21);
    EXPECT_EQ(peer.GetMessages()[1]->type, 22);
    // A second Close finds neither client nor task and must cope with that.
    socket->Close();
    // The next pass drops the killed task.
    Pass();
    EXPECT_FALSE(Application::Instance()->GetTaskManager()->GetStatistics().find("SocketClient") != std::string::npos);
}

// Connection whose peer asks for a small receive buffer, so that a peer that stops reading soon
// blocks the sender.
class StalledPeer : public Connection {
protected:
    StalledPeer()
        : Connection(4096)
    {
    }
};

TEST_F(StalledPeer, SendThatWouldBlockKeepsItsTailForTheNextPass)
{
    Connect();
    // The sending side is kept small as well, or the kernel could take in much of the data without
    // blocking.
    platform::SetSendBufferSize(socket->GetClient()->GetSocket(), 4096);
    peer.SetStalled(true);
    constexpr int kFrames = 12;
    // Twelve bodies of 19000 bytes are 228000 bytes, far more than both small buffers hold, so the
    // pass below must stop partway.
    for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(ClientSend(Message(static_cast<uint16_t>(100 + i), SocketClientNoise(19000, i)), NetDatagram::kFlagChecksum));
    Pass();
    EXPECT_TRUE(socket->GetClient()->HasOutgoing());
    EXPECT_FALSE(socket->IsDisconnected());

    peer.SetStalled(false);
    for (int pass = 0; pass < 2000 && peer.GetMessages().size() < kFrames; ++pass) {
        peer.Pump();
        platform::SocketReadiness ready;
        // Gives the kernel up to 100 ms to make room. The result is not looked at: the pass runs
        // either way, and the loop's count bounds the test.
        platform::PollSocket(socket->GetClient()->GetSocket(), false, true, 100, ready);
        Pass();
    }
    ASSERT_EQ(peer.GetMessages().size(), size_t(kFrames));
    // Seeds differ by frame, so a tail that was lost, repeated or sent out of order after a
    // partial write shows up in type or body.
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(peer.GetMessages()[i]->type, 100 + i);
        EXPECT_EQ(Body(peer.GetMessages()[i]), SocketClientNoise(19000, i)) << i;
    }
    EXPECT_FALSE(peer.HasBadData());
    EXPECT_FALSE(socket->GetClient()->HasOutgoing());
}

}
