#pragma once

#include "core/net/DataGram.h"

#include <cstdint>
#include <string>

// The handlers of the server's battle messages. All but 505 are replayed from the battle queue; each reads
// its whole body before it changes anything and is refused (false) while no battle runs, unless said otherwise.

// Message 501: a participant left the battle.
bool HandlePlayerQuit(const IntrusivePtr<DataGram>& message);
// Message 502: the battle's result; shows the results screen, also when no battle runs. A refused result
// ends the battle and lets incoming messages flow again.
bool HandleBattleResult(const IntrusivePtr<DataGram>& message);
// Message 503: a participant's flags byte.
bool HandlePlayerByte(const IntrusivePtr<DataGram>& message);
// Message 504: a participant's status value.
bool HandlePlayerValue(const IntrusivePtr<DataGram>& message);
// Message 505, from the dispatcher outside a battle: keeps the body for the battle start and leaves the lobby.
bool HandleBattleStarted(const IntrusivePtr<DataGram>& message);
// Message 506: a unit's outfit; the body is read also outside a battle.
bool HandleUnitState(const IntrusivePtr<DataGram>& message);
// Message 507: a unit's action points and an event (255: none).
bool HandleUnitEvent(const IntrusivePtr<DataGram>& message);
// Message 508: damage and a unit's status.
bool HandleDamage(const IntrusivePtr<DataGram>& message);
// Message 510: a shot's result.
bool HandleShotResult(const IntrusivePtr<DataGram>& message);
// Message 511: map objects.
bool HandleMapItems(const IntrusivePtr<DataGram>& message);
// Message 512: the next turn and the battle time left.
bool HandleNextTurn(const IntrusivePtr<DataGram>& message);
// Message 513: a participant's turn ended.
bool HandleResetSelection(const IntrusivePtr<DataGram>& message);
// Message 517: an own unit may exchange items; opens or fills the item change screen.
bool HandleInventoryUseResult(const IntrusivePtr<DataGram>& message);
// Message 518: an own unit's equipment and container; applied also outside a battle.
bool InventoryUpdate(const IntrusivePtr<DataGram>& message);
// Message 519: a unit switched its weapon.
bool HandleWeaponSwitched(const IntrusivePtr<DataGram>& message);
// Message 521: the view zone of a unit's optic.
bool HandleViewZone(const IntrusivePtr<DataGram>& message);
// Message 522: a unit used an item.
bool HandleItemConsumed(const IntrusivePtr<DataGram>& message);
// Message 523: map marks; only kind (1, 5) carries any, other kinds are accepted unread.
bool HandleMapMarks(const IntrusivePtr<DataGram>& message);
// Message 524: a trap was placed.
bool HandleTrapPlaced(const IntrusivePtr<DataGram>& message);
// Message 525: flag counts, with a chat line, a sound and the win banner for announced captures.
bool HandleBattleMessage(const IntrusivePtr<DataGram>& message);
// Message 526: a participant's mark cell.
bool HandleMarkObject(const IntrusivePtr<DataGram>& message);
// Message 527: a participant's clan features after a use.
bool HandleDangerZone(const IntrusivePtr<DataGram>& message);

// A participant's nick, shown as typed, in its colour for chat lines; uncoloured for an index outside the table.
std::string ColouredNick(const std::string& nick, int32_t colourIndex);
