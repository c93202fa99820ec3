/*
 * Checks two treatments of web text: a value percent-encoded byte by byte, and an address cut down
 * for the log so that logins and queries are left out of it.
 */
#include "core/util/WebAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddress, PercentEncodingKeepsOnlyUnreservedBytes)
{
    // The last value is built with its length, as its leading zero byte would otherwise end it.
    const struct {
        std::string value;
        std::string encoded;
    } cases[] = {
        { "", "" },
        { "Az09-._~", "Az09-._~" },
        { "a b&c=d?e#f/g+h%i\"", "a%20b%26c%3Dd%3Fe%23f%2Fg%2Bh%25i%22" },
        { std::string("\x00\x7F\xC0\xFF", 4), "%00%7F%C0%FF" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentEncode(c.value), c.encoded) << c.value;
}

TEST(WebAddress, LogFormKeepsSchemeHostAndPath)
{
    // User information is cut only from the host part, so the @ in "/path@x" stays.
    const struct {
        std::string address;
        std::string logged;
    } cases[] = {
        { "https://shop.example/shop/charge.php?login=Bob&hash=x", "https://shop.example/shop/charge.php" },
        { "https://user:pw@shop.example:8080/a/b#top", "https://shop.example:8080/a/b" },
        { "https://shop.example?q=1", "https://shop.example" },
        { "http://host/path@x?y", "http://host/path@x" },
        { "/local/folder", "/local/folder" },
        { "line\nbreak?x", "line\\nbreak" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressForLog(c.address), c.logged) << c.address;
}

}
