/*
 * Prepares web addresses for three uses: encoding a query value, shortening an address for the
 * log, and finding the host it leads to. ReadWebHost cuts the authority out of the address, splits
 * it into user part, host and port, and then judges the pieces with the byte tests above it. It
 * fills in the host even when the address is not plain, so a caller must look at both fields.
 */
#include "core/util/WebAddress.h"

#include "core/log/OutsideText.h"
#include "core/util/TextCase.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::array<std::string_view, 2> kWebSchemes = { "http://", "https://" };
constexpr std::string_view kSubDelimiters = "!$&'()*+,;=";
constexpr std::string_view kIPv6Bytes = "0123456789abcdef:.";
constexpr size_t kMaxPortDigits = 5;
constexpr unsigned kMaxPort = 65535;

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// What a host name and a user part hold alike for every reader, percent-encoding aside.
bool IsNameByte(char c)
{
    return IsUnreserved(static_cast<unsigned char>(c)) || kSubDelimiters.find(c) != std::string_view::npos;
}

bool IsUserByte(char c)
{
    return IsNameByte(c) || c == ':';
}

// The length of the scheme with its "://"; 0 when it is neither of the web's.
size_t WebSchemeLength(const std::string& address)
{
    for (std::string_view scheme : kWebSchemes) {
        // An address shorter than the scheme gives a shorter piece, which simply compares unequal.
        if (ToLower(address.substr(0, scheme.size())) == scheme)
            return scheme.size();
    }
    return 0;
}

// A lower-cased host: a name, or an IPv6 address in brackets.
bool IsPlainHost(std::string_view host)
{
    // More than two characters, so that empty brackets do not count as an address.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        const std::string_view address = host.substr(1, host.size() - 2);
        return address.find_first_not_of(kIPv6Bytes) == std::string_view::npos
            && address.find(':') != std::string_view::npos;
    }
    // One trailing dot was folded away: a second leaves an empty name at the end.
    return !host.empty() && host.back() != '.' && std::all_of(host.begin(), host.end(), IsNameByte);
}

// Nothing, or ":" and up to five digits of at most 65535.
bool IsPlainPort(std::string_view port)
{
    if (port.empty())
        return true;
    const std::string_view digits = port.substr(1);
    // The order matters: stoul runs only on one to five digits, so it can neither throw nor
    // overflow. A lone ":" passes, ":65536" does not, and leading zeros count towards the five.
    return port.front() == ':' && digits.size() <= kMaxPortDigits
        && digits.find_first_not_of("0123456789") == std::string_view::npos
        && (digits.empty() || std::stoul(std::string(digits)) <= kMaxPort);
}

}

std::string PercentEncode(const std::string& value)
{
    std::string encoded;
    encoded.reserve(value.size());
    for (char c : value) {
        // Unsigned, so that the shift below gives an index from 0 to 15: a space, 0x20, becomes
        // "%20".
        const unsigned char byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            encoded += c;
            continue;
        }
        encoded += '%';
        encoded += kHexDigits[byte >> 4];
        encoded += kHexDigits[byte & 0x0F];
    }
    return encoded;
}

std::string AddressForLog(const std::string& address)
{
    // Cut first, so that a "/" or "@" in the query cannot be taken for part of the authority.
    std::string shown = address.substr(0, address.find_first_of("?#"));
    const size_t scheme = shown.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = shown.find('/', hostStart);
    const size_t user = shown.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (scheme != std::string::npos && user != std::string::npos && user >= hostStart)
        shown.erase(hostStart, user + 1 - hostStart);
    return OutsideText(shown);
}

WebHost ReadWebHost(const std::string& address)
{
    const size_t start = WebSchemeLength(address);
    if (start == 0)
        return {};
    // Without an end character the search gives npos, which min turns into the address length.
    const size_t end = std::min(address.find_first_of(kWebAuthorityEnd, start), address.size());
    const std::string_view authority(address.data() + start, end - start);
    const size_t at = authority.rfind('@');
    const std::string_view user = authority.substr(0, at == std::string_view::npos ? 0 : at);
    const std::string_view hostAndPort = authority.substr(at == std::string_view::npos ? 0 : at + 1);
    // The port follows the first colon, or the closing bracket of an IPv6 address.
    size_t portStart = hostAndPort.find(':');
    if (hostAndPort.starts_with('[')) {
        const size_t close = hostAndPort.find(']');
        // With no closing bracket the whole rest becomes the host, which IsPlainHost refuses for
        // its "[".
        portStart = close == std::string_view::npos ? hostAndPort.size() : close + 1;
    }
    WebHost read;
    read.host = ToLower(std::string(hostAndPort.substr(0, portStart)));
    // Only one dot is removed, so "example.com." and "example.com" read as the same host.
    if (read.host.ends_with('.'))
        read.host.pop_back();
    read.plain = (end == address.size() || address[end] != '\\') && user.find('@') == std::string_view::npos
        && std::all_of(user.begin(), user.end(), IsUserByte) && IsPlainHost(read.host)
        && IsPlainPort(hostAndPort.substr(std::min(portStart, hostAndPort.size())));
    return read;
}
