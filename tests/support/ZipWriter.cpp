/*
 * Writes a ZIP archive from two buffers grown side by side: local headers with their contents, and
 * the central directory that points back at them. An end record locates the directory. Sizes and
 * offsets must fit 32 bits, name lengths and the file count 16.
 */
#include "support/ZipWriter.h"

#include <cstdint>
#include <fstream>
#include <zlib.h>

namespace {

void ZipWriterPut16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void ZipWriterPut32(std::string& out, uint32_t value)
{
    ZipWriterPut16(out, static_cast<uint16_t>(value & 0xFFFF));
    ZipWriterPut16(out, static_cast<uint16_t>(value >> 16));
}

}

void WriteStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string body;
    std::string directory;
    for (const auto& [name, content] : files) {
        auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
        // Taken before this entry is appended, so it is where its local header starts. The first
        // is at 0; after a 1-byte name and 5 bytes of content the next is at 30 + 1 + 5 = 36.
        auto offset = static_cast<uint32_t>(body.size());
        auto size = static_cast<uint32_t>(content.size());
        auto nameLength = static_cast<uint16_t>(name.size());
        ZipWriterPut32(body, 0x04034b50);
        ZipWriterPut16(body, 20);
        ZipWriterPut16(body, 0);
        ZipWriterPut16(body, 0);
        ZipWriterPut16(body, 0);
        // A DOS date holds the day in the low five bits and the month above them: 0x21 is day 1 of
        // month 1, as zero would be no valid date.
        ZipWriterPut16(body, 0x21);
        ZipWriterPut32(body, crc);
        // Packed and unpacked size, equal because method 0 stores the bytes as they are.
        ZipWriterPut32(body, size);
        ZipWriterPut32(body, size);
        ZipWriterPut16(body, nameLength);
        ZipWriterPut16(body, 0);
        body += name;
        body += content;

        // The checksum, sizes and name repeat those of the local header and must agree with it.
        ZipWriterPut32(directory, 0x02014b50);
        ZipWriterPut16(directory, 20);
        ZipWriterPut16(directory, 20);
        ZipWriterPut16(directory, 0);
        ZipWriterPut16(directory, 0);
        ZipWriterPut16(directory, 0);
        ZipWriterPut16(directory, 0x21);
        ZipWriterPut32(directory, crc);
        ZipWriterPut32(directory, size);
        ZipWriterPut32(directory, size);
        ZipWriterPut16(directory, nameLength);
        ZipWriterPut16(directory, 0);
        ZipWriterPut16(directory, 0);
        ZipWriterPut16(directory, 0);
        ZipWriterPut16(directory, 0);
        ZipWriterPut32(directory, 0);
        ZipWriterPut32(directory, offset);
        directory += name;
    }
    std::string end;
    ZipWriterPut32(end, 0x06054b50);
    ZipWriterPut16(end, 0);
    ZipWriterPut16(end, 0);
    ZipWriterPut16(end, static_cast<uint16_t>(files.size()));
    ZipWriterPut16(end, static_cast<uint16_t>(files.size()));
    ZipWriterPut32(end, static_cast<uint32_t>(directory.size()));
    // The directory's offset is the body's size only because the body is written first, directly
    // before it.
    ZipWriterPut32(end, static_cast<uint32_t>(body.size()));
    ZipWriterPut16(end, 0);
    std::ofstream out(path, std::ios::binary);
    out << body << directory << end;
}
