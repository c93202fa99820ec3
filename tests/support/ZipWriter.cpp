#include "support/ZipWriter.h"

#include <cstdint>
#include <fstream>
#include <zlib.h>

namespace {

void Put16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

}

void WriteStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string body;
    std::string directory;
    for (const auto& [name, content] : files) {
        auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
        auto offset = static_cast<uint32_t>(body.size());
        auto size = static_cast<uint32_t>(content.size());
        auto nameLength = static_cast<uint16_t>(name.size());
        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, 0);
        Put16(body, 0);
        Put16(body, 0);
        Put16(body, 0x21);
        Put32(body, crc);
        Put32(body, size);
        Put32(body, size);
        Put16(body, nameLength);
        Put16(body, 0);
        body += name;
        body += content;

        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, nameLength);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    std::string end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint16_t>(files.size()));
    Put16(end, static_cast<uint16_t>(files.size()));
    Put32(end, static_cast<uint32_t>(directory.size()));
    Put32(end, static_cast<uint32_t>(body.size()));
    Put16(end, 0);
    std::ofstream out(path, std::ios::binary);
    out << body << directory << end;
}
