/*
 * Starts the client program as a child process in a temporary home and judges it from outside, by
 * its exit code, output streams, log and stored files. Tests of a running client write a config,
 * start it, wait for a log line that shows how far it has come, and end it with SIGTERM. The
 * others expect it to end by itself: beside another instance or the loader, without the loader's
 * switch, or on a switch or port that is answered at once. Local servers take the place of the
 * real ones.
 */
#include "client/GameClient.h"
#include "core/log/OutsideText.h"
#include "platform/InstanceLock.h"
#include "support/ClientProcess.h"
#include "support/HttpTestServer.h"
#include "support/ScriptedPeer.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The host and port are given, so no address is looked up. The tests expect the connection to port
// 7000 to fail, so nothing may listen there. The password holds a word that is easy to search for
// in logs and output.
const std::vector<std::string> kArguments = { "-A", "player", "hunter2-password", "127.0.0.1", "7000" };
// Compared with the program's output character by character, so a change to the program's usage
// text has to be made here too.
const std::string kUsage = "Usage: tarvex -a <login> <password> [<server host> <port>]\n"
                           "       tarvex -h | --help | --version\n"
                           "The password may also be given as its MD5 digest (32 hexadecimal digits).\n"
                           "Without -a the program starts the configured loader instead.\n";

// Has to run before Start, as the client reads its settings then. The settings are given as ready
// XML elements. The folder is created here because no client has run in this home yet, and the
// temporary stream is closed at the end of the statement, so the child finds a complete file.
void WriteConfig(const ClientProcess& client, const std::string& settings)
{
    std::filesystem::create_directories(client.StoragePath());
    std::ofstream(client.StoragePath() + "/config.xml") << "<config>" << settings << "</config>\n";
}

// Started windowed with the loader's switch and run into its main loop. Use ASSERT_NO_FATAL_FAILURE.
void StartWindowed(ClientProcess& client)
{
    WriteConfig(client, "<fullscreen>0</fullscreen>");
    ASSERT_TRUE(client.Start(kArguments));
    ASSERT_TRUE(client.WaitForLog("* Game parameters version: ")) << client.ReadLog();
}

TEST(Startup, RunsToTheMainLoopAndEndsOnAQuitRequest)
{
    TempFolder home;
    ClientProcess client(home);
    // The frame limit is out of range on purpose; the end of the test looks for the value that
    // replaces it.
    WriteConfig(client, "<maxfps>-5</maxfps><fullscreen>0</fullscreen>");
    ASSERT_TRUE(client.Start(kArguments));
    ASSERT_TRUE(client.WaitForLog("* Game parameters version: ")) << client.ReadLog();
    // The login's connect gives up on the main loop's passes.
    EXPECT_TRUE(client.WaitForLog("Cannot connect to AutorizationServer: 127.0.0.1:7000")) << client.ReadLog();
    // Read while the client runs: the switch and the login may stay visible to other processes,
    // the password may not.
    std::string visible = client.VisibleCommandLine();
    EXPECT_NE(visible.find("-A player"), std::string::npos) << visible;
    EXPECT_EQ(visible.find("hunter2"), std::string::npos) << visible;
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(), 0);

    std::string log = client.ReadLog();
    for (const char* line : { "Storage path is: ", "SceneGraph is constructed.", "Packages loaded: 0",
             "Found resources for language: Russian", "Current language is: English",
             " * Auth. server: 127.0.0.1:7000", "Cannot connect to AutorizationServer: 127.0.0.1:7000",
             "Incoming data size: 0", "Outcoming data size: 0", "* Core shutdown" })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Detecting authorization server address"), std::string::npos);

    // The digest is searched for as well, because the program accepts it in place of the password.
    std::string everything = log + client.ReadOutput();
    EXPECT_EQ(everything.find("hunter2"), std::string::npos);
    EXPECT_EQ(everything.find(MakePasswordDigest("hunter2-password")), std::string::npos);

    // The path is written out in full, which also pins where the storage folder lies below the
    // home. The limit of -5 must have been replaced by 100 in the file.
    std::string config = home.ReadFile("share/kelvad/tarvex/config.xml");
    EXPECT_NE(config.find("<maxfps>100</maxfps>"), std::string::npos) << config;
}

