#pragma once

#include "core/net/DataGram.h"
#include "core/net/NetDatagram.h"

#include <cstdint>
#include <vector>

// A server for tests on 127.0.0.1 (a free port): it speaks the framing, sends what the test gives
// it and records what the client sends. It runs on the test's thread, so the test drives it between
// the client's passes; every wait is bounded by a time-out on the real clock. Connected to a server
// instead (Connect), it speaks for the client in the same way.
//
//     ScriptedPeer peer;
//     SocketClient socket("127.0.0.1", peer.GetPort());
//     socket.Poll(ScriptedPeer::kWaitMs);                // the kernel completes the connection
//     peer.Accept();
//     ... the client queues a message, the task manager runs a pass ...
//     peer.WaitForMessages(1);                           // then look at peer.GetMessages()
//     peer.Send(reply);                                  // the client's next pass reads it
class ScriptedPeer {
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr int64_t kWaitMs = 5000;

    // A small receive buffer (bytes; 0 keeps the system's) lets a stalled peer make the client's sends block.
    explicit ScriptedPeer(int32_t receiveBufferSize = 0);
    ~ScriptedPeer();

    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    uint16_t GetPort() const { return m_port; }
    bool IsListening() const;

    // Takes the client's connection (the client connects first); after Close, the next one.
    bool Accept(int64_t timeoutMs = kWaitMs);
    // Connects to a server on 127.0.0.1 at the port, as the client does; then the server is the other side.
    bool Connect(uint16_t port, int64_t timeoutMs = kWaitMs);
    bool IsConnected() const;

    // The frame's bytes as the client's own framing would send them.
    static Bytes Pack(const IntrusivePtr<DataGram>& message, uint8_t options = NetDatagram::kDefaultOptions);
    bool Send(const IntrusivePtr<DataGram>& message, uint8_t options = NetDatagram::kDefaultOptions);
    bool SendKeepAlive();
    // Any bytes: parts of frames, broken frames.
    bool SendRaw(const Bytes& bytes);
    // Closes the connection; the listener stays.
    void Close();
    // Drops the connection with a reset instead, as a server that fails does.
    void Reset();

    // A stalled peer reads nothing.
    void SetStalled(bool stalled) { m_stalled = stalled; }

    // Reads what has arrived and cuts it into frames; the waits pump until their condition holds.
    void Pump();
    bool WaitForMessages(size_t count, int64_t timeoutMs = kWaitMs);
    bool WaitForClientClose(int64_t timeoutMs = kWaitMs);

    // Messages in arrival order; keep-alive frames are not among them.
    const std::vector<IntrusivePtr<DataGram>>& GetMessages() const { return m_messages; }
    const NetDatagramQueue& GetFrames() const { return m_frames; }
    // Every byte the client sent, in order.
    const Bytes& GetReceivedBytes() const { return m_receivedBytes; }
    bool HasBadData() const { return m_badData; }
    // Forgets what has arrived so far, for long runs.
    void ClearReceived()
    {
        m_messages.clear();
        m_frames.clear();
        m_receivedBytes.clear();
    }
    bool HasClientClosed() const { return m_clientClosed; }

private:
    void Begin(int connection);
    template<class Condition>
    bool PumpUntil(Condition done, int64_t timeoutMs);

    int m_listener { -1 };
    int m_connection { -1 };
    uint16_t m_port { 0 };
    bool m_stalled { false };
    bool m_badData { false };
    bool m_clientClosed { false };
    Bytes m_receivedBytes;
    IntrusivePtr<MemoryFile> m_buffer;
    NetDatagramQueue m_frames;
    std::vector<IntrusivePtr<DataGram>> m_messages;
};
