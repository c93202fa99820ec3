/*
 * Drives one outgoing TCP connection in steps, each made by a call to Poll, normally from the
 * periodic ClientTask. While m_lookup exists the object is connecting: ContinueConnect resolves
 * the host, starts a non-blocking connect, then hands the socket to a new NetClient or gives up.
 * From then on Poll lets the NetClient do its upkeep and moves bytes through Receive and Send. A
 * failed connect, Close and the destructor all detach the task, which holds only a plain pointer
 * back to its owner.
 */
#include "core/net/SocketClient.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"

SocketClient::ClientTask::ClientTask(SocketClient* owner, uint16_t port)
    : Task("SocketClient. Port: " + std::to_string(port))
    , m_owner(owner)
{
}

SocketClient::ClientTask::~ClientTask()
{
    m_owner = nullptr;
}

// The zero timeout keeps a task pass from waiting on the socket. Once RemoveTask has cleared
// m_owner, a pass that still reaches this task does nothing.
void SocketClient::ClientTask::Execute()
{
    if (m_owner)
        m_owner->Poll(0);
}

SocketClient::SocketClient(const std::string& host, uint16_t port)
    : m_host(host)
    , m_port(port)
    , m_connectStart(Application::Instance()->GetTimer()->GetTime())
    , m_lookup(std::make_unique<platform::HostLookup>(host, port))
{
    m_task = MakeCounted<ClientTask>(this, port);
    Application::Instance()->GetTaskManager()->AddTask(m_task, kPollPeriodMs);
}

// One call can go through several stages: a lookup that finishes here starts the connect and polls
// it at once. The lookup and the connect poll are each given timeoutMs.
void SocketClient::ContinueConnect(int64_t timeoutMs)
{
    platform::HostLookup::State lookup = m_lookup->Poll(timeoutMs);
    if (lookup == platform::HostLookup::State::Failed) {
        FailConnect(m_lookup->GetError());
        return;
    }
    // An invalid socket means that no connect has been started, so later passes, which still find
    // the lookup done, do not open a second one.
    if (lookup == platform::HostLookup::State::Done && m_connectingSocket == platform::kInvalidSocket) {
        m_connectingSocket = platform::CreateTcpSocket();
        if (m_connectingSocket == platform::kInvalidSocket || !platform::SetNonBlocking(m_connectingSocket)
            || platform::StartConnect(m_connectingSocket, m_lookup->GetAddress()) == platform::ConnectProgress::Failed) {
            FailConnect(platform::GetLastSocketError());
            return;
        }
    }
    if (m_connectingSocket != platform::kInvalidSocket) {
        platform::ConnectProgress progress = platform::PollConnect(m_connectingSocket, timeoutMs);
        if (progress == platform::ConnectProgress::Done) {
            CompleteConnect();
            return;
        }
        if (progress == platform::ConnectProgress::Failed) {
            FailConnect(platform::GetLastSocketError());
            return;
        }
    }
    // The clock started in the constructor, so lookup and connect share one limit: with 10000 ms,
    // a lookup of 9000 ms leaves the connect 1000 ms.
    if (Application::Instance()->GetTimer()->GetTime() - m_connectStart >= ConnectTimeoutMs)
        FailConnect(platform::TimedOutError());
}

// The address must be read before m_lookup goes. Clearing m_connectingSocket keeps a later
// AbandonConnect from closing the socket that the NetClient now uses, and dropping m_lookup is
// what ends IsConnecting.
void SocketClient::CompleteConnect()
{
    m_client = MakeCounted<NetClient>(m_connectingSocket, m_lookup->GetAddress(), 0);
    m_connectingSocket = platform::kInvalidSocket;
    m_lookup.reset();
    m_buffer = std::make_unique_for_overwrite<uint8_t[]>(kReadSize);
    LogLine(LogLevelInfo) << "* Connection established: " << OutsideText(m_host) << ":" << static_cast<int32_t>(m_port);
}

void SocketClient::FailConnect(int32_t error)
{
    m_lastError = error;
    LogLine(LogLevelWarning) << "ClientID 0: error " << m_lastError;
    AbandonConnect();
}

// Close and the destructor call this too, even after a finished connect; m_connectingSocket is
// then kInvalidSocket and the live socket is reached through m_client alone.
void SocketClient::AbandonConnect()
{
    platform::CloseSocket(m_connectingSocket);
    m_connectingSocket = platform::kInvalidSocket;
    m_lookup.reset();
    RemoveTask();
}

SocketClient::~SocketClient()
{
    AbandonConnect();
    m_buffer.reset();
    if (m_client)
        m_client->SetState(NetClient::kStateClosed);
    RemoveTask();
    m_client.Reset();
}

// May be called repeatedly: after the first call m_task is null and the rest is skipped.
void SocketClient::RemoveTask()
{
    if (!m_task)
        return;
    // The task may outlive us in the manager's list until its next pass.
    m_task->m_owner = nullptr;
    // At exit the Application may be gone before us, and asking for its instance then would end
    // the process.
    if (!Singleton<Application>::IsDestroyed())
        Application::Instance()->GetTaskManager()->RemoveTask(m_task);
    m_task.Reset();
}

