/*
 * Plays one side of a socket conversation on the calling thread. A connection comes from Accept or
 * Connect, and both hand it to Begin, which resets the receive state. Sending packs a message into
 * a frame and pushes its bytes out against a deadline. Receiving goes through Pump, which buffers
 * the bytes, cuts frames from them and decodes those into messages; both waits repeat it until
 * their condition holds. The recorded bytes, frames and messages carry over from one connection to
 * the next.
 */
#include "support/ScriptedPeer.h"

#include "platform/TcpSocket.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, so a passed deadline never becomes a negative time-out; fractions are dropped, so
// 0.9 ms left counts as 0.
int64_t MillisecondsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? left : 0;
}

}

ScriptedPeer::ScriptedPeer(int32_t receiveBufferSize)
    : m_buffer(MakeCounted<MemoryFile>())
{
    platform::SocketAddress loopback { platform::kLoopbackAddress, 0 };
    m_listener = platform::ListenTcp(loopback, 8, m_port);
    // Set on the listener because accepted TCP sockets inherit its buffer size.
    if (m_listener != platform::kInvalidSocket && receiveBufferSize > 0)
        platform::SetReceiveBufferSize(m_listener, receiveBufferSize);
}

ScriptedPeer::~ScriptedPeer()
{
    Close();
    platform::CloseSocket(m_listener);
}

bool ScriptedPeer::IsListening() const
{
    return m_listener != platform::kInvalidSocket;
}

bool ScriptedPeer::IsConnected() const
{
    return m_connection != platform::kInvalidSocket;
}

bool ScriptedPeer::Accept(int64_t timeoutMs)
{
    // A connection the client has closed still counts as connected here, so Close or Reset must
    // come before the next Accept.
    if (!IsListening() || IsConnected())
        return false;
    platform::SocketReadiness ready;
    if (!platform::PollSocket(m_listener, true, false, timeoutMs, ready) || !ready.readable)
        return false;
    const int connection = platform::AcceptConnection(m_listener);
    if (connection == platform::kInvalidSocket)
        return false;
    platform::SetNonBlocking(connection);
    Begin(connection);
    return true;
}

bool ScriptedPeer::Connect(uint16_t port, int64_t timeoutMs)
{
    if (IsConnected())
        return false;
    const int socket = platform::CreateTcpSocket();
    if (socket == platform::kInvalidSocket)
        return false;
    if (!platform::SetNonBlocking(socket)
        || !platform::ConnectSocket(socket, { platform::kLoopbackAddress, port }, timeoutMs)) {
        platform::CloseSocket(socket);
        return false;
    }
    Begin(socket);
    return true;
}

void ScriptedPeer::Begin(int connection)
{
    // A later connection starts clean: the authorization protocol uses one per request.
    m_connection = connection;
    m_clientClosed = false;
    // A fresh buffer keeps half a frame of the old connection from being joined to the new one's
    // bytes.
    m_buffer = MakeCounted<MemoryFile>();
}

ScriptedPeer::Bytes ScriptedPeer::Pack(const IntrusivePtr<DataGram>& message, uint8_t options)
{
    IntrusivePtr<NetDatagram> frame = MakeCounted<NetDatagram>();
    frame->payload = DataGramToStream(message);
    IntrusivePtr<MemoryFile> raw = GetRawDataFromDatagram(frame, options);
    if (!raw)
        return {};
    return Bytes(raw->GetData(), raw->GetData() + raw->GetSize());
}

bool ScriptedPeer::Send(const IntrusivePtr<DataGram>& message, uint8_t options)
{
    Bytes frame = Pack(message, options);
    // SendRaw succeeds on an empty buffer while connected, so a frame that could not be packed is
    // caught here.
    return !frame.empty() && SendRaw(frame);
}

