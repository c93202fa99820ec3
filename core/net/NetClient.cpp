/*
 * Keeps the two directions of a connection in queues between the socket and the program. Bytes
 * given to OnData collect in m_receiveBuffer until they make whole frames, which move to
 * m_received for PopReceived or TakeReceived; Send packs datagrams into m_outgoing, which
 * PopOutgoing drains. Each direction has its own lock. Disconnect, OnPeerClosed, OnSocketError and
 * a broken frame all end the connection through EndFor, and Update has to be called regularly for
 * the time-out and for closing once the queue has drained.
 */
#include "core/net/NetClient.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "platform/SystemInfo.h"

#include <algorithm>

namespace {

std::string ErrorText(int32_t error)
{
    return "error " + std::to_string(error) + ": " + platform::DescribeSystemError(error);
}

// The size of the frame that begins the buffer: its header alone until the header is whole.
int64_t FrameSizeAtFront(MemoryFile& buffer)
{
    if (buffer.GetSize() < NetDatagram::kHeaderSize)
        return NetDatagram::kHeaderSize;
    // Bytes 2 to 5 hold the payload length, lowest first: 05 01 00 00 is 5 + 256 = 261. The cast
    // of the top byte makes the whole expression unsigned, so a length with its highest bit set
    // does not turn negative.
    const uint8_t* length = buffer.GetData() + 2;
    return NetDatagram::kHeaderSize
        + int64_t { length[0] | (length[1] << 8) | (length[2] << 16) | (static_cast<uint32_t>(length[3]) << 24) };
}

std::string CauseText(DisconnectCause cause, int32_t error)
{
    switch (cause) {
    case DisconnectCause::ClosedByServer:
        return "by the server";
    case DisconnectCause::ClosedMidHeader:
        return "by the server within a frame header";
    case DisconnectCause::ClosedMidFrame:
        return "by the server within a frame";
    case DisconnectCause::Reset:
        return "by a reset (" + ErrorText(error) + ")";
    case DisconnectCause::TimedOut:
        return "by timeout";
    case DisconnectCause::NetworkTimedOut:
        return "by a network time-out (" + ErrorText(error) + ")";
    case DisconnectCause::Unreachable:
        return "by an unreachable network (" + ErrorText(error) + ")";
    case DisconnectCause::BadFrame:
        return "by a bad frame";
    case DisconnectCause::SocketError:
        return "by a socket error (" + ErrorText(error) + ")";
    }
    return "";
}

}

NetClient::NetClient(int socket, const platform::SocketAddress& peer, int64_t id)
    : m_socket(socket)
    , m_peer(peer)
    , m_id(id)
    , m_lastReceiveTime(CoreNow())
    , m_receiveBuffer(MakeCounted<MemoryFile>(kReceiveBufferReserve))
{
}

NetClient::~NetClient()
{
    CloseSocket();
}

void NetClient::CloseSocket()
{
    // A second call does nothing, so the destructor may follow an explicit close without closing a
    // number the system has since given to another socket.
    if (m_socket == platform::kInvalidSocket)
        return;
    platform::ShutdownSocket(m_socket);
    platform::CloseSocket(m_socket);
    m_socket = platform::kInvalidSocket;
}

bool NetClient::Send(const IntrusivePtr<NetDatagram>& datagram, uint8_t options)
{
    if (m_state != kStateOpen)
        return false;
    // Packed before the lock is taken, so compression does not hold up PopOutgoing.
    IntrusivePtr<MemoryFile> raw = GetRawDataFromDatagram(datagram, options);
    if (!raw || raw->GetSize() == 0)
        return false;
    std::lock_guard lock(m_outgoingLock);
    m_outgoing.push_back(raw);
    return true;
}

std::optional<NetDatagram> NetClient::PopReceived()
{
    std::lock_guard lock(m_receiveLock);
    return m_received.PopDatagram();
}

void NetClient::TakeReceived(ReceivedFrames& frames)
{
    std::lock_guard lock(m_receiveLock);
    frames.TakeAll(m_received);
}

bool NetClient::OnData(const uint8_t* bytes, int32_t count)
{
    std::lock_guard lock(m_receiveLock);
    if (!m_receiveBuffer)
        m_receiveBuffer = MakeCounted<MemoryFile>(kReceiveBufferReserve);
    // The buffer may begin with part of a frame from the last call, which these bytes continue.
    m_receiveBuffer->Seek(0, BaseFile::kSeekEnd);
    m_receiveBuffer->Write(bytes, count);
    const char* failedCheck = nullptr;
    // Counts whole frames, keep-alives included; bytes of an unfinished frame do not put off the
    // time-out.
    if (GetDatagramFromRawData(m_receiveBuffer, m_received, failedCheck) > 0)
        m_lastReceiveTime = CoreNow();
    if (!failedCheck)
        return true;
    LogLine(LogLevelError) << "NetClientManager: incorrect data received from ip: " << GetIPText() << ": connection will terminate.";
    std::string cause = CauseText(DisconnectCause::BadFrame, 0);
    cause.append(" (").append(failedCheck).append(")");
    // m_receiveLock is still held here and std::mutex is not recursive, so EndFor must not call
    // anything that takes it, such as HasReceived.
    EndFor(DisconnectCause::BadFrame, cause);
    return false;
}

void NetClient::Disconnect(DisconnectCause cause, int32_t error)
{
    EndFor(cause, CauseText(cause, error));
}