TEST(Startup, FetchesTheAuthorizationServerFromTheConfiguredAddressFileHost)
{
    HttpTestServer server;
    server.Set("/platform/authserverip.conf", HttpTestServer::Answer::Ok("127.0.0.1\r\n7001\r\n"));
    TempFolder home;
    ClientProcess client(home);
    WriteConfig(client, "<fullscreen>0</fullscreen><addressfilehost>127.0.0.1:" + std::to_string(server.Port())
            + "</addressfilehost>");
    // Without a host and port on the command line, the client has to ask the address file host
    // from its config.
    ASSERT_TRUE(client.Start({ "-A", "player", "hunter2-password" }));
    ASSERT_TRUE(client.WaitForLog("* Game parameters version: ")) << client.ReadLog();
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(), 0);

    std::string log = client.ReadLog();
    EXPECT_NE(log.find("Detecting authorization server address..."), std::string::npos) << log;
    EXPECT_NE(log.find(" * Auth. server: 127.0.0.1:7001"), std::string::npos) << log;
    ASSERT_EQ(server.RequestLines().size(), 1u);
    // A result of 0 from rfind at position 0 means that the line starts with this text, so the
    // rest of the request line stays open.
    EXPECT_EQ(server.RequestLines()[0].rfind("GET /platform/authserverip.conf ", 0), 0u) << server.RequestLines()[0];
}

TEST(Startup, SecondStartAsksTheFirstToComeForwardAndEnds)
{
    TempFolder home;
    ClientProcess first(home);
    ASSERT_NO_FATAL_FAILURE(StartWindowed(first));

    // The same home as the first, so both processes meet at one instance lock.
    ClientProcess second(home);
    ASSERT_TRUE(second.Start(kArguments));
    EXPECT_EQ(second.Wait(), 255);
    EXPECT_TRUE(first.WaitForLog("Another start asked to bring the window forward")) << first.ReadLog();
    // A start moves the log it finds to log_old.txt. Its absence shows that the second process
    // ended before it touched the log the first is still writing.
    EXPECT_FALSE(std::filesystem::exists(first.StoragePath() + "/log_old.txt"));

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
}

TEST(Startup, EndsAtOnceWhileTheLoaderRuns)
{
    TempFolder home;
    ClientProcess client(home);
    // This process takes the loader's lock itself, so it must use the runtime folder of the
    // client's home for the client to find the lock held.
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    platform::InstanceLock loader;
    ASSERT_EQ(loader.Acquire("LauncherQuorrel"), platform::InstanceLock::State::Acquired);

    ASSERT_TRUE(client.Start(kArguments));
    EXPECT_EQ(client.Wait(), 255);
    // Without a log file, the client must have ended before it opened one.
    EXPECT_FALSE(std::filesystem::exists(client.StoragePath() + "/log.txt"));
}

// The start after a crash asks for files that are there: the crash report and the crashed run's log, which this
// start has moved to the old log.
TEST(Startup, AfterACrashTheNextStartAsksForTheFilesItKeeps)
{
    TempFolder home;
    ClientProcess crashed(home);
    ASSERT_NO_FATAL_FAILURE(StartWindowed(crashed));
    crashed.Signal(SIGSEGV);
    // The result is -1 because the process was ended by a signal and has no exit code of its own.
    EXPECT_EQ(crashed.Wait(), -1);

    ClientProcess next(home);
    ASSERT_TRUE(next.Start(kArguments));
    // Only the next run logs the crash; the log it waits in is then its own.
    ASSERT_TRUE(next.WaitForLog("Fatal: \nAddress: 0x")) << next.ReadLog();
    ASSERT_TRUE(next.WaitForLog("* Game parameters version: ")) << next.ReadLog();
    next.Signal(SIGTERM);
    EXPECT_EQ(next.Wait(), 0);

    // Headless, the question goes to standard error and the answer is No.
    const std::string errors = next.ReadStandardError();
    const size_t asked = errors.find("please send us the files ");
    // If the first text is missing, asked is npos and a search from there finds nothing, so the
    // one assertion below covers both texts.
    const size_t listEnd = errors.find(" from the folder\n" + next.StoragePath() + "/\nto our e-mail address", asked);
    ASSERT_NE(listEnd, std::string::npos) << errors;
    const std::string list = errors.substr(asked, listEnd - asked);
    std::vector<std::string> names;
    // The names stand in double quotes within the list; the group takes the text between them.
    const std::regex quoted("\"([^\"]+)\"");
    for (auto name = std::sregex_iterator(list.begin(), list.end(), quoted); name != std::sregex_iterator(); ++name)
        names.push_back((*name)[1]);
    // Exactly two files are asked for: the crash report, named with eight upper-case hexadecimal
    // digits, and the old log.
    ASSERT_EQ(names.size(), 2u) << list;
    EXPECT_TRUE(std::regex_match(names[0], std::regex("crash-[0-9A-F]{8}\\.txt"))) << names[0];
    EXPECT_EQ(names[1], "log_old.txt");
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(next.StoragePath() + "/" + name)) << name;
    // The old log ends where the crash ended the run.
    EXPECT_EQ(next.ReadStorageFile("log_old.txt").find("* Core shutdown"), std::string::npos);
    EXPECT_NE(next.ReadStorageFile("log_old.txt").find("* Game parameters version: "), std::string::npos);
}

