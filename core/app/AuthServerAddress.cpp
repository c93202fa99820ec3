/*
 * Finds the authorization server by downloading a short text and reading a host from its first
 * line and a port from its second. DetectAuthServerAddress fetches the bytes into a fixed buffer
 * and passes them to ParseAuthServerAddress, which writes its outputs only after both lines have
 * passed their checks. ParsePortArgument stands apart from that path and is stricter than
 * PortFromText.
 */
#include "core/app/AuthServerAddress.h"

#include "core/log/LogLine.h"
#include "core/net/DownloadUrl.h"
#include "core/util/xml/TextHelpers.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Every piece before a line break; the last piece counts as a line only when a break ends it.
std::vector<std::string> SplitAddressLines(std::string text)
{
    // Two-character breaks are reduced before the lone "\r"; the other way round, "\r\n" would
    // become two breaks and put an empty line between host and port.
    ReplaceAll(text, "\n\r", "\n");
    ReplaceAll(text, "\r\n", "\n");
    ReplaceAll(text, "\r", "\n");
    // This break ends the last piece, so "host\n80" gives two lines and an empty text gives one
    // empty line.
    text += "\n";
    std::vector<std::string> lines;
    size_t start = 0;
    size_t end = 0;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool IsPlainHost(const std::string& host)
{
    for (char c : host) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == ':' || c == '_';
        if (!allowed)
            return false;
    }
    return !host.empty();
}

}

std::string AddressFileUrl(const std::string& host)
{
    return "http://" + host + kAddressFilePath;
}

uint16_t PortFromText(const std::string& text)
{
    // The mask wraps instead of refusing: "65537" gives 1, while "65536" and text without a
    // leading number give 0, which ParseAuthServerAddress rejects.
    return static_cast<uint16_t>(std::atol(text.c_str()) & 0xFFFF);
}

bool ParsePortArgument(const std::string& text, uint16_t& port)
{
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Parsing into 32 bits lets 65536 be seen as too large instead of wrapping to 0; "80x" fails
    // because parsing stops before the end.
    if (error != std::errc() || stop != end || value > std::numeric_limits<uint16_t>::max())
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool ParseAuthServerAddress(const std::string& text, std::string& host, uint16_t& port)
{
    std::vector<std::string> lines = SplitAddressLines(text);
    if (lines.size() < 2)
        return false;
    uint16_t parsedPort = PortFromText(lines[1]);
    if (!IsPlainHost(lines[0]) || parsedPort == 0)
        return false;
    host = lines[0];
    port = parsedPort;
    return true;
}

bool DetectAuthServerAddress(const std::string& url, std::string& host, uint16_t& port)
{
    LogLine(LogLevelInfo) << "Detecting authorization server address...";
    char buffer[kAddressFileMaxSize];
    // Goes in as the buffer's capacity and is then used as the length received, so the text needs
    // no final zero byte.
    uint32_t size = sizeof buffer;
    bool fetched = DownloadUrl(url, kAddressFileTimeoutMs, buffer, &size);
    if (!fetched || !ParseAuthServerAddress(std::string(buffer, size), host, port)) {
        LogLine(LogLevelError) << "Unable to detect authorization server address";
        return false;
    }
    return true;
}
