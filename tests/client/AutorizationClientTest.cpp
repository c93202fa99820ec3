/*
 * Runs the authorization client against a scripted peer on a local port and checks three things:
 * the bytes a request sends, what a reply leaves in the shared login data, and what the login
 * screen shows. The fixture drives the network by hand. Deliver starts a request and carries it to
 * the peer, the peer answers or closes, and ReceiveAndPoll lets the client read that and end the
 * request. The client, the login data, the screen manager and the configuration are reached
 * through shared instances, so the fixture sets them up before a test and closes the connection
 * and screens after it.
 */
#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "platform/TcpSocket.h"
#include "screens/lobby/LoginScreen.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ScriptedPeer.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

const std::string kLogin = "player";
// Sent as text in the login request and at the head of the nick requests, so it must not turn up
// in the log.
const std::string kDigest = "5EBE2294ECD0E0F08EAB7690D2A6EE69";
const std::string kPassword = "secret-password";
const std::string kSecondPassword = "second-secret";

// A short-form nick: name, flags, value.
Bytes ShortNick(const std::string& nick, uint8_t flags)
{
    return Concat({ WireText(nick), { flags, 0, 1, 0 } });
}

// One server record of a reply. The port goes low byte first: 12200 is 0x2FA8 and is written as A8
// 2F. The fixed 9 is the byte that comes back as the server's value.
Bytes Server(const std::string& host, uint16_t port, uint8_t id, const std::string& name)
{
    const Bytes fields = { static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), id, 9 };
    return Concat({ WireText(host), fields, WireText(name) });
}

// The end of a login reply: the server count in two bytes, low byte first, then that many records.
const Bytes kOneServer = Concat({ { 1, 0 }, Server("game.host", 12200, 3, "Main") });

// Keeps the peer, the log capture and the prepared login data for one test. The helpers use ASSERT
// macros, which return from the helper alone, so after a failure in one the test body still runs
// on.
class Authorization : public testing::Test {
protected:
    Authorization()
    {
        // The English texts, read through a link to the source tree's language folder.
        std::filesystem::current_path(work.Path());
        // Both paths are relative, so the working directory must already be the temporary folder,
        // or the link would be made in the folder the tests were started from.
        std::filesystem::create_directories("data");
        std::filesystem::create_directory_symlink(std::string(ProjectDataFolder()) + "/language", "data/language");
        Config::Instance()->data->language = "English";
        Config::Instance()->data->languageDetected = true;
        Application::Instance();
        InstallHandlers();
        // A process-wide switch, not a member of the fixture, so it has to be set before the test
        // exchanges messages.
        BaseFile::ShortStringLengths = true;
        client->host = "127.0.0.1";
        // The peer is a member and so is already built here; its port is known before a request is
        // made.
        client->port = peer.GetPort();
        // The login data outlives a test. Reset clears the results of the last one but keeps
        // credentials, so these are written again below.
        Data().Reset();
        Data().login = kLogin;
        Data().password = kPassword;
        Data().passwordDigest = kDigest;
    }

    // The body runs before the members are destroyed, so the client lets go of its connection
    // while the peer still exists, and no screen stays open for the next test.
    ~Authorization() override
    {
        client->Disconnect();
        ScreenManager::Instance()->RemoveAll();
    }

    static LoginData& Data() { return GameClient::Instance()->loginData; }

