#pragma once

#include "client/LoginPrompt.h"
#include "core/net/DataGram.h"
#include "core/net/SocketClient.h"
#include "core/object/Singleton.h"
#include "core/task/Task.h"

#include <cstdint>
#include <memory>
#include <string>

class MessageReader;

// The client of the authorization server: one connection per request, one reply per connection.
// Passwords and digests are never logged.
class AutorizationClient {
public:
    // Waits for the reply of the open request.
    class CTask : public Task {
    public:
        CTask();
        void Execute() override;
    };

    enum ERequest : uint16_t {
        kRequestLogin = 7,
        kRequestNick = 15,
    };

    enum ENickOperation : uint8_t {
        kNickCreate = 2,
        kNickDelete = 3,
        kNickOperation4 = 4,
    };

    static constexpr uint16_t kDefaultPort = 12101;
    static constexpr int64_t kTaskPeriodMs = 200;
    static constexpr uint8_t kSendOptions = 7;
    static constexpr int8_t kLoginMark = 1;

    // Used until the start-up gives the address.
    static inline std::string FallbackHost { "auth.tarvex.example" };

    AutorizationClient() = default;
    virtual ~AutorizationClient();

    static AutorizationClient* Instance() { return Singleton<AutorizationClient>::Instance(); }

    bool Login(const std::string& login, const std::string& digest);
    bool CreateNick(const std::string& nick, bool flag);
    bool DeleteNick(const std::string& nick);
    // The second login and password as typed: the server expects them in clear.
    bool NickOperation4(const std::string& first, const std::string& second);

    // Closes the last request's connection and opens a new one; the message leaves once it is
    // connected. False when the connection cannot even be started.
    bool SendRequest(const IntrusivePtr<DataGram>& message);
    bool Connect();
    // Ends the polling and closes the connection.
    void Disconnect();
    // Sends the request once connected and takes at most one reply; a failed connect or a connection
    // closed without a reply ends the request.
    void Poll();
    // Ends the request, then reads the reply whole before anything is stored; false when the id is
    // unknown or the body is refused.
    bool HandleReply(const IntrusivePtr<DataGram>& reply);

    IntrusivePtr<SocketClient> GetSocket() const { return m_socket; }
    IntrusivePtr<CTask> GetTask() const { return m_task; }

    // The login screen's side of the replies.
    void SetLoginPrompt(std::unique_ptr<LoginPrompt> prompt) { m_loginPrompt = std::move(prompt); }

    std::string host { FallbackHost };
    uint16_t port { kDefaultPort };

private:
    bool SendPending();
    void ConnectFailed();
    bool SendNickOperation(ENickOperation operation, const IntrusivePtr<MemoryFile>& fields);
    bool HandleLoginReply(MessageReader& reader);
    bool HandleNickReply(MessageReader& reader);
    // Host and port for a log line.
    std::string Address() const;
    // The prompt while a login screen is open, else null.
    LoginPrompt* OpenLoginPrompt() const;
    // Shown on the login screen when one is open, else kept for the next one (false).
    bool ShowError(const std::string& text, LoginPrompt::EPage returnPage);
    // Shown the same way; logged when no login screen is open.
    void ReportError(const std::string& text, LoginPrompt::EPage returnPage);

    IntrusivePtr<SocketClient> m_socket;
    IntrusivePtr<CTask> m_task;
    IntrusivePtr<NetDatagram> m_pending;
    std::unique_ptr<LoginPrompt> m_loginPrompt;
};

// The text for an error code of the authorization and enter replies; empty for 0.
std::string LoginErrorText(uint8_t code);