void NetClient::OnPeerClosed()
{
    // Copied out under the lock, which is released before the ending is logged.
    int32_t held = 0;
    int64_t whole = 0;
    {
        std::lock_guard lock(m_receiveLock);
        if (m_receiveBuffer && m_receiveBuffer->GetSize() > 0) {
            held = m_receiveBuffer->GetSize();
            whole = FrameSizeAtFront(*m_receiveBuffer);
        }
    }
    if (held == 0) {
        Disconnect(DisconnectCause::ClosedByServer);
        return;
    }
    const DisconnectCause cause = held < NetDatagram::kHeaderSize ? DisconnectCause::ClosedMidHeader : DisconnectCause::ClosedMidFrame;
    EndFor(cause, CauseText(cause, 0) + " (" + std::to_string(held) + " of " + std::to_string(whole) + " bytes)");
}

void NetClient::OnSocketError(int32_t error)
{
    switch (platform::ClassifySocketError(error)) {
    case platform::SocketFailure::Reset:
        Disconnect(DisconnectCause::Reset, error);
        return;
    case platform::SocketFailure::Closed:
        Disconnect(DisconnectCause::ClosedByServer);
        return;
    case platform::SocketFailure::TimedOut:
        Disconnect(DisconnectCause::NetworkTimedOut, error);
        return;
    case platform::SocketFailure::Unreachable:
        Disconnect(DisconnectCause::Unreachable, error);
        return;
    case platform::SocketFailure::Other:
        Disconnect(DisconnectCause::SocketError, error);
        return;
    }
}

void NetClient::EndFor(DisconnectCause cause, const std::string& text)
{
    // Only a bad frame on an open connection leaves it closing, so that queued frames can go out;
    // a second one, or another cause, closes it at once. The state is set before the early return
    // because it changes even when the first cause stays.
    m_state = cause == DisconnectCause::BadFrame && m_state == kStateOpen ? kStateClosing : kStateClosed;
    if (m_disconnectCause)
        return;
    m_disconnectCause = cause;
    m_disconnectText = text;
    // The server's close is part of the protocol: the authorization server closes after its reply.
    const LogLevel level = cause == DisconnectCause::ClosedByServer ? LogLevelInfo : LogLevelWarning;
    LogLine(level) << "NetClient: disconnected " << text << ". ID: " << m_id << ", IP: " << GetIPText();
}

IntrusivePtr<MemoryFile> NetClient::PopOutgoing()
{
    std::lock_guard lock(m_outgoingLock);
    if (m_outgoing.empty())
        return nullptr;
    if (m_outgoing.size() == 1) {
        IntrusivePtr<MemoryFile> only = m_outgoing.front();
        m_outgoing.clear();
        return only;
    }
    int64_t total = 16;
    for (const IntrusivePtr<MemoryFile>& frame : m_outgoing)
        total += frame->GetSize();
    IntrusivePtr<MemoryFile> all = MakeCounted<MemoryFile>(static_cast<int32_t>(total));
    for (const IntrusivePtr<MemoryFile>& frame : m_outgoing)
        frame->WriteTo(*all);
    all->Seek(0, BaseFile::kSeekBegin);
    m_outgoing.clear();
    return all;
}

void NetClient::ReturnUnsent(const IntrusivePtr<MemoryFile>& tail)
{
    if (!tail || tail->GetSize() == 0)
        return;
    std::lock_guard lock(m_outgoingLock);
    // To the front, because the tail may begin in the middle of a frame; behind a newer frame it
    // would break the peer's framing.
    m_outgoing.push_front(tail);
}

void NetClient::Update()
{
    // A block taken by PopOutgoing no longer counts as queued, so its unsent rest must be back
    // through ReturnUnsent before this runs, or the connection closes without it.
    if (m_state == kStateClosing && !HasOutgoing())
        m_state = kStateClosed;
    if (m_state != kStateOpen)
        return;
    if (m_receiveTimeout == 0 || m_lastReceiveTime == 0)
        return;
    // Frames the client has not taken yet say that the server is there; the socket waits unread meanwhile.
    if (IsReceiveFull())
        m_lastReceiveTime = CoreNow();
    // With a last frame at 1000 and a time-out of 500, 1500 still passes and 1501 disconnects.
    if (CoreNow() > m_lastReceiveTime + m_receiveTimeout)
        Disconnect(DisconnectCause::TimedOut);
}

bool NetClient::HasReceived()
{
    std::lock_guard lock(m_receiveLock);
    return !m_received.Empty();
}

bool NetClient::IsReceiveFull()
{
    std::lock_guard lock(m_receiveLock);
    // OnData does not check these limits, so one read may carry the queue past them; whoever reads
    // the socket has to ask here first.
    return m_received.Size() >= kMaxReceivedFrames || m_received.GetBytes() >= kMaxReceivedBytes;
}

size_t NetClient::GetReceivedCount()
{
    std::lock_guard lock(m_receiveLock);
    return m_received.Size();
}

int64_t NetClient::GetReceivedBytes()
{
    std::lock_guard lock(m_receiveLock);
    return m_received.GetBytes();
}

bool NetClient::HasOutgoing()
{
    std::lock_guard lock(m_outgoingLock);
    return !m_outgoing.empty();
}

std::string NetClient::GetIPText() const
{
    return platform::ToDottedDecimal(m_peer.ip);
}