    // The returned reference lets a test read the page and error text of the very screen that the
    // replies act on.
    IntrusivePtr<LoginScreen> OpenLoginScreen()
    {
        IntrusivePtr<LoginScreen> screen = MakeCounted<LoginScreen>();
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    // The request's connection is taken and its message reaches the peer.
    void Deliver(const std::function<bool()>& request)
    {
        // The peer keeps the messages of earlier connections too, so the wait below is for one
        // more than there were before, not for a fixed number.
        const size_t before = peer.GetMessages().size();
        ASSERT_TRUE(request());
        // A new request closes the last connection first.
        if (peer.IsConnected()) {
            // Waiting for the client's own close proves that it hung up. The peer then drops its
            // end, so that Accept below takes the new connection.
            ASSERT_TRUE(peer.WaitForClientClose());
            peer.Close();
        }
        ConnectAndSend();
        ASSERT_TRUE(peer.Accept());
        // Another socket pass without waiting, after the task's pass, so that anything still
        // queued can go out before the peer is asked for the message.
        client->GetSocket()->Poll(0);
        ASSERT_TRUE(peer.WaitForMessages(before + 1));
    }

    // The socket's passes carry the connect on (bounded), then the task's pass sends the request.
    void ConnectAndSend()
    {
        // 100 passes of 50 ms bound the wait to about 5 seconds, so a connect that never settles
        // fails the test instead of hanging it.
        constexpr int kConnectPasses = 100;
        constexpr int64_t kConnectWaitMs = 50;
        // A reference of its own keeps the socket alive through the loop even if the client drops
        // it.
        IntrusivePtr<SocketClient> socket = client->GetSocket();
        ASSERT_TRUE(socket);
        // The loop ends on success and on refusal alike, as both stop the connecting state. The
        // task's pass after it then either sends the request or ends it.
        for (int pass = 0; pass < kConnectPasses && socket->IsConnecting(); ++pass)
            socket->Poll(kConnectWaitMs);
        client->Poll();
    }

    // The socket's pass reads what the peer sent, then the task's pass.
    void ReceiveAndPoll()
    {
        IntrusivePtr<NetClient> connection = client->GetSocket()->GetClient();
        ASSERT_TRUE(connection);
        platform::SocketReadiness ready;
        // Waits for readability only. A close by the peer also makes a socket readable, so this
        // serves the tests where the connection ends without a reply.
        ASSERT_TRUE(platform::PollSocket(connection->GetSocket(), true, false, ScriptedPeer::kWaitMs, ready));
        client->GetSocket()->Poll(0);
        client->Poll();
    }

    // A whole round trip: the request reaches the peer before the reply is sent, and the client
    // has handled the reply on return.
    void Exchange(const std::function<bool()>& request, const IntrusivePtr<DataGram>& reply)
    {
        Deliver(request);
        ASSERT_TRUE(peer.Send(reply));
        ReceiveAndPoll();
    }

    // True after a request that had a connection and ended: the task is gone, but the socket
    // object is still there and disconnected. After a refused connect this is false, because then
    // there is no socket at all.
    bool RequestClosed() const
    {
        return !client->GetTask() && client->GetSocket() && client->GetSocket()->IsDisconnected();
    }

    // Members are built in this order and destroyed in reverse, so the working folder is there
    // before the log capture and the peer and outlives them both.
    TempFolder work;
    ManualClock clock;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    ScriptedPeer peer;
    AutorizationClient* client { AutorizationClient::Instance() };
};

// Sends four requests without answering them. A payload starts with the message id in two bytes,
// low byte first; the nick requests share id 15 and differ in the byte after the credentials.
TEST_F(Authorization, RequestsByteForByteOneConnectionEach)
{
    // The nick requests take login and digest from the shared login data, while Login sends the
    // ones it is given, which is why its case uses other values.
    const Bytes head = Concat({ WireText(kLogin), WireText(kDigest) });
    struct Case {
        std::function<bool()> request;
        Bytes payload;
    };
    const Case cases[] = {
        { [&] { return client->Login("other", "0123456789ABCDEF0123456789ABCDEF"); },
            Concat({ { 7, 0 }, WireText("other"), WireText("0123456789ABCDEF0123456789ABCDEF"), { 1, 0, 0, 0, 0 } }) },
        { [&] { return client->CreateNick("Hero", true); },
            Concat({ { 15, 0 }, head, { 2 }, WireText("Hero"), { 1 } }) },
        { [&] { return client->DeleteNick("Old"); }, Concat({ { 15, 0 }, head, { 3 }, WireText("Old") }) },
        { [&] { return client->NickOperation4("login2", kSecondPassword); },
            Concat({ { 15, 0 }, head, { 4 }, WireText("login2"), WireText(kSecondPassword) }) },
    };
    for (const Case& c : cases) {
        // The received bytes add up over the connections, so this is the offset where the next
        // message starts and the byte after it holds that message's flags.
        const size_t sentBefore = peer.GetReceivedBytes().size();
        Deliver(c.request);
        EXPECT_EQ(Payload(peer.GetMessages().back()), c.payload);
        // Scrambled and checksummed; compressed only from 60 bytes.
        EXPECT_EQ(peer.GetReceivedBytes()[sentBefore + 1], c.payload.size() < 60 ? 0x05 : 0x07);
        // No reply was sent, so the request is still open and its task can be examined.
        EXPECT_EQ(client->GetTask()->name, "AutorizationClient");
        EXPECT_EQ(client->GetTask()->GetPeriod(), AutorizationClient::kTaskPeriodMs);
    }
    EXPECT_EQ(peer.GetMessages().size(), 4u);
    // The last entry is the first half of the digest used in the Login case, so even a shortened
    // digest in the log would be found.
    for (const std::string& secret : { kDigest, kPassword, kSecondPassword, std::string("0123456789ABCDEF") })
        EXPECT_FALSE(capture->AllText().find(secret) != std::string::npos) << secret;
}

// The same request is answered twice. Without nicks the screen goes to nick creation, with nicks
// to nick selection.
TEST_F(Authorization, LoginReplyWithoutAndWithNicks)
{
    IntrusivePtr<LoginScreen> screen = OpenLoginScreen();
    auto login = [&] { return client->Login(kLogin, kDigest); };

    // The body reads: status 0, reply flag 1, then 1 for short-form nicks, a nick count of 0 in
    // two bytes, and the servers.
    Exchange(login, Message(7, Concat({ { 0, 1, 1, 0, 0 }, kOneServer })));
    EXPECT_TRUE(RequestClosed());
    EXPECT_EQ(Data().error, 0);
    EXPECT_TRUE(Data().replyFlag);
    EXPECT_EQ(Data().nicks.GetCount(), 0u);
    ASSERT_EQ(Data().servers.size(), 1u);
    EXPECT_TRUE(capture->Contains("Authorization success. Nick count: 0, server count: 1"));
    EXPECT_EQ(screen->GetPage(), LoginScreen::kPageNickCreation);

    // The long form of a nick, announced by 0 in the third byte of the reply. The 24 equal bytes
    // are read as 64-bit values, so the third one is 0x0707070707070707, and the last four bytes
    // give the number.
    auto fullNick = [](const std::string& nick) {
        return Concat({ WireText(nick), { 1, 0, 0, 0 }, Bytes(24, 7), { 5, 0, 0, 0 } });
    };
    // The id byte is signed: 0xFE is stored as -2, and the search below has to use that value.
    const Bytes twoServers = Concat({ { 2, 0 }, Server("a", 1, 3, "A"), Server("b", 2, 0xFE, "B") });
    Exchange(login, Message(7, Concat({ { 0, 0, 0, 2, 0 }, fullNick("First"), fullNick("Second"), twoServers })));
    EXPECT_FALSE(Data().replyFlag);
    ASSERT_EQ(Data().nicks.GetCount(), 2u);
    // The second record is checked because reading the first with a wrong length would shift its
    // fields.
    const AccountNick& second = Data().nicks.nicks[1];
    EXPECT_EQ(second.nick, "Second");
    EXPECT_EQ(second.flags, 1);
    EXPECT_EQ(second.values[2], 0x0707070707070707);
    EXPECT_EQ(second.number, 5u);
    ASSERT_EQ(Data().servers.size(), 2u);
    IntrusivePtr<GameServerInfo> server = FindGameServerById(Data().servers, -2);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->host, "b");
    EXPECT_EQ(server->port, 2);
    EXPECT_EQ(server->value, 9);
    EXPECT_EQ(server->name, "B");
    // An id that is not in the list gives a null pointer.
    EXPECT_FALSE(FindGameServerById(Data().servers, 4));
    EXPECT_EQ(screen->GetPage(), LoginScreen::kPageNickSelection);
}

