/*
 * Runs DownloadUrl against a test HTTP server and checks what a caller sees: the result, the
 * buffer and the size. The size goes in as the capacity of the buffer and comes out as the number
 * of bytes stored. Failures are also checked through the log, which has to name the URL without
 * its query.
 */
#include "core/net/DownloadUrl.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kTimeout = 5000;

TEST(DownloadUrl, ReadsTheAnswerIntoTheBuffer)
{
    HttpTestServer server;
    server.Set("/auth.txt", HttpTestServer::Answer::Ok("auth.example\r\n7000\r\n"));
    char buffer[100];
    uint32_t size = sizeof buffer;
    ASSERT_TRUE(DownloadUrl(server.Url("/auth.txt"), kTimeout, buffer, &size));
    EXPECT_EQ(std::string(buffer, size), "auth.example\r\n7000\r\n");
    EXPECT_EQ(server.RequestLines(), std::vector<std::string> { "GET /auth.txt HTTP/1.1" });
}

TEST(DownloadUrl, LongAnswerIsCutAtTheBuffer)
{
    HttpTestServer server;
    std::string body;
    for (int i = 0; i < 300; ++i)
        body += static_cast<char>('a' + i % 26);
    server.Set("/long", HttpTestServer::Answer::Ok(body));
    char buffer[100];
    uint32_t size = sizeof buffer;
    ASSERT_TRUE(DownloadUrl(server.Url("/long"), kTimeout, buffer, &size));
    // A cut answer still counts as success: the caller gets 100 of the 300 bytes, and a full
    // buffer is the one hint of the loss.
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(std::string(buffer, size), body.substr(0, 100));
}

TEST(DownloadUrl, OpensOnlyWithoutABuffer)
{
    HttpTestServer server;
    server.Set("/file", HttpTestServer::Answer::Ok("content"));
    uint32_t size = 50;
    EXPECT_TRUE(DownloadUrl(server.Url("/file"), kTimeout, nullptr, &size));
    // Without a buffer the size is left alone, so 50 is not a count of bytes read. Both calls
    // still send a request, as the count below shows.
    EXPECT_EQ(size, 50u);
    char buffer[10];
    EXPECT_TRUE(DownloadUrl(server.Url("/file"), kTimeout, buffer, nullptr));
    EXPECT_EQ(server.RequestLines().size(), 2u);
}

TEST(DownloadUrl, EmptyAnswerIsStillOpened)
{
    HttpTestServer server;
    server.Set("/empty", HttpTestServer::Answer::Ok(""));
    char buffer[100];
    uint32_t size = sizeof buffer;
    EXPECT_TRUE(DownloadUrl(server.Url("/empty"), kTimeout, buffer, &size));
    // A failure leaves 0 here as well, so the result has to be tested to tell an empty answer from
    // none.
    EXPECT_EQ(size, 0u);
}

TEST(DownloadUrl, FollowsRedirects)
{
    HttpTestServer server;
    server.Set("/old", HttpTestServer::Answer::Redirect("/new"));
    server.Set("/new", HttpTestServer::Answer::Ok("moved"));
    char buffer[100];
    uint32_t size = sizeof buffer;
    ASSERT_TRUE(DownloadUrl(server.Url("/old"), kTimeout, buffer, &size));
    EXPECT_EQ(std::string(buffer, size), "moved");
}

TEST(DownloadUrl, FailuresLogTheUrl)
{
    HttpTestServer server;
    server.Set("/silent", HttpTestServer::Answer::Silent());
    std::string closedPort;
    {
        // This server lives just long enough to lend a URL whose port is closed again when the
        // block ends.
        HttpTestServer gone;
        closedPort = gone.Url("/auth.txt");
    }
    const std::vector<std::pair<std::string, uint32_t>> failing = {
        { server.Url("/missing"), kTimeout },   // 404
        { server.Url("/missing?hash=secret"), kTimeout },
        { closedPort, kTimeout },               // nobody listens
        { server.Url("/silent"), 100 },         // never answers
        { "file:///etc/passwd", kTimeout },     // not http
        { "not a url", kTimeout },
    };
    for (const auto& [url, timeout] : failing) {
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        char buffer[100];
        uint32_t size = sizeof buffer;
        EXPECT_FALSE(DownloadUrl(url, timeout, buffer, &size)) << url;
        EXPECT_EQ(size, 0u);
        // Without a '?' find gives npos and the whole URL is kept; "/missing?hash=secret" is
        // expected in the log as "/missing".
        const std::string logged = url.substr(0, url.find('?'));
        EXPECT_TRUE(capture->ContainsAtLevel("Cannot access URL: " + logged, LogLevelError.value)) << url;
        EXPECT_FALSE(capture->Contains("secret")) << url;
    }
}

}
