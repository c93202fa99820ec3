/*
 * Joins a datagram's type and body into one stream and splits such a stream again. Splitting
 * copies nothing: the body is the incoming stream itself, left positioned after the type, so
 * whoever holds that stream shares its data and its read position with the datagram.
 */
#include "core/net/DataGram.h"

#include "core/util/file/StreamOperators.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kTypeSize = 2;

void CopyWholeStream(BaseFile& source, BaseFile& target)
{
    if (MemoryFile* memory = source.AsMemoryFile()) {
        memory->WriteTo(target);
        return;
    }
    const int32_t position = source.GetPosition();
    source.Seek(0, BaseFile::kSeekBegin);
    uint8_t chunk[4096];
    for (int32_t left = source.GetSize(); left > 0;) {
        int32_t got = source.Read(chunk, std::min<int32_t>(left, sizeof chunk));
        // A read that yields nothing ends the copy; left would otherwise never reach 0.
        if (got <= 0)
            break;
        target.Write(chunk, got);
        left -= got;
    }
    source.Seek(position, BaseFile::kSeekBegin);
}

}

DataGram::DataGram(uint16_t type)
    : type(type)
{
}

IntrusivePtr<MemoryFile> DataGramToStream(const IntrusivePtr<DataGram>& datagram)
{
    if (!datagram)
        return nullptr;
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    // The frame is built from this stream and nothing is added to it: no spare block.
    const int32_t bodySize = datagram->body ? std::max(datagram->body->GetSize(), 0) : 0;
    // The test avoids the sum, which would overflow int32_t for a body larger than INT32_MAX - 2.
    stream->Reserve(bodySize <= INT32_MAX - kTypeSize ? kTypeSize + bodySize : INT32_MAX);
    *stream << datagram->type;
    if (datagram->body)
        CopyWholeStream(*datagram->body, *stream);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

namespace {

template<class Stream>
bool ReadInto(const IntrusivePtr<Stream>& stream, DataGram& datagram)
{
    if (!stream)
        return false;
    stream->Seek(0, BaseFile::kSeekBegin);
    if (stream->GetSize() < kTypeSize)
        return false;
    *stream >> datagram.type;
    // Cleared first, since a spare may carry an earlier body and a stream of exactly 2 bytes sets
    // none.
    datagram.body.Reset();
    if (stream->GetSize() > kTypeSize)
        datagram.body = stream;
    return true;
}

template<class Stream>
IntrusivePtr<DataGram> FromStream(const IntrusivePtr<Stream>& stream)
{
    IntrusivePtr<DataGram> datagram = MakeCounted<DataGram>(0);
    return ReadInto(stream, *datagram) ? datagram : nullptr;
}

}

IntrusivePtr<DataGram> DataGramFromStream(const IntrusivePtr<BaseFile>& stream)
{
    return FromStream(stream);
}

IntrusivePtr<DataGram> DataGramFromStream(const IntrusivePtr<MemoryFile>& stream)
{
    return FromStream(stream);
}

IntrusivePtr<DataGram> DataGramFromStream(const IntrusivePtr<MemoryFile>& stream, IntrusivePtr<DataGram>& spare)
{
    // A count above 1 means someone still holds the last datagram, which reuse would change under
    // them.
    if (!spare || spare->GetRefCount() != 1)
        spare = MakeCounted<DataGram>(0);
    if (ReadInto(stream, *spare))
        return spare;
    // ReadInto can fail before it clears the body, and the spare would then keep the earlier
    // stream alive.
    spare->body.Reset();
    return nullptr;
}
