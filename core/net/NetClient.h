#pragma once

#include "core/net/NetDatagram.h"
#include "core/net/ReceivedFrames.h"
#include "core/object/IntrusivePtr.h"
#include "platform/TcpSocket.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

// Why a connection ended, as far as the socket and the framing can tell.
enum class DisconnectCause {
    ClosedByServer,
    // The server closed with part of a frame sent: in its header, or in its payload.
    ClosedMidHeader,
    ClosedMidFrame,
    Reset,
    // No complete frame within the receive time-out.
    TimedOut,
    // The system gave up on the connection.
    NetworkTimedOut,
    Unreachable,
    BadFrame,
    SocketError,
};

// One connection's queues: the bytes received but not yet cut into frames, the frames received,
// and the packed frames waiting to leave.
class NetClient : public Object {
public:
    enum EState : int32_t {
        kStateOpen = 0,
        kStateClosed = 2,
        kStateClosing = 3,
    };

    static constexpr int32_t kReceiveBufferReserve = 8192;
    // The received frames wait for the client, which takes one a frame or all at once. At either limit the socket
    // is not read until it has taken some: a server that sends faster is held back by the connection, and nothing
    // is lost.
    static constexpr size_t kMaxReceivedFrames = 256;
    static constexpr int64_t kMaxReceivedBytes = 1 << 20;

    NetClient(int socket, const platform::SocketAddress& peer, int64_t id);
    ~NetClient() override;

    // Packs and queues the datagram; false unless the connection is open.
    bool Send(const IntrusivePtr<NetDatagram>& datagram, uint8_t options);
    std::optional<NetDatagram> PopReceived();
    // Moves every received frame, in order, to the end of frames: a reader that takes them all pays for the lock once.
    void TakeReceived(ReceivedFrames& frames);
    // False exactly when the bytes held a broken frame; the connection then closes.
    bool OnData(const uint8_t* bytes, int32_t count);
    // Everything queued, as one block.
    IntrusivePtr<MemoryFile> PopOutgoing();
    // Puts back what the socket did not take, to leave first on the next pass.
    void ReturnUnsent(const IntrusivePtr<MemoryFile>& tail);
    void Update();

    // Ends the connection for the cause; the first cause is kept and logged in one line. After a bad
    // frame what is queued may still leave.
    void Disconnect(DisconnectCause cause, int32_t error = 0);
    // The socket read the server's close: between frames or within one.
    void OnPeerClosed();
    void OnSocketError(int32_t error);
    std::optional<DisconnectCause> GetDisconnectCause() const { return m_disconnectCause; }
    // The first cause in words, as its log line gives it ("by a reset (error 104: ...)"); empty while open.
    const std::string& GetDisconnectText() const { return m_disconnectText; }

    bool HasReceived();
    bool IsReceiveFull();
    size_t GetReceivedCount();
    // The payload bytes of the received frames.
    int64_t GetReceivedBytes();
    bool HasOutgoing();
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    std::string GetIPText() const;
    int64_t GetId() const { return m_id; }
    int GetSocket() const { return m_socket; }
    const platform::SocketAddress& GetPeerAddress() const { return m_peer; }

    // Milliseconds of the system clock without a complete frame before the connection closes; 0 is none.
    int64_t GetReceiveTimeout() const { return m_receiveTimeout; }
    void SetReceiveTimeout(int64_t milliseconds) { m_receiveTimeout = milliseconds; }
    int64_t GetLastReceiveTime() const { return m_lastReceiveTime; }

    void CloseSocket();

private:
    void EndFor(DisconnectCause cause, const std::string& text);

    int m_socket { platform::kInvalidSocket };
    platform::SocketAddress m_peer;
    int32_t m_state { kStateOpen };
    int64_t m_id { 0 };
    int64_t m_lastReceiveTime { 0 };
    int64_t m_receiveTimeout { 0 };
    std::optional<DisconnectCause> m_disconnectCause;
    std::string m_disconnectText;
    IntrusivePtr<MemoryFile> m_receiveBuffer;
    ReceivedFrames m_received;
    std::deque<IntrusivePtr<MemoryFile>> m_outgoing;
    std::mutex m_receiveLock;
    std::mutex m_outgoingLock;
};
