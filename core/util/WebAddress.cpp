#include "core/util/WebAddress.h"

#include "core/log/OutsideText.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

}

std::string PercentEncode(const std::string& value)
{
    std::string encoded;
    encoded.reserve(value.size());
    for (char c : value) {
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
    std::string shown = address.substr(0, address.find_first_of("?#"));
    const size_t scheme = shown.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = shown.find('/', hostStart);
    const size_t user = shown.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (scheme != std::string::npos && user != std::string::npos && user >= hostStart)
        shown.erase(hostStart, user + 1 - hostStart);
    return OutsideText(shown);
}
