#pragma once

#include <string>

// A query value with every byte outside the unreserved set ("A-Z a-z 0-9 - . _ ~") written as "%XX".
std::string PercentEncode(const std::string& value);

// What a log line may show of an address: scheme, host and path. The user part, the query and the
// fragment are dropped, so that no account value reaches the log.
std::string AddressForLog(const std::string& address);

// Where a browser ends the authority (user part, host and port) of a web address: other readers take no backslash.
inline constexpr const char* kWebAuthorityEnd = "/\\?#";

// The host of an "http://" or "https://" address as a browser reads it: the authority ends at "/", "\", "?" or
// "#"; the user part (up to the last "@") and the port are dropped; lower-cased, without a trailing dot, an IPv6
// address in its brackets. Plain when every reader of web addresses takes that same host from the address: one
// "@" at most, no backslash ending the authority, a user part and a host name of letters, digits and
// "-._~!$&'()*+,;=" only (no percent-encoded, non-ASCII or control byte), a port of digits up to 65535. The host
// is empty, and not plain, for another scheme.
struct WebHost {
    std::string host;
    bool plain { false };
};
WebHost ReadWebHost(const std::string& address);
