#pragma once

#include "core/net/DataGram.h"
#include "model/world/GameResult.h"
#include "model/world/GameResultItem.h"

#include <vector>

// Body of message 502: the own player's result, then every participant's row in the shown order.
struct BattleResultBody {
    GameResult own;
    std::vector<IntrusivePtr<GameResultItem>> items;
};

// Reads a whole 502 body into out. False for a cut body and for bytes left after the rows (their
// count is logged); out then keeps what was read.
bool ReadBattleResult(const IntrusivePtr<DataGram>& message, BattleResultBody& out);
