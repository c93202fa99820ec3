// Bytes from the server as the connection reads them, in pieces whose sizes the first byte picks, then the
// server's close: frames are cut and queued, a broken one ends the connection, the close names how much was cut short.
#include "core/net/NetClient.h"

#include <algorithm>

namespace {

const platform::SocketAddress kPeer { 0x7F000001, 7000 };

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = static_cast<size_t>(data[0]) + 1;
    IntrusivePtr<NetClient> client = MakeCounted<NetClient>(platform::kInvalidSocket, kPeer, 0);
    for (size_t at = 1; at < size && client->GetState() == NetClient::kStateOpen; at += piece) {
        const size_t count = std::min(piece, size - at);
        client->OnData(data + at, static_cast<int32_t>(count));
    }
    while (client->PopReceived()) {
    }
    client->OnPeerClosed();
    return 0;
}
