#include "DispatchFuzzSupport.h"

#include "core/net/DataGram.h"
#include "core/net/NetDatagram.h"

#include <cstddef>
#include <cstdint>

// Received bytes as the connection gets them: cut into frames, each frame dispatched in order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    ResetSession(false, true);
    IntrusivePtr<MemoryFile> buffer = MakeCounted<MemoryFile>();
    buffer->Write(data, static_cast<int32_t>(size));
    NetDatagramQueue frames;
    bool badData = false;
    GetDatagramFromRawData(buffer, frames, badData);
    for (const NetDatagram& frame : frames)
        GameClient::Instance()->Dispatch(DataGramFromStream(frame.payload));
    EndInput();
    return 0;
}