// A code without a text is shown as a signed byte: 200 becomes 200 - 256 = -56 and 255 becomes -1,
// while 5 stays 5. Code 0 gives an empty text.
TEST_F(Authorization, ErrorCodesAndTheirTexts)
{
    EXPECT_EQ(LoginErrorText(0), "");
    EXPECT_EQ(LoginErrorText(200), "Unknown error: -56");
    EXPECT_EQ(LoginErrorText(255), "Unknown error: -1");
    EXPECT_EQ(LoginErrorText(5), "Unknown error: 5");
    EXPECT_EQ(LoginErrorText(1), "This nick is already taken.");
    EXPECT_EQ(LoginErrorText(18), "This nick is not allowed.");

    auto login = [&] { return client->Login(kLogin, kDigest); };
    // A nonzero status is a complete reply by itself. With no login screen open, its text goes to
    // the log as an error.
    Exchange(login, Message(7, { 200 }));
    EXPECT_EQ(Data().error, 200);
    EXPECT_TRUE(capture->ContainsAtLevel("Unknown error: -56", LogLevelError.value));

    IntrusivePtr<LoginScreen> screen = OpenLoginScreen();
    Exchange(login, Message(7, { 200 }));
    EXPECT_EQ(screen->GetPage(), LoginScreen::kPageError);
    EXPECT_EQ(screen->GetErrorText(), "Unknown error: -56");
    // After a failed login, confirming the error leads back to the login page, so the player can
    // try again.
    screen->ConfirmError();
    EXPECT_EQ(screen->GetPage(), LoginScreen::kPageLogin);
}

