#pragma once

#include "core/util/BytePair.h"
#include "core/util/CellPoint.h"
#include "core/util/file/BaseFile.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// Little-endian values and length-prefixed strings on byte streams. Bytes that a stream
// cannot supply read as zero. Each operator returns the stream it was given, so that memory
// streams keep their inline fast path along a chain.

template<class S>
concept ByteStream = std::derived_from<S, BaseFile>;

namespace stream_detail {

template<ByteStream S>
int32_t WriteBytes(S& stream, const void* data, int32_t count)
{
    if constexpr (std::derived_from<S, MemoryFile>)
        return stream.WriteInline(data, count);
    else
        return stream.Write(data, count);
}

template<ByteStream S>
int32_t ReadBytes(S& stream, void* buffer, int32_t count)
{
    if constexpr (std::derived_from<S, MemoryFile>)
        return stream.ReadInline(buffer, count);
    else
        return stream.Read(buffer, count);
}

template<ByteStream S, class T>
S& WriteLittleEndian(S& stream, T value)
{
    using Unsigned = std::make_unsigned_t<T>;
    auto bits = static_cast<Unsigned>(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    WriteBytes(stream, bytes, sizeof(T));
    return stream;
}

template<ByteStream S, class T>
S& ReadLittleEndian(S& stream, T& value)
{
    using Unsigned = std::make_unsigned_t<T>;
    uint8_t bytes[sizeof(T)] = {};
    ReadBytes(stream, bytes, sizeof(T));
    Unsigned bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<Unsigned>(static_cast<Unsigned>(bytes[i]) << (8 * i));
    value = static_cast<T>(bits);
    return stream;
}

void WriteString(BaseFile& stream, const std::string& value);
void ReadString(BaseFile& stream, std::string& value);

}

template<ByteStream S> S& operator<<(S& stream, int32_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<ByteStream S> S& operator<<(S& stream, uint32_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<ByteStream S> S& operator<<(S& stream, int16_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<ByteStream S> S& operator<<(S& stream, uint16_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<ByteStream S> S& operator<<(S& stream, int8_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<ByteStream S> S& operator<<(S& stream, uint8_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<ByteStream S> S& operator<<(S& stream, int64_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<ByteStream S> S& operator<<(S& stream, bool value) { return stream_detail::WriteLittleEndian<S, uint8_t>(stream, value ? 1 : 0); }
template<ByteStream S> S& operator<<(S& stream, CellPoint value) { return stream << value.x << value.y; }
template<ByteStream S> S& operator<<(S& stream, BytePair value) { return stream << value.first << value.second; }

template<ByteStream S>
S& operator<<(S& stream, const std::string& value)
{
    stream_detail::WriteString(stream, value);
    return stream;
}

template<ByteStream S>
S& operator<<(S& stream, const char* value)
{
    stream_detail::WriteString(stream, value ? value : "");
    return stream;
}

template<ByteStream S> S& operator>>(S& stream, int32_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<ByteStream S> S& operator>>(S& stream, uint32_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<ByteStream S> S& operator>>(S& stream, int16_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<ByteStream S> S& operator>>(S& stream, uint16_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<ByteStream S> S& operator>>(S& stream, int8_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<ByteStream S> S& operator>>(S& stream, uint8_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<ByteStream S> S& operator>>(S& stream, int64_t& value) { return stream_detail::ReadLittleEndian(stream, value); }

template<ByteStream S>
S& operator>>(S& stream, bool& value)
{
    uint8_t byte = 0;
    stream_detail::ReadLittleEndian(stream, byte);
    value = byte != 0;
    return stream;
}

// Bytes the stream cannot supply leave the caller's bytes in place.
template<ByteStream S>
S& operator>>(S& stream, float& value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    if (stream_detail::ReadBytes(stream, bytes, sizeof bytes) > 0)
        std::memcpy(&value, bytes, sizeof bytes);
    return stream;
}

template<ByteStream S> S& operator>>(S& stream, CellPoint& value) { return stream >> value.x >> value.y; }

template<ByteStream S>
S& operator>>(S& stream, std::string& value)
{
    stream_detail::ReadString(stream, value);
    return stream;
}
