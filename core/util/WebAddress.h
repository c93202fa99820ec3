#pragma once

#include <string>

// A query value with every byte outside the unreserved set ("A-Z a-z 0-9 - . _ ~") written as "%XX".
std::string PercentEncode(const std::string& value);

// What a log line may show of an address: scheme, host and path. The user part, the query and the
// fragment are dropped, so that no account value reaches the log.
std::string AddressForLog(const std::string& address);