// After status 0, a nick reply names the operation, 2 for creation and 3 for deletion, and then
// its result. Result 0 is followed by the nick list, and result 1 on a creation by a count of
// suggested names and the names.
TEST_F(Authorization, NickReplies)
{
    IntrusivePtr<LoginScreen> screen = OpenLoginScreen();
    struct Case {
        const char* name;
        Bytes body;
        int32_t page;
        // The page to go to after the error is confirmed; -1 marks cases that show no error, where
        // it is not checked.
        int32_t returnPage;
        std::string nick;
        std::string suggested;
        size_t nicks;
    };
    // The nick list of a reply: 1 for the short form, the count in two bytes, then the records.
    const Bytes oneNick = Concat({ { 1, 1, 0 }, ShortNick("Hero", 1) });
    const Bytes twoNicks = Concat({ { 1, 2, 0 }, ShortNick("Hero", 1), ShortNick("Other", 0) });
    // A creation that leaves one nick selects it and goes on to the servers. With two nicks, or
    // after a deletion, the player still has to choose, so the selected nick stays empty. Of
    // several suggestions the first is kept.
    const Case cases[] = {
        { "created, one nick", Concat({ { 0, 2, 0 }, oneNick }), LoginScreen::kPageServerSelection, -1, "Hero", "", 1 },
        { "created, two nicks", Concat({ { 0, 2, 0 }, twoNicks }), LoginScreen::kPageNickSelection, -1, "", "", 2 },
        { "deleted, one left", Concat({ { 0, 3, 0 }, oneNick }), LoginScreen::kPageNickSelection, -1, "", "", 1 },
        { "nick used, two suggestions", Concat({ { 0, 2, 1, 2, 0 }, WireText("Hero1"), WireText("Hero2") }),
            LoginScreen::kPageError, LoginScreen::kPageNickCreation, "", "Hero1", 0 },
        { "delete refused", { 0, 3, 19 }, LoginScreen::kPageError, LoginScreen::kPageNickSelection, "", "", 0 },
        { "request refused", { 6 }, LoginScreen::kPageError, LoginScreen::kPageLogin, "", "", 0 },
    };
    for (const Case& c : cases) {
        Data().Reset();
        // The request is a deletion in all cases, even where the reply tells of a creation, so the
        // outcome must come from the operation byte in the reply.
        Exchange([&] { return client->DeleteNick("x"); }, Message(15, c.body));
        EXPECT_TRUE(RequestClosed()) << c.name;
        EXPECT_EQ(screen->GetPage(), c.page) << c.name;
        if (c.returnPage >= 0) {
            EXPECT_EQ(screen->GetErrorReturnPage(), c.returnPage) << c.name;
        }
        EXPECT_EQ(Data().nick, c.nick) << c.name;
        EXPECT_EQ(Data().suggestedNick, c.suggested) << c.name;
        EXPECT_EQ(Data().nicks.GetCount(), c.nicks) << c.name;
    }
    // Relies on the last case of the table being the one with status 6; a case added after it
    // would change this text.
    EXPECT_EQ(screen->GetErrorText(), LoginErrorText(6));
}

