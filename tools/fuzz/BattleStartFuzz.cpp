#include "DispatchFuzzSupport.h"
#include "FuzzSupport.h"

#include "battle/control/BattleStartBody.h"

#include <cstddef>
#include <cstdint>

// The bytes as a battle-start body; one that reads whole starts a battle, which then ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    BattleStartBody body;
    if (!body.Read(FuzzStream(data, size)))
        return 0;
    BattleController* battle = BattleController::Instance();
    battle->startMessage = FuzzStream(data, size);
    battle->StartBattle();
    battle->EndBattle();
    ScreenManager::Instance()->RemoveAll();
    return 0;
}
