/*
 * Sends one request at a time to the authorization server and turns the reply into login data and
 * prompt pages. A request method builds a message, and SendRequest replaces any earlier connection
 * and parks the frame in m_pending. The frame leaves at once if the socket already has a client,
 * otherwise from Poll, which a periodic task calls. Poll also takes the first reply and passes it
 * to HandleReply, which closes the connection before parsing. Results go into the login data of
 * GameClient, and to the login prompt while it is open.
 */
#include "client/AutorizationClient.h"

#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "gui/LanguageResources.h"
#include "platform/TcpSocket.h"

#include <utility>
#include <vector>

namespace {

// The least size assumed for one suggestion when the count in a reply is checked.
constexpr int32_t kMinSuggestionSize = 2;
constexpr const char* kCannotConnectKey = "loader_rid_25";
constexpr const char* kNoAnswerKey = "loader_rid_26";

struct ErrorKey {
    uint8_t code;
    const char* key;
};

// Used for both the error and the status byte of replies. Several codes share one text, and a code
// missing here gets the numbered fallback of LoginErrorText.
constexpr ErrorKey kErrorKeys[] = {
    { 1, "msg.loginerr_nickused" },
    { 2, "msg.loginerr_nickbad" },
    { 3, "msg.loginerr_nickbad" },
    { 4, "msg.loginerr_nickbad" },
    { 18, "msg.loginerr_nickbad" },
    { 6, "loader_rid_27" },
    { 11, "loader_rid_27" },
    { 10, "loader_rid_28" },
    { 12, "loader_rid_29" },
    { 13, "loader_rid_30" },
    { 16, "msg.loginerr_nicklimit" },
    { 17, "msg.loginerr_version" },
    { 19, "msg.loginerr_nicknotempty" },
    { 21, "Autorization.createnickerr4" },
};

LoginData& CurrentLoginData()
{
    return GameClient::Instance()->loginData;
}

// The request and the caller's body pointer share one stream, so whatever the caller writes
// afterwards becomes part of the request.
IntrusivePtr<DataGram> NewRequest(uint16_t id, IntrusivePtr<MemoryFile>& body)
{
    IntrusivePtr<DataGram> request = MakeCounted<DataGram>(id);
    body = MakeCounted<MemoryFile>();
    request->body = body;
    return request;
}

}

AutorizationClient::CTask::CTask()
    : Task("AutorizationClient")
{
}

void AutorizationClient::CTask::Execute()
{
    AutorizationClient::Instance()->Poll();
}

AutorizationClient::~AutorizationClient()
{
    // At program exit the application may already be gone, and its task manager must not be
    // reached then.
    if (m_task && !Singleton<Application>::IsDestroyed())
        Application::Instance()->GetTaskManager()->RemoveTask(m_task);
}

std::string AutorizationClient::Address() const
{
    return OutsideText(host) + ":" + std::to_string(port);
}

// A closed prompt counts as none, so callers need only a null check.
LoginPrompt* AutorizationClient::OpenLoginPrompt() const
{
    return m_loginPrompt && m_loginPrompt->IsOpen() ? m_loginPrompt.get() : nullptr;
}

// Returns false when no prompt is open; the text is then kept in the login data instead of being
// shown.
bool AutorizationClient::ShowError(const std::string& text, LoginPrompt::EPage returnPage)
{
    if (LoginPrompt* prompt = OpenLoginPrompt()) {
        prompt->ShowError(text, returnPage);
        return true;
    }
    CurrentLoginData().unshownError = text;
    return false;
}

void AutorizationClient::ReportError(const std::string& text, LoginPrompt::EPage returnPage)
{
    if (!ShowError(text, returnPage))
        LogLine(LogLevelError) << text;
}

bool AutorizationClient::Login(const std::string& login, const std::string& digest)
{
    IntrusivePtr<MemoryFile> body;
    IntrusivePtr<DataGram> request = NewRequest(kRequestLogin, body);
    *body << login << digest << kLoginMark << std::string() << std::string();
    return SendRequest(request);
}

// Each nick request repeats the login and digest from the login data. Login does not store them,
// so they must have been put there beforehand.
bool AutorizationClient::SendNickOperation(ENickOperation operation, const IntrusivePtr<MemoryFile>& fields)
{
    const LoginData& data = CurrentLoginData();
    IntrusivePtr<MemoryFile> body;
    IntrusivePtr<DataGram> request = NewRequest(kRequestNick, body);
    *body << data.login << data.passwordDigest << static_cast<uint8_t>(operation);
    // The operation's own fields follow the operation byte as raw bytes.
    body->Write(fields->GetData(), fields->GetSize());
    return SendRequest(request);
}

