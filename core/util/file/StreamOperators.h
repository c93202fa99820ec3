#pragma once

#include "core/util/BytePair.h"
#include "core/util/CellPoint.h"
#include "core/util/file/BaseFile.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <bit>
#include <climits>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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

// On a little-endian machine the value's own bytes are the stream's; assembling them byte by byte
// would make the copy wait for several narrow stores.
template<class T>
std::make_unsigned_t<T> ToLittleEndian(T value)
{
    using Unsigned = std::make_unsigned_t<T>;
    auto bits = static_cast<Unsigned>(value);
    if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1)
        return bits;
    Unsigned swapped = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        swapped |= static_cast<Unsigned>(static_cast<Unsigned>((bits >> (8 * i)) & 0xFF) << (8 * (sizeof(T) - 1 - i)));
    return swapped;
}

template<ByteStream S, class T>
S& WriteLittleEndian(S& stream, T value)
{
    auto bits = ToLittleEndian(value);
    WriteBytes(stream, &bits, sizeof(T));
    return stream;
}

template<ByteStream S, class T>
S& ReadLittleEndian(S& stream, T& value)
{
    std::make_unsigned_t<T> bits = 0;
    ReadBytes(stream, &bits, sizeof(T));
    value = static_cast<T>(ToLittleEndian(bits));
    return stream;
}

template<class T>
void StoreLittleEndian(uint8_t* bytes, T value)
{
    auto bits = ToLittleEndian(value);
    std::memcpy(bytes, &bits, sizeof(T));
}

template<class T>
T LoadLittleEndian(const uint8_t* bytes)
{
    T bits;
    std::memcpy(&bits, bytes, sizeof(T));
    return static_cast<T>(ToLittleEndian(bits));
}

constexpr uint32_t kShortLengthLimit = 0xFFFF;

void ReportUnwritableString(size_t size);
void ReportTruncatedString(uint32_t length);
// Consumes bytes the reader does not keep, so that the next field starts where it should.
void SkipBytes(BaseFile& stream, uint32_t count);

template<ByteStream S>
void WriteString(S& stream, const char* data, size_t size)
{
    size_t limit = BaseFile::ShortStringLengths ? kShortLengthLimit : static_cast<size_t>(INT32_MAX);
    if (size > limit) {
        ReportUnwritableString(size);
        return;
    }
    const bool shortLength = BaseFile::ShortStringLengths;
    if constexpr (std::derived_from<S, MemoryFile>) {
        // Length and text in one step when they fit the block.
        const int32_t prefix = shortLength ? sizeof(uint16_t) : sizeof(uint32_t);
        uint8_t* at = size <= kShortLengthLimit ? stream.WriteSpan(prefix + static_cast<int32_t>(size)) : nullptr;
        if (at) {
            if (shortLength)
                StoreLittleEndian(at, static_cast<uint16_t>(size));
            else
                StoreLittleEndian(at, static_cast<uint32_t>(size));
            memory_detail::CopyBytes(at + prefix, reinterpret_cast<const uint8_t*>(data), size);
            return;
        }
    }
    if (shortLength)
        WriteLittleEndian(stream, static_cast<uint16_t>(size));
    else
        WriteLittleEndian(stream, static_cast<int32_t>(size));
    if (size > 0)
        WriteBytes(stream, data, static_cast<int32_t>(size));
}

// The lanes of word whose byte is zero; the lowest one set is exact (the others may be false alarms).
template<class Word>
Word ZeroLanes(Word word)
{
    constexpr Word kLowBits = static_cast<Word>(0x0101010101010101ull);
    constexpr Word kHighBits = static_cast<Word>(0x8080808080808080ull);
    return static_cast<Word>((word - kLowBits) & ~word & kHighBits);
}

// Bytes up to the first zero of size bytes, at least one word long, a word at a time. The last word ends at
// size and overlaps bytes already checked, so that no byte is read past the text and no tail loop is needed.
template<class Word>
size_t TextLengthByWords(const uint8_t* bytes, size_t size)
{
    size_t at = 0;
    Word word;
    for (; at + sizeof(Word) < size; at += sizeof(Word)) {
        std::memcpy(&word, bytes + at, sizeof word);
        if (Word zeros = ZeroLanes(word))
            return at + static_cast<size_t>(std::countr_zero(zeros)) / 8;
    }
    const size_t last = size - sizeof(Word);
    std::memcpy(&word, bytes + last, sizeof word);
    // Bytes already checked are not zero, so they raise no false alarm in the lanes kept.
    const Word zeros = static_cast<Word>(ZeroLanes(word) >> (8 * (at - last)));
    return zeros != 0 ? at + static_cast<size_t>(std::countr_zero(zeros)) / 8 : size;
}

// Bytes up to the first zero: a call to memchr costs more than a short name.
inline size_t TextLength(const uint8_t* bytes, size_t size)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (size >= sizeof(uint64_t))
            return TextLengthByWords<uint64_t>(bytes, size);
        if (size >= sizeof(uint32_t))
            return TextLengthByWords<uint32_t>(bytes, size);
    }
    size_t length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    return length;
}

