#pragma once

#include "core/net/DataGram.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A memory stream with the bytes written into it.
IntrusivePtr<MemoryFile> Stream(const Bytes& bytes);

// Every byte of the stream, wherever its position.
Bytes Content(const IntrusivePtr<MemoryFile>& stream);

// A message of the type; the body holds the bytes, none when there are none.
IntrusivePtr<DataGram> Message(uint16_t type, const Bytes& body = {});
// The same as a handler gets it: the body is read from its start.
IntrusivePtr<DataGram> ReceivedMessage(uint16_t type, const Bytes& body);

// The whole body stream of a message, from its start.
Bytes Payload(const IntrusivePtr<DataGram>& message);

// Message bodies written byte by byte, as the servers send them.
Bytes Concat(std::initializer_list<Bytes> parts);
// A wire string: 16-bit length, then the bytes.
Bytes WireText(const std::string& text);
