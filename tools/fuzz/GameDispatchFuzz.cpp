#include "DispatchFuzzSupport.h"

#include "client/MessageDispatch.h"
#include "core/net/DataGram.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t kGameDispatchBattleBit = 0x01;
constexpr uint8_t kOwnPlayerBit = 0x02;
constexpr size_t kGameDispatchHeaderSize = 2;

// The handled ids, the battle ids and the dropped id.
std::vector<uint16_t> CandidateIds()
{
    std::vector<uint16_t> ids = HandledMessageIds();
    for (uint16_t id = kBattleMessageFirst; id <= kBattleMessageLast; ++id)
        ids.push_back(id);
    ids.push_back(kMessageDropped);
    return ids;
}

}

// First byte: the id among the candidates; second: battle and own-player flags; the rest: the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kGameDispatchHeaderSize)
        return 0;
    StartHeadlessClient();
    static const std::vector<uint16_t> ids = CandidateIds();
    const uint16_t id = ids[data[0] % ids.size()];
    ResetSession((data[1] & kGameDispatchBattleBit) != 0, (data[1] & kOwnPlayerBit) != 0);

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << id;
    payload->Write(data + kGameDispatchHeaderSize, static_cast<int32_t>(size - kGameDispatchHeaderSize));
    GameClient::Instance()->Dispatch(DataGramFromStream(payload));
    EndInput();
    return 0;
}
