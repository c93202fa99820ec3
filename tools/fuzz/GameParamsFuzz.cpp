// The first byte picks the reader: game parameters, a header with the pre-game slots, or the area online records.
// What the readers take must write back and read again to the same fields.
#include "core/util/file/memoryfile/MemoryFile.h"
#include "model/world/AreaOnlineRecord.h"
#include "model/world/GameParams.h"
#include "model/world/PreGamePlayerSlots.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Copies the bytes into a new memory file and rewinds it, because writing leaves the position
// behind the last byte and a reader would start at the end.
IntrusivePtr<MemoryFile> StreamOf(const uint8_t* data, size_t size)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(data, static_cast<int32_t>(size));
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

// Writes the parameters to a fresh stream, reads them into a second object and aborts on the first
// field that differs, which the fuzzer records as a crash. A field left out of this comparison can
// change in the trip unnoticed.
void CheckRoundTrip(const GameParams& params)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    params.Write(*stream);
    stream->Seek(0, BaseFile::kSeekBegin);
    GameParams again;
    again.Read(*stream);
    const GameParamsHeader& a = params.header;
    const GameParamsHeader& b = again.header;
    if (a.gameId != b.gameId || a.flags != b.flags || a.gametype != b.gametype || a.timeout != b.timeout
        || a.level_min != b.level_min || a.level_max != b.level_max || a.timeLimit != b.timeLimit
        || a.creatorNick != b.creatorNick || a.gametitle != b.gametitle || a.tailWord != b.tailWord
        || params.text != again.text || params.settingId != again.settingId || params.seed != again.seed)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte, and size - 1 would wrap to a huge length.
    if (size == 0)
        return 0;
    // The length mode is static, so it is set anew for each input and stays the same for the write
    // and the read of the round trip. For example, 0x81 (129) turns it on and picks case 0, since
    // 129 % 3 is 0.
    BaseFile::ShortStringLengths = (data[0] & 0x80) != 0;
    IntrusivePtr<MemoryFile> stream = StreamOf(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        GameParams params;
        params.Read(*stream);
        // Validation comes before the round trip, so the comparison sees the fields as Validate
        // leaves them. The level argument stays within 0 to kMaxLevel.
        params.header.Validate(static_cast<int8_t>((data[0] >> 2) % (GameParamsHeader::kMaxLevel + 1)));
        CheckRoundTrip(params);
        break;
    }
    case 1: {
        GameParamsHeader header;
        header.Read(*stream);
        PreGamePlayerSlots slots;
        slots.Read(*stream);
        for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot) {
            // A slot holds a player object exactly when its state is kStatePlayer; either one
            // without the other aborts.
            if ((slots.player[slot] != nullptr) != (slots.state[slot] == PreGamePlayerSlots::kStatePlayer))
                std::abort();
            slots.SharesIdentity(slot);
        }
        break;
    }
    default: {
        std::vector<AreaOnlineRecord> records;
        ReadAreaOnlineRecords(*stream, records);
        break;
    }
    }
    return 0;
}
