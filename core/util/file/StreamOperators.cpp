#include "core/util/file/StreamOperators.h"

#include "core/log/LogLine.h"

#include <algorithm>

namespace {

constexpr uint32_t kShortLengthLimit = 0xFFFF;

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

namespace stream_detail {

void WriteString(BaseFile& stream, const std::string& value)
{
    size_t limit = BaseFile::ShortStringLengths ? kShortLengthLimit : static_cast<size_t>(INT32_MAX);
    if (value.size() > limit) {
        LogLine(LogLevelError) << "BaseFile: string not written because it is too long: " << static_cast<uint64_t>(value.size());
        return;
    }
    if (BaseFile::ShortStringLengths)
        stream << static_cast<uint16_t>(value.size());
    else
        stream << static_cast<int32_t>(value.size());
    if (!value.empty())
        stream.Write(value.data(), static_cast<int32_t>(value.size()));
}

void ReadString(BaseFile& stream, std::string& value)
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
        return;

    uint32_t kept = length;
    auto limit = static_cast<uint32_t>(BaseFile::MaxStringLength);
    if (length > limit) {
        LogLine(LogLevelWarning) << "BaseFile: string truncated because it too long: " << length;
        kept = limit;
    }
    value.resize(kept);
    int32_t got = stream.Read(value.data(), static_cast<int32_t>(kept));
    value.resize(static_cast<size_t>(std::max(got, 0)));
    if (length > kept)
        Skip(stream, length - kept);
    size_t zero = value.find('\0');
    if (zero != std::string::npos)
        value.resize(zero);
}

}
