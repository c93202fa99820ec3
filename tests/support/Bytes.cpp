/*
 * Converts between byte vectors, memory streams and messages. What differs is the stream position
 * left behind: after the written bytes for Stream and Message, at the start for ReceivedMessage,
 * while Content copies the data without moving it.
 */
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
    // With no bytes the body stays as the DataGram constructor left it, whereas ReceivedMessage
    // sets a stream even for an empty body.
    if (!body.empty())
        message->body = Stream(body);
    return message;
}

IntrusivePtr<DataGram> ReceivedMessage(uint16_t type, const Bytes& body)
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(type);
    message->body = Stream(body);
    message->body->Seek(0, BaseFile::kSeekBegin);
    return message;
}

Bytes Payload(const IntrusivePtr<DataGram>& message)
{
    // The message must have a body. Reading moves the position of the message's own stream, which
    // ends up behind the last byte.
    BaseFile& stream = *message->body;
    Bytes bytes(static_cast<size_t>(stream.GetSize()));
    stream.Seek(0, BaseFile::kSeekBegin);
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes WireText(const std::string& text)
{
    Bytes bytes;
    bytes.reserve(text.size() + 2);
    // The length goes low byte first: 300 characters give 2C 01. It has only 16 bits, so a text
    // must not exceed 65535 bytes.
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.push_back(static_cast<uint8_t>(text.size() >> 8));
    for (char c : text)
        bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}