// A reply with an unknown id does not leave the client waiting: it is logged as a warning, the
// connection is closed, and the error keeps the value that Reset gave it.
TEST_F(Authorization, UnknownReplyIdEndsTheRequest)
{
    Exchange([&] { return client->Login(kLogin, kDigest); }, Message(99, { 0 }));
    EXPECT_TRUE(capture->ContainsAtLevel("AutorizationClient: unprocessed command: 99", LogLevelWarning.value));
    EXPECT_TRUE(RequestClosed());
    EXPECT_EQ(Data().error, LoginData::kNoReply);
}

TEST_F(Authorization, RefusedConnection)
{
    IntrusivePtr<LoginScreen> screen = OpenLoginScreen();
    {
        // Used for its port alone. When the block ends nothing listens there any more, so the
        // connect is refused.
        ScriptedPeer gone;
        client->port = gone.GetPort();
    }
    // The connect fails on the socket's passes; the task's pass ends the request.
    EXPECT_TRUE(client->Login(kLogin, kDigest));
    // Deliver cannot be used here, since it would wait for the peer to accept a connection that is
    // never made.
    ConnectAndSend();
    const std::string address = "127.0.0.1:" + std::to_string(client->port);
    EXPECT_TRUE(capture->ContainsAtLevel("Cannot connect to AutorizationServer: " + address, LogLevelError.value));
    // A refused connect leaves neither socket nor task, unlike the other ends of a request, which
    // keep a disconnected socket.
    EXPECT_FALSE(client->GetSocket());
    EXPECT_FALSE(client->GetTask());
    EXPECT_EQ(screen->GetPage(), LoginScreen::kPageError);
    EXPECT_EQ(screen->GetErrorReturnPage(), LoginScreen::kPageLogin);
    EXPECT_EQ(screen->GetErrorText(), "Cannot connect to the server. Please try again later.");
    EXPECT_EQ(capture->AllText().find(kDigest), std::string::npos);
}

// The peer takes the request and closes without a word. The log names the address, and the error
// stays at the value for no reply.
TEST_F(Authorization, SilentCloseEndsTheRequest)
{
    Deliver([&] { return client->Login(kLogin, kDigest); });
    // A pass with nothing received must leave the request waiting; it is the close that ends it.
    client->Poll();
    EXPECT_TRUE(client->GetTask());
    peer.Close();
    ReceiveAndPoll();
    const std::string address = "127.0.0.1:" + std::to_string(client->port);
    EXPECT_TRUE(capture->ContainsAtLevel("AutorizationClient: connection closed without a reply: " + address,
        LogLevelError.value));
    EXPECT_TRUE(RequestClosed());
    EXPECT_FALSE(client->GetSocket()->GetClient());
    EXPECT_EQ(Data().error, LoginData::kNoReply);
}

