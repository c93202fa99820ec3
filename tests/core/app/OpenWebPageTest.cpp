#include "core/app/Config.h"
#include "core/app/OpenWebPage.h"
#include "core/log/LogLevel.h"
#include "platform/Shell.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes what would go to the desktop's opener instead of starting it.
class OpenedTargets {
public:
    OpenedTargets()
    {
        platform::SetDesktopOpenerOverride([this](const std::string& target) {
            targets.push_back(target);
            return true;
        });
    }
    ~OpenedTargets() { platform::SetDesktopOpenerOverride(nullptr); }

    std::vector<std::string> targets;
};

TEST(OpenWebPage, HandsWebAddressesToTheOpenerWhole)
{
    const std::string longest = "https://example.org/" + std::string(2028, 'a');
    const char* const cases[] = {
        "https://example.org/a?b=1",
        "http://example.org",
        "HTTPS://Example.org/Shop",
        "hTtP://user@example.org:8080/",
        "http://[::1]/",
        "http://[2001:DB8::1]:8080/",
        "http://x",
        "https://example.org./a",
        "https://user:pw@example.org:/a\\b?c=d@e\\f#g@h",
        "https://xn--bcher-kva.example/",
    };
    for (const char* text : cases) {
        const std::string address = text;
        OpenedTargets opener;
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        EXPECT_TRUE(OpenWebPage(address)) << address;
        EXPECT_EQ(opener.targets, std::vector<std::string> { address });
        EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "") << address;
    }
    OpenedTargets opener;
    ASSERT_EQ(longest.size(), 2048u);
    EXPECT_TRUE(OpenWebPage(longest));
    EXPECT_EQ(opener.targets, std::vector<std::string> { longest });
}

TEST(OpenWebPage, RefusesAnythingElseWithOneWarningOfSchemeAndHost)
{
    struct Case {
        std::string address;
        std::string logged;
    };
    const Case cases[] = {
        { "file:///etc/passwd", "file://" },
        { "/home", "" },
        { "-x", "" },
        { "--help", "" },
        { "javascript:x", "javascript:" },
        { "http://exa mple", "http://exa mple" },
        { "http://example.org/\x01?token=secret", "http://example.org" },
        { "http://example.org/a\nb", "http://example.org" },
        { "http://example.org/\x7F", "http://example.org" },
        { "https://example.org/\"a\"", "https://example.org" },
        { "https://example.org/'a'", "https://example.org" },
        { "https://example.org/" + std::string(2029, 'a') + "?token=secret", "https://example.org" },
        { "http://", "http://" },
        { "http:///path?token=secret", "http://" },
        { "https://user:secret@/", "https://" },
        { "https://:80/", "https://:80" },
        { "ftp://example.org/file?token=secret", "ftp://example.org" },
        { "example.org/page?token=secret", "" },
        { "", "" },
        { "https://pay.example\\@example.org/?token=secret", "https://pay.example" },
        { "https://pay.example@token@example.org/", "https://example.org" },
        { "https://ex%61mple.org/", "https://ex%61mple.org" },
        { "https://ex\xC3\xA4mple.org/", "https://ex\xC3\xA4mple.org" },
        { "https://example.org:65536/", "https://example.org:65536" },
        { "http://[::1/", "http://[::1" },
    };
    for (const Case& c : cases) {
        OpenedTargets opener;
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        EXPECT_FALSE(OpenWebPage(c.address)) << c.address;
        EXPECT_TRUE(opener.targets.empty()) << c.address;
        EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value),
            "Refusing to open \"" + c.logged + "\": not an http or https address whose host reads one way\n")
            << c.address;
        EXPECT_FALSE(capture->Contains("secret")) << c.address;
    }
}

TEST(OpenWebPage, AnOpenerThatCannotStartIsAnError)
{
    platform::SetDesktopOpenerOverride([](const std::string&) { return false; });
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    EXPECT_FALSE(OpenWebPage("https://example.org/a?token=secret"));
    EXPECT_TRUE(capture->ContainsAtLevel("Cannot start xdg-open for \"https://example.org\"", LogLevelError.value));
    EXPECT_FALSE(capture->Contains("secret"));
    platform::SetDesktopOpenerOverride(nullptr);
}

