#include "core/net/SocketClient.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"

SocketClient::ClientTask::ClientTask(SocketClient* owner, uint16_t port)
    : Task("SocketClient. Port: " + std::to_string(port))
    , m_owner(owner)
{
}

SocketClient::ClientTask::~ClientTask()
{
    m_owner = nullptr;
}

void SocketClient::ClientTask::Execute()
{
    if (m_owner)
        m_owner->Poll(0);
}

SocketClient::SocketClient(const std::string& host, uint16_t port)
{
    int socket = platform::CreateTcpSocket();
    if (socket == platform::kInvalidSocket) {
        ReportError();
        return;
    }
    platform::SocketAddress address;
    if (!platform::ResolveHost(host, port, address) || !platform::SetNonBlocking(socket)
        || !platform::ConnectSocket(socket, address, ConnectTimeoutMs)) {
        ReportError();
        platform::CloseSocket(socket);
        return;
    }
    m_client = MakeCounted<NetClient>(socket, address, 0);
    m_buffer = std::make_unique_for_overwrite<uint8_t[]>(kReadSize);
    m_task = MakeCounted<ClientTask>(this, port);
    Application::Instance()->GetTaskManager()->AddTask(m_task, kPollPeriodMs);
    LogLine(LogLevelInfo) << "* Connection established: " << host << ":" << static_cast<int32_t>(port);
}

SocketClient::~SocketClient()
{
    m_buffer.reset();
    if (m_client)
        m_client->SetState(NetClient::kStateClosed);
    RemoveTask();
    m_client.Reset();
}

void SocketClient::RemoveTask()
{
    if (!m_task)
        return;
    // The task may outlive us in the manager's list until its next pass.
    m_task->m_owner = nullptr;
    if (!Singleton<Application>::IsDestroyed())
        Application::Instance()->GetTaskManager()->RemoveTask(m_task);
    m_task.Reset();
}

bool SocketClient::IsDisconnected() const
{
    return !m_client || m_client->GetState() == NetClient::kStateClosed;
}

bool SocketClient::ReportError()
{
    m_lastError = platform::GetLastSocketError();
    if (platform::IsWouldBlockError(m_lastError))
        return false;
    LogLine(LogLevelWarning) << "ClientID " << (m_client ? m_client->GetId() : int64_t(0)) << ": error " << m_lastError;
    return true;
}

bool SocketClient::Poll(int64_t timeoutMs)
{
    if (!m_client)
        return false;
    IntrusivePtr<NetClient> client = m_client;
    client->Update();
    const bool wantRead = client->GetState() == NetClient::kStateOpen;
    const bool wantWrite = client->HasOutgoing() && client->GetState() != NetClient::kStateClosed;
    bool result = false;
    platform::SocketReadiness ready;
    if ((wantRead || wantWrite) && platform::PollSocket(client->GetSocket(), wantRead, wantWrite, timeoutMs, ready)) {
        if (ready.readable)
            result = Receive();
        if (ready.writable)
            result = Send() || result;
    }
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
    if (got == 0 || ReportError()) {
        m_client->SetState(NetClient::kStateClosed);
        return false;
    }
    return true;
}

bool SocketClient::Send()
{
    if (!m_client)
        return false;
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
            m_client->SetState(NetClient::kStateClosed);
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
    if (!m_client)
        return;
    IntrusivePtr<NetClient> client = m_client;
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
