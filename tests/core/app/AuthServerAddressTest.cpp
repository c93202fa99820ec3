/*
 * Checks how the authorization server's host and port are taken from a small text file, first from
 * strings and then over HTTP from a local test server. The host stands on the first line and the
 * port on the second. The HTTP tests cover the path from URL to parsed values, and the log
 * messages that go with success and failure.
 */
#include "core/app/AuthServerAddress.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(AuthServerAddress, AddressFileLines)
{
    struct Case {
        const char* text;
        bool found;
        const char* host;
        uint16_t port;
    };
    // Any of the line breaks \n, \r\n, \n\r and \r separates the two lines, and text after the
    // port is ignored. 72536 is accepted because 72536 - 65536 = 7000, while 65536 wraps to 0 and
    // is refused like a written 0. A host that is empty or holds a space or a semicolon is
    // refused.
    const Case cases[] = {
        { "auth.example\n7000\n", true, "auth.example", 7000 },
        { "auth.example\r\n7000", true, "auth.example", 7000 },
        { "auth.example\n\r7000", true, "auth.example", 7000 },
        { "10.0.0.1\r7000\rrest", true, "10.0.0.1", 7000 },
        { "auth.example\n72536", true, "auth.example", 7000 },
        { "auth.example\n7000abc", true, "auth.example", 7000 },
        { "auth.example", false, "", 0 },
        { "auth.example\n", false, "", 0 },
        { "auth.example\n0", false, "", 0 },
        { "auth.example\n65536", false, "", 0 },
        { "\n7000", false, "", 0 },
        { "auth example\n7000", false, "", 0 },
        { "auth.example;rm -rf\n7000", false, "", 0 },
        { "", false, "", 0 },
    };
    for (const Case& c : cases) {
        // These starting values show whether a failed parse writes to its outputs: both must come
        // back untouched.
        std::string host = "unchanged";
        uint16_t port = 1;
        EXPECT_EQ(ParseAuthServerAddress(c.text, host, port), c.found) << c.text;
        EXPECT_EQ(host, c.found ? c.host : "unchanged") << c.text;
        EXPECT_EQ(port, c.found ? c.port : 1) << c.text;
    }
}

// 65537 is 65536 + 1 and leaves 1; -1 has all 16 low bits set and leaves 65535. Text without
// digits gives 0, which the parser above refuses as a port.
TEST(AuthServerAddress, PortIsTheLow16BitsOfTheNumber)
{
    EXPECT_EQ(PortFromText("7000"), 7000);
    EXPECT_EQ(PortFromText("65537"), 1);
    EXPECT_EQ(PortFromText(""), 0);
    EXPECT_EQ(PortFromText("-1"), 65535);
}

TEST(AuthServerAddress, AddressFileFoundOnTheGivenHost)
{
    HttpTestServer server;
    server.Set("/platform/authserverip.conf", HttpTestServer::Answer::Ok("127.0.0.1\r\n7002\r\n"));
    std::string host;
    uint16_t port = 0;
    EXPECT_TRUE(DetectAuthServerAddress(AddressFileUrl("127.0.0.1:" + std::to_string(server.Port())), host, port));
    EXPECT_EQ(port, 7002);
}

TEST(AuthServerAddress, DetectedOverHttp)
{
    HttpTestServer server;
    server.Set("/platform/authserverip.conf", HttpTestServer::Answer::Ok("127.0.0.1\r\n7001\r\n"));
    server.Set("/one-line", HttpTestServer::Answer::Ok("127.0.0.1"));
    // The 99 letters and the line break already fill 100 bytes, so the port digits are lost and
    // detection fails.
    server.Set("/long", HttpTestServer::Answer::Ok(std::string(99, 'a') + "\n7001\n"));

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    std::string host;
    uint16_t port = 0;
    EXPECT_TRUE(DetectAuthServerAddress(server.Url("/platform/authserverip.conf"), host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 7001);
    EXPECT_TRUE(capture->Contains("Detecting authorization server address..."));
    EXPECT_FALSE(capture->Contains("Unable to detect"));

    // The file is read into 100 bytes: what lies beyond is cut.
    for (const char* path : { "/one-line", "/missing", "/long" }) {
        capture->Clear();
        EXPECT_FALSE(DetectAuthServerAddress(server.Url(path), host, port)) << path;
        EXPECT_TRUE(capture->ContainsAtLevel("Unable to detect authorization server address", LogLevelError.value))
            << path;
    }
}

}
