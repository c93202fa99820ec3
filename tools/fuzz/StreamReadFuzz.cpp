// Message bodies read field by field with the stream operators: the first bytes choose the fields, the rest is the body.
#include "core/net/DataGram.h"
#include "core/util/file/StreamOperators.h"

#include <algorithm>

namespace {

constexpr size_t kMaxFields = 32;

// Instantiated for both MemoryFile and BaseFile, so the operators are chosen once for the concrete
// type and once for the base. The remainder maps any byte to a field: 21 gives 10, a string, and
// 22 gives 0, an int32_t.
template <class S> void ReadField(S& stream, uint8_t kind)
{
    switch (kind % 11) {
    case 0: { int32_t v; stream >> v; break; }
    case 1: { uint32_t v; stream >> v; break; }
    case 2: { int16_t v; stream >> v; break; }
    case 3: { uint16_t v; stream >> v; break; }
    case 4: { int8_t v; stream >> v; break; }
    case 5: { uint8_t v; stream >> v; break; }
    case 6: { int64_t v; stream >> v; break; }
    case 7: { bool v; stream >> v; break; }
    case 8: { float v; stream >> v; break; }
    case 9: { CellPoint v; stream >> v; break; }
    default: { std::string v; stream >> v; break; }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // At most 31 fields, and no more than the bytes that follow. With size 4 and a first byte of
    // 40, 8 fields are asked for, 3 are left, and the body is empty.
    size_t fields = std::min<size_t>(data[0] % kMaxFields, size - 1);
    const uint8_t* kinds = data + 1;
    const uint8_t* body = kinds + fields;
    size_t bodySize = size - 1 - fields;

    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(body, static_cast<int32_t>(bodySize));
    stream->Seek(0, BaseFile::kSeekBegin);
    IntrusivePtr<DataGram> message = DataGramFromStream(IntrusivePtr<BaseFile>(stream));
    if (!message)
        return 0;
    // This pass starts where DataGramFromStream left the stream; the second one starts at byte 0.
    for (size_t i = 0; i < fields; ++i)
        ReadField(*stream, kinds[i]);
    // The same fields through the plain stream interface.
    stream->Seek(0, BaseFile::kSeekBegin);
    BaseFile& plain = *stream;
    for (size_t i = 0; i < fields; ++i)
        ReadField(plain, kinds[i]);
    return 0;
}
