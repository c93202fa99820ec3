#pragma once

#include "core/net/DataGram.h"

// Message 104: the account and its character; enters the game after a play request.
bool HandleAccountUpdate(const IntrusivePtr<DataGram>& message);
// Message 107: another player's profile.
bool HandlePlayerInfo(const IntrusivePtr<DataGram>& message);
// Message 108: coins, abilities and the random battle values of the own player.
bool HandleChargeNotice(const IntrusivePtr<DataGram>& message);
// Message 110: one own unit.
bool HandleUnitData(const IntrusivePtr<DataGram>& message);
// Message 114: a prize notice for the pending list.
bool HandlePrizeNotify(const IntrusivePtr<DataGram>& message);
// Message 115: the give-money page.
bool HandleGiveMoneyUrl(const IntrusivePtr<DataGram>& message);
// Message 129: the server's poll.
bool HandleServerPoll(const IntrusivePtr<DataGram>& message);
// Message 212: one item of the own player.
bool HandleStuffUpdate(const IntrusivePtr<DataGram>& message);

// The program-wide give-money page address last received.
const std::string& GetGiveMoneyUrl();
