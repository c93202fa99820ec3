#pragma once

#include "core/net/DataGram.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Message bodies written byte by byte, as the servers send them, and read back whole.
using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts);
// A wire string: 16-bit length, then the bytes.
Bytes WireText(const std::string& text);
// A message whose body holds exactly these bytes (none for an empty list).
IntrusivePtr<DataGram> Message(uint16_t type, const Bytes& body = {});
// The whole body stream of a message, from its start.
Bytes Payload(const IntrusivePtr<DataGram>& message);
