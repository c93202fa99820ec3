#pragma once

#include <cstdint>
#include <string>

// The web server that publishes the authorization server's address (the default of its setting),
// and the file's path there.
inline constexpr const char* kAddressFileHost = "tarvex.example";
inline constexpr const char* kAddressFilePath = "/platform/authserverip.conf";
inline constexpr uint32_t kAddressFileTimeoutMs = 5000;
inline constexpr uint32_t kAddressFileMaxSize = 100;

// The address file's URL on the host (a name, optionally with ":port").
std::string AddressFileUrl(const std::string& host);

// The C library's atol of the text, low 16 bits.
uint16_t PortFromText(const std::string& text);

// A port given on the command line: decimal digits only (no sign, space or other base) for a number from 0 to 65535.
// False, with the port unchanged, for any other text.
bool ParsePortArgument(const std::string& text, uint16_t& port);

// The host on the first line, the port on the second. False (nothing changed) for fewer than two
// lines, an empty host, a host that is not a plain name or address, or port 0.
bool ParseAuthServerAddress(const std::string& text, std::string& host, uint16_t& port);

// Fetches and parses the address file; logs why when it fails.
bool DetectAuthServerAddress(const std::string& url, std::string& host, uint16_t& port);
