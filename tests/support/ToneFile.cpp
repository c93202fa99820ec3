/*
 * Builds a whole mono or multichannel WAV file in memory, a 44-byte header and then the samples,
 * and writes it out in one go. The Put helpers append numbers low byte first, as RIFF wants,
 * whatever the machine's own byte order.
 */
#include "support/ToneFile.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

void Put16(std::vector<char>& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::vector<char>& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

void PutTag(std::vector<char>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

}

void WriteToneWav(const std::string& path, int milliseconds, int channels, int sampleRate, double frequency)
{
    // Widened to 64 bits because rate times milliseconds passes 31 bits after about 97 seconds at
    // 22050. 100 ms at 22050 gives 2205 frames, so 4410 data bytes in mono.
    uint32_t frames = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * milliseconds / 1000);
    uint32_t dataSize = frames * static_cast<uint32_t>(channels) * 2;
    std::vector<char> out;
    PutTag(out, "RIFF");
    // Counts what follows this field: 36 more header bytes and the samples.
    Put32(out, 36 + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataSize);
    for (uint32_t i = 0; i < frames; ++i) {
        // A peak of 12000 stays well inside 16 bits.
        auto sample = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * i / sampleRate)));
        for (int c = 0; c < channels; ++c)
            Put16(out, static_cast<uint16_t>(sample));
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
}