TEST(Startup, WithoutTheLoaderSwitchStartsTheConfiguredLoader)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string loader;
        std::string line;
    };
    // Arguments without a switch lead to the loader as well as no arguments do. The relative path
    // gives a return code of -1, while the value for /bin/true is left open. The client itself
    // ends with 0 in all four cases, even when no loader could be started.
    const Case cases[] = {
        { {}, "", "Error: No loader is configured: the <loader> setting of config.xml is empty" },
        { { "player", "password" }, "", "Error: No loader is configured" },
        { {}, "/bin/true", "Launching /bin/true. Return code: " },
        { {}, "relative/loader", "Launching relative/loader. Return code: -1" },
    };
    for (const Case& c : cases) {
        TempFolder home;
        ClientProcess client(home);
        // An empty loader leaves the element out, so the message about an empty setting is tested
        // with a setting that is absent.
        WriteConfig(client, c.loader.empty() ? "" : "<loader>" + c.loader + "</loader>");
        ASSERT_TRUE(client.Start(c.arguments));
        EXPECT_EQ(client.Wait(), 0) << c.line;
        std::string log = client.ReadLog();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        // The scene graph belongs to the start of the game itself, which must not happen on this
        // path.
        EXPECT_EQ(log.find("SceneGraph is constructed."), std::string::npos) << log;
    }
}