bool SocketClient::IsDisconnected() const
{
    return !IsConnecting() && (!m_client || m_client->GetState() == NetClient::kStateClosed);
}

bool SocketClient::ReportError()
{
    // Fetched before anything else, since another system call, such as one made by logging, could
    // replace the error.
    m_lastError = platform::GetLastSocketError();
    if (platform::IsWouldBlockError(m_lastError))
        return false;
    LogLine(LogLevelWarning) << "ClientID " << (m_client ? m_client->GetId() : int64_t(0)) << ": error " << m_lastError;
    return true;
}

bool SocketClient::Poll(int64_t timeoutMs)
{
    if (IsConnecting()) {
        ContinueConnect(timeoutMs);
        return false;
    }
    if (!m_client)
        return false;
    // This reference keeps the NetClient alive to the end of the pass even if m_client is reset
    // meanwhile.
    IntrusivePtr<NetClient> client = m_client;
    client->Update();
    // While the client's receive side is full nothing is read: the bytes wait in the system's
    // socket buffer, and TCP in turn slows the peer. A closing client is no longer read but may
    // still write.
    const bool wantRead = client->GetState() == NetClient::kStateOpen && !client->IsReceiveFull();
    const bool wantWrite = client->HasOutgoing() && client->GetState() != NetClient::kStateClosed;
    bool result = false;
    platform::SocketReadiness ready;
    if ((wantRead || wantWrite) && platform::PollSocket(client->GetSocket(), wantRead, wantWrite, timeoutMs, ready)) {
        if (ready.readable)
            result = Receive();
        // Send stands before the || so that it runs even when Receive has already returned true.
        if (ready.writable)
            result = Send() || result;
    }
    // Closing lasts no longer than this point, so what is still queued had its last chance to
    // leave in the write above.
    if (client->GetState() == NetClient::kStateClosing)
        client->SetState(NetClient::kStateClosed);
    return result;
}

bool SocketClient::Receive()
{
    if (!m_buffer || IsDisconnected())
        return false;
    // Read whenever the socket is readable: a peer's close shows only as a read of 0 bytes.
    int64_t got = platform::ReceiveFromSocket(m_client->GetSocket(), m_buffer.get(), kReadSize);
    if (got > 0) {
        m_client->OnData(m_buffer.get(), static_cast<int32_t>(got));
        return true;
    }
    if (got == 0) {
        m_client->OnPeerClosed();
        return false;
    }
    if (ReportError()) {
        m_client->OnSocketError(m_lastError);
        return false;
    }
    return true;
}

// Pops one outgoing block and pushes it until it is gone or the socket is full. If 600 of 1000
// bytes are taken before that, a new 400-byte block goes back to the client and the result is
// true; if none are taken, the original block goes back and the result is false.
bool SocketClient::Send()
{
    if (!m_client)
        return false;
    // On a closed connection the popped block is dropped, so the queue still drains.
    if (IsDisconnected()) {
        m_client->PopOutgoing();
        return false;
    }
    IntrusivePtr<MemoryFile> outgoing = m_client->PopOutgoing();
    if (!outgoing || outgoing->GetSize() == 0)
        return false;
    const uint8_t* bytes = outgoing->GetData();
    const int32_t size = outgoing->GetSize();
    int32_t sent = 0;
    while (sent < size) {
        int64_t taken = platform::SendToSocket(m_client->GetSocket(), bytes + sent, size - sent);
        if (taken > 0) {
            sent += static_cast<int32_t>(taken);
            continue;
        }
        if (ReportError()) {
            m_client->OnSocketError(m_lastError);
            return false;
        }
        // The socket is full: the rest leaves on a later pass, ahead of anything queued meanwhile.
        if (sent == 0) {
            m_client->ReturnUnsent(outgoing);
            return false;
        }
        IntrusivePtr<MemoryFile> tail = MakeCounted<MemoryFile>(size - sent);
        tail->Write(bytes + sent, size - sent);
        m_client->ReturnUnsent(tail);
        return true;
    }
    return true;
}

void SocketClient::Close()
{
    AbandonConnect();
    if (!m_client)
        return;
    IntrusivePtr<NetClient> client = m_client;
    // Bounds the flush: ten attempts of at most 100 ms each wait about a second with the default
    // FlushWaitMs. A client already closing is marked closed after its first attempt, so only an
    // open one can use them all.
    for (int32_t attempt = 0; attempt < kFlushAttempts; ++attempt) {
        if (client->GetState() == NetClient::kStateClosed || !client->HasOutgoing())
            break;
        platform::SocketReadiness ready;
        if (platform::PollSocket(client->GetSocket(), false, true, FlushWaitMs, ready) && ready.writable)
            Send();
        if (client->GetState() == NetClient::kStateClosing)
            client->SetState(NetClient::kStateClosed);
    }
    // Whoever still holds the client must not queue more on it.
    client->SetState(NetClient::kStateClosed);
    client->CloseSocket();
    m_client.Reset();
    RemoveTask();
    LogLine(LogLevelInfo) << "* Socket closed manually.";
}
