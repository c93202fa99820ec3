// Frames cut from received bytes, restored (descrambled, checked, inflated) and opened as game messages.
#include "core/net/DataGram.h"
#include "core/net/NetDatagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto buffer = MakeCounted<MemoryFile>();
    buffer->Open();
    buffer->Write(data, static_cast<int32_t>(size));
    NetDatagramQueue received;
    bool badData = false;
    GetDatagramFromRawData(buffer, received, badData);
    for (const NetDatagram& frame : received) {
        if (!frame.payload)
            continue;
        frame.payload->Seek(0, BaseFile::kSeekBegin);
        IntrusivePtr<DataGram> message = DataGramFromStream(IntrusivePtr<BaseFile>(frame.payload));
        if (message)
            DataGramToStream(message);
    }
    return 0;
}
