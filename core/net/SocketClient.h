#pragma once

#include "core/net/NetClient.h"
#include "core/object/IntrusivePtr.h"
#include "core/task/Task.h"
#include "platform/HostLookup.h"

#include <cstdint>
#include <memory>
#include <string>

// One TCP connection to a server, polled by its own task every 50 ms. Connecting never holds the
// program: the name is resolved and the connection made across the task's passes.
class SocketClient : public Object {
public:
    class ClientTask : public Task {
    public:
        ClientTask(SocketClient* owner, uint16_t port);
        ~ClientTask() override;

        void Execute() override;

    private:
        friend class SocketClient;

        SocketClient* m_owner { nullptr };
    };

    static constexpr int64_t kPollPeriodMs = 50;
    static constexpr int32_t kReadSize = 4096;
    static constexpr int32_t kFlushAttempts = 10;

    // Milliseconds of the program clock a connect may take; closing waits at most FlushWaitMs per flush attempt.
    static inline int64_t ConnectTimeoutMs { 10000 };
    static inline int64_t FlushWaitMs { 100 };

    // Starts connecting; the task's passes carry it on. IsConnecting and IsDisconnected tell how it goes.
    SocketClient(const std::string& host, uint16_t port);
    ~SocketClient() override;

    // False while connecting.
    bool IsDisconnected() const;
    bool IsConnecting() const { return m_lookup != nullptr; }
    // One pass: carries a connect in progress on, or does upkeep, then reads and sends what the socket
    // is ready for. Waits at most timeoutMs. True when anything moved.
    bool Poll(int64_t timeoutMs);
    bool Receive();
    bool Send();
    // Sends what is queued (within a few bounded waits), then shuts the connection down.
    void Close();
    // Keeps the socket's last error; true (and a Warning) unless it only says "try again later".
    bool ReportError();

    IntrusivePtr<NetClient> GetClient() const { return m_client; }
    IntrusivePtr<ClientTask> GetTask() const { return m_task; }
    int32_t GetLastError() const { return m_lastError; }

private:
    void RemoveTask();
    void ContinueConnect(int64_t timeoutMs);
    void CompleteConnect();
    // Logs the error code and gives the connect up.
    void FailConnect(int32_t error);
    void AbandonConnect();

    std::string m_host;
    uint16_t m_port { 0 };
    int64_t m_connectStart { 0 };
    std::unique_ptr<platform::HostLookup> m_lookup;
    int m_connectingSocket { platform::kInvalidSocket };
    int32_t m_lastError { 0 };
    IntrusivePtr<NetClient> m_client;
    std::unique_ptr<uint8_t[]> m_buffer;
    IntrusivePtr<ClientTask> m_task;
};