bool ScriptedPeer::SendKeepAlive()
{
    IntrusivePtr<MemoryFile> raw = GetRawDataFromDatagram(MakeCounted<NetDatagram>(), NetDatagram::kFlagKeepAlive);
    return SendRaw(Bytes(raw->GetData(), raw->GetData() + raw->GetSize()));
}

bool ScriptedPeer::SendRaw(const Bytes& bytes)
{
    if (!IsConnected())
        return false;
    // One deadline covers the whole buffer, not each piece. If 6000 of 10000 bytes are taken, the
    // next call offers the remaining 4000.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    size_t sent = 0;
    while (sent < bytes.size()) {
        int64_t taken = platform::SendToSocket(m_connection, bytes.data() + sent, static_cast<int64_t>(bytes.size() - sent));
        if (taken > 0) {
            sent += static_cast<size_t>(taken);
            continue;
        }
        // Only a full send buffer is waited out; on failure, part of the bytes may already have
        // gone.
        if (!platform::IsWouldBlockError(platform::GetLastSocketError()))
            return false;
        platform::SocketReadiness ready;
        if (!platform::PollSocket(m_connection, false, true, MillisecondsLeft(deadline), ready) || !ready.writable)
            return false;
    }
    return true;
}

void ScriptedPeer::Close()
{
    if (!IsConnected())
        return;
    platform::ShutdownSocket(m_connection);
    platform::CloseSocket(m_connection);
    m_connection = platform::kInvalidSocket;
}

void ScriptedPeer::Reset()
{
    if (!IsConnected())
        return;
    platform::ResetSocket(m_connection);
    m_connection = platform::kInvalidSocket;
}

void ScriptedPeer::Pump()
{
    if (!IsConnected() || m_stalled || m_clientClosed)
        return;
    uint8_t chunk[16384];
    for (;;) {
        int64_t got = platform::ReceiveFromSocket(m_connection, chunk, sizeof chunk);
        if (got > 0) {
            m_receivedBytes.insert(m_receivedBytes.end(), chunk, chunk + got);
            // New bytes must follow any incomplete frame still in the buffer.
            m_buffer->Seek(0, BaseFile::kSeekEnd);
            m_buffer->Write(chunk, static_cast<int32_t>(got));
            continue;
        }
        // 0 is the orderly end of the stream, and an error such as a reset counts as closed too.
        // Bytes read before it are still cut into frames below.
        if (got == 0 || !platform::IsWouldBlockError(platform::GetLastSocketError()))
            m_clientClosed = true;
        break;
    }
    const size_t before = m_frames.size();
    bool badData = false;
    GetDatagramFromRawData(m_buffer, m_frames, badData);
    m_badData = m_badData || badData;
    // Decodes only the frames this pass added: with 3 held and 2 new, indexes 3 and 4. A frame
    // that gives no message stays in m_frames alone.
    for (size_t i = before; i < m_frames.size(); ++i) {
        if (IntrusivePtr<DataGram> message = DataGramFromStream(m_frames[i].payload))
            m_messages.push_back(message);
    }
}

template<class Condition>
bool ScriptedPeer::PumpUntil(Condition done, int64_t timeoutMs)
{
    // A stalled Pump reads nothing, so unread data would keep the poll returning at once and the
    // loop would spin until the deadline.
    if (m_stalled)
        return done();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Pump();
        if (done())
            return true;
        int64_t left = MillisecondsLeft(deadline);
        // Checked after the pump and the condition, so even a time-out of 0 gets one read.
        if (left == 0 || !IsConnected() || m_clientClosed)
            return false;
        platform::SocketReadiness ready;
        platform::PollSocket(m_connection, true, false, left, ready);
    }
}

bool ScriptedPeer::WaitForMessages(size_t count, int64_t timeoutMs)
{
    return PumpUntil([&] { return m_messages.size() >= count; }, timeoutMs);
}

bool ScriptedPeer::WaitForClientClose(int64_t timeoutMs)
{
    return PumpUntil([&] { return m_clientClosed; }, timeoutMs);
}