// A request that ends without the account tells the player: on the open login screen, else on the next one.
TEST_F(Authorization, EveryEndWithoutTheAccountHasWordsForThePlayer)
{
    enum class End { Refused, ErrorReply, ClosedWithoutAReply };
    struct Case {
        End end;
        std::string text;
        // The start of the expected log entry. For the error reply it equals the player's text, as
        // that text is itself what gets logged.
        std::string line;
    };
    const Case cases[] = {
        { End::Refused, "Cannot connect to the server. Please try again later.", "Cannot connect to AutorizationServer: " },
        { End::ErrorReply, "Wrong login or password.", "Wrong login or password." },
        { End::ClosedWithoutAReply, "The server did not answer. Please try again later.",
            "AutorizationClient: connection closed without a reply: " },
    };
    // The loop switches the client between this port and a closed one, so the peer's own port is
    // kept to go back to.
    const uint16_t open = client->port;
    uint16_t closed = 0;
    {
        ScriptedPeer gone;
        closed = gone.GetPort();
    }
    auto login = [&] { return client->Login(kLogin, kDigest); };
    for (bool screenOpen : { false, true }) {
        for (const Case& c : cases) {
            // A screen left from the last round would show the error and spoil the rounds that
            // expect none to be open.
            ScreenManager::Instance()->RemoveAll();
            IntrusivePtr<LoginScreen> screen = screenOpen ? OpenLoginScreen() : nullptr;
            Data().Reset();
            capture->Clear();
            client->port = c.end == End::Refused ? closed : open;
            if (c.end == End::Refused) {
                ASSERT_TRUE(login());
                ConnectAndSend();
            } else if (c.end == End::ErrorReply) {
                Exchange(login, Message(7, { 6 }));
            } else {
                Deliver(login);
                peer.Close();
                ReceiveAndPoll();
            }
            EXPECT_FALSE(client->GetTask()) << c.line;
            // The cause in one line, and the player's words not logged again; an error reply shown on the open
            // screen is not logged.
            int lines = 0;
            // The search is pinned to position 0, so an entry counts when it begins with the
            // expected line, and the address that may follow does not matter.
            for (const LogCapture::Entry& entry : capture->GetEntries())
                lines += entry.level >= LogLevelError.value && entry.text.rfind(c.line, 0) == 0 ? 1 : 0;
            EXPECT_EQ(lines, screenOpen && c.end == End::ErrorReply ? 0 : 1) << capture->AllText();
            // Skipped for the error reply, where the two strings are equal and the text is
            // expected in the log when no screen is open.
            if (c.text != c.line) {
                EXPECT_FALSE(capture->Contains(c.text)) << capture->AllText();
            }
            if (screenOpen) {
                EXPECT_EQ(screen->GetPage(), LoginScreen::kPageError) << c.line;
                EXPECT_EQ(screen->GetErrorText(), c.text);
                EXPECT_EQ(Data().unshownError, "");
            } else {
                // With no screen to show them, the words are kept in the login data for the next
                // one, and the request still counts as answered.
                EXPECT_EQ(Data().unshownError, c.text);
                EXPECT_TRUE(Data().IsAnswered());
            }
        }
    }
}

// Reply and close are both sent before the client reads once. The reply must be handled first, or
// the player would be told that the server did not answer.
TEST_F(Authorization, ReplyJustBeforeTheCloseCounts)
{
    Deliver([&] { return client->Login(kLogin, kDigest); });
    ASSERT_TRUE(peer.Send(Message(7, { 200 })));
    peer.Close();
    ReceiveAndPoll();
    EXPECT_EQ(Data().error, 200);
    EXPECT_TRUE(RequestClosed());
    EXPECT_FALSE(capture->Contains("without a reply"));
}

TEST_F(Authorization, OnlyTheSecondOfTwoRequestsIsAnswered)
{
    auto login = [&] { return client->Login(kLogin, kDigest); };
    Deliver(login);
    // Held so that the replaced socket can still be compared and asked for its state after the
    // client has let go of it.
    IntrusivePtr<SocketClient> first = client->GetSocket();
    // This reply goes out on the first connection, but the client makes no pass before the second
    // request. If it were still read, the error would be 200 and not 0.
    ASSERT_TRUE(peer.Send(Message(7, { 200 })));
    Exchange(login, Message(7, Concat({ { 0, 1, 1, 0, 0 }, kOneServer })));
    EXPECT_NE(client->GetSocket(), first);
    EXPECT_TRUE(first->IsDisconnected());
    EXPECT_EQ(peer.GetMessages().size(), 2u);
    EXPECT_EQ(Data().error, 0);
    EXPECT_EQ(Data().servers.size(), 1u);
}

