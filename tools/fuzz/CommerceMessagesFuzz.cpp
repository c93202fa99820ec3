#include "DispatchFuzzSupport.h"

#include "client/config/EquipPresetTable.h"
#include "core/net/DataGram.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/team/TradeScreen.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::array<uint16_t, 12> kIds = { 111, 112, 125, 126, 127, 128, 302, 303, 307, 308, 309, 310 };
constexpr uint8_t kBattleBit = 0x01;
constexpr uint8_t kScreensBit = 0x02;
constexpr uint8_t kStorageBit = 0x04;
constexpr size_t kHeaderSize = 2;

void OpenScreens()
{
    ScreenManager* screens = ScreenManager::Instance();
    screens->Push(MakeCounted<TradeScreen>("Rival"), 0, true);
    screens->Push(MakeCounted<MarketScreen>(), 0, true);
    screens->Push(MakeCounted<ShopScreen>(), 0, true);
}

// A storage holding the item ids the seeds' lots name, and a unit to apply presets to.
void FillStorage()
{
    GameClient* client = GameClient::Instance();
    client->storage = MakeCounted<GameContainer>(0, 40);
    for (int64_t id : { 500, 501 }) {
        auto item = MakeCounted<Stuff>();
        item->SetPrototype(50001);
        item->id = id;
        client->storage->AddStuff(item);
    }
    client->unitContainers[0] = MakeCounted<GameContainer>(0, 10);
}

// Presets stored from what the message left behind apply to it again without harm.
void StoreAndApply()
{
    EquipPresetTable table;
    GameClient* client = GameClient::Instance();
    if (!client->unitContainers[0] || !client->storage)
        return;
    table.Store(0, 0, nullptr);
    std::vector<uint16_t> toBuy;
    table.Apply(0, 0, toBuy);
    table.GetText(0, 0);
}

}

// First byte: the message among the commerce ids; second: battle, open screens and filled storage flags; the rest:
// the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    StartHeadlessClient();
    const uint16_t id = kIds[data[0] % kIds.size()];
    ResetSession((data[1] & kBattleBit) != 0, true);
    if (data[1] & kScreensBit)
        OpenScreens();
    if (data[1] & kStorageBit)
        FillStorage();

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << id;
    payload->Write(data + kHeaderSize, static_cast<int32_t>(size - kHeaderSize));
    GameClient::Instance()->Dispatch(DataGramFromStream(payload));
    StoreAndApply();
    EndInput();
    return 0;
}
