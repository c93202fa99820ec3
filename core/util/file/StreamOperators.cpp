#include "core/util/file/StreamOperators.h"

#include "core/log/LogLine.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kShortLengthLimit = 0xFFFF;

template<class T>
BaseFile& WriteLittleEndian(BaseFile& stream, T value)
{
    using Unsigned = std::make_unsigned_t<T>;
    auto bits = static_cast<Unsigned>(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    stream.Write(bytes, sizeof(T));
    return stream;
}

template<class T>
BaseFile& ReadLittleEndian(BaseFile& stream, T& value)
{
    using Unsigned = std::make_unsigned_t<T>;
    uint8_t bytes[sizeof(T)] = {};
    stream.Read(bytes, sizeof(T));
    Unsigned bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<Unsigned>(static_cast<Unsigned>(bytes[i]) << (8 * i));
    value = static_cast<T>(bits);
    return stream;
}

// Consumes bytes the reader does not keep, so that the next field starts where it should.
void Skip(BaseFile& stream, uint32_t count)
{
    char scratch[4096];
    while (count > 0) {
        int32_t wanted = static_cast<int32_t>(std::min<uint32_t>(count, sizeof scratch));
        int32_t got = stream.Read(scratch, wanted);
        if (got <= 0)
            return;
        count -= static_cast<uint32_t>(got);
    }
}

}

BaseFile& operator<<(BaseFile& stream, int32_t value) { return WriteLittleEndian(stream, value); }
BaseFile& operator<<(BaseFile& stream, uint32_t value) { return WriteLittleEndian(stream, value); }
BaseFile& operator<<(BaseFile& stream, int16_t value) { return WriteLittleEndian(stream, value); }
BaseFile& operator<<(BaseFile& stream, uint16_t value) { return WriteLittleEndian(stream, value); }
BaseFile& operator<<(BaseFile& stream, int8_t value) { return WriteLittleEndian(stream, value); }
BaseFile& operator<<(BaseFile& stream, uint8_t value) { return WriteLittleEndian(stream, value); }
BaseFile& operator<<(BaseFile& stream, bool value) { return WriteLittleEndian<uint8_t>(stream, value ? 1 : 0); }
BaseFile& operator<<(BaseFile& stream, int64_t value) { return WriteLittleEndian(stream, value); }

BaseFile& operator<<(BaseFile& stream, CellPoint value)
{
    return stream << value.x << value.y;
}

BaseFile& operator<<(BaseFile& stream, BytePair value)
{
    return stream << value.first << value.second;
}

BaseFile& operator<<(BaseFile& stream, const std::string& value)
{
    if (BaseFile::ShortStringLengths) {
        if (value.size() > kShortLengthLimit) {
            LogLine(LogLevelError) << "BaseFile: string not written because it is too long: " << static_cast<uint64_t>(value.size());
            return stream;
        }
        stream << static_cast<uint16_t>(value.size());
    } else {
        if (value.size() > static_cast<size_t>(INT32_MAX)) {
            LogLine(LogLevelError) << "BaseFile: string not written because it is too long: " << static_cast<uint64_t>(value.size());
            return stream;
        }
        stream << static_cast<int32_t>(value.size());
    }
    if (!value.empty())
        stream.Write(value.data(), static_cast<int32_t>(value.size()));
    return stream;
}

BaseFile& operator<<(BaseFile& stream, const char* value)
{
    return stream << std::string(value ? value : "");
}

BaseFile& operator>>(BaseFile& stream, int32_t& value) { return ReadLittleEndian(stream, value); }
BaseFile& operator>>(BaseFile& stream, uint32_t& value) { return ReadLittleEndian(stream, value); }
BaseFile& operator>>(BaseFile& stream, int16_t& value) { return ReadLittleEndian(stream, value); }
BaseFile& operator>>(BaseFile& stream, uint16_t& value) { return ReadLittleEndian(stream, value); }
BaseFile& operator>>(BaseFile& stream, int8_t& value) { return ReadLittleEndian(stream, value); }
BaseFile& operator>>(BaseFile& stream, uint8_t& value) { return ReadLittleEndian(stream, value); }
BaseFile& operator>>(BaseFile& stream, int64_t& value) { return ReadLittleEndian(stream, value); }

BaseFile& operator>>(BaseFile& stream, bool& value)
{
    uint8_t byte = 0;
    stream >> byte;
    value = byte != 0;
    return stream;
}

// Bytes the stream cannot supply leave the caller's bytes in place.
BaseFile& operator>>(BaseFile& stream, float& value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    int32_t got = stream.Read(bytes, sizeof bytes);
    if (got > 0)
        std::memcpy(&value, bytes, sizeof bytes);
    return stream;
}

BaseFile& operator>>(BaseFile& stream, CellPoint& value)
{
    return stream >> value.x >> value.y;
}

BaseFile& operator>>(BaseFile& stream, std::string& value)
{
    uint32_t length = 0;
    if (BaseFile::ShortStringLengths) {
        uint16_t shortLength = 0;
        stream >> shortLength;
        length = shortLength;
    } else {
        stream >> length;
    }
    value.clear();
    if (length == 0)
        return stream;

    uint32_t kept = length;
    auto limit = static_cast<uint32_t>(BaseFile::MaxStringLength);
    if (length > limit) {
        LogLine(LogLevelWarning) << "BaseFile: string truncated because it too long: " << length;
        kept = limit;
    }
    std::string bytes(kept, '\0');
    int32_t got = stream.Read(bytes.data(), static_cast<int32_t>(kept));
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    if (length > kept)
        Skip(stream, length - kept);
    value.assign(bytes.c_str());
    return stream;
}