bool AutorizationClient::CreateNick(const std::string& nick, bool flag)
{
    IntrusivePtr<MemoryFile> fields = MakeCounted<MemoryFile>();
    *fields << nick << flag;
    return SendNickOperation(kNickCreate, fields);
}

bool AutorizationClient::DeleteNick(const std::string& nick)
{
    IntrusivePtr<MemoryFile> fields = MakeCounted<MemoryFile>();
    *fields << nick;
    return SendNickOperation(kNickDelete, fields);
}

bool AutorizationClient::NickOperation4(const std::string& first, const std::string& second)
{
    IntrusivePtr<MemoryFile> fields = MakeCounted<MemoryFile>();
    *fields << first << second;
    return SendNickOperation(kNickOperation4, fields);
}

// True means the request was sent or waits for the connection, not that the server has it. A
// request still under way is abandoned along with its reply.
bool AutorizationClient::SendRequest(const IntrusivePtr<DataGram>& message)
{
    if (!message)
        return false;
    // Connect would reuse a live socket, so the old one is closed first. The frame is stored only
    // after both calls, since each of them can clear m_pending.
    Disconnect();
    if (!Connect())
        return false;
    // The payload is the message's own stream; no receive reserve.
    m_pending = MakeCounted<NetDatagram>(0);
    m_pending->payload = DataGramToStream(message);
    return SendPending();
}

// Having nothing to send or no client yet also counts as success; in the second case the frame
// stays for the next Poll.
bool AutorizationClient::SendPending()
{
    IntrusivePtr<NetClient> connection = m_socket ? m_socket->GetClient() : nullptr;
    if (!m_pending || !connection)
        return true;
    // Moved out before sending, so later polls cannot send the same frame twice. A failed send is
    // not retried.
    IntrusivePtr<NetDatagram> frame = std::move(m_pending);
    return connection->Send(frame, kSendOptions);
}

bool AutorizationClient::Connect()
{
    if (m_socket && !m_socket->IsDisconnected())
        return true;
    m_pending.Reset();
    m_socket = MakeCounted<SocketClient>(host, port);
    // Only a failure known at once is caught here. An attempt still in progress returns true, and
    // Poll finds out how it ended.
    if (m_socket->IsDisconnected()) {
        ConnectFailed();
        return false;
    }
    if (!m_task) {
        m_task = MakeCounted<CTask>();
        Application::Instance()->GetTaskManager()->AddTask(m_task, kTaskPeriodMs);
    }
    return true;
}

// Needs m_socket to be set, because the log line reads its last error; the reset has to come after
// that.
void AutorizationClient::ConnectFailed()
{
    LogLine(LogLevelError) << "Cannot connect to AutorizationServer: " << Address() << " ("
                           << platform::DescribeSocketError(m_socket->GetLastError()) << ")";
    m_socket.Reset();
    m_pending.Reset();
    ShowError(LanguageResources::Instance()->GetText(kCannotConnectKey), LoginPrompt::kPageLogin);
}

// Leaves m_socket set though closed, so Poll can still call ConnectFailed afterwards. Repeated
// calls do no harm, as a missing task or socket is skipped.
void AutorizationClient::Disconnect()
{
    if (m_task)
        Application::Instance()->GetTaskManager()->RemoveTask(m_task);
    // A connection the server closed is closed here too, so that its socket task ends.
    if (m_socket)
        m_socket->Close();
    m_pending.Reset();
    m_task.Reset();
}

// The order matters: wait out the connect, send the parked frame, take a reply, and only then
// treat a closed socket as a failure.
void AutorizationClient::Poll()
{
    if (!m_socket || m_socket->IsConnecting())
        return;
    IntrusivePtr<NetClient> connection = m_socket->GetClient();
    if (!connection) {
        // The connect gave up before the request could leave.
        if (m_pending) {
            // Stops the task before reporting, so the same failure is not reported again on the
            // next period.
            Disconnect();
            ConnectFailed();
        }
        return;
    }
    SendPending();
    // A reply that came in just before the server closed still counts.
    if (std::optional<NetDatagram> frame = connection->PopReceived()) {
        HandleReply(DataGramFromStream(frame->payload));
        return;
    }
    // While the connection is open, a missing reply just means waiting for the next period.
    if (!m_task || !m_socket->IsDisconnected())
        return;
    LogLine(LogLevelError) << "AutorizationClient: connection closed without a reply: " << Address();
    Disconnect();
    ShowError(LanguageResources::Instance()->GetText(kNoAnswerKey), LoginPrompt::kPageLogin);
}

