#include "support/Bytes.h"

IntrusivePtr<MemoryFile> Stream(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return stream;
}

Bytes Content(const IntrusivePtr<MemoryFile>& stream)
{
    return Bytes(stream->GetData(), stream->GetData() + stream->GetSize());
}

IntrusivePtr<DataGram> Message(uint16_t type, const Bytes& body)
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(type);
    if (!body.empty())
        message->body = Stream(body);
    return message;
}
