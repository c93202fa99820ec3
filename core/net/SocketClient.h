#pragma once

#include "core/net/NetClient.h"
#include "core/object/IntrusivePtr.h"
#include "core/task/Task.h"

#include <cstdint>
#include <memory>
#include <string>

// One TCP connection to a server, polled by its own task every 50 ms.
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

    // Connecting never holds the program longer than this; closing waits at most this per flush attempt.
    static inline int64_t ConnectTimeoutMs { 10000 };
    static inline int64_t FlushWaitMs { 100 };

    // Connects at once; IsDisconnected tells whether it worked.
    SocketClient(const std::string& host, uint16_t port);
    ~SocketClient() override;

    bool IsDisconnected() const;
    // One pass: upkeep, then read and send what the socket is ready for. True when anything moved.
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

    int32_t m_lastError { 0 };
    IntrusivePtr<NetClient> m_client;
    std::unique_ptr<uint8_t[]> m_buffer;
    IntrusivePtr<ClientTask> m_task;
};
