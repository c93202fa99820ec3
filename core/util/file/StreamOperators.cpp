/*
 * Holds the parts of the stream operators that need no template: two log messages and the skipping
 * of unwanted bytes.
 */
#include "core/util/file/StreamOperators.h"

#include "core/log/LogLine.h"

#include <algorithm>

namespace stream_detail {

void ReportUnwritableString(size_t size)
{
    LogLine(LogLevelError) << "BaseFile: string not written because it is too long: " << static_cast<uint64_t>(size);
}

void ReportTruncatedString(uint32_t length)
{
    LogLine(LogLevelWarning) << "BaseFile: string truncated because it too long: " << length;
}

void SkipBytes(BaseFile& stream, uint32_t count)
{
    char scratch[4096];
    while (count > 0) {
        // Goes block by block: 10000 bytes take reads of 4096, 4096 and 1808.
        int32_t wanted = static_cast<int32_t>(std::min<uint32_t>(count, sizeof scratch));
        int32_t got = stream.Read(scratch, wanted);
        // Without this, a stream that has ended would loop forever.
        if (got <= 0)
            return;
        count -= static_cast<uint32_t>(got);
    }
}

}
