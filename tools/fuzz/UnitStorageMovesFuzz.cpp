#include "DispatchFuzzSupport.h"

#include "core/net/DataGram.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "screens/team/UnitStorageScreen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

constexpr int64_t kStorageFuzzOwner = 700;
constexpr std::array<int64_t, GameClient::kTeamSize> kStorageFuzzUnits = { 7001, 7002, 7003 };
constexpr int32_t kStorageFuzzTargets = 6;
constexpr size_t kStorageFuzzMoves = 8;
// The pick-up's target and cell, then one byte per move.
constexpr size_t kStorageFuzzHeaderSize = 2 + kStorageFuzzMoves;

IntrusivePtr<Stuff> StorageFuzzItem(int64_t id, uint16_t protoId)
{
    auto item = MakeCounted<Stuff>();
    item->SetPrototype(protoId);
    item->id = id;
    return item;
}

// A team of three with a rifle, a vest, a medkit and a silencer on the first unit and a storage of every kind.
void StorageFuzzTeam()
{
    GameClient& client = *GameClient::Instance();
    client.ownPlayer->id = kStorageFuzzOwner;
    client.ownPlayer->level = 5;
    client.ownPlayer->flags = Player::kFlagMale;
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        client.units[slot] = MakeCounted<Unit>(kStorageFuzzOwner, kStorageFuzzUnits[slot]);
        client.units[slot]->face.FixDefaults(true);
        client.units[slot]->stats->skills.fill(20);
        client.unitContainers[slot] = MakeCounted<GameContainer>(kStorageFuzzUnits[slot], 6);
    }
    client.units[0]->equipSlots = { 102, 101, 0 };
    for (const auto& [id, proto] : { std::pair<int64_t, uint16_t> { 101, 50001 }, { 102, 10001 }, { 103, 20001 },
             { 104, 50010 } })
        client.unitContainers[0]->AddStuff(StorageFuzzItem(id, proto));
    client.storage = MakeCounted<GameContainer>(kStorageFuzzOwner, 8);
    for (const auto& [id, proto] : { std::pair<int64_t, uint16_t> { 201, 50002 }, { 202, 10001 }, { 203, 49000 },
             { 204, 20001 }, { 205, 60201 } })
        client.storage->AddStuff(StorageFuzzItem(id, proto));
}

// How often each item lies in the storage and the team's containers.
std::map<const Stuff*, int32_t> StorageFuzzItems()
{
    const GameClient& client = *GameClient::Instance();
    std::map<const Stuff*, int32_t> items;
    auto count = [&items](const IntrusivePtr<GameContainer>& container) {
        for (int32_t position = 0; container && position < container->GetCount(); ++position)
            ++items[container->GetAt(position).Get()];
    };
    count(client.storage);
    for (const IntrusivePtr<GameContainer>& container : client.unitContainers)
        count(container);
    return items;
}

void StorageFuzzMove(UnitStorageScreen& screen, uint8_t move)
{
    const int32_t tag = (move / 8) % kStorageFuzzTargets;
    const int32_t cell = move / 48;
    switch (move % 8) {
    case 0: screen.PickOrDrop(tag, cell); break;
    case 1: screen.QuickMove(tag, cell); break;
    case 2: screen.OnUnitIconReleased(screen.GetComponent("icon" + std::to_string(1 + tag % 3))); break;
    case 3: screen.MoveAll(tag % 2); break;
    case 4: screen.OnSortClick(screen.GetComponent(tag % 2 == 0 ? "inventorysortbutton" : "storagesortbutton")); break;
    case 5: screen.ReturnHeldItem(); break;
    case 6: screen.OnNextUnitClick(); break;
    default: screen.OnUnitIconMouseIn(screen.GetComponent("icon" + std::to_string(1 + tag % 3))); break;
    }
}

}

// First two bytes: the item picked up before the message (target tag and cell); then eight moves; the rest: the body
// of the own player's record (105). The moves neither copy nor lose an item: what the outfit record would carry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kStorageFuzzHeaderSize)
        return 0;
    StartHeadlessClient();
    ResetSession(false, true);
    StorageFuzzTeam();
    auto screen = MakeCounted<UnitStorageScreen>(0);
    ScreenManager::Instance()->Push(screen, 0, true);
    screen->PickOrDrop(data[0] % kStorageFuzzTargets, data[1] % 16);

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << uint16_t { 105 };
    payload->Write(data + kStorageFuzzHeaderSize, static_cast<int32_t>(size - kStorageFuzzHeaderSize));
    GameClient::Instance()->Dispatch(DataGramFromStream(payload));

    const std::map<const Stuff*, int32_t> before = StorageFuzzItems();
    for (size_t move = 0; move < kStorageFuzzMoves; ++move)
        StorageFuzzMove(*screen, data[2 + move]);
    screen->CommitChanges(true);
    if (StorageFuzzItems() != before)
        __builtin_trap();
    EndInput();
    // The task list lets go of the screen, which saves as it goes.
    screen = nullptr;
    Application::Instance()->GetTaskManager()->Update();
    if (StorageFuzzItems() != before)
        __builtin_trap();
    return 0;
}
