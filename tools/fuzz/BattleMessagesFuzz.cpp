#include "DispatchFuzzSupport.h"
#include "FuzzSupport.h"

#include "battle/control/SwitchToGameAction.h"
#include "battle/view/MapView.h"
#include "battle/view/ChangeStuffScreen.h"
#include "core/net/DataGram.h"
#include "handlers/BattleMessages.h"
#include "screens/team/UnitInventoryScreen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace {

constexpr std::array<uint16_t, 23> kIds = { 501, 502, 503, 504, 505, 506, 507, 508, 510, 511, 512, 513, 517, 518,
    519, 521, 522, 523, 524, 525, 526, 527, 509 };
constexpr uint8_t kBattleBit = 0x01;
constexpr uint8_t kScreensBit = 0x02;
constexpr uint8_t kParticipantsBit = 0x04;
constexpr uint8_t kZoneBit = 0x08;
constexpr size_t kBattleMessagesHeaderSize = 2;
constexpr int64_t kOwnId = 700;
constexpr std::array<int64_t, 3> kUnitIds = { 801, 802, 803 };

IntrusivePtr<GameUnit> MakeBattleUnit(int64_t unitId, int16_t hp)
{
    auto unit = MakeCounted<GameUnit>();
    unit->unit = MakeCounted<Unit>(kOwnId, unitId);
    unit->status.hp = hp;
    unit->status.commonAp = 5;
    unit->relation = GameUnit::kRelationOwn;
    unit->cell = CellPoint(static_cast<int16_t>(unitId - 800), 3);
    // A worn rifle with two stacks of cartridges: a shot result pays from them.
    unit->container = MakeCounted<GameContainer>(unitId, 10);
    for (const auto& [itemId, protoId, count] : { std::tuple<int64_t, uint16_t, int16_t> { 1, 50001, 1 },
             std::tuple<int64_t, uint16_t, int16_t> { 2, 49000, 2 }, std::tuple<int64_t, uint16_t, int16_t> { 3, 49000, 5 } }) {
        auto item = MakeCounted<Stuff>();
        item->id = itemId;
        item->count = count;
        item->durability = 1;
        item->SetPrototype(protoId);
        if (item->GetPrototype())
            unit->container->AddStuff(item);
    }
    unit->unit->equipSlots = { 0, 1, 0 };
    return unit;
}

// The own team in the session and, in a battle, two of its units standing and one fallen.
void SetUpTeam(bool battle)
{
    GameClient* client = GameClient::Instance();
    client->ownPlayer->id = kOwnId;
    for (size_t slot = 0; slot < kUnitIds.size(); ++slot) {
        client->ownPlayer->unitIds[slot] = kUnitIds[slot];
        client->units[slot] = MakeCounted<Unit>(kOwnId, kUnitIds[slot]);
        client->unitContainers[slot] = MakeCounted<GameContainer>(kUnitIds[slot], 10);
    }
    if (!battle)
        return;
    BattleController* controller = BattleController::Instance();
    controller->unitManager = MakeCounted<GameUnitManager>(GameUnitManager::UnitList {
        MakeBattleUnit(kUnitIds[0], 10), MakeBattleUnit(kUnitIds[1], 10), MakeBattleUnit(kUnitIds[2], 0) });
    controller->selectedUnitId = kUnitIds[0];
    controller->gameScreen = MakeCounted<GameScreen>();
    // Every participant's mark shows and registers on a map of the view's size.
    controller->visualMap = MakeCounted<VisualMap>(MakeCounted<Map>(MapView::kDefaultSize, MapView::kDefaultSize));
    controller->markManager = MakeCounted<MarkManager>(true);
    // Every cell seen, with traps and birds: shot results stage all their effects.
    controller->visibility = MakeCounted<Matrix<int32_t>>(MapView::kDefaultSize, MapView::kDefaultSize);
    for (int32_t x = 0; x < MapView::kDefaultSize; ++x) {
        for (int32_t y = 0; y < MapView::kDefaultSize; ++y)
            controller->visibility->At(x, y) = 1;
    }
    controller->trapManager = MakeCounted<TrapManager>();
    controller->birdManager = MakeCounted<BirdManager>();
    ScreenManager::Instance()->Push(controller->gameScreen, 0, true);
}

void OpenScreens()
{
    ScreenManager* screens = ScreenManager::Instance();
    screens->Push(MakeCounted<UnitInventoryScreen>(1), 0, true);
    screens->Push(MakeCounted<ChangeStuffScreen>(false), 0, true);
}

// A participant list read from the front of the input: a 16-bit length, then that many bytes.
size_t ReadParticipants(const uint8_t* data, size_t size)
{
    if (size < 2)
        return size;
    const size_t length = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    IntrusivePtr<MemoryFile> stream = FuzzStream(data + 2, length);
    BattleController::Instance()->turnManager = MakeCounted<GameTurnManager>(*stream);
    return length + 2;
}

}

// First byte: the message among the battle ids; second: battle, open screens, participants and danger zone
// flags; then, with participants, a length-prefixed participant list; the rest: the body. In a battle the
// message goes through the queue and one frame replays it; a battle start runs its transition's action.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kBattleMessagesHeaderSize)
        return 0;
    StartHeadlessClient();
    const uint16_t id = kIds[data[0] % kIds.size()];
    const uint8_t flags = data[1];
    const bool battle = (flags & kBattleBit) != 0;
    BattleController* controller = BattleController::Instance();
    controller->EndBattle();
    ResetSession(battle, true);
    SetUpTeam(battle);
    if (flags & kScreensBit)
        OpenScreens();
    controller->dangerZoneMargin = (flags & kZoneBit) ? 2 : 0;
    size_t offset = kBattleMessagesHeaderSize;
    if (flags & kParticipantsBit)
        offset += ReadParticipants(data + offset, size - offset);

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << id;
    payload->Write(data + offset, static_cast<int32_t>(size - offset));
    GameClient::Instance()->Dispatch(DataGramFromStream(payload));
    if (battle)
        controller->Update();
    else if (id == 505)
        SwitchToGameAction().Execute();
    controller->EndBattle();
    controller->startMessage = nullptr;
    GameClient::Instance()->SetPauseIncoming(false);
    EndInput();
    return 0;
}