// Closing comes first, so a new request started by a page shown below would not be cut off.
// Returns false for an empty, unknown or malformed reply; a refusal by the server is still a
// handled reply and gives true.
bool AutorizationClient::HandleReply(const IntrusivePtr<DataGram>& reply)
{
    Disconnect();
    if (!reply)
        return false;
    MessageReader reader(reply);
    switch (reply->type) {
    case kRequestLogin:
        return HandleLoginReply(reader);
    case kRequestNick:
        return HandleNickReply(reader);
    default:
        LogLine(LogLevelWarning) << "AutorizationClient: unprocessed command: " << static_cast<int32_t>(reply->type);
        return false;
    }
}

// Reads into locals and touches the login data only after the whole reply has proved readable. A
// nonzero error byte means that no lists follow it.
bool AutorizationClient::HandleLoginReply(MessageReader& reader)
{
    uint8_t error = 0;
    bool replyFlag = false;
    AccountNickHolder nicks;
    GameServerList servers;
    reader >> error;
    if (error == 0) {
        reader >> replyFlag;
        nicks.Read(reader);
        ReadGameServerList(reader, servers);
    }
    if (!reader.Finish(false))
        return false;

    LoginData& data = CurrentLoginData();
    // The code is stored for refusals too, while nicks and servers from an earlier login then stay
    // as they were.
    data.error = error;
    if (error != 0) {
        ReportError(LoginErrorText(error), LoginPrompt::kPageLogin);
        return true;
    }
    data.replyFlag = replyFlag;
    data.nicks = std::move(nicks);
    data.servers = std::move(servers);
    LogLine(LogLevelInfo) << "Authorization success. Nick count: " << static_cast<int32_t>(data.nicks.GetCount())
                          << ", server count: " << static_cast<int32_t>(data.servers.size());
    if (LoginPrompt* prompt = OpenLoginPrompt())
        prompt->ShowNickSelection();
    return true;
}

// The layout depends on the bytes read so far: error 0 is followed by operation and status, status
// 0 by the new nick list, and a refused creation by suggested nicks. Error 0 with status 2 on a
// creation thus reads suggestions and shows the bad nick text on the creation page.
bool AutorizationClient::HandleNickReply(MessageReader& reader)
{
    uint8_t error = 0;
    uint8_t operation = 0;
    uint8_t status = 0;
    AccountNickHolder nicks;
    std::vector<std::string> suggestions;
    reader >> error;
    if (error == 0)
        reader >> operation >> status;
    if (error == 0 && status == 0) {
        nicks.Read(reader);
    } else if (error == 0 && operation == kNickCreate) {
        int16_t count = 0;
        reader >> count;
        // Checked before the resize, where a negative count would turn into a huge size.
        if (reader.CheckCount(count, kMinSuggestionSize)) {
            suggestions.resize(static_cast<size_t>(count));
            for (std::string& suggestion : suggestions)
                reader >> suggestion;
        }
    }
    if (!reader.Finish(false))
        return false;

    if (error != 0) {
        ReportError(LoginErrorText(error), LoginPrompt::kPageLogin);
        return true;
    }
    LoginData& data = CurrentLoginData();
    LoginPrompt* prompt = OpenLoginPrompt();
    if (status == 0) {
        data.nicks = std::move(nicks);
        if (!prompt)
            return true;
        // With a single nick after a creation there is nothing to choose, so it is selected and
        // the prompt moves on to the servers. With two or more, or after another operation, the
        // list is shown.
        if (operation == kNickCreate && data.nicks.GetCount() == 1) {
            data.nick = data.nicks.nicks[0].nick;
            prompt->ShowServerSelection();
        } else {
            prompt->ShowNickSelection();
        }
        return true;
    }
    const std::string text = LoginErrorText(status);
    if (operation == kNickCreate) {
        // Only the first suggestion is used; without one, an earlier suggestion stays.
        if (!suggestions.empty())
            data.suggestedNick = suggestions[0];
        if (prompt)
            prompt->ShowError(text, LoginPrompt::kPageNickCreation);
    } else if (prompt) {
        prompt->ShowError(text, LoginPrompt::kPageNickSelection);
    }
    return true;
}

std::string LoginErrorText(uint8_t code)
{
    if (code == 0)
        return "";
    for (const ErrorKey& entry : kErrorKeys) {
        if (entry.code == code)
            return LanguageResources::Instance()->GetText(entry.key);
    }
    // Unlisted codes are printed as signed bytes: 5 stays 5, but 200 appears as -56.
    return "Unknown error: " + std::to_string(static_cast<int8_t>(code));
}
