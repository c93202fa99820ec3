// Frames cut from received bytes, restored (descrambled, checked, inflated) and opened as game messages; the
// connection's block of payloads must hold the same frames as the queue of streams.
#include "core/net/DataGram.h"
#include "core/net/NetDatagram.h"
#include "core/net/ReceivedFrames.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto buffer = MakeCounted<MemoryFile>();
    buffer->Open();
    buffer->Write(data, static_cast<int32_t>(size));
    auto again = MakeCounted<MemoryFile>();
    again->Write(data, static_cast<int32_t>(size));
    NetDatagramQueue received;
    bool badData = false;
    const int count = GetDatagramFromRawData(buffer, received, badData);
    ReceivedFrames block;
    bool blockBadData = false;
    if (GetDatagramFromRawData(again, block, blockBadData) != count || blockBadData != badData
        || block.Size() != received.size())
        __builtin_trap();
    for (const NetDatagram& frame : received) {
        const ReceivedFrames::Frame& same = block.Front();
        if (same.size != frame.payload->GetSize() || same.flags != frame.flags
            || (same.size > 0 && std::memcmp(block.FrontPayload(), frame.payload->GetData(), same.size) != 0))
            __builtin_trap();
        block.PopFront();
        frame.payload->Seek(0, BaseFile::kSeekBegin);
        IntrusivePtr<DataGram> message = DataGramFromStream(IntrusivePtr<BaseFile>(frame.payload));
        if (message)
            DataGramToStream(message);
    }
    return 0;
}
