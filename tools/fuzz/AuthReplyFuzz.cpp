/*
 * Builds a login reply from raw bytes and hands it straight to the reply handler. The session and
 * login data are reset before each reply, and the optional login screen is pushed only after that
 * reset. The id goes into the payload ahead of the body.
 */
#include "DispatchFuzzSupport.h"

#include "client/AutorizationClient.h"
#include "core/net/DataGram.h"
#include "screens/lobby/LoginScreen.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr uint16_t kUnknownReply = 99;
constexpr std::array<uint16_t, 3> kReplyIds = { AutorizationClient::kRequestLogin, AutorizationClient::kRequestNick,
    kUnknownReply };
constexpr uint8_t kLoginScreenBit = 0x01;
constexpr size_t kHeaderSize = 2;

}

// First byte: the reply id among 7, 15 and an unknown one; second: whether a login screen is open;
// the rest: the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    StartHeadlessClient();
    ResetSession(false, false);
    GameClient::Instance()->loginData.Reset();
    if (data[1] & kLoginScreenBit)
        ScreenManager::Instance()->Push(MakeCounted<LoginScreen>(), 0, true);

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << kReplyIds[data[0] % kReplyIds.size()];
    payload->Write(data + kHeaderSize, static_cast<int32_t>(size - kHeaderSize));
    AutorizationClient::Instance()->HandleReply(DataGramFromStream(payload));
    EndInput();
    return 0;
}
