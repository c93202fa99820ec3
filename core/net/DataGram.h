#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <cstdint>

// One game message: a 16-bit type and the body's fields as the stream operators wrote them.
class DataGram : public Object {
public:
    explicit DataGram(uint16_t type);

    uint16_t type { 0 };
    IntrusivePtr<BaseFile> body;
};

// The type followed by the whole body, positioned at its start; null for a null datagram.
IntrusivePtr<MemoryFile> DataGramToStream(const IntrusivePtr<DataGram>& datagram);

// The stream itself becomes the body, positioned after the type; null for fewer than 2 bytes.
IntrusivePtr<DataGram> DataGramFromStream(const IntrusivePtr<BaseFile>& stream);
IntrusivePtr<DataGram> DataGramFromStream(const IntrusivePtr<MemoryFile>& stream);
// The same in the spare datagram while the caller alone holds it, else in a new one that becomes the spare.
IntrusivePtr<DataGram> DataGramFromStream(const IntrusivePtr<MemoryFile>& stream, IntrusivePtr<DataGram>& spare);
