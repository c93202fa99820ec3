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
        "http://x",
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
    };
    for (const Case& c : cases) {
        OpenedTargets opener;
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        EXPECT_FALSE(OpenWebPage(c.address)) << c.address;
        EXPECT_TRUE(opener.targets.empty()) << c.address;
        EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value),
            "Refusing to open \"" + c.logged + "\": not an http or https address with a host\n")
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

TEST(OpenSitePage, OpensOnlyTheWebSitesHostWhateverItsCasePortOrUserPart)
{
    Config::Instance()->data->homeLink = "https://Tarvex.example:8443/home";
    const struct {
        std::string address;
        std::string refusedHost;
    } cases[] = {
        { "https://tarvex.example/pay?access=secret", "" },
        { "http://TARVEX.example:80/pay?access=secret", "" },
        { "https://someone@tarvex.example/pay?access=secret", "" },
        { "https://pay.example/give?access=secret", "pay.example" },
        { "https://tarvex.example.pay.example/give?access=secret", "tarvex.example.pay.example" },
        { "https://tarvex.example@pay.example/give?access=secret", "pay.example" },
        { "https://pay.example#tarvex.example", "pay.example" },
        { "https://[::1]:8443/give?access=secret", "[::1]" },
        { "file:///etc/passwd", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        OpenedTargets opener;
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        const bool opens = c.refusedHost.empty() && c.address.rfind("file:", 0) != 0;
        EXPECT_EQ(OpenSitePage(c.address), opens);
        EXPECT_EQ(opener.targets, opens ? std::vector<std::string> { c.address } : std::vector<std::string> {});
        if (!c.refusedHost.empty()) {
            EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value),
                "Refusing to open a page on \"" + c.refusedHost + "\" that the server sent: not the web site's host\n");
        }
        EXPECT_FALSE(capture->Contains("secret"));
        EXPECT_FALSE(capture->Contains("passwd"));
    }
}

}
