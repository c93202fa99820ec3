#pragma once

#include <cstdint>
#include <string>

// MD5 digests (RFC 1321) as lower-case hexadecimal text.
class Md5 {
public:
    static std::string Hash(const std::string& text);
    static std::string HashToHex(const std::string& text);
    static std::string ToHex(const uint8_t digest[16]);
};