// The switches answered at once, without a storage folder or an instance lock: the usage, the version and the
// usage for an unknown switch, each on its stream and with its exit code.
TEST(Startup, SwitchesOtherThanTheLoadersEndAtOnce)
{
    const std::string& usage = kUsage;
    struct Case {
        std::vector<std::string> arguments;
        int code;
        // A pattern.
        std::string output;
        std::string errors;
    };
    // The usage text contains characters with a meaning in patterns, such as brackets and bars.
    // Each gets a backslash in front, so that "[<server host>" becomes "\[<server host>" and
    // matches literally.
    const std::string usagePattern = std::regex_replace(usage, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    const Case cases[] = {
        { { "--help" }, 0, usagePattern, "" },
        { { "-h", "player", "password" }, 0, usagePattern, "" },
        // The build stamp as the window title shows it.
        { { "--version" }, 0, R"(Tarvex \(build [A-Z][a-z][a-z] [1-9][0-9]? [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\)
)", "" },
        { { "-b", "player", "password" }, 2, "", "Unknown switch -b\n" + usage },
        // Only the loader's switch is taken in either case.
        { { "-H" }, 2, "", "Unknown switch -H\n" + usage },
    };
    for (const Case& c : cases) {
        TempFolder home;
        ClientProcess client(home);
        ASSERT_TRUE(client.Start(c.arguments));
        EXPECT_EQ(client.Wait(), c.code) << c.arguments[0];
        // The pattern has to match the whole output, so an empty one allows no output at all.
        EXPECT_TRUE(std::regex_match(client.ReadStandardOutput(), std::regex(c.output))) << client.ReadStandardOutput();
        EXPECT_EQ(client.ReadStandardError(), c.errors) << c.arguments[0];
        // Checking for emptiness throws if the folder doesn't exist, so both folders are there and
        // the client has put nothing into them.
        EXPECT_TRUE(std::filesystem::is_empty(home / "share")) << c.arguments[0];
        EXPECT_TRUE(std::filesystem::is_empty(home / "runtime")) << c.arguments[0];
    }
}

// A port on the loader's command line is a whole number from 0 to 65535, in decimal digits: any other text is refused
// with the usage before anything starts.
TEST(Startup, APortThatIsNoWholeNumberUpTo65535IsAUsageError)
{
    // Several of these would pass a careless conversion: "12x" starts with a number, -1 becomes
    // 65535 in 16 bits, and 4294967297 is 2^32 + 1, which becomes 1 in 32 bits. 65536 is the first
    // value above the range.
    for (const std::string port : { "99999", "-1", "12x", "65536", "", "+5", " 5", "5 ", "0x10", "1e3", "4294967297",
             "\xD9\xA3", "7\n" }) {
        SCOPED_TRACE(port);
        TempFolder home;
        ClientProcess client(home);
        ASSERT_TRUE(client.Start({ "-a", "player", "hunter2-password", "127.0.0.1", port }));
        EXPECT_EQ(client.Wait(), 2);
        // The message shows the port as OutsideText renders it, so the expected text is built with
        // the same function. The usage follows on the same stream.
        EXPECT_EQ(client.ReadStandardError(),
            "Port \"" + OutsideText(port) + "\" is not a whole number from 0 to 65535\n" + kUsage);
        EXPECT_EQ(client.ReadStandardOutput(), "");
        EXPECT_TRUE(std::filesystem::is_empty(home / "share"));
        EXPECT_TRUE(std::filesystem::is_empty(home / "runtime"));
    }
}

// The ports that are taken: 0, as a missing port, asks the address server; any other is the server's.
TEST(Startup, APortFrom0To65535IsTaken)
{
    HttpTestServer server;
    server.Set("/platform/authserverip.conf", HttpTestServer::Answer::Ok("127.0.0.1\r\n7001\r\n"));
    struct Case {
        std::vector<std::string> arguments;
        std::string server;
        bool asked;
    };
    // Leading zeros don't change the value, so "0080" is port 80. For 0 and for a missing port the
    // expected server is the one from the address file, although a host was given.
    const Case cases[] = {
        { { "-a", "player", "hunter2-password", "127.0.0.1", "1" }, "127.0.0.1:1", false },
        { { "-A", "player", "hunter2-password", "127.0.0.1", "65535" }, "127.0.0.1:65535", false },
        { { "-a", "player", "hunter2-password", "127.0.0.1", "0080" }, "127.0.0.1:80", false },
        { { "-a", "player", "hunter2-password", "127.0.0.1", "0" }, "127.0.0.1:7001", true },
        { { "-a", "player", "hunter2-password", "127.0.0.1" }, "127.0.0.1:7001", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        TempFolder home;
        ClientProcess client(home);
        WriteConfig(client, "<fullscreen>0</fullscreen><addressfilehost>127.0.0.1:" + std::to_string(server.Port())
                + "</addressfilehost>");
        ASSERT_TRUE(client.Start(c.arguments));
        ASSERT_TRUE(client.WaitForLog("* Game parameters version: ")) << client.ReadLog();
        client.Signal(SIGTERM);
        EXPECT_EQ(client.Wait(), 0);
        const std::string log = client.ReadLog();
        EXPECT_NE(log.find(" * Auth. server: " + c.server + "\n"), std::string::npos) << log;
        // Checked both ways: a given port must not cause a lookup, and a missing one must.
        EXPECT_EQ(log.find("Detecting authorization server address...") != std::string::npos, c.asked) << log;
    }
}

// With no audio device, the terminal shows the warnings and errors of the way to the login page, in the log's own
// line format: the one line that sound is off and the refused login. The log file keeps every line.
TEST(Startup, TheTerminalShowsTheWarningsAndErrorsOfTheWayToTheLoginPage)
{
    // The peer takes a port and gives it up at the end of the block, which leaves a number where a
    // connection should be refused.
    uint16_t refused = 0;
    {
        ScriptedPeer gone;
        refused = gone.GetPort();
    }
    TempFolder home;
    ClientProcess client(home);
    client.SetEnvironment("ALSOFT_DRIVERS", "no-such-backend");
    WriteConfig(client, "<fullscreen>0</fullscreen>");
    ASSERT_TRUE(client.Start({ "-a", "player", "hunter2-password", "127.0.0.1", std::to_string(refused) }));
    // The login page is the end of the way under test, so the client is stopped only after its
    // page has been loaded.
    ASSERT_TRUE(client.WaitForLog("Loaded: /-gui/loginscreen.xml")) << client.ReadLog();
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(), 0);

    const std::string log = client.ReadLog();
    std::vector<std::string> shown;
    std::istringstream terminal(client.ReadStandardError());
    // A line is a date, a time, a colon and a space, then indentation in steps of two spaces, then
    // the text. The second group holds the text without stamp and indentation, which is what gets
    // compared.
    const std::regex format(R"([0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}: (  )*(.*))");
    for (std::string line; std::getline(terminal, line);) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, format)) << line;
        shown.push_back(parts[2]);
        EXPECT_NE(log.find(parts[2].str() + "\n"), std::string::npos) << line;
    }
    // The whole list is compared, so an additional line, a missing one or another order fails the
    // test.
    const std::vector<std::string> expected = {
        "Error: Failed to create Audiere audio device. There is no audio device: sound is off.",
        "Warning: ClientID 0: error 111",
        "Error: Cannot connect to AutorizationServer: 127.0.0.1:" + std::to_string(refused) + " (Connection refused)",
    };
    EXPECT_EQ(shown, expected) << client.ReadStandardError();
    // These lines must be in the log file although the comparison above has shown that the
    // terminal doesn't get them.
    for (const char* line : { "Storage path is: ", "* Game parameters version: ", "Preload succeeded.",
             "Intro screen N 1 created", "Loaded: /-gui/loginscreen.xml", "[ Log target closed ]" })
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The log file has no message for single sounds either, so the terminal is quiet because none
    // was logged and not because it was filtered out.
    EXPECT_EQ(log.find("Failed to create Audiere sound object"), std::string::npos) << log;
}

}