TEST(OpenSitePage, OpensOnlyTheWebSitesHostAsEveryReaderTakesIt)
{
    Config::Instance()->data->homeLink = "https://Tarvex.example:8443/home";
    const char* const opens = nullptr;
    const char* const otherHost = "not the web site's host";
    const char* const notPlain = "not a web address whose host reads one way";
    const struct {
        std::string address;
        const char* refusal;
        std::string namedHost;
    } cases[] = {
        { "https://tarvex.example/pay?access=secret", opens, "" },
        { "http://TARVEX.example:80/pay?access=secret", opens, "" },
        { "HTTPS://TarVex.Example./pay?access=secret", opens, "" },
        { "https://someone:secret@tarvex.example/pay", opens, "" },
        { "https://tarvex.example:/pay\\give?to=a@b#c@d", opens, "" },
        { "https://pay.example/give?access=secret", otherHost, "pay.example" },
        { "https://tarvex.example.pay.example/give?access=secret", otherHost, "tarvex.example.pay.example" },
        { "https://tarvex.example@pay.example/give?access=secret", otherHost, "pay.example" },
        { "https://tarvex.example:8443@pay.example/give", otherHost, "pay.example" },
        { "https://pay.example#@tarvex.example", otherHost, "pay.example" },
        { "https://pay.example?@tarvex.example", otherHost, "pay.example" },
        { "https://[::1]:8443/give?access=secret", otherHost, "[::1]" },
        // A browser reads "\" as "/"; other readers take the host after the "@", or refuse.
        { "https://pay.example\\@tarvex.example/give?access=secret", notPlain, "pay.example" },
        { "https://tarvex.example\\@pay.example/give", notPlain, "tarvex.example" },
        { "https://pay.example\\tarvex.example/give", notPlain, "pay.example" },
        // Readers split several "@" at the first or the last.
        { "https://secret@pay.example@tarvex.example/give", notPlain, "tarvex.example" },
        // Percent-encoded separators and bytes: some readers decode them before they split.
        { "https://pay.example%2F@tarvex.example/give", notPlain, "tarvex.example" },
        { "https://pay.example%40tarvex.example/give", notPlain, "pay.example%40tarvex.example" },
        { "https://t%61rvex.example/give", notPlain, "t%61rvex.example" },
        // An ideographic full stop: a dot to a browser.
        { "https://tarvex\xE3\x80\x82" "example/give", notPlain, "tarvex\xE3\x80\x82" "example" },
        { "https://tarvex.example../give", notPlain, "tarvex.example." },
        { "https://tarvex.example:99999/give", notPlain, "tarvex.example" },
        { "https://tarvex.example:80:80/give", notPlain, "tarvex.example" },
        { "https://tarvex.example:8o/give", notPlain, "tarvex.example" },
        { "https://[::1/give", notPlain, "[::1" },
        { "https://secret@/give", notPlain, "" },
        { "https:///tarvex.example/give", notPlain, "" },
        { "https://\\tarvex.example/give", notPlain, "" },
        { "https:tarvex.example/give", notPlain, "" },
        { "ftp://tarvex.example/give", notPlain, "" },
        { "file:///etc/passwd", notPlain, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        OpenedTargets opener;
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        const bool opened = c.refusal == opens;
        EXPECT_EQ(OpenSitePage(c.address), opened);
        EXPECT_EQ(opener.targets, opened ? std::vector<std::string> { c.address } : std::vector<std::string> {});
        const std::string warning = opened
            ? ""
            : "Refusing to open a page on \"" + c.namedHost + "\" that the server sent: " + c.refusal + "\n";
        EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), warning);
        EXPECT_FALSE(capture->Contains("secret"));
        EXPECT_FALSE(capture->Contains("passwd"));
    }
}

}