// Passes broken bodies straight to HandleReply, without a connection. A refused reply must be
// dropped whole, even if its first fields could be read.
TEST_F(Authorization, ShortAndLyingBodiesStoreNothing)
{
    struct Case {
        const char* name;
        uint16_t id;
        Bytes body;
    };
    // Counts are signed 16-bit numbers, low byte first: FF FF is -1 and FE FF is -2. The others
    // promise more than follows: 16 nicks with one record, a text of 50 bytes with 5 left, 2
    // servers with one record, 3 suggestions with one name.
    const Case cases[] = {
        { "empty", 7, {} },
        { "ends before the flag", 7, { 0 } },
        { "negative nick count", 7, { 0, 1, 1, 0xFF, 0xFF, 0, 0 } },
        { "nick count past the body", 7, Concat({ { 0, 1, 1, 0x10, 0 }, ShortNick("a", 0) }) },
        { "nick string past the body", 7, { 0, 1, 1, 1, 0, 50, 0, 'a', 0, 0, 0, 0 } },
        { "server count past the body", 7, Concat({ { 0, 1, 1, 0, 0, 2, 0 }, Server("h", 1, 1, "n") }) },
        { "negative server count", 7, { 0, 1, 1, 0, 0, 0xFF, 0xFF } },
        { "nick reply cut after the status", 15, { 0, 2, 0 } },
        { "negative suggestion count", 15, { 0, 2, 1, 0xFE, 0xFF } },
        { "suggestion count past the body", 15, Concat({ { 0, 2, 1, 3, 0 }, WireText("a") }) },
    };
    IntrusivePtr<LoginScreen> screen = OpenLoginScreen();
    screen->SetPage(LoginScreen::kPageLogin);
    for (const Case& c : cases) {
        Data().Reset();
        // One server and one nick are put in beforehand, so that a refused reply which clears or
        // replaces the lists is noticed as well.
        Data().servers = { MakeCounted<GameServerInfo>() };
        Data().nicks.nicks.resize(1);
        capture->Clear();
        // The message is written to a stream and read back, so HandleReply gets it in the form in
        // which it would arrive.
        EXPECT_FALSE(client->HandleReply(DataGramFromStream(DataGramToStream(Message(c.id, c.body))))) << c.name;
        EXPECT_TRUE(capture->ContainsAtLevel("refused", LogLevelWarning.value)) << c.name;
        EXPECT_EQ(Data().error, LoginData::kNoReply) << c.name;
        EXPECT_EQ(Data().servers.size(), 1u) << c.name;
        EXPECT_EQ(Data().nicks.GetCount(), 1u) << c.name;
        EXPECT_EQ(Data().suggestedNick, "") << c.name;
        EXPECT_EQ(screen->GetPage(), LoginScreen::kPageLogin) << c.name;
    }
}

// Gives the fields values that differ from the reset ones, so that a field Reset forgets would
// show. Login, password and digest must survive, as a later request needs them.
TEST(LoginData, ResetKeepsTheCredentials)
{
    LoginData data;
    data.login = kLogin;
    data.password = kPassword;
    data.passwordDigest = kDigest;
    data.nick = "Hero";
    data.suggestedNick = "Hero1";
    data.serverId = 3;
    data.nickChoice = 7;
    data.replyFlag = true;
    data.characterId = 9;
    data.characterLevel = 4;
    data.deletionCountdown = 100;
    data.error = 0;
    data.nicks.nicks.resize(2);
    data.servers = { MakeCounted<GameServerInfo>() };
    data.Reset();
    EXPECT_EQ(data.login, kLogin);
    EXPECT_EQ(data.password, kPassword);
    EXPECT_EQ(data.passwordDigest, kDigest);
    EXPECT_TRUE(data.HasCredentials());
    EXPECT_EQ(data.nick, "");
    EXPECT_EQ(data.suggestedNick, "");
    EXPECT_EQ(data.serverId, 0);
    // Not every field resets to zero: the nick choice goes to 1, the countdown to -1 and the error
    // to 255, since an error of 0 would read as success.
    EXPECT_EQ(data.nickChoice, 1);
    EXPECT_FALSE(data.replyFlag);
    EXPECT_EQ(data.characterId, 0);
    EXPECT_EQ(data.characterLevel, 0);
    EXPECT_EQ(data.deletionCountdown, -1);
    EXPECT_EQ(data.error, 255);
    EXPECT_EQ(data.nicks.GetCount(), 0u);
    EXPECT_TRUE(data.servers.empty());
}

}