template<ByteStream S>
void ReadStringSlowly(S& stream, std::string& value)
{
    uint32_t length = 0;
    if (BaseFile::ShortStringLengths) {
        uint16_t shortLength = 0;
        ReadLittleEndian(stream, shortLength);
        length = shortLength;
    } else {
        ReadLittleEndian(stream, length);
    }
    value.clear();
    if (length == 0)
        return;
    uint32_t kept = length;
    auto limit = static_cast<uint32_t>(BaseFile::MaxStringLength);
    if (length > limit) {
        ReportTruncatedString(length);
        kept = limit;
    }
    value.resize(kept);
    int32_t got = ReadBytes(stream, value.data(), static_cast<int32_t>(kept));
    if (length > kept)
        SkipBytes(stream, length - kept);
    // The text ends at its first zero byte.
    size_t available = got > 0 ? static_cast<size_t>(got) : 0;
    value.resize(TextLength(reinterpret_cast<const uint8_t*>(value.data()), available));
}

// A memory stream holding the whole string is read in place; anything else takes the slow path.
template<ByteStream S>
void ReadString(S& stream, std::string& value)
{
    if constexpr (std::derived_from<S, MemoryFile>) {
        const bool shortLength = BaseFile::ShortStringLengths;
        const int32_t prefix = shortLength ? sizeof(uint16_t) : sizeof(uint32_t);
        const int32_t available = stream.Available();
        if (available >= prefix) {
            const uint8_t* at = stream.GetData() + stream.GetPosition();
            const uint32_t length =
                shortLength ? LoadLittleEndian<uint16_t>(at) : LoadLittleEndian<uint32_t>(at);
            if (length <= static_cast<uint32_t>(BaseFile::MaxStringLength)
                && length <= static_cast<uint32_t>(available - prefix)) {
                const uint8_t* text = stream.ReadSpan(prefix + static_cast<int32_t>(length)) + prefix;
                value.assign(reinterpret_cast<const char*>(text), TextLength(text, length));
                return;
            }
        }
    }
    ReadStringSlowly(stream, value);
}

}

// The operators' stream type is checked in the return type rather than by a constraint: clang forms the
// declaration for a deduced int before it checks a constraint, and rejects an operator without a class
// parameter wherever `1 << kSomeEnum` appears.
template<class S>
using StreamRef = std::enable_if_t<ByteStream<S>, S&>;

template<class S> StreamRef<S> operator<<(S& stream, int32_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<class S> StreamRef<S> operator<<(S& stream, uint32_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<class S> StreamRef<S> operator<<(S& stream, int16_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<class S> StreamRef<S> operator<<(S& stream, uint16_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<class S> StreamRef<S> operator<<(S& stream, int8_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<class S> StreamRef<S> operator<<(S& stream, uint8_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<class S> StreamRef<S> operator<<(S& stream, int64_t value) { return stream_detail::WriteLittleEndian(stream, value); }
template<class S> StreamRef<S> operator<<(S& stream, bool value) { return stream_detail::WriteLittleEndian<S, uint8_t>(stream, value ? 1 : 0); }
template<class S> StreamRef<S> operator<<(S& stream, CellPoint value) { return stream << value.x << value.y; }
template<class S> StreamRef<S> operator<<(S& stream, BytePair value) { return stream << value.first << value.second; }

template<class S>
StreamRef<S> operator<<(S& stream, const std::string& value)
{
    stream_detail::WriteString(stream, value.data(), value.size());
    return stream;
}

template<class S>
StreamRef<S> operator<<(S& stream, const char* value)
{
    std::string_view text = value ? value : "";
    stream_detail::WriteString(stream, text.data(), text.size());
    return stream;
}

template<class S> StreamRef<S> operator>>(S& stream, int32_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<class S> StreamRef<S> operator>>(S& stream, uint32_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<class S> StreamRef<S> operator>>(S& stream, int16_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<class S> StreamRef<S> operator>>(S& stream, uint16_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<class S> StreamRef<S> operator>>(S& stream, int8_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<class S> StreamRef<S> operator>>(S& stream, uint8_t& value) { return stream_detail::ReadLittleEndian(stream, value); }
template<class S> StreamRef<S> operator>>(S& stream, int64_t& value) { return stream_detail::ReadLittleEndian(stream, value); }

template<class S>
StreamRef<S> operator>>(S& stream, bool& value)
{
    uint8_t byte = 0;
    stream_detail::ReadLittleEndian(stream, byte);
    value = byte != 0;
    return stream;
}

// Bytes the stream cannot supply leave the caller's bytes in place.
template<class S>
StreamRef<S> operator>>(S& stream, float& value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    if (stream_detail::ReadBytes(stream, bytes, sizeof bytes) > 0)
        std::memcpy(&value, bytes, sizeof bytes);
    return stream;
}

template<class S> StreamRef<S> operator>>(S& stream, CellPoint& value) { return stream >> value.x >> value.y; }

template<class S>
StreamRef<S> operator>>(S& stream, std::string& value)
{
    stream_detail::ReadString(stream, value);
    return stream;
}
